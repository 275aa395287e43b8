// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a person drives it: keys to the focused control, clicks on the named controls.

#include "chart/RoleChart.h"
#include "common/Utf8Text.h"
#include "content/Questionnaire.h"
#include "tests/ui/ChartImage.h"
#include "tests/ui/StationFixture.h"
#include "ui/ResultView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using testing_ui::Code;
using testing_ui::Surname;

// Drives the whole station window through simulated keys and clicks, and checks three things: what
// the named controls show, what log_ recorded of the calls to the desktop, and what the test
// stages hold in their state. Each test function and each data row gets a window of its own, since
// Qt Test calls init() before it and cleanup() after it. Most tests go from startTest() through
// one of the answer helpers to the page they examine. A check that fails inside a helper ends that
// helper alone, and the calling test runs on to its next line.
class MainWindowTest : public QObject, private testing_ui::StationFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startUp_asksTheDesktopInOrderAndShowsAnEmptyStartPanel();
    void enter_showsIdentificationWithFocusInCodeField();
    // Qt Test pairs this function with the test of the same name without "_data" and runs that
    // test once for every row added here, so the two names must change together.
    void enterWithAFieldEmpty_keepsTheFocusThereAndSaysWhatIsMissing_data();
    void enterWithAFieldEmpty_keepsTheFocusThereAndSaysWhatIsMissing();
    void codeAndSurname_startTheTest();
    void pastedLineBreaks_becomeBlanksInRecordAndChartTitle();
    void wholeTest_byKeyboardAndMouse_reachesTheResult();
    void finishedTest_savesTheChartThroughItsContextMenu();
    void resultKeys_openTheChartMenu_data();
    void resultKeys_openTheChartMenu();
    void ctrlS_onTheResult_savesTheChart();
    void ctrlS_onTheTopicPage_savesNothing();
    void enterWithIncompleteAllocation_staysOnTopic();
    void typing_isCountedAndCappedOnScreen();
    void clickInEntry_selectsItsText();
    void pasteIntoEntry_countsAsTyping();
    void checkImage_strikesOutAndRestores();
    void checkImage_lastActiveRowStays();
    void arrows_moveFocusCyclically_data();
    void arrows_moveFocusCyclically();
    void pointer_hiddenOverInstructionFromTestStart();
    void aboutBox_showsItsTexts();
    void systemMenu_opensTheAboutBoxOnly();
    void aboutBoxOk_leadsIntoIdentification();
    void aboutBoxEnter_confirmsOnce();
    void aboutBoxOk_duringTest_restartsIt();
    void aboutBoxOk_fromResult_bringsBackTheTopicPage();
    void testBegunAgain_leavesNothingOfTheEarlierOneInTheWidgets();
    void closing_leavesNothingOfTheSubjectInTheWidgets();
    void aboutBoxCloseBox_onlyHides();
    void escOnStartPanel_closesAndReleasesTheScreen();
    void escDuringTest_doesNotClose();

private:
    // These helpers stand outside the slots section because Qt Test would run a private slot
    // without arguments as a test.
    void answerTopicByKeyboard();
    void answerTopicByMouse();
    // Expects a test that has just started: topic 1 on screen and the focus in entry 1.
    void finishTest();
    // Call it only after a result has been shown, because the result view does not exist before
    // that.
    void answerFileDialogWith(const QString& fileName);
    // The controls of the window (shown or not) whose texts, names or descriptions contain the text; the two
    // identification fields are left out when told.
    QStringList controlsHolding(const QString& text, bool withIdentificationFields = true) const;
    QString heading() const;
    QStringList recordLines() const;
};

void MainWindowTest::init() {
    // The window opens on its start panel; a test that needs the topic page calls startTest()
    // itself.
    openStation();
}

void MainWindowTest::cleanup() {
    closeStation();
}

// The focus is in entry 1: 4 points there, Down, 6 points on statement B, Enter.
void MainWindowTest::answerTopicByKeyboard() {
    // The digits below go to whichever control has the focus, so a focus left elsewhere by the
    // previous topic is caught here and not as a wrong total later.
    QCOMPARE(focusedRow(), 1);
    typeText(QStringLiteral("4"));
    pressKey(Qt::Key_Down);
    // Events that the Down key has left in the queue are handled first, so that the 6 lands in
    // entry 2 and does not overwrite the 4 in entry 1.
    QCoreApplication::processEvents();
    typeText(QStringLiteral("6"));
    // 4 + 6 gives away all ten points, which is what enables Continue; with a point left over,
    // Enter would stay on the topic.
    QVERIFY(control<QPushButton>("continueButton")->isEnabled());
    pressKey(Qt::Key_Return);
}

// 7 points on statement C and 3 on statement H, then the Continue button.
void MainWindowTest::answerTopicByMouse() {
    click(control<PointEntry>("Entry3"));
    typeText(QStringLiteral("7"));
    click(control<PointEntry>("Entry8"));
    typeText(QStringLiteral("3"));
    // A Continue button that was still disabled would swallow this click, and the caller would
    // notice it by the heading of the next topic.
    click(control<QPushButton>("continueButton"));
}

QString MainWindowTest::heading() const {
    return control<QGroupBox>("topicBox")->title();
}

QStringList MainWindowTest::recordLines() const {
    // The lines come from the state of the test stages and not from a control, as no control in
    // the window shows the record.
    QStringList lines;
    for (const std::string& line : form_->stages().state().testRecord.lines()) {
        lines.append(QString::fromStdString(line));
    }
    return lines;
}

