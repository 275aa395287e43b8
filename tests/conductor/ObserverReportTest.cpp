// SPDX-License-Identifier: GPL-3.0-or-later
// The observers' view in a person's report, from a real journal on either engine: the assessments written
// through the station's writer, the report written by the report command and read back with pdftotext.

#include "analysis/NormsCsv.h"
#include "journal/JournalReader.h"
#include "tests/conductor/CommandRuns.h"
#include "tests/conductor/ReportFiles.h"
#include "tests/support/EngineTest.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace journal;
using namespace journal::testing;
using namespace reports::testing;

namespace {

// К-1 sees himself as Исполнитель and Председатель; his two observers (one named, one anonymous) see Формирователь
// and Исполнитель. К-4 has four observers. К-9 has none, and the assessment of К-5 is nobody's in the report.
class ObserverJournal : public EngineTest {
protected:
    // Builds the journal that the tests below share: one call writes the ten entries, then their
    // ids are read back in order of start. The entries start one minute apart in the order they
    // are listed, so ids[n] belongs to the n-th entry counted from zero. An entry put in the
    // middle shifts the positions the tests use.
    void SetUp() override {
        EngineTest::SetUp();
        // Without a place there is no journal to write to, so the fixture stops here and ids stays
        // empty.
        if (!place) {
            return;
        }
        location = place->make();
        // The totals stand in the order of the roles in the report, Исполнитель first and Доводчик
        // last, and add up to 70, as the other totals written out here do.
        const questionnaire::RoleScores seenAsShaper{10, 10, 20, 5, 5, 5, 10, 5};
        // An entry with an assessedCode is an observer's assessment of that person; one without it
        // is the person's own test. К-9 gets no totals here and so keeps the default ones, which
        // the team test below expects as 10 9 8 7 6 11 12 7.
        ASSERT_EQ(
            writeTests(
                location,
                {{.code = "К-1", .surname = "Первая", .totals = {20, 15, 10, 10, 5, 5, 5, 0}, .start = {9, 0, 0, 0}},
                 {.code = "Н-2", .surname = "", .totals = seenAsShaper, .start = {9, 1, 0, 0}, .assessedCode = "К-1"},
                 {.code = "",
                  .surname = "",
                  .totals = {20, 10, 30, 0, 0, 0, 5, 5},
                  .start = {9, 2, 0, 0},
                  .assessedCode = "К-1"},
                 {.code = "Н-3",
                  .surname = "",
                  .totals = {70, 0, 0, 0, 0, 0, 0, 0},
                  .start = {9, 3, 0, 0},
                  .assessedCode = "К-5"},
                 {.code = "К-9", .surname = "Девятая", .start = {9, 4, 0, 0}},
                 {.code = "К-4", .surname = "Четвертая", .totals = {5, 5, 5, 5, 5, 5, 20, 20}, .start = {9, 5, 0, 0}},
                 {.code = "Н-1",
                  .surname = "",
                  .totals = {0, 0, 0, 0, 0, 0, 40, 30},
                  .start = {9, 6, 0, 0},
                  .assessedCode = "К-4"},
                 {.code = "Н-2",
                  .surname = "",
                  .totals = {0, 0, 0, 0, 0, 0, 30, 40},
                  .start = {9, 7, 0, 0},
                  .assessedCode = "К-4"},
                 {.code = "Н-3",
                  .surname = "",
                  .totals = {0, 0, 0, 0, 0, 10, 30, 30},
                  .start = {9, 8, 0, 0},
                  .assessedCode = "К-4"},
                 {.code = "",
                  .surname = "",
                  .totals = {0, 0, 0, 0, 0, 0, 35, 35},
                  .start = {9, 9, 0, 0},
                  .assessedCode = "К-4"}}),
            QString());
        for (const QByteArray& row :
             RawFile(location).rows(QStringLiteral("SELECT id FROM tests ORDER BY started_at")).split('\n')) {
            // Each row ends in one character that is not part of the id, which chopped(1) takes
            // off. The piece after a closing line break is empty and is passed over.
            if (!row.isEmpty()) {
                ids.append(QString::fromUtf8(row.chopped(1)));
            }
        }
        // The tests index ids without a check of their own, so a missing row has to stop them
        // here.
        ASSERT_EQ(ids.size(), 10);
    }
    // The report of the test at this place in time order, read back as text.
    QString report(int position) const {
        // The position in the name keeps the reports of different tests apart.
        const QString file = place->file(QStringLiteral("report-%1.pdf").arg(position));
        const Outcome made = veltJournal(withJournal(location, {QStringLiteral("report"), QStringLiteral("--id"),
                                                                ids[position], QStringLiteral("--output"), file}));
        // An ASSERT needs a function returning void, so a failed command is only recorded here and
        // the text is still read.
        EXPECT_EQ(made.exitCode, 0) << made.error.toStdString();
        return pdfText(file);
    }
    // Looks for each part by itself: neither their order nor what stands between them is checked,
    // and a missing part does not hide the next one.
    static void expectContains(const QString& text, std::initializer_list<const char*> parts) {
        for (const char* part : parts) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
        }
    }

