// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a C library called from the conductor's program must not do to it: format numbers by the user's
// locale, or print its own messages where the user reads ours. Each guard holds for its lifetime, on the
// thread that made it.

#include <locale.h>

namespace conductor {

// Numbers in the C locale on this thread (a decimal point, no grouping), whatever LC_NUMERIC the process
// has: Qt sets the locale from the environment when it starts, and a library that writes a file format
// with the C library's printf would write "39,7" under a Russian one.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t numbers_ = nullptr;
    locale_t previous_ = nullptr;
};

// Whatever is written to the standard error stream goes to memory and is dropped, so that a library's
// English diagnostics do not reach the user, who gets our message from its error code.
class SilencedStderr {
public:
    SilencedStderr();
    ~SilencedStderr();
    SilencedStderr(const SilencedStderr&) = delete;
    SilencedStderr& operator=(const SilencedStderr&) = delete;

private:
    int kept_ = -1; // the stream's own descriptor while it is silenced
};

} // namespace conductor