void MainWindowTest::finishTest() {
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        answerTopicByKeyboard();
        // Whatever the change of topic has queued must be done before the next round looks for the
        // focus in entry 1.
        QCoreApplication::processEvents();
    }
    // The chart appears after the last topic only, so a topic that did not go on anywhere in the
    // loop shows up here.
    QVERIFY(control<QWidget>("roleChart")->isVisible());
}

void MainWindowTest::answerFileDialogWith(const QString& fileName) {
    auto* view = form_->findChild<ResultView*>();
    QVERIFY(view != nullptr);
    // The name is captured by value because the view keeps the chooser after this function has
    // returned; a reference to the parameter could dangle by the time the chart is saved.
    view->setFileNameChooser([fileName](QWidget*, const QString&, const QString&) { return fileName; });
}

QStringList MainWindowTest::controlsHolding(const QString& text, bool withIdentificationFields) const {
    QStringList holders;
    // The search goes through children at every depth and takes hidden ones too, which is the
    // point: a text left in a hidden control still counts as left behind.
    for (const QWidget* widget : form_->findChildren<QWidget*>()) {
        // These three are read from every widget, whatever its type; the casts below add the text
        // that a particular type of control holds.
        QStringList texts{widget->accessibleName(), widget->accessibleDescription(), widget->windowTitle()};
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            texts.append(line->text());
        } else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
            texts.append(edit->toPlainText());
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts.append(label->text());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            texts.append(box->title());
        } else if (const auto* chart = qobject_cast<const RoleChart*>(widget)) {
            // The title and marks of the chart are not text properties of a QWidget, so they have
            // to be asked of the chart itself.
            texts.append(chart->titleLines());
            texts.append(chart->markTexts());
        }
        const bool identificationField =
            widget->objectName() == QLatin1String("codeField") || widget->objectName() == QLatin1String("surnameField");
        // Joining with a line break keeps a match from arising across two neighbouring texts, such
        // as a name ending in "Ж-" and a description beginning with "17". An empty search text
        // would match every control, so callers must not pass one.
        if ((withIdentificationFields || !identificationField) && texts.join(QLatin1Char('\n')).contains(text)) {
            // A control without a name adds an empty string, so the list still grows and a
            // comparison with an empty list still fails.
            holders.append(widget->objectName());
        }
    }
    return holders;
}

void MainWindowTest::startUp_asksTheDesktopInOrderAndShowsAnEmptyStartPanel() {
    const std::vector<std::string> expected{"playSound ID_START", "activateKeyboardLayout 00000409", "addAboutCommand",
                                            "takeOverScreen", "takeInputFocus"};
    // The whole list is compared, so one call too many, one missing or two exchanged all fail the
    // test.
    QCOMPARE(log_->calls, expected);
    QCOMPARE(form_->windowTitle(), QStringLiteral("VELT - Опросник Белбина"));
    QCOMPARE(form_->size(), QSize(1024, 753));
    QCOMPARE(control<QStackedWidget>("Panels")->currentWidget(), control<QWidget>("identificationPanel"));
    // The start panel fills the window from edge to edge.
    QCOMPARE(control<QWidget>("identificationPanel")->geometry(), form_->rect());
    for (const char* hidden : {"codeBox", "surnameBox", "enterButton", "exitButton"}) {
        QVERIFY2(!control<QWidget>(QString::fromLatin1(hidden))->isVisible(), hidden);
    }
    // findChild gives null for a name that no child has, and that is the answer wanted here.
    QVERIFY2(!form_->findChild<QPlainTextEdit*>("TestRecord"), "the record is the test stages' alone");
    QVERIFY(form_->programDir().endsWith(QLatin1Char('/')));
}

void MainWindowTest::enter_showsIdentificationWithFocusInCodeField() {
    // The first Enter on the start panel only brings up the identification boxes; they lie on the
    // same panel, which is why the current panel is unchanged at the end of this test.
    pressKey(Qt::Key_Return);
    for (const char* shown : {"codeBox", "surnameBox", "enterButton", "exitButton"}) {
        QVERIFY2(control<QWidget>(QString::fromLatin1(shown))->isVisible(), shown);
    }
    QVERIFY(control<QLineEdit>("codeField")->hasFocus());
    QCOMPARE(control<QGroupBox>("codeBox")->title(), QStringLiteral("Введите код обследуемого"));
    QCOMPARE(control<QGroupBox>("surnameBox")->title(), QStringLiteral("Введите Фамилию И.О. обследуемого"));
    // The layout set at start-up was 00000409; the change to 00000419 has to be the last thing
    // asked of the desktop.
    QCOMPARE(log_->calls.back(), "activateKeyboardLayout 00000419");
    QCOMPARE(control<QStackedWidget>("Panels")->currentWidget(), control<QWidget>("identificationPanel"));
}

