// SPDX-License-Identifier: GPL-3.0-or-later
// One test's report as PDF and on a printer, and the journal as an XLSX workbook, made from a real journal
// written through the station's writer and read back with the tools a person would use.

#include "common/Utf8Text.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/report/TestReport.h"
#include "conductor/report/XlsxExport.h"
#include "conductor/window/TestListTexts.h"
#include "content/Questionnaire.h"
#include "journal/JournalError.h"
#include "journal/JournalReader.h"
#include "tests/conductor/ReportFiles.h"
#include "tests/support/JournalFiles.h"

#include <QApplication>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>

using namespace journal::testing;
using namespace reports::testing;

namespace {

// Four tests: a whole one, one left after three topics, one whose totals tie and whose surname a spreadsheet
// would take for a formula, and one with a code and a surname too long for one line of the chart's title.
class ReportJournal : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test and runs this first, so the fifth test that
    // one case adds to the journal never shows up in another case's vector. A failed ASSERT here
    // keeps the test's body from running, and the bodies can use tests[0] to tests[3] without
    // checking the size again.
    void SetUp() override {
        path = folder.make();
        journal::StationJournal writer(path, station());
        writeWholeTest(writer, {.code = "К-17", .surname = "Ёлкина-Щукина"});
        // Three topics and no finish: this becomes tests[1], the one with no end time, no totals
        // and only 3 × 8 = 24 answers.
        writeWholeTest(writer,
                       {.code = "К-2", .surname = "Смит", .topics = 3, .finish = false, .start = {11, 0, 0, 0}});
        // The totals make two ties, 30 = 30 and 5 = 5. The code and the surname start with "+" and
        // "=", which the workbook test expects to find guarded by an apostrophe.
        writeWholeTest(writer, {.code = "+7",
                                .surname = "=1+1",
                                .date = {2024, 3, 6},
                                .totals = {30, 30, 5, 5, 0, 0, 0, 0},
                                .start = {10, 0, 0, 0}});
        writeWholeTest(writer, {.code = "К-1234567890-ПРОБА",
                                .surname = "Константинопольская-Верхнеднепровская-Длинноименная",
                                .date = {2024, 3, 7},
                                .start = {8, 0, 0, 0}});
        // Flushed and checked for a failure before the reader opens the same path, so a writing
        // error is reported here and not as a missing test later.
        ASSERT_TRUE(writer.flush());
        ASSERT_EQ(writer.failure(), QString());
        approveStations(path);
        tests = journal::JournalReader::open(path, journal::SecretPassphrase(Passphrase))->tests({}, true);
        ASSERT_EQ(tests.size(), 4u);
    }
    // Each call without a name writes over the same report.pdf, so a caller has to finish reading
    // one report before asking for the next. EXPECT is used because ASSERT can't stand in a
    // function that returns a value; the path comes back even when writing failed.
    QString pdf(const journal::StoredTest& test, const QString& name = QStringLiteral("report.pdf")) const {
        const QString file = folder.path(name);
        EXPECT_TRUE(conductor::writeTestReportPdf(test, file).written()) << name.toStdString();
        return file;
    }

    // Declared first and so destroyed last, after the path and the tests taken from it.
    JournalFolder folder;
    QString path;
    std::vector<journal::StoredTest> tests;
};

