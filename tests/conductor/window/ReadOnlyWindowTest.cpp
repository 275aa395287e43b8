// SPDX-License-Identifier: GPL-3.0-or-later
// The conductor's window on a journal it may not change: a journal on a file system mounted read-only is
// shown with a note that says so, and what would change it is disabled; on a writable one neither.

#include "conductor/window/JournalWindow.h"
#include "tests/conductor/window/DialogAnswers.h"
#include "tests/conductor/window/WindowJournals.h"
#include "tests/support/ScratchMount.h"

#include <QAction>
#include <QLabel>
#include <QStandardPaths>
#include <QTableView>

using namespace conductor;
using namespace windowtest;

// One body serves both mounts: the journal is made while the mount is writable, the mount is
// turned read-only in one row, and the window then opens it. The same checks run with readOnly as
// the expected value, so the writable row proves that the actions are not simply disabled
// everywhere.
class ReadOnlyWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keeps what the window stores in standard locations apart from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void changes_areDisabledAndSaidImpossibleOnlyWhereTheJournalCannotBeWritten_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addRow("on a read-only mount") << true;
        QTest::addRow("on a writable mount") << false;
    }
    void changes_areDisabledAndSaidImpossibleOnlyWhereTheJournalCannotBeWritten() {
        QFETCH(bool, readOnly);
        journal::testing::ScratchMount mount(QStringLiteral("4m"));
        if (!mount.mounted()) {
            QSKIP("mounting a small file system needs root");
        }
        const QString path = mount.path(QStringLiteral("journal.sqlite"));
        makeJournal(path);
        writeTests(path, {{"К-1", "Иванова", {2024, 3, 5}}, {"К-2", "Петров", {2024, 3, 6}}});
        // Only after the journal is made and filled: on a read-only mount neither could be
        // written.
        if (readOnly) {
            QVERIFY(mount.remount(QStringLiteral("ro")));
        }

        JournalWindow window;
        OpeningOptions options;
        options.passphraseWait = std::chrono::milliseconds(100);
        window.setOpeningOptions(options);
        window.show();
        DialogAnswers answers;
        // Queued before openJournal(), which asks for the passphrase and returns only when the
        // dialog is over; an answer queued later would come too late.
        answers.then([](QWidget* dialog) { typeAndEnter(dialog, "passphraseField", QString::fromUtf8(Passphrase)); });
        QVERIFY(window.openJournal(path));
        auto* table = window.findChild<QTableView*>(QStringLiteral("testTable"));
        QCOMPARE(table->model()->rowCount(), 2);
        // With every row selected, an action found disabled below is disabled by the journal and
        // not by an empty selection.
        table->selectAll();

        auto* note = window.findChild<QLabel*>(QStringLiteral("readOnlyNote"));
        QVERIFY(note != nullptr);
        // isVisible() is true only for a widget whose window is shown too, hence the show() above.
        QCOMPARE(note->isVisible(), readOnly);
        if (readOnly) {
            QVERIFY2(note->text().contains(QStringLiteral("носитель журнала подключен только для чтения")),
                     qPrintable(note->text()));
            QVERIFY(note->text().contains(QStringLiteral("нельзя")));
        }
        for (const char* name : {"deleteAction", "removeSurnameAction", "assignTeamAction", "changePassphraseAction"}) {
            // On the read-only mount each of these must be disabled, on the writable one enabled;
            // the name is the message, to tell which action failed.
            QVERIFY2(window.findChild<QAction*>(QLatin1String(name))->isEnabled() != readOnly, name);
        }
        // These only read the journal or write elsewhere, so they stay enabled in both rows.
        for (const char* name : {"exportAction", "openTestAction", "pdfReportAction", "teamReportAction"}) {
            QVERIFY2(window.findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
        }
    }
};

QTEST_MAIN(ReadOnlyWindowTest)
#include "ReadOnlyWindowTest.moc"