// The fields as typed, the field that has the focus after Enter and what the status line says then.
void MainWindowTest::enterWithAFieldEmpty_keepsTheFocusThereAndSaysWhatIsMissing_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("status");
    const QString codeMissing = fromUtf8(belbin::StatusCodeMissing);
    const QString surnameMissing = fromUtf8(belbin::StatusSurnameMissing);
    const QString bothMissing = fromUtf8(belbin::StatusCodeAndSurnameMissing);
    // With both fields missing the focus goes to the code, the first of the two, while the status
    // names both.
    QTest::addRow("both empty") << QString() << QString() << "codeField" << bothMissing;
    QTest::addRow("code empty") << QString() << Surname << "codeField" << codeMissing;
    // Blanks alone count as nothing typed, so this row expects the same answer as the row with an
    // empty code.
    QTest::addRow("code of blanks") << QStringLiteral("   ") << Surname << "codeField" << codeMissing;
    QTest::addRow("surname empty") << Code << QString() << "surnameField" << surnameMissing;
    QTest::addRow("surname of blanks") << Code << QStringLiteral("  ") << "surnameField" << surnameMissing;
    QTest::addRow("both of blanks") << QStringLiteral(" ") << QStringLiteral(" ") << "codeField" << bothMissing;
}

void MainWindowTest::enterWithAFieldEmpty_keepsTheFocusThereAndSaysWhatIsMissing() {
    QFETCH(QString, code);
    QFETCH(QString, surname);
    QFETCH(QString, focused);
    QFETCH(QString, status);
    // This Enter shows the fields and puts the focus in the code field, where the code is typed
    // next.
    pressKey(Qt::Key_Return);
    auto* statusLine = control<QLabel>("identificationStatus");
    QVERIFY(statusLine->isVisible());
    // Nothing has been confirmed yet, so nothing may be reported as missing yet.
    QCOMPARE(statusLine->text(), QString());
    typeText(code);
    click(control<QLineEdit>("surnameField"));
    typeText(surname);
    // The focus is first put in the other field, so that finding it in the expected one proves
    // that the Enter button moved it. For "surname empty" the click goes to codeField and the
    // focus must end in surnameField.
    click(control<QLineEdit>(focused == QLatin1String("codeField") ? "surnameField" : "codeField"));
    click(control<QPushButton>("enterButton"));
    QVERIFY(control<QLineEdit>(focused)->hasFocus());
    QCOMPARE(statusLine->text(), status);
    QCOMPARE(control<QStackedWidget>("Panels")->currentWidget(), control<QWidget>("identificationPanel"));

    // Filled in, the status line has nothing more to say.
    control<QLineEdit>("codeField")->setText(Code);
    // setText replaces the blanks that some rows have typed, where typing would have added to
    // them.
    control<QLineEdit>("surnameField")->setText(Surname);
    // In the rows that left the focus in the code field, Enter starts the test from there, because
    // the surname is filled in as well.
    pressKey(Qt::Key_Return);
    QCOMPARE(control<QStackedWidget>("Panels")->currentWidget(), control<QWidget>("testPanel"));
    QCOMPARE(statusLine->text(), QString());
}

void MainWindowTest::codeAndSurname_startTheTest() {
    startTest();
    QCOMPARE(control<QLineEdit>("codeField")->text(), Code);
    QCOMPARE(control<QLineEdit>("surnameField")->text(), Surname);
    QCOMPARE(control<QStackedWidget>("Panels")->currentWidget(), control<QWidget>("testPanel"));
    QCOMPARE(heading(), fromUtf8(questionnaire::topicTitle(1)));
    // Rows, entries, statements and check images are numbered from 1, and the control names carry
    // that number.
    for (int row = 1; row <= questionnaire::StatementsPerTopic; ++row) {
        QCOMPARE(entryText(row), QStringLiteral("0"));
        QVERIFY(control<PointEntry>(QStringLiteral("Entry%1").arg(row))->isVisible());
        const auto* statement = control<QPlainTextEdit>(QStringLiteral("Statement%1").arg(row));
        QCOMPARE(statement->toPlainText(), fromUtf8(questionnaire::statement(1, row)));
        QCOMPARE(checkColour(row), testing_ui::TickColour);
    }
    QCOMPARE(control<PointEntry>("totalField")->text(), QStringLiteral("0"));
    // The balance is what is left of the ten points: with a total of 0 it is 10.
    QCOMPARE(control<PointEntry>("balanceField")->text(), QStringLiteral("10"));
    QVERIFY(!control<QPushButton>("continueButton")->isEnabled());
    QCOMPARE(status(), fromUtf8(belbin::StatusUseMouseOrArrows));
    // Searched for anywhere in the log, since the pointer's move need not be the last call when a
    // test starts.
    QVERIFY(log_->contains("movePointerTo 500 250"));
    const QStringList record = recordLines();
    // Starting a test writes four lines: one not examined here, then the code, the surname and the
    // starting time. Other tests count on this number.
    QCOMPARE(record.size(), 4);
    QCOMPARE(record[1], Code);
    QCOMPARE(record[2], Surname);
    QVERIFY(record[3].startsWith(QStringLiteral("Время начала теста : ")));
}

