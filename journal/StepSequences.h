// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stations' sequence numbers across a journal. Every step a station writes takes its next number, so a number
// that holds two different steps is a step replayed or made up, and a number missing between two others is a step
// dropped behind the programs' backs; the conductor's own deletions are kept (removed_steps), so that they never
// look like a drop.

#include <QHash>
#include <QString>
#include <QStringList>

namespace journal {

class JournalConnection;

// Why the sequence numbers make a test not valid, by the test's id: the tests whose numbers hold two different
// steps, the test that lost its last steps, and the test after steps of its station that are missing.
QHash<QString, QString> sequenceProblems(JournalConnection& connection);

// Keeps the numbers of the steps of these tests as removed by the conductor; in the transaction that deletes them.
void keepRemovedSteps(JournalConnection& connection, const QStringList& ids);

} // namespace journal
