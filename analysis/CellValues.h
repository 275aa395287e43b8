// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values the cells of the conductor's exports hold, read back strictly in the form the export writes them,
// so that a cell a spreadsheet has rewritten in its own way is noticed rather than misread.

#include "testlogic/Scoring.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace belbin::analysis {

// UTF-16 code units, as the station's fields count them (a character beyond the basic plane takes two);
// nothing for a text that is no UTF-8 (a stray byte, a sequence cut short or too long, a surrogate).
std::optional<std::size_t> utf16Length(std::string_view text);

// "2024-02-29": a date of the calendar, leap years included, years 1..9999.
std::optional<Date> dateOf(std::string_view cell);

// "09:15:02": hours 00..23, minutes and seconds 00..59.
std::optional<TimeOfDay> timeOf(std::string_view cell);

} // namespace belbin::analysis
