#pragma once

#include "Scoring.h"

#include <string>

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

} // namespace belbin
