// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tells when another program, a station or a second conductor, has changed the tests of a journal or their
// teams. A file says so by SQLite's data version, which moves whenever another connection commits; a server's
// journal by the number of its rows and the newest transaction that wrote one of them, which every insert,
// update and deletion moves. Both are read by a connection of the watcher's own, every second: a server sends
// no word of a change unless its writers are made to, and the file's size and time say nothing of a server.

#include "journal/JournalLocation.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace journal {

class JournalConnection;

class JournalWatcher : public QObject {
    Q_OBJECT
public:
    // Watches the journal at location, read only, through a connection made on the calling thread, which
    // it then belongs to. Throws the JournalError of a journal that cannot be opened.
    explicit JournalWatcher(const JournalLocation& location, QObject* parent = nullptr);
    ~JournalWatcher() override;

Q_SIGNALS:
    void changed();

private:
    void look();
    QString changeMark();

    std::unique_ptr<JournalConnection> connection_;
    QString mark_;
    QTimer timer_;
};

} // namespace journal
