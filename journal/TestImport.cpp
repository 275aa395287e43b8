// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/TestImport.h"

#include "journal/AuditLog.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalReader.h"
#include "journal/Signing.h"
#include "journal/StationApprovals.h"
#include "journal/StepDelivery.h"

#include <QSet>

#ifndef BELBIN_PROGRAM_VERSION
#error "the build gives the program's version"
#endif

namespace journal {

// Brings tests in clear form into the journal as if a station had recorded them. write drops the
// tests whose ids are already held, enrols the conductor as the signing station, has signedSteps
// seal and sign each remaining test, then stores all the steps and one audit entry. Everything
// from the lookup of held ids to the audit entry runs in one transaction body, and a refusal
// leaves it by an exception. The sequence number is the state carried from test to test: it starts
// at the station's highest and grows by one per step.
const QString TestImport::StationName = QStringLiteral("импорт");

namespace {

JournalError importRefused(const QString& why) {
    return JournalError(JournalError::Kind::WriteFailed, QStringLiteral("тесты не импортированы: %1").arg(why));
}

// The ids of tests that the journal holds already.
QSet<QString> heldIds(JournalConnection& connection, const std::vector<ImportedTestSteps>& tests) {
    QStringList ids;
    for (const ImportedTestSteps& test : tests) {
        ids << test.begun.testId;
    }
    QSet<QString> held;
    // Ids are looked up in groups of at most IdsPerStatement, since each one takes a bound
    // parameter of the statement.
    for (qsizetype first = 0; first < ids.size(); first += IdsPerStatement) {
        const QStringList some = ids.mid(first, IdsPerStatement);
        JournalRows rows = connection.select(
            QStringLiteral("SELECT id FROM tests WHERE id IN (%1)").arg(placeholders(some.size())), idValues(some));
        while (rows.next()) {
            held.insert(rows.value(0).toString());
        }
    }
    return held;
}

// The test's steps sealed with a key of its own and signed by the conductor's station, numbered from after
// sequence, which is left at the last number taken.
std::vector<SealedStep> signedSteps(const ImportedTestSteps& test, const AuditSigner& signer, const QString& stationId,
                                    const QByteArray& journalKey, qint64& sequence) {
    // A copy, because the station and program version given by the caller are overwritten before
    // sealing.
    BeginStep begun = test.begun;
    begun.station = TestImport::StationName;
    begun.programVersion = QStringLiteral(BELBIN_PROGRAM_VERSION);
    // One fresh key per test, shared by all its steps.
    const SecretBytes testKey = makeTestKey();
    std::vector<SealedStep> steps{sealBegun(begun, testKey, journalKey)};
    for (const TopicStep& topic : test.topics) {
        steps.push_back(sealTopic(topic, testKey, journalKey));
    }
    if (test.finished) {
        steps.push_back(sealFinished(*test.finished, testKey, journalKey));
    }
    // Each signature takes in the result of the one before, which ties the steps of a test into a
    // chain in their order. The chain starts empty for every test, while the sequence runs on:
    // from 40, a test with a beginning, seven topics and a finish takes 41 to 49, and the next
    // test begins at 50.
    QByteArray previous;
    for (SealedStep& step : steps) {
        previous = step.sign(signer.journalId(), stationId, ++sequence, previous, signer.keys().secretKey);
    }
    return steps;
}

QString importDetails(const QStringList& imported, int skipped) {
    return QStringLiteral("импортировано тестов: %1 (id: %2); пропущено, уже были в журнале: %3")
        .arg(imported.size())
        .arg(namedIds(imported))
        .arg(skipped);
}

} // namespace

ImportCounts TestImport::write(JournalReader& reader, const std::vector<ImportedTestSteps>& tests) {
    JournalConnection& connection = *reader.connection_;
    if (!connection.writable()) {
        throw importRefused(connection.readOnlyReason());
    }
    const AuditSigner signer = AuditSigner::of(reader);
    ImportCounts counts;
    connection.inTransaction([&] {
        // Reset inside the body, so that the counts would still be right if the body ran again.
        counts = {};
        const QSet<QString> held = heldIds(connection, tests);
        // Pointers into the caller's vector, which outlives this call, so the tests in the clear
        // are not copied.
        std::vector<const ImportedTestSteps*> wanted;
        for (const ImportedTestSteps& test : tests) {
            if (held.contains(test.begun.testId)) {
                ++counts.skipped;
            } else {
                wanted.push_back(&test);
            }
        }
        // Nothing brought in changes nothing, and leaves no entry.
        if (wanted.empty()) {
            // Leaves before the enrolment too, so an import of held tests only does not add the
            // conductor's station; the skipped count is still returned.
            return;
        }
        const KnownStation station = StationApprovals::enrolConductor(connection, signer, StationName);
        if (station.standing != StationStanding::Approved) {
            throw importRefused(QStringLiteral("станция импорта в этом журнале отозвана или ее запись изменена в "
                                               "обход программы, и тесты, подписанные ею, не были бы достоверными; "
                                               "посмотрите станцию «%1» в списке станций (stations list)")
                                    .arg(station.id));
        }
        qint64 sequence = station.highestSequence;
        std::vector<SealedStep> steps;
        QStringList imported;
        for (const ImportedTestSteps* test : wanted) {
            std::vector<SealedStep> signedTest = signedSteps(*test, signer, station.id, reader.publicKey_, sequence);
            std::move(signedTest.begin(), signedTest.end(), std::back_inserter(steps));
            imported << test->begun.testId;
        }
        // Any step reported back refuses the import as a whole, because a test stored with some of
        // its steps missing would break its chain.
        if (!writeSealedSteps(connection, steps).empty()) {
            throw importRefused(QStringLiteral("строки теста в журнале заняты записями, которые появились во время "
                                               "импорта: повторите импорт"));
        }
        AuditLog::append(connection, signer, audit::ImportTests, importDetails(imported, counts.skipped));
        counts.imported = static_cast<int>(imported.size());
    });
    return counts;
}

} // namespace journal
