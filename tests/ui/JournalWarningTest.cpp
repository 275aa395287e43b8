// SPDX-License-Identifier: GPL-3.0-or-later
// The station with a real results journal: a whole test is kept, and a journal that fails never stops the
// test but warns the conductor once, on the result screen, while the chart can still be saved.

#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"
#include "journal/JournalReader.h"
#include "journal/StationApprovals.h"
#include "journal/StationJournal.h"
#include "tests/support/RawJournal.h"
#include "tests/ui/StationFixture.h"
#include "ui/JournalWarnings.h"
#include "ui/ResultView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <numeric>

using namespace testing_ui;

namespace {

// Needed to create the journal and to read it back; the station opens the same file without it.
const QByteArray Passphrase = "conductor's passphrase";
const QString StationWindowTitle = QStringLiteral("VELT - Опросник Белбина");

} // namespace

// Each test gets a new folder and journal from init(), opens the station on it, answers topics
// through the keyboard, and then looks for warning boxes under the main window. StationFixture
// supplies the window, and this class adds the journal and connects the two. QObject has to stay
// the first base class, as moc requires. A check usually follows flush(), so that the journal has
// dealt with its steps, and then event processing, so that its reports can reach the window.
class JournalWarningTest : public QObject, public StationFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void wholeTest_isKeptAsTheResultShowsIt();
    void failingJournal_warnsOnceOnTheResultAndTheChartStillSaves();
    void failureAfterTheResultShows_warnsAtOnce();
    void resultLeftInTheOutbox_isSaidOnTheResult();
    void journalMovedAwayDuringATest_saysWhatWaitsAndThatTheFileChanged();
    void chosenJournalThatIsMissing_isSaidOnTheResult();
    void keyPlantedAfterTheFirstContact_isSaidOnTheResultAndNothingIsWritten();

private:
    void openStationWithJournal();
    void answerTopicsWithTenOnFirst(int topics);
    // Looks the boxes up by object name among all descendants of the window. A box that is merely
    // hidden still counts, so an empty list means that it was destroyed or never made.
    QList<QMessageBox*> warnings() const { return form_->findChildren<QMessageBox*>(QStringLiteral("journalWarning")); }

    // Holds the journal file, the station's data folder and the saved picture; the directory is
    // deleted with this object, so it has to outlive the window and the journal.
    std::unique_ptr<QTemporaryDir> folder_;
    QString path_;
    // Owned by the test, not by the window that shows its failures.
    std::unique_ptr<journal::StationJournal> journal_;
};

void JournalWarningTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    // The station's outbox goes into its data folder.
    qputenv("XDG_DATA_HOME", folder_->filePath(QStringLiteral("data")).toUtf8());
    path_ = folder_->filePath(QStringLiteral("journal.sqlite"));
    // The minimal limits keep the passphrase hashing cheap, since every test creates a journal.
    journal::createJournal(path_, journal::SecretPassphrase(Passphrase), journal::PwhashLimits::minimal());
}

// The order matters: the window goes before the journal it is connected to, and the folder goes
// last because the journal's file lies in it.
void JournalWarningTest::cleanup() {
    closeStation();
    journal_.reset();
    folder_.reset();
}

// As the program does it: the journal first, the window reporting to it, its failures shown by the window.
void JournalWarningTest::openStationWithJournal() {
    // Expects the file to exist already, which init() has seen to; a null result fails the check
    // below.
    journal_ = journal::StationJournal::openIfPresent(path_);
    QVERIFY(journal_ != nullptr);
    openStation();
    form_->setWindowTitle(StationWindowTitle);
    connectJournal(*form_, *journal_);
}

// Gives ten points to the first statement of each topic, and Return moves on to the next. It
// continues from the topic on screen, so a test can split its answers: 3 topics and then 4 reach
// the result just as 7 at once do.
void JournalWarningTest::answerTopicsWithTenOnFirst(int topics) {
    for (int topic = 0; topic < topics; ++topic) {
        typeText(QStringLiteral("10"));
        pressKey(Qt::Key_Return);
    }
    QCoreApplication::processEvents();
}

