// SPDX-License-Identifier: GPL-3.0-or-later
// The conductor's decisions about the stations that asked to write, on a real journal in a file and on the server:
// approved and revoked with the conductor's signature, and a decision or a key changed behind the program's back
// taken for none.

#include "journal/StationApprovals.h"
#include "journal/JournalReader.h"
#include "journal/Signing.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RawJournal.h"

#include <gtest/gtest.h>

using namespace journal;
using namespace journal::testing;

namespace {

// Works from both sides of the journal: ask() and stepOf() insert rows with plain SQL, as a
// station or an outsider would, and reader() opens the same path with the passphrase to decide and
// read back. Each test gets a journal of its own at path.
class StationApprovalsOn : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check the lines below would still run.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        path = place->make();
    }

    // A station's request as the station inserts it; returns its id.
    QString ask(const QString& name, const QString& at = QStringLiteral("2024-03-05T09:00:00.000+03:00")) const {
        // New keys on each call make each request another station, even under the same name,
        // because the id is derived from the public key.
        const SigningKeys keys = makeSigningKeys();
        const QString id = stationIdOf(keys.publicKey);
        EXPECT_EQ(RawJournal(path).run(QStringLiteral("INSERT INTO stations (id, name, public_key, requested_at) "
                                                      "VALUES (?, ?, ?, ?)"),
                                       {id, name, keys.publicKey, at}),
                  QString());
        return id;
    }

    // A step of the station numbered sequence, as far as the decisions look at it.
    void stepOf(const QString& station, qint64 sequence) const {
        // The number makes the id too (7 gives test-7). The sealed key and code are dummies, since
        // the decisions never open them.
        EXPECT_EQ(RawJournal(path).run(
                      QStringLiteral("INSERT INTO tests (id, station, program_version, date_text, start_text, "
                                     "started_at, sealed_key, code, station_id, begin_sequence) VALUES (?, 's', '2', "
                                     "'05.03.2024', '9:00:00', '2024-03-05T09:00:00.000+03:00', ?, ?, ?, ?)"),
                      {QStringLiteral("test-%1").arg(sequence), QByteArray("k"), QByteArray("c"), station, sequence}),
                  QString());
    }

    // Opened anew on each call, so every check sees what is stored and not what an earlier reader
    // remembers.
    std::unique_ptr<JournalReader> reader() const { return JournalReader::open(path, SecretPassphrase(Passphrase)); }

    KnownStation standingOf(const QString& id) const {
        for (const KnownStation& station : StationApprovals::read(*reader())) {
            if (station.id == id) {
                return station;
            }
        }
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // an empty station returned.
        ADD_FAILURE() << "no station " << id.toStdString();
        return {};
    }

    QString path;
};

TEST_P(StationApprovalsOn, AStationAsksIsApprovedAndKeepsItsApprovalOnceTheJournalIsOpenedAgain) {
    const QString first = ask(QStringLiteral("класс-1"));
    const QString second = ask(QStringLiteral("класс-2"), QStringLiteral("2024-03-05T09:05:00.000+03:00"));
    const std::vector<KnownStation> asked = StationApprovals::read(*reader());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].id, first);
    EXPECT_EQ(asked[0].name, QStringLiteral("класс-1"));
    EXPECT_EQ(asked[0].standing, StationStanding::Pending);
    EXPECT_FALSE(asked[0].admits(1));
    EXPECT_EQ(asked[1].id, second);

    // The result counts the stations actually changed: the unknown id adds nothing, so two ids
    // give 1, and repeating the approval below gives 0.
    EXPECT_EQ(StationApprovals::approve(*reader(), {first, QStringLiteral("0000-0000-0000-0000")}), 1);
    EXPECT_EQ(StationApprovals::approve(*reader(), {first}), 0);
    const KnownStation approved = standingOf(first);
    EXPECT_EQ(approved.standing, StationStanding::Approved);
    EXPECT_TRUE(approved.decidedAt.isValid());
    // An approval has no upper limit, so 1000 is admitted though this station has written no step.
    EXPECT_TRUE(approved.admits(1000));
    EXPECT_EQ(standingOf(second).standing, StationStanding::Pending);

    EXPECT_EQ(StationApprovals::approvePending(*reader()), 1);
    EXPECT_EQ(standingOf(second).standing, StationStanding::Approved);
}

