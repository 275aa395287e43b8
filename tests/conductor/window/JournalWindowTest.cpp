// SPDX-License-Identifier: GPL-3.0-or-later
// The conductor's window driven with keys and clicks on real journals in a temporary folder.

#include "conductor/window/JournalWindow.h"
#include "chart/RoleChart.h"
#include "common/SettingsKeys.h"
#include "conductor/core/AuditMemory.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/window/PassphraseDialog.h"
#include "conductor/window/TestTableModel.h"
#include "journal/JournalError.h"
#include "journal/JournalLocation.h"
#include "journal/JournalReader.h"
#include "journal/NormSets.h"
#include "journal/Signing.h"
#include "testlogic/SessionKind.h"
#include "tests/conductor/window/ChosenFiles.h"
#include "tests/conductor/window/DialogAnswers.h"
#include "tests/conductor/window/WindowJournals.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <optional>

#include <sys/stat.h>

using namespace windowtest;
using conductor::JournalWindow;
using conductor::TestTableModel;

namespace {

// Short enough to sit through in a test, long enough for a handler to see the field locked right
// after the third wrong try.
constexpr std::chrono::milliseconds ShortWait{400};

// Options with file dialogs that answer by themselves. The chooser keeps a reference to the name,
// which has two effects: the cancelled name is static so that it outlives this call, and a name
// passed in has to live as long as the window may ask for a file. Without an argument a file
// dialog counts as cancelled.
conductor::OpeningOptions options(QString* savedTo = nullptr) {
    conductor::OpeningOptions opening;
    opening.passphraseWait = ShortWait;
    static const QString cancelled;
    opening.files = windowtest::choosing(savedTo == nullptr ? cancelled : *savedTo);
    return opening;
}

// The widgets are found by object name, here and in the helpers below, so those names are part of
// what the tests depend on.
QTableView* tableOf(JournalWindow& window) {
    return window.findChild<QTableView*>(QStringLiteral("testTable"));
}

QString countText(JournalWindow& window) {
    return window.findChild<QLabel*>(QStringLiteral("countLabel"))->text();
}

// The texts of one column as the table shows them: filtered rows are absent and the order is the
// current sorting. Tests for which the order does not matter sort the result before comparing.
QStringList column(JournalWindow& window, int column) {
    QStringList texts;
    QAbstractItemModel* model = tableOf(window)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        texts.append(model->index(row, column).data().toString());
    }
    return texts;
}

QStringList selectedCodes(JournalWindow& window) {
    QStringList codes;
    // selectedRows counts a row when its whole width is selected and gives one index for it, so
    // each selected test adds one code however many columns the table has.
    for (const QModelIndex& row : tableOf(window)->selectionModel()->selectedRows(TestTableModel::Code)) {
        codes.append(row.data().toString());
    }
    return codes;
}

// Runs an action of the window, or of a view opened from it, by its object name. A disabled action
// fails here instead of silently doing nothing. Answers to the dialogs an action opens must be
// queued before the call, because a modal dialog holds it up.
void trigger(QWidget& window, const char* action) {
    QAction* found = window.findChild<QAction*>(QLatin1String(action));
    QVERIFY(found != nullptr);
    QVERIFY(found->isEnabled());
    found->trigger();
}

// Selects the table's rows whose code is one of these, with Ctrl+clicks.
void selectCodes(JournalWindow& window, const QStringList& codes) {
    QTableView* table = tableOf(window);
    // A Ctrl+click toggles a row, so a row selected earlier would be switched off by its click.
    // Clearing first makes the result depend on the codes alone. Two tests with the same code are
    // both selected, and a code the table does not show is passed over.
    table->clearSelection();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (codes.contains(table->model()->index(row, TestTableModel::Code).data().toString())) {
            const QRect cell = table->visualRect(table->model()->index(row, TestTableModel::Code));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
    }
}

} // namespace

// Each test starts from the journal init() writes: four tests, of which Л-3 is unfinished. A
// window is opened on it, keys and clicks are sent, and DialogAnswers replies to the modal dialogs
// from its timer. The outcome is checked in the window and, where something is stored, by reading
// the journal with SQL or a second reader. Tests that concern only files skip the run over the
// server.
class JournalWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the journal of the running test; init() fills it and cleanup() empties it, so nothing
    // one test changes reaches the next.
    std::optional<JournalPlace> place_;
    QString path_;

    // The engine of the current run, taken from the global data rows. It can be asked only while
    // Qt Test is running a case with those rows.
    static journal::Engine engine() {
        QFETCH_GLOBAL(journal::Engine, engine);
        return engine;
    }
    static bool onServer() { return engine() == journal::Engine::Postgres; }

    // Opens the window on path_ with the right passphrase.
    void openWindow(JournalWindow& window) {
        // The default options cancel file dialogs. A test that wants a file to be chosen sets its
        // own options after this call, since these would replace them.
        window.setOpeningOptions(options());
        window.show();
        window.activateWindow();
        // Keys reach the focused widget of the active window, so the window has to be active
        // before a test types.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        DialogAnswers answers;
        // Queued before openJournal, which does not return until the passphrase dialog is closed.
        // The timer of DialogAnswers runs inside that dialog's event loop and types the passphrase
        // there.
        answers.then([](QWidget* dialog) { typeAndEnter(dialog, "passphraseField", QString::fromUtf8(Passphrase)); });
        QVERIFY(window.openJournal(path_));
        // Without a window manager nothing gives the window back the focus the dialog took.
        window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &window);
    }

