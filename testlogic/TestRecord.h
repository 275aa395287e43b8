#pragma once

#include "RegionalFormat.h"
#include "Scoring.h"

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
    void appendResult(const RoleScores& scores);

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
// The one line that heads the result chart: who was tested and when.
std::string resultTitle(std::string_view code, std::string_view surname, std::string_view dateText);

} // namespace belbin
