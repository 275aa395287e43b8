// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/win32/Checks.h"

#include <cstdio>

namespace win32test {

namespace {
int passed = 0;
int failed = 0;
} // namespace

void check(bool ok, std::string_view what, const std::string& detail) {
    // Both counters are lvalues of one type, so the conditional picks the variable itself to
    // increment.
    ++(ok ? passed : failed);
    // The precision bounds the output, as a string_view need not end in a null.
    std::printf("%s %.*s%s%s\n", ok ? "PASS" : "FAIL", static_cast<int>(what.size()), what.data(),
                detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stdout);
}

int passedCount() {
    return passed;
}

int failedCount() {
    return failed;
}

} // namespace win32test