// Works on the simplified text, so a name or statement wrapped over several lines still matches as
// one string. The expected values follow from the written test: 9:15:02 to 9:31:40 is 16 min 38 s,
// and the totals add up to 70, so 10 points are 10 / 70 = 14,29 % and 7 points are 10 % without
// decimals.
TEST_F(ReportJournal, ThePdfGivesBackWhoWhenTheTotalsEveryRoleAndEveryStatementInEmbeddedFonts) {
    const QString file = pdf(tests[0]);
    const QString report = pdfText(file);
    for (const char* shown : {"К-17", "Ёлкина-Щукина", "05.03.2024", "9:15:02", "9:31:40", "16 мин 38 с", "station-7",
                              "Код: К-17 Ёлкина-Щукина Тест Белбина от 05.03.2024"}) {
        EXPECT_TRUE(report.contains(QString::fromUtf8(shown))) << shown;
    }
    // The totals table: each role's full name, its points, its share and whether it is preferred.
    for (const char* row :
         {"Исполнитель 10 14,29 %", "Председатель (или координатор) 9 12,86 %", "Формирователь 8 11,43 %",
          "Мыслитель (Генератор идей) 7 10 %", "Разведчик (Исследователь ресурсов) 6 8,57 % наименее предпочитаемая",
          "Оценщик 11 15,71 % предпочитаемая", "Коллективист 12 17,14 % предпочитаемая",
          "Доводчик (Завершающий работу) 7 10 %", "Предпочитаемые роли: Коллективист — 12; Оценщик — 11.",
          "Наименее предпочитаемые роли: Разведчик (Исследователь ресурсов) — 6."}) {
        EXPECT_TRUE(report.contains(QString::fromUtf8(row))) << row;
    }
    // Simplified like the report's text, or a double blank in the source would keep the line from
    // being found.
    for (const std::string_view line : questionnaire::roleDescriptions()) {
        EXPECT_TRUE(report.contains(fromUtf8(line).simplified())) << line;
    }
    // Every statement with its number, role and points, struck as written.
    for (int topic = 1; topic <= 7; ++topic) {
        EXPECT_TRUE(report.contains(fromUtf8(questionnaire::topicTitle(topic)).simplified())) << topic;
        // The same answers the journal was written from, so the report is compared with its input
        // and not with what the reader returned.
        const belbin::TopicAnswered written = answered(topic);
        for (int position = 1; position <= 8; ++position) {
            const auto statement = static_cast<std::size_t>(position - 1);
            const int points = written.points[statement];
            const QString row =
                QStringLiteral("%1 %2 %3 %4")
                    .arg(position)
                    .arg(fromUtf8(questionnaire::statement(topic, position)).simplified(),
                         fromUtf8(questionnaire::roleShortName(questionnaire::roleOfStatement(topic, position))))
                    .arg(points);
            const bool struck = written.struck[statement];
            // The blank after an unstruck row ends the number: without it a row with 1 point would
            // also match one with 10. It doesn't prove that the row isn't struck; the count after
            // the loops does that.
            EXPECT_TRUE(report.contains(struck ? row + QStringLiteral(" вычеркнуто") : row + QLatin1Char(' ')))
                << topic << "." << position;
        }
    }
    // Counted over the whole report, so the word can't stand beside a statement that wasn't
    // struck.
    EXPECT_EQ(report.count(QStringLiteral("вычеркнуто")), 4);

    const int pages = pdfPages(file);
    EXPECT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        // The footer names both the page and the total, so the total must be known before the
        // first page is finished.
        EXPECT_TRUE(report.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages))) << page;
    }
    const std::vector<QStringList> fonts = pdfFonts(file);
    ASSERT_FALSE(fonts.empty());
    for (const QStringList& font : fonts) {
        // Name, type, encoding, three yes/no columns and the two numbers of the object make at
        // least eight parts.
        ASSERT_GE(font.size(), 8) << font.join(' ').toStdString();
        // Counted from the end because a font type such as "CID TrueType" has a blank in it and
        // moves the columns after it. The last five parts are embedded, subset, unicode, object
        // and generation, so size - 5 is "embedded".
        EXPECT_EQ(font[font.size() - 5], QStringLiteral("yes")) << "not embedded: " << font.join(' ').toStdString();
    }
}

// Text cut at the end of a page or drawn over other text shows as a word outside the printable area or
// two words whose boxes cross.
TEST_F(ReportJournal, EveryWordOfEveryPageLiesInsideTheMarginsAndOverNoOther) {
    // A PDF measures in points, 72 to the inch, and an inch is 25.4 mm: a margin of 20 mm is about
    // 56.7 points.
    constexpr double PointsPerMm = 72.0 / 25.4;
    // Half a point of tolerance, both for the margins and for boxes that merely touch.
    constexpr double Slack = 0.5;
    for (const journal::StoredTest& test : tests) {
        QSizeF pageSize;
        const std::vector<Word> words = pdfWords(pdf(test), pageSize);
        // Keeps the loops below from passing on a report that came out nearly empty.
        ASSERT_GT(words.size(), 500u);
        // pdfWords overwrites the size at every page, so this is the size of the last one.
        EXPECT_NEAR(pageSize.width(), 595, 1); // A4
        EXPECT_NEAR(pageSize.height(), 842, 1);
        // Margins of 20 mm left, 15 mm top and right and 12 mm bottom, each widened by the slack.
        // On A4 the words must lie between about 56 and 553 points across.
        const QRectF printable(
            QPointF(20 * PointsPerMm - Slack, 15 * PointsPerMm - Slack),
            QPointF(pageSize.width() - 15 * PointsPerMm + Slack, pageSize.height() - 12 * PointsPerMm + Slack));
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_TRUE(printable.contains(words[i].box))
                << test.code.toStdString() << " page " << words[i].page << ": " << words[i].text.toStdString();
            // Relies on pdfWords giving the words page by page: the loop ends at the first word of
            // the next page, since boxes on different pages share coordinates without crossing.
            for (std::size_t j = i + 1; j < words.size() && words[j].page == words[i].page; ++j) {
                const QRectF both = words[i].box.intersected(words[j].box);
                // Both sides of the common area must exceed the slack. Neighbours on a line or
                // lines set tight may share a thin strip, which isn't text over text.
                EXPECT_FALSE(both.width() > Slack && both.height() > Slack)
                    << test.code.toStdString() << " page " << words[i].page << ": " << words[i].text.toStdString()
                    << " over " << words[j].text.toStdString();
            }
        }
    }
}