// A line break or a tab pasted into a field would cut the record's lines and the chart's one-line title.
void MainWindowTest::pastedLineBreaks_becomeBlanksInRecordAndChartTitle() {
    pressKey(Qt::Key_Return);
    QApplication::clipboard()->setText(QStringLiteral(" Ж-17\r\n"));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    // The surname is still empty, so this Enter moves on to the surname field, which receives the
    // second paste.
    pressKey(Qt::Key_Return);
    QApplication::clipboard()->setText(QStringLiteral("Щукина\nЭ.Ю.\t"));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    pressKey(Qt::Key_Return);
    QCOMPARE(control<QStackedWidget>("Panels")->currentWidget(), control<QWidget>("testPanel"));
    // Blanks and breaks at the ends are dropped, and a break inside becomes one blank: " Ж-17\r\n"
    // gives "Ж-17", and "Щукина\nЭ.Ю.\t" gives "Щукина Э.Ю.".
    QCOMPARE(recordLines().mid(1, 2), QStringList({QStringLiteral("Ж-17"), QStringLiteral("Щукина Э.Ю.")}));
    finishTest();
    const QStringList title = control<RoleChart>("roleChart")->titleLines();
    QCOMPARE(title.size(), 1);
    // Only the beginning is compared, as the rest of the title changes with the date of the run.
    QVERIFY2(title[0].startsWith(QStringLiteral("Код: Ж-17   Щукина Э.Ю.   Тест Белбина от ")), qPrintable(title[0]));
}

// Odd topics by keyboard (A 4, B 6), even topics by mouse (C 7, H 3): every role gets the points of the
// statement that the key gives it in each topic.
void MainWindowTest::wholeTest_byKeyboardAndMouse_reachesTheResult() {
    startTest();
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        QCOMPARE(heading(), fromUtf8(questionnaire::topicTitle(topic)));
        // Each topic starts with its own ten points; nothing is carried over from the one before.
        QCOMPARE(control<PointEntry>("balanceField")->text(), QStringLiteral("10"));
        if (topic % 2 == 1) {
            answerTopicByKeyboard();
        } else {
            answerTopicByMouse();
        }
        QCoreApplication::processEvents();
        // After the last topic there is no next one to announce, and the status line is hidden
        // along with the topic page.
        if (topic < questionnaire::TopicCount) {
            QCOMPARE(status(), fromUtf8(belbin::StatusNextTopic));
        }
    }
    QVERIFY(control<QWidget>("roleChart")->isVisible());
    QVERIFY(control<QWidget>("roleDescriptions")->isVisible());
    for (const char* hidden : {"topicBox", "instructionBox", "totalsBar", "statusLine"}) {
        QVERIFY2(!control<QWidget>(QString::fromLatin1(hidden))->isVisible(), hidden);
    }
    QCOMPARE(log_->calls.back(), "movePointerTo 0 0");
    QVERIFY(log_->contains("playSound ID_FINISH"));

    const QStringList record = recordLines();
    // With eight roles this makes 15 lines: the four written at the start, three more, then one
    // for each role.
    QCOMPARE(record.size(), 4 + 2 + 1 + questionnaire::RoleCount);
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        int expected = 0;
        for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
            // The key tells which statement of the topic counts for the role. If that is statement
            // 2 in an odd topic, the role gains 6; if it is statement 8 in an even topic, it gains
            // 3; a statement that was given no points adds 0.
            const int position = questionnaire::keyPosition(role, topic);
            const bool keyboard = topic % 2 == 1;
            expected += keyboard ? (position == 1   ? 4
                                    : position == 2 ? 6
                                                    : 0)
                                 : (position == 3   ? 7
                                    : position == 8 ? 3
                                                    : 0);
        }
        // The total is padded to two characters, so 4 is written as " 4" and the role names stay
        // in one column.
        const QString line = QStringLiteral("%1  %2").arg(expected, 2).arg(fromUtf8(questionnaire::roleName(role)));
        // The role lines begin at index 7, so role 1 is at 7 and role 8 at 14, the last line.
        QCOMPARE(record[7 + role - 1], line);
    }

    // On the result screen neither Enter nor Escape may close the window or add to the record.
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Escape);
    QVERIFY(form_->isVisible());
    QCOMPARE(recordLines().size(), record.size());
}

