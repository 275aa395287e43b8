// SPDX-License-Identifier: GPL-3.0-or-later
// The points entries and check images of the topic page in the real window, driven as a subject drives
// them: what an entry shows once it is left, double clicks, keys that come faster than the screen, and
// striking the row that has the focus.

#include "tests/ui/StationFixture.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

class PointEntryMendsTest : public QObject, private testing_ui::StationFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void leftEntry_showsTheWholeNumberItCounts_data();
    void leftEntry_showsTheWholeNumberItCounts();
    void leftEntries_showWhatTheTotalCounts();
    void doubleClickOnACheckImage_togglesOnce();
    void digitQueuedBehindDown_replacesTheText();
    void strikingTheFocusedRow_keepsTheKeysOnThePage();
    void strikingAnotherRow_leavesTheFocus();

private:
    QString total() const { return control<PointEntry>(QStringLiteral("totalField"))->text(); }
};

void PointEntryMendsTest::init() {
    openStation();
    startTest();
}

void PointEntryMendsTest::cleanup() {
    closeStation();
}

namespace {

enum class Leaving { Down, Up, Tab, ClickInAnotherEntry, PressOnContinue };

} // namespace

void PointEntryMendsTest::leftEntry_showsTheWholeNumberItCounts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leaving");
    QTest::addColumn<QString>("shown");
    QTest::addRow("15 left by Down") << QStringLiteral("15") << int(Leaving::Down) << QStringLiteral("10");
    QTest::addRow("2,5 left by Up") << QStringLiteral("2,5") << int(Leaving::Up) << QStringLiteral("2");
    QTest::addRow("0003 left by Tab") << QStringLiteral("0003") << int(Leaving::Tab) << QStringLiteral("3");
    QTest::addRow("056,64 left by a click")
        << QStringLiteral("056,64") << int(Leaving::ClickInAnotherEntry) << QStringLiteral("10");
    QTest::addRow("15 left by pressing Continue")
        << QStringLiteral("15") << int(Leaving::PressOnContinue) << QStringLiteral("10");
}

// While the subject types, the entry keeps the text as typed; once the focus goes elsewhere it shows the
// number that the total counts.
void PointEntryMendsTest::leftEntry_showsTheWholeNumberItCounts() {
    QFETCH(QString, typed);
    QFETCH(int, leaving);
    QFETCH(QString, shown);
    QCOMPARE(focusedRow(), 1);
    typeText(typed);
    QCOMPARE(entryText(1), typed);
    auto* continueButton = control<QPushButton>(QStringLiteral("continueButton"));
    switch (static_cast<Leaving>(leaving)) {
    case Leaving::Down:
        pressKey(Qt::Key_Down);
        break;
    case Leaving::Up:
        pressKey(Qt::Key_Up);
        break;
    case Leaving::Tab:
        pressKey(Qt::Key_Tab);
        break;
    case Leaving::ClickInAnotherEntry:
        click(entry(5));
        break;
    case Leaving::PressOnContinue:
        QTest::mousePress(continueButton, Qt::LeftButton);
        break;
    }
    QVERIFY(!entry(1)->hasFocus());
    QCOMPARE(entryText(1), shown);
    QCOMPARE(total(), shown);
    QCOMPARE(continueButton->isEnabled(), shown == QStringLiteral("10"));
    if (static_cast<Leaving>(leaving) == Leaving::PressOnContinue) {
        QTest::mouseRelease(continueButton, Qt::LeftButton);
    }
}

// "2,5", "2.5" and "5" count 2 + 2 + 5: once left they show it, and Continue stays off.
void PointEntryMendsTest::leftEntries_showWhatTheTotalCounts() {
    for (const char* typed : {"2,5", "2.5", "5"}) {
        typeText(QString::fromLatin1(typed));
        pressKey(Qt::Key_Down);
        QCoreApplication::processEvents();
    }
    QCOMPARE(QStringList({entryText(1), entryText(2), entryText(3)}), QStringList({"2", "2", "5"}));
    QCOMPARE(total(), QStringLiteral("9"));
    QVERIFY(!control<QPushButton>(QStringLiteral("continueButton"))->isEnabled());
}

// Through the window, as the platform delivers it: press, release, a second press within the double-click
// time (a double click), release.
void PointEntryMendsTest::doubleClickOnACheckImage_togglesOnce() {
    click(entry(3));
    typeText(QStringLiteral("5"));
    QWidget* check = control<QWidget>(QStringLiteral("Check3"));
    const QPoint centre = check->mapTo(form_.get(), check->rect().center());
    QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(!entry(3)->isVisible());
    QCOMPARE(checkColour(3), testing_ui::EmptyBoxColour);
    QCOMPARE(total(), QStringLiteral("0"));
    QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(entry(3)->isVisible());
    QCOMPARE(checkColour(3), testing_ui::TickColour);
    QCOMPARE(entryText(3), QStringLiteral("0"));
}

// A subject who types at once after Down: the digit is already waiting when the focus arrives, and must
// still replace what the entry shows. Both keys go to the window, which hands each to the control that
// has the focus when it comes to it.
void PointEntryMendsTest::digitQueuedBehindDown_replacesTheText() {
    click(entry(2));
    typeText(QStringLiteral("3"));
    click(entry(1));
    QWindow* window = form_->windowHandle();
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
    QCoreApplication::postEvent(window,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
    QCoreApplication::postEvent(window,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
    QCoreApplication::processEvents();
    QCOMPARE(focusedRow(), 2);
    QCOMPARE(entryText(2), QStringLiteral("1"));
    QCOMPARE(total(), QStringLiteral("1"));
}

// Row 8 is the last one shown: striking it while its entry has the focus makes entry 1 current, and the
// keys go there, not to the instruction.
void PointEntryMendsTest::strikingTheFocusedRow_keepsTheKeysOnThePage() {
    pressKey(Qt::Key_Up);
    QCOMPARE(focusedRow(), 8);
    click(control<QWidget>(QStringLiteral("Check8")));
    QVERIFY(!entry(8)->isVisible());
    QCOMPARE(focusedRow(), 1);
    typeText(QStringLiteral("4"));
    QCOMPARE(entryText(1), QStringLiteral("4"));
    const QScrollBar* instructionScroll =
        control<QPlainTextEdit>(QStringLiteral("instructionText"))->verticalScrollBar();
    const int scrolledTo = instructionScroll->value();
    pressKey(Qt::Key_Down);
    QCOMPARE(focusedRow(), 2);
    QCOMPARE(instructionScroll->value(), scrolledTo);
    QCOMPARE(total(), QStringLiteral("4"));
}

void PointEntryMendsTest::strikingAnotherRow_leavesTheFocus() {
    click(entry(3));
    typeText(QStringLiteral("2"));
    click(control<QWidget>(QStringLiteral("Check5")));
    QCOMPARE(focusedRow(), 3);
    typeText(QStringLiteral("7"));
    QCOMPARE(entryText(3), QStringLiteral("27"));
    QCOMPARE(total(), QStringLiteral("10"));
}

QTEST_MAIN(PointEntryMendsTest)
#include "PointEntryMendsTest.moc"
