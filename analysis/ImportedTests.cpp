// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ImportedTests.h"

#include "analysis/CellValues.h"
#include "analysis/CsvCells.h"
#include "testlogic/EntryValue.h"
#include "testlogic/Identification.h"

#include <algorithm>
#include <map>

namespace belbin::analysis {

namespace {

using questionnaire::RoleCount;
using questionnaire::StatementsPerTopic;
using questionnaire::TopicCount;

// Topics, positions and roles are counted from 1, arrays from 0. A number of 0 would wrap round to
// a huge index, so callers pass 1 or more.
std::size_t index(int number) {
    return static_cast<std::size_t>(number - 1);
}

// "T3S5" and "T3S5_struck", as the export names them.
std::string statementColumn(int topic, int position, std::string_view suffix) {
    return "T" + std::to_string(topic) + "S" + std::to_string(position) + std::string(suffix);
}

// Where each column is; the optional ones may be missing.
struct Columns {
    // Indexes into the header, equally valid for every row, since readCsvTable refuses rows of
    // another length.
    std::size_t id = 0;
    std::size_t code = 0;
    std::size_t surname = 0;
    std::size_t date = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t complete = 0;
    // Empty when the header lacks the column, which readers treat differently from a column whose
    // cell is empty.
    std::optional<std::size_t> station;
    std::optional<std::size_t> duration;
    std::optional<std::size_t> kind;
    std::optional<std::size_t> subjectCode;
    std::array<std::array<std::size_t, StatementsPerTopic>, TopicCount> points{};
    std::array<std::array<std::size_t, StatementsPerTopic>, TopicCount> struck{};
    std::array<std::optional<std::size_t>, RoleCount> totals{};
};

// Collects lookups so that columnsOf can fill all the required indexes in a row and ask once,
// through missing(), whether any failed. It refers to the table and must not outlive it.
class ColumnFinder {
public:
    explicit ColumnFinder(const CsvTable& table) : table_(table) {}

    std::size_t required(const std::string& name) {
        const std::optional<std::size_t> found = table_.columnOf(name);
        // Only the first missing column is remembered, so the order of the calls decides which one
        // the user is told about.
        if (!found && !missing_) {
            missing_ = CsvRefusal{1, name,
                                  "в файле нет этого обязательного столбца: возьмите файл, выгруженный программой "
                                  "ведущего в формате csv, или добавьте столбец"};
        }
        // For a missing column the 0 only lets the lookups go on; it would point at a real column,
        // so the result counts only once missing() is found empty.
        return found.value_or(0);
    }

    std::optional<std::size_t> optional(std::string_view name) const { return table_.columnOf(name); }

    const std::optional<CsvRefusal>& missing() const { return missing_; }

private:
    const CsvTable& table_;
    std::optional<CsvRefusal> missing_;
};

// Resolves the header once for the whole file. Columns it does not ask for are ignored, and the
// order of the columns in the file does not matter.
std::variant<Columns, CsvRefusal> columnsOf(const CsvTable& table) {
    ColumnFinder find(table);
    Columns columns;
    columns.id = find.required("id");
    columns.code = find.required("code");
    columns.surname = find.required("surname");
    columns.date = find.required("date");
    columns.start = find.required("start");
    columns.end = find.required("end");
    columns.complete = find.required("complete");
    for (int topic = 1; topic <= TopicCount; ++topic) {
        for (int position = 1; position <= StatementsPerTopic; ++position) {
            columns.points[index(topic)][index(position)] = find.required(statementColumn(topic, position, ""));
        }
    }
    // A second pass, so that a missing points column of any topic is reported ahead of a missing
    // struck column.
    for (int topic = 1; topic <= TopicCount; ++topic) {
        for (int position = 1; position <= StatementsPerTopic; ++position) {
            columns.struck[index(topic)][index(position)] = find.required(statementColumn(topic, position, "_struck"));
        }
    }
    // Has to stand before the return, since the indexes of missing columns are 0.
    if (find.missing()) {
        return *find.missing();
    }
    columns.station = find.optional("station");
    columns.duration = find.optional("duration_s");
    columns.kind = find.optional("kind");
    columns.subjectCode = find.optional("subject_code");
    for (int role = 1; role <= RoleCount; ++role) {
        // Each role's total is optional on its own: a file may have some of them, and checkTotals
        // compares just those.
        columns.totals[index(role)] = find.optional(questionnaire::roleShortName(role));
    }
    return columns;
}

// A refusal of the row being read, or nothing.
using Problem = std::optional<CsvRefusal>;

// Reads one row into a test, checking each cell as it goes.
class RowReader {
public:
    RowReader(const CsvTable& table, const CsvRow& row, const Columns& columns)
        : table_(table), row_(row), columns_(columns) {}

