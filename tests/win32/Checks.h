// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A minimal check list for the Win32 test program: every check prints one line, and the program ends with
// "N passed, M failed".

#include <string>
#include <string_view>

namespace win32test {

void check(bool passed, std::string_view what, const std::string& detail = {});
int passedCount();
int failedCount();

} // namespace win32test
