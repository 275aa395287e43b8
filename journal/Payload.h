// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The personal values of a test as bytes before they are encrypted, and back. A CBOR array each, so a
// later version can add to them and still read what is stored.

#include "testlogic/Scoring.h"

#include <QByteArray>

#include <array>

namespace journal {

using StruckRows = std::array<bool, belbin::PageRows>;

QByteArray encodeAnswers(const belbin::EntryValues& points, const StruckRows& struck);
bool decodeAnswers(const QByteArray& bytes, belbin::EntryValues& points, StruckRows& struck);

QByteArray encodeTotals(const belbin::RoleScores& totals);
bool decodeTotals(const QByteArray& bytes, belbin::RoleScores& totals);

} // namespace journal
