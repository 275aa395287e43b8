// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a station can write into a journal, as bounds on what the conductor's reader takes back out of it. A
// journal changed by hand or by another program may hold anything: a code of a thousand million characters,
// a total of two thousand million. Such a test fails its verification before its values cost memory or reach a
// list, a report or a chart (the answers and totals are checked by testlogic/RecordedAnswers.h).

#include "journal/JournalReader.h"

#include <QByteArray>

namespace journal {

// The most characters of a station's name: its host name, which DNS allows 253 of.
inline constexpr qsizetype StationNameCharacters = 255;

// Whether the sealed code and surname are no longer than the longest the station's fields give, sealed: looked
// at before they are opened, so that a huge value is never decrypted.
bool sealedValuesFitStation(const QByteArray& code, const QByteArray& surname);
// The same for sealed totals or a topic's answers, which a station writes as a few dozen bytes.
bool sealedNumbersFitStation(const QByteArray& sealed);

// Whether an opened test's texts are those a station writes: the code and the surname within the fields'
// characters (belbin::IdentificationFieldCharacters), the station's name within StationNameCharacters.
bool openedTextsFitStation(const StoredTest& test);

} // namespace journal
