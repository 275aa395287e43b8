// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace belbin {

// Why a file could not be written, in Russian, for the usual causes named by the C library's error number
// (errno); empty for any other cause, which the system's own text alone then tells.
std::string_view fileFailureReason(int errorNumber);

// What a person can do about that cause, in Russian; empty where fileFailureReason is.
std::string_view fileFailureRemedy(int errorNumber);

} // namespace belbin