void JournalWarningTest::wholeTest_isKeptAsTheResultShowsIt() {
    openStationWithJournal();
    startTest();
    answerTopicsWithTenOnFirst(7);
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Result);
    QVERIFY(journal_->flush(10000));
    QCoreApplication::processEvents();
    QVERIFY(warnings().isEmpty());

    // The station's entries are approved through a reader of its own, which is gone before the
    // next one opens, so the reading below starts from the approved journal.
    journal::StationApprovals::approvePending(
        *journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase)));
    const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
    const std::vector<journal::StoredTest> tests = reader->tests({}, true);
    // The journal was new, so the test just taken is the only one in it.
    QCOMPARE(tests.size(), std::size_t{1});
    const journal::StoredTest& test = tests.front();
    QCOMPARE(test.code, Code);
    QCOMPARE(test.surname, Surname);
    QVERIFY(test.complete);
    QCOMPARE(test.topics.size(), std::size_t{7});
    QVERIFY(test.totals.has_value());
    // The stored totals have to equal the scores the window itself holds, not a fixed set of
    // numbers.
    QVERIFY(*test.totals == form_->stages().state().roleScores);
    QCOMPARE(test.dateText, QString::fromStdString(form_->stages().state().testRecord.lines().front()));
}

void JournalWarningTest::failingJournal_warnsOnceOnTheResultAndTheChartStillSaves() {
    openStationWithJournal();
    QVERIFY(QFile::remove(path_)); // the journal is taken away under the running station
    startTest();
    answerTopicsWithTenOnFirst(3);
    // Waits until the journal has dealt with the three topics; without this the list could be
    // empty merely because nothing had failed yet.
    QVERIFY(journal_->flush(10000));
    QCoreApplication::processEvents();
    QVERIFY2(warnings().isEmpty(), "the subject is never interrupted during a test");

    // Topics 4 to 7, which bring the window to the result, where the held warning may show.
    answerTopicsWithTenOnFirst(4);
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Result);
    QVERIFY(journal_->flush(10000));
    QTRY_COMPARE(warnings().size(), 1);
    QMessageBox* box = warnings().front();
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->text(), QStringLiteral("Результат не записан в журнал: файл журнала удален или перемещен"));
    // The station must not quietly create a new journal in place of the lost one.
    QVERIFY(!QFile::exists(path_));
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(warnings().isEmpty());

    const QString picture = folder_->filePath(QStringLiteral("chart.bmp"));
    auto* view = form_->findChild<ResultView*>();
    QVERIFY(view != nullptr);
    // Stands in for the save dialog, which would otherwise wait for a person. The path is captured
    // by value because the view keeps the function.
    view->setFileNameChooser([picture](QWidget*, const QString&, const QString&) { return picture; });
    form_->findChild<QAction*>(QStringLiteral("saveChartAction"))->trigger();
    // A missing or unreadable picture would load as a null image of size 0 by 0, so the size also
    // proves that the file was written.
    QCOMPARE(QImage(picture).size(), QSize(1002, 457));
    QCoreApplication::processEvents();
    QVERIFY2(warnings().isEmpty(), "the warning shows once");
}

void JournalWarningTest::failureAfterTheResultShows_warnsAtOnce() {
    openStationWithJournal();
    startTest();
    answerTopicsWithTenOnFirst(7);
    QVERIFY(warnings().isEmpty());
    // Emitted by the test itself, so the failure surely comes after the result is on screen. The
    // text given here ends up behind the fixed beginning of the message.
    Q_EMIT journal_->writeFailed(QStringLiteral("на диске нет места"));
    QTRY_COMPARE(warnings().size(), 1);
    QCOMPARE(warnings().front()->text(), QStringLiteral("Результат не записан в журнал: на диске нет места"));
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Result);
}

// A server journal says so when the result shows while the test still waits in the station's outbox.
void JournalWarningTest::resultLeftInTheOutbox_isSaidOnTheResult() {
    openStationWithJournal();
    startTest();
    answerTopicsWithTenOnFirst(7);
    // The journal here is a local file, so the test emits the signal itself to produce this case.
    Q_EMIT journal_->resultQueued();
    QTRY_COMPARE(warnings().size(), 1);
    QCOMPARE(warnings().front()->text(),
             QStringLiteral("Результат сохранен на станции и будет передан на сервер, когда он станет доступен"));
}

