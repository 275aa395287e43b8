// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testlogic/RegionalFormat.h"

#include <QLocale>

enum class RegionalCategory { DatesAndTimes, Numbers };

// The system locale for one category of the regional settings; where the system has none (the C or POSIX
// locale), the Russian one, as this program speaks Russian.
QLocale regionalLocale(RegionalCategory category);

// The regional settings of the user's system locale (Russian ones where it has none), and the system clock.
class SystemRegionalFormat final : public belbin::RegionalFormat {
public:
    std::string shortDate(belbin::Date date) const override;
    // The locale's long time format without a time zone: the record gives the time of day only.
    std::string longTime(belbin::TimeOfDay time) const override;
    std::string decimalSeparator() const override;
};

class SystemClock final : public belbin::Clock {
public:
    belbin::Date today() const override;
    belbin::TimeOfDay timeOfDay() const override;
};
