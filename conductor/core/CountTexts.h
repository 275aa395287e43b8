// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A count of tests or codes in Russian, with the noun in the form the number asks for: after 1 (and 21, 101),
// after 2..4 (and 22..24), and after the rest (0, 5..20, 11..14 of every hundred). Plain C++, shared by the
// command line, the window and the reports.
//
//     countText(3, TestsNominative)  -> "3 теста"    ("Удалить из журнала 3 теста?", "Записано: 3 теста")
//     countText(3, TestsGenitive)    -> "3 тестов"   ("Удалить фамилию из 3 тестов?", "Команда для 3 тестов")
//     countText(21, TestsGenitive)   -> "21 теста"

#include <string>
#include <string_view>

namespace conductor {

// The noun's forms in one grammatical case.
struct CountedNoun {
    std::string_view one;  // 1, 21, 101
    std::string_view few;  // 2..4, 22..24
    std::string_view many; // 0, 5..20, 111
};

// The nominative, also the accusative of these inanimate nouns: "1 тест", "3 теста", "5 тестов".
inline constexpr CountedNoun TestsNominative{"тест", "теста", "тестов"};
// After "из", "для", "от": "1 теста", "3 тестов", "5 тестов".
inline constexpr CountedNoun TestsGenitive{"теста", "тестов", "тестов"};
inline constexpr CountedNoun CodesNominative{"код", "кода", "кодов"};
inline constexpr CountedNoun AssessmentsNominative{"оценка", "оценки", "оценок"};
inline constexpr CountedNoun CodesGenitive{"кода", "кодов", "кодов"};

// The form of noun that follows count.
std::string_view nounForm(int count, const CountedNoun& noun);
// The count and its noun: "3 теста".
std::string countText(int count, const CountedNoun& noun);

// What the conductor is asked before count tests, or their surnames, go for good: the same words in the window
// and on the command line.
std::string deletionQuestion(int count);
std::string surnameRemovalQuestion(int count);

} // namespace conductor
