// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/Questionnaire.h"

#include <string>
#include <string_view>

namespace belbin {

inline constexpr std::string_view StatusCodeMissing = "Не введён код обследуемого: введите код и нажмите Enter.";
inline constexpr std::string_view StatusSurnameMissing =
    "Не введены фамилия и инициалы обследуемого: введите их и нажмите Enter.";
inline constexpr std::string_view StatusCodeAndSurnameMissing =
    "Не введены код и фамилия обследуемого: введите код, затем фамилию с инициалами и нажмите Enter.";
inline constexpr std::string_view StatusAssessedCodeMissing =
    "Не введён код оцениваемого: введите код того, кого Вы оцениваете, и нажмите Enter.";

// The most characters either identification field takes, counted as the station's line edits count them (UTF-16
// code units; Qt's own limit of a line edit): no station writes a longer code or surname into a journal.
inline constexpr int IdentificationFieldCharacters = 32767;

// Which identification field still lacks a text; the first of them is the one to fill in next.
enum class MissingField { None, Code, Surname, CodeAndSurname, AssessedCode };

// Who the test is about, as the test uses it, read from the two fields as typed. A self test: the subject's code
// (first field) and surname (second field), both required. An observer's assessment: the code of the person
// assessed (first field, required) and the observer's own code (second field; empty keeps the observer anonymous).
struct Identification {
    std::string code{}; // the subject's, or the observer's
    std::string surname{};
    std::string assessedCode{};
    MissingField missing = MissingField::None;
};

// A field's text as one line: every line break (CR LF counting as one), tab and other control character
// becomes a blank, and the blanks at either end go. "  Иванов\tИ.И.\r\n" -> "Иванов И.И."; a text of
// blanks only -> "".
std::string fieldLine(std::string_view typed);

// Both fields as lines, and which required one of them is empty.
Identification readIdentification(std::string_view typedFirst, std::string_view typedSecond,
                                  questionnaire::Perspective kind = questionnaire::Perspective::Self);

// What the status line says about the missing field; empty when none is missing.
std::string_view missingFieldStatus(MissingField missing);

} // namespace belbin
