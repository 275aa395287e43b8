// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/DecimalNumbers.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace belbin {

#if defined(__cpp_lib_to_chars)

std::from_chars_result readScientific(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value, std::chars_format::scientific);
}

std::string fixedPointText(double number, int decimals) {
    std::array<char, 64> buffer{};
    auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::fixed, decimals);
    return error == std::errc{} ? std::string(buffer.data(), end) : std::string();
}

#else

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* skipDigits(const char* position, const char* last) {
    while (position != last && isDigit(*position)) {
        ++position;
    }
    return position;
}

// The end of the longest prefix that std::from_chars takes in scientific notation: an optional minus, digits with
// at most one point (at least one digit), then the exponent, which this notation requires. first when none.
const char* scientificEnd(const char* first, const char* last) {
    const char* position = first != last && *first == '-' ? first + 1 : first;
    const char* wholeEnd = skipDigits(position, last);
    const bool point = wholeEnd != last && *wholeEnd == '.';
    const char* fractionStart = point ? wholeEnd + 1 : wholeEnd;
    const char* mantissaEnd = skipDigits(fractionStart, last);
    const bool anyDigit = wholeEnd != position || mantissaEnd != fractionStart;
    if (!anyDigit || mantissaEnd == last || (*mantissaEnd != 'e' && *mantissaEnd != 'E')) {
        return first;
    }
    const char* exponent = mantissaEnd + 1;
    if (exponent != last && (*exponent == '+' || *exponent == '-')) {
        ++exponent;
    }
    const char* exponentEnd = skipDigits(exponent, last);
    return exponentEnd == exponent ? first : exponentEnd;
}

} // namespace

// strtod reads the C locale's notation, the only locale of the platforms that need this; it is given exactly the
// prefix that std::from_chars would take, so that it never reads further (hexadecimal, "inf", blanks).
std::from_chars_result readScientific(const char* first, const char* last, double& value) {
    const char* end = scientificEnd(first, last);
    if (end == first) {
        return {first, std::errc::invalid_argument};
    }
    const std::string number(first, end);
    errno = 0;
    const double read = std::strtod(number.c_str(), nullptr);
    if (errno == ERANGE) {
        return {end, std::errc::result_out_of_range};
    }
    value = read;
    return {end, std::errc{}};
}

std::string fixedPointText(double number, int decimals) {
    std::array<char, 64> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, number);
    return length > 0 && static_cast<std::size_t>(length) < buffer.size() ? std::string(buffer.data(), length)
                                                                          : std::string();
}

#endif

} // namespace belbin
