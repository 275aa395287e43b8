// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/EntryValue.h"

#include "testlogic/DecimalNumbers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

namespace belbin {

namespace {

// Turns what a person typed into an entry into whole points from 0 to MaxPoints. readEntryValue
// strips blanks and one sign, then hands the rest to the exponent reader if it holds an "e" or
// "E", otherwise to the plain digit reader. Both readers return a bounded magnitude, or -1 for
// text they cannot read, which ends up as 0.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

int bounded(double number) {
    // Written as a negation so that NaN also gives 0. The upper bound is tested before the cast,
    // since converting a double too large for int is undefined; 9.99 is cut to 9.
    if (!(number > 0.0)) {
        return 0;
    }
    return number >= MaxPoints ? MaxPoints : static_cast<int>(number);
}

// Digits with at most one separator. The whole part is read from the digits themselves, so that a long
// fraction such as 0.9999... never rounds up to the next whole number.
int readPlainNumber(std::string_view number) {
    // Splits at the first separator only: in "1.2.3" the second point stays in the fraction, fails
    // the digit test and gives -1.
    const auto separator = number.find_first_of(".,");
    const std::string_view whole = number.substr(0, separator);
    const std::string_view fraction = separator == std::string_view::npos ? "" : number.substr(separator + 1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if ((whole.empty() && fraction.empty()) || !std::all_of(whole.begin(), whole.end(), isDigit) ||
        !std::all_of(fraction.begin(), fraction.end(), isDigit)) {
        return -1;
    }
    const auto significant = whole.find_first_not_of('0');
    if (significant == std::string_view::npos) {
        return 0;
    }
    const std::string_view digits = whole.substr(significant);
    // With leading zeros gone, three digits or more mean at least 100, so std::stoi never sees a
    // number long enough to make it throw. "007" gives 7 and "12" gives 10.
    return digits.size() > 2 ? MaxPoints : std::min(MaxPoints, std::stoi(std::string(digits)));
}

// Scientific notation ("1e9"). Out-of-range magnitudes saturate: huge means more than ten, tiny means 0.
int readExponentNumber(std::string_view number) {
    std::string normalised(number);
    std::replace(normalised.begin(), normalised.end(), ',', '.');
    const char* first = normalised.data();
    const char* last = first + normalised.size();
    double value = 0.0;
    auto [end, error] = readScientific(first, last, value);
    if (end != last) {
        return -1;
    }
    // No usable value comes with this error, so the exponent's sign decides: "1e-999" gives 0 and
    // "1e999" gives MaxPoints.
    if (error == std::errc::result_out_of_range) {
        const auto exponent = normalised.find_first_of("eE");
        return normalised[exponent + 1] == '-' ? 0 : MaxPoints;
    }
    return error == std::errc{} ? bounded(value) : -1;
}

} // namespace

int readEntryValue(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    // The sign is taken off here because the plain reader accepts digits only and std::from_chars
    // refuses a leading plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const bool scientific = text.find_first_of("eE") != std::string_view::npos;
    const int magnitude = scientific ? readExponentNumber(text) : readPlainNumber(text);
    if (magnitude < 0 || negative) {
        return 0; // unreadable, or below the lower bound
    }
    return magnitude;
}

std::string entryText(int value) {
    return std::to_string(value);
}

} // namespace belbin
