// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/report/LibraryGuards.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace conductor {

CNumericLocale::CNumericLocale() {
    // The thread's other categories stay as they are; only the numbers become C's.
    const locale_t current = duplocale(uselocale(nullptr));
    numbers_ = current == nullptr ? nullptr : newlocale(LC_NUMERIC_MASK, "C", current);
    if (numbers_ == nullptr) {
        if (current != nullptr) {
            freelocale(current);
        }
        return;
    }
    previous_ = uselocale(numbers_);
}

CNumericLocale::~CNumericLocale() {
    if (numbers_ != nullptr) {
        uselocale(previous_);
        freelocale(numbers_);
    }
}

SilencedStderr::SilencedStderr() {
    std::fflush(stderr);
    // A file in memory, not a pipe: no reader is needed however much is written.
    const int sink = memfd_create("silenced", MFD_CLOEXEC);
    if (sink < 0) {
        return;
    }
    kept_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (kept_ < 0 || dup2(sink, STDERR_FILENO) < 0) {
        if (kept_ >= 0) {
            close(kept_);
        }
        kept_ = -1;
    }
    close(sink);
}

SilencedStderr::~SilencedStderr() {
    if (kept_ < 0) {
        return;
    }
    std::fflush(stderr);
    dup2(kept_, STDERR_FILENO);
    close(kept_);
}

} // namespace conductor