    QString location;
    // Test ids by start time, in the same order as the entries in SetUp.
    QStringList ids;
};

TEST_P(ObserverJournal, TheReportSetsTheOwnTotalsBesideTheObserversMeansAndRangesAndSaysWhereTheyDiffer) {
    const QString text = report(0);
    // Each row gives the own total, the observers' mean and their range. Исполнитель has 20 of his
    // own and 10 and 20 from the observers, so 15 and 10–20; Мыслитель has 5 and 0 from them, so
    // 2,5 and 0–5. The two highest own totals are 20 and 15, the two highest means 25 and 15. Only
    // Исполнитель is in both pairs, so Председатель and Формирователь each get a sentence about
    // the difference.
    expectContains(
        text,
        {"Взгляд со стороны", "Наблюдателей: 2.", "Оценок наблюдателей меньше четырех — выводы предварительные",
         "Самооценка и оценки наблюдателей", "Самооценка", "Наблюдатели (среднее)", "Роль Сам Среднее Разброс",
         "Исполнитель 20 15 10–20", "Председатель (или координатор) 15 10 10–10", "Формирователь 10 25 20–30",
         "Мыслитель (Генератор идей) 10 2,5 0–5", "Коллективист 5 7,5 5–10", "Доводчик (Завершающий работу) 0 5 5–5",
         "Вы относите себя к роли «Председатель (или координатор)», наблюдатели — нет.",
         "Наблюдатели относят вас к роли «Формирователь», вы себя — нет.",
         "Все наблюдатели относят к вашим предпочитаемым ролям: «Исполнитель», «Формирователь»."});
    // Observers are never named; the section replaces nothing of the report.
    EXPECT_FALSE(text.contains(QStringLiteral("Н-2")));
    // No norms were imported in this test, so there are no bands to show.
    EXPECT_FALSE(text.contains(QStringLiteral("Зона (сам)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Итоги по ролям")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ответы по темам")));
}

TEST_P(ObserverJournal, APersonWithoutObserversHasNoSuchSectionAndAnotherPersonsAssessmentCountsForNobodyElse) {
    // Position 4 is К-9. The journal around it holds assessments of К-1, К-4 and К-5, and none of
    // them may appear here.
    const QString text = report(4);
    EXPECT_TRUE(text.contains(QStringLiteral("Итоги по ролям")));
    EXPECT_FALSE(text.contains(QStringLiteral("Взгляд со стороны")));
    // The bare stem covers Наблюдатели and Наблюдателей alike, so neither a heading nor a count
    // may be left.
    EXPECT_FALSE(text.contains(QStringLiteral("Наблюдател")));
}

// The four observers agree on Коллективист and Доводчик; read against norms each side gets its band.
TEST_P(ObserverJournal, FourObserversAreNoLongerPreliminaryAndNormsGiveBothBands) {
    belbin::analysis::RolePercentiles ranks{};
    for (auto& role : ranks) {
        for (std::size_t total = 0; total < role.size(); ++total) {
            // Total 18 gets rank 72 and 17 gets 68; 8 gets 32 and 7 gets 28. From 25 upwards the
            // rank stays at 100.
            role[total] = std::min(100, 4 * static_cast<int>(total)); // preferred from 18, least below 8
        }
    }
    const QString csv = place->file(QStringLiteral("ranks.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(belbin::analysis::normsCsv(belbin::analysis::normSetOfRanks(ranks), ';')));
    // Closing writes out what QFile still buffers, so the import reads the whole file.
    file.close();
    // The same ranks for each side, under names of their own: each side reads against the norms of its kind.
    for (const auto& [name, kind] : {std::pair{"Линейные", "self"}, {"Линейные-набл", "observer"}}) {
        const Outcome imported = veltJournal(
            withJournal(location, {QStringLiteral("norms"), QStringLiteral("import"), csv, QStringLiteral("--name"),
                                   QString::fromUtf8(name), QStringLiteral("--kind"), QString::fromUtf8(kind)}));
        ASSERT_EQ(imported.exitCode, 0) << imported.error.toStdString();
    }

    const QString text = report(5);
    // Коллективист has 40, 30, 30 and 35 from the observers: 135 / 4 = 33,75, shown as 33,8 with
    // the range 30–40. Оценщик has a single 10 among zeros, so 2,5 and 0–10. Both sides of
    // Коллективист lie above 18 and both sides of Оценщик below 8, which gives the bands expected
    // here.
    expectContains(
        text,
        {"Наблюдателей: 4.", "Зона (сам) Зона (набл.)", "Нормы самооценки: «Линейные»",
         "нормы наблюдателей: «Линейные-набл»", "Оценщик 5 2,5 0–10 наименее предпочитаемая наименее предпочитаемая",
         "Коллективист 20 33,8 30–40 предпочитаемая предпочитаемая",
         "Все наблюдатели относят к вашим предпочитаемым ролям: «Коллективист», «Доводчик (Завершающий работу)»."});
    EXPECT_FALSE(text.contains(QStringLiteral("меньше четырех")));
    // Both sides prefer the same two roles, so there is no difference to tell.
    EXPECT_FALSE(text.contains(QStringLiteral("Вы относите себя")));
    EXPECT_FALSE(text.contains(QStringLiteral("Наблюдатели относят вас")));
}

// An assessment of someone else given К-1's sealed code fails its verification: it is no third observer of К-1.
TEST_P(ObserverJournal, AnAssessmentMovedToAnotherPersonCountsForNobody) {
    RawFile raw(location);
    // The first id is bound to the inner SELECT and names the source, an assessment of К-1; the
    // second names the row changed, the assessment of К-5. The stored code is copied as it is,
    // without going through the station's writer.
    raw.exec(
        QStringLiteral("UPDATE tests SET subject_code = (SELECT subject_code FROM tests WHERE id = ?) WHERE id = ?"),
        {ids[1], ids[3]});
    const QString text = report(0);
    EXPECT_TRUE(text.contains(QStringLiteral("Наблюдателей: 2."))) << text.toStdString();
    // The moved assessment gives Исполнитель 70. Were it counted, the mean would be 33,3 and the
    // range 10–70, so this row shows that it stayed out of the figures as well as out of the
    // count.
    EXPECT_TRUE(text.contains(QStringLiteral("Исполнитель 20 15 10–20")));
}

// One value of --view with the texts its report must hold and those it must not.
struct TeamViewCase {
    const char* view;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
};

// The team of К-1, К-9 and К-4 in each view: the matrix gives each member the totals of the view, the report names
// the view and those without observers. Means round half up: К-4's observers give role 7 33,75, shown 34.
TEST_P(ObserverJournal, TheTeamReportShowsTheChosenViewAndWhoHasNoObservers) {
    // The combined view averages the own total with the observers' mean, not all the tests alike:
    // Исполнитель of К-1 is (20 + 15) / 2 = 17,5, shown 18, where three equal tests would give 17.
    // In the observers' view К-9 is still named in the sentence about missing assessments, so the
    // absent text is the start of his matrix row, code and first total.
    const TeamViewCase cases[] = {
        {"self",
         {"Вид: самооценка.", "Участников: 3", "К-1 20 • 15 • 10 10 5 5 5 0", "К-4 5 5 5 5 5 5 20 • 20 •"},
         {"Оценок наблюдателей нет"}},
        {"observers",
         {"Вид: оценки наблюдателей.", "Участников: 2", "Оценок наблюдателей нет у К-9: в этом виде они не учтены.",
          "К-1 15 • 10 25 • 3 3 3 8 5", "К-4 0 0 0 0 0 3 • 34 • 34 •"},
         {"К-9 10"}},
        {"combined",
         {"Вид: самооценка и оценки наблюдателей вместе.", "Участников: 3",
          "Оценок наблюдателей нет у К-9: они учтены по самооценке.", "К-1 18 • 13 • 18 • 6 4 4 6 3",
          "К-9 10 9 8 7 6 11 • 12 • 7", "К-4 3 3 3 3 3 4 • 27 • 27 •"},
         {}},
    };
    for (const TeamViewCase& c : cases) {
        const QString file = place->file(QStringLiteral("team-%1.pdf").arg(QString::fromUtf8(c.view)));
        const Outcome made = veltJournal(withJournal(
            location, {QStringLiteral("team"), QStringLiteral("--code"), QStringLiteral("К-1"),
                       QStringLiteral("--code"), QStringLiteral("К-9"), QStringLiteral("--code"), QStringLiteral("К-4"),
                       QStringLiteral("--view"), QString::fromUtf8(c.view), QStringLiteral("--format"),
                       QStringLiteral("pdf"), QStringLiteral("--output"), file}));
        ASSERT_EQ(made.exitCode, 0) << c.view << ": " << made.error.toStdString();
        const QString text = pdfText(file);
        for (const char* shown : c.shown) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << c.view << ": " << shown;
        }
        for (const char* absent : c.absent) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << c.view << ": " << absent;
        }
    }
    const Outcome refused =
        veltJournal(withJournal(location, {QStringLiteral("team"), QStringLiteral("--code"), QStringLiteral("К-1"),
                                           QStringLiteral("--code"), QStringLiteral("К-4"), QStringLiteral("--view"),
                                           QStringLiteral("others"), QStringLiteral("--format"), QStringLiteral("pdf"),
                                           QStringLiteral("--output"), place->file(QStringLiteral("refused.pdf"))}));
    // An unknown view is refused with code 2, and the message lists the values that are accepted.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("--view: self, observers или combined")))
        << refused.error.toStdString();
}

INSTANTIATE_FOR_BOTH_ENGINES(ObserverJournal);

} // namespace

int main(int argc, char** argv) {
    // Qt keeps a reference to argc, and the application object has to outlive the tests that use
    // Qt.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