// All ten points of each topic on the statement of role 2, then of role 6 in the last topic: totals 60 and
// 10, the other six roles 0.
void MainWindowTest::finishedTest_savesTheChartThroughItsContextMenu() {
    startTest();
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        const int role = topic < questionnaire::TopicCount ? 2 : 6;
        // The entry to fill is looked up in the key, because the statement that counts for a role
        // stands at a different place from topic to topic.
        click(control<PointEntry>(QStringLiteral("Entry%1").arg(questionnaire::keyPosition(role, topic))));
        typeText(QStringLiteral("10"));
        pressKey(Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QWidget* chart = control<QWidget>("roleChart");
    QVERIFY(chart->isVisible());

    // The folder and the saved file are removed when this object goes out of scope at the end of
    // the test.
    QTemporaryDir folder;
    // The name has no extension on purpose of the check below: the file must appear under exactly
    // the name chosen, with nothing added.
    const QString fileName = folder.filePath(QStringLiteral("итог"));
    auto* view = form_->findChild<ResultView*>();
    QVERIFY(view != nullptr);
    view->setFileNameChooser([&](QWidget*, const QString&, const QString&) { return fileName; });
    const QPoint position(500, 200);
    QContextMenuEvent request(QContextMenuEvent::Mouse, position, chart->mapToGlobal(position));
    // sendEvent returns when the event has been handled, so the menu has to open without waiting
    // for a choice; a menu that blocked here would never get the click below.
    QApplication::sendEvent(chart, &request);
    auto* menu = chart->findChild<QMenu*>(QStringLiteral("chartMenu"));
    QTRY_VERIFY(menu->isVisible());
    auto* save = form_->findChild<QAction*>(QStringLiteral("saveChartAction"));
    // A menu entry is not a widget of its own, so the click goes to the menu, at the middle of the
    // rectangle that the action takes up in it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());

    QTRY_VERIFY(QFile::exists(fileName));
    // The format is given because the file name does not tell it.
    const QImage image(fileName, "BMP");
    QCOMPARE(image.size(), QSize(1002, 457));
    QCOMPARE(image.pixel(3, 3), qRgb(255, 255, 255));
    const QList<testing_ui::RedColumn> bars = testing_ui::redColumns(image);
    // Two roles have points and six have none; a role with 0 must draw no red bar at all.
    QCOMPARE(bars.size(), 2);
    QVERIFY2(bars[0].centre() < bars[1].centre(), "role 2 stands left of role 6");
    // The totals 60 and 10 stand six to one. Asking for more than five to one leaves room for
    // heights rounded to whole pixels.
    QVERIFY(bars[0].height > 5 * bars[1].height);
    // Without this check a missing height for role 6 would pass the comparison above, since any
    // bar is taller than 0.
    QVERIFY(bars[1].height > 0);
}

// The keys that open a context menu, wherever the focus is on the result screen.
void MainWindowTest::resultKeys_openTheChartMenu_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focused");
    // An empty name leaves the focus where the result screen has put it.
    QTest::addRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << QString();
    QTest::addRow("shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << QString();
    QTest::addRow("menu key in the descriptions") << int(Qt::Key_Menu) << int(Qt::NoModifier) << "roleDescriptions";
    QTest::addRow("shift+F10 in the descriptions") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << "roleDescriptions";
}

void MainWindowTest::resultKeys_openTheChartMenu() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focused);
    startTest();
    finishTest();
    if (!focused.isEmpty()) {
        click(control<QWidget>(focused));
        // If the click had not moved the focus, this row would merely repeat the one without a
        // control.
        QVERIFY(control<QWidget>(focused)->hasFocus());
    }
    pressKey(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    auto* menu = form_->findChild<QMenu*>(QStringLiteral("chartMenu"));
    QTRY_VERIFY(menu->isVisible());
    // The position of a popup menu is in screen coordinates and the chart's geometry in those of
    // its parent, so the position is mapped to the parent first. The menu must open over the chart
    // even when the key was pressed in the descriptions.
    QVERIFY(control<QWidget>("roleChart")
                ->geometry()
                .contains(control<QWidget>("roleChart")->parentWidget()->mapFromGlobal(menu->pos())));
    // Down and Enter choose "Сохранить график", as with the mouse.
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("график.bmp"));
    // The chooser has to be in place before the action is chosen, since saving asks for the file
    // name.
    answerFileDialogWith(fileName);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(QFile::exists(fileName));
}

void MainWindowTest::ctrlS_onTheResult_savesTheChart() {
    startTest();
    finishTest();
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("график.bmp"));
    answerFileDialogWith(fileName);
    pressKey(Qt::Key_S, Qt::ControlModifier);
    // Checked without waiting: the shortcut saves the file before the key press returns.
    QVERIFY(QFile::exists(fileName));
    QCOMPARE(QImage(fileName, "BMP").size(), QSize(1002, 457));
    QCOMPARE(form_->findChild<QAction*>(QStringLiteral("saveChartAction"))->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+S")));
}

// The result view exists once a result was shown: after a test begun again its chart is hidden, and its keys do
// nothing on the topic page.
void MainWindowTest::ctrlS_onTheTopicPage_savesNothing() {
    startTest();
    // A finished test is needed first, or there would be no result view for answerFileDialogWith()
    // to find and no chart menu to look for at the end.
    finishTest();
    // Calls the handler that was handed to the desktop for its About command, as if the command
    // had been chosen; OK in the box then begins the test again.
    log_->onAbout();
    click(aboutBox_->findChild<QPushButton*>("okButton"));
    QVERIFY(!control<QWidget>("roleChart")->isVisible());
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("график.bmp"));
    answerFileDialogWith(fileName);
    // The focus is placed in an entry of the topic page, where a subject would be when pressing
    // these keys.
    click(control<PointEntry>("Entry1"));
    pressKey(Qt::Key_S, Qt::ControlModifier);
    pressKey(Qt::Key_Menu);
    // That something does not happen cannot be waited for, so queued events are handled once
    // before the two checks.
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(!form_->findChild<QMenu*>(QStringLiteral("chartMenu"))->isVisible());
}

void MainWindowTest::enterWithIncompleteAllocation_staysOnTopic() {
    startTest();
    // One point short of ten, the closest an allocation can come without being complete.
    typeText(QStringLiteral("9"));
    pressKey(Qt::Key_Return);
    QCOMPARE(heading(), fromUtf8(questionnaire::topicTitle(1)));
    QCOMPARE(control<PointEntry>("totalField")->text(), QStringLiteral("9"));
}

void MainWindowTest::typing_isCountedAndCappedOnScreen() {
    startTest();
    typeText(QStringLiteral("7"));
    click(control<PointEntry>("Entry2"));
    typeText(QStringLiteral("5"));
    // 7 + 5 would be 12, two more than there are, so the entry just typed into is cut to 3 and the
    // earlier 7 is left alone.
    QCOMPARE(entryText(2), QStringLiteral("3"));
    QCOMPARE(control<PointEntry>("totalField")->text(), QStringLiteral("10"));
    QCOMPARE(control<PointEntry>("balanceField")->text(), QStringLiteral("0"));
    QVERIFY(control<QPushButton>("continueButton")->isEnabled());
    QCOMPARE(status(), fromUtf8(belbin::StatusPressContinue));
}