private Q_SLOTS:
    void initTestCase() {
        // Settings and the journal's default place in folders of the test's own.
        QStandardPaths::setTestModeEnabled(true);
        // A location given in the environment would get in the way of the settings test, which
        // expects the resolved location to be the one the dialog stored.
        qunsetenv(journal::LocationVariable);
        // The expected texts have Russian decimal commas, such as 12,5 and 14,29 %. The locale is
        // set so that they do not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // Every case over a journal file and over a journal on the server.
    void initTestCase_data() { journal::testing::addEngineRows(); }

    void init() {
        // Decided before a place is made. A missing server fails the run where one is required and
        // skips it elsewhere.
        if (const char* missing = journal::testing::missingServer(engine())) {
            if (serverRequired()) {
                QFAIL(missing);
            }
            QSKIP(missing);
        }
        place_.emplace(engine());
        QCOMPARE(place_->problem(), QString());
        path_ = place_->make();
        // The four tests the cases count on. The dates rise with the rows, three tests have all
        // seven topics and Л-3 has three. The last number is the length in seconds: 545 shows as
        // 9:05, 600 as 10:00 and 1250 as 20:50.
        writeTests(path_, {
                              {"К-1", "Иванова", {2024, 3, 5}, 7, true, 545},
                              {"К-2", "Петров", {2024, 3, 6}, 7, true, 600},
                              {"Л-3", "Сидоров", {2024, 4, 1}, 3, false, 0},
                              {"К-4", "Иванов", {2024, 4, 2}, 7, true, 1250},
                          });
        // What an earlier test's window saved would change this one's layout and filters, so the
        // conductor's settings are emptied before a window is made.
        QSettings(QStringLiteral("VELT"), QStringLiteral("VELTJournal")).clear();
    }

    // Ends the journal's place here rather than at the next init(), so the last test leaves none
    // behind either.
    void cleanup() { place_.reset(); }

    void wrongPassphrases_saySoAndWaitAfterThree() {
        JournalWindow window;
        window.setOpeningOptions(options());
        window.show();
        DialogAnswers answers;
        QStringList messages;
        bool waited = false;
        // The tries are made in one handler because DialogAnswers does not call a second one for a
        // dialog it has just answered. The observations are copied out and checked after the
        // dialog has closed.
        answers.then([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passphraseField"));
            auto* message = dialog->findChild<QLabel*>(QStringLiteral("passphraseMessage"));
            for (int attempt = 0; attempt < conductor::PassphraseDialog::TriesBeforeWait; ++attempt) {
                QTest::keyClicks(field, QStringLiteral("wrong"));
                QTest::keyClick(field, Qt::Key_Return);
                messages.append(message->text());
            }
            // The fourth try has to wait.
            waited = field->isReadOnly();
            // The wait runs on the event loop, which this check keeps turning. The limit of 3000
            // ms leaves ample room over the 400 ms wait.
            QTRY_VERIFY_WITH_TIMEOUT(!field->isReadOnly(), 3000);
            QTest::keyClicks(field, QString::fromUtf8(Passphrase));
            QTest::keyClick(field, Qt::Key_Return);
        });
        QVERIFY(window.openJournal(path_));
        // The first refusal says the passphrase is wrong; the third one already speaks of the time
        // to wait.
        QCOMPARE(messages.size(), 3);
        QVERIFY(messages[0].startsWith(QStringLiteral("Неверный пароль")));
        QVERIFY(messages[2].contains(QStringLiteral("через")));
        QVERIFY(waited);
        QCOMPARE(tableOf(window)->model()->rowCount(), 4);
        QCOMPARE(countText(window), QStringLiteral("Показано: 4 из 4"));
    }

    // Neither Enter (which once pressed the focused Cancel) nor closing the dialog and opening the journal again
    // cuts the wait short.
    void passphraseWait_holdsThroughEnterAndReopening() {
        JournalWindow window;
        conductor::OpeningOptions opening = options();
        // Longer than in the other tests, because closing the dialog and opening the journal again
        // has to fall within the wait.
        opening.passphraseWait = std::chrono::milliseconds{2500};
        window.setOpeningOptions(opening);
        window.show();
        DialogAnswers answers;
        bool openAfterEnter = false;
        answers.then([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passphraseField"));
            field->setFocus();
            for (int attempt = 0; attempt < conductor::PassphraseDialog::TriesBeforeWait; ++attempt) {
                QTest::keyClicks(field, QStringLiteral("wrong"));
                QTest::keyClick(field, Qt::Key_Return);
            }
            // Sent to whichever widget has the focus once the field is locked, as a real key press
            // would be; the dialog has to stay open. The Escape that follows is what closes it and
            // makes openJournal return false.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            openAfterEnter = dialog->isVisible();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!window.openJournal(path_));
        QVERIFY(openAfterEnter);

        bool stillWaiting = false;
        QString message;
        answers.then([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passphraseField"));
            // Read as soon as the second dialog is up. The field has to be locked before a single
            // try was made in this dialog, which shows that the wait belongs to more than one
            // dialog.
            stillWaiting = field->isReadOnly();
            message = dialog->findChild<QLabel*>(QStringLiteral("passphraseMessage"))->text();
            // Waits out what is left of the 2500 ms, then shows that the right passphrase is
            // accepted afterwards.
            QTRY_VERIFY_WITH_TIMEOUT(!field->isReadOnly(), 5000);
            typeAndEnter(dialog, "passphraseField", QString::fromUtf8(Passphrase));
        });
        QVERIFY(window.openJournal(path_));
        QVERIFY(stillWaiting);
        QVERIFY2(message.contains(QStringLiteral("через")), qPrintable(message));
        QCOMPARE(tableOf(window)->model()->rowCount(), 4);
    }

    void cancelledPassphrase_leavesNoJournalOpen() {
        JournalWindow window;
        window.setOpeningOptions(options());
        DialogAnswers answers;
        answers.then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QVERIFY(!window.openJournal(path_));
        // With no journal open there is nothing to export, so the action is disabled, and the
        // status bar tells the conductor to open one.
        QVERIFY(!window.findChild<QAction*>(QStringLiteral("exportAction"))->isEnabled());
        QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("Откройте его")));
    }

    // The other journal cannot be read (its table of tests lost a column): the window stays on the journal it
    // showed, its title and its tests alike, and says why.
    void aJournalThatCannotBeRead_leavesTheWindowOnTheOneItShowed() {
        JournalWindow window;
        openWindow(window);
        // Remembered before the second journal is tried, to be compared with the title after the
        // refusal.
        const QString title = window.windowTitle();
        const JournalPlace otherPlace(engine());
        QCOMPARE(otherPlace.problem(), QString());
        const QString other = otherPlace.make();
        // The code Я-9 occurs in the second journal alone, so finding it in the table would show
        // that the window had taken rows from there.
        writeTests(other, {{"Я-9", "Яковлев", {2024, 5, 1}}});
        sqlValue(other, QStringLiteral("ALTER TABLE tests DROP COLUMN totals"));
        DialogAnswers answers;
        // Two dialogs are expected: the passphrase is accepted first, and the refusal comes as a
        // message box. messages() records message boxes alone, which is why one message is counted
        // below.
        answers.then([](QWidget* dialog) { typeAndEnter(dialog, "passphraseField", QString::fromUtf8(Passphrase)); });
        answers.then([](QWidget* box) { clickButton(box, QMessageBox::Ok); });
        QVERIFY(!window.openJournal(other));
        QVERIFY(answers.done());
        QCOMPARE(answers.messages().size(), 1);
        // A table not as the journal's version makes it refuses the journal as it is opened.
        QVERIFY2(answers.messages().front().contains(QStringLiteral("не открыт")),
                 qPrintable(answers.messages().front()));
        QVERIFY2(answers.messages().front().contains(QStringLiteral("поврежден")),
                 qPrintable(answers.messages().front()));
        QCOMPARE(window.windowTitle(), title);
        // Title, location and rows are checked separately, since a window that switched halfway
        // would show one journal's name over the other's tests.
        QCOMPARE(window.journalLocation(), path_);
        QCOMPARE(column(window, TestTableModel::Code).size(), 4);
        QVERIFY(!column(window, TestTableModel::Code).contains(QStringLiteral("Я-9")));
    }

    void noJournal_offersToCreateOneWithThePassphraseTwice() {
        if (onServer()) {
            QSKIP("a journal file is created where there is none");
        }
        const QString fresh = place_->file(QStringLiteral("fresh/new.sqlite"));
        JournalWindow window;
        window.setOpeningOptions(options());
        DialogAnswers answers;
        // The button that creates a journal is not one of the standard ones, so it is found by its
        // object name instead of through clickButton.
        answers.then([](QWidget* box) {
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("createJournalButton")), Qt::LeftButton);
        });
        QString refusal;
        answers.then([&refusal](QWidget* dialog) {
            // A weak one is refused with its reason, and the dialog stays for another.
            fillFields(dialog,
                       {{"newPassphraseField", QStringLiteral("1")}, {"repeatPassphraseField", QStringLiteral("1")}});
            // The text is read between the two attempts, while the dialog is still open after the
            // refusal.
            refusal = dialog->findChild<QLabel*>(QStringLiteral("newPassphraseMessage"))->text();
            // keyClicks adds to what a field holds, so the refused passphrase is cleared from both
            // fields before the new one is typed.
            for (const char* field : {"newPassphraseField", "repeatPassphraseField"}) {
                dialog->findChild<QLineEdit*>(QLatin1String(field))->clear();
            }
            fillFields(dialog, {{"newPassphraseField", QString::fromUtf8(NewPassphrase)},
                                {"repeatPassphraseField", QString::fromUtf8(NewPassphrase)}});
        });
        QVERIFY(window.openJournal(fresh));
        QVERIFY2(refusal.startsWith(QStringLiteral("Пароль короче 12 знаков: ")), qPrintable(refusal));
        QCOMPARE(window.journalLocation(), fresh);
        QCOMPARE(tableOf(window)->model()->rowCount(), 0);
        // An empty table would show for a journal that was never written too. Opening the file
        // anew with the chosen passphrase proves that it exists and is sealed with that one.
        QVERIFY(journal::JournalReader::open(fresh, journal::SecretPassphrase(NewPassphrase)) != nullptr);
    }

    // The journal is chosen in an open dialog whose texts are Russian; a new name is where one is created.
    void journalFileDialog_opensInRussianAndTakesANewName() {
        if (onServer()) {
            QSKIP("the file dialog has no journal");
        }
        const QString fresh = place_->file(QStringLiteral("chosen.sqlite"));
        QWidget parent;
        DialogAnswers answers;
        QStringList texts;
        bool opens = false;
        // Works inside Qt's own file dialog, whose labels and buttons are ordinary widgets that
        // can be read. Hidden and empty labels are left out, so the list holds what a user sees.
        answers.then([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files != nullptr);
            opens = files->acceptMode() == QFileDialog::AcceptOpen;
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->text().isEmpty()) {
                    texts.append(label->text());
                }
            }
            for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->isVisible()) {
                    texts.append(button->text());
                }
            }
            // fileNameEdit is the name Qt gives this field in its own dialog.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name != nullptr);
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("chosen.sqlite"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The real chooser is used here, not the one that answers without a dialog.
        const QString chosen = conductor::FileChooser::dialogs().journalFile(&parent, place_->folder());
        QVERIFY(answers.done());
        QVERIFY(opens);
        // Sorted, because the order in which the children are found says nothing about the dialog.
        texts.sort();
        QCOMPARE(texts, (QStringList{"Имя файла:", "Открыть", "Отмена", "Папка:", "Тип файлов:"}));
        // No file of that name exists yet; the open dialog still has to hand the path back so that
        // a journal can be created there.
        QCOMPARE(chosen, fresh);
    }

    void filters_byTextDateRangeAndCompleteness() {
        JournalWindow window;
        openWindow(window);
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filterField"));
        QVERIFY(filter->hasFocus());
        // Typed in small letters, the text matches Иванова and Иванов: the filter ignores case and
        // finds a part of a surname.
        typeText(filter, QStringLiteral("иванов"));
        QCOMPARE(countText(window), QStringLiteral("Показано: 2 из 4"));
        // Selecting the old text first makes the next one replace it. The new text matches the
        // codes К-1, К-2 and К-4, so the same field searches codes as well as surnames.
        QTest::keyClick(filter, Qt::Key_A, Qt::ControlModifier);
        typeText(filter, QStringLiteral("к-"));
        QCOMPARE(countText(window), QStringLiteral("Показано: 3 из 4"));
        filter->clear();

        auto* completeness = window.findChild<QComboBox*>(QStringLiteral("completenessBox"));
        completeness->setFocus();
        // One step down shows finished tests, three of the four; the second step shows unfinished
        // ones, which leaves Л-3. Home returns to the first entry so that the date range below is
        // tested by itself.
        QTest::keyClick(completeness, Qt::Key_Down);
        QCOMPARE(countText(window), QStringLiteral("Показано: 3 из 4"));
        QTest::keyClick(completeness, Qt::Key_Down);
        QCOMPARE(column(window, TestTableModel::Code), QStringList{QStringLiteral("Л-3")});
        QTest::keyClick(completeness, Qt::Key_Home);

        auto* range = window.findChild<QCheckBox*>(QStringLiteral("dateRangeBox"));
        // The dates are set first and the range is switched on after them. Both ends belong to it:
        // К-2 is of 6 March and Л-3 of 1 April, while К-1 of 5 March and К-4 of 2 April fall just
        // outside.
        window.findChild<QDateEdit*>(QStringLiteral("fromDate"))->setDate(QDate(2024, 3, 6));
        window.findChild<QDateEdit*>(QStringLiteral("toDate"))->setDate(QDate(2024, 4, 1));
        range->setFocus();
        QTest::keyClick(range, Qt::Key_Space);
        QStringList codes = column(window, TestTableModel::Code);
        codes.sort();
        QCOMPARE(codes, (QStringList{QStringLiteral("К-2"), QStringLiteral("Л-3")}));
    }

    void sorting_takesDurationsAndDatesAsValues() {
        JournalWindow window;
        openWindow(window);
        QHeaderView* header = tableOf(window)->horizontalHeader();
        // 9:05 before 10:00 before 20:50, which as texts would sort 10:00 first; the unfinished test has none.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(TestTableModel::Duration) + 5, 5));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // A test without a length comes before the shortest one when sorting upwards.
        QCOMPARE(column(window, TestTableModel::Duration),
                 (QStringList{QString(), QStringLiteral("9:05"), QStringLiteral("10:00"), QStringLiteral("20:50")}));
        // A first click sorts the oldest first, a second the newest.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(TestTableModel::Date) + 5, 5));
        // After the click the oldest test, К-1 of 5 March, is on top; the second click turns the
        // order round and brings up К-4 of 2 April.
        QCOMPARE(column(window, TestTableModel::Code).first(), QStringLiteral("К-1"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(TestTableModel::Date) + 5, 5));
        QCOMPARE(column(window, TestTableModel::Code).first(), QStringLiteral("К-4"));
        QCOMPARE(column(window, TestTableModel::PreferredRoles).first(), QStringLiteral("Коллективист; Оценщик"));
    }

    void layout_isRememberedByTheNextWindow() {
        {
            JournalWindow window;
            openWindow(window);
            QHeaderView* header = tableOf(window)->horizontalHeader();
            // The width 333 is unlikely to be a column's own, so finding it again shows that it
            // was remembered.
            header->resizeSection(TestTableModel::Surname, 333);
            tableOf(window)->sortByColumn(TestTableModel::Surname, Qt::AscendingOrder);
            // The window is closed and then destroyed at the end of the block, before the second
            // one is made, so the layout can pass between them only by what was saved.
            window.close();
        }
        JournalWindow again;
        openWindow(again);
        QHeaderView* header = tableOf(again)->horizontalHeader();
        QCOMPARE(header->sectionSize(TestTableModel::Surname), 333);
        QCOMPARE(header->sortIndicatorSection(), int(TestTableModel::Surname));
        // Checks the rows and not just the arrow in the heading: by surname Иванов comes first,
        // while by date it would be Иванова.
        QCOMPARE(column(again, TestTableModel::Surname).first(), QStringLiteral("Иванов"));
    }

    // Opened for the first time, the window stays on the screen and every column's title is whole, the last
    // one's too, over a selection as well; on a screen too narrow for all the table scrolls.
    void firstOpening_fitsTheScreenWithEveryTitleWhole() {
        if (onServer()) {
            QSKIP("the window's layout is the same over either journal");
        }
        JournalWindow window;
        openWindow(window);
        // The available area leaves out panels and docks, and the frame includes the title bar, so
        // a window that fits here can be seen and moved.
        const QRect room = window.screen()->availableGeometry();
        QVERIFY2(room.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                       .arg(window.frameGeometry().width())
                                                                       .arg(window.frameGeometry().height())
                                                                       .arg(room.width())
                                                                       .arg(room.height())));
        // Everything is selected before the headings are measured, since a heading over selected
        // cells may be drawn bolder and need more room.
        QTest::keyClick(tableOf(window), Qt::Key_A, Qt::ControlModifier);
        QHeaderView* header = tableOf(window)->horizontalHeader();
        for (int column = 0; column < TestTableModel::ColumnCount; ++column) {
            // The size hint is the width the heading needs for its whole text.
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(header->model()->headerData(column, Qt::Horizontal).toString()));
        }
    }

    void openedTest_showsTheStationsChartAndTheAnswers() {
        JournalWindow window;
        // Declared before the window's options take a pointer to it. It is set after openWindow,
        // which installs options that cancel file dialogs.
        QString saved = place_->file(QStringLiteral("chart.bmp"));
        openWindow(window);
        window.setOpeningOptions(options(&saved));
        window.resize(1100, 500);
        QTest::qWait(50);
        // The pictures saved by grab() are for a person to look at; no check reads them.
        window.grab().save(QStringLiteral(BUILD_FOLDER "/journal-window-table.png"));

        auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filterField"));
        typeText(filter, QStringLiteral("петров"));
        QTableView* table = tableOf(window);
        table->setFocus();
        // Moving with the keys gives the table a current row, which is the test Return opens. The
        // filter has left К-2's row alone.
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Home);
        DialogAnswers answers;
        QStringList titles;
        QStringList marks;
        QStringList percentMarks;
        bool actionChecked = false;
        QString struckText;
        QString savedNote;
        // The view is modal and is gone when Return comes back, so the handler copies what it sees
        // into the variables above and the comparisons follow after it.
        answers.then([&](QWidget* view) {
            auto* chart = view->findChild<RoleChart*>(QStringLiteral("roleChart"));
            titles = chart->titleLines();
            marks = chart->markTexts();
            // A click on the chart switches it from points to percentages. The menu action has to
            // follow, as both show the same state.
            QTest::mouseClick(chart, Qt::LeftButton);
            percentMarks = chart->markTexts();
            actionChecked = view->findChild<QAction*>(QStringLiteral("percentagesAction"))->isChecked();
            auto* answersTree = view->findChild<QTreeWidget*>(QStringLiteral("answersTree"));
            // The third column of the eighth statement in the first topic, which the fixture's
            // test has struck.
            struckText = answersTree->topLevelItem(0)->child(7)->text(2);
            view->grab().save(QStringLiteral(BUILD_FOLDER "/journal-window-test.png"));
            // Ctrl+S writes the chart to the path in saved, since the chooser answers with it at
            // once.
            QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
            savedNote = view->findChild<QLabel*>(QStringLiteral("savedNote"))->text();
            QTest::keyClick(view, Qt::Key_Escape);
        });
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(answers.done());
        QCOMPARE(titles, QStringList{QStringLiteral("Код: К-2   Петров   Тест Белбина от 06.03.2024")});
        QCOMPARE(marks, (QStringList{"10", "9", "8", "7", "6", "11", "12", "7"}));
        // The eight totals add up to 70 points, so the first role's 10 points are 10 / 70 = 14,29
        // %.
        QCOMPARE(percentMarks.first(), QStringLiteral("14,29 %"));
        QVERIFY(actionChecked);
        QCOMPARE(struckText, QStringLiteral("вычеркнуто"));
        const QImage image(saved, "BMP");
        // The picture has dimensions of its own, which are not those of the window resized to 1100
        // by 500.
        QCOMPARE(image.size(), QSize(1002, 457));
        QCOMPARE(savedNote, QStringLiteral("Записано: %1").arg(QDir::toNativeSeparators(saved)));
    }

    // К-2's two observers (one anonymous) give means 15 12,5 7,5 ... 5: the test view shows them alone or beside his
    // own totals, says how many observers there were, and that two are too few; a test without observers has no choice.
    void testView_offersTheObserversMeanAndBothSeries() {
        // Means of the two assessments: (20 + 10) / 2 = 15 for the first role, (15 + 10) / 2 =
        // 12,5 for the second, (10 + 5) / 2 = 7,5 for the seventh and (5 + 5) / 2 = 5 for the
        // last.
        writeTests(path_,
                   {{.code = "Н-2", .surname = "", .totals = {20, 15, 5, 5, 5, 5, 10, 5}, .assessedCode = "К-2"},
                    {.code = "", .surname = "", .totals = {10, 10, 10, 10, 10, 10, 5, 5}, .assessedCode = "К-2"}});
        JournalWindow window;
        openWindow(window);
        auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filterField"));
        QTableView* table = tableOf(window);
        // Opens the test found by a surname, lets look examine the view and closes it with Escape.
        // The window is active again when it returns, so it can be called once more.
        const auto openTestOf = [&](const QString& surname, const std::function<void(QWidget*)>& look) {
            // typeText adds to the field, so the surname of the call before has to go first.
            filter->clear();
            typeText(filter, surname);
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Home);
            DialogAnswers answers;
            answers.then([&](QWidget* view) {
                look(view);
                QTest::keyClick(view, Qt::Key_Escape);
            });
            QTest::keyClick(table, Qt::Key_Return);
            QVERIFY(answers.done());
            window.activateWindow();
            QTRY_VERIFY(QApplication::activeWindow() == &window);
        };
        std::vector<QStringList> marks;
        std::vector<QStringList> secondMarks;
        QStringList notes;
        openTestOf(QStringLiteral("петров"), [&](QWidget* view) {
            auto* chart = view->findChild<RoleChart*>(QStringLiteral("roleChart"));
            auto* choice = view->findChild<QComboBox*>(QStringLiteral("testViewChoice"));
            QVERIFY(choice != nullptr);
            // Three views in turn: own totals, the observers' mean, and both. Each pass reads the
            // view shown and then steps down; the last step is at the end of the list and nothing
            // is read after it.
            for (int step = 0; step < 3; ++step) {
                marks.push_back(chart->markTexts());
                secondMarks.push_back(chart->secondMarkTexts());
                auto* note = view->findChild<QLabel*>(QStringLiteral("viewNote"));
                // A view may have no note at all or keep it hidden; both count as an empty text.
                notes << (note != nullptr && note->isVisible() ? note->text() : QString());
                if (step == 2) {
                    view->grab().save(QStringLiteral(BUILD_FOLDER "/journal-window-test-observers.png"));
                }
                choice->setFocus();
                QTest::keyClick(choice, Qt::Key_Down);
            }
        });
        const QStringList own{"10", "9", "8", "7", "6", "11", "12", "7"};
        const QStringList means{"15", "12,5", "7,5", "7,5", "7,5", "7,5", "7,5", "5"};
        QCOMPARE(marks.size(), 3u);
        QCOMPARE(marks[0], own);
        QCOMPARE(secondMarks[0], QStringList());
        QCOMPARE(notes[0], QString());
        // By itself the mean is drawn as the first series. When both are shown the own totals come
        // first and the mean becomes the second series.
        QCOMPARE(marks[1], means);
        QCOMPARE(notes[1],
                 QStringLiteral("Наблюдателей: 2. Оценок наблюдателей меньше четырех — выводы предварительные"));
        QCOMPARE(marks[2], own);
        QCOMPARE(secondMarks[2], means);

        bool offered = true;
        // "иванова" does not match К-4's surname Иванов, so К-1 is the row opened. Nobody assessed
        // К-1 here, and there is nothing to choose between.
        openTestOf(QStringLiteral("иванова"), [&](QWidget* view) {
            offered = view->findChild<QComboBox*>(QStringLiteral("testViewChoice")) != nullptr;
        });
        QVERIFY(!offered);
    }

    // Observers' assessments are rows of their own kind; a self test's row counts the verified ones of its code, as
    // they come in, and its view lists them all. К-2 assessed К-1 too: that is no assessment of К-2.
    void observersAssessments_areShownCountedOnThePersonsRowAndListedInItsView() {
        writeTests(path_, {{.code = "Н-2", .surname = "", .date = {2024, 5, 1}, .assessedCode = "К-1"},
                           {.code = "", .surname = "", .date = {2024, 5, 2}, .assessedCode = "К-1"},
                           {.code = "К-2", .surname = "", .date = {2024, 5, 3}, .assessedCode = "К-1"},
                           {.code = "Н-3", .surname = "", .date = {2024, 5, 4}, .assessedCode = "К-4"}});
        // The assessment by К-2 altered: it fails its verification, so whose it is was never taken from it; it is
        // listed as an assessment of nobody known and counted for nobody.
        sqlValue(path_, QStringLiteral("UPDATE tests SET duration_s = 61 WHERE kind = 'observer' AND started_at = "
                                       "(SELECT max(started_at) FROM tests WHERE kind = 'observer' AND "
                                       "started_at < (SELECT max(started_at) FROM tests))"));
        JournalWindow window;
        openWindow(window);
        // Four self-assessments and four by observers make eight rows; the altered one is shown
        // and also counted as failed.
        QCOMPARE(countText(window), QStringLiteral("Показано: 8 из 8; не прошли проверку: 1"));
        QAbstractItemModel* model = tableOf(window)->model();
        QCOMPARE(model->headerData(TestTableModel::Kind, Qt::Horizontal).toString(), QStringLiteral("Вид"));
        QCOMPARE(model->headerData(TestTableModel::ObserverCount, Qt::Horizontal).toString(),
                 QStringLiteral("Наблюдатели"));
        // Keys a column's texts by code, kind and assessed person, so the comparison does not
        // depend on the order of the rows. An anonymous row has no code, and simplified() removes
        // the space this leaves in front. The rows written here give different keys; equal ones
        // would overwrite each other.
        const auto cellsOf = [&](int wanted) {
            QMap<QString, QString> cells; // by the row's code, its kind and the person assessed
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString kind = model->index(row, TestTableModel::Kind).data().toString();
                const QString key = QStringLiteral("%1 %2 %3")
                                        .arg(model->index(row, TestTableModel::Code).data().toString(), kind,
                                             model->index(row, TestTableModel::AssessedCode).data().toString());
                cells.insert(key.simplified(), model->index(row, wanted).data().toString());
            }
            return cells;
        };
        // К-1 has two and not three, as the altered assessment counts for nobody. К-2 has 0
        // although К-2 assessed somebody. Rows of observers have an empty cell rather than 0, and
        // the altered row shows neither its author nor the person assessed.
        const QMap<QString, QString> counts = {
            {QStringLiteral("К-1 самооценка"), QStringLiteral("2")},
            {QStringLiteral("К-2 самооценка"), QStringLiteral("0")},
            {QStringLiteral("Л-3 самооценка"), QStringLiteral("0")},
            {QStringLiteral("К-4 самооценка"), QStringLiteral("1")},
            {QStringLiteral("Н-2 наблюдатель К-1"), QString()},
            {QStringLiteral("наблюдатель К-1"), QString()},
            {QStringLiteral("наблюдатель"), QString()},
            {QStringLiteral("Н-3 наблюдатель К-4"), QString()},
        };
        QCOMPARE(cellsOf(TestTableModel::ObserverCount), counts);

        // One more comes in while the window is open, and is counted on the person's row.
        writeTests(path_, {{.code = "Н-5", .surname = "", .date = {2024, 6, 1}, .assessedCode = "К-1"}});
        // Nothing asks the window to read again; it has to notice the new assessment by itself, so
        // the check allows up to 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(cellsOf(TestTableModel::ObserverCount).value(QStringLiteral("К-1 самооценка")),
                                  QStringLiteral("3"), 15000);

        auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filterField"));
        typeText(filter, QStringLiteral("иванова"));
        QTableView* table = tableOf(window);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Home);
        DialogAnswers answers;
        QList<QStringList> listed;
        answers.then([&](QWidget* view) {
            auto* tree = view->findChild<QTreeWidget*>(QStringLiteral("observerAssessments"));
            QVERIFY(tree != nullptr);
            for (int item = 0; item < tree->topLevelItemCount(); ++item) {
                const QTreeWidgetItem* row = tree->topLevelItem(item);
                // The first cell holds a date with the time; ten characters keep the date, such as
                // 01.05.2024.
                listed.append({row->text(0).left(10), row->text(1), row->text(2)});
            }
            QTest::keyClick(view, Qt::Key_Escape);
        });
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(answers.done());
        const QString passed = QStringLiteral("пройдена");
        // The altered assessment of 3 May is absent, the anonymous one is named as such, and the
        // one that came in while the window was open is there.
        QCOMPARE(listed, (QList<QStringList>{{"01.05.2024", "Н-2", passed},
                                             {"02.05.2024", "анонимно", passed},
                                             {"01.06.2024", "Н-5", passed}}));

        // Every row selected: the assessments are no member's profile, though Н-2 assessed К-1 as К-2 did.
        window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &window);
        filter->clear();
        // Waits until the cleared filter shows nine rows again, the four self-assessments and five
        // by observers, so that selecting everything really takes them all.
        QTRY_COMPARE(tableOf(window)->model()->rowCount(), 9);
        DialogAnswers team;
        QString leftOut;
        QStringList members;
        team.then([&](QWidget* view) {
            leftOut = view->findChild<QLabel*>(QStringLiteral("leftOutNote"))->text();
            auto* matrix = view->findChild<QTableWidget*>(QStringLiteral("teamMatrix"));
            // The matrix ends with a row of totals, which is no member; row + 1 stops before it.
            // The tooltip is read because it holds the whole code.
            for (int row = 0; row + 1 < matrix->rowCount(); ++row) {
                members << matrix->verticalHeaderItem(row)->toolTip();
            }
            QTest::keyClick(view, Qt::Key_Escape);
        });
        table->setFocus();
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(table, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(team.done());
        // Five assessments were written and one of them fails its verification, so four are named
        // as left out for being observers'.
        QVERIFY2(leftOut.contains(QStringLiteral("Оценки наблюдателей не входят в отчет о команде: 4 оценки")),
                 qPrintable(leftOut));
        // Nor is an observer a member left out for want of a complete test.
        QVERIFY2(!leftOut.contains(QStringLiteral("«Н-")), qPrintable(leftOut));
        members.sort();
        // Л-3 has no finished test. The other three are members by their own tests, К-2 included,
        // whose altered assessment of К-1 does not touch his own.
        QCOMPARE(members, (QStringList{"К-1", "К-2", "К-4"}));
    }

    // Л-3 was broken off after three topics: its chart shows what they gave, as its note says.
    void incompleteTest_chartsItsAnsweredTopics() {
        JournalWindow window;
        openWindow(window);
        auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filterField"));
        typeText(filter, QStringLiteral("л-3"));
        QTableView* table = tableOf(window);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Home);
        DialogAnswers answers;
        QStringList marks;
        QString note;
        QString firstTopic;
        QString unanswered;
        answers.then([&](QWidget* view) {
            // The view is opened for an unfinished test just as for a finished one. Three topics
            // give thirty points, which is what the marks checked below add up to.
            marks = view->findChild<RoleChart*>(QStringLiteral("roleChart"))->markTexts();
            note = view->findChild<QLabel*>(QStringLiteral("incompleteNote"))->text();
            auto* answersTree = view->findChild<QTreeWidget*>(QStringLiteral("answersTree"));
            firstTopic = answersTree->topLevelItem(0)->text(0);
            // The fourth topic is the first without an answer and still has its line in the tree.
            unanswered = answersTree->topLevelItem(3)->text(1);
            QTest::keyClick(view, Qt::Key_Escape);
        });
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(answers.done());
        QCOMPARE(note, QStringLiteral("Тест не завершен: на графике — баллы отвеченных разделов."));
        // The first three topics give all ten points to roles 1, 2 and 3, then three to role 4.
        QCOMPARE(marks, (QStringList{"10", "9", "8", "3", "0", "0", "0", "0"}));
        QCOMPARE(firstTopic, QStringLiteral("Тема 1. Что, как я полагаю, я могу внести в команду"));
        QCOMPARE(unanswered, QStringLiteral("нет ответа"));
    }

    void export_takesTheFormatFromTheExtensionTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("confirmed");
        // The bytes a written file starts with; an empty value means that no file may appear.
        // UTF-8 text for Excel starts with a byte order mark, and an xlsx workbook is a ZIP
        // archive, which starts with PK.
        QTest::addColumn<QByteArray>("begins");
        // The filter is left on its first entry, one test a row in CSV.
        QTest::addRow("csv with the csv filter") << "tests.csv" << false << false << QByteArray("\xEF\xBB\xBF");
        QTest::addRow("no extension: the filter's") << "tests" << false << false << QByteArray("\xEF\xBB\xBF");
        QTest::addRow("xlsx, confirmed") << "tests.xlsx" << true << true << QByteArray("PK");
        QTest::addRow("xlsx, declined") << "tests.xlsx" << true << false << QByteArray();
    }

    void export_takesTheFormatFromTheExtensionTyped() {
        QFETCH(QString, name);
        QFETCH(bool, asked);
        QFETCH(bool, confirmed);
        QFETCH(QByteArray, begins);
        QTemporaryDir out;
        // Declared before the window, so that it is destroyed after it: the chooser inside the
        // window keeps a reference to this name.
        QString target = out.filePath(name);
        JournalWindow window;
        openWindow(window);
        window.setOpeningOptions(options(&target));
        DialogAnswers answers;
        // An answer is queued just for the rows where the typed extension contradicts the filter.
        // One queued for nothing would leave done() false and fail the test.
        if (asked) {
            answers.then([&](QWidget* box) { clickButton(box, confirmed ? QMessageBox::Yes : QMessageBox::No); });
        }
        trigger(window, "exportAction");
        QTRY_VERIFY(answers.done());
        QCOMPARE(answers.messages().size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY2(answers.messages().front().contains(QStringLiteral("«Книга Excel»")),
                     qPrintable(answers.messages().front()));
        }
        // A name without an extension gets the filter's: "tests" is written as "tests.csv". With
        // an extension the name stays as it was typed.
        const QString written = QFileInfo(name).suffix().isEmpty() ? target + QStringLiteral(".csv") : target;
        // Covers the declined case too: begins is empty there, and no file may be left.
        QCOMPARE(QFile::exists(written), !begins.isEmpty());
        if (!begins.isEmpty()) {
            QVERIFY(fileBytes(written).startsWith(begins));
        }
    }

    // The export never goes onto the journal itself, nor the export or the chart onto a pipe: each is refused
    // with the reason, and what was there stays as it was.
    void outputs_ontoTheJournalOrAPipe_areRefusedAndLeftAsTheyWere_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        QTest::addRow("export onto the journal") << "exportAction"
                                                 << "journal";
        QTest::addRow("export onto a pipe") << "exportAction"
                                            << "pipe";
        QTest::addRow("chart onto a pipe") << "saveChartAction"
                                           << "pipe";
    }

    void outputs_ontoTheJournalOrAPipe_areRefusedAndLeftAsTheyWere() {
        QFETCH(QString, action);
        QFETCH(QString, target);
        if (onServer() && target == QLatin1String("journal")) {
            // On the server path_ names no file, so this row has nothing to test there.
            QSKIP("a journal on a server is no file to write over");
        }
        QString file = target == QLatin1String("journal") ? path_ : place_->file(QStringLiteral("pipe.csv"));
        if (target == QLatin1String("pipe")) {
            // mkfifo fails where something already has the name, so whatever is there is removed
            // first.
            QFile::remove(file);
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        }
        const auto before = std::filesystem::status(QFile::encodeName(file).toStdString()).type();
        // Only the journal's bytes are read. Opening a pipe for reading would wait for a writer
        // and hang the test; for a pipe its type is compared instead.
        const QByteArray bytesBefore = target == QLatin1String("journal") ? fileBytes(file) : QByteArray();
        JournalWindow window;
        openWindow(window);
        window.setOpeningOptions(options(&file));
        selectCodes(window, {QStringLiteral("К-2")});
        DialogAnswers answers;
        QString told;
        // Shared by both ways below: keeps the text of the message box and closes it.
        const auto tellsWhy = [&](QWidget* box) {
            told = qobject_cast<QMessageBox*>(box)->text();
            clickButton(box, QMessageBox::Ok);
        };
        if (action == QLatin1String("saveChartAction")) {
            // The chart is saved from within the test's view. The box appears over that view while
            // this handler is still running, so the next handler answers it. Once it is closed the
            // view is the modal dialog again, and the third handler closes it.
            answers.then([](QWidget* view) { trigger(*view, "saveChartAction"); });
            answers.then(tellsWhy);
            answers.then([](QWidget* view) { QTest::keyClick(view, Qt::Key_Escape); });
            QTest::keyClick(tableOf(window), Qt::Key_Return);
        } else {
            answers.then(tellsWhy);
            trigger(window, "exportAction");
        }
        QTRY_VERIFY(answers.done());
        QVERIFY2(told.contains(QDir::toNativeSeparators(file)), qPrintable(told));
        // The reason has to fit the target: the journal's own file, or a pipe.
        QVERIFY2(told.contains(target == QLatin1String("journal") ? QStringLiteral("файл журнала")
                                                                  : QStringLiteral("канал")),
                 qPrintable(told));
        // A pipe has to remain a pipe and not be replaced by a regular file; for the journal the
        // bytes are compared as well.
        QCOMPARE(std::filesystem::status(QFile::encodeName(file).toStdString()).type(), before);
        if (target == QLatin1String("journal")) {
            QCOMPARE(fileBytes(file), bytesBefore);
        }
    }

    // The chart picture holds the subject's totals: saved under umask 0 over a link planted at the chosen name,
    // it is a file of the conductor's alone and the link's target keeps its content.
    void savedChart_isTheOwnersAloneAndReplacesALinkWithoutWritingThroughIt() {
        const QString victim = place_->file(QStringLiteral("someone else's"));
        QFile planted(victim);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        // Known content, so that writing through the link would show at the end.
        planted.write("kept");
        planted.close();
        QString file = place_->file(QStringLiteral("linked.bmp"));
        // The name offered to the save dialog is a symbolic link to the other file.
        QVERIFY(QFile::link(victim, file));
        JournalWindow window;
        openWindow(window);
        window.setOpeningOptions(options(&file));
        selectCodes(window, {QStringLiteral("К-2")});
        DialogAnswers answers;
        answers.then([](QWidget* view) {
            // With umask 0 the system takes no permissions away, so the 0600 checked below can
            // come only from the program. The mask belongs to the whole process and is put back as
            // soon as the chart is written.
            const mode_t previous = ::umask(0);
            trigger(*view, "saveChartAction");
            ::umask(previous);
            QTest::keyClick(view, Qt::Key_Escape);
        });
        QTest::keyClick(tableOf(window), Qt::Key_Return);
        QTRY_VERIFY(answers.done());
        QVERIFY(answers.messages().isEmpty());
        struct stat status {};
        // lstat looks at the name itself and does not follow a link. A regular file here means
        // that the link was replaced, not written through.
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &status), 0);
        QVERIFY(S_ISREG(status.st_mode));
        // The mask 07777 keeps the special bits along with the permissions, so the file has to be
        // readable and writable for its owner and nothing more.
        QCOMPARE(status.st_mode & 07777, 0600u);
        QCOMPARE(fileBytes(victim), QByteArray("kept"));
    }

    // A code the station took as it was typed ("../../x") leads no save dialog out of the home folder: the
    // report, the chart and the test's own report are proposed there under a name of safe characters.
    void proposedFileNames_stayInTheHomeFolder() {
        writeTests(path_, {{"../../x", "Обходов", {2024, 5, 1}}});
        JournalWindow window;
        openWindow(window);
        QStringList proposed;
        conductor::OpeningOptions opening = options();
        // Stands in for the save dialog: it notes the name proposed and answers as if cancelled,
        // so nothing is written.
        opening.files.saveFile = [&proposed](QWidget*, const QString&, const QString& name, const QString&, QString*) {
            proposed.append(name);
            return QString();
        };
        window.setOpeningOptions(opening);
        selectCodes(window, {QStringLiteral("../../x")});
        // Called before any answers are queued; the cancelled choice must bring up no dialog of
        // its own.
        trigger(window, "pdfReportAction");
        DialogAnswers answers;
        answers.then([](QWidget* view) {
            trigger(*view, "saveChartAction");
            trigger(*view, "pdfReportAction");
            QTest::keyClick(view, Qt::Key_Escape);
        });
        QTest::keyClick(tableOf(window), Qt::Key_Return);
        QTRY_VERIFY(answers.done());
        const QString home = QDir::homePath() + QLatin1Char('/');
        // In the order they were asked for: the report from the table, then the chart and the
        // report from the view. The slashes of "../../x" are gone and it becomes "_._x", so the
        // path stays directly in the home folder.
        QCOMPARE(proposed, (QStringList{home + QStringLiteral("_._x Тест Белбина.pdf"),
                                        home + QStringLiteral("_._x Тест Белбина.bmp"),
                                        home + QStringLiteral("_._x Тест Белбина.pdf")}));
    }

    // Ctrl+L goes to the table with its current row selected, so that the test actions act on it at once.
    void goingToTheTable_selectsTheCurrentRow() {
        JournalWindow window;
        openWindow(window);
        auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filterField"));
        filter->setFocus();
        QTest::keyClick(filter, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(tableOf(window)->hasFocus());
        // Exactly one row is selected and it is the current one. The focus alone would not do: the
        // actions checked below work on a selection and would stay disabled.
        QCOMPARE(tableOf(window)->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(tableOf(window)->selectionModel()->selectedRows().front().row(),
                 tableOf(window)->currentIndex().row());
        for (const char* action : {"deleteAction", "removeSurnameAction", "assignTeamAction"}) {
            QVERIFY2(window.findChild<QAction*>(QLatin1String(action))->isEnabled(), action);
        }
    }

    // The PDF report of the current test is written and the status bar says where.
    void pdfReport_saysWhereItWasWritten() {
        QTemporaryDir out;
        QString target = out.filePath(QStringLiteral("report.pdf"));
        JournalWindow window;
        openWindow(window);
        window.setOpeningOptions(options(&target));
        selectCodes(window, {QStringLiteral("К-2")});
        // The report takes the current test, which the Ctrl+click on К-2 has set. The file is
        // expected to be complete as soon as the key press returns.
        QTest::keyClick(tableOf(window), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        // A PDF file starts with these four characters.
        QVERIFY(fileBytes(target).startsWith("%PDF"));
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Отчет записан: %1").arg(QDir::toNativeSeparators(target)));
    }

    // A test begun today and not finished may still be going on at a station: the question says so.
    void deletingATestBegunToday_warnsThatItMayStillBeRunning() {
        // Taken from the clock, since the warning depends on the test being of the current day; it
        // is unfinished, with two topics.
        const QDate today = QDate::currentDate();
        writeTests(path_, {{"С-1", "Смирнов", {today.year(), today.month(), today.day()}, 2, false, 0}});
        JournalWindow window;
        openWindow(window);
        DialogAnswers answers;
        QStringList questions;
        // Two deletions are tried and each brings one question, hence two handlers. Both are
        // answered No, so the questions can be compared without losing a test.
        answers.then([&](QWidget* box) {
            questions.append(qobject_cast<QMessageBox*>(box)->text());
            clickButton(box, QMessageBox::No);
        });
        answers.then([&](QWidget* box) {
            questions.append(qobject_cast<QMessageBox*>(box)->text());
            clickButton(box, QMessageBox::No);
        });
        selectCodes(window, {QStringLiteral("С-1")});
        QTest::keyClick(tableOf(window), Qt::Key_Delete);
        // An incomplete test of another day gets no such word.
        window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &window);
        selectCodes(window, {QStringLiteral("Л-3")});
        QTest::keyClick(tableOf(window), Qt::Key_Delete);
        QVERIFY(answers.done());
        QCOMPARE(questions.size(), 2);
        QVERIFY2(questions[0].contains(QStringLiteral("Не завершены и начаты сегодня: «С-1». Возможно, станция еще "
                                                      "проводит тест")),
                 qPrintable(questions[0]));
        QVERIFY2(!questions[1].contains(QStringLiteral("станция")), qPrintable(questions[1]));
        // The four tests of the fixture and the one added here are still listed.
        QCOMPARE(column(window, TestTableModel::Code).size(), 5);
    }

    void delete_removesTheSelectedTestsAndTheirTopicsFromTheFile() {
        JournalWindow window;
        openWindow(window);
        selectCodes(window, {QStringLiteral("К-1"), QStringLiteral("Л-3")});
        DialogAnswers answers;
        QString question;
        answers.then([&](QWidget* box) {
            question = qobject_cast<QMessageBox*>(box)->text();
            clickButton(box, QMessageBox::Yes);
        });
        QTest::keyClick(tableOf(window), Qt::Key_Delete);
        // The number of tests comes with the right form of the noun, here two.
        QVERIFY(question.contains(QStringLiteral("2 теста")));
        // The journal is read again off the window's thread.
        QTRY_COMPARE(countText(window), QStringLiteral("Показано: 2 из 2"));
        QCOMPARE(sqlValue(path_, QStringLiteral("SELECT count(*) FROM tests")).toInt(), 2);
        // К-2 and К-4 are left with seven topics each.
        QCOMPARE(sqlValue(path_, QStringLiteral("SELECT count(*) FROM topics")).toInt(), 14);
        // The total could be right by chance; this looks for answers whose test is gone.
        QCOMPARE(
            sqlValue(path_, QStringLiteral("SELECT count(*) FROM topics WHERE test_id NOT IN (SELECT id FROM tests)"))
                .toInt(),
            0);
    }

    // A csv export of the journal's own tests under new ids comes in beside them, verified as the station «импорт»'s;
    // the same file again is skipped whole; a file with a bad cell is refused naming where and why.
    void importingTests_bringsAFileInSaysWhatCameAndRefusesABadFile() {
        QTemporaryDir folder;
        std::vector<journal::StoredTest> tests =
            journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase))->tests({}, true);
        for (journal::StoredTest& test : tests) {
            // A new id makes each row a test the journal does not have yet, while its content
            // stays the same. The same ids would be skipped as already present.
            test.id = QStringLiteral("копия-") + test.id;
        }
        const QString copies = folder.filePath(QStringLiteral("копии.csv"));
        const QString broken = folder.filePath(QStringLiteral("испорчен.csv"));
        QString csv = QString::fromStdString(conductor::csvText(tests, false, ';'));
        QVERIFY(conductor::writeWholeFile(copies, csv.toStdString()).written());
        QStringList lines = csv.split(QStringLiteral("\r\n"));
        // The column is looked up in the heading line rather than counted, so columns added before
        // it do not break the test.
        const qsizetype firstPoints = lines[0].split(QLatin1Char(';')).indexOf(QStringLiteral("T1S1"));
        QStringList cells = lines[1].split(QLatin1Char(';'));
        // A statement takes 0 to 10 points, so 11 is just past the limit. The cell is in the
        // second line of the file, below the heading, which is the line the refusal has to name.
        cells[firstPoints] = QStringLiteral("11");
        lines[1] = cells.join(QLatin1Char(';'));
        QVERIFY(conductor::writeWholeFile(broken, lines.join(QStringLiteral("\r\n")).toStdString()).written());

        JournalWindow window;
        openWindow(window);
        QString chosen;
        conductor::OpeningOptions opening = options();
        // Returns the variable's present value at each call, so one set of options serves three
        // imports of different files.
        opening.files.openFile = [&chosen](QWidget*, const QString&, const QString&) { return chosen; };
        window.setOpeningOptions(opening);
        // What the message box said.
        QString told;
        // Imports one file and leaves the box's text in told. Each call has its own DialogAnswers,
        // so a box made where the last one was is still taken for a new one.
        const auto importFile = [&](const QString& file) {
            chosen = file;
            DialogAnswers answers;
            answers.then([](QWidget* box) { clickButton(box, QMessageBox::Ok); });
            trigger(window, "importAction");
            QTRY_VERIFY(answers.done());
            // value(0) gives an empty text when no box came up, where front() would not be
            // allowed.
            told = answers.messages().value(0);
        };

        importFile(copies);
        QCOMPARE(told, QStringLiteral("Импортировано: 4 теста; пропущено, уже были в журнале: 0 тестов."));
        QTRY_COMPARE(countText(window), QStringLiteral("Показано: 8 из 8"));
        // The four originals keep their own station; the copies stand under the one for imports.
        QCOMPARE(column(window, TestTableModel::Station).count(QStringLiteral("импорт")), 4);
        importFile(copies);
        // The counts change places: the ids are in the journal now, so no row comes in twice.
        QCOMPARE(told, QStringLiteral("Импортировано: 0 тестов; пропущено, уже были в журнале: 4 теста."));

        importFile(broken);
        QVERIFY2(told.startsWith(QStringLiteral("Тесты не импортированы: файл %1 не принят, строка 2, столбец T1S1: "
                                                "баллы утверждения должны быть целым числом от 0 до 10; ничего не "
                                                "записано")
                                     .arg(broken)),
                 qPrintable(told));
        // The broken file has good rows as well, and none of them may have been written: still
        // eight.
        QCOMPARE(sqlValue(path_, QStringLiteral("SELECT count(*) FROM tests")).toInt(), 8);
        // Three imports were tried and one entry exists. The one that skipped everything and the
        // one refused changed nothing and leave no entry.
        QCOMPARE(sqlValue(path_, QStringLiteral("SELECT count(*) FROM audit WHERE action = 'import-tests'")).toInt(),
                 1);
    }

    // What the norms dialog changed is remembered of the audit as every other change is, so that its entries cut
    // off afterwards are missed.
    void normsDialog_leavesItsEntriesRememberedOfTheAudit() {
        QByteArray journalId;
        {
            // Prepares one set of norms and takes the journal's id, by which the memory of the
            // audit is kept. The reader is closed before the window opens the journal.
            const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
            journal::NormSetEntry entry;
            entry.name = QStringLiteral("Весна");
            QVERIFY(journal::NormSets::create(*reader, entry, QByteArray("ranks")) ==
                    journal::NormSets::Creation::Created);
            journalId = journal::AuditSigner::of(*reader).journalId();
        }
        JournalWindow window;
        openWindow(window);
        // Taken after the window has opened the journal, so that the set's creation, which also
        // belongs to the audit, is not counted as the dialog's doing.
        const qint64 before = conductor::AuditMemory::remembered(journalId).entry;
        DialogAnswers answers;
        answers.then([](QWidget* dialog) {
            // The journal has a single set, which is therefore in the first row.
            dialog->findChild<QTableWidget*>(QStringLiteral("normSets"))->selectRow(0);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("deleteNorms")), Qt::LeftButton);
            qobject_cast<QDialog*>(dialog)->reject();
        });
        trigger(window, "normsAction");
        QTRY_VERIFY(answers.done());
        // Deleting the set adds one entry, and the memory has moved on by exactly that one.
        QCOMPARE(conductor::AuditMemory::remembered(journalId).entry, before + 1);
    }

    // So are the invitations the window made.
    void invitationsDialog_leavesItsEntriesRememberedOfTheAudit() {
        QByteArray journalId;
        {
            const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
            journalId = journal::AuditSigner::of(*reader).journalId();
        }
        JournalWindow window;
        openWindow(window);
        const qint64 before = conductor::AuditMemory::remembered(journalId).entry;
        DialogAnswers answers;
        answers.then([](QWidget* dialog) {
            auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("invitationCode"));
            code->setFocus();
            typeText(code, QStringLiteral("К-1"));
            auto* page = dialog->findChild<QLineEdit*>(QStringLiteral("invitationPage"));
            // The field may already offer an address, so it is emptied before typing.
            page->clear();
            QTest::keyClicks(page, QStringLiteral("https://test.example.org"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("createInvitations")), Qt::LeftButton);
            qobject_cast<QDialog*>(dialog)->reject();
        });
        trigger(window, "invitationsAction");
        QTRY_VERIFY(answers.done());
        QCOMPARE(sqlValue(path_, QStringLiteral("SELECT count(*) FROM invitations")).toInt(), 1);
        // One invitation is one entry, and the memory has to follow it as it does for the norms.
        QCOMPARE(conductor::AuditMemory::remembered(journalId).entry, before + 1);
    }

    void removingTheSurname_leavesItsCiphertextNowhereInTheFile() {
        // The sealed bytes are fetched before anything is changed; К-2 is found by its date and
        // time, as its code is sealed too.
        const QByteArray sealedSurname =
            sqlValue(path_, QStringLiteral("SELECT surname FROM tests WHERE start_text = '9:15:02' AND date_text = "
                                           "'06.03.2024'"))
                .toByteArray();
        // An empty value is contained in any file, which would make the searches below
        // meaningless.
        QVERIFY(sealedSurname.size() > 30);
        // A file keeps what it deleted in its free pages until it is overwritten; a server's table is looked at.
        const auto stored = [&] {
            // The server's table is read as hexadecimal text, so the value sought is put in the
            // same form; a file is searched for the raw bytes.
            return onServer()
                       ? sqlValue(path_, QStringLiteral("SELECT string_agg(encode(surname, 'hex'), ',') FROM tests"))
                             .toByteArray()
                       : fileBytes(path_);
        };
        const QByteArray sought = onServer() ? sealedSurname.toHex() : sealedSurname;
        // Shows that the search can find the value while it is there. Without this the absence
        // checked later might only mean that it looked for the wrong thing.
        QVERIFY(stored().contains(sought));
        JournalWindow window;
        openWindow(window);
        selectCodes(window, {QStringLiteral("К-2")});
        DialogAnswers answers;
        answers.then([](QWidget* box) { clickButton(box, QMessageBox::Yes); });
        QTest::keyClick(tableOf(window), Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(answers.done());
        QVERIFY(!stored().contains(sought));
        const std::vector<journal::StoredTest> tests =
            journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase))->tests({}, true);
        const auto pseudonymous = std::find_if(tests.begin(), tests.end(), [](const journal::StoredTest& test) {
            return test.code == QStringLiteral("К-2");
        });
        QVERIFY(pseudonymous != tests.end());
        QVERIFY(pseudonymous->surname.isEmpty());
        // The surname can go without harming the rest: the test is still read with its seven
        // topics and its totals.
        QCOMPARE(pseudonymous->topics.size(), std::size_t{7});
        QVERIFY(pseudonymous->totals.has_value());
        // The other three tests keep their surnames, so the action reached the selected one alone.
        QCOMPARE(std::count_if(tests.begin(), tests.end(),
                               [](const journal::StoredTest& test) { return !test.surname.isEmpty(); }),
                 3);
        QTRY_VERIFY(column(window, TestTableModel::Surname).contains(QString()));
    }

    void changedPassphrase_opensTheJournalAndTheOldOneIsRefused() {
        JournalWindow window;
        openWindow(window);
        DialogAnswers answers;
        answers.then([](QWidget* dialog) {
            fillFields(dialog, {{"currentPassphraseField", QString::fromUtf8(Passphrase)},
                                {"newPassphraseField", QString::fromUtf8(NewPassphrase)},
                                {"repeatPassphraseField", QString::fromUtf8(NewPassphrase)}});
        });
        trigger(window, "changePassphraseAction");
        QVERIFY(answers.done());
        QVERIFY(answers.messages().isEmpty());
        // Checked from outside the window with a reader of its own: the old passphrase must no
        // longer open the journal at all.
        QVERIFY_THROWS_EXCEPTION(journal::JournalError,
                                 journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase)));
        QCOMPARE(journal::JournalReader::open(path_, journal::SecretPassphrase(NewPassphrase))->tests().size(),
                 std::size_t{4});

        JournalWindow again;
        again.setOpeningOptions(options());
        DialogAnswers second;
        second.then([](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passphraseField"));
            QTest::keyClicks(field, QString::fromUtf8(Passphrase));
            QTest::keyClick(field, Qt::Key_Return);
            // The old passphrase leaves the dialog open. The new one is typed straight after it,
            // so the test also relies on the refused text giving way to what is typed next.
            QVERIFY(dialog->isVisible());
            QTest::keyClicks(field, QString::fromUtf8(NewPassphrase));
            QTest::keyClick(field, Qt::Key_Return);
        });
        QVERIFY(again.openJournal(path_));
        QCOMPARE(tableOf(again)->model()->rowCount(), 4);
    }

    // The current passphrase is asked first and Tab goes down the form; a wrong one is said under its field and
    // what was typed stays.
    void changingPassphrase_keepsTheDialogOpenAfterAWrongCurrentOne() {
        JournalWindow window;
        openWindow(window);
        DialogAnswers answers;
        QStringList focusOrder;
        bool openAfterWrong = false;
        QString said;
        QString focusedAfterWrong;
        QString newKept;
        answers.then([&](QWidget* dialog) {
            const auto type = [&](const QString& text) {
                // Notes which field has the focus before typing, so the list shows the path Tab
                // really took. Typing into the focused widget, not into a named one, makes the
                // order matter.
                focusOrder.append(dialog->focusWidget()->objectName());
                QTest::keyClicks(dialog->focusWidget(), text);
            };
            type(QStringLiteral("wrong"));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            type(QString::fromUtf8(NewPassphrase));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            type(QString::fromUtf8(NewPassphrase));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            // All of this is read between the wrong try and the right one, while the dialog is
            // still open.
            openAfterWrong = dialog->isVisible();
            said = dialog->findChild<QLabel*>(QStringLiteral("currentPassphraseMessage"))->text();
            focusedAfterWrong = dialog->focusWidget()->objectName();
            newKept = dialog->findChild<QLineEdit*>(QStringLiteral("newPassphraseField"))->text();
            // The current passphrase alone is typed again. The change succeeds only if the two new
            // fields have kept their text, which the reader at the end confirms.
            QTest::keyClicks(dialog->focusWidget(), QString::fromUtf8(Passphrase));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        trigger(window, "changePassphraseAction");
        QVERIFY(answers.done());
        QCOMPARE(focusOrder, (QStringList{"currentPassphraseField", "newPassphraseField", "repeatPassphraseField"}));
        QVERIFY(openAfterWrong);
        QCOMPARE(said, QStringLiteral("Неверный текущий пароль. Введите его еще раз."));
        QCOMPARE(focusedAfterWrong, QStringLiteral("currentPassphraseField"));
        QCOMPARE(newKept, QString::fromUtf8(NewPassphrase));
        QVERIFY(answers.messages().isEmpty());
        QCOMPARE(journal::JournalReader::open(path_, journal::SecretPassphrase(NewPassphrase))->tests().size(),
                 std::size_t{4});
    }

    void settings_writeTheLocationWhereTheStationReadsIt() {
        if (onServer()) {
            QSKIP("the settings take a file here");
        }
        JournalWindow window;
        window.setOpeningOptions(options());
        const QString elsewhere = place_->file(QStringLiteral("elsewhere.sqlite"));
        // The place has to hold a journal already; for an empty one the dialog would first ask
        // whether to create it, and no answer to that is queued here.
        makeJournal(elsewhere);
        DialogAnswers answers;
        answers.then([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("locationField"));
            field->selectAll();
            QTest::keyClicks(field, elsewhere);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        trigger(window, "settingsAction");
        // Read from the stations' settings, VELTBelbin, and not from the conductor's own,
        // VELTJournal.
        QCOMPARE(QSettings(QStringLiteral("VELT"), QStringLiteral("VELTBelbin")).value("journal/location").toString(),
                 elsewhere);
        // Goes the way a program finds its journal, so the stored value is shown to take effect
        // and not just to be there.
        QCOMPARE(journal::resolveJournalLocation().text(), elsewhere);
    }

    // The stations of this computer read the same setting the dialog writes, both ways.
    void settings_writeWhetherTheStationsRunObserverSessions() {
        if (onServer()) {
            QSKIP("the settings take a file here");
        }
        JournalWindow window;
        window.setOpeningOptions(options());
        QSettings station(QStringLiteral("VELT"), QStringLiteral("VELTBelbin"));
        // The dialog is accepted from its location field, which has to name an existing journal
        // for that.
        station.setValue(settings::JournalLocationKey, path_);
        station.sync();
        // The order matters: the first pass switches observer sessions on from the empty default,
        // and the second finds them on and switches them off.
        for (const bool observers : {true, false}) {
            bool shownBefore = !observers;
            DialogAnswers answers;
            answers.then([&](QWidget* dialog) {
                auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("observerSessionsCheck"));
                shownBefore = check->isChecked();
                // Clicks near the left edge, where the box itself is; the widget may be wider than
                // its box and text.
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
                QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("locationField")), Qt::Key_Return);
            });
            trigger(window, "settingsAction");
            QVERIFY(answers.done());
            // sync() makes this object see what the dialog wrote through another one.
            station.sync();
            QCOMPARE(shownBefore, !observers);
            const std::string mode = station.value(settings::StationModeKey).toString().toStdString();
            // The stored text is put through the function that turns it into a kind of session, so
            // the test does not depend on how the mode is spelled.
            QCOMPARE(belbin::sessionKindOf({}, mode) == questionnaire::Perspective::Observer, observers);
        }
    }

    void settings_keepAWholePathWhereAJournalIs_data() {
        // typed is what goes into the field, journalThere whether a journal is at here.sqlite
        // beforehand, and kept the path expected in the settings below the starting folder; an
        // empty one means that nothing is stored.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("journalThere");
        QTest::addColumn<QString>("answer"); // to "Журнала здесь нет: создать?"
        QTest::addColumn<QString>("kept");
        QTest::addRow("a journal's name beside the program") << "here.sqlite" << true << ""
                                                             << "here.sqlite";
        // The dots are resolved before the path is kept: sub/../here.sqlite becomes here.sqlite.
        QTest::addRow("a journal's path with dots") << "sub/../here.sqlite" << true << ""
                                                    << "here.sqlite";
        QTest::addRow("a typo, not created") << "mian.sqlite" << false << "cancel"
                                             << "";
        QTest::addRow("no journal yet, created") << "new/main.sqlite" << false << "create"
                                                 << "new/main.sqlite";
    }

    // The stations read the place from another folder and write a whole test there: the place is kept whole,
    // and only where a journal is.
    void settings_keepAWholePathWhereAJournalIs() {
        if (onServer()) {
            QSKIP("the settings take a file here");
        }
        QFETCH(QString, typed);
        QFETCH(bool, journalThere);
        QFETCH(QString, answer);
        QFETCH(QString, kept);
        QTemporaryDir start;
        if (journalThere) {
            makeJournal(start.filePath(QStringLiteral("here.sqlite")));
        }
        QSettings station(QStringLiteral("VELT"), QStringLiteral("VELTBelbin"));
        // Emptied so that a stored location at the end can come only from this dialog.
        station.clear();
        station.sync();
        const QString previous = QDir::currentPath();
        // Relative names are taken from the current folder, so the program is moved into the
        // temporary one for the time the dialog is open.
        QDir::setCurrent(start.path());
        JournalWindow window;
        window.setOpeningOptions(options());
        DialogAnswers answers;
        QString said;
        answers.then([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("locationField"));
            field->selectAll();
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
            // A dialog still open after Enter has refused the place. Its message is kept and
            // Escape closes it; an accepted place has closed it already.
            if (dialog->isVisible()) {
                said = dialog->findChild<QLabel*>(QStringLiteral("locationMessage"))->text();
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        // The question comes up while the handler above is still inside its Enter key, and is
        // answered by the next one in the queue. Where it is answered with creating, a third
        // dialog asks for the new passphrase.
        if (!journalThere) {
            answers.then([&](QWidget* box) {
                QCOMPARE(qobject_cast<QMessageBox*>(box)->text(), QStringLiteral("Журнала здесь нет: создать?"));
                if (answer == QStringLiteral("create")) {
                    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("createJournalButton")),
                                      Qt::LeftButton);
                } else {
                    clickButton(box, QMessageBox::Cancel);
                }
            });
        }
        if (answer == QStringLiteral("create")) {
            answers.then([](QWidget* dialog) {
                fillFields(dialog, {{"newPassphraseField", QString::fromUtf8(NewPassphrase)},
                                    {"repeatPassphraseField", QString::fromUtf8(NewPassphrase)}});
            });
        }
        trigger(window, "settingsAction");
        // Put back before the first check: a failed check leaves the function, and the later tests
        // would run from a folder that is being deleted.
        QDir::setCurrent(previous);
        QVERIFY(answers.done());
        station.sync();
        const QString stored = station.value(settings::JournalLocationKey).toString();
        if (kept.isEmpty()) {
            QVERIFY(stored.isEmpty());
            QVERIFY2(said.contains(QStringLiteral("не сохранена")), qPrintable(said));
            // The refused name must leave no file behind either.
            QVERIFY(!QFile::exists(start.filePath(typed)));
            return;
        }
        // Relative as typed, whole as stored: a station started from another folder finds the same
        // file.
        QCOMPARE(stored, start.filePath(kept));
        QVERIFY(QFileInfo(stored).isAbsolute());
        // A journal made by the fixture opens with the fixture's passphrase, one created through
        // the dialog with the new one.
        QVERIFY(journal::JournalReader::open(
                    stored, journal::SecretPassphrase(journalThere ? Passphrase : NewPassphrase)) != nullptr);
        QVERIFY(window.statusBar()->currentMessage().contains(QDir::toNativeSeparators(stored)));
    }

    void aStationWritingMeanwhile_isWaitedForAndRead() {
        if (onServer()) {
            QSKIP("the lock a station holds is the file's");
        }
        JournalWindow window;
        openWindow(window);
        QProcess station;
        station.start(QStringLiteral(STATION_LOOP_DRIVER), {path_, QStringLiteral("5"), QStringLiteral("1500")});
        // The driver reports the lock on its output. Waiting for that line makes sure that the
        // deletion starts while the file is locked.
        QVERIFY(station.waitForReadyRead(10000));
        QCOMPARE(station.readLine(), QByteArray("locked\n"));
        // The station holds the write lock: the deletion waits for it instead of failing.
        selectCodes(window, {QStringLiteral("К-4")});
        DialogAnswers answers;
        answers.then([](QWidget* box) { clickButton(box, QMessageBox::Yes); });
        QElapsedTimer waited;
        waited.start();
        QTest::keyClick(tableOf(window), Qt::Key_Delete);
        // The question is answered within a few timer ticks of 20 ms, so more than half a second
        // means that the deletion has waited for the lock.
        QVERIFY(waited.elapsed() > 500);
        QVERIFY(station.waitForFinished(30000));
        QCOMPARE(station.exitCode(), 0);
        // The window reads what the station wrote on its own.
        QTRY_COMPARE_WITH_TIMEOUT(tableOf(window)->model()->rowCount(), 8, 10000);
        QCOMPARE(answers.messages().size(), 1); // the question, and no error
        QVERIFY(!column(window, TestTableModel::Code).contains(QStringLiteral("К-4")));
    }

    // F5 reads the journal again off the window's thread, as the changes of a station are read: among a few
    // thousand tests the window is free again at once, and the table takes in what another program deleted.
    void readingAgain_leavesTheWindowsThreadFreeAndTakesTheChangesIn() {
        std::vector<WrittenTest> many;
        for (int number = 1; number <= 3000; ++number) {
            // Unfinished tests without a single topic, so that three thousand are quick to write.
            many.push_back({"Н-" + std::to_string(number), "", {2024, 5, 1}, 0, false, 0});
        }
        windowtest::writeTests(path_, many);
        JournalWindow window;
        openWindow(window);
        QCOMPARE(countText(window), QStringLiteral("Показано: 3004 из 3004"));
        {
            const RawJournal other(path_);
            // Takes the thousand latest tests. Those written here are of 1 May, after the
            // fixture's last of 2 April, so the fixture's four stay and can be counted at the end.
            other.value(QStringLiteral("DELETE FROM tests WHERE id IN (SELECT id FROM tests ORDER BY started_at DESC, "
                                       "id LIMIT 1000)"));
        }
        QTest::keyClick(tableOf(window), Qt::Key_F5);
        // Nothing was read on the window's thread: the rows go once it takes the reading in.
        QCOMPARE(countText(window), QStringLiteral("Показано: 3004 из 3004"));
        QTRY_COMPARE_WITH_TIMEOUT(countText(window), QStringLiteral("Показано: 2004 из 2004"), 15000);
        // К-1, К-2 and К-4; the fourth of the fixture's tests has the code Л-3.
        QCOMPARE(column(window, TestTableModel::Code).filter(QStringLiteral("К-")).size(), 3);
    }

    // What another program changes meanwhile comes into the table by itself, on a server as in a file, row by
    // row: the rows the conductor chose stay chosen and the table is never read anew from its first row.
    void aTestWrittenByAStation_comesInAndTheSelectionStays() {
        JournalWindow window;
        openWindow(window);
        selectCodes(window, {QStringLiteral("К-2")});
        // A model that is reset loses the selection and the scroll position, so the number of
        // resets is watched from before the change until the end.
        const QSignalSpy resets(tableOf(window)->model(), &QAbstractItemModel::modelReset);
        QProcess station;
        station.start(QStringLiteral(STATION_LOOP_DRIVER), {path_, QStringLiteral("1"), QStringLiteral("0")});
        QVERIFY(station.waitForFinished(30000));
        QCOMPARE(station.exitCode(), 0);
        // The station of its own data folder asked to be approved; once approved, its test shows whole.
        journal::testing::approveStations(path_);
        QTRY_VERIFY_WITH_TIMEOUT(column(window, TestTableModel::Code).contains(QStringLiteral("С-1")), 15000);
        // The text has no count of failed tests, so the new one passes its verification after the
        // approval.
        QCOMPARE(countText(window), QStringLiteral("Показано: 5 из 5"));
        QCOMPARE(selectedCodes(window), QStringList{QStringLiteral("К-2")});
        QCOMPARE(resets.count(), 0);
    }

    void aTestDeletedByAnotherProgram_leavesTheTableAndTheSelectionStays() {
        JournalWindow window;
        openWindow(window);
        selectCodes(window, {QStringLiteral("К-2")});
        const QSignalSpy resets(tableOf(window)->model(), &QAbstractItemModel::modelReset);
        {
            // The oldest test is К-1's.
            const RawJournal other(path_);
            const QString oldest =
                other.value(QStringLiteral("SELECT id FROM tests ORDER BY started_at LIMIT 1")).toString();
            // The answers go before their test, so that none is left without one in between.
            other.value(QStringLiteral("DELETE FROM topics WHERE test_id = '%1'").arg(oldest));
            other.value(QStringLiteral("DELETE FROM tests WHERE id = '%1'").arg(oldest));
        }
        QTRY_COMPARE_WITH_TIMEOUT(countText(window), QStringLiteral("Показано: 3 из 3"), 15000);
        QVERIFY(!column(window, TestTableModel::Code).contains(QStringLiteral("К-1")));
        // The row above К-2 went away, and the selection has to stay with the test and not with
        // the row's number.
        QCOMPARE(selectedCodes(window), QStringList{QStringLiteral("К-2")});
        QCOMPARE(resets.count(), 0);
    }

    // A test whose sealed code was replaced: its row is red with the reason, the others as they were; the status bar
    // counts it, its view says why and offers nothing to save, and the team report leaves it out and says so.
    void alteredTest_isMarkedRedWithItsReasonAndLeftOutOfTheTeamReport() {
        // run() returns the error as text, so an empty text means that the statement succeeded.
        // The 48 bytes are no sealed value, and К-2's code can no longer be opened.
        QCOMPARE(RawJournal(path_).run(QStringLiteral("UPDATE tests SET code = ? WHERE started_at LIKE '2024-03-06%'"),
                                       {QByteArray(48, 'Z')}),
                 QString());
        JournalWindow window;
        openWindow(window);
        QCOMPARE(countText(window), QStringLiteral("Показано: 4 из 4; не прошли проверку: 1"));
        QAbstractItemModel* model = tableOf(window)->model();
        int altered = -1;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex code = model->index(row, TestTableModel::Code);
            // The colour of the text, the colour of the background and the empty code have to
            // agree on every row: the altered test has all three, the others none.
            const bool red = code.data(Qt::ForegroundRole).isValid();
            QCOMPARE(red, code.data().toString().isEmpty());
            QCOMPARE(code.data(Qt::BackgroundRole).isValid(), red);
            if (red) {
                altered = row;
                QVERIFY(code.data(Qt::ToolTipRole)
                            .toString()
                            .startsWith(QStringLiteral("Тест не прошел проверку: запись повреждена или зашифрована "
                                                       "другим ключом.")));
            }
        }
        QVERIFY(altered >= 0);

        DialogAnswers report;
        QString leftOut;
        int members = 0;
        report.then([&](QWidget* view) {
            leftOut = view->findChild<QLabel*>(QStringLiteral("leftOutNote"))->text();
            // The last row of the matrix holds the totals and is taken off the count.
            members = view->findChild<QTableWidget*>(QStringLiteral("teamMatrix"))->rowCount() - 1;
            QTest::keyClick(view, Qt::Key_Escape);
        });
        tableOf(window)->setFocus();
        QTest::keyClick(tableOf(window), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(tableOf(window), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(report.done());
        window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &window);
        QVERIFY2(leftOut.contains(QStringLiteral("Не прошли проверку и потому не в отчете: 1 тест")),
                 qPrintable(leftOut));
        // К-1 and К-4: К-2 is altered and Л-3 is unfinished.
        QCOMPARE(members, 2);

        DialogAnswers opened;
        QString note;
        bool reportOffered = true;
        opened.then([&](QWidget* view) {
            note = view->findChild<QLabel*>(QStringLiteral("problemNote"))->text();
            reportOffered = view->findChild<QAction*>(QStringLiteral("pdfReportAction"))->isEnabled();
            QTest::keyClick(view, Qt::Key_Escape);
        });
        // The row is found by its index, since its code is empty. A click without Ctrl leaves it
        // as the one selected row and makes it current for Return.
        const QRect cell = tableOf(window)->visualRect(model->index(altered, TestTableModel::Date));
        QTest::mouseClick(tableOf(window)->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::keyClick(tableOf(window), Qt::Key_Return);
        QVERIFY(opened.done());
        QVERIFY2(note.contains(QStringLiteral("запись повреждена или зашифрована другим ключом")), qPrintable(note));
        QVERIFY(!reportOffered);

        // Nor is a report of it written from the table: no file is asked for, and the reason is told.
        QTemporaryDir out;
        // A path is ready in case the window asks for one, so a report written by mistake would
        // show up as a file.
        QString target = out.filePath(QStringLiteral("report.pdf"));
        window.setOpeningOptions(options(&target));
        window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &window);
        DialogAnswers refused;
        refused.then([](QWidget* box) { clickButton(box, QMessageBox::Ok); });
        QTest::keyClick(tableOf(window), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(refused.done());
        QVERIFY(refused.messages().front().contains(QStringLiteral("запись повреждена или зашифрована другим ключом")));
        // The refusal has to come before the file is touched.
        QVERIFY(!QFileInfo::exists(target));
    }

    // Tests altered by raw SQL among thousands, which the window reads in many pieces at once off its thread:
    // once it is open, exactly the altered ones are red, each with its reason (answers moved between topics of one
    // test contradict its totals; a replaced code does not open), and every other test is verified.
    void alteredTestsAmongThousands_areRedWithTheirReasonsAndTheOthersVerified() {
        // first is the oldest test, К-1's, which is the model for the copies.
        const RawJournal raw(path_);
        const QString first = raw.value(QStringLiteral("SELECT id FROM tests ORDER BY started_at LIMIT 1")).toString();
        // A recursive query that counts from 1 to 3000; joined to one test it yields that many
        // rows.
        const QString copies = QStringLiteral("WITH RECURSIVE copies(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM "
                                              "copies WHERE n < 3000) ");
        QCOMPARE(raw.run(copies + QStringLiteral("INSERT INTO tests (id, station, program_version, date_text, "
                                                 "start_text, started_at, sealed_key, code, surname, end_text, "
                                                 "finished_at, duration_s, totals, complete) SELECT id || '-' || n, "
                                                 "station, program_version, date_text, start_text, started_at, "
                                                 "sealed_key, code, surname, end_text, finished_at, duration_s, "
                                                 "totals, complete FROM tests, copies WHERE id = ?"),
                         {first}),
                 QString());
        // The answers are copied under the same new ids, so a copy has all seven topics and
        // differs from the model in what it is bound to.
        QCOMPARE(raw.run(copies + QStringLiteral("INSERT INTO topics (test_id, topic, answered_at, answers) SELECT "
                                                 "test_id || '-' || n, topic, answered_at, answers FROM topics, "
                                                 "copies WHERE test_id = ?"),
                         {first}),
                 QString());
        // The copies are a test copied under new ids, which its station's signature and its values bound to its own
        // id give away; beside them two of the tests as the station wrote them are altered, and the others stay
        // valid.
        const QString other = raw.value(QStringLiteral("SELECT id FROM tests WHERE id <> '%1' AND id NOT LIKE '%1-%' "
                                                       "ORDER BY id LIMIT 1")
                                            .arg(first))
                                  .toString();
        // A topic's answers moved to another topic no longer open there, as a code replaced does not.
        const QString damaged = QStringLiteral("запись повреждена или зашифрована другим ключом");
        const QHash<QString, QString> altered = {{first, damaged}, {other, damaged}};
        for (auto test = altered.cbegin(); test != altered.cend(); ++test) {
            // The first test gets the answers of topic 2 in place of those of topic 3; the other
            // gets a code that is no sealed value.
            QCOMPARE(test.key() == first
                         ? raw.run(QStringLiteral("UPDATE topics SET answers = (SELECT answers FROM topics WHERE "
                                                  "test_id = ? AND topic = 2) WHERE test_id = ? AND topic = 3"),
                                   {test.key(), test.key()})
                         : raw.run(QStringLiteral("UPDATE tests SET code = ? WHERE id = ?"),
                                   {QByteArray(48, 'Z'), test.key()}),
                     QString());
        }
        JournalWindow window;
        openWindow(window);
        // Four tests and 3000 copies are listed; the copies and the two altered tests fail, which
        // leaves two valid.
        QCOMPARE(countText(window), QStringLiteral("Показано: 3004 из 3004; не прошли проверку: 3002"));
        QAbstractItemModel* model = tableOf(window)->model();
        QHash<QString, QString> red;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex code = model->index(row, TestTableModel::Code);
            if (code.data(Qt::BackgroundRole).isValid()) {
                // Keyed by id, because a failed test shows no code to tell it by.
                red.insert(code.data(TestTableModel::IdRole).toString(), code.data(Qt::ToolTipRole).toString());
            } else {
                // The tests that pass carry no reason and show their code, so the failures are
                // limited to the rows collected here.
                QVERIFY(code.data(Qt::ToolTipRole).isNull());
                QVERIFY(!code.data().toString().isEmpty());
            }
        }
        QCOMPARE(red.size(), 3002);
        for (auto test = altered.cbegin(); test != altered.cend(); ++test) {
            QVERIFY2(red.value(test.key()).contains(test.value()), qPrintable(red.value(test.key())));
        }
        // The first and the last copy stand for the rest: they lie at opposite ends, so the pieces
        // the journal is read in are covered at both.
        for (const QString& copy : {first + QStringLiteral("-1"), first + QStringLiteral("-3000")}) {
            QVERIFY2(red.value(copy).contains(damaged), qPrintable(red.value(copy)));
        }
    }

    // A test dropped behind the programs' backs leaves a gap in its station's numbers, which the window's list can
    // judge only once it has read every test: the test after the gap is red with its reason once the window is
    // open, and the others stay verified.
    void testAfterDroppedSteps_isRedWithItsReasonOnceTheWindowIsOpen() {
        const RawJournal raw(path_);
        const QString dropped = QStringLiteral("(SELECT id FROM tests WHERE started_at LIKE '2024-03-06%')");
        // The answers have to go first: the inner query finds the test by its row, and once the
        // row is deleted it would match nothing.
        QCOMPARE(raw.run(QStringLiteral("DELETE FROM topics WHERE test_id IN %1").arg(dropped)), QString());
        QCOMPARE(raw.run(QStringLiteral("DELETE FROM tests WHERE id IN %1").arg(dropped)), QString());
        JournalWindow window;
        openWindow(window);
        // The dropped test itself is no longer there to be marked. What can be seen is the one
        // written next, so one of the three fails.
        QCOMPARE(countText(window), QStringLiteral("Показано: 3 из 3; не прошли проверку: 1"));
        QAbstractItemModel* model = tableOf(window)->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex code = model->index(row, TestTableModel::Code);
            // Л-3 was written right after the test dropped.
            const bool afterGap =
                model->index(row, TestTableModel::Date).data(TestTableModel::SortRole).toDateTime().date() ==
                QDate(2024, 4, 1);
            // The colour is expected on that one row and on no other, so К-1 before the gap and
            // К-4 further on stay verified.
            QCOMPARE(code.data(Qt::BackgroundRole).isValid(), afterGap);
            if (afterGap) {
                QVERIFY2(code.data(Qt::ToolTipRole)
                             .toString()
                             .contains(QStringLiteral("перед этим тестом из журнала пропали шаги станции")),
                         qPrintable(code.data(Qt::ToolTipRole).toString()));
            }
        }
    }

    void teamReport_marksThePreferredCellsAndSaysTheGapsAndCrowdedRoles() {
        // К-2's later test prefers Исполнитель and Председатель; К-1, К-4 and М-5 prefer Коллективист and Оценщик.
        writeTests(path_, {
                              {"К-2", "Петров", {2024, 4, 3}, 7, true, 600, {20, 15, 5, 5, 5, 5, 10, 5}},
                              {"М-5", "Мухина", {2024, 4, 4}, 7, true, 700},
                          });
        JournalWindow window;
        openWindow(window);

        // Every test selected: the code whose only test is incomplete is left out of the report and named there.
        DialogAnswers all;
        QString leftOut;
        int allMembers = 0;
        all.then([&](QWidget* view) {
            auto* note = view->findChild<QLabel*>(QStringLiteral("leftOutNote"));
            QVERIFY(note != nullptr);
            leftOut = note->text();
            allMembers = view->findChild<QTableWidget*>(QStringLiteral("teamMatrix"))->rowCount() - 1;
            QTest::keyClick(view, Qt::Key_Escape);
        });
        tableOf(window)->setFocus();
        QTest::keyClick(tableOf(window), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(tableOf(window), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(all.done());
        window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &window);
        QCOMPARE(leftOut, QStringLiteral("Без завершенного теста и потому не в отчете: «Л-3»."));
        // Every row was selected, К-2 with two tests, and the matrix has one row for him: К-1,
        // К-2, К-4 and М-5.
        QCOMPARE(allMembers, 4);

        // Without it one member is left, who is no team: said, with the code left out by name.
        DialogAnswers refused;
        refused.then([](QWidget* box) { clickButton(box, QMessageBox::Ok); });
        // К-1 alone has a finished test here, and a report needs at least two members.
        selectCodes(window, {QStringLiteral("К-1"), QStringLiteral("Л-3")});
        QTest::keyClick(tableOf(window), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(refused.done());
        QCOMPARE(refused.messages().size(), 1);
        QVERIFY2(refused.messages().front().contains(QStringLiteral("не в отчете: «Л-3»")),
                 qPrintable(refused.messages().front()));

        // К-2's two tests are both selected, because selectCodes takes each row with the code.
        selectCodes(window,
                    {QStringLiteral("К-1"), QStringLiteral("К-2"), QStringLiteral("К-4"), QStringLiteral("М-5")});
        DialogAnswers answers;
        QStringList members;
        QStringList k2Row;
        std::vector<bool> k2Bold;
        QString accessible;
        QString findings;
        QString gaps;
        answers.then([&](QWidget* view) {
            auto* matrix = view->findChild<QTableWidget*>(QStringLiteral("teamMatrix"));
            QVERIFY(matrix != nullptr);
            for (int row = 0; row < matrix->rowCount(); ++row) {
                members << matrix->verticalHeaderItem(row)->text();
            }
            for (int column = 0; column < matrix->columnCount(); ++column) {
                // Row 1 is К-2, second in the order of first tests.
                k2Row << matrix->item(1, column)->text();
                k2Bold.push_back(matrix->item(1, column)->font().bold());
            }
            accessible = matrix->item(1, 0)->data(Qt::AccessibleTextRole).toString();
            findings = view->findChild<QLabel*>(QStringLiteral("teamFindings"))->text();
            gaps = view->findChild<QPlainTextEdit*>(QStringLiteral("gapDescriptions"))->toPlainText();
            QVERIFY(view->findChild<QWidget*>(QStringLiteral("teamChart"))->isVisible());
            view->grab().save(QStringLiteral(BUILD_FOLDER "/journal-window-team.png"));
            QTest::keyClick(view, Qt::Key_Escape);
        });
        trigger(window, "teamReportAction");
        QVERIFY(answers.done());
        // Each code once, in the order of its first test, and К-2 with his latest test.
        QCOMPARE(members, (QStringList{"К-1", "К-2", "К-4", "М-5", "Предпочитают"}));
        // The values are those of the test of 3 April, not of the one of 6 March, which had 10 and
        // 9 in these places. The two preferred roles have a dot and bold type, so they can be told
        // without colour.
        QCOMPARE(k2Row, (QStringList{"20 •", "15 •", "5", "5", "5", "5", "10", "5"}));
        QCOMPARE(k2Bold, (std::vector<bool>{true, true, false, false, false, false, false, false}));
        QCOMPARE(accessible, QStringLiteral("К-2, Исполнитель: 20, предпочитаемая роль"));
        // К-1, К-4 and М-5 prefer the same two roles, hence 3 of 4. К-2's two roles have one
        // member each, which is neither a gap nor a crowd, so they are not mentioned.
        for (const char* said : {"Никто не предпочитает роль «Формирователь».",
                                 "Никто не предпочитает роль «Доводчик (Завершающий работу)».",
                                 "Роль «Оценщик» предпочитают 3 из 4.", "Роль «Коллективист» предпочитают 3 из 4."}) {
            QVERIFY2(findings.contains(QString::fromUtf8(said)), said);
        }
        QVERIFY(!findings.contains(QStringLiteral("«Исполнитель»")));
        // The descriptions cover the roles nobody prefers, beginning with the first of them; a
        // crowded role is not described.
        QVERIFY(gaps.startsWith(QStringLiteral("Формирователь\n")));
        QVERIFY(!gaps.contains(QStringLiteral("Оценщик\n")));
    }

    // Each question that counts the selected tests, in the case its preposition asks for; every one answered No.
    void countedQuestions_takeTheCaseOfTheirWords_data() {
        QTest::addColumn<QStringList>("codes");
        // The beginning each question must have. Russian changes the noun with the number and the
        // case: 1 тест but из 1 теста, 3 теста but из 3 тестов.
        QTest::addColumn<QString>("deleting");
        QTest::addColumn<QString>("removingSurnames");
        QTest::addColumn<QString>("naming");
        QTest::addRow("one") << QStringList{"К-1"} << QStringLiteral("Удалить из журнала 1 тест?")
                             << QStringLiteral("Удалить фамилию из 1 теста?") << QStringLiteral("Команда для 1 теста");
        QTest::addRow("three") << QStringList{"К-1", "К-2", "К-4"} << QStringLiteral("Удалить из журнала 3 теста?")
                               << QStringLiteral("Удалить фамилию из 3 тестов?")
                               << QStringLiteral("Команда для 3 тестов");
    }
    void countedQuestions_takeTheCaseOfTheirWords() {
        QFETCH(QStringList, codes);
        QFETCH(QString, deleting);
        QFETCH(QString, removingSurnames);
        QFETCH(QString, naming);
        JournalWindow window;
        openWindow(window);
        selectCodes(window, codes);
        // One answerer a dialog: a dialog may come up where the last one was.
        QStringList asked;
        // Presses one key and keeps the question it brings. The first two are message boxes
        // answered No, the third is an input dialog closed with Escape, so the same selection
        // serves all three.
        const auto answered = [&](Qt::KeyboardModifiers modifiers, Qt::Key key) {
            DialogAnswers answers;
            answers.then([&](QWidget* dialog) {
                if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                    asked.append(box->text());
                    clickButton(box, QMessageBox::No);
                } else {
                    asked.append(qobject_cast<QInputDialog*>(dialog)->labelText());
                    QTest::keyClick(dialog, Qt::Key_Escape);
                }
            });
            window.activateWindow();
            QTRY_VERIFY(QApplication::activeWindow() == &window);
            QTest::keyClick(tableOf(window), key, modifiers);
            QVERIFY(answers.done());
        };
        answered(Qt::NoModifier, Qt::Key_Delete);
        answered(Qt::ShiftModifier, Qt::Key_Delete);
        answered(Qt::ControlModifier, Qt::Key_G);
        // Counted before the texts are read by position.
        QCOMPARE(asked.size(), 3);
        QVERIFY2(asked[0].startsWith(deleting), qPrintable(asked[0]));
        QVERIFY2(asked[1].startsWith(removingSurnames), qPrintable(asked[1]));
        QVERIFY2(asked[2].startsWith(naming), qPrintable(asked[2]));
        // Refusing has to leave the journal as it was, so all four tests are still shown.
        QCOMPARE(countText(window), QStringLiteral("Показано: 4 из 4"));
    }

    // Every action goes the same way: refused, nothing is done; failed, the box says why and the table stays; done,
    // the status line says so and the table is read again.
    void anAction_isDoneOnlyWhenConfirmedAndSaysItsOutcome_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        // Three ways through one deletion: refused, confirmed but failing in the journal, and
        // confirmed and done. told is the text of the error box in the second and of the status
        // bar in the others.
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("testsAfter");
        QTest::addColumn<QString>("told");
        QTest::addRow("refused") << QMessageBox::No << false << 4 << QString();
        QTest::addRow("failed") << QMessageBox::Yes << true << 4 << QStringLiteral("Тесты не удалены: ");
        QTest::addRow("done") << QMessageBox::Yes << false << 3 << QStringLiteral("Удалено: 1 тест");
    }
    void anAction_isDoneOnlyWhenConfirmedAndSaysItsOutcome() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, fails);
        QFETCH(int, testsAfter);
        QFETCH(QString, told);
        JournalWindow window;
        openWindow(window);
        if (fails) {
            // The journal itself refuses: another program keeps its tests from being deleted.
            const RawJournal other(path_);
            // The trigger makes the database itself reject the deletion, after the window has
            // asked and begun. PostgreSQL needs a function for that, while SQLite can raise the
            // error in the trigger.
            if (onServer()) {
                other.value(QStringLiteral("CREATE FUNCTION keep_tests() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                           "'kept'; END $$ LANGUAGE plpgsql"));
                other.value(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON tests FOR EACH ROW EXECUTE FUNCTION "
                                           "keep_tests()"));
            } else {
                other.value(QStringLiteral(
                    "CREATE TRIGGER keep BEFORE DELETE ON tests BEGIN SELECT RAISE(ABORT, 'kept'); END"));
            }
        }
        selectCodes(window, {QStringLiteral("К-2")});
        DialogAnswers answers;
        answers.then([&](QWidget* box) { clickButton(box, answer); });
        // A failure brings a second box after the question, and that needs an answer of its own.
        if (fails) {
            answers.then([](QWidget* box) { clickButton(box, QMessageBox::Ok); });
        }
        QTest::keyClick(tableOf(window), Qt::Key_Delete);
        QTRY_VERIFY(answers.done());
        QCOMPARE(answers.messages().size(), fails ? 2 : 1);
        if (fails) {
            QVERIFY2(answers.messages().back().startsWith(told), qPrintable(answers.messages().back()));
        } else {
            // A refused action leaves the status bar empty, as told is empty in that row.
            QCOMPARE(window.statusBar()->currentMessage(), told);
        }
        QTRY_COMPARE(countText(window), QStringLiteral("Показано: %1 из %1").arg(testsAfter));
        QCOMPARE(sqlValue(path_, QStringLiteral("SELECT count(*) FROM tests")).toInt(), testsAfter);
        QCOMPARE(column(window, TestTableModel::Code).contains(QStringLiteral("К-2")), testsAfter == 4);
        // The test is still selected when it is still there, so the conductor can try again; with
        // it gone, nothing is selected.
        QCOMPARE(selectedCodes(window), testsAfter == 4 ? QStringList{QStringLiteral("К-2")} : QStringList{});
    }

    // The audit and the stations in one dialog: a deletion's entry, a station approved with its own entry; an audit
    // altered afterwards is said in the window as a failed test is, from the opening on.
    void trust_showsTheAuditApprovesAStationAndSaysWhenTheAuditIsBroken() {
        const journal::SigningKeys keys = journal::makeSigningKeys();
        const QString station = journal::stationIdOf(keys.publicKey);
        // A station that has asked and was not approved: the row is written directly, without
        // running a station.
        QCOMPARE(RawJournal(path_).run(QStringLiteral("INSERT INTO stations (id, name, public_key, requested_at) "
                                                      "VALUES (?, 'класс-1', ?, '2024-03-05T09:00:00.000+03:00')"),
                                       {station, keys.publicKey}),
                 QString());
        {
            JournalWindow window;
            openWindow(window);
            // An intact audit shows no note; the same is checked again after the two changes made
            // in this window.
            QVERIFY(!window.findChild<QLabel*>(QStringLiteral("auditNote"))->isVisible());
            selectCodes(window, {QStringLiteral("К-2")});
            DialogAnswers answers;
            answers.then([](QWidget* box) { clickButton(box, QMessageBox::Yes); });
            QTest::keyClick(tableOf(window), Qt::Key_Delete);
            QTRY_VERIFY(answers.done());

            QStringList auditBefore;
            QStringList auditAfter;
            QString standing;
            answers.then([&](QWidget* dialog) {
                const auto* audit = dialog->findChild<QTableWidget*>(QStringLiteral("auditTable"));
                for (int row = 0; row < audit->rowCount(); ++row) {
                    auditBefore << audit->item(row, 2)->text();
                }
                // Beside the station that wrote the fixture's tests, approved as they were written.
                auto* stations = dialog->findChild<QTableWidget*>(QStringLiteral("stationTable"));
                // The station is looked up by its id, since the fixture's own one is in the table
                // as well.
                int asked = -1;
                for (int row = 0; row < stations->rowCount(); ++row) {
                    if (stations->item(row, 0)->text() == station) {
                        asked = row;
                    }
                }
                // Selecting a row that is not there would end in a crash or a hang. The dialog is
                // closed instead, and the Yes queued below stays unused, which fails the test.
                if (stations->rowCount() != 2 || asked < 0) {
                    qobject_cast<QDialog*>(dialog)->reject();
                    return;
                }
                standing = stations->item(asked, 3)->text();
                stations->selectRow(asked);
                // The click asks for a confirmation, which the next handler in the queue answers.
                // The cell is read again after it, so standing holds the state before and after in
                // one text.
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("approveButton")), Qt::LeftButton);
                standing += QLatin1Char('>') + stations->item(asked, 3)->text();
                for (int row = 0; row < audit->rowCount(); ++row) {
                    auditAfter << audit->item(row, 2)->text();
                }
                qobject_cast<QDialog*>(dialog)->reject();
            });
            answers.then([](QWidget* box) { clickButton(box, QMessageBox::Yes); });
            trigger(window, "trustAction");
            QTRY_VERIFY(answers.done());
            // The first entry is the approval of the station that wrote the fixture's tests, the
            // second the deletion made above.
            QCOMPARE(auditBefore,
                     (QStringList{QStringLiteral("подтверждение станции"), QStringLiteral("удаление тестов")}));
            QCOMPARE(standing, QStringLiteral("ожидает подтверждения>подтверждена"));
            QCOMPARE(auditAfter,
                     (QStringList{QStringLiteral("подтверждение станции"), QStringLiteral("удаление тестов"),
                                  QStringLiteral("подтверждение станции")}));
            QVERIFY(!window.findChild<QLabel*>(QStringLiteral("auditNote"))->isVisible());
        }
        // Changes the first entry behind the programs' backs. The window before is closed, so the
        // next one has to find the damage as it opens.
        QCOMPARE(RawJournal(path_).run(QStringLiteral("UPDATE audit SET details = 'тестов: 0' WHERE entry = 1")),
                 QString());
        JournalWindow window;
        openWindow(window);
        const QLabel* note = window.findChild<QLabel*>(QStringLiteral("auditNote"));
        QVERIFY(note->isVisible());
        // The note names the entry where the audit stops being valid, here the first, and the
        // dialog has to name the same.
        QVERIFY2(note->text().contains(QStringLiteral("нарушен на записи 1")), qPrintable(note->text()));
        DialogAnswers answers;
        QString shownProblem;
        answers.then([&](QWidget* dialog) {
            shownProblem = dialog->findChild<QLabel*>(QStringLiteral("auditProblem"))->text();
            qobject_cast<QDialog*>(dialog)->reject();
        });
        trigger(window, "trustAction");
        QTRY_VERIFY(answers.done());
        QVERIFY2(shownProblem.contains(QStringLiteral("нарушен на записи 1")), qPrintable(shownProblem));
    }

    // A code of 10,000 characters is shortened in the matrix (whole in its tooltip), the roles stay in view, and
    // the window stays on the screen.
    void teamView_fitsTheScreenAndShortensALongCode() {
        const std::string longCode(10000, 'X');
        writeTests(path_, {{longCode, "", {2024, 4, 5}}});
        JournalWindow window;
        openWindow(window);
        // The long code's test is of 5 April and К-1's of 5 March, so К-1 is the first member and
        // the long code the second, at row 1.
        selectCodes(window, {QString::fromStdString(longCode), QStringLiteral("К-1")});
        DialogAnswers answers;
        QRect frame;
        QRect room;
        int codeColumn = 0;
        int rolesEnd = 0;
        int matrixWidth = 0;
        QString shown;
        QString tip;
        answers.then([&](QWidget* view) {
            frame = view->frameGeometry();
            room = view->screen()->availableGeometry();
            auto* matrix = view->findChild<QTableWidget*>(QStringLiteral("teamMatrix"));
            codeColumn = matrix->verticalHeader()->width();
            const int last = matrix->columnCount() - 1;
            // The right edge of the last role, measured from the left of the matrix. The section's
            // position is counted from the viewport, so the width of the column of codes is added.
            // An edge beyond the matrix would mean scrolling to see a role.
            rolesEnd = matrix->verticalHeader()->width() + matrix->horizontalHeader()->sectionViewportPosition(last) +
                       matrix->horizontalHeader()->sectionSize(last);
            matrixWidth = matrix->width();
            shown = matrix->verticalHeaderItem(1)->text();
            tip = matrix->verticalHeaderItem(1)->toolTip();
            view->grab().save(QStringLiteral(BUILD_FOLDER "/journal-window-team-long-code.png"));
            QTest::keyClick(view, Qt::Key_Escape);
        });
        trigger(window, "teamReportAction");
        QVERIFY(answers.done());
        QVERIFY2(room.contains(frame), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(room.width())
                                                      .arg(room.height())));
        // A column as wide as the whole code would push the roles out of view.
        QVERIFY2(codeColumn < 300, qPrintable(QString::number(codeColumn)));
        QVERIFY2(rolesEnd <= matrixWidth, qPrintable(QStringLiteral("%1 of %2").arg(rolesEnd).arg(matrixWidth)));
        // U+2026 is the ellipsis that marks the shortened code.
        QVERIFY(shown.contains(QChar(0x2026)));
        QCOMPARE(tip, QString::fromStdString(longCode));
    }

    // The team view offers the three views: by observers К-2, whom nobody assessed, is left out and named; a view
    // that leaves one member keeps the view shown and says why.
    void teamView_offersTheOwnTheObserversAndTheCombinedView() {
        // К-1 has two assessments with the same totals, so their mean is again 20 15 5 5 5 5 10 5.
        // К-4 has one, and К-2 has none.
        writeTests(path_,
                   {{.code = "Н-2", .surname = "", .totals = {20, 15, 5, 5, 5, 5, 10, 5}, .assessedCode = "К-1"},
                    {.code = "", .surname = "", .totals = {20, 15, 5, 5, 5, 5, 10, 5}, .assessedCode = "К-1"},
                    {.code = "Н-3", .surname = "", .totals = {5, 5, 5, 5, 20, 15, 10, 5}, .assessedCode = "К-4"}});
        JournalWindow window;
        openWindow(window);
        // One text for each member, the code followed by the eight cells; the last row with the
        // totals is left out. Without a matrix the list is empty and the comparison fails instead
        // of the program.
        const auto rowsOf = [](QWidget* view) {
            auto* matrix = view->findChild<QTableWidget*>(QStringLiteral("teamMatrix"));
            QStringList rows;
            for (int row = 0; matrix != nullptr && row + 1 < matrix->rowCount(); ++row) {
                QStringList cells{matrix->verticalHeaderItem(row)->text()};
                for (int column = 0; column < matrix->columnCount(); ++column) {
                    cells << matrix->item(row, column)->text();
                }
                rows << cells.join(QLatin1Char(' '));
            }
            return rows;
        };
        const auto noteOf = [](QWidget* view) {
            auto* note = view->findChild<QLabel*>(QStringLiteral("leftOutNote"));
            return note != nullptr ? note->text() : QString();
        };
        selectCodes(window, {QStringLiteral("К-1"), QStringLiteral("К-2"), QStringLiteral("К-4")});
        DialogAnswers answers;
        QStringList views;
        std::vector<QStringList> rows;
        QStringList notes;
        QStringList summaries;
        answers.then([&](QWidget* view) {
            auto* choice = view->findChild<QComboBox*>(QStringLiteral("teamViewChoice"));
            QVERIFY(choice != nullptr);
            for (int index = 0; index < choice->count(); ++index) {
                views << choice->itemText(index);
            }
            // Each view is read before the step to the next one, so the three entries of rows,
            // notes and summaries follow the order of the choice.
            for (int step = 0; step < 3; ++step) {
                rows.push_back(rowsOf(view));
                notes << noteOf(view);
                summaries << view->findChild<QLabel*>(QStringLiteral("teamSummary"))->text();
                choice->setFocus();
                QTest::keyClick(choice, Qt::Key_Down);
            }
            QTest::keyClick(view, Qt::Key_Escape);
        });
        trigger(window, "teamReportAction");
        QVERIFY(answers.done());
        QCOMPARE(views, (QStringList{"самооценка", "оценки наблюдателей", "вместе"}));
        QCOMPARE(rows.size(), 3u);
        QCOMPARE(rows[0].size(), 3);
        QVERIFY2(summaries[0].contains(QStringLiteral("Вид: самооценка.")), qPrintable(summaries[0]));
        QCOMPARE(notes[0], QString());
        // К-2 has no row here. The dots follow the observers' totals: К-4 prefers by them the
        // fifth and sixth roles.
        QCOMPARE(rows[1], (QStringList{"К-1 20 • 15 • 5 5 5 5 10 5", "К-4 5 5 5 5 20 • 15 • 10 5"}));
        QVERIFY2(summaries[1].contains(QStringLiteral("Вид: оценки наблюдателей.")), qPrintable(summaries[1]));
        QCOMPARE(notes[1], QStringLiteral("Оценок наблюдателей нет у К-2: в этом виде они не учтены."));
        // К-1: (10 + 20) / 2, (9 + 15) / 2, (8 + 5) / 2 = 6,5 -> 7, ...
        QCOMPARE(rows[2].first(), QStringLiteral("К-1 15 • 12 • 7 6 6 8 11 6"));
        // In the combined view К-2 stays with his own totals, and the note says so.
        QCOMPARE(rows[2].size(), 3);
        QCOMPARE(notes[2], QStringLiteral("Оценок наблюдателей нет у К-2: они учтены по самооценке."));

        window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &window);
        // Of these two К-1 alone was assessed, so the view by observers would have a single
        // member.
        selectCodes(window, {QStringLiteral("К-1"), QStringLiteral("К-2")});
        DialogAnswers alone;
        int shownView = -1;
        QString said;
        QStringList kept;
        alone.then([&](QWidget* view) {
            auto* choice = view->findChild<QComboBox*>(QStringLiteral("teamViewChoice"));
            choice->setFocus();
            QTest::keyClick(choice, Qt::Key_Down);
            // The step down was refused: the choice has gone back to the first entry and the
            // matrix still shows both members.
            shownView = choice->currentIndex();
            said = view->findChild<QLabel*>(QStringLiteral("savedNote"))->text();
            kept = rowsOf(view);
            QTest::keyClick(view, Qt::Key_Escape);
        });
        trigger(window, "teamReportAction");
        QVERIFY(alone.done());
        QCOMPARE(shownView, 0);
        QVERIFY2(said.startsWith(QStringLiteral("Вид не сменен: в команде должно быть от 2 до 200 участников")),
                 qPrintable(said));
        QCOMPARE(kept.size(), 2);
    }

    void teamName_isAssignedChosenAndKeptSealedInTheFile() {
        {
            JournalWindow window;
            openWindow(window);
            selectCodes(window, {QStringLiteral("К-1"), QStringLiteral("К-4")});
            DialogAnswers answers;
            answers.then([](QWidget* dialog) {
                // The dialog for the name has a single text field, so it is found by its type.
                auto* name = dialog->findChild<QLineEdit*>();
                QVERIFY(name != nullptr);
                name->setFocus();
                typeText(name, QStringLiteral("Склад"));
                QTest::keyClick(name, Qt::Key_Return);
            });
            QTest::keyClick(tableOf(window), Qt::Key_G, Qt::ControlModifier);
            QVERIFY(answers.done());
            QTRY_COMPARE(column(window, TestTableModel::Team).count(QStringLiteral("Склад")), 2);
        }
        if (!onServer()) {
            // The name has to be sealed like the codes and surnames, so its plain text may not
            // occur anywhere in the file. A server offers no file to search.
            QVERIFY(!fileBytes(path_).contains(QStringLiteral("Склад").toUtf8()));
        }

        // Opened again, the names are there; choosing the team shows and selects its tests.
        JournalWindow window;
        openWindow(window);
        auto* teams = window.findChild<QComboBox*>(QStringLiteral("teamBox"));
        // The entry for no particular team, and the one team just named.
        QCOMPARE(teams->count(), 2);
        QCOMPARE(teams->itemText(1), QStringLiteral("Склад"));
        teams->setFocus();
        QTest::keyClick(teams, Qt::Key_Down);
        QCOMPARE(countText(window), QStringLiteral("Показано: 2 из 4"));
        QStringList codes = column(window, TestTableModel::Code);
        codes.sort();
        QCOMPARE(codes, (QStringList{"К-1", "К-4"}));
        // Choosing a team selects its tests too, so the report below needs no further selection.
        QCOMPARE(tableOf(window)->selectionModel()->selectedRows().size(), 2);

        DialogAnswers answers;
        QString title;
        answers.then([&](QWidget* view) {
            title = view->windowTitle();
            QTest::keyClick(view, Qt::Key_Escape);
        });
        trigger(window, "teamReportAction");
        QVERIFY(answers.done());
        // The title carries the name of the team because the selected tests share it.
        QCOMPARE(title, QStringLiteral("Роли в команде — Команда «Склад» · участников: 2"));

        // An empty name takes the tests out of the team.
        DialogAnswers cleared;
        cleared.then([](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>();
            QVERIFY(name != nullptr);
            name->setFocus();
            name->selectAll();
            QTest::keyClick(name, Qt::Key_Delete);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The two tests are still selected from the choice of the team, so the name is taken from
        // both.
        trigger(window, "assignTeamAction");
        QVERIFY(cleared.done());
        // A team without tests disappears from the choice, and the four rows have an empty team
        // again.
        QTRY_COMPARE(teams->count(), 1);
        QCOMPARE(column(window, TestTableModel::Team).count(QString()), 4);
    }
};

QTEST_MAIN(JournalWindowTest)
#include "JournalWindowTest.moc"
