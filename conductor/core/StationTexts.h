// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the command line and the window name a station's standing.

#include "journal/StationApprovals.h"

#include <QString>

namespace conductor {

// "ожидает подтверждения", "подтверждена", "отозвана" (with the last of its steps that stays valid), or why its row
// cannot be trusted.
QString stationStandingText(const journal::KnownStation& station);

} // namespace conductor
