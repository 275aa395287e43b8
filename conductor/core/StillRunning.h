// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/JournalReader.h"

#include <QDate>
#include <QString>

#include <vector>

namespace conductor {

// What the conductor is told before tests are deleted when some of them, begun today and not finished, may still
// be going on at a station: deleting one loses what was answered. The same words in the window and on the
// command line; empty when no test is such.
//
//     "Не завершены и начаты сегодня: «С-1». Возможно, станция еще проводит тест; удаленный, он пропадет вместе с
//     уже записанными ответами."
QString stillRunningNote(const std::vector<journal::StoredTest>& tests, const QDate& today);

} // namespace conductor
