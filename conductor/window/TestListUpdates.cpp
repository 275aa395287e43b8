// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestListUpdates.h"

#include "common/FreedMemory.h"
#include "journal/JournalWatcher.h"

#include <memory>

namespace conductor {

// Lives on the updates' thread: its reader and its watcher were made there, and their connections belong to it.
class TestListUpdates::Reading : public QObject {
    Q_OBJECT
public:
    // Makes the connections on this thread and reads the list; the reader given is only looked at.
    void readList(const journal::JournalReader& source) {
        try {
            reader_ = source.alike();
            auto rows = std::make_shared<std::vector<TestRow>>();
            TestRowMaker rowMaker;
            marks_ = reader_->listTests(
                [&](std::vector<journal::ListedTest>& batch) {
                    for (journal::ListedTest& listed : batch) {
                        rows->push_back(rowMaker.make(std::move(listed.test), listed.team));
                    }
                },
                [&](const QHash<QString, QString>& problems) {
                    for (TestRow& row : *rows) {
                        if (const auto problem = problems.constFind(row.id); problem != problems.cend()) {
                            journal::StoredTest test = testOf(row);
                            test.failLater(*problem);
                            row = rowMaker.make(std::move(test), row.team);
                        }
                    }
                });
            // The table sorts by start at first: rows already in that order are sorted soonest, there and at
            // every change of the filter.
            sortByStart(*rows);
            watcher_ = std::make_unique<journal::JournalWatcher>(source.location(), this);
            connect(watcher_.get(), &journal::JournalWatcher::changed, this, &Reading::readChanges);
            // The pages were opened on every core: what their threads freed is given back (in a few tens of
            // milliseconds) before the window's thread builds the table on top of it.
            belbin::giveFreedMemoryBack();
            Q_EMIT listRead(rows);
        } catch (const journal::JournalError& error) {
            reader_.reset();
            Q_EMIT listFailed(error);
            return;
        }
        // Whatever changed while the list was read.
        readChanges();
    }

    void readChanges() {
        if (!reader_) {
            return;
        }
        try {
            journal::TestChanges changes = reader_->changesSince(marks_);
            if (!changes.empty()) {
                Q_EMIT changesRead(changes);
                // A look reads every test's mark and opens those that changed.
                belbin::giveFreedMemoryBack();
            }
        } catch (const journal::JournalError& error) {
            Q_EMIT readFailed(error.reason());
        }
    }

Q_SIGNALS:
    void listRead(const conductor::ListedRows& rows);
    void listFailed(const journal::JournalError& error);
    void changesRead(const journal::TestChanges& changes);
    void readFailed(const QString& reason);

private:
    journal::TestMarks marks_;
    std::unique_ptr<journal::JournalReader> reader_;
    std::unique_ptr<journal::JournalWatcher> watcher_;
};

TestListUpdates::TestListUpdates(const journal::JournalReader& reader, QObject* parent)
    : QObject(parent), reading_(new Reading) {
    reading_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, reading_, &QObject::deleteLater);
    connect(reading_, &Reading::listRead, this, &TestListUpdates::listRead);
    connect(reading_, &Reading::listFailed, this, &TestListUpdates::listFailed);
    connect(reading_, &Reading::changesRead, this, &TestListUpdates::changesRead);
    connect(reading_, &Reading::readFailed, this, &TestListUpdates::readFailed);
    thread_.start();
    QMetaObject::invokeMethod(
        reading_, [this, &reader] { reading_->readList(reader); }, Qt::QueuedConnection);
}

void TestListUpdates::readNow() {
    QMetaObject::invokeMethod(reading_, &Reading::readChanges, Qt::QueuedConnection);
}

TestListUpdates::~TestListUpdates() {
    thread_.quit();
    thread_.wait();
}

} // namespace conductor

#include "TestListUpdates.moc"