    std::variant<ImportedTest, CsvRefusal> read() {
        // In the order of the columns, so that the first cell at fault is the one named.
        Problem problem = readIdentity();
        // Each step runs only when those before it found nothing. The order matters beyond the
        // message: checkCompleteness needs the end from readMoments and the topics from
        // readAnswers, and checkTotals adds up those topics.
        problem = problem ? problem : readMoments();
        problem = problem ? problem : readAnswers();
        problem = problem ? problem : checkCompleteness();
        // More than a check: this step also stores the totals in the test, so it cannot be left
        // out for files without total columns.
        problem = problem ? problem : checkTotals();
        if (problem) {
            return std::move(*problem);
        }
        return std::move(test_);
    }

private:
    const std::string& cell(std::size_t column) const { return row_.cells[column]; }

    // The line is the one the row starts on, even if the cell at fault stands lower because of a
    // line break in a quoted cell.
    CsvRefusal refusal(std::size_t column, std::string reason) const {
        return {row_.line, table_.columnName(column), std::move(reason)};
    }

    Problem readIdentity() {
        // Texts are unguarded before they are stored or compared, so an id written as "'-7" is
        // again "-7".
        test_.id = unguardFormula(cell(columns_.id));
        if (test_.id.empty()) {
            return refusal(columns_.id, "у теста нет идентификатора: укажите его или возьмите строку из выгрузки");
        }
        if (columns_.station) {
            // Taken as it is, empty or not; the rules of readField are not applied to the station.
            test_.station = unguardFormula(cell(*columns_.station));
        }
        // The kind has to be known first, as it decides which of the code, surname and subject
        // code are required and which must be empty.
        if (Problem problem = readKind()) {
            return problem;
        }
        if (test_.kind == questionnaire::Perspective::Observer) {
            return readObserversIdentity();
        }
        // A self-assessment accepts the column as long as its cell is empty, so both kinds can
        // share one file.
        if (columns_.subjectCode && !cell(*columns_.subjectCode).empty()) {
            return refusal(*columns_.subjectCode, "код оцениваемого бывает только у оценки наблюдателя: очистите "
                                                  "ячейку или укажите вид observer");
        }
        if (Problem problem = readField(columns_.code, "код обследуемого не указан: заполните ячейку", test_.code)) {
            return problem;
        }
        return readField(columns_.surname, "фамилия обследуемого не указана: заполните ячейку", test_.surname);
    }

    Problem readKind() {
        // A file without the column holds self-assessments. A column with an empty cell is another
        // matter: the empty text is neither of the two words and is refused.
        const std::string kind = columns_.kind ? unguardFormula(cell(*columns_.kind)) : std::string("self");
        if (kind != "self" && kind != "observer") {
            // The column is surely there: without it kind is "self" and this branch is not
            // reached.
            return refusal(*columns_.kind, "вид теста должен быть self (самооценка) или observer (оценка "
                                           "наблюдателя)");
        }
        test_.kind = kind == "self" ? questionnaire::Perspective::Self : questionnaire::Perspective::Observer;
        return std::nullopt;
    }

