// SPDX-License-Identifier: GPL-3.0-or-later
// The team command on a real journal written through the station's writer: the report read back as CSV and
// through pdftotext, and the errors a conductor can run into.

#include "common/Utf8Text.h"
#include "content/Questionnaire.h"
#include "journal/JournalReader.h"
#include "journal/TeamNames.h"
#include "tests/conductor/CommandRuns.h"
#include "tests/conductor/ReportFiles.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace journal;
using namespace journal::testing;
using namespace reports::testing;

namespace {

// Five codes. А-1 was tested twice: his first test preferred Исполнитель and Председатель, his latest prefers
// Разведчик and Оценщик, and only the latest counts. Разведчик is preferred by all four who finished, so it is
// crowded; Исполнитель, Председатель, Формирователь and Мыслитель are gaps. Д-5 never finished. Б-2 and В-3 are
// the team «Склад».
class TeamJournal : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.make();
        // The writer stays open through the whole of SetUp, so what it was given has to be flushed
        // before a reader opens the same journal.
        StationJournal writer(path, station());
        writeWholeTest(
            writer, {.code = "А-1", .surname = "Фамилия", .date = {2024, 3, 1}, .totals = {20, 15, 5, 5, 5, 5, 10, 5}});
        // The same code again, eight days later, with the high totals moved to other roles. If the
        // report took the first test or merged the two, Исполнитель and Председатель would no
        // longer be gaps.
        writeWholeTest(
            writer, {.code = "А-1", .surname = "Фамилия", .date = {2024, 3, 9}, .totals = {5, 5, 5, 5, 20, 15, 10, 5}});
        writeWholeTest(
            writer, {.code = "Б-2", .surname = "Фамилия", .date = {2024, 3, 2}, .totals = {5, 5, 5, 5, 20, 5, 15, 10}});
        // The preferred roles here are those with the two highest totals, 18 and 15. The 12 for
        // Коллективист is above the other fives and still must not count as a preference.
        writeWholeTest(
            writer, {.code = "В-3", .surname = "Фамилия", .date = {2024, 3, 3}, .totals = {5, 5, 5, 5, 18, 5, 12, 15}});
        // A code that begins with a plus sign, which a spreadsheet could take for a formula. The
        // CSV test relies on it.
        writeWholeTest(
            writer, {.code = "+7", .surname = "Фамилия", .date = {2024, 3, 4}, .totals = {5, 5, 5, 5, 16, 5, 5, 24}});
        writeWholeTest(writer, {.code = "Д-5", .surname = "Незавершенный", .topics = 3, .finish = false});
        // A failed check ends SetUp before the journal is read, so a writing error is reported as
        // such and not as missing tests later.
        ASSERT_TRUE(writer.flush());
        ASSERT_EQ(writer.failure(), QString());
        approveStations(path);

        // Assigning a team needs the ids of the stored tests, which the writer's calls above do
        // not hand over. Both codes have a single test, so two ids are expected.
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, journal::SecretPassphrase(Passphrase));
        QStringList store;
        for (const StoredTest& test : reader->tests()) {
            if (test.code == QStringLiteral("Б-2") || test.code == QStringLiteral("В-3")) {
                store << test.id;
            }
        }
        ASSERT_EQ(TeamNames::assign(*reader, store, QStringLiteral("Склад")), 2);
    }
    // The choice is passed on unchecked, so the error test can also hand over both ways of
    // choosing or neither.
    Outcome team(const QStringList& choice, const QString& format, const QString& output) const {
        return veltJournal(
            withJournal(path, QStringList{QStringLiteral("team")} + choice +
                                  QStringList{QStringLiteral("--format"), format, QStringLiteral("--output"), output}));
    }
    // The option is repeated before every name, as the command expects, and a name given twice
    // stays twice. Dropping repeats is left to the command, which two tests depend on.
    static QStringList codes(std::initializer_list<const char*> names) {
        QStringList arguments;
        for (const char* name : names) {
            arguments << QStringLiteral("--code") << QString::fromUtf8(name);
        }
        return arguments;
    }

    JournalFolder folder;
    QString path;
};