TEST_P(StationApprovalsOn, ARevokedStationKeepsValidOnlyWhatItWroteBefore) {
    const QString approved = ask(QStringLiteral("класс-1"));
    const QString pending = ask(QStringLiteral("класс-2"));
    stepOf(approved, 1);
    // The gap after 1 shows that highestSequence is the maximum, 7, and not the number of steps,
    // 2.
    stepOf(approved, 7);
    stepOf(pending, 3);
    ASSERT_EQ(StationApprovals::approve(*reader(), {approved}), 1);
    EXPECT_EQ(standingOf(approved).highestSequence, 7);

    EXPECT_EQ(StationApprovals::revoke(*reader(), {approved, pending}), 2);
    EXPECT_EQ(StationApprovals::revoke(*reader(), {approved}), 0);
    const KnownStation revoked = standingOf(approved);
    EXPECT_EQ(revoked.standing, StationStanding::Revoked);
    // Revoking fixes the limit at the highest sequence found at that moment: 7 is still admitted,
    // 8 is not.
    EXPECT_EQ(revoked.lastValidSequence, 7);
    EXPECT_TRUE(revoked.admits(7));
    EXPECT_FALSE(revoked.admits(8));
    const KnownStation neverApproved = standingOf(pending);
    EXPECT_EQ(neverApproved.standing, StationStanding::Revoked);
    // With no approval before the revocation nothing becomes valid: -1 shuts out every sequence,
    // the stored step 3 included.
    EXPECT_EQ(neverApproved.lastValidSequence, -1);
    EXPECT_FALSE(neverApproved.admits(1));
}

// What somebody who can change the journal's rows, but has not the passphrase, might do to a station's row.
struct ForgedDecision {
    const char* name;
    const char* change; // %1 the station's id
    bool approvable;    // whether the conductor can still approve the station
};

// Each change is applied to a station approved and then revoked with limit 1. The first three
// alter the decision, the last the key from which the id was derived.
const ForgedDecision ForgedDecisions[] = {
    {"ApprovedWithoutSignature", "UPDATE stations SET decision = 'approved', decided_at = '2024-03-05' WHERE id = '%1'",
     true},
    {"RevocationMadeApproval", "UPDATE stations SET decision = 'approved', last_valid_sequence = NULL WHERE id = '%1'",
     true},
    {"LastValidRaised", "UPDATE stations SET last_valid_sequence = 1000 WHERE id = '%1'", true},
    {"AnotherKey", "UPDATE stations SET public_key = %2 WHERE id = '%1'", false},
};

} // namespace

TEST_P(StationApprovalsOn, ADecisionOrKeyChangedBehindTheProgramsBackCountsAsNone) {
    for (const ForgedDecision& forged : ForgedDecisions) {
        SCOPED_TRACE(forged.name);
        const QString id = ask(QStringLiteral("класс"));
        stepOf(id, 1);
        ASSERT_EQ(StationApprovals::approve(*reader(), {id}), 1);
        ASSERT_EQ(StationApprovals::revoke(*reader(), {id}), 1);
        const QString otherKey =
            (GetParam() == Engine::Postgres ? QStringLiteral("'\\x%1'::bytea") : QStringLiteral("x'%1'"))
                .arg(QString::fromLatin1(makeSigningKeys().publicKey.toHex()));
        // Plain replacement leaves the entries without %2 as they are, where a second arg() would
        // find no place for its value.
        ASSERT_EQ(RawJournal(path).run(QString::fromLatin1(forged.change)
                                           .replace(QStringLiteral("%1"), id)
                                           .replace(QStringLiteral("%2"), otherKey)),
                  QString());
        const KnownStation changed = standingOf(id);
        EXPECT_EQ(changed.standing, StationStanding::Unproven);
        EXPECT_FALSE(changed.problem.isEmpty());
        // The genuine revocation admitted sequence 1, but a decision that cannot be proven admits
        // nothing.
        EXPECT_FALSE(changed.admits(1));
        // A new signature mends an altered decision, but not a key that no longer matches its id.
        EXPECT_EQ(StationApprovals::approve(*reader(), {id}), forged.approvable ? 1 : 0);
        EXPECT_EQ(standingOf(id).standing, forged.approvable ? StationStanding::Approved : StationStanding::Unproven);
        // The next round inserts test-1 again, so this one must go; the station may stay, as the
        // next has another id.
        ASSERT_EQ(RawJournal(path).run(QStringLiteral("DELETE FROM tests")), QString());
    }
}

INSTANTIATE_FOR_BOTH_ENGINES(StationApprovalsOn);