void MainWindowTest::clickInEntry_selectsItsText() {
    startTest();
    typeText(QStringLiteral("4"));
    // The focus has to leave entry 1 and return by a click. If the click did not select the old
    // text, the 6 would be added to the 4 instead of replacing it.
    click(control<PointEntry>("Entry5"));
    click(control<PointEntry>("Entry1"));
    typeText(QStringLiteral("6"));
    QCOMPARE(entryText(1), QStringLiteral("6"));
    QCOMPARE(control<PointEntry>("totalField")->text(), QStringLiteral("6"));
}

void MainWindowTest::pasteIntoEntry_countsAsTyping() {
    startTest();
    QApplication::clipboard()->setText(QStringLiteral("8"));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    // The pasted 8 takes the place of the 0 that the entry starts with, and the totals follow as
    // they do for typed digits.
    QCOMPARE(entryText(1), QStringLiteral("8"));
    QCOMPARE(control<PointEntry>("totalField")->text(), QStringLiteral("8"));
    QCOMPARE(control<PointEntry>("balanceField")->text(), QStringLiteral("2"));
}

void MainWindowTest::checkImage_strikesOutAndRestores() {
    startTest();
    typeText(QStringLiteral("6"));
    click(control<QLabel>("Check1"));
    QVERIFY(!control<PointEntry>("Entry1")->isVisible());
    QVERIFY(!control<QPlainTextEdit>("Statement1")->isVisible());
    // The image must stay when its row disappears, as a second click on it is the way to bring the
    // statement back.
    QVERIFY(control<QLabel>("Check1")->isVisible());
    QCOMPARE(checkColour(1), testing_ui::EmptyBoxColour);
    QCOMPARE(log_->calls.back(), "loadBitmap UNCHECKBOX");
    // Its statement hidden, the image says which statement it brings back.
    QCOMPARE(control<QLabel>("Check1")->accessibleName(), QStringLiteral("Вернуть утверждение 1"));
    QCOMPARE(control<QLabel>("Check1")->accessibleDescription(), fromUtf8(questionnaire::statement(1, 1)));
    // The 6 points of the struck statement return to the balance: the total goes from 6 to 0 and
    // the balance from 4 to 10.
    QCOMPARE(control<PointEntry>("totalField")->text(), QStringLiteral("0"));
    QCOMPARE(control<PointEntry>("balanceField")->text(), QStringLiteral("10"));

    click(control<QLabel>("Check1"));
    QVERIFY(control<PointEntry>("Entry1")->isVisible());
    QVERIFY(control<QPlainTextEdit>("Statement1")->isVisible());
    // The row comes back empty; the 6 it held before is not restored.
    QCOMPARE(entryText(1), QStringLiteral("0"));
    QCOMPARE(checkColour(1), testing_ui::TickColour);
    // The bitmap is loaded afresh for every change of the mark.
    QCOMPARE(log_->calls.back(), "loadBitmap CHECKBOX");
}

void MainWindowTest::checkImage_lastActiveRowStays() {
    startTest();
    // Strikes rows 1 to 7, which leaves row 8 as the last one active.
    for (int row = 1; row < questionnaire::StatementsPerTopic; ++row) {
        click(control<QLabel>(QStringLiteral("Check%1").arg(row)));
    }
    // This click must change nothing, because a topic with every statement struck could not take
    // any points.
    click(control<QLabel>("Check8"));
    QVERIFY(control<PointEntry>("Entry8")->isVisible());
    QCOMPARE(checkColour(8), testing_ui::TickColour);
}

void MainWindowTest::arrows_moveFocusCyclically_data() {
    QTest::addColumn<QList<int>>("struck");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<int>("expected");
    QTest::addRow("down") << QList<int>{} << 3 << int(Qt::Key_Down) << false << 4;
    QTest::addRow("up from the first row wraps") << QList<int>{} << 1 << int(Qt::Key_Up) << false << 8;
    QTest::addRow("down from the last row wraps") << QList<int>{} << 8 << int(Qt::Key_Down) << false << 1;
    // From row 1 upwards the focus wraps to 8, passes over 8 and 7 as struck, and lands on 6.
    QTest::addRow("struck rows are skipped") << QList<int>{8, 7} << 1 << int(Qt::Key_Up) << false << 6;
    // From row 8 downwards it wraps to 1, passes over 1 and 2, and lands on 3.
    QTest::addRow("down skips and wraps") << QList<int>{1, 2} << 8 << int(Qt::Key_Down) << false << 3;
    // Alt holds back Down but not Up, as the next row shows.
    QTest::addRow("alt+down stays") << QList<int>{} << 3 << int(Qt::Key_Down) << true << 3;
    QTest::addRow("alt+up moves") << QList<int>{} << 3 << int(Qt::Key_Up) << true << 2;
}