TEST_F(TeamJournal, TheCsvGivesEachRoleItsMembersCountingTheLatestCompleteTestOfACode) {
    const QString file = folder.path(QStringLiteral("team.csv"));
    // А-1 is named twice and must still be counted once: Разведчик has 4 members, not 5. The codes
    // in a role's row follow the order of the command line.
    const Outcome made = team(codes({"А-1", "Б-2", "В-3", "+7", "А-1"}), QStringLiteral("csv"), file);
    ASSERT_EQ(made.exitCode, 0) << made.error.toStdString();
    const std::vector<Row> rows = readCsv(file, QLatin1Char(';'));
    const std::vector<Row> expected = {
        {"Роль", "Предпочитают", "Код 1", "Код 2", "Код 3", "Код 4"},
        {"Исполнитель", "0", "", "", "", ""},
        {"Председатель", "0", "", "", "", ""},
        {"Формирователь", "0", "", "", "", ""},
        {"Мыслитель", "0", "", "", "", ""},
        {"Разведчик", "4", "А-1", "Б-2", "В-3", "'+7"},
        {"Оценщик", "1", "А-1", "", "", ""},
        {"Коллективист", "1", "Б-2", "", "", ""},
        {"Доводчик", "2", "В-3", "'+7", "", ""},
    };
    // The rows are padded with empty fields to the width of the header. The apostrophe before +7
    // makes a spreadsheet keep the code as text.
    EXPECT_EQ(rows, expected);

    // Chosen by the team's name: the two tests given it.
    const Outcome byName = team({QStringLiteral("--team"), QStringLiteral("Склад")}, QStringLiteral("csv"), file);
    ASSERT_EQ(byName.exitCode, 0) << byName.error.toStdString();
    const std::vector<Row> store = readCsv(file, QLatin1Char(';'));
    // The header and eight roles, so a role's number is also the index of its row. With two
    // members the rows are two code columns wide instead of four.
    ASSERT_EQ(store.size(), 9u);
    EXPECT_EQ(store[5], (Row{"Разведчик", "2", "Б-2", "В-3"}));
    EXPECT_EQ(store[7], (Row{"Коллективист", "1", "Б-2", ""}));
    EXPECT_EQ(store[8], (Row{"Доводчик", "1", "В-3", ""}));
}

TEST_F(TeamJournal, ThePdfSaysTheGapsAndTheCrowdedRoleInWordsOnNumberedA4PagesInEmbeddedFonts) {
    const QString file = folder.path(QStringLiteral("team.pdf"));
    const Outcome made = team(codes({"А-1", "Б-2", "В-3", "+7"}), QStringLiteral("pdf"), file);
    ASSERT_EQ(made.exitCode, 0) << made.error.toStdString();
    // The phrases sought below run across table cells and line ends, so they are written with
    // single spaces, as the extracted text has them.
    const QString report = pdfText(file);
    for (const char* shown :
         {"Роли в команде", "Участников: 4", "Охвачено ролей: 4 из 8.", "Сколько участников предпочитают каждую роль",
          "Никто не предпочитает роль «Исполнитель».", "Никто не предпочитает роль «Председатель (или координатор)».",
          "Никто не предпочитает роль «Формирователь».", "Никто не предпочитает роль «Мыслитель (Генератор идей)».",
          "Роль «Разведчик (Исследователь ресурсов)» предпочитают 4 из 4.",
          // The matrix: the codes with their totals, the preferred ones marked.
          "А-1 5 5 5 5 20 • 15 • 10 5", "Б-2 5 5 5 5 20 • 5 15 • 10", "В-3 5 5 5 5 18 • 5 12 15 •",
          "+7 5 5 5 5 16 • 5 5 24 •", "Предпочитают 0 0 0 0 4 1 1 2"}) {
        EXPECT_TRUE(report.contains(QString::fromUtf8(shown))) << shown;
    }
    EXPECT_FALSE(report.contains(QStringLiteral("Д-5")));
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        // All eight short names have to appear, because the matrix and the counts list the covered
        // roles as well as the gaps.
        EXPECT_TRUE(report.contains(fromUtf8(questionnaire::roleShortName(role)))) << role;
        // Only the gaps are described.
        const bool gap = role <= 4;
        for (const std::string_view line : questionnaire::roleDescription(role)) {
            // The comparison works both ways: a gap's lines must be there, and those of roles 5 to
            // 8 must not. The line is simplified first because its spacing may differ from that of
            // the extracted text.
            EXPECT_EQ(report.contains(fromUtf8(line).simplified()), gap) << line;
        }
    }

    const int pages = pdfPages(file);
    // With a single page the loop below could not show that the numbers go up while the total
    // stays the same.
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        EXPECT_TRUE(report.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages))) << page;
    }
    EXPECT_TRUE(toolOutput(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("pts (A4)")));
    const std::vector<QStringList> fonts = pdfFonts(file);
    ASSERT_FALSE(fonts.empty());
    for (const QStringList& font : fonts) {
        // name, type words, encoding, then "yes" for embedded
        EXPECT_TRUE(font.contains(QStringLiteral("yes"))) << font.join(QLatin1Char(' ')).toStdString();
        // The position is counted from the end because the type can be more than one word. The
        // last five words of a pdffonts line are embedded, subset, Unicode and the two numbers of
        // the object, so the fifth from the end tells whether the font is embedded.
        EXPECT_NE(font.value(font.size() - 5), QStringLiteral("no")) << font.join(QLatin1Char(' ')).toStdString();
    }
    // Pictures of the pages, to be looked at.
    toolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), file,
                                            QStringLiteral(BUILD_FOLDER "/team-report-page")});
}

