// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stations' sequence numbers across a journal. Every step a station writes takes its next number, so a number
// that holds two different steps is a step replayed or made up, and a number missing between two others is a step
// dropped behind the programs' backs; the conductor's own deletions are kept (removed_steps), so that they never
// look like a drop.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>
#include <vector>

namespace journal {

class JournalConnection;

// One station's numbers: those of its steps, and the ranges of the steps the conductor deleted. A journal of a
// hundred thousand tests holds about a million steps, so they are kept as bare numbers: which test a number is of
// is read only for the few numbers that show a problem.
struct StationNumbers {
    std::vector<qint64> steps;
    std::vector<std::pair<qint64, qint64>> removed;
};

// The numbers of some of the journal's steps, by station.
using StepNumbers = QHash<QString, StationNumbers>;

// Why the sequence numbers make a test not valid, by the test's id: the tests whose numbers hold two different
// steps, the test that lost its last steps, and the test after steps of its station that are missing. parts are
// the numbers of every step of the journal, as read with the tests in parts that do not overlap; without them,
// they are read here.
QHash<QString, QString> sequenceProblems(JournalConnection& connection, std::vector<StepNumbers> parts);
QHash<QString, QString> sequenceProblems(JournalConnection& connection);

// Keeps the numbers of the steps of these tests as removed by the conductor; in the transaction that deletes them.
void keepRemovedSteps(JournalConnection& connection, const QStringList& ids);

} // namespace journal
