// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How many invitations one address may try to open a minute: a guesser of tokens, or a page gone wild, is slowed
// down before it reaches the journal. Kept in the process's memory: it bounds the load, and decides nothing a
// session needs.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace web {

class OpeningLimit {
public:
    using Clock = std::chrono::steady_clock;
    explicit OpeningLimit(int perMinute) : perMinute_(perMinute) {}
    // Whether the address may open one more now; counts it when it may.
    bool admit(const std::string& address, Clock::time_point now = Clock::now());

private:
    int perMinute_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Clock::time_point>> recent_;
};

} // namespace web
