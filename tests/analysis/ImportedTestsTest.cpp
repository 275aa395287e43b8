// SPDX-License-Identifier: GPL-3.0-or-later
// Tests read back from the layout of the conductor's "csv" export, which is written out here as that export
// writes it: its columns in their order, the byte order mark, the guard against formulas and RFC 4180 quoting.

#include "analysis/ImportedTests.h"
#include "analysis/CsvCells.h"
#include "tests/analysis/RefusalPrinting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {

using namespace belbin::analysis;
using questionnaire::RoleCount;
using questionnaire::StatementsPerTopic;
using questionnaire::TopicCount;

// Topics, positions and roles are numbered from 1 here and in the column names, while the arrays
// start at 0. The number must be at least 1: a 0 would wrap to the largest std::size_t and index
// far outside the array.
std::size_t at(int number) {
    return static_cast<std::size_t>(number - 1);
}

// Topic 3, position 2 gives T3S2, and with the suffix _struck it gives T3S2_struck.
std::string statementColumn(int topic, int position, const std::string& suffix = "") {
    return "T" + std::to_string(topic) + "S" + std::to_string(position) + suffix;
}

// The export's wide header.
std::vector<std::string> exportHeader() {
    // The order here is the order of the cells in the file, since csvText walks this list and
    // looks each cell up by name.
    std::vector<std::string> header = {"id",   "station", "kind", "code",       "surname", "subject_code",
                                       "date", "start",   "end",  "duration_s", "complete"};
    for (int role = 1; role <= RoleCount; ++role) {
        header.emplace_back(questionnaire::roleShortName(role));
    }
    // The suffix is the outer loop, so the points of all topics come first and the strike marks of
    // all topics follow, instead of each mark standing next to its points.
    for (const std::string suffix : {"", "_struck"}) {
        for (int topic = 1; topic <= TopicCount; ++topic) {
            for (int position = 1; position <= StatementsPerTopic; ++position) {
                header.push_back(statementColumn(topic, position, suffix));
            }
        }
    }
    header.insert(header.end(), {"verified", "problem"});
    return header;
}

// One test as the export's row holds it, cell by column.
using Row = std::map<std::string, std::string>;

// The totals through the inverse of the key, a way other than the scoring's.
questionnaire::RoleScores totalsOf(const std::array<std::optional<TopicAnswers>, TopicCount>& topics) {
    // The braces set the totals to zero, which the additions below rely on.
    questionnaire::RoleScores totals{};
    for (int topic = 1; topic <= TopicCount; ++topic) {
        // A topic without answers adds nothing, so a test broken off early gets the totals of the
        // topics it did reach.
        if (const auto& answered = topics[at(topic)]) {
            for (int position = 1; position <= StatementsPerTopic; ++position) {
                // Each statement belongs to one role within its topic, so its points go straight
                // to that role's total.
                totals[at(questionnaire::roleOfStatement(topic, position))] += answered->points[at(position)];
            }
        }
    }
    return totals;
}

