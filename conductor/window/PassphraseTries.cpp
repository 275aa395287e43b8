// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/PassphraseTries.h"

#include <algorithm>

namespace conductor {

// Counts wrong passphrases in a row using times given by the caller: the third, sixth and so on
// set when the wait ends, remaining measures up to that moment, and a right one clears both.
bool PassphraseTries::wrong(Clock::time_point now, std::chrono::milliseconds wait) {
    ++wrongInRow_;
    if (wrongInRow_ % BeforeWait != 0) {
        return false;
    }
    waitEnds_ = now + wait;
    return true;
}

void PassphraseTries::right() {
    wrongInRow_ = 0;
    waitEnds_ = {};
}

std::chrono::milliseconds PassphraseTries::remaining(Clock::time_point now) const {
    // Rounding up keeps a last fraction of a millisecond from counting as zero.
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(waitEnds_ - now), std::chrono::milliseconds{0});
}

} // namespace conductor
