// SPDX-License-Identifier: GPL-3.0-or-later
// The topic page by keyboard alone, as a subject who uses no mouse works it: Tab and Shift+Tab go round the
// point entries and Continue, Ctrl+Delete strikes the focused entry's statement and Ctrl+Insert brings a
// struck one back, Page Up and Page Down scroll the instruction, and the status line names the keys.

#include "common/Utf8Text.h"
#include "content/Questionnaire.h"
#include "tests/ui/StationFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <numeric>

class KeyboardTest : public QObject, private testing_ui::StationFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tab_goesRoundTheEntriesAndContinue_data();
    void tab_goesRoundTheEntriesAndContinue();
    void strikeKey_strikesTheFocusedStatementAndRestoreKeyBringsItBack();
    void strikeKey_keepsTheLastStatement();
    void keyboardAlone_answersEveryTopicWithStrikes();
    void pageKeys_scrollTheInstruction();
    void statusLine_namesTheKeysAndKeepsEveryStatusWhole();

private:
    // The control with the focus as a name: "Entry3", "continueButton".
    static QString focusName() {
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    }
    void strikeByClick(int row) { click(control<QLabel>(QStringLiteral("Check%1").arg(row))); }
};

void KeyboardTest::init() {
    openStation();
    startTest();
}

void KeyboardTest::cleanup() {
    closeStation();
}

void KeyboardTest::tab_goesRoundTheEntriesAndContinue_data() {
    QTest::addColumn<QList<int>>("struck");
    QTest::addColumn<QString>("points"); // typed into entry 1
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("visited"); // from entry 1 on, one Tab each
    const QStringList entries{"Entry2", "Entry3", "Entry4", "Entry5", "Entry6", "Entry7", "Entry8", "Entry1"};
    QTest::addRow("Continue disabled: entries only") << QList<int>{} << "4" << false << entries;
    QTest::addRow("Continue enabled: after entry 8")
        << QList<int>{} << "10" << false << QStringList{"Entry2", "Entry3", "Entry4",         "Entry5", "Entry6",
                                                        "Entry7", "Entry8", "continueButton", "Entry1"};
    QTest::addRow("Shift+Tab: Continue before entry 1")
        << QList<int>{} << "10" << true << QStringList{"continueButton", "Entry8", "Entry7", "Entry6", "Entry5",
                                                       "Entry4",         "Entry3", "Entry2", "Entry1"};
    QTest::addRow("struck rows are passed over")
        << QList<int>{3, 8} << "4" << false << QStringList{"Entry2", "Entry4", "Entry5", "Entry6", "Entry7", "Entry1"};
}

// Never the statements, the instruction, the total or the balance, which hold nothing to type.
void KeyboardTest::tab_goesRoundTheEntriesAndContinue() {
    QFETCH(QList<int>, struck);
    QFETCH(QString, points);
    QFETCH(bool, backwards);
    QFETCH(QStringList, visited);
    for (const int row : struck) {
        strikeByClick(row);
    }
    click(entry(1));
    typeText(points);
    for (const QString& expected : visited) {
        pressKey(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(focusName(), expected);
    }
}

void KeyboardTest::strikeKey_strikesTheFocusedStatementAndRestoreKeyBringsItBack() {
    typeText(QStringLiteral("3"));
    pressKey(Qt::Key_Down);
    typeText(QStringLiteral("7"));
    QVERIFY(control<QPushButton>("continueButton")->isEnabled());

    pressKey(Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(!entry(2)->isVisible());
    QVERIFY(!control<QPlainTextEdit>("Statement2")->isVisible());
    QCOMPARE(checkColour(2), testing_ui::EmptyBoxColour);
    QCOMPARE(focusName(), QStringLiteral("Entry3"));
    QCOMPARE(control<PointEntry>("totalField")->text(), QStringLiteral("3"));
    QCOMPARE(control<PointEntry>("balanceField")->text(), QStringLiteral("7"));
    QVERIFY(!control<QPushButton>("continueButton")->isEnabled());

    // The keypad's Insert, as with Num Lock off; the restored row comes back empty, the focus stays.
    pressKey(Qt::Key_Insert, Qt::ControlModifier | Qt::KeypadModifier);
    QVERIFY(entry(2)->isVisible());
    QCOMPARE(checkColour(2), testing_ui::TickColour);
    QCOMPARE(entryText(2), QStringLiteral("0"));
    QCOMPARE(focusName(), QStringLiteral("Entry3"));
    QCOMPARE(entryText(3), QStringLiteral("0")); // the entry edited nothing with the keys

    // Without Ctrl the keys are the entry's own.
    pressKey(Qt::Key_Delete);
    QVERIFY(entry(3)->isVisible());
}

void KeyboardTest::strikeKey_keepsTheLastStatement() {
    for (int row = 1; row < questionnaire::StatementsPerTopic; ++row) {
        pressKey(Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(focusName(), QStringLiteral("Entry8"));
    pressKey(Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(entry(8)->isVisible());
    QCOMPARE(checkColour(8), testing_ui::TickColour);
    QCOMPARE(focusName(), QStringLiteral("Entry8"));
    // Going up from entry 8, the nearest struck row is 7.
    pressKey(Qt::Key_Insert, Qt::ControlModifier);
    QVERIFY(entry(7)->isVisible());
    QVERIFY(!entry(6)->isVisible());
}

// Each topic: strike the first statement, give 10 points to the second by typing after Tab, go on with Enter.
void KeyboardTest::keyboardAlone_answersEveryTopicWithStrikes() {
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        QCOMPARE(focusName(), QStringLiteral("Entry1"));
        pressKey(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(focusName(), QStringLiteral("Entry2"));
        typeText(QStringLiteral("10"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("Entry3"));
        pressKey(Qt::Key_Return);
    }
    QTRY_VERIFY(control<QWidget>("roleChart")->isVisible());
    const questionnaire::RoleScores& scores = form_->stages().state().roleScores;
    const int total = std::accumulate(scores.begin(), scores.end(), 0);
    QCOMPARE(total, belbin::MaxPoints * questionnaire::TopicCount);
}

void KeyboardTest::pageKeys_scrollTheInstruction() {
    const QScrollBar* scrollBar = control<QPlainTextEdit>("instructionText")->verticalScrollBar();
    QVERIFY(scrollBar->maximum() > 0);
    QCOMPARE(scrollBar->value(), 0);
    pressKey(Qt::Key_PageDown);
    QCOMPARE(scrollBar->value(), scrollBar->maximum());
    QCOMPARE(focusName(), QStringLiteral("Entry1"));
    pressKey(Qt::Key_PageUp);
    QCOMPARE(scrollBar->value(), 0);
}

void KeyboardTest::statusLine_namesTheKeysAndKeepsEveryStatusWhole() {
    const auto* help = control<QLabel>("sbKeysHelp");
    QVERIFY(help->isVisible());
    QVERIFY(help->text().contains(QStringLiteral("Ctrl+Del")));
    QVERIFY(help->text().contains(QStringLiteral("Ctrl+Ins")));
    QVERIFY(help->width() >= help->fontMetrics().horizontalAdvance(help->text()));
    const auto* status = control<QLabel>("sbShotInstrText");
    for (const std::string_view text :
         {belbin::StatusUseMouseOrArrows, belbin::StatusPressContinue, belbin::StatusNextTopic}) {
        QVERIFY2(status->fontMetrics().horizontalAdvance(fromUtf8(text)) <= status->contentsRect().width(),
                 text.data());
        QVERIFY(!status->geometry().intersects(help->geometry()));
    }
}

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
