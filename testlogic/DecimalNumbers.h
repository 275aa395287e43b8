// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace belbin {

// Floating-point numbers to and from text in the C locale, whatever the process locale. Where the standard library
// has floating-point std::from_chars and std::to_chars these are they; where it lacks them (the WebAssembly build's)
// a fallback of the same results stands in.

// A number in scientific notation ("1e9", "2,5" not: the separator is "."), read as std::from_chars reads it with
// std::chars_format::scientific: ptr is where the number ends, ec is std::errc::result_out_of_range for a
// magnitude a double cannot hold.
std::from_chars_result readScientific(const char* first, const char* last, double& value);

// The fixed-point text of a number with the given decimals, "." as the separator; empty when it cannot be written.
std::string fixedPointText(double number, int decimals);

} // namespace belbin