    // The assessed person's code is required; the observer may have stayed anonymous, and has no surname.
    Problem readObserversIdentity() {
        if (!columns_.subjectCode) {
            // Only a kind column can have made the test an observer's, so it exists here and can
            // be named in place of the one that is absent.
            return refusal(*columns_.kind, "у оценки наблюдателя нужен столбец subject_code с кодом оцениваемого: "
                                           "добавьте его");
        }
        if (Problem problem =
                readField(*columns_.subjectCode, "код оцениваемого не указан: заполните ячейку", test_.subjectCode)) {
            return problem;
        }
        // An empty code leaves test_.code empty, the anonymous observer. A filled one must meet
        // the same rules as any other code.
        if (!cell(columns_.code).empty()) {
            // No reason for emptiness is needed: unguardFormula drops one character from cells of
            // two or more, so a filled cell never turns empty.
            if (Problem problem = readField(columns_.code, {}, test_.code)) {
                return problem;
            }
        }
        if (!cell(columns_.surname).empty()) {
            return refusal(columns_.surname, "у оценки наблюдателя фамилии нет: очистите ячейку или укажите вид self");
        }
        return std::nullopt;
    }

    // A code or a surname as the station's field would have taken it.
    Problem readField(std::size_t column, std::string_view emptyReason, std::string& into) {
        into = unguardFormula(cell(column));
        if (into.empty()) {
            return refusal(column, std::string(emptyReason));
        }
        const std::optional<std::size_t> length = utf16Length(into);
        // Checked ahead of the other rules, as a length exists only for valid UTF-8 and the
        // messages below would mislead about a file in another encoding.
        if (!length) {
            return refusal(column, "текст не в кодировке UTF-8: сохраните файл в UTF-8");
        }
        // A text that fieldLine would change is refused instead of being quietly corrected, so the
        // import keeps exactly what the cell says or nothing.
        if (fieldLine(into) != into) {
            return refusal(column, "в тексте есть перевод строки, табуляция или пробелы по краям, которых станция "
                                   "не записывает: исправьте ячейку");
        }
        // Compared in UTF-16 units, not bytes: a Cyrillic letter is two bytes but one unit, while
        // an emoji beyond the basic plane is two units.
        if (*length > static_cast<std::size_t>(IdentificationFieldCharacters)) {
            return refusal(column, "текст длиннее, чем принимает поле станции (" +
                                       std::to_string(IdentificationFieldCharacters) + " знаков): сократите его");
        }
        return std::nullopt;
    }

    // Checks the form of each cell by itself. An end earlier than the start is accepted, and the
    // duration is not compared with the two times.
    Problem readMoments() {
        const std::optional<Date> date = dateOf(cell(columns_.date));
        if (!date) {
            return refusal(columns_.date, "дата должна быть записана как ГГГГ-ММ-ДД и быть настоящей датой календаря");
        }
        test_.date = *date;
        const std::optional<TimeOfDay> start = timeOf(cell(columns_.start));
        if (!start) {
            return refusal(columns_.start, "время начала должно быть записано как ЧЧ:ММ:СС");
        }
        test_.start = *start;
        // An empty cell leaves test_.end without a value; whether that is allowed depends on the
        // completion mark and is settled in checkCompleteness.
        if (!cell(columns_.end).empty()) {
            test_.end = timeOf(cell(columns_.end));
            if (!test_.end) {
                return refusal(columns_.end, "время окончания должно быть записано как ЧЧ:ММ:СС или пусто, если "
                                             "тест не закончен");
            }
        }
        if (columns_.duration && !cell(*columns_.duration).empty()) {
            // The upper bound is the largest number wholeNumberCell can return, so here it limits
            // the digits: nine, leading zeros aside.
            test_.durationSeconds = wholeNumberCell(cell(*columns_.duration), 0, 999'999'999);
            if (!test_.durationSeconds) {
                return refusal(*columns_.duration, "длительность должна быть целым числом секунд или пусто");
            }
        }
        const std::string& complete = cell(columns_.complete);
        // Compared as text, so "01", "true" or an empty cell is refused.
        if (complete != "0" && complete != "1") {
            return refusal(columns_.complete, "отметка о завершении должна быть 1 (тест завершен) или 0 (не завершен)");
        }
        test_.complete = complete == "1";
        return std::nullopt;
    }

