// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/Dialect.h"
#include "journal/StepDelivery.h"

#include <cstdint>

namespace journal {

// Steps written to a journal file. The file is checked before every step: when the file at the location is
// no longer the one opened (moved, removed, replaced) or its write-ahead log was removed, what the open
// connection still holds is folded into the file it has open and the connection is closed, so nothing is
// ever written into a file nobody will find. The log is folded into the file at the end of every test and
// at close, so that the file alone holds every finished test.
class FileDelivery : public StepDelivery {
public:
    FileDelivery(QString location, JournalKeyPin& keyPin, std::function<void(const QString&)> fileChanged);
    ~FileDelivery() override;

    RefusedTests deliver(const std::vector<SealedStep>& steps) override;
    QByteArray publicKey() override;
    void prepare() override {}
    void disconnect() override;
    void testBegun() override { changeReported_ = false; }
    void testEnded() override;
    QString explained(const JournalError& error) const override;
    JournalError keyUnknown(const std::optional<JournalError>& failed) const override;
    QString testGoneReason() const override;
    bool namesWaitingSteps() const override { return true; }
    void endStatementsBy(Clock::time_point) override {}

private:
    // Which file is at a path: a file moved away, removed or replaced has another identity or none.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> identityOf(const QString& path);

    JournalConnection& connection();
    bool changedUnderneath();
    void changed(const QString& what);
    QString logPath() const;
    void foldLog(LogFolding folding);
    QString explainedAbsence() const;

    const QString location_;
    const std::function<void(const QString&)> fileChanged_;
    // Whether a file was at the location when the writer began: what is missing later was removed.
    const bool foundAtStart_;
    std::unique_ptr<JournalConnection> connection_;
    // The journal file the connection has open, and its log once there is one.
    std::optional<FileIdentity> opened_;
    std::optional<FileIdentity> log_;
    bool changeReported_ = false;
};

} // namespace journal