// What the export writes for a test: texts guarded, numbers as they are, empty cells for topics never reached.
Row exportRow(const ImportedTest& test, bool withTotals) {
    // Only the free texts pass through guardFormula. The other cells are built from fixed words,
    // digits and punctuation here and are written as they are.
    Row row = {{"id", guardFormula(test.id)},
               {"station", guardFormula(test.station)},
               {"code", guardFormula(test.code)},
               {"surname", guardFormula(test.surname)},
               {"kind", test.kind == questionnaire::Perspective::Observer ? "observer" : "self"},
               {"subject_code", guardFormula(test.subjectCode)},
               {"complete", test.complete ? "1" : "0"},
               {"verified", "1"},
               {"problem", ""}};
    char text[32];
    // Zero padding matters because the import refuses shorter forms: 9:15:02 is not accepted as a
    // time.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", test.date.year, test.date.month, test.date.day);
    row["date"] = text;
    // The lambda writes into the same buffer as the date and returns a copy, so the date must
    // already be stored in the row and the second call cannot change the first result. The fourth
    // member of the time is not written.
    const auto time = [&text](belbin::TimeOfDay t) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        return std::string(text);
    };
    row["start"] = time(test.start);
    // A missing end or duration becomes an empty cell, which the import reads back as no value.
    row["end"] = test.end ? time(*test.end) : "";
    row["duration_s"] = test.durationSeconds ? std::to_string(*test.durationSeconds) : "";
    const questionnaire::RoleScores totals = totalsOf(test.topics);
    for (int role = 1; role <= RoleCount; ++role) {
        // With withTotals false the role cells stay empty even though totals can be computed. The
        // import must then work them out from the points.
        row[std::string(questionnaire::roleShortName(role))] = withTotals ? std::to_string(totals[at(role)]) : "";
    }
    for (int topic = 1; topic <= TopicCount; ++topic) {
        const auto& answered = test.topics[at(topic)];
        for (int position = 1; position <= StatementsPerTopic; ++position) {
            // An unreached topic leaves its cells empty, which differs from an answered topic,
            // where a statement without points is written as 0. The import tells the two apart by
            // this.
            row[statementColumn(topic, position)] = answered ? std::to_string(answered->points[at(position)]) : "";
            row[statementColumn(topic, position, "_struck")] =
                answered ? (answered->struck[at(position)] ? "1" : "0") : "";
        }
    }
    return row;
}

// The header alone decides which cells are written and in what order. A column that the row lacks
// becomes an empty cell, and a row entry whose column is not in the header is left out. This lets
// a test drop, reorder or add columns by editing the header and leaving the rows untouched.
std::string csvText(const std::vector<std::string>& header, const std::vector<Row>& rows, char separator,
                    bool byteOrderMark = true) {
    std::string text = byteOrderMark ? "\xEF\xBB\xBF" : "";
    appendCsvLine(text, header, separator);
    for (const Row& row : rows) {
        std::vector<std::string> cells;
        for (const std::string& column : header) {
            cells.push_back(row.contains(column) ? row.at(column) : "");
        }
        appendCsvLine(text, cells, separator);
    }
    return text;
}

// Seven topics: 7 and 3 points on two statements and the last one struck, shifted topic by topic.
ImportedTest completeTest() {
    ImportedTest test;
    test.id = "4f1c-01";
    test.station = "Кабинет 2";
    test.code = "К-17";
    test.surname = "Иванова А. Б.";
    test.date = {2024, 2, 29};
    test.start = {9, 15, 2, 0};
    test.end = belbin::TimeOfDay{9, 41, 30, 0};
    // This agrees with the times above: from 9:15:02 to 9:41:30 is 26 minutes and 28 seconds, or
    // 1588 seconds.
    test.durationSeconds = 1588;
    test.complete = true;
    for (int topic = 1; topic <= TopicCount; ++topic) {
        TopicAnswers answered;
        // Topic t puts 7 points on position t, 3 on the next one and a strike three places on,
        // wrapping after 8. Topic 1 uses positions 1, 2 and 4, topic 7 uses 7, 8 and 2. The points
        // always make 10 and the struck statement never has any, as the import demands. Because
        // the pattern moves with the topic, cells mixed up between topics would show.
        answered.points[at(topic)] = 7;
        answered.points[at(topic % 8 + 1)] = 3;
        answered.struck[at((topic + 2) % 8 + 1)] = true;
        test.topics[at(topic)] = answered;
    }
    // The totals are derived from the answers, so this has to come after the loop has filled the
    // topics.
    test.totals = totalsOf(test.topics);
    return test;
}

// Broken off after two topics: no end, no duration, no totals.
ImportedTest abandonedTest() {
    ImportedTest test = completeTest();
    test.id = "4f1c-02";
    test.station = "";
    // The leading minus makes the export guard this code, and the semicolon and quotes in the next
    // text make it quote that cell, so this test also covers taking both off again.
    test.code = "-7";
    test.surname = "Петров; \"Второй\"";
    test.end.reset();
    test.durationSeconds.reset();
    test.complete = false;
    for (int topic = 3; topic <= TopicCount; ++topic) {
        test.topics[at(topic)].reset();
    }
    // The copy still carries the totals of all seven topics, so they are computed again once the
    // later topics are gone.
    test.totals = totalsOf(test.topics);
    return test;
}

