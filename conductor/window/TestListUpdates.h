// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads what a station or another program changed in the journal the window shows, off the window's thread:
// a thread of its own holds a second reader of the journal and a JournalWatcher, and at each change reads and
// opens only the tests that changed. What was read comes back to the window's thread as changesRead.

#include "journal/JournalReader.h"

#include <QObject>
#include <QString>
#include <QThread>

namespace conductor {

class TestListUpdates : public QObject {
    Q_OBJECT
public:
    // Starts reading the changes made to reader's journal since marks were taken (at once, then at every
    // change). A journal the thread cannot open is said by readFailed, and nothing is read then.
    TestListUpdates(const journal::JournalReader& reader, journal::TestMarks marks, QObject* parent = nullptr);
    ~TestListUpdates() override;

    // Reads what changed now, as at a change, without waiting for it: what it finds comes as changesRead.
    void readNow();

Q_SIGNALS:
    void changesRead(const journal::TestChanges& changes);
    void readFailed(const QString& reason);

private:
    class Reading;

    QThread thread_;
    Reading* reading_;
};

} // namespace conductor
