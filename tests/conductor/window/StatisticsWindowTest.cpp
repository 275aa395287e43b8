// SPDX-License-Identifier: GPL-3.0-or-later
// The window's statistics of the tests its table shows, on both engines: the figures in the dialog's tables, the
// filter that narrows them, and the same figures saved as CSV and PDF through the writers of the stats command.

#include "conductor/window/JournalWindow.h"
#include "tests/conductor/window/ChosenFiles.h"
#include "tests/conductor/window/DialogAnswers.h"
#include "tests/conductor/window/WindowJournals.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>

using namespace windowtest;
using conductor::JournalWindow;

namespace {

// What the dialog showed.
struct Shown {
    QString summary;
    QStringList performer; // the first row of the roles' table
    QString retest;
};

} // namespace

// Each case opens a real window on a fresh journal of three tests, and statisticsOf() triggers the
// statistics, reads the dialog while it is open and hands back what it showed. Expected figures
// can be worked out by hand from the totals written in init().
class StatisticsWindowTest : public QObject {
    Q_OBJECT

private:
    std::optional<JournalPlace> place_;
    QString path_;
    // Changed between one save and the next while the chooser stays the one made in openWindow():
    // the cases rely on the chooser using the path as it stands when a save asks for it.
    QString savedTo_;

    // QFETCH_GLOBAL declares a local variable, so this lets init() use the row's engine in several
    // places.
    static journal::Engine engine() {
        QFETCH_GLOBAL(journal::Engine, engine);
        return engine;
    }

    void openWindow(JournalWindow& window) {
        conductor::OpeningOptions options;
        options.passphraseWait = std::chrono::milliseconds(400);
        options.files = choosing(savedTo_);
        window.setOpeningOptions(options);
        window.show();
        window.activateWindow();
        // Typed keys and focus need an active window, and the window system activates it some time
        // after the request.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        DialogAnswers answers;
        answers.then([](QWidget* dialog) { typeAndEnter(dialog, "passphraseField", QString::fromUtf8(Passphrase)); });
        QVERIFY(window.openJournal(path_));
        window.activateWindow();
        // The passphrase dialog took the activation; it returns through the event loop, so it is
        // waited for and not checked once.
        QTRY_VERIFY(QApplication::activeWindow() == &window);
    }

