// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testlogic/Scoring.h"

#include <string>
#include <string_view>

namespace belbin {

// The user's regional settings, as the record and the chart marks need them. The windows implement it
// with the system locale; tests use a fixed Russian one.
class RegionalFormat {
public:
    virtual ~RegionalFormat() = default;
    virtual std::string shortDate(Date date) const = 0;
    virtual std::string longTime(TimeOfDay time) const = 0;
    virtual std::string decimalSeparator() const = 0;
};

// The time of day and today's date, so that tests can fix them.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date today() const = 0;
    virtual TimeOfDay timeOfDay() const = 0;
};

// Whether a locale name of the environment stands for no regional settings at all, as on a fresh machine or
// under a service account: "C" or "POSIX", also with a codeset or a modifier ("C.UTF-8"), or no name.
bool namesNoRegion(std::string_view localeName);

// The name that decides one category of the regional settings (dates and times, or numbers), read as the
// C library reads the environment: LC_ALL, else the category's own variable, else LANG.
std::string_view decidingLocaleName(std::string_view all, std::string_view category, std::string_view lang);

} // namespace belbin
