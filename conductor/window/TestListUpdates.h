// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads the tests of the journal the window shows, and then what a station or another program changes in it, off
// the window's thread: a thread of its own holds a second reader of the journal and a JournalWatcher. It reads and
// verifies every test once, makes their rows and hands them all to the window's thread as listRead; from then on,
// at each change, it reads and opens only the tests that changed, which come back as changesRead.

#include "conductor/window/TestRows.h"
#include "journal/JournalError.h"
#include "journal/JournalReader.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <vector>

namespace conductor {

// Rows handed from one thread to another without a copy of them.
using ListedRows = std::shared_ptr<std::vector<TestRow>>;

class TestListUpdates : public QObject {
    Q_OBJECT
public:
    // Starts reading the tests of reader's journal. The list comes as listRead, or its failure as listFailed, and
    // nothing is read after a failure; after the list, the changes (at once, then at every change). A change the
    // thread cannot read is said by readFailed. reader must outlive this object's first signal.
    explicit TestListUpdates(const journal::JournalReader& reader, QObject* parent = nullptr);
    ~TestListUpdates() override;

    // Reads what changed now, as at a change, without waiting for it: what it finds comes as changesRead.
    void readNow();

Q_SIGNALS:
    void listRead(const conductor::ListedRows& rows);
    void listFailed(const journal::JournalError& error);
    void changesRead(const journal::TestChanges& changes);
    void readFailed(const QString& reason);

private:
    class Reading;

    QThread thread_;
    Reading* reading_;
};

} // namespace conductor