    // A topic counts as unanswered only when all its points and struck cells are empty. A single
    // "0" makes it answered, and readTopic then refuses the first cell left blank, so a topic is
    // never half read.
    bool topicEmpty(int topic) const {
        for (int position = 1; position <= StatementsPerTopic; ++position) {
            if (!cell(columns_.points[index(topic)][index(position)]).empty() ||
                !cell(columns_.struck[index(topic)][index(position)]).empty()) {
                return false;
            }
        }
        return true;
    }

    Problem readAnswers() {
        for (int topic = 1; topic <= TopicCount; ++topic) {
            if (topicEmpty(topic)) {
                continue;
            }
            // Looks at the topic just before this one; index(topic - 1) is its place in the array.
            // As every filled topic needs a filled predecessor, the answered topics form an
            // unbroken run from the first. Topics 1 and 3 filled with 2 empty are refused at topic
            // 3.
            if (topic > 1 && !test_.topics[index(topic - 1)]) {
                return refusal(columns_.points[index(topic)][0],
                               "тема " + std::to_string(topic) + " заполнена, а тема " + std::to_string(topic - 1) +
                                   " нет: станция проходит темы по порядку; проверьте строку");
            }
            TopicAnswers answered;
            if (Problem problem = readTopic(topic, answered)) {
                return problem;
            }
            // Stored only after readTopic has accepted the whole topic, so a value in topics means
            // that its points add up to MaxPoints.
            test_.topics[index(topic)] = answered;
        }
        return std::nullopt;
    }

    Problem readTopic(int topic, TopicAnswers& answered) const {
        int sum = 0;
        for (int position = 1; position <= StatementsPerTopic; ++position) {
            const std::size_t pointsColumn = columns_.points[index(topic)][index(position)];
            const std::size_t struckColumn = columns_.struck[index(topic)][index(position)];
            // An empty cell gives nothing here as well, so statements without points must carry a
            // written 0.
            const std::optional<int> points = wholeNumberCell(cell(pointsColumn), 0, MaxPoints);
            if (!points) {
                return refusal(pointsColumn, "баллы утверждения должны быть целым числом от 0 до 10");
            }
            const std::string& struck = cell(struckColumn);
            if (struck != "0" && struck != "1") {
                return refusal(struckColumn, "отметка о вычеркивании должна быть 1 (вычеркнуто) или 0");
            }
            // The reverse is allowed: a statement may have 0 points without being struck.
            if (struck == "1" && *points != 0) {
                return refusal(pointsColumn, "у вычеркнутого утверждения есть баллы: вычеркнутое утверждение "
                                             "получает 0 баллов");
            }
            answered.points[index(position)] = *points;
            answered.struck[index(position)] = struck == "1";
            sum += *points;
        }
        if (sum != MaxPoints) {
            // The sum belongs to no single cell, so the refusal names the last points cell of the
            // topic, where the adding up ends. Points 4, 3 and 2 with zeros elsewhere give 9 and
            // are refused.
            return refusal(columns_.points[index(topic)][index(StatementsPerTopic)],
                           "сумма баллов темы " + std::to_string(topic) +
                               " не равна 10: в каждой теме распределяются ровно 10 баллов");
        }
        return std::nullopt;
    }

    bool everyTopicAnswered() const {
        return std::all_of(test_.topics.begin(), test_.topics.end(),
                           [](const auto& topic) { return topic.has_value(); });
    }

