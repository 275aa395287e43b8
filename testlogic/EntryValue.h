// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace belbin {

inline constexpr int MaxPoints = 10;

// The points an entry's text stands for: the number bounded to 0..10, then its whole part.
// Both "," and "." are decimal separators; blanks around the number are ignored; an empty or
// unreadable text counts as 0. Examples: "7" -> 7, "3,7" -> 3, "15" -> 10, "-3" -> 0, "1e9" -> 10,
// "abc" -> 0, "" -> 0.
int readEntryValue(std::string_view text);

// The text an entry shows after the program writes a value: the whole number, "0" for zero.
std::string entryText(int value);

} // namespace belbin
