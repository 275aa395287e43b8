// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/TestRecord.h"

#include "content/Questionnaire.h"
#include "testlogic/DecimalNumbers.h"

#include <cmath>
#include <string>

namespace belbin {

namespace {

// Fixed-point text of a number with the given decimals, in the C locale whatever the process locale.
std::string fixedText(double number, int decimals, std::string_view decimalSeparator) {
    std::string text = fixedPointText(number, decimals);
    // An empty text from fixedPointText becomes "0", so that the callers always have a number to
    // pad or trim.
    if (text.empty()) {
        text = "0";
    }
    if (const auto point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

std::string padLeft(std::string text, std::size_t width) {
    // The width is counted in bytes, so a separator of several bytes takes up more of it. A longer
    // text is never cut.
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

} // namespace

void TestRecord::beginRecord(const RegionalFormat& format, Date today, TimeOfDay start, std::string_view code,
                             std::string_view surname) {
    lines_.push_back(format.shortDate(today));
    lines_.emplace_back(code);
    lines_.emplace_back(surname);
    lines_.push_back("Время начала теста : " + format.longTime(start));
}

void TestRecord::appendEndLines(const RegionalFormat& format, TimeOfDay start, TimeOfDay end) {
    lines_.push_back("Время окончания теста : " + format.longTime(end));
    // The record keeps the start only as text, so the caller must pass the same start again that
    // it gave to beginRecord.
    lines_.push_back(durationLine(durationMinutes(start, end), format.decimalSeparator()));
}

void TestRecord::appendResult(const questionnaire::RoleScores& scores) {
    lines_.emplace_back("Набранные баллы по ролям к команде");
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        // Roles count from 1, the scores from 0.
        lines_.push_back(roleLine(scores[static_cast<std::size_t>(role - 1)], questionnaire::roleName(role)));
    }
}

std::string durationLine(double minutes, std::string_view decimalSeparator) {
    // 20.5 minutes with a comma gives "20,50", five bytes, so one blank goes in front.
    return "Время выполнения теста : " + padLeft(fixedText(minutes, 2, decimalSeparator), 6) + " мин";
}

std::string roleLine(int total, std::string_view roleName) {
    return padLeft(std::to_string(total), 2) + "  " + std::string(roleName);
}

std::string percentText(double percent, std::string_view decimalSeparator) {
    // The point is kept as separator until the zeros are gone, since the search below looks for
    // '.' whatever the regional separator is.
    std::string text = fixedText(percent, 2, ".");
    // Zeros are dropped only behind a point; a whole "100" would otherwise shrink to "1".
    if (const auto point = text.find('.'); point != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        // "12.50" has become "12.5" and takes the regional separator; "12.00" has become "12." and
        // loses the point as well.
        if (text.back() == '.') {
            text.pop_back();
        } else {
            text.replace(point, 1, decimalSeparator);
        }
    }
    // A tiny negative number can round to "-0.00", which the trimming leaves as "-0".
    if (text == "-0") {
        text = "0";
    }
    return text + " %";
}

std::string lineText(const TitleLine& line) {
    std::string text;
    for (const TitlePart& part : line) {
        text += part.text;
    }
    return text;
}

TitleLine resultTitle(std::string_view code, std::string_view surname, std::string_view dateText) {
    // Only the code and the surname are marked shortenable; the blanks between them are pieces of
    // their own, so they stay when a name is shortened.
    return {{"Код: ", false},
            {std::string(code), true},
            {"   ", false},
            {std::string(surname), true},
            {"   Тест Белбина от " + std::string(dateText), false}};
}

} // namespace belbin