void MainWindowTest::arrows_moveFocusCyclically() {
    QFETCH(QList<int>, struck);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(bool, alt);
    QFETCH(int, expected);
    startTest();
    for (int row : struck) {
        click(control<QLabel>(QStringLiteral("Check%1").arg(row)));
    }
    // The starting row is clicked after the strikes, since clicking the images may itself have
    // moved the focus.
    click(control<PointEntry>(QStringLiteral("Entry%1").arg(from)));
    pressKey(static_cast<Qt::Key>(key), alt ? Qt::AltModifier : Qt::NoModifier);
    QCoreApplication::processEvents();
    QCOMPARE(focusedRow(), expected);
    // The entry that receives the focus has its text selected: a digit replaces it.
    typeText(QStringLiteral("2"));
    QCOMPARE(entryText(expected), QStringLiteral("2"));
}

void MainWindowTest::pointer_hiddenOverInstructionFromTestStart() {
    const auto* instruction = control<QPlainTextEdit>("instructionText");
    // The text area of a QPlainTextEdit is its viewport, which has a cursor of its own. It is
    // checked before the start as well, so that the blank pointer is known to come from
    // startTest().
    QVERIFY(instruction->viewport()->cursor().shape() != Qt::BlankCursor);
    QVERIFY(instruction->toPlainText().endsWith(QStringLiteral("можете начинать отвечать.")));
    startTest();
    QCOMPARE(instruction->viewport()->cursor().shape(), Qt::BlankCursor);
}

void MainWindowTest::aboutBox_showsItsTexts() {
    log_->onAbout();
    QVERIFY(aboutBox_->isVisible());
    QCOMPARE(aboutBox_->objectName(), QStringLiteral("AboutBox"));
    QCOMPARE(aboutBox_->windowTitle(), QStringLiteral("About"));
    QCOMPARE(aboutBox_->findChild<QLabel*>("productLabel")->text(), QStringLiteral("VELT-Belbin"));
    QCOMPARE(aboutBox_->findChild<QLabel*>("testNameLabel")->text(),
             QStringLiteral("Диагностика ролевых\nпредпочтений индивида в команде\nТест Белбина"));
    QCOMPARE(aboutBox_->findChild<QLabel*>("versionLabel")->text(), QStringLiteral(" Version 2.01"));
    // The rights line names the licence, whole within its label.
    const auto* rights = aboutBox_->findChild<QLabel*>("rightsLabel");
    QCOMPARE(rights->text(), QStringLiteral("Лицензия GNU GPL 3 или новее"));
    // A text wider than its label would be cut off on screen, although text() would still return
    // all of it.
    QVERIFY(rights->fontMetrics().horizontalAdvance(rights->text()) <= rights->width());
    QCOMPARE(aboutBox_->findChild<QLabel*>("contactsLabel")->text(), QStringLiteral("Contact points are: "));
    // Being the default button is what lets Enter confirm the box.
    QVERIFY(aboutBox_->findChild<QPushButton*>("okButton")->isDefault());
    QCOMPARE(aboutBox_->size(), QSize(298, 225));
    QVERIFY(form_->isVisible());
}

// Alt+Space, Down, Enter: the menu's Enter chooses "О программе" and must not reach the key preview,
// which would open the identification behind the About box.
void MainWindowTest::systemMenu_opensTheAboutBoxOnly() {
    pressKey(Qt::Key_Space, Qt::AltModifier);
    auto* menu = form_->findChild<QMenu*>("SystemMenu");
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().first()->objectName(), QStringLiteral("AboutItem"));
    // Nothing in the menu is highlighted when it opens, so Down goes to the first entry, which
    // Enter then chooses. Both keys are sent to the menu itself.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(aboutBox_->isVisible());
    // The boxes and the keyboard layout are the two traces that an Enter reaching the main window
    // would leave.
    QVERIFY(!control<QWidget>("codeBox")->isVisible());
    QVERIFY(!log_->contains("activateKeyboardLayout 00000419"));
}

void MainWindowTest::aboutBoxOk_leadsIntoIdentification() {
    log_->onAbout();
    QTRY_COMPARE(QApplication::activeWindow(), aboutBox_);
    click(aboutBox_->findChild<QPushButton*>("okButton"));
    QVERIFY(!aboutBox_->isVisible());
    QVERIFY(control<QWidget>("codeBox")->isVisible());
    QVERIFY(control<QWidget>("enterButton")->isVisible());
    // focusWidget() of the window names the control that holds its focus even while the window is
    // not the active one; hasFocus() would also need the window to be active.
    QCOMPARE(form_->focusWidget(), control<QWidget>("codeField"));
    QCOMPARE(log_->calls.back(), "activateKeyboardLayout 00000419");
}

// Enter in the About box clicks its default button; the main window's key preview must not act as well,
// which would run the Enter handler twice and put the focus in the surname field.
void MainWindowTest::aboutBoxEnter_confirmsOnce() {
    log_->onAbout();
    // The key goes to whichever window is active, so the test waits until that is the About box.
    QTRY_COMPARE(QApplication::activeWindow(), aboutBox_);
    pressKey(Qt::Key_Return);
    QVERIFY(!aboutBox_->isVisible());
    QCOMPARE(form_->focusWidget(), control<QWidget>("codeField"));
    // Back in the main window, Enter goes on as usual.
    QTRY_COMPARE(QApplication::activeWindow(), form_.get());
    typeText(Code);
    pressKey(Qt::Key_Return);
    // With the code typed and the surname still empty, Enter moves on to the surname field.
    QVERIFY(control<QLineEdit>("surnameField")->hasFocus());
}

