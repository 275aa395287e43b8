// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/ServerDelivery.h"

#include "journal/JournalDatabase.h"

namespace journal {

namespace {

// A server statement that waits longer than this (for a lock, or for a server that does not answer) is
// given up, and the step goes to the outbox.
constexpr int ServerStatementLimitMs = 5000;
constexpr int ServerLockLimitMs = 3000;
// The client's own limit on a transaction, beyond the server's, for a server that does not answer at all.
constexpr int ServerDeadlineMarginMs = 2000;

} // namespace

ServerDelivery::ServerDelivery(JournalLocation location, JournalKeyPin& keyPin)
    : StepDelivery(keyPin), location_(std::move(location)),
      deadline_(std::chrono::milliseconds(ServerStatementLimitMs + ServerDeadlineMarginMs)) {}

ServerDelivery::~ServerDelivery() = default;

RefusedTests ServerDelivery::deliver(const std::vector<SealedStep>& steps) {
    JournalConnection& journal = connection();
    RefusedTests gone;
    deadline_.guard(journal.driverHandle(), [&] {
        journal.inTransaction([&] { gone = writeSteps(journal, steps); });
        committed();
    });
    return gone;
}

QByteArray ServerDelivery::publicKey() {
    connection();
    return publicKey_;
}

JournalConnection& ServerDelivery::connection() {
    if (!connection_) {
        std::unique_ptr<JournalConnection> opened = JournalConnection::openExisting(location_);
        // A statement that waits for a lock or for a server that stopped answering ends, so that the station
        // keeps the step instead of waiting with it.
        opened->run(QStringLiteral("SET statement_timeout = %1").arg(ServerStatementLimitMs));
        opened->run(QStringLiteral("SET lock_timeout = %1").arg(ServerLockLimitMs));
        admitKeyOf(*opened);
        connection_ = std::move(opened);
    }
    return *connection_;
}

void ServerDelivery::disconnect() {
    connection_.reset();
    forgetConnection();
}

JournalError ServerDelivery::keyUnknown(const std::optional<JournalError>& failed) const {
    if (failed && failed->kind() != JournalError::Kind::Unreachable) {
        return *failed;
    }
    return JournalError(JournalError::Kind::Unreachable,
                        QStringLiteral("сервер журнала недоступен, а станция еще ни разу с ним не соединялась"));
}

} // namespace journal
