// SPDX-License-Identifier: GPL-3.0-or-later
// The window's invitations dialog driven as a conductor drives it, over a journal file and a journal on the server:
// invitations made for a code and for an observer, listed with their state, their links shown and saved as a CSV,
// one withdrawn after the confirmation and read back so from the journal; what cannot be made said; and a journal
// opened read-only only listed.

#include "conductor/window/InvitationsDialog.h"
#include "common/SettingsKeys.h"
#include "journal/AuditLog.h"
#include "journal/Invitations.h"
#include "tests/conductor/window/ChosenFiles.h"
#include "tests/conductor/window/DialogAnswers.h"
#include "tests/conductor/window/WindowJournals.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <optional>

using conductor::InvitationsDialog;
using namespace windowtest;

namespace {

// Kept without a closing slash. The tests type the address with one and expect the links to begin
// with this address, a slash and a #, and the remembered address to have no slash at the end.
const QString Page = QStringLiteral("https://test.example.org");

// Presses a button by its object name and fails when it is missing or disabled, the name being the
// failure's message. A failed check here returns from this helper; the calling test runs on to its
// own checks.
void click(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
    QVERIFY(button != nullptr);
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces a field's content the way a user would. The old text is deleted by a key of its own, so
// that an empty text leaves the field empty, and the new one goes through typeText because the
// codes are Cyrillic.
void retype(QWidget& dialog, const char* name, const QString& text) {
    auto* field = dialog.findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY(field != nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

QString note(QWidget& dialog) {
    return dialog.findChild<QLabel*>(QStringLiteral("invitationsNote"))->text();
}

// Kind, code, assessed code and state of each listed invitation.
QStringList rowsOf(QWidget& dialog) {
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("invitationList"));
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        QStringList cells;
        // The columns compared leave out 0, 4 and 5. A self-assessment for К-1 reads
        // "самооценка|К-1||не открыто", the empty third cell standing for nobody assessed.
        for (const int column : {1, 2, 3, 6}) {
            cells << list->item(row, column)->text();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Each test opens its own reader on the journal init() made, builds a dialog over it and works the
// dialog's fields and buttons by object name. What came of it is read in three places: the note
// label, the list, and the journal itself through the same reader. The tests run once for each
// journal engine.
class InvitationsDialogTest : public QObject {
    Q_OBJECT

private:
    // Filled in init(), where the engine of the current run is known. Filling it again destroys
    // the place of the test before, so no test sees another's invitations.
    std::optional<JournalPlace> place_;
    QString path_;
    QTemporaryDir files_;
    // The chooser keeps a reference to this name, so it has to be a member that outlives the
    // dialogs given the chooser.
    QString savedTo_;

    conductor::FileChooser chooser() const { return windowtest::choosing(savedTo_); }

    // Creates invitations for the code К-1, with the assessed code left as the dialog has it. The
    // slash added to the address exercises the dialog's tidying of it, which the checks on links
    // and on the remembered address rely on.
    void makeSelfInvitations(InvitationsDialog& dialog, int count) {
        retype(dialog, "invitationCode", QStringLiteral("К-1"));
        retype(dialog, "invitationPage", Page + QStringLiteral("/"));
        dialog.findChild<QSpinBox*>(QStringLiteral("invitationCount"))->setValue(count);
        click(dialog, "createInvitations");
    }

private Q_SLOTS:
    void initTestCase_data() { journal::testing::addEngineRows(); }
    // Test mode moves Qt's standard folders to places of their own, so that the user's settings
    // are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QFETCH_GLOBAL(journal::Engine, engine);
        // A run over an engine that cannot be reached here is skipped, unless the server is
        // declared required: then it fails, so that a missing server does not pass unnoticed.
        if (const char* missing = journal::testing::missingServer(engine)) {
            if (serverRequired()) {
                QFAIL(missing);
            }
            QSKIP(missing);
        }
        place_.emplace(engine);
        QCOMPARE(place_->problem(), QString());
        path_ = place_->make();
        savedTo_ = files_.filePath(QStringLiteral("приглашения.csv"));
        // The address used last is remembered between dialogs; it is removed so that a test starts
        // without the one an earlier test typed.
        settings::conductor().remove(settings::InvitationPageKey);
    }

    void invitationsAreMadeListedSavedAndWithdrawn() {
        const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
        InvitationsDialog dialog(*reader, chooser(), nullptr);
        dialog.show();
        QCOMPARE(rowsOf(dialog), QStringList());
        // Nothing has been made in this dialog yet, so there are no links to save.
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("saveInvitationsCsv"))->isEnabled());

        makeSelfInvitations(dialog, 2);
        QVERIFY2(note(dialog).startsWith(QStringLiteral("Создано приглашений: 2.")), qPrintable(note(dialog)));
        const QStringList links =
            dialog.findChild<QPlainTextEdit*>(QStringLiteral("invitationLinks"))->toPlainText().split('\n');
        QCOMPARE(links.size(), 2);
        for (const QString& link : links) {
            // The invitation follows the # and has 43 characters; the 2 counts the slash and the #
            // between the address and it.
            QVERIFY2(link.startsWith(Page + QStringLiteral("/#")) && link.size() == Page.size() + 2 + 43,
                     qPrintable(link));
        }
        QCOMPARE(rowsOf(dialog), (QStringList{QStringLiteral("самооценка|К-1||не открыто"),
                                              QStringLiteral("самооценка|К-1||не открыто")}));

        // An observer's invitation: the person's own code is emptied and the assessed code filled
        // in, so К-1 moves from the second cell of the row to the third.
        retype(dialog, "invitationCode", QString());
        retype(dialog, "invitationAssessed", QStringLiteral("К-1"));
        dialog.findChild<QSpinBox*>(QStringLiteral("invitationCount"))->setValue(1);
        click(dialog, "createInvitations");
        QCOMPARE(rowsOf(dialog).last(), QStringLiteral("наблюдатель||К-1|не открыто"));
        click(dialog, "saveInvitationsCsv");
        QCOMPARE(note(dialog), QStringLiteral("Записано: %1").arg(savedTo_));
        QFile csv(savedTo_);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The file holds the invitations made last, not the whole list: a heading and the third
        // invitation alone, although three are listed. Its code column carries the assessed
        // person's code.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("id,code,link"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("3,К-1,%1/#").arg(Page)), qPrintable(lines[1]));

        auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("invitationList"));
        list->selectRow(0);
        // The answer is queued before the click, since the confirmation is modal and the click
        // does not return until it is closed.
        DialogAnswers answers;
        answers.then([](QWidget* box) { clickButton(box, QMessageBox::Yes); });
        click(dialog, "withdrawInvitations");
        // DialogAnswers takes a handler out of its queue before running it, so done() shows that
        // the question came up. The note waited for next shows that the withdrawal went through.
        QTRY_VERIFY(answers.done());
        QTRY_COMPARE(note(dialog), QStringLiteral("Отозвано приглашений: 1."));
        QCOMPARE(rowsOf(dialog)[0], QStringLiteral("самооценка|К-1||отозвано"));
        QCOMPARE(rowsOf(dialog)[1], QStringLiteral("самооценка|К-1||не открыто"));
        QStringList stored;
        // Read from the journal rather than from the table, so that a row repainted without being
        // stored would be found out. The two others have to remain new.
        for (const journal::ListedInvitation& invitation : journal::Invitations::list(*reader)) {
            stored << invitation.state;
        }
        QCOMPARE(stored,
                 (QStringList{journal::invitation::Withdrawn, journal::invitation::New, journal::invitation::New}));

        // Once withdrawn, it is not offered again.
        list->selectRow(0);
        // No answer is queued this time: the dialog has to reply in its note without asking for a
        // confirmation.
        click(dialog, "withdrawInvitations");
        QVERIFY2(note(dialog).startsWith(QStringLiteral("Выберите в списке приглашения")), qPrintable(note(dialog)));

        const journal::AuditReading audit = journal::AuditLog::read(*reader);
        QVERIFY2(audit.intact(), qPrintable(audit.problem));
        QStringList actions;
        for (const journal::AuditEntry& entry : audit.entries) {
            actions << entry.action;
        }
        // Making two invitations at once is one entry, and the refused second withdrawal leaves
        // none: three entries in all.
        QCOMPARE(actions, (QStringList{journal::audit::CreateInvitations, journal::audit::CreateInvitations,
                                       journal::audit::WithdrawInvitation}));
    }

    // The page's address is the program's: the next dialog offers the one used last.
    void thePageUsedLastIsOfferedNextTime() {
        const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
        {
            // The first dialog is destroyed at the end of this block, so the second can know the
            // address only from what was stored.
            InvitationsDialog dialog(*reader, chooser(), nullptr);
            makeSelfInvitations(dialog, 1);
        }
        InvitationsDialog next(*reader, chooser(), nullptr);
        QCOMPARE(next.findChild<QLineEdit*>(QStringLiteral("invitationPage"))->text(), Page);
    }

    void whatCannotBeMadeIsSaidAndNothingMade_data() {
        // In each row one thing is wrong: no code, no address, or an address that already has a #.
        // The assessed code stays empty throughout, so the first row names nobody at all.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("told");
        QTest::addRow("no code") << QString() << Page
                                 << QStringLiteral("Впишите код обследуемого или, для наблюдателя, код того, кого он "
                                                   "оценивает.");
        QTest::addRow("no page") << QStringLiteral("К-1") << QString()
                                 << QStringLiteral("Адрес страницы теста: нужен адрес страницы теста, https://… "
                                                   "(http:// только для проверки).");
        QTest::addRow("a page with #") << QStringLiteral("К-1") << QStringLiteral("https://a.example.org/#x")
                                       << QStringLiteral("Адрес страницы теста: адрес без #: приглашение "
                                                         "добавляется после него.");
    }
    void whatCannotBeMadeIsSaidAndNothingMade() {
        QFETCH(QString, code);
        QFETCH(QString, page);
        QFETCH(QString, told);
        const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
        InvitationsDialog dialog(*reader, chooser(), nullptr);
        retype(dialog, "invitationCode", code);
        retype(dialog, "invitationPage", page);
        click(dialog, "createInvitations");
        QCOMPARE(note(dialog), told);
        // The message alone is not enough: the journal has to hold no invitation after the
        // refusal.
        QCOMPARE(journal::Invitations::list(*reader).size(), std::size_t{0});
    }

    void aReadOnlyJournalIsOnlyListed() {
        {
            // The invitation is made through a writable reader that is closed before the journal
            // is opened read-only. With no assessed code in the request it is listed as a
            // self-assessment.
            const auto writable = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
            journal::InvitationRequest request;
            request.code = QStringLiteral("К-1");
            request.expiresAt = QDateTime::currentDateTime().addDays(1);
            QCOMPARE(journal::Invitations::create(*writable, request, 1).size(), std::size_t{1});
        }
        const auto reader =
            journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase), journal::ReadAccess::ReadOnly);
        InvitationsDialog dialog(*reader, chooser(), nullptr);
        dialog.show();
        QCOMPARE(rowsOf(dialog), QStringList{QStringLiteral("самооценка|К-1||не открыто")});
        // The list still shows its row, while both buttons that would write and the three text
        // fields are disabled, and the note says why.
        for (const char* name : {"createInvitations", "withdrawInvitations"}) {
            QVERIFY2(!dialog.findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
        }
        for (const char* name : {"invitationCode", "invitationAssessed", "invitationPage"}) {
            QVERIFY2(!dialog.findChild<QLineEdit*>(QLatin1String(name))->isEnabled(), name);
        }
        QVERIFY2(note(dialog).startsWith(QStringLiteral("Только чтение: ")), qPrintable(note(dialog)));
        QVERIFY2(note(dialog).contains(QStringLiteral("Создавать и отзывать приглашения нельзя")),
                 qPrintable(note(dialog)));
    }

