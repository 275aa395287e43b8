// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace conductor {

// The wrong passphrases in a row and the wait they earned. The window keeps one across its passphrase dialogs,
// so that closing the dialog and opening the journal again does not cut the wait short.
class PassphraseTries {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int BeforeWait = 3;

    // A wrong passphrase at now; every third in a row makes the next try wait that long. True when it did.
    bool wrong(Clock::time_point now, std::chrono::milliseconds wait);
    void right();
    // What is left of the wait at now; zero when a passphrase may be tried.
    std::chrono::milliseconds remaining(Clock::time_point now) const;

private:
    int wrongInRow_ = 0;
    Clock::time_point waitEnds_{};
};

} // namespace conductor
