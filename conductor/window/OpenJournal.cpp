// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/OpenJournal.h"

#include "conductor/core/AuditMemory.h"
#include "conductor/window/TestListUpdates.h"
#include "conductor/window/TestTableModel.h"
#include "journal/JournalMaintenance.h"
#include "journal/StationApprovals.h"
#include "journal/TeamNames.h"

#include <QEventLoop>

#include <optional>

namespace conductor {

// Carries out the changes asked of one open journal and brings the window's list and the audit's
// state up to date after them. readAll comes first: it creates the updates object, and without one
// readAgain does nothing. The calls that change tests write first, then ask for a new reading,
// then check the audit, so auditChecked is emitted before they return, while the changed rows
// arrive later through changesRead. A JournalError from the write skips the steps after it.
OpenJournal::OpenJournal(journal::JournalLocation location, std::unique_ptr<journal::JournalReader> reader,
                         QObject* parent)
    : QObject(parent), location_(std::move(location)), reader_(std::move(reader)) {}

// Defined here because the header only forward-declares TestListUpdates. Members go in reverse
// order, so the updates object is destroyed before the reader it refers to.
OpenJournal::~OpenJournal() = default;

void OpenJournal::readAll(TestTableModel& table) {
    updates_ = std::make_unique<TestListUpdates>(*reader_);
    // The window's thread waits for the list without reading it: it goes on painting and taking the other
    // journal's changes meanwhile, and what the conductor types or clicks waits for the list.
    QEventLoop waiting;
    ListedRows rows;
    std::optional<journal::JournalError> failure;
    // These handlers capture locals by reference; with the loop as their context, they are
    // disconnected when it goes out of scope.
    connect(updates_.get(), &TestListUpdates::listRead, &waiting, [&](const ListedRows& read) {
        rows = read;
        waiting.quit();
    });
    connect(updates_.get(), &TestListUpdates::listFailed, &waiting, [&](const journal::JournalError& error) {
        failure = error;
        waiting.quit();
    });
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (failure) {
        updates_.reset();
        throw *failure;
    }
    table.setRows(std::move(*rows));
    // Connected after setRows, so changes are passed on only once the table holds the first list.
    connect(updates_.get(), &TestListUpdates::changesRead, this, &OpenJournal::changesRead);
    connect(updates_.get(), &TestListUpdates::readFailed, this, &OpenJournal::readFailed);
}

journal::AuditReading OpenJournal::checkAudit() {
    journal::AuditReading reading = AuditMemory::check(*reader_);
    Q_EMIT auditChecked(reading.problem);
    return reading;
}

void OpenJournal::readAgain() {
    if (updates_) {
        updates_->readNow();
    }
}

int OpenJournal::deleteTests(const QStringList& ids) {
    const int deleted = journal::deleteTests(location_, ids, journal::AuditSigner::of(*reader_));
    readAgain();
    checkAudit();
    return deleted;
}

journal::ImportCounts OpenJournal::importTests(const std::vector<journal::ImportedTestSteps>& tests) {
    const journal::ImportCounts counts = journal::TestImport::write(*reader_, tests);
    readAgain();
    checkAudit();
    return counts;
}

int OpenJournal::removeSurnames(const QStringList& ids) {
    const int removed = journal::removeSurnames(*reader_, ids, journal::AuditSigner::of(*reader_));
    readAgain();
    checkAudit();
    return removed;
}

void OpenJournal::assignTeam(const QStringList& ids, const QString& name) {
    journal::TeamNames::assign(*reader_, ids, name);
    readAgain();
    checkAudit();
}

void OpenJournal::changePassphrase(const journal::SecretPassphrase& current,
                                   const journal::SecretPassphrase& replacement) {
    journal::changePassphrase(location_, current, replacement);
    checkAudit();
}

int OpenJournal::decideStations(const QStringList& ids, bool approving) {
    // Empty ids widen only an approval: approving with none takes every pending station, while
    // revoking with none passes the empty list on to revoke.
    const int decided = !approving      ? journal::StationApprovals::revoke(*reader_, ids)
                        : ids.isEmpty() ? journal::StationApprovals::approvePending(*reader_)
                                        : journal::StationApprovals::approve(*reader_, ids);
    checkAudit();
    return decided;
}

} // namespace conductor