// Dates and times are compared member by member. The fourth member of the times is left out
// because the file holds hours, minutes and seconds only.
void expectSame(const ImportedTest& read, const ImportedTest& written, const std::string& where) {
    EXPECT_EQ(read.id, written.id) << where;
    EXPECT_EQ(read.station, written.station) << where;
    EXPECT_EQ(read.code, written.code) << where;
    EXPECT_EQ(read.surname, written.surname) << where;
    EXPECT_EQ(read.kind, written.kind) << where;
    EXPECT_EQ(read.subjectCode, written.subjectCode) << where;
    EXPECT_EQ(std::tie(read.date.year, read.date.month, read.date.day),
              std::tie(written.date.year, written.date.month, written.date.day))
        << where;
    EXPECT_EQ(std::tie(read.start.hour, read.start.minute, read.start.second),
              std::tie(written.start.hour, written.start.minute, written.start.second))
        << where;
    // This check must be fatal, because the block below dereferences both ends once the read one
    // has a value. It leaves only this helper, and the calling test goes on.
    ASSERT_EQ(read.end.has_value(), written.end.has_value()) << where;
    if (read.end) {
        EXPECT_EQ(std::tie(read.end->hour, read.end->minute, read.end->second),
                  std::tie(written.end->hour, written.end->minute, written.end->second))
            << where;
    }
    EXPECT_EQ(read.durationSeconds, written.durationSeconds) << where;
    EXPECT_EQ(read.complete, written.complete) << where;
    EXPECT_EQ(read.topics, written.topics) << where;
    EXPECT_EQ(read.totals, written.totals) << where;
}

// A refusal is recorded as a failure with its message, and an empty list is returned. Callers
// therefore assert the number of tests before they index into the result.
std::vector<ImportedTest> imported(const std::string& text) {
    ImportResult result = importTests(text);
    if (const auto* refused = std::get_if<CsvRefusal>(&result)) {
        ADD_FAILURE() << refusalMessage(*refused);
        return {};
    }
    return std::get<std::vector<ImportedTest>>(result);
}

// An anonymous observer's assessment of the complete test's subject.
ImportedTest assessment() {
    ImportedTest test = completeTest();
    test.id = "4f1c-03";
    test.kind = questionnaire::Perspective::Observer;
    // The code has to be copied before it is cleared below, or the assessment would name nobody.
    test.subjectCode = test.code;
    test.code.clear();
    test.surname.clear();
    return test;
}

// Writes a finished test, a broken-off one and an observer's assessment with either separator,
// with and without the byte order mark, and expects the same three tests each time. The broken-off
// test is exported without totals but compared with them, so the import has to compute them from
// the points.
TEST(ImportTests, readsBackWhatTheExportWrites) {
    const std::vector<ImportedTest> written = {completeTest(), abandonedTest(), assessment()};
    for (const char separator : {';', ','}) {
        for (const bool byteOrderMark : {true, false}) {
            const std::string text =
                csvText(exportHeader(),
                        {exportRow(written[0], true), exportRow(written[1], false), exportRow(written[2], true)},
                        separator, byteOrderMark);
            const std::vector<ImportedTest> read = imported(text);
            ASSERT_EQ(read.size(), 3u);
            for (std::size_t i = 0; i < read.size(); ++i) {
                expectSame(read[i], written[i], std::string(1, separator) + " test " + std::to_string(i));
            }
        }
    }
}

