// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestListUpdates.h"

#include "journal/JournalError.h"
#include "journal/JournalWatcher.h"

#include <memory>

namespace conductor {

// Lives on the updates' thread: its reader and its watcher were made there, and their connections belong to it.
class TestListUpdates::Reading : public QObject {
    Q_OBJECT
public:
    explicit Reading(journal::TestMarks marks) : marks_(std::move(marks)) {}

    // Makes the connections on this thread; the reader given is only looked at, before the caller goes on.
    void open(const journal::JournalReader& source) {
        try {
            reader_ = source.alike();
            watcher_ = std::make_unique<journal::JournalWatcher>(source.location(), this);
            connect(watcher_.get(), &journal::JournalWatcher::changed, this, &Reading::readChanges);
        } catch (const journal::JournalError& error) {
            reader_.reset();
            Q_EMIT readFailed(error.reason());
        }
    }

    void readChanges() {
        if (!reader_) {
            return;
        }
        try {
            journal::TestChanges changes = reader_->changesSince(marks_);
            if (!changes.empty()) {
                Q_EMIT changesRead(changes);
            }
        } catch (const journal::JournalError& error) {
            Q_EMIT readFailed(error.reason());
        }
    }

Q_SIGNALS:
    void changesRead(const journal::TestChanges& changes);
    void readFailed(const QString& reason);

private:
    journal::TestMarks marks_;
    std::unique_ptr<journal::JournalReader> reader_;
    std::unique_ptr<journal::JournalWatcher> watcher_;
};

TestListUpdates::TestListUpdates(const journal::JournalReader& reader, journal::TestMarks marks, QObject* parent)
    : QObject(parent), reading_(new Reading(std::move(marks))) {
    reading_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, reading_, &QObject::deleteLater);
    connect(reading_, &Reading::changesRead, this, &TestListUpdates::changesRead);
    connect(reading_, &Reading::readFailed, this, &TestListUpdates::readFailed);
    thread_.start();
    QMetaObject::invokeMethod(
        reading_, [this, &reader] { reading_->open(reader); }, Qt::BlockingQueuedConnection);
    // Whatever changed between the window's reading and the watcher's first look.
    QMetaObject::invokeMethod(reading_, &Reading::readChanges, Qt::QueuedConnection);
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
