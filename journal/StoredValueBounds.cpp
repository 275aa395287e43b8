// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StoredValueBounds.h"

#include "testlogic/Identification.h"

#include <sodium.h>

namespace journal {

namespace {

// A UTF-16 code unit takes at most three bytes of UTF-8 (a pair of them, four), and sealing adds its nonce and
// its authentication tag.
constexpr qsizetype LongestSealedField =
    3 * belbin::IdentificationFieldCharacters + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

// Eight small numbers, and eight flags, with room to spare for what a later version adds.
constexpr qsizetype LongestSealedNumbers = 1024 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

} // namespace

bool sealedValuesFitStation(const QByteArray& code, const QByteArray& surname) {
    return code.size() <= LongestSealedField && surname.size() <= LongestSealedField;
}

bool sealedNumbersFitStation(const QByteArray& sealed) {
    return sealed.size() <= LongestSealedNumbers;
}

bool openedTextsFitStation(const StoredTest& test) {
    return test.code.size() <= belbin::IdentificationFieldCharacters &&
           test.surname.size() <= belbin::IdentificationFieldCharacters && test.station.size() <= StationNameCharacters;
}

} // namespace journal
