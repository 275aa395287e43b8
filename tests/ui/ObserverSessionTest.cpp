// SPDX-License-Identifier: GPL-3.0-or-later
// The station in an observer's session, driven as a person drives it: the identification with the code of the
// person assessed and the observer's own, a whole assessment to the thanks without a chart, and the refusal of a
// run whose journal cannot keep it. The journal is a fake of the station's own interface.

#include "testlogic/Identification.h"
#include "testlogic/TestStages.h"
#include "tests/ui/StationFixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

using namespace testing_ui;

namespace {

// Plays an observer's session through typed keys and clicks, then checks three things: the
// widgets, found by object name, the stage the form reports, and what the fake journal recorded.
// Each test opens its own station through openObserverStation(), which fixes the session kind and
// the journal before the station is told the search is over. Afterwards cleanup() closes the
// station. Codes go in as QString and are read back from the journal as UTF-8, so Cyrillic codes
// check that round trip too.
const QString AssessedCode = QStringLiteral("К-17");
const QString ObserverCode = QStringLiteral("Н-3");

// Keeps what the station tells it and answers as a journal that can, or cannot yet, keep observers' assessments.
class FakeJournal final : public belbin::TestJournal {
public:
    // The answer is fixed for the fake's whole life: false plays a journal that takes self tests
    // only, which the station must refuse for observers.
    explicit FakeJournal(bool keepsObservers) : keepsObservers_(keepsObservers) {}

    std::vector<belbin::TestBegun> begun;
    // Only counted, since the tests compare the number of answered topics with TopicCount and
    // never look at the answers.
    int topics = 0;
    std::vector<belbin::TestFinished> finished;

    void testBegun(const belbin::TestBegun& test) override { begun.push_back(test); }
    void topicAnswered(const belbin::TopicAnswered&) override { ++topics; }
    void testFinished(const belbin::TestFinished& result) override { finished.push_back(result); }
    bool keepsObserverTests() const override { return keepsObservers_; }

private:
    bool keepsObservers_;
};

// The size is passed along because a string_view need not end in a zero byte; the cast is there
// because Qt counts in signed sizes.
QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

// QObject has to stay the first base, as moc requires. There is no init(): the tests open the
// station themselves, because the journal differs from one to the next.
class ObserverSessionTest : public QObject, public StationFixture {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this after every test and every data row, also when a failed check has returned
    // early, so no window is left over for the next one.
    void cleanup() { closeStation(); }
    void refused_saysWhyAtOnceAndShowsNoFields_data();
    void refused_saysWhyAtOnceAndShowsNoFields();
    void identification_asksForTheAssessedCodeAndOffersAnonymity();
    void wholeAssessment_endsInThanksWithoutAChartAndLeavesTheNextObserverEmptyFields();

private:
    // The station in an observer's session; with a journal when one is given, then told that it was looked for.
    void openObserverStation(belbin::TestJournal* journal) {
        openStation();
        form_->setSessionKind(questionnaire::Perspective::Observer);
        // Without a journal reportTo() is left out altogether, yet journalSettled() still follows:
        // that is how the station learns that there is none to wait for.
        if (journal) {
            form_->reportTo(*journal);
        }
        form_->journalSettled();
    }

    // Types into whatever has the focus, so the first entry must hold it as each topic opens. Ten
    // on one statement is a topic's full sum, which lets Return go on to the next topic.
    void answerTopicsWithTenOnFirst(int topics) {
        for (int topic = 0; topic < topics; ++topic) {
            typeText(QStringLiteral("10"));
            pressKey(Qt::Key_Return);
        }
        // Lets pending events run before the caller looks at the stage.
        QCoreApplication::processEvents();
    }

