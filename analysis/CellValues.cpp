// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CellValues.h"

#include "analysis/CsvRows.h"

#include <array>

namespace belbin::analysis {

namespace {

// The callers have checked the cell's length, so the part is always whole.
std::optional<int> digits(std::string_view cell, std::size_t from, std::size_t count, int highest) {
    // wholeNumberCell takes digits only, so "+5" or " 5" gives nothing while "05" gives 5. The
    // lowest bound is 0 for every part, which leaves dateOf to refuse a zero year, month or day
    // itself.
    return wholeNumberCell(cell.substr(from, count), 0, highest);
}

bool isLeapYear(int year) {
    // A century year needs 400 as a divisor: 2000 has a 29 February, 1900 has none.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

std::optional<std::size_t> utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The gap 0x80..0xC1 holds the continuation bytes and two leads that could only spell
        // ASCII in two bytes, so the overlong test below needs no two-byte case.
        const int trailing = lead < 0x80                   ? 0
                             : lead >= 0xC2 && lead < 0xE0 ? 1
                             : lead >= 0xE0 && lead < 0xF0 ? 2
                             : lead >= 0xF0 && lead < 0xF5 ? 3
                                                           : -1;
        // This has to come before the inner loop, which reads text[i + trailing] without a check
        // of its own.
        if (trailing < 0 || text.size() - i <= static_cast<std::size_t>(trailing)) {
            return std::nullopt;
        }
        // The mask drops the length bits of the lead. E2 82 AC: 0xE2 & 0x1F is 2, and two shifts
        // by 6 make it 0x20AC, one unit.
        char32_t codePoint = lead & (0x7F >> trailing);
        for (int k = 1; k <= trailing; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        const bool overlong = (trailing == 2 && codePoint < 0x800) || (trailing == 3 && codePoint < 0x10000);
        // A lead of 0xF4 passes the table above but can still run past 0x10FFFF, as F4 90 80 80
        // does.
        if (overlong || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
            return std::nullopt;
        }
        units += trailing == 3 ? 2 : 1;
        i += static_cast<std::size_t>(trailing) + 1;
    }
    return units;
}

std::optional<Date> dateOf(std::string_view cell) {
    // The exact length keeps every fixed offset below inside the cell.
    if (cell.size() != 10 || cell[4] != '-' || cell[7] != '-') {
        return std::nullopt;
    }
    const std::optional<int> year = digits(cell, 0, 4, 9999);
    const std::optional<int> month = digits(cell, 5, 2, 12);
    const std::optional<int> day = digits(cell, 8, 2, 31);
    if (!year || !month || !day || *year == 0 || *month == 0 || *day == 0) {
        return std::nullopt;
    }
    constexpr std::array<int, 12> DaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The zero month is already refused, so the index stays within 0..11. For "2023-02-29" days is
    // 28 and the date is refused; for 2024 it is 29.
    const int days = DaysInMonth[static_cast<std::size_t>(*month - 1)] + (*month == 2 && isLeapYear(*year) ? 1 : 0);
    return *day <= days ? std::optional(Date{*year, *month, *day}) : std::nullopt;
}

std::optional<TimeOfDay> timeOf(std::string_view cell) {
    if (cell.size() != 8 || cell[2] != ':' || cell[5] != ':') {
        return std::nullopt;
    }
    const std::optional<int> hour = digits(cell, 0, 2, 23);
    const std::optional<int> minute = digits(cell, 3, 2, 59);
    const std::optional<int> second = digits(cell, 6, 2, 59);
    if (!hour || !minute || !second) {
        return std::nullopt;
    }
    return TimeOfDay{static_cast<std::uint16_t>(*hour), static_cast<std::uint16_t>(*minute),
                     static_cast<std::uint16_t>(*second), 0};
}

} // namespace belbin::analysis
