// SPDX-License-Identifier: GPL-3.0-or-later
// The window's norms dialog driven as a conductor drives it, over a journal file and a journal on the server:
// a set made of the journal's tests, refused under a name used twice, written to a CSV file and brought back, made
// the default and deleted; observers' norms beside with a default of their own; and the test view showing a test's
// ranks and bands against the default set.

#include "conductor/window/NormsDialog.h"
#include "conductor/core/JournalNorms.h"
#include "conductor/window/ReportActions.h"
#include "conductor/window/TestView.h"
#include "journal/AuditLog.h"
#include "journal/NormSets.h"
#include "tests/conductor/window/ChosenFiles.h"
#include "tests/support/EngineRows.h"
#include "tests/support/JournalFixtures.h"
#include "tests/support/WrittenTests.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using conductor::NormsDialog;
using journal::testing::JournalPlace;
using journal::testing::Passphrase;

namespace {

// Thirty tests whose eight totals differ yet still sum to 70: i % 4 points move from role (i + 5)
// % 8 to role i % 8, and these two indices never coincide. For i = 3, role 3 rises from 9 to 12
// and role 0 falls from 9 to 6; for i = 4 nothing moves. Totals stay between 6 and 12, so none
// goes negative. The count of 30 is what the expected rows and the test view's heading repeat.
std::vector<journal::testing::WrittenTest> group() {
    std::vector<journal::testing::WrittenTest> tests;
    for (int i = 1; i <= 30; ++i) {
        questionnaire::RoleScores totals{9, 9, 9, 9, 9, 9, 8, 8};
        totals[static_cast<std::size_t>(i % 8)] += i % 4;
        totals[static_cast<std::size_t>((i + 5) % 8)] -= i % 4;
        tests.push_back({.code = "Г-" + std::to_string(i), .surname = "Фамилия", .totals = totals});
    }
    return tests;
}

// Each character travels as the text of its key event, so Cyrillic letters need no key code of
// their own. The text is added to what the field already holds: clear the field first when a new
// name is to replace an old one.
void typeInto(QWidget* field, const QString& text) {
    field->setFocus();
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

// Every case runs once for each engine row, on a fresh journal that init() fills with group(). The
// cases press the dialog's buttons by object name and then read back its note and its table, so
// the object names and the Russian texts are part of what is tested.
class NormsDialogTest : public QObject {
    Q_OBJECT

private:
    // Optional because the engine is known only once a row is running; emplacing it in init() also
    // destroys the place of the case before.
    std::optional<JournalPlace> place_;
    QString path_;
    QTemporaryDir files_;
    // The one path the file chooser is built on, for export and import alike: that is how the
    // import finds the file the export has just written.
    QString savedTo_;

    conductor::FileChooser chooser() const { return windowtest::choosing(savedTo_); }

    // QVERIFY needs a function returning void, and it leaves only this helper: when the button is
    // missing the case is marked failed, but its next line still runs.
    static void click(NormsDialog& dialog, const char* name) {
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static QString note(NormsDialog& dialog) { return dialog.findChild<QLabel*>(QStringLiteral("normsNote"))->text(); }

    // The table's first three columns, one string for each row in the order shown: the default's
    // mark, the name, and the number of tests or the words for a set read from a file.
    // "да|Весна|30" is a default set made of 30 tests; a set that is not the default starts with
    // the bare bar.
    static QStringList rowsOf(NormsDialog& dialog) {
        auto* sets = dialog.findChild<QTableWidget*>(QStringLiteral("normSets"));
        QStringList rows;
        for (int row = 0; row < sets->rowCount(); ++row) {
            rows << sets->item(row, 0)->text() + QLatin1Char('|') + sets->item(row, 1)->text() + QLatin1Char('|') +
                        sets->item(row, 2)->text();
        }
        return rows;
    }

private Q_SLOTS:
    void initTestCase_data() { journal::testing::addEngineRows(); }

    // A server that is missing skips the case, unless the run requires one, when it fails instead.
    // Both end init() before the place is made, and the case itself is then not run.
    void init() {
        QFETCH_GLOBAL(journal::Engine, engine);
        if (const char* missing = journal::testing::missingServer(engine)) {
            if (journal::testing::serverRequired()) {
                QFAIL(missing);
            }
            QSKIP(missing);
        }
        place_.emplace(engine);
        // Checked before make(), so that a place that could not be set up is reported with its own
        // message and not as a later failure to write.
        QCOMPARE(place_->problem(), QString());
        path_ = place_->make();
        QCOMPARE(journal::testing::writeTests(path_, group()), QString());
        savedTo_ = files_.filePath(QStringLiteral("нормы.csv"));
    }

    void setsAreMadeExportedBroughtBackChosenAndDeleted() {
        const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
        NormsDialog dialog(*reader, chooser(), {}, nullptr);
        dialog.show();
        QCOMPARE(rowsOf(dialog), QStringList());

        // Pressed with the name still empty: the dialog asks for one and creates nothing.
        click(dialog, "createNorms");
        QCOMPARE(note(dialog), QStringLiteral("Впишите название набора норм."));
        typeInto(dialog.findChild<QLineEdit*>(QStringLiteral("normsName")), QStringLiteral("Весна"));
        click(dialog, "createNorms");
        QCOMPARE(note(dialog), QStringLiteral("Набор норм «Весна» создан."));
        // The first set made becomes the default without being chosen.
        QCOMPARE(rowsOf(dialog), QStringList{QStringLiteral("да|Весна|30")});
        // The field still holds «Весна», so this press asks for the same name again and must be
        // refused.
        click(dialog, "createNorms");
        QVERIFY2(note(dialog).contains(QStringLiteral("уже есть")), qPrintable(note(dialog)));

        auto* sets = dialog.findChild<QTableWidget*>(QStringLiteral("normSets"));
        sets->selectRow(0);
        click(dialog, "exportNorms");
        QCOMPARE(note(dialog), QStringLiteral("Записано: %1").arg(savedTo_));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("normsName"));
        // The import takes the new set's name from the same field, so the old name has to go
        // first; «Весна» would be a name already used.
        name->clear();
        typeInto(name, QStringLiteral("Копия"));
        click(dialog, "importNorms");
        QCOMPARE(note(dialog), QStringLiteral("Ранги из файла сохранены как набор «Копия»."));
        // The imported set does not take the default from «Весна», and it shows its origin where a
        // made set shows its number of tests.
        QCOMPARE(rowsOf(dialog), (QStringList{QStringLiteral("да|Весна|30"), QStringLiteral("|Копия|из файла")}));

        sets->selectRow(1);
        click(dialog, "defaultNorms");
        QCOMPARE(rowsOf(dialog), (QStringList{QStringLiteral("|Весна|30"), QStringLiteral("да|Копия|из файла")}));
        // Row 0 is «Весна», which has just lost the default; deleting it must leave the mark on
        // «Копия».
        sets->selectRow(0);
        click(dialog, "deleteNorms");
        QCOMPARE(rowsOf(dialog), QStringList{QStringLiteral("да|Копия|из файла")});
        // Read from the journal itself, so the default is known to be stored and not merely shown
        // in the table.
        QCOMPARE(journal::NormSets::readDefault(*reader, questionnaire::Perspective::Self)->entry.name,
                 QStringLiteral("Копия"));

        // Each change is the audit's, after the approval of the station that wrote the group.
        const journal::AuditReading audit = journal::AuditLog::read(*reader);
        // Checked before the actions are compared, so that a broken audit fails with its own
        // problem and not as a differing list.
        QVERIFY2(audit.intact(), qPrintable(audit.problem));
        QStringList actions;
        for (const journal::AuditEntry& entry : audit.entries) {
            actions << entry.action;
        }
        // An import is recorded as the creation of a set, hence the second CreateNormSet. The two
        // refused presses and the export leave no entry, since they change nothing in the journal.
        QCOMPARE(actions, (QStringList{journal::audit::ApproveStation, journal::audit::CreateNormSet,
                                       journal::audit::CreateNormSet, journal::audit::DefaultNormSet,
                                       journal::audit::DeleteNormSet}));
    }

    // Observers' assessments make norms of their own kind, each assessment counted, with a default of their own.
    void observersNormsAreMadeOfTheAssessmentsAndHaveTheirOwnDefault() {
        std::vector<journal::testing::WrittenTest> assessments = group();
        for (std::size_t i = 0; i < assessments.size(); ++i) {
            // Half the assessments share the code Г-1, the other half have none, and all are of
            // Г-2. A count by observer or by person assessed would fall far below 30, so the 30
            // expected below shows that each assessment counts.
            assessments[i].code = i % 2 == 0 ? "Г-1" : "";
            assessments[i].surname = "";
            assessments[i].assessedCode = "Г-2";
        }
        // Added to the 30 tests from init(), so the journal now holds 30 of each kind; a set that
        // mixed them would show 60.
        QCOMPARE(journal::testing::writeTests(path_, assessments), QString());
        const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
        NormsDialog dialog(*reader, chooser(), {}, nullptr);
        dialog.show();
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("normsName"));
        typeInto(name, QStringLiteral("Сами"));
        click(dialog, "createNorms");
        auto* kind = dialog.findChild<QComboBox*>(QStringLiteral("normsKind"));
        QVERIFY(kind != nullptr);
        // The first set was made under the kind the dialog opens with; from here on the created
        // sets are of observers' assessments.
        kind->setCurrentIndex(kind->findText(QStringLiteral("оценки наблюдателей")));
        for (const char* set : {"Коллеги", "Коллеги-2"}) {
            name->clear();
            typeInto(name, QString::fromUtf8(set));
            click(dialog, "createNorms");
        }
        // Two rows carry the mark, one for each kind: «Коллеги» became the observers' default as
        // the first of its kind, although «Сами» was a default already, and «Коллеги-2» came too
        // late for it.
        QCOMPARE(rowsOf(dialog), (QStringList{QStringLiteral("да|Коллеги|30"), QStringLiteral("|Коллеги-2|30"),
                                              QStringLiteral("да|Сами|30")}));
        auto* sets = dialog.findChild<QTableWidget*>(QStringLiteral("normSets"));
        QCOMPARE(sets->item(0, 6)->text(), QStringLiteral("оценки наблюдателей"));
        QCOMPARE(sets->item(2, 6)->text(), QStringLiteral("самооценки"));
        sets->selectRow(1);
        click(dialog, "defaultNorms");
        QCOMPARE(note(dialog), QStringLiteral("По набору «Коллеги-2» теперь читаются оценки наблюдателей в отчетах и "
                                              "выгрузках."));
        // The mark moves from «Коллеги» to «Коллеги-2» and «Сами» keeps its own: choosing a
        // default touches only sets of the same kind.
        QCOMPARE(rowsOf(dialog), (QStringList{QStringLiteral("|Коллеги|30"), QStringLiteral("да|Коллеги-2|30"),
                                              QStringLiteral("да|Сами|30")}));
    }

    void theTestViewShowsEachRolesRankAndBand() {
        const auto reader = journal::JournalReader::open(path_, journal::SecretPassphrase(Passphrase));
        // Made without the dialog; as the first set of a fresh journal it is also the default that
        // the view is given below.
        QCOMPARE(conductor::createNormsFromTests(*reader, QStringLiteral("Весна"), {}, {}),
                 conductor::NormsMaking(conductor::NormsCreation::Created));
        conductor::JournalReportActions reports;
        const journal::StoredTest test = reader->tests({}, true).front();
        {
            // Without norms the view has no reading label at all, rather than an empty one. The
            // braces destroy this view before the second is made.
            conductor::TestView plain(test, reports, chooser(), nullptr);
            QCOMPARE(plain.findChild<QLabel*>(QStringLiteral("normsReading")), nullptr);
        }
        conductor::TestView view(test, reports, chooser(), nullptr,
                                 conductor::defaultNorms(*reader, questionnaire::Perspective::Self));
        view.show();
        auto* reading = view.findChild<QLabel*>(QStringLiteral("normsReading"));
        QVERIFY(reading != nullptr);
        QVERIFY2(reading->text().startsWith(QStringLiteral("Нормы «Весна», 30 тестов, все даты:")),
                 qPrintable(reading->text()));
        QVERIFY2(reading->text().contains(QStringLiteral(", PR ")), qPrintable(reading->text()));
        // Eight line breaks make nine lines: the heading with the set's name, then one line for
        // each of the eight roles.
        QCOMPARE(reading->text().count(QLatin1Char('\n')), 8);
    }
};

QTEST_MAIN(NormsDialogTest)
#include "NormsDialogTest.moc"