TEST(ImportTests, takesColumnsByNameWithoutTheOptionalOnes) {
    // The optional columns go, the rest come in reverse order, and one the export never writes is added.
    std::vector<std::string> header;
    for (const std::string& column : exportHeader()) {
        // Picks out the role columns without listing them: their names hold no lowercase Latin
        // letter, digit or underscore, while the other columns of the export have at least one.
        // T1S1, for example, is kept because of its digits.
        const bool total = column.find_first_of("abcdefghijklmnopqrstuvwxyz_0123456789") == std::string::npos;
        const bool optional =
            column == "station" || column == "duration_s" || column == "kind" || column == "subject_code";
        if (!optional && !total) {
            // Inserting at the front is what reverses the order.
            header.insert(header.begin(), column);
        }
    }
    // No row has a cell of this name, so csvText writes it empty, and the import has to pass over
    // a column it does not know.
    header.push_back("percentile");
    // What the file no longer holds must come back empty. The kind is not adjusted, since a file
    // without that column is read as self-assessments, which this test is.
    ImportedTest expected = completeTest();
    expected.station.clear();
    expected.durationSeconds.reset();
    const std::vector<ImportedTest> read = imported(csvText(header, {exportRow(completeTest(), true)}, ';'));
    ASSERT_EQ(read.size(), 1u);
    expectSame(read[0], expected, "reordered");
}

struct RefusalCase {
    const char* name;
    std::function<void(std::vector<std::string>& header, std::vector<Row>& rows)> edit;
    CsvRefusal refusal;
};

// The lambda captures by value because it runs long after these parameters are gone. The value
// goes into the row as it stands, with no guard added, so -5 reaches the import as a bare number.
std::function<void(std::vector<std::string>&, std::vector<Row>&)> setCell(std::string column, std::string value) {
    return [=](std::vector<std::string>&, std::vector<Row>& rows) { rows[0][column] = value; };
}

// Every cell of a topic emptied, as for a topic never reached.
void emptyTopic(Row& row, int topic) {
    // Points and strike marks have to go together: a topic with just some of its cells empty
    // counts as answered and is refused for the empty one.
    for (int position = 1; position <= StatementsPerTopic; ++position) {
        row[statementColumn(topic, position)] = "";
        row[statementColumn(topic, position, "_struck")] = "";
    }
}

// These reasons are shared by several cases and compared to the letter, so a changed wording in
// the import has to be changed here too.
const std::string PointsReason = "баллы утверждения должны быть целым числом от 0 до 10";
const std::string LineReason =
    "в тексте есть перевод строки, табуляция или пробелы по краям, которых станция не записывает: исправьте ячейку";
const std::string DateReason = "дата должна быть записана как ГГГГ-ММ-ДД и быть настоящей датой календаря";
const std::string StartReason = "время начала должно быть записано как ЧЧ:ММ:СС";

