// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The journal the window shows: where it is, the reader held while it is shown, its list and its changes read off the
// window's thread (TestListUpdates) and the maintenance calls that change it. The window's thread never reads the
// list: what the window changes, what F5 asks for and what another program writes all come back as changesRead.

#include "journal/AuditLog.h"
#include "journal/JournalReader.h"
#include "journal/TestImport.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace conductor {

class TestTableModel;

class TestListUpdates;

class OpenJournal : public QObject {
    Q_OBJECT
public:
    // reader was opened on the journal at location.
    OpenJournal(journal::JournalLocation location, std::unique_ptr<journal::JournalReader> reader,
                QObject* parent = nullptr);
    ~OpenJournal() override;

    const journal::JournalLocation& location() const { return location_; }
    bool readOnly() const { return reader_->readOnly(); }
    const QString& readOnlyReason() const { return reader_->readOnlyReason(); }
    // For what the list does not hold: a test with its topics, the tests of an export.
    journal::JournalReader& reader() { return *reader_; }

    // Every test and its team into table, read and verified off the calling thread, which waits for them; from
    // then on the changes are read off it too. Throws journal::JournalError, and nothing is watched then.
    void readAll(TestTableModel& table);
    // Reads what changed since, off the calling thread; nothing comes when nothing changed.
    void readAgain();

    // Each is one transaction, read again afterwards; throws journal::JournalError and changes nothing then.
    int deleteTests(const QStringList& ids);
    int removeSurnames(const QStringList& ids);
    void assignTeam(const QStringList& ids, const QString& name);
    journal::ImportCounts importTests(const std::vector<journal::ImportedTestSteps>& tests);
    // WrongPassphrase when current does not open the journal's key.
    void changePassphrase(const journal::SecretPassphrase& current, const journal::SecretPassphrase& replacement);
    // Approves or revokes the stations of ids (approving with none: every one that waits); returns how many.
    int decideStations(const QStringList& ids, bool approving);

    // The audit read and checked against what this program saw of it before; told by auditChecked too. Read at the
    // first reading and after every change made here.
    journal::AuditReading checkAudit();

Q_SIGNALS:
    void changesRead(const journal::TestChanges& changes);
    void readFailed(const QString& reason);
    // Why the audit does not hold, empty when it does.
    void auditChecked(const QString& problem);

private:
    journal::JournalLocation location_;
    std::unique_ptr<journal::JournalReader> reader_;
    std::unique_ptr<TestListUpdates> updates_;
};

} // namespace conductor