// The report says whose it is and when it was made: by the codes' count or the team's name, on the first page
// and in every footer.
TEST_F(TeamJournal, ThePdfIsTitledByItsCodesOrItsTeamAndDated) {
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The title is the part that differs between the cases: a count of codes, or the team's name
    // in quotation marks. The same text is then looked for in the heading, the footers and the
    // document's properties.
    const struct {
        const char* name;
        QStringList choice;
        const char* title;
    } cases[] = {
        {"four codes", codes({"А-1", "Б-2", "В-3", "+7"}), "Команда из 4 кодов"},
        {"two codes", codes({"А-1", "Б-2"}), "Команда из 2 кодов"},
        {"a team", {QStringLiteral("--team"), QStringLiteral("Склад")}, "Команда «Склад»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One name serves all the cases, so a later report has to replace the earlier one, and a
        // title left over from it would be noticed.
        const QString file = folder.path(QStringLiteral("titled.pdf"));
        const Outcome made = team(c.choice, QStringLiteral("pdf"), file);
        ASSERT_EQ(made.exitCode, 0) << made.error.toStdString();
        const std::vector<QString> pages = pdfPageTexts(file);
        const QString title = QString::fromUtf8(c.title);
        // startsWith ties the title to the very top of the first page. Finding it anywhere on the
        // page would prove nothing, since the footer has it too.
        EXPECT_TRUE(pages.front().startsWith(QStringLiteral("Роли в команде %1 Участников:").arg(title)))
            << pages.front().left(120).toStdString();
        EXPECT_TRUE(pages.front().contains(QStringLiteral("отчет составлен %1").arg(today)));
        for (std::size_t page = 0; page < pages.size(); ++page) {
            // Pages are counted from 0 here and from 1 in the footer. The total after the last
            // word is not compared, as another test does that.
            EXPECT_TRUE(pages[page].contains(
                QStringLiteral("Роли в команде · %1 · %2 Страница %3 из").arg(title, today).arg(page + 1)))
                << page + 1;
        }
        // The title in the file's properties has a colon before the name, unlike the heading and
        // the footer.
        EXPECT_TRUE(toolOutput(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("Роли в команде: ") + title));
    }
}

// The role names over the matrix are at least 7 points high beside the 10-point text, and each stands apart
// from the next; each gap's description is on one page with its name.
TEST_F(TeamJournal, TheMatrixHeaderIsLegibleAndNoDescriptionIsSplit) {
    const QString file = folder.path(QStringLiteral("matrix.pdf"));
    const Outcome made = team(codes({"А-1", "Б-2", "В-3", "+7"}), QStringLiteral("pdf"), file);
    ASSERT_EQ(made.exitCode, 0) << made.error.toStdString();
    QSizeF pageSize;
    const std::vector<Word> words = pdfWords(file, pageSize);
    // The header row: the words on the line of the matrix's "Код".
    const auto code =
        std::find_if(words.begin(), words.end(), [](const Word& word) { return word.text == QStringLiteral("Код"); });
    ASSERT_NE(code, words.end());
    // A word of known size serves as the measure, because the boxes give heights and not font
    // sizes.
    const auto body = std::find_if(words.begin(), words.end(), [](const Word& word) {
        return word.text == QStringLiteral("Охвачено"); // 10 points
    });
    ASSERT_NE(body, words.end());
    std::vector<Word> header;
    // Words of one row can differ slightly in their top edge, so half a unit is allowed. The page
    // is compared too, since the same height occurs on other pages.
    std::copy_if(words.begin(), words.end(), std::back_inserter(header), [&](const Word& word) {
        return word.page == code->page && std::abs(word.box.top() - code->box.top()) < 0.5;
    });
    // "Код" and the eight roles. A name broken over two lines or into two words would change this
    // number, and the loop depends on it for its indexes.
    ASSERT_EQ(header.size(), 1u + questionnaire::RoleCount);
    // Item 0 is "Код", so from 1 on the index is the role's number. This needs the words in order
    // from left to right, which the comparison of the names confirms.
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(header[i].text, fromUtf8(questionnaire::roleShortName(static_cast<int>(i))));
            EXPECT_GE(header[i].box.left() - header[i - 1].box.right(), 2.0) << header[i].text.toStdString();
        }
        // Height in proportion to the 10-point word: a box of 8.4 beside one of 12 gives 8.4 / 12
        // * 10 = 7 points. The 0.05 allows for rounding in the measured boxes.
        EXPECT_GE(header[i].box.height() / body->box.height() * 10, 7 - 0.05) << header[i].text.toStdString();
    }

    const std::vector<QString> pages = pdfPageTexts(file);
    for (int role = 1; role <= 4; ++role) {
        // The name is sought together with the first line of its description, because the name
        // alone also stands in the sentence that reports the gap. One page must be found, no more.
        const std::vector<int> named = pagesWith(pages, fromUtf8(questionnaire::roleName(role)) + QLatin1Char(' ') +
                                                            fromUtf8(questionnaire::roleDescription(role).front()));
        ASSERT_EQ(named.size(), 1u) << role;
        for (const std::string_view line : questionnaire::roleDescription(role)) {
            // Both sides are lists of pages, so a line that slipped to the next page, or was
            // printed on two, makes them differ.
            EXPECT_EQ(pagesWith(pages, fromUtf8(line).simplified()), named) << role << ": " << line;
        }
    }
}

