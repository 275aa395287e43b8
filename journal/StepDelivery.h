// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/JournalError.h"
#include "journal/JournalLocation.h"
#include "journal/SealedStep.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace journal {

class JournalConnection;
class JournalKeyPin;

// Why a test's steps can never be written: the conductor deleted it meanwhile, or its rows hold what this station did
// not write (somebody inserted them first).
enum class StepRefusal { TestGone, RowsTaken };
using RefusedTests = std::map<QString, StepRefusal>;

// Writes the steps in order inside the caller's transaction, each as a station's delivery writes it (see
// StepDelivery::writeSteps), leaving out the steps of a test whose steps can never be written; returns those tests.
RefusedTests writeSealedSteps(JournalConnection& journal, const std::vector<SealedStep>& steps);

// The station as its request to be approved names it.
struct StationIdentity {
    QString id;
    QString name;
    QByteArray publicKey;
};

// Where the station's sealed steps go: a journal file or a journal on a server. Used on the writer's thread
// only, except endStatementsBy. Every failure of the journal is a JournalError.
class StepDelivery {
public:
    using Clock = std::chrono::steady_clock;

    explicit StepDelivery(JournalKeyPin& keyPin) : keyPin_(keyPin) {}
    virtual ~StepDelivery() = default;

    // Writes the steps in one transaction, in order, connecting when needed, after the station's request to be
    // approved the first time on a connection. A step of a test whose steps can never be written is left out; those
    // tests are returned.
    virtual RefusedTests deliver(const std::vector<SealedStep>& steps) = 0;
    void setStation(StationIdentity station) { station_ = std::move(station); }
    // The journal's public key, connecting when needed; the key of the journal last reached, which is always
    // the pinned one: a connection to a journal of another key is refused (JournalError KeyChanged).
    virtual QByteArray publicKey() = 0;
    const QByteArray& knownKey() const { return publicKey_; }
    // What the station does before its first test: a server is reached while it is there, to learn its key.
    virtual void prepare() = 0;
    // Closes the connection; the next step opens another.
    virtual void disconnect() = 0;
    // A test began, or ended with every step in the journal.
    virtual void testBegun() = 0;
    virtual void testEnded() = 0;

    // Why the journal did not take a step, in Russian, from the error and what the journal's place shows.
    virtual QString explained(const JournalError& error) const = 0;
    // Why no test can be sealed: neither the journal nor the outbox gave the journal's key.
    virtual JournalError keyUnknown(const std::optional<JournalError>& failed) const = 0;
    // Why the rest of a test the journal no longer holds is not written.
    virtual QString testGoneReason() const;
    static QString rowsTakenReason();
    // Whether a waiting result names its waiting steps (a file) or only says that it waits (a server).
    virtual bool namesWaitingSteps() const = 0;
    // Any thread: no statement runs past moment, the close's bound.
    virtual void endStatementsBy(Clock::time_point moment) = 0;

protected:
    // Each statement leaves what it left the first time when it is run again: the test and its topics are
    // added only when not there, and the end only to a test not yet complete. A test is complete only with
    // its seven topics. A row found there already that holds another signature than the step's is not the
    // station's: the test is refused (RowsTaken). Runs inside the caller's transaction. A
    // journal of an older version is refused (JournalError OlderVersion) with nothing written: only the conductor
    // upgrades it.
    RefusedTests writeSteps(JournalConnection& journal, const std::vector<SealedStep>& steps);
    // After the transaction of writeSteps committed; forgetConnection when the connection closes.
    void committed();
    void forgetConnection();
    // Loads the key of a new connection and lets it be used only when it is the pinned key; throws otherwise.
    void admitKeyOf(JournalConnection& journal);

    QByteArray publicKey_;

private:
    JournalKeyPin& keyPin_;
    StationIdentity station_;
    bool askedToBeApproved_ = false; // on this connection
};

// Writes one step inside the caller's transaction, leaving what it left when it is written again (see
// StepDelivery::writeSteps); why it can never be written, if so. For a writer of many tests at once, such as the web
// server, which checks the journal's version itself.
std::optional<StepRefusal> writeSealedStep(JournalConnection& journal, const SealedStep& step);

// The delivery for a location: a file or a server, writing only to the key keyPin admits; fileChanged hears
// when a journal file changed underneath.
std::unique_ptr<StepDelivery> makeStepDelivery(const JournalLocation& location, JournalKeyPin& keyPin,
                                               std::function<void(const QString&)> fileChanged);

} // namespace journal
