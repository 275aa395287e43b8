// SPDX-License-Identifier: GPL-3.0-or-later
// The station's journal writer as the station gets it, from its module: a module that is missing is told as a
// failure (no result would reach the journal), a station nobody set up has no writer, and a journal that has
// been set up gets a writer whose failures reach the station's warnings.

#include "ui/JournalWriterModule.h"
#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class JournalWriterModuleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    // In this order: the module is put beside the test after the first.
    void missingModule_isToldAsAFailure();
    void noJournalSetUp_givesNoWriterAndNoWarning();
    void journalSetUp_givesItsWriter_whoseFailuresAreWarned();

private:
    JournalWriterWarnings recordingWarnings();
    static QString moduleBesideTheTest();

    QObject receiver_;
    QStringList warnings_;
    int queued_ = 0;
    std::unique_ptr<QTemporaryDir> home_;
};

QString JournalWriterModuleTest::moduleBesideTheTest() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QFileInfo(QStringLiteral(JOURNAL_WRITER_MODULE)).fileName());
}

void JournalWriterModuleTest::initTestCase() {
    QFile::remove(moduleBesideTheTest());
}

// No journal anywhere the station looks, unless a test puts one there.
void JournalWriterModuleTest::init() {
    warnings_.clear();
    queued_ = 0;
    home_ = std::make_unique<QTemporaryDir>();
    qunsetenv(journal::LocationVariable);
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        qputenv(folder, QFile::encodeName(home_->filePath(QString::fromLatin1(folder))));
    }
}

JournalWriterWarnings JournalWriterModuleTest::recordingWarnings() {
    const auto record = [this](const QString& warning) { warnings_.append(warning); };
    return {&receiver_,
            record,
            [this] { ++queued_; },
            [record](const QString& missingSteps, const QString& reason) { record(missingSteps + ": " + reason); },
            record,
            [record] { record(QStringLiteral("journal key changed")); }};
}

void JournalWriterModuleTest::missingModule_isToldAsAFailure() {
    QVERIFY(loadJournalWriter(recordingWarnings()) == nullptr);
    QCOMPARE(warnings_, QStringList{QStringLiteral(
                            "модуль записи журнала belbin_journal_writer не найден; переустановите программу")});
    QVERIFY(QFile::copy(QStringLiteral(JOURNAL_WRITER_MODULE), moduleBesideTheTest()));
}

void JournalWriterModuleTest::noJournalSetUp_givesNoWriterAndNoWarning() {
    QVERIFY(loadJournalWriter(recordingWarnings()) == nullptr);
    QCOMPARE(warnings_, QStringList());
    QCOMPARE(queued_, 0);
}

// The journal is taken away under the running station.
void JournalWriterModuleTest::journalSetUp_givesItsWriter_whoseFailuresAreWarned() {
    const QString path = home_->filePath(QStringLiteral("journal.sqlite"));
    journal::createJournal(path, journal::SecretPassphrase("conductor's passphrase"), journal::PwhashLimits::minimal());
    qputenv(journal::LocationVariable, QFile::encodeName(path));
    const std::unique_ptr<belbin::TestJournal> writer = loadJournalWriter(recordingWarnings());
    QVERIFY(writer != nullptr);
    QVERIFY(QFile::remove(path));
    writer->testBegun({{2027, 3, 5}, {9, 30, 0}, "05.03.2027", "9:30:00", "17", "Иванов И.И."});
    QTRY_COMPARE_WITH_TIMEOUT(warnings_.size(), 1, 10000);
    QVERIFY2(!warnings_.front().isEmpty(), "the reason is told");
}

QTEST_GUILESS_MAIN(JournalWriterModuleTest)
#include "JournalWriterModuleTest.moc"