// A row of answers that starts a page has its topic ("Тема 3 (продолжение)") and the header row above it;
// some topic of the four reports does continue on a next page.
TEST_F(ReportJournal, ATopicContinuedOnTheNextPageRepeatsItsTitleAndHeaderRow) {
    // Counts the statements found on a continuation page. Without the check at the end, reports in
    // which no topic broke over a page would pass with nothing tested.
    int continued = 0;
    for (const journal::StoredTest& test : tests) {
        const std::vector<QString> pages = pdfPageTexts(pdf(test));
        for (int topic = 1; topic <= 7; ++topic) {
            // The full title may stand on one page only; the continuation uses the short "Тема N
            // (продолжение)" instead. Topics an unfinished test didn't reach still have their
            // title.
            const std::vector<int> titled = pagesWith(pages, fromUtf8(questionnaire::topicTitle(topic)).simplified());
            ASSERT_EQ(titled.size(), 1u) << topic;
            for (int position = 1; position <= 8; ++position) {
                // Gives no pages for the statements of a topic that wasn't reached, so the
                // unfinished test adds nothing here beyond its three topics.
                for (const int page :
                     pagesWith(pages, fromUtf8(questionnaire::statement(topic, position)).simplified())) {
                    // On the page with the title the row already stands under its topic and
                    // header.
                    if (page == titled.front()) {
                        continue;
                    }
                    ++continued;
                    // The raw text comes in drawing order, so startsWith demands that the repeated
                    // title and header are the first things drawn on the page, ahead of the rows
                    // and the footer. Page numbers count from 1, the vector from 0.
                    EXPECT_TRUE(pages[static_cast<std::size_t>(page - 1)].startsWith(
                        QStringLiteral("Тема %1 (продолжение) № Утверждение Роль Баллы ").arg(topic)))
                        << test.code.toStdString() << " topic " << topic << " page " << page;
                }
            }
        }
    }
    EXPECT_GT(continued, 0);
}

// Each role's name and every line of its description are on one page.
TEST_F(ReportJournal, NoRoleDescriptionIsSplitBetweenPages) {
    for (const journal::StoredTest& test : tests) {
        const std::vector<QString> pages = pdfPageTexts(pdf(test));
        for (int role = 1; role <= questionnaire::RoleCount; ++role) {
            // A role's name also stands in the totals table. Only together with the first line of
            // its description does it mark the place where the description starts.
            const std::vector<int> named = pagesWith(pages, fromUtf8(questionnaire::roleName(role)) + QLatin1Char(' ') +
                                                                fromUtf8(questionnaire::roleDescription(role).front()));
            ASSERT_EQ(named.size(), 1u) << test.code.toStdString() << " role " << role;
            for (const std::string_view line : questionnaire::roleDescription(role)) {
                // Compares the whole lists of pages, so a line must be on the page of its role's
                // name and on no other.
                EXPECT_EQ(pagesWith(pages, fromUtf8(line).simplified()), named)
                    << test.code.toStdString() << " role " << role << ": " << line;
            }
        }
    }
}

