// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/StatementDeadline.h"
#include "journal/StepDelivery.h"

namespace journal {

// Steps written to a journal on a server, within time limits: a statement that waits for a lock or for a
// server that stopped answering ends, so that the station keeps the step in its outbox instead of waiting
// with it. Each connection is let write only when the server's key is the pinned one.
class ServerDelivery : public StepDelivery {
public:
    ServerDelivery(JournalLocation location, JournalKeyPin& keyPin);
    ~ServerDelivery() override;

    RefusedTests deliver(const std::vector<SealedStep>& steps) override;
    QByteArray publicKey() override;
    void prepare() override { connection(); }
    void disconnect() override;
    void testBegun() override {}
    void testEnded() override {}
    QString explained(const JournalError& error) const override { return error.reason(); }
    JournalError keyUnknown(const std::optional<JournalError>& failed) const override;
    bool namesWaitingSteps() const override { return false; }
    void endStatementsBy(Clock::time_point moment) override { deadline_.endAllBy(moment); }

private:
    JournalConnection& connection();

    const JournalLocation location_;
    std::unique_ptr<JournalConnection> connection_;
    StatementDeadline deadline_;
};

} // namespace journal
