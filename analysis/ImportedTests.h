// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tests brought in from a CSV file in the layout of the conductor's "csv" export (one row per test), checked
// by the questionnaire's rules before anything of them is kept: a file edited by hand or made elsewhere must not
// put into a journal what no station could have written.
//
// The columns are taken by name; their order and any others (the verification, percentiles) do not matter.
// Required: id, code, surname, date, start, end, complete, T1S1..T7S8 and T1S1_struck..T7S8_struck; optional:
// station, duration_s, kind, subject_code and the eight totals under the roles' short names (a file without kind
// holds self tests). The texts lose the export's guard against formulas (CsvCells.h). Each row must hold:
//   - an id not given to another row; kind "self" or "observer"; for a self test a code and a surname as the
//     station's fields take them (one line, no blanks at either end, not empty, at most
//     IdentificationFieldCharacters) and no subject_code; for an observer's assessment the assessed person's code
//     in subject_code as such a field takes it, the observer's code so too or empty (anonymous), and no surname;
//   - date YYYY-MM-DD, start and end HH:MM:SS (end empty while the test was not finished), complete 0 or 1;
//   - per topic either sixteen empty cells (never reached) or points 0..10 summing to 10, strikes 0 or 1, and
//     no points on a struck statement; the topics reached come first, and a complete test reached all seven
//     and has an end, and a test that reached all seven and has an end is complete;
//   - totals, where given, equal to those the answers give through the scoring key.
// The first row that breaks a rule refuses the whole file, naming its line and column ("строка 5, столбец
// T3S2: ..."); the reason never quotes a cell, since codes, surnames and answers are personal data.

#include "analysis/CsvRows.h"
#include "analysis/TopicAnswers.h"
#include "content/Questionnaire.h"
#include "testlogic/Scoring.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belbin::analysis {

struct ImportedTest {
    std::string id;
    std::string station; // empty when the file has no such column
    questionnaire::Perspective kind = questionnaire::Perspective::Self;
    std::string code; // an observer's assessment: the observer's, empty when anonymous
    std::string surname;
    std::string subjectCode; // an observer's assessment: the code of the person assessed
    Date date;
    TimeOfDay start;
    std::optional<TimeOfDay> end;
    std::optional<int> durationSeconds;
    bool complete = false;
    // Empty where the topic was never reached.
    std::array<std::optional<TopicAnswers>, questionnaire::TopicCount> topics;
    // Recomputed from the answers through the key, whether or not the file gave them.
    questionnaire::RoleScores totals{};
};

using ImportResult = std::variant<std::vector<ImportedTest>, CsvRefusal>;

// The tests in the order of the rows.
ImportResult importTests(std::string_view text);

} // namespace belbin::analysis