// A code of 10,000 characters is cut with "…" at the end of its line in the identity block, and in the footer
// before the page number, which stays whole on every page.
TEST_F(ReportJournal, ACodeOfTenThousandCharactersIsCutBeforeTheEdgeAndThePageNumber) {
    // "К" takes two bytes in UTF-8, so this string has 10,001 bytes, but the QString read back has
    // 10,000 characters, the number searched for below.
    const std::string code = "К-" + std::string(9998, '7');
    {
        // The block ends the writer's life before the journal is read again.
        journal::StationJournal writer(path, station());
        writeWholeTest(writer, {.code = code, .surname = "Длинный", .date = {2024, 3, 8}, .start = {8, 0, 0, 0}});
        ASSERT_TRUE(writer.flush());
    }
    // The fixture's vector was read before this fifth test was written, so the journal has to be
    // opened again.
    const std::vector<journal::StoredTest> all =
        journal::JournalReader::open(path, journal::SecretPassphrase(Passphrase))->tests({}, true);
    const auto longest = std::find_if(all.begin(), all.end(),
                                      [&](const journal::StoredTest& test) { return test.code.size() == 10000; });
    ASSERT_NE(longest, all.end());
    const QString file = pdf(*longest);
    // Draws the pages as small pictures into the build folder for a person to look at. The test
    // itself checks only that the program could render the file.
    toolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), file,
                                            QStringLiteral(BUILD_FOLDER "/long-code-report-page")});
    const int pages = pdfPages(file);
    // A bound on the length: a code that was wrapped instead of cut would push the report over
    // more pages.
    EXPECT_LE(pages, 6);
    QSizeF pageSize;
    const std::vector<Word> words = pdfWords(file, pageSize);
    // The right margin of 15 mm in points, the same one the test of all words uses.
    const double rightMargin = pageSize.width() - 15 * 72.0 / 25.4;
    for (const Word& word : words) {
        EXPECT_LE(word.box.right(), rightMargin + 0.5)
            << "page " << word.page << ": " << word.text.left(40).toStdString();
    }
    const QString report = pdfText(file);
    EXPECT_TRUE(report.contains(QStringLiteral("Код К-7777"))) << report.left(200).toStdString();
    // With four pages that makes 2 + 4 = 6. An exact count also shows that no other text of the
    // report was shortened.
    EXPECT_EQ(report.count(QStringLiteral("…")), 2 + pages); // the identity block, the chart's title, every footer
    for (int page = 1; page <= pages; ++page) {
        // Finds the first word on the current page that equals the text exactly, or words.end().
        const auto on = [&](const QString& text) {
            return std::find_if(words.begin(), words.end(),
                                [&](const Word& word) { return word.page == page && word.text == text; });
        };
        const auto number = on(QStringLiteral("Страница"));
        ASSERT_NE(number, words.end()) << page;
        EXPECT_TRUE(report.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages))) << page;
        for (const Word& word : words) {
            // Picks the words of the footer's line left of the page number: those whose top is no
            // more than a point above the number's top. Text higher on the page is left out.
            if (word.page == page && word.box.top() > number->box.top() - 1 && word.box.left() < number->box.left()) {
                // At least 6 points must stay free between the cut code and the page number, so
                // the two don't read as one.
                EXPECT_LT(word.box.right(), number->box.left() - 6)
                    << "page " << page << ": " << word.text.left(40).toStdString();
            }
        }
    }
}

// The absence of the totals and the chart is checked as well as the notes, since a table of zeros
// would look like a result.
TEST_F(ReportJournal, AnUnfinishedTestHasNoTotalsAndSaysWhichTopicsWereNotReached) {
    const QString report = pdfText(pdf(tests[1]));
    EXPECT_TRUE(report.contains(QStringLiteral("Окончание тест не завершен")));
    EXPECT_TRUE(report.contains(QStringLiteral("Тест не завершен: пройдено тем — 3 из 7, итогов нет.")));
    EXPECT_FALSE(report.contains(QStringLiteral("Итоги по ролям")));
    EXPECT_FALSE(report.contains(QStringLiteral("Набранные баллы"))); // no chart
    // Seven topics less the three answered.
    EXPECT_EQ(report.count(QStringLiteral("Тема не пройдена.")), 4);
    // Statements on both sides of the border: topic 3 was answered and is printed, topic 4 wasn't
    // and its statements are left out.
    EXPECT_TRUE(report.contains(fromUtf8(questionnaire::statement(3, 5)).simplified()));
    EXPECT_FALSE(report.contains(fromUtf8(questionnaire::statement(4, 5)).simplified()));
    // Two of the four struck statements of a whole test belong to its first three topics.
    EXPECT_EQ(report.count(QStringLiteral("вычеркнуто")), 2);
}

// The report's text and the table's brief one side by side: one translation unit sees both names.
TEST(PreferredRoles, AreNamedWithTheirTotalsInTheReportAndInBriefInTheTable) {
    // One set of totals in role order, with the two texts that must come from it.
    struct Case {
        questionnaire::RoleScores totals;
        const char* withTotals;
        const char* inBrief;
    };
    // The two highest different totals above zero are named, and all roles that share one stand
    // together in role order. With 20, 15, 15, 10 the roles with 20 and 15 appear and the one with
    // 10 doesn't. With 70 and zeros there is no second group. With zeros alone the report says
    // "нет" and the table stays empty.
    const std::vector<Case> cases = {
        {{10, 9, 8, 7, 6, 11, 12, 7}, "Коллективист — 12; Оценщик — 11", "Коллективист; Оценщик"},
        {{30, 30, 5, 5, 0, 0, 0, 0},
         "Исполнитель, Председатель (или координатор) — 30; Формирователь, Мыслитель (Генератор идей) — 5",
         "Исполнитель = Председатель; Формирователь = Мыслитель"},
        {{20, 15, 15, 10, 5, 5, 0, 0},
         "Исполнитель — 20; Председатель (или координатор), Формирователь — 15",
         "Исполнитель; Председатель = Формирователь"},
        {{70, 0, 0, 0, 0, 0, 0, 0}, "Исполнитель — 70", "Исполнитель"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "нет", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(conductor::preferredRolesWithTotals(c.totals), QString::fromUtf8(c.withTotals)) << c.withTotals;
        EXPECT_EQ(conductor::preferredRolesInBrief(c.totals), c.inBrief) << c.inBrief;
    }
}

TEST_F(ReportJournal, APrinterGetsTheSamePagesAsThePdfAndOnlyThoseOfItsRange) {
    const QString written = pdf(tests[2]);
    const int pages = pdfPages(written);
    // Prints through a QPrinter set to write a PDF, so the tools that read the report can read the
    // print too. From 0 to 0 is Qt's way to say the whole document.
    const auto printed = [&](const QString& name, int from, int to) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.path(name));
        conductor::prepareReportPage(printer);
        printer.setFromTo(from, to);
        // The result is the number of pages of the whole report, even when the range lets only two
        // of them through.
        EXPECT_EQ(conductor::paintTestReport(printer, tests[2]), pages);
        return folder.path(name);
    };
    const QString all = printed(QStringLiteral("all.pdf"), 0, 0);
    EXPECT_EQ(pdfPages(all), pages);
    // The same text in the same drawing order, the footers' page numbers included.
    EXPECT_EQ(pdfText(all), pdfText(written));
    EXPECT_TRUE(
        pdfText(all).contains(QStringLiteral("Предпочитаемые роли: Исполнитель, Председатель (или "
                                             "координатор) — 30; Формирователь, Мыслитель (Генератор идей) — 5.")));

    // A range in the middle: two pages come out, and their footers keep the report's own
    // numbering, "2 из N" and "3 из N", instead of starting again at 1.
    const QString range = printed(QStringLiteral("range.pdf"), 2, 3);
    EXPECT_EQ(pdfPages(range), 2);
    const QString some = pdfText(range);
    EXPECT_FALSE(some.contains(QStringLiteral("Страница 1 из")));
    EXPECT_TRUE(some.contains(QStringLiteral("Страница 2 из %1").arg(pages)));
    EXPECT_TRUE(some.contains(QStringLiteral("Страница 3 из %1").arg(pages)));
}