// The journal taken away after topic 2 and not back by the result: the result says which steps wait on the
// station, why, and that the file changed under it, in one box, though the two come at different times.
void JournalWarningTest::journalMovedAwayDuringATest_saysWhatWaitsAndThatTheFileChanged() {
    openStationWithJournal();
    startTest();
    answerTopicsWithTenOnFirst(2);
    // Topics 1 and 2 must be in the file before it moves; otherwise they could join the missing
    // ones and the message would not name topics 3–7.
    QVERIFY(journal_->flush(10000));
    QVERIFY(QFile::rename(path_, path_ + QStringLiteral(".moved")));
    answerTopicsWithTenOnFirst(5);
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Result);
    QVERIFY(journal_->flush(10000));
    QTRY_VERIFY(!warnings().isEmpty());
    // The box may appear with one of its two statements and gain the other later, so the test
    // waits for this wording before it counts boxes and reads the text. The wait above makes sure
    // that there is a first box to ask.
    QTRY_VERIFY(warnings().front()->text().contains(QStringLiteral("не полностью")));
    QCOMPARE(warnings().size(), 1);
    const QString shown = warnings().front()->text();
    QVERIFY2(shown.contains(QStringLiteral("Журнал изменен другой программой во время теста: файл журнала удален или "
                                           "перемещен.")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Результат записан в журнал не полностью: не записаны темы 3–7 и окончание "
                                           "теста (файл журнала удален или перемещен).")),
             qPrintable(shown));
    QVERIFY2(!shown.contains(Code) && !shown.contains(Surname), "no personal data in a message");
}

// A journal set in VELT_JOURNAL (or the settings) that is not there is a mistake the conductor is told about.
void JournalWarningTest::chosenJournalThatIsMissing_isSaidOnTheResult() {
    // Neither the file nor its folder exists; the journal made by init() is not used here.
    const QString missing = folder_->filePath(QStringLiteral("elsewhere/journal.sqlite"));
    qputenv(journal::LocationVariable, missing.toUtf8());
    // Unlike openIfPresent() in the other tests, this call has to return a journal object even
    // though the file is missing, so that there is something to report the failure. The variable
    // is removed right afterwards so that it cannot leak into later tests.
    journal_ = journal::StationJournal::openForStation(journal::chooseJournalLocation());
    qunsetenv(journal::LocationVariable);
    QVERIFY(journal_ != nullptr);
    openStation();
    connectJournal(*form_, *journal_);
    startTest();
    answerTopicsWithTenOnFirst(7);
    QVERIFY(journal_->flush(10000));
    QTRY_COMPARE(warnings().size(), 1);
    // Only the beginning is compared, up to and including the path, so the message may go on after
    // it.
    QVERIFY2(warnings().front()->text().startsWith(QStringLiteral("Результат не записан в журнал: журнала нет по пути "
                                                                  "«%1»")
                                                       .arg(QDir::toNativeSeparators(missing))),
             qPrintable(warnings().front()->text()));
    QVERIFY(!QFile::exists(missing));
}

// Someone put a key of their own into the journal after the station first wrote to it.
void JournalWarningTest::keyPlantedAfterTheFirstContact_isSaidOnTheResultAndNothingIsWritten() {
    openStationWithJournal();
    startTest();
    answerTopicsWithTenOnFirst(7);
    QVERIFY(journal_->flush(10000));
    // The window and the journal are both closed before the file is changed from outside, and
    // init() does not run in between, so the second station finds the same data folder as the
    // first.
    closeStation();
    journal_.reset();
    {
        // The block ends this direct connection before the station opens the file again.
        const journal::testing::RawJournal raw(path_);
        // Makes a valid key pair from another passphrase and keeps only its public half, so the
        // planted key is well formed and differs from the journal's own.
        const QByteArray planted = (*journal::makeKeys(journal::SecretPassphrase("someone else's passphrase"),
                                                       journal::PwhashLimits::minimal()))
                                       .publicKey;
        QCOMPARE(raw.run(QStringLiteral("UPDATE journal_keys SET public_key = ?"), {planted}), QString());
    }

    openStationWithJournal();
    startTest();
    answerTopicsWithTenOnFirst(7);
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Result);
    QVERIFY(journal_->flush(10000));
    QTRY_COMPARE(warnings().size(), 1);
    QCOMPARE(warnings().front()->text(),
             QStringLiteral("Ключ журнала изменился: результат не записан. Обратитесь к проводящему тестирование."));
    // The one row is the test from before the key changed; the second test, though answered to the
    // end, added none.
    QCOMPARE(journal::testing::RawJournal(path_).value(QStringLiteral("SELECT count(*) FROM tests")).toInt(), 1);
}

QTEST_MAIN(JournalWarningTest)
#include "JournalWarningTest.moc"