TEST_F(TeamJournal, ACodeWithoutACompleteTestAnUnknownTeamAndABadSizeAreClearErrors) {
    const QString file = folder.path(QStringLiteral("team.csv"));
    struct Case {
        const char* name;
        QStringList choice;
        int exitCode;
        const char* said;
    };
    // Nine is for what the journal does not have, 2 for a choice the command cannot accept. One
    // code without a complete test is enough to refuse the whole report, and the message names
    // that code. А-1 given twice is one member, below the least of 2.
    const std::vector<Case> cases = {
        {"a code never finished", codes({"А-1", "Д-5"}), 9, "у кода «Д-5» нет завершенного теста"},
        {"a code never tested", codes({"А-1", "Я-0", "Б-2"}), 9, "у кода «Я-0» нет завершенного теста"},
        {"an unknown team", {QStringLiteral("--team"), QStringLiteral("Цех")}, 9, "в журнале нет команды «Цех»"},
        {"one member", codes({"А-1", "А-1"}), 2, "от 2 до 200 участников, а выбрано 1"},
        {"codes and a team", codes({"А-1", "Б-2"}) + QStringList{QStringLiteral("--team"), QStringLiteral("Склад")}, 2,
         "--code CODE"},
        {"neither", {}, 2, "--code CODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome failed = team(c.choice, QStringLiteral("csv"), file);
        EXPECT_EQ(failed.exitCode, c.exitCode);
        EXPECT_TRUE(failed.error.contains(QString::fromUtf8(c.said))) << failed.error.toStdString();
        // No case here succeeds and the folder is new for this test, so a file at this path could
        // only come from a refused command.
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // The codes are good ones, so the format is the sole reason for the refusal.
    const Outcome badFormat = team(codes({"А-1", "Б-2"}), QStringLiteral("xlsx"), file);
    EXPECT_EQ(badFormat.exitCode, 2);
    EXPECT_TRUE(badFormat.error.contains(QStringLiteral("pdf или csv"))) << badFormat.error.toStdString();

    // The help has to list both ways to choose a team and explain exit code 9, which the cases
    // above rely on. It is read from the standard output, while the errors were read from error.
    const Outcome help = veltJournal({QStringLiteral("--help")});
    EXPECT_TRUE(QString::fromUtf8(help.out).contains(QStringLiteral("team (--code CODE)... | --team NAME")));
    EXPECT_TRUE(QString::fromUtf8(help.out).contains(QStringLiteral("9  team:")));
}

} // namespace

int main(int argc, char** argv) {
    // It must outlive RUN_ALL_TESTS, since the tests use Qt throughout, and it must be made before
    // the first of them starts.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
