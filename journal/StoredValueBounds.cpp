// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StoredValueBounds.h"

#include "content/Questionnaire.h"
#include "testlogic/EntryValue.h"
#include "testlogic/Identification.h"

#include <sodium.h>

#include <algorithm>

namespace journal {

namespace {

// A UTF-16 code unit takes at most three bytes of UTF-8 (a pair of them, four), and sealing adds its nonce and
// its authentication tag.
constexpr qsizetype LongestSealedField =
    3 * belbin::IdentificationFieldCharacters + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

// Eight small numbers, and eight flags, with room to spare for what a later version adds.
constexpr qsizetype LongestSealedNumbers = 1024 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

constexpr int HighestTotal = belbin::MaxPoints * questionnaire::TopicCount;

template <typename Values> bool within(const Values& values, int highest) {
    return std::all_of(values.begin(), values.end(), [highest](int value) { return value >= 0 && value <= highest; });
}

} // namespace

bool sealedValuesFitStation(const QByteArray& code, const QByteArray& surname) {
    return code.size() <= LongestSealedField && surname.size() <= LongestSealedField;
}

bool sealedNumbersFitStation(const QByteArray& sealed) {
    return sealed.size() <= LongestSealedNumbers;
}

bool openedValuesFitStation(const StoredTest& test) {
    if (test.code.size() > belbin::IdentificationFieldCharacters ||
        test.surname.size() > belbin::IdentificationFieldCharacters || test.station.size() > StationNameCharacters) {
        return false;
    }
    if (test.totals && !within(*test.totals, HighestTotal)) {
        return false;
    }
    return std::all_of(test.topics.begin(), test.topics.end(),
                       [](const StoredTopic& topic) { return within(topic.points, belbin::MaxPoints); });
}

} // namespace journal
