// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/server/OpeningLimit.h"

namespace web {

bool OpeningLimit::admit(const std::string& address, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    // Addresses quiet for a minute are forgotten, so that the map never grows with every address ever seen.
    for (auto entry = recent_.begin(); entry != recent_.end();) {
        while (!entry->second.empty() && now - entry->second.front() >= std::chrono::minutes(1)) {
            entry->second.pop_front();
        }
        entry = entry->second.empty() ? recent_.erase(entry) : std::next(entry);
    }
    std::deque<Clock::time_point>& times = recent_[address];
    if (static_cast<int>(times.size()) >= perMinute_) {
        return false;
    }
    times.push_back(now);
    return true;
}

} // namespace web