    // Opens the statistics, saves them into each file given (the format by its extension), and closes them.
    Shown statisticsOf(JournalWindow& window, const QStringList& saved = {}) {
        Shown shown;
        DialogAnswers answers;
        answers.then([&](QWidget* view) {
            shown.summary = view->findChild<QLabel*>(QStringLiteral("statisticsSummary"))->text();
            const auto* roles = view->findChild<QTableWidget*>(QStringLiteral("roleFigures"));
            for (int column = 0; column < roles->columnCount(); ++column) {
                shown.performer << roles->item(0, column)->text();
            }
            shown.retest = view->findChild<QLabel*>(QStringLiteral("retestNote"))->text();
            for (const QString& file : saved) {
                // Set before the action is triggered, since the action asks the chooser for its
                // file at once.
                savedTo_ = file;
                view->findChild<QAction*>(file.endsWith(QStringLiteral(".pdf")) ? QStringLiteral("statisticsPdfAction")
                                                                                : QStringLiteral("statisticsCsvAction"))
                    ->trigger();
            }
            // Closes the dialog; without it trigger() would not return.
            QTest::keyClick(view, Qt::Key_Escape);
        });
        window.findChild<QAction*>(QStringLiteral("statisticsAction"))->trigger();
        // QVERIFY returns without a value, which a function returning Shown may not do; inside the
        // lambda it only marks the case failed, and shown is still returned.
        [&] { QVERIFY(answers.done()); }();
        return shown;
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // A journal location set in the environment of whoever runs the tests must not reach the
        // window.
        qunsetenv(journal::LocationVariable);
        // The expected figures have a decimal comma, so the locale cannot be left to the machine.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void initTestCase_data() { journal::testing::addEngineRows(); }

    void init() {
        if (const char* missing = journal::testing::missingServer(engine())) {
            if (serverRequired()) {
                QFAIL(missing);
            }
            QSKIP(missing);
        }
        place_.emplace(engine());
        QCOMPARE(place_->problem(), QString());
        path_ = place_->make();
        // Two complete tests and an unfinished one, which counts among the tests but adds nothing
        // to the figures. The first role has 20 and 5: mean 12.5, median 12.5, and deviation
        // √(7.5² + 7.5²) = 10.61, the sum of squares divided by n − 1 = 1.
        writeTests(path_, {
                              {"К-1", "Иванова", {2024, 3, 5}, 7, true, 545, {20, 15, 5, 5, 5, 5, 10, 5}},
                              {"К-2", "Петров", {2024, 3, 6}, 7, true, 600, {5, 5, 5, 5, 20, 15, 10, 5}},
                              {"Л-3", "Сидоров", {2024, 4, 1}, 3, false, 0},
                          });
        // Stored settings outlive a window, so they are emptied before each case.
        QSettings(QStringLiteral("VELT"), QStringLiteral("VELTJournal")).clear();
    }

    void statistics_describeTheTestsShownAndSaveAsTheCommandDoes() {
        JournalWindow window;
        openWindow(window);

        const QString csv = place_->file(QStringLiteral("Статистика.csv"));
        const QString pdf = place_->file(QStringLiteral("Статистика.pdf"));
        const Shown all = statisticsOf(window, {csv, pdf});
        QCOMPARE(all.summary, QStringLiteral("Все тесты журнала. Тестов: 3, из них завершенных: 2."));
        QCOMPARE(all.performer, (QStringList{"Исполнитель", "12,50", "10,61", "12,5"}));
        // The three codes all differ, so no one was tested again.
        QCOMPARE(all.retest, QStringLiteral("Повторно протестированных кодов меньше 10: повторяемость не оценена."));
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file opens with the UTF-8 byte order mark, parts its fields with semicolons, ends
        // lines with CRLF and sets a blank line between sections. Its median has two decimals,
        // "12,50", where the dialog shows "12,5".
        QVERIFY(written.readAll().startsWith("\xEF\xBB\xBFtests;complete\r\n3;2\r\n\r\nrole;mean;sd;median\r\n"
                                             "Исполнитель;12,50;10,61;12,50\r\n"));
        QFile report(pdf);
        QVERIFY(report.open(QIODevice::ReadOnly));
        // Only the signature every PDF begins with is checked, not the figures inside.
        QVERIFY(report.read(5) == "%PDF-");

        // The table narrowed to one code: the statistics are of its test only.
        auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filterField"));
        filter->setFocus();
        typeText(filter, QStringLiteral("К-1"));
        // Waited for, since the table need not have narrowed by the time the last key is sent.
        QTRY_COMPARE(window.findChild<QTableView*>(QStringLiteral("testTable"))->model()->rowCount(), 1);
        const Shown one = statisticsOf(window);
        QCOMPARE(one.summary, QStringLiteral("Тесты, показанные в таблице. Тестов: 1, из них завершенных: 1."));
        // A single value has a mean and a median but no deviation, as n − 1 is 0; the dialog shows
        // a dash.
        QCOMPARE(one.performer, (QStringList{"Исполнитель", "20,00", "—", "20,0"}));
    }

    // К-1's code replaced in the journal: the figures are of the two others, and the dialog says one was left out.
    void statistics_leaveOutATestThatFailedItsVerification() {
        // The earliest start picks К-1, of 5 March, without having to read its code from the
        // journal. This is done before the window opens, so the window meets the row already
        // changed.
        QCOMPARE(RawJournal(path_).run(
                     QStringLiteral("UPDATE tests SET code = ? WHERE started_at = (SELECT MIN(started_at) FROM tests)"),
                     {QByteArray(48, 'Z')}),
                 QString());
        JournalWindow window;
        openWindow(window);
        const Shown shown = statisticsOf(window);
        QCOMPARE(shown.summary, QStringLiteral("Все тесты журнала. Тестов: 2, из них завершенных: 1. Не прошли "
                                               "проверку и потому не в статистике: 1 тест."));
        // К-2 is the only complete test left, so its 5 is both mean and median.
        QCOMPARE(shown.performer, (QStringList{"Исполнитель", "5,00", "—", "5,0"}));
    }
};

QTEST_MAIN(StatisticsWindowTest)
#include "StatisticsWindowTest.moc"
