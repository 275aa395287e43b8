// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testlogic/RegionalFormat.h"
#include "testlogic/Scoring.h"

#include <string>
#include <string_view>
#include <vector>

namespace belbin {

// The record of the tests of one run: lines are only ever appended. A further header block is appended
// each time a test starts again.
class TestRecord {
public:
    // Date, code, surname and the start-time line.
    void beginRecord(const RegionalFormat& format, Date today, TimeOfDay start, std::string_view code,
                     std::string_view surname);
    // The end-time line and the duration line.
    void appendEndLines(const RegionalFormat& format, TimeOfDay start, TimeOfDay end);
    // The result heading and one line per role.
    void appendResult(const questionnaire::RoleScores& scores);

    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// "Время выполнения теста : %6.2f мин" with the regional decimal separator.
std::string durationLine(double minutes, std::string_view decimalSeparator);
// "%2d  %s": the total right-aligned in two characters, two blanks, the role's full name.
std::string roleLine(int total, std::string_view roleName);
// A number with at most two decimals, trailing zeros dropped, and " %" ("##0.## %"): 14.2857 -> "14,29 %".
std::string percentText(double percent, std::string_view decimalSeparator);
// A piece of a line of text. Where the whole line is too wide for its place, a shortenable piece loses
// characters in its middle so that the other pieces always show whole.
struct TitlePart {
    std::string text;
    bool shortenable = false;
    friend bool operator==(const TitlePart&, const TitlePart&) = default;
};
using TitleLine = std::vector<TitlePart>;

// The pieces one after another.
std::string lineText(const TitleLine& line);
// The one line that heads the result chart: who was tested and when. The code and the surname give way
// on a narrow chart; the date always shows.
TitleLine resultTitle(std::string_view code, std::string_view surname, std::string_view dateText);

} // namespace belbin