void MainWindowTest::aboutBoxOk_duringTest_restartsIt() {
    startTest();
    // Up from entry 1 wraps to entry 8, and the second Up goes to entry 7: 5 + 5 makes the ten
    // points that let Enter go on to topic 2.
    pressKey(Qt::Key_Up);
    typeText(QStringLiteral("5"));
    pressKey(Qt::Key_Up);
    typeText(QStringLiteral("5"));
    pressKey(Qt::Key_Return);
    QCOMPARE(heading(), fromUtf8(questionnaire::topicTitle(2)));
    // Points left unfinished in topic 2, to show that beginning again drops them.
    typeText(QStringLiteral("3"));

    log_->onAbout();
    click(aboutBox_->findChild<QPushButton*>("okButton"));
    QCOMPARE(heading(), fromUtf8(questionnaire::topicTitle(1)));
    QCOMPARE(entryText(1), QStringLiteral("0"));
    QCOMPARE(control<PointEntry>("balanceField")->text(), QStringLiteral("10"));
    const QStringList record = recordLines();
    // The record is continued and not cleared: four lines from the first start and four from the
    // second.
    QCOMPARE(record.size(), 8);
    // The second start begins at index 4, and its code is the second of its lines, as in the first
    // start.
    QCOMPARE(record[5], Code);
}

void MainWindowTest::aboutBoxOk_fromResult_bringsBackTheTopicPage() {
    startTest();
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        answerTopicByKeyboard();
        QCoreApplication::processEvents();
    }
    QVERIFY(control<QWidget>("roleChart")->isVisible());
    log_->onAbout();
    click(aboutBox_->findChild<QPushButton*>("okButton"));
    QVERIFY(!control<QWidget>("roleChart")->isVisible());
    QVERIFY(!control<QWidget>("roleDescriptions")->isVisible());
    // The result had hidden these controls, so the restart has to show every one of them again.
    for (const char* shown :
         {"topicBox", "instructionBox", "instructionText", "totalsBar", "continueButton", "statusLine"}) {
        QVERIFY2(control<QWidget>(QString::fromLatin1(shown))->isVisible(), shown);
    }
    QCOMPARE(heading(), fromUtf8(questionnaire::topicTitle(1)));
    QCOMPARE(control<PointEntry>("totalField")->text(), QStringLiteral("0"));
}

// The fields hold the code and the surname for the test begun again; nothing else of the earlier test stays: not
// its totals and title in the hidden chart, not its record in a hidden control.
void MainWindowTest::testBegunAgain_leavesNothingOfTheEarlierOneInTheWidgets() {
    startTest();
    finishTest();
    const QString totals = control<QWidget>("roleChart")->accessibleDescription();
    // An empty text would be found in every control and make the search for the old totals below
    // meaningless.
    QVERIFY(!totals.isEmpty());
    // Shows that the search does find the code while the result is on screen; otherwise the empty
    // lists below would prove nothing.
    QVERIFY2(!controlsHolding(Code, false).isEmpty(), "the result shows who was tested");
    log_->onAbout();
    click(aboutBox_->findChild<QPushButton*>("okButton"));
    QCOMPARE(form_->stages().state().stage, belbin::Stage::Running);

    QCOMPARE(controlsHolding(Code), QStringList{QStringLiteral("codeField")});
    QCOMPARE(controlsHolding(Surname), QStringList{QStringLiteral("surnameField")});
    QCOMPARE(controlsHolding(totals), QStringList());
    QCOMPARE(controlsHolding(QStringLiteral("Время начала теста")), QStringList());
    // The last line now belongs to the test just begun, so the current record is not copied into a
    // control either.
    QCOMPARE(controlsHolding(recordLines().constLast()), QStringList());
    QCOMPARE(control<RoleChart>("roleChart")->markTexts(), QStringList());
}

// Once the window closes no test can begin again: the fields are emptied too.
void MainWindowTest::closing_leavesNothingOfTheSubjectInTheWidgets() {
    startTest();
    finishTest();
    // Closing hides the window but form_ still owns it, so its controls can still be searched.
    form_->close();
    QCOMPARE(controlsHolding(Code), QStringList());
    QCOMPARE(controlsHolding(Surname), QStringList());
    QCOMPARE(control<QWidget>("roleChart")->accessibleDescription(), QString());
}

void MainWindowTest::aboutBoxCloseBox_onlyHides() {
    log_->onAbout();
    // The close box differs from OK: the box goes away and the identification is not opened.
    aboutBox_->close();
    QVERIFY(!aboutBox_->isVisible());
    QVERIFY(!control<QWidget>("codeBox")->isVisible());
    QVERIFY(!log_->contains("activateKeyboardLayout 00000419"));
}

void MainWindowTest::escOnStartPanel_closesAndReleasesTheScreen() {
    // Escape closes the window from the start panel; during a test, as the next test shows, it
    // must not.
    pressKey(Qt::Key_Escape);
    QVERIFY(!form_->isVisible());
    // Giving the screen back is the last call, the counterpart of takeOverScreen at start-up.
    QCOMPARE(log_->calls.back(), "releaseScreen");
    QVERIFY(!form_->findChild<QPlainTextEdit*>("TestRecord"));
}

void MainWindowTest::escDuringTest_doesNotClose() {
    startTest();
    pressKey(Qt::Key_Escape);
    QVERIFY(form_->isVisible());
    QVERIFY(!log_->contains("releaseScreen"));
}

// Creates the QApplication that widgets need and runs the slots in the order of their declaration.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
