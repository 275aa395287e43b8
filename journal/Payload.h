// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The personal values of a test as bytes before they are encrypted, and back. A CBOR array each, so a
// later version can add to them and still read what is stored.

#include "content/Questionnaire.h"

#include <QByteArray>

#include <array>

namespace journal {

QByteArray encodeAnswers(const questionnaire::TopicPoints& points, const questionnaire::StruckRows& struck);
bool decodeAnswers(const QByteArray& bytes, questionnaire::TopicPoints& points, questionnaire::StruckRows& struck);

QByteArray encodeTotals(const questionnaire::RoleScores& totals);
bool decodeTotals(const QByteArray& bytes, questionnaire::RoleScores& totals);

} // namespace journal