    // Compares the mark with the answers in both directions, so that test_.complete can be relied
    // on afterwards: a complete test has every topic and an end.
    Problem checkCompleteness() const {
        if (!test_.complete) {
            // A station that writes the end after the seventh topic marks the test complete with it.
            if (everyTopicAnswered() && test_.end) {
                return refusal(columns_.complete,
                               "в тесте ответы на все семь тем и время окончания, а отметка о завершении 0: такой "
                               "тест станция записывает завершенным; поставьте 1");
            }
            return std::nullopt;
        }
        for (int topic = 1; topic <= TopicCount; ++topic) {
            // Since the answered topics have no gaps, the first one missing here is where the
            // answers stop.
            if (!test_.topics[index(topic)]) {
                return refusal(columns_.points[index(topic)][0],
                               "тест отмечен завершенным, но в теме " + std::to_string(topic) +
                                   " нет ответов: заполните тему или отметьте тест незавершенным");
            }
        }
        if (!test_.end) {
            return refusal(columns_.end, "тест отмечен завершенным, но время окончания не указано: укажите его");
        }
        return std::nullopt;
    }

    // The totals are worked out from the answers and stored; the file's own totals serve only as a
    // cross-check and never replace them.
    Problem checkTotals() {
        std::vector<AnsweredTopic> answered;
        for (int topic = 1; topic <= TopicCount; ++topic) {
            // Unanswered topics are left out, so an incomplete test gets the totals of the topics
            // it has, and its total cells are compared with those.
            if (const auto& row = test_.topics[index(topic)]) {
                answered.push_back({topic, row->points});
            }
        }
        test_.totals = answeredTotals(answered);
        for (int role = 1; role <= RoleCount; ++role) {
            const std::optional<std::size_t> column = columns_.totals[index(role)];
            if (!column || cell(*column).empty()) {
                continue;
            }
            // An unreadable cell gives an empty optional, which differs from any number, so "abc"
            // or "-3" is refused by this same comparison. "07" still equals 7.
            if (wholeNumberCell(cell(*column), 0, 70) != test_.totals[index(role)]) {
                return refusal(*column, "итог роли не совпадает с итогом, который дают баллы ответов по ключу: "
                                        "исправьте итог или баллы, или оставьте ячейку итога пустой");
            }
        }
        return std::nullopt;
    }

    const CsvTable& table_;
    const CsvRow& row_;
    const Columns& columns_;
    ImportedTest test_;
};

} // namespace

// Takes the file through three stages: cells and lines by readCsvTable, the header by columnsOf,
// then a fresh RowReader for each row. The first refusal at any stage is returned alone, and tests
// already read are dropped, so a caller never receives part of a file. A header without rows gives
// an empty list.
ImportResult importTests(std::string_view text) {
    CsvTableResult read = readCsvTable(text);
    if (auto* refused = std::get_if<CsvRefusal>(&read)) {
        return std::move(*refused);
    }
    const CsvTable& table = std::get<CsvTable>(read);
    const auto columns = columnsOf(table);
    if (const auto* refused = std::get_if<CsvRefusal>(&columns)) {
        return *refused;
    }
    std::vector<ImportedTest> tests;
    // The ids of this file only, each with the line of its row, so that a repeat can point back to
    // the first one.
    std::map<std::string, int, std::less<>> lineOfId;
    for (const CsvRow& row : table.rows) {
        auto test = RowReader(table, row, std::get<Columns>(columns)).read();
        if (auto* refused = std::get_if<CsvRefusal>(&test)) {
            return std::move(*refused);
        }
        ImportedTest& imported = std::get<ImportedTest>(test);
        // The map copies the id, which has to happen before the test is moved into the list. If
        // the id is already there, emplace changes nothing and earlier is the first entry. Ids are
        // compared unguarded, so "'=a" and "=a" count as the same.
        const auto [earlier, added] = lineOfId.emplace(imported.id, row.line);
        if (!added) {
            return CsvRefusal{row.line, "id",
                              "этот идентификатор уже есть у теста в строке " + std::to_string(earlier->second) +
                                  ": один тест не вносится дважды; удалите одну из строк"};
        }
        tests.push_back(std::move(imported));
    }
    return tests;
}

} // namespace belbin::analysis