    QString identificationStatus() const { return control<QLabel>(QStringLiteral("identificationStatus"))->text(); }
    // The object names do not tell what an observer enters: codeField takes the code of the person
    // assessed, and surnameField the observer's own code. The journal gets them as assessedCode
    // and code.
    QLineEdit* firstField() const { return control<QLineEdit>(QStringLiteral("codeField")); }
    QLineEdit* secondField() const { return control<QLineEdit>(QStringLiteral("surnameField")); }
};

void ObserverSessionTest::refused_saysWhyAtOnceAndShowsNoFields_data() {
    QTest::addColumn<bool>("withJournal");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no journal") << false << text(belbin::ObserverNeedsJournal);
    QTest::newRow("a journal of self tests only") << true << text(belbin::JournalKeepsNoObservers);
}

void ObserverSessionTest::refused_saysWhyAtOnceAndShowsNoFields() {
    QFETCH(bool, withJournal);
    QFETCH(QString, reason);
    // Made for both rows but handed over only in the second; the first row passes a null pointer
    // instead.
    FakeJournal selfTestsOnly(false);
    openObserverStation(withJournal ? &selfTestsOnly : nullptr);
    auto* refusal = control<QLabel>(QStringLiteral("refusalText"));
    QVERIFY(refusal->isVisible());
    QCOMPARE(refusal->text(), reason);

    // With a journal that keeps observers this same key opens the identification; here it must
    // change nothing.
    pressKey(Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(form_->stages().state().stage, belbin::Stage::StartPanel);
    QVERIFY(!control<QGroupBox>(QStringLiteral("codeBox"))->isVisible());
    QVERIFY(refusal->isVisible());
    QVERIFY(selfTestsOnly.begun.empty());
}

void ObserverSessionTest::identification_asksForTheAssessedCodeAndOffersAnonymity() {
    FakeJournal journal(true);
    openObserverStation(&journal);
    // Looked up with findChild because absence is the expected result: the label must not exist at
    // all, not merely be hidden.
    QVERIFY(form_->findChild<QLabel*>(QStringLiteral("refusalText")) == nullptr);
    pressKey(Qt::Key_Return);
    QCOMPARE(control<QGroupBox>(QStringLiteral("codeBox"))->title(), QStringLiteral("Код оцениваемого"));
    QCOMPARE(control<QGroupBox>(QStringLiteral("surnameBox"))->title(), QStringLiteral("Код наблюдателя"));
    QCOMPARE(identificationStatus(), text(belbin::StatusObserverCodeOptional));
    QCOMPARE(firstField()->maxLength(), belbin::IdentificationFieldCharacters);
    QCOMPARE(secondField()->maxLength(), belbin::IdentificationFieldCharacters);

    // Blanks alone are no code.
    typeText(QStringLiteral("   "));
    // Return on blanks must neither accept them nor move the focus on to the second field.
    pressKey(Qt::Key_Return);
    QCOMPARE(identificationStatus(), text(belbin::StatusAssessedCodeMissing));
    QVERIFY(firstField()->hasFocus());

    // Typed straight after the blanks. The journal must still get the bare code, so the comparison
    // below would fail if the three blanks came along.
    typeText(AssessedCode);
    // With the observer's code empty, the first Return only announces anonymity and moves to the
    // second field; nothing has begun yet. It takes a second Return to confirm.
    pressKey(Qt::Key_Return);
    QCOMPARE(identificationStatus(), text(belbin::StatusAnonymousObserver));
    QVERIFY(secondField()->hasFocus());
    QVERIFY(journal.begun.empty());

    pressKey(Qt::Key_Return);
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Running);
    // Checked before begun[0] is read: a failed QCOMPARE leaves the test, so the index stays in
    // range. The type is spelled out to match size() on the other side.
    QCOMPARE(journal.begun.size(), std::size_t{1});
    QCOMPARE(journal.begun[0].kind, questionnaire::Perspective::Observer);
    QCOMPARE(text(journal.begun[0].assessedCode), AssessedCode);
    QVERIFY2(journal.begun[0].code.empty(), "an observer without a code stays anonymous");
    QVERIFY(journal.begun[0].surname.empty());
}

void ObserverSessionTest::wholeAssessment_endsInThanksWithoutAChartAndLeavesTheNextObserverEmptyFields() {
    FakeJournal journal(true);
    openObserverStation(&journal);
    pressKey(Qt::Key_Return);
    typeText(AssessedCode);
    // Tab reaches the second field without the stop for anonymity, so with both codes given a
    // single Return starts the run.
    pressKey(Qt::Key_Tab);
    typeText(ObserverCode);
    pressKey(Qt::Key_Return);
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Running);
    QCOMPARE(text(journal.begun.at(0).code), ObserverCode);
    QVERIFY(control<QPlainTextEdit>(QStringLiteral("instructionText"))
                ->toPlainText()
                .startsWith(text(questionnaire::instruction(questionnaire::Perspective::Observer).front())));
    QCOMPARE(control<QGroupBox>(QStringLiteral("topicBox"))->title(),
             text(questionnaire::topicTitle(1, questionnaire::Perspective::Observer)));
    QCOMPARE(control<QPlainTextEdit>(QStringLiteral("Statement1"))->toPlainText(),
             text(questionnaire::statement(1, 1, questionnaire::Perspective::Observer)));

    answerTopicsWithTenOnFirst(questionnaire::TopicCount);
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Result);
    auto* thanks = control<QLabel>(QStringLiteral("thanksText"));
    QVERIFY(thanks->isVisible());
    QVERIFY(thanks->text().startsWith(QStringLiteral("Спасибо! Ваша оценка записана.")));
    // The chart must never have been created, whereas the totals bar and the topic box below do
    // exist and are only hidden.
    QVERIFY2(form_->findChild<QWidget*>(QStringLiteral("roleChart")) == nullptr, "no chart is ever made");
    QVERIFY(!control<QWidget>(QStringLiteral("totalsBar"))->isVisible());
    QVERIFY(!control<QWidget>(QStringLiteral("topicBox"))->isVisible());
    QCOMPARE(journal.finished.size(), std::size_t{1});
    QCOMPARE(journal.topics, questionnaire::TopicCount);

    // The way on: F1 and OK bring the next observer to empty fields.
    pressKey(Qt::Key_F1);
    // The box may open, and the stage may change after OK, some events later, so both checks retry
    // instead of looking once.
    QTRY_VERIFY(aboutBox_->isVisible());
    click(aboutBox_->findChild<QPushButton*>("okButton"));
    // The next observer lands on the identification itself, not on the start panel, so no extra
    // Return comes before the code.
    QTRY_COMPARE(form_->stages().state().stage, belbin::Stage::Identification);
    QVERIFY(control<QWidget>(QStringLiteral("identificationPanel"))->isVisible());
    // Codes left over here would credit the next assessment to the wrong person or observer.
    QVERIFY(firstField()->text().isEmpty());
    QVERIFY(secondField()->text().isEmpty());
    typeText(AssessedCode);
    pressKey(Qt::Key_Tab);
    typeText(QStringLiteral("Н-4"));
    pressKey(Qt::Key_Return);
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Running);
    // The label found during the first run is checked again: the second run has to undo the result
    // page, hiding the thanks and bringing the topic box back.
    QVERIFY(!thanks->isVisible());
    QVERIFY(control<QWidget>(QStringLiteral("topicBox"))->isVisible());
    QCOMPARE(journal.begun.size(), std::size_t{2});
}

// Creates the application object that widgets need. The .moc include after it is required because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(ObserverSessionTest)
#include "ObserverSessionTest.moc"