// Each case spoils a valid file and expects the exact line, column and reason. The numbers follow
// from completeTest: topic 6 has 7 and 3 points on positions 6 and 7, so a 2 in T6S7 makes 9, and
// the refusal names the topic's last statement, T6S8. Topic 2 has its 7 points on position 2, so
// striking that statement clashes with them. The long surname is one character over the limit of
// 32767.
TEST(ImportTests, refusesTheFirstRowThatBreaksARuleNamingLineAndColumn) {
    const std::vector<RefusalCase> cases = {
        {"missingColumn",
         [](auto& header, auto&) { std::erase(header, "T4S3_struck"); },
         {1, "T4S3_struck",
          "в файле нет этого обязательного столбца: возьмите файл, выгруженный программой ведущего в формате csv, "
          "или добавьте столбец"}},
        {"noId",
         setCell("id", ""),
         {2, "id", "у теста нет идентификатора: укажите его или возьмите строку из выгрузки"}},
        {"noCode", setCell("code", ""), {2, "code", "код обследуемого не указан: заполните ячейку"}},
        {"noSurname", setCell("surname", ""), {2, "surname", "фамилия обследуемого не указана: заполните ячейку"}},
        {"tabInCode", setCell("code", "К\t17"), {2, "code", LineReason}},
        {"breakInSurname", setCell("surname", "Иванова\r\nА. Б."), {2, "surname", LineReason}},
        {"blankBeforeCode", setCell("code", " К-17"), {2, "code", LineReason}},
        {"codeNotUtf8", setCell("code", "К\xFF"), {2, "code", "текст не в кодировке UTF-8: сохраните файл в UTF-8"}},
        {"surnameTooLong",
         setCell("surname", std::string(32768, 'a')),
         {2, "surname", "текст длиннее, чем принимает поле станции (32767 знаков): сократите его"}},
        {"noThirtiethOfFebruary", setCell("date", "2024-02-30"), {2, "date", DateReason}},
        {"noLeapDayIn2023", setCell("date", "2023-02-29"), {2, "date", DateReason}},
        {"dateAsTheLocaleWritesIt", setCell("date", "29.02.2024"), {2, "date", DateReason}},
        {"hourOfOneDigit", setCell("start", "9:15:02"), {2, "start", StartReason}},
        {"hour24", setCell("start", "24:00:00"), {2, "start", StartReason}},
        {"minute60AtTheEnd",
         setCell("end", "09:60:00"),
         {2, "end", "время окончания должно быть записано как ЧЧ:ММ:СС или пусто, если тест не закончен"}},
        {"negativeDuration",
         setCell("duration_s", "-5"),
         {2, "duration_s", "длительность должна быть целым числом секунд или пусто"}},
        {"completeAsAWord",
         setCell("complete", "да"),
         {2, "complete", "отметка о завершении должна быть 1 (тест завершен) или 0 (не завершен)"}},
        {"elevenPoints", setCell("T3S2", "11"), {2, "T3S2", PointsReason}},
        {"fractionOfAPoint", setCell("T3S2", "3,5"), {2, "T3S2", PointsReason}},
        {"emptyPointsInAnAnsweredTopic", setCell("T3S2", ""), {2, "T3S2", PointsReason}},
        {"strikeAsTwo",
         setCell("T5S1_struck", "2"),
         {2, "T5S1_struck", "отметка о вычеркивании должна быть 1 (вычеркнуто) или 0"}},
        {"pointsOnAStruckStatement",
         setCell("T2S2_struck", "1"),
         {2, "T2S2", "у вычеркнутого утверждения есть баллы: вычеркнутое утверждение получает 0 баллов"}},
        {"topicSumsToNine",
         setCell("T6S7", "2"),
         {2, "T6S8", "сумма баллов темы 6 не равна 10: в каждой теме распределяются ровно 10 баллов"}},
        {"topicSkipped",
         [](auto&, auto& rows) {
             // The test is also marked unfinished, so that the gap breaks the rule about topic
             // order and not the one that a finished test has answers everywhere. The refusal
             // names topic 4, the first one filled after the gap.
             rows[0]["complete"] = "0";
             emptyTopic(rows[0], 3);
         },
         {2, "T4S1", "тема 4 заполнена, а тема 3 нет: станция проходит темы по порядку; проверьте строку"}},
        {"completeWithoutTheLastTopic",
         [](auto&, auto& rows) { emptyTopic(rows[0], 7); },
         {2, "T7S1",
          "тест отмечен завершенным, но в теме 7 нет ответов: заполните тему или отметьте тест незавершенным"}},
        {"completeWithoutAnEnd",
         setCell("end", ""),
         {2, "end", "тест отмечен завершенным, но время окончания не указано: укажите его"}},
        {"everyTopicAndAnEndMarkedUnfinished",
         setCell("complete", "0"),
         {2, "complete",
          "в тесте ответы на все семь тем и время окончания, а отметка о завершении 0: такой тест станция "
          "записывает завершенным; поставьте 1"}},
        {"wrongTotal",
         [](auto&, auto& rows) {
             // One point more than the answers give is enough for a refusal. The cell is a number
             // here because the row was exported with its totals.
             std::string& total = rows[0][std::string(questionnaire::roleShortName(4))];
             total = std::to_string(std::stoi(total) + 1);
         },
         {2, std::string(questionnaire::roleShortName(4)),
          "итог роли не совпадает с итогом, который дают баллы ответов по ключу: исправьте итог или баллы, или "
          "оставьте ячейку итога пустой"}},
        {"kindInRussian",
         setCell("kind", "наблюдатель"),
         {2, "kind", "вид теста должен быть self (самооценка) или observer (оценка наблюдателя)"}},
        {"selfTestNamingAnAssessedPerson",
         setCell("subject_code", "К-2"),
         {2, "subject_code",
          "код оцениваемого бывает только у оценки наблюдателя: очистите ячейку или укажите вид observer"}},
        {"assessmentOfNobody",
         [](auto&, auto& rows) {
             // Swaps in the observer's row first, since a self-assessment is supposed to have this
             // cell empty.
             rows[0] = exportRow(assessment(), true);
             rows[0]["subject_code"] = "";
         },
         {2, "subject_code", "код оцениваемого не указан: заполните ячейку"}},
        {"assessmentWithoutTheColumnOfTheAssessed",
         [](auto& header, auto& rows) {
             // The row keeps its subject_code, but without the header entry the cell is not
             // written. With that column gone, the refusal points at kind.
             rows[0] = exportRow(assessment(), true);
             std::erase(header, "subject_code");
         },
         {2, "kind", "у оценки наблюдателя нужен столбец subject_code с кодом оцениваемого: добавьте его"}},
        {"assessmentWithASurname",
         [](auto&, auto& rows) {
             rows[0] = exportRow(assessment(), true);
             rows[0]["surname"] = "Иванова";
         },
         {2, "surname", "у оценки наблюдателя фамилии нет: очистите ячейку или укажите вид self"}},
        {"observersCodeWithATab",
         [](auto&, auto& rows) {
             rows[0] = exportRow(assessment(), true);
             // An observer may leave the code empty, but a code that is given must meet the same
             // rule on tabs as any other.
             rows[0]["code"] = "Н\t2";
         },
         {2, "code", LineReason}},
        {"sameIdTwice",
         [](auto&, auto& rows) { rows.push_back(rows[0]); },
         {3, "id",
          "этот идентификатор уже есть у теста в строке 2: один тест не вносится дважды; удалите одну из строк"}},
        {"laterRowBroken",
         [](auto&, auto& rows) {
             rows.push_back(exportRow(abandonedTest(), false));
             rows[1]["T1S1_struck"] = "";
         },
         {3, "T1S1_struck", "отметка о вычеркивании должна быть 1 (вычеркнуто) или 0"}},
    };
    for (const RefusalCase& c : cases) {
        // The header and row are built anew for each case, so one edit cannot leak into the next.
        std::vector<std::string> header = exportHeader();
        std::vector<Row> rows = {exportRow(completeTest(), true)};
        c.edit(header, rows);
        const ImportResult result = importTests(csvText(header, rows, ';'));
        const auto* refused = std::get_if<CsvRefusal>(&result);
        // Fatal, because the pointer is dereferenced next. The name tells which case was read
        // without a refusal.
        ASSERT_NE(refused, nullptr) << c.name;
        EXPECT_EQ(*refused, c.refusal) << c.name;
    }
}

TEST(ImportTests, takesOffTheGuardAndKeepsWhatStationsAccept) {
    std::vector<Row> rows = {exportRow(completeTest(), true)};
    // The value is already in its guarded form, as the export would write it, and must lose the
    // apostrophe on the way in.
    rows[0]["code"] = "'=1+2";
    // An apostrophe inside the text is not a guard and has to stay, as do the hyphen and the
    // blank.
    rows[0]["surname"] = "Ёлкина-Смит O'Нил";
    // 2000 is a leap year although it ends a century, because it is divisible by 400.
    rows[0]["date"] = "2000-02-29";
    // The end is earlier than the start of 09:15:02, and the duration stays at 1588 seconds, which
    // no longer fits the two times. The row is still accepted, so the import does not check them
    // against one another.
    rows[0]["end"] = "00:01:00"; // past midnight
    const std::vector<ImportedTest> read = imported(csvText(exportHeader(), rows, ','));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].code, "=1+2");
    EXPECT_EQ(read[0].surname, "Ёлкина-Смит O'Нил");
    EXPECT_EQ(read[0].date.year, 2000);
    EXPECT_EQ(read[0].end->minute, 1);
}

} // namespace