    // Every control is named for a screen reader, and each field and button has a key of its own.
    void everyControlHasAnAccessibleName() {
        const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
        InvitationsDialog dialog(*reader, chooser(), nullptr);
        // What Tab can reach needs a name, since a screen reader speaks it on arrival.
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            // A spin box's own line edit is named by its box.
            if ((control->focusPolicy() & Qt::TabFocus) != 0 && !control->parent()->inherits("QAbstractSpinBox")) {
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            }
        }
        // Collects the Alt keys of labels and buttons together, because a label's key moves to its
        // buddy and would clash with a button's. A label without a key adds an empty sequence and
        // fails below; a button without one is passed over.
        QList<QKeySequence> keys;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // The note is a message and leads to no field, so it is excused from having a buddy
            // and a key.
            if (label->objectName() != QStringLiteral("invitationsNote")) {
                QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
                keys << QKeySequence::mnemonic(label->text());
            }
        }
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (const QKeySequence key = QKeySequence::mnemonic(button->text()); !key.isEmpty()) {
                keys << key;
            }
        }
        for (const QKeySequence& key : keys) {
            QVERIFY2(!key.isEmpty() && keys.count(key) == 1, qPrintable(key.toString()));
        }
    }
};

QTEST_MAIN(InvitationsDialogTest)
#include "InvitationsDialogTest.moc"
