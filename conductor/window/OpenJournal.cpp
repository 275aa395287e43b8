// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/OpenJournal.h"

#include "conductor/window/TestListUpdates.h"
#include "conductor/window/TestTableModel.h"
#include "journal/JournalMaintenance.h"
#include "journal/TeamNames.h"

namespace conductor {

OpenJournal::OpenJournal(journal::JournalLocation location, std::unique_ptr<journal::JournalReader> reader,
                         QObject* parent)
    : QObject(parent), location_(std::move(location)), reader_(std::move(reader)) {}

OpenJournal::~OpenJournal() = default;

void OpenJournal::readAll(TestTableModel& table) {
    // The marks of what is shown: a test changed meanwhile is read again by the updates.
    journal::TestMarks marks = table.readTests(*reader_);
    updates_ = std::make_unique<TestListUpdates>(*reader_, std::move(marks));
    connect(updates_.get(), &TestListUpdates::changesRead, this, &OpenJournal::changesRead);
    connect(updates_.get(), &TestListUpdates::readFailed, this, &OpenJournal::readFailed);
}

void OpenJournal::readAgain() {
    if (updates_) {
        updates_->readNow();
    }
}

int OpenJournal::deleteTests(const QStringList& ids) {
    const int deleted = journal::deleteTests(location_, ids);
    readAgain();
    return deleted;
}

int OpenJournal::removeSurnames(const QStringList& ids) {
    const int removed = journal::removeSurnames(*reader_, ids);
    readAgain();
    return removed;
}

void OpenJournal::assignTeam(const QStringList& ids, const QString& name) {
    journal::TeamNames::assign(*reader_, ids, name);
    readAgain();
}

void OpenJournal::changePassphrase(const journal::SecretPassphrase& current,
                                   const journal::SecretPassphrase& replacement) {
    journal::changePassphrase(location_, current, replacement);
}

} // namespace conductor