// printTestReport doesn't return while its modal dialog is open, so the test acts from timers that
// fire inside the dialog's event loop. They must be set up before the call.
TEST_F(ReportJournal, ThePrintPreviewShowsEveryPageOfTheReport) {
    const int pages = pdfPages(pdf(tests[0]));
    // Stays -1 if no preview with pages was ever found, which can't equal a page count.
    int previewed = -1;
    QTimer poll;
    // Looks again every 20 ms, because the dialog may be up before its pages are laid out. Once it
    // is rejected there is no modal widget, the casts give null and later ticks do nothing.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        auto* preview = dialog == nullptr ? nullptr : dialog->findChild<QPrintPreviewWidget*>();
        if (preview != nullptr && preview->pageCount() > 0) {
            previewed = preview->pageCount();
            dialog->reject();
        }
    });
    poll.start(20);
    // After ten seconds closes whatever dialog is open, so a preview that never fills makes the
    // test fail instead of hang. With the poll timer as its context, this shot is dropped when the
    // test ends earlier.
    QTimer::singleShot(10000, &poll, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    // Rejecting the preview counts as not printed, hence false.
    EXPECT_FALSE(conductor::printTestReport(tests[0], nullptr));
    EXPECT_EQ(previewed, pages);
}

// The folder "missing" doesn't exist, so opening the file fails with ENOENT. The reason must name
// the file, for the user to act on, but not the person tested.
TEST_F(ReportJournal, AReportThatCannotBeWrittenLeavesNoFile) {
    const QString file = folder.path(QStringLiteral("missing/report.pdf"));
    const conductor::OutputResult written = conductor::writeTestReportPdf(tests[0], file);
    ASSERT_TRUE(written.failure()) << "written";
    EXPECT_EQ(written.failure()->errorNumber, ENOENT);
    EXPECT_TRUE(written.failure()->reason.contains(file));
    EXPECT_FALSE(written.failure()->reason.contains(tests[0].surname));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Keeps the order, so tests[i] is expected in row i + 1 of the sheet, below the header.
std::vector<conductor::ExportedTest> exportedTests(const std::vector<journal::StoredTest>& tests) {
    std::vector<conductor::ExportedTest> rows;
    for (const journal::StoredTest& test : tests) {
        rows.push_back(conductor::exported(test));
    }
    return rows;
}

// Row 0 of a sheet as read back is its header.
QStringList headerOf(const QJsonObject& sheet) {
    QStringList names;
    for (const QJsonValue& cell : sheet[QStringLiteral("rows")].toArray()[0].toArray()) {
        names << cell.toObject()[QStringLiteral("value")].toString();
    }
    return names;
}

// Turns the exporter's own header into the type headerOf gives, so that the two can be compared
// whole, order included.
QStringList names(const conductor::Cells& cells) {
    QStringList list;
    for (const std::string& cell : cells) {
        list << QString::fromStdString(cell);
    }
    return list;
}

// Counts from 0, and is -1 for a name the header lacks. Looking columns up by name keeps the
// checks valid when a column is added or moved.
int columnOf(const QJsonObject& sheet, const QString& name) {
    return static_cast<int>(headerOf(sheet).indexOf(name));
}

TEST_F(ReportJournal, TheWorkbookTypesNumbersDatesAndTimesAndKeepsTextsAsGuardedStrings) {
    const QString file = folder.path(QStringLiteral("tests.xlsx"));
    ASSERT_TRUE(conductor::writeXlsx(exportedTests(tests), file).written());
    const QJsonObject book = readXlsx(file);
    ASSERT_EQ(book[QStringLiteral("sheets")].toArray(),
              (QJsonArray{QStringLiteral("Тесты"), QStringLiteral("Ответы")}));
    const QJsonObject wide = book[QStringLiteral("Тесты")].toObject();
    const QJsonObject answers = book[QStringLiteral("Ответы")].toObject();
    EXPECT_EQ(headerOf(wide), names(conductor::wideHeader()));
    EXPECT_EQ(headerOf(answers), names(conductor::longHeader()));
    // The header and one row for each of the four tests.
    EXPECT_EQ(wide[QStringLiteral("rows")].toArray().size(), 5);
    // One row for each answer: eight statements in 7 + 3 + 7 + 7 = 24 topics are 192 rows, and the
    // header makes 193. Topics not reached give no rows.
    EXPECT_EQ(answers[QStringLiteral("rows")].toArray().size(), 1 + 8 * (7 + 3 + 7 + 7));
    for (const QJsonObject& sheet : {wide, answers}) {
        // Freezing at A2 keeps the header row above it in sight while the rest scrolls.
        EXPECT_EQ(sheet[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
        EXPECT_TRUE(sheet[QStringLiteral("filter")].toString().startsWith(QStringLiteral("A1:")));
    }

    // Row 0 is the header: row 1 is the whole test, row 2 the unfinished one, row 3 the one with
    // "=1+1".
    const auto cell = [&](int row, const char* column) { return xlsxCell(wide, row, columnOf(wide, column)); };
    const auto type = [](const QJsonObject& c) { return c[QStringLiteral("type")].toString(); };
    const auto value = [](const QJsonObject& c) { return c[QStringLiteral("value")]; };
    // Numbers as numbers.
    const QString collectivist = fromUtf8(questionnaire::roleShortName(7));
    EXPECT_EQ(type(xlsxCell(wide, 1, columnOf(wide, collectivist))), QStringLiteral("n"));
    EXPECT_EQ(value(xlsxCell(wide, 1, columnOf(wide, collectivist))).toInt(), 12);
    for (const char* column : {"duration_s", "complete", "T4S4", "T5S8_struck"}) {
        EXPECT_EQ(type(cell(1, column)), QStringLiteral("n")) << column;
    }
    // 16 min 38 s in seconds: 16 × 60 + 38.
    EXPECT_EQ(value(cell(1, "duration_s")).toInt(), 998);
    EXPECT_EQ(value(cell(1, "T1S7")).toInt(), 10);
    EXPECT_EQ(value(cell(1, "T1S8_struck")).toInt(), 1);
    // The day as a date and the times as times.
    EXPECT_TRUE(cell(1, "date")[QStringLiteral("date")].toBool());
    // A date cell is read back as a moment at midnight; only the cell's format hides the time.
    EXPECT_EQ(value(cell(1, "date")).toString(), QStringLiteral("2024-03-05T00:00:00"));
    EXPECT_EQ(cell(1, "date")[QStringLiteral("format")].toString(), QStringLiteral("dd.mm.yyyy"));
    EXPECT_TRUE(cell(1, "start")[QStringLiteral("date")].toBool());
    // A time alone, with no day before it.
    EXPECT_EQ(value(cell(1, "start")).toString(), QStringLiteral("09:15:02"));
    EXPECT_EQ(value(cell(1, "end")).toString(), QStringLiteral("09:31:40"));
    // Texts stay texts, with the guard of the CSV.
    EXPECT_EQ(type(cell(1, "surname")), QStringLiteral("s"));
    // A hyphen inside the name brings no guard; the leading "=" and "+" below do.
    EXPECT_EQ(value(cell(1, "surname")).toString(), QStringLiteral("Ёлкина-Щукина"));
    EXPECT_EQ(type(cell(3, "surname")), QStringLiteral("s"));
    EXPECT_EQ(value(cell(3, "surname")).toString(), QStringLiteral("'=1+1"));
    EXPECT_EQ(value(cell(3, "code")).toString(), QStringLiteral("'+7"));
    // What an unfinished test does not have stays empty.
    EXPECT_TRUE(value(cell(2, "end")).isNull());
    EXPECT_TRUE(value(cell(2, "duration_s")).isNull());
    EXPECT_TRUE(value(xlsxCell(wide, 2, columnOf(wide, collectivist))).isNull());
    // This one is a real 0: the test is known to be incomplete.
    EXPECT_EQ(value(cell(2, "complete")).toInt(), 0);

    const auto answer = [&](int row, const char* column) { return xlsxCell(answers, row, columnOf(answers, column)); };
    // Row 0 is the header, rows 1 to 8 are topic 1, row 9 is topic 2's first statement, so 1 + 8 +
    // 1 = 10 is its second.
    EXPECT_EQ(value(answer(1 + 8 + 1, "points")).toInt(), 9); // topic 2, statement 2
    EXPECT_EQ(type(answer(1 + 8 + 1, "topic")), QStringLiteral("n"));
    EXPECT_EQ(type(answer(1 + 8 + 1, "role")), QStringLiteral("s"));
    EXPECT_EQ(value(answer(1 + 8 + 1, "role")).toString(),
              fromUtf8(questionnaire::roleShortName(questionnaire::roleOfStatement(2, 2))));

    // Each column at least as wide as its header and its longest text.
    const QJsonObject widths = wide[QStringLiteral("widths")].toObject();
    // Makes a column letter by adding to 'A', so it serves only the first 26 columns, A to Z.
    const auto width = [&](const char* column) {
        return widths[QString(QLatin1Char(static_cast<char>('A' + columnOf(wide, column))))].toDouble();
    };
    EXPECT_GE(width("surname"), QStringLiteral("Константинопольская-Верхнеднепровская-Длинноименная").size());
    EXPECT_GE(width("id"), 36);
    // The header "duration_s" has ten characters, more than the value 998 below it, so here the
    // header sets the width.
    EXPECT_GE(width("duration_s"), 10);
}

// A sheet full to the format's last row goes on to a sheet of its own ("Ответы (2)"), so no row is lost: here with
// sheets of 50 rows, the 192 rows of answers take four sheets, each with the header, frozen and filtered, and
// together they hold the rows of the one sheet of a workbook without the limit.
TEST_F(ReportJournal, TheWorkbookGoesOnToAnotherSheetWhenOneIsFull) {
    // The same tests are written twice, without and with the small limit, so the parted workbook
    // has something to be measured against.
    const QString whole = folder.path(QStringLiteral("whole.xlsx"));
    const QString parted = folder.path(QStringLiteral("parted.xlsx"));
    ASSERT_TRUE(conductor::writeXlsx(exportedTests(tests), whole).written());
    // The limit includes the header, so a sheet takes 49 answers: 192 are 49 + 49 + 49 + 45.
    constexpr int SheetRows = 50;
    ASSERT_TRUE(conductor::writeXlsx(exportedTests(tests), parted, {}, SheetRows).written());
    const QJsonObject book = readXlsx(parted);
    ASSERT_EQ(book[QStringLiteral("sheets")].toArray(),
              (QJsonArray{QStringLiteral("Тесты"), QStringLiteral("Ответы"), QStringLiteral("Ответы (2)"),
                          QStringLiteral("Ответы (3)"), QStringLiteral("Ответы (4)")}));
    const QJsonArray allAnswers =
        readXlsx(whole)[QStringLiteral("Ответы")].toObject()[QStringLiteral("rows")].toArray();
    ASSERT_EQ(allAnswers.size(), 1 + 8 * (7 + 3 + 7 + 7));
    // Starts from the one header, then takes the rows of each sheet from row 1 on, leaving out the
    // repeated headers.
    QJsonArray joined{allAnswers[0]};
    for (const char* name : {"Ответы", "Ответы (2)", "Ответы (3)", "Ответы (4)"}) {
        const QJsonObject sheet = book[QString::fromUtf8(name)].toObject();
        const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
        EXPECT_LE(rows.size(), SheetRows) << name;
        EXPECT_EQ(headerOf(sheet), names(conductor::longHeader())) << name;
        EXPECT_EQ(sheet[QStringLiteral("freeze")].toString(), QStringLiteral("A2")) << name;
        EXPECT_TRUE(sheet[QStringLiteral("filter")].toString().startsWith(QStringLiteral("A1:"))) << name;
        for (qsizetype row = 1; row < rows.size(); ++row) {
            joined.append(rows[row]);
        }
    }
    // Equal as arrays: no row lost, doubled or out of order where one sheet ends and the next
    // begins.
    EXPECT_EQ(joined, allAnswers);
    // The sheet of tests has its own count and stays in one piece, as its five rows are far below
    // the limit.
    EXPECT_EQ(book[QStringLiteral("Тесты")].toObject()[QStringLiteral("rows")].toArray().size(), 5);
}

// At the format's own limit: 18,725 whole tests give 1,048,600 rows of answers, 25 more than a sheet holds below
// its header. The export once stopped at the sheet's last row and said nothing.
TEST_F(ReportJournal, TheWorkbookKeepsTheAnswersBeyondASheetsLastRow) {
    const conductor::ExportedTest whole = exportedTests(tests).front();
    // Seven topics of eight statements. The numbers below rest on this: 18,725 × 56 = 1,048,600.
    ASSERT_EQ(conductor::longRows(whole).size(), 56u);
    const std::vector<conductor::ExportedTest> many(18'725, whole);
    const QString file = folder.path(QStringLiteral("many.xlsx"));
    ASSERT_TRUE(conductor::writeXlsx(many, file).written());
    // Asks for the sizes only, since turning over a million rows into JSON would be far too much
    // to read back.
    const QJsonObject sizes = xlsxSizes(file);
    ASSERT_EQ(sizes[QStringLiteral("sheets")].toArray(),
              (QJsonArray{QStringLiteral("Тесты"), QStringLiteral("Ответы"), QStringLiteral("Ответы (2)")}));
    const QJsonObject rows = sizes[QStringLiteral("rows")].toObject();
    EXPECT_EQ(rows[QStringLiteral("Тесты")].toInt(), 1 + 18'725);
    // Full to the last row, the header included.
    EXPECT_EQ(rows[QStringLiteral("Ответы")].toInt(), conductor::XlsxSheetRows);
    EXPECT_EQ(rows[QStringLiteral("Ответы (2)")].toInt(), 1 + 25);
}

// The longest code the station's field takes, guarded against formulas, is one character more than a cell holds:
// the export fails and says so, where the cell once stayed empty in a workbook written as if whole.
TEST_F(ReportJournal, TheWorkbookRefusesATextLongerThanACellHolds) {
    std::vector<conductor::ExportedTest> exported = exportedTests(tests);
    // The text itself has 32,767 characters and would fit; the apostrophe put before the "=" makes
    // it 32,768.
    exported.front().code = "=" + std::string(32766, 'K');
    const QString file = folder.path(QStringLiteral("long.xlsx"));
    const conductor::OutputResult written = conductor::writeXlsx(exported, file);
    ASSERT_TRUE(written.failure());
    const QString& reason = written.failure()->reason;
    EXPECT_TRUE(reason.contains(QStringLiteral("32 767 знаков"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("CSV"))) << reason.toStdString();
    // The pattern's last "*" also catches a temporary file named after the target, so a
    // half-written workbook can't stay behind unseen.
    EXPECT_EQ(QDir(folder.path(QString())).entryList({QStringLiteral("long.xlsx*")}, QDir::Files), QStringList());
}

TEST_F(ReportJournal, TheWorkbookReportsItsProgressAndAStoppedOrFailedExportLeavesWhatWasThere) {
    const QString file = folder.path(QStringLiteral("kept.xlsx"));
    {
        // The block closes the file, so its content is on the disk before the export is aimed at
        // the same name.
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("earlier export");
    }
    std::vector<std::pair<int, int>> steps;
    // Returning true lets the export go on.
    const auto record = [&](int done, int total) {
        steps.emplace_back(done, total);
        return true;
    };
    ASSERT_TRUE(
        conductor::writeXlsx(exportedTests(tests), folder.path(QStringLiteral("whole.xlsx")), record).written());
    // One step for each test and one more at the end: with four tests the calls are (1, 5), (2, 5)
    // up to (5, 5).
    ASSERT_EQ(steps.size(), tests.size() + 1);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i], (std::pair<int, int>(static_cast<int>(i) + 1, static_cast<int>(tests.size()) + 1)));
    }

    int calls = 0;
    // True at the first call and false at the second.
    const auto stopAtSecond = [&](int, int) { return ++calls < 2; };
    EXPECT_TRUE(conductor::writeXlsx(exportedTests(tests), file, stopAtSecond).wasStopped());
    // After a false the progress is not called again.
    EXPECT_EQ(calls, 2);
    // The earlier bytes are still there, so the target may be replaced only when a workbook is
    // complete.
    EXPECT_EQ(fileHash(file), QCryptographicHash::hash("earlier export", QCryptographicHash::Sha256));

    EXPECT_TRUE(conductor::writeXlsx(exportedTests(tests), folder.path(QStringLiteral("missing/x.xlsx"))).failure());
    // QDir sorts by name, so the expected list is in that order. Any remainder of the stopped
    // export would appear in it too.
    const QStringList left = QDir(folder.path(QString())).entryList({QStringLiteral("*.xlsx*")}, QDir::Files);
    EXPECT_EQ(left, (QStringList{QStringLiteral("kept.xlsx"), QStringLiteral("whole.xlsx")}));
}

} // namespace

// The program has its own main because widgets, the printer and the report's fonts need a
// QApplication that lives as long as the tests run.
int main(int argc, char** argv) {
    // Offscreen unless told otherwise, also when CTest lists the tests.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        // Has to come before the QApplication, which picks its platform when it is made. A value
        // already set is kept, so the dialogs can be watched on a real screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt takes the options it knows out of argc and argv, and GoogleTest then reads what is left.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
