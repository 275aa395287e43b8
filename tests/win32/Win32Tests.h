// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The groups of checks of the Win32 desktop layer; main.cpp runs them and reports the totals.

#include <string_view>

namespace win32test {

void testAbsoluteMousePosition();
void testPointerPlacement(int expectedScreenWidth, int expectedScreenHeight);
void testSystemMenu();
void testKeyboardLayout(std::string_view expectedLayout);
void testSoundResources();
void testBitmapResources();
void testTaskbar();
void testTaskbarAfterAbnormalEnd();

// A child process of testTaskbarAfterAbnormalEnd: takes over the screen, then ends in the way role names.
// Returns only for an unknown role or when the taskbar could not be hidden.
int runTaskbarChild(std::string_view role);

} // namespace win32test
