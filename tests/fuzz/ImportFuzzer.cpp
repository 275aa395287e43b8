// SPDX-License-Identifier: GPL-3.0-or-later
// Files of tests in the layout of the csv export, written from random tests and then damaged by a few random
// edits, against the checking of tests brought in; and random bytes against the reading of norm ranks. A file
// left whole must read back as the tests it was written from; a damaged one must be refused or give tests
// that keep every rule of the questionnaire.

#include "analysis/CsvCells.h"
#include "analysis/ImportedTests.h"
#include "analysis/NormsCsv.h"
#include "testlogic/Identification.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {

using namespace belbin::analysis;
using questionnaire::RoleCount;
using questionnaire::StatementsPerTopic;
using questionnaire::TopicCount;

// Aborting is what makes libFuzzer report the input and keep it. Unlike assert, this also works in
// a build with NDEBUG.
void require(bool holds, const char* rule) {
    if (!holds) {
        std::fprintf(stderr, "\nBroken rule: %s\n", rule);
        std::fflush(stderr);
        std::abort();
    }
}

// Topics and statements are numbered from 1, arrays from 0: at(1) is 0. The number must be at
// least 1, as 0 would wrap to the largest size_t.
std::size_t at(int number) {
    return static_cast<std::size_t>(number - 1);
}

// For example, topic 2, position 3 and "_struck" give "T2S3_struck".
std::string statementColumn(int topic, int position, const std::string& suffix) {
    return "T" + std::to_string(topic) + "S" + std::to_string(position) + suffix;
}

// The export's header, with the columns of the journal's verification that an import ignores.
std::vector<std::string> header() {
    // exportRow must fill its cells in exactly this order; a column added here needs its cell
    // there.
    std::vector<std::string> cells = {"id",   "kind",  "code", "surname", "subject_code",
                                      "date", "start", "end",  "complete"};
    // The suffix is the outer loop, so the points of all topics come before the first struck
    // column.
    for (const std::string suffix : {"", "_struck"}) {
        for (int topic = 1; topic <= TopicCount; ++topic) {
            for (int position = 1; position <= StatementsPerTopic; ++position) {
                cells.push_back(statementColumn(topic, position, suffix));
            }
        }
    }
    cells.emplace_back("verified");
    return cells;
}

// Ten points over the statements not struck, in random parts.
TopicAnswers randomTopic(FuzzedDataProvider& input) {
    TopicAnswers answers;
    for (bool& struck : answers.struck) {
        // Strikes about one statement in four.
        struck = input.ConsumeIntegralInRange(0, 3) == 0;
    }
    // One statement is always left free; if all were struck, the search for a free one below would
    // never end.
    answers.struck[at(input.ConsumeIntegralInRange(1, StatementsPerTopic))] = false;
    for (int point = 0; point < 10; ++point) {
        int position = input.ConsumeIntegralInRange(1, StatementsPerTopic);
        while (answers.struck[at(position)]) {
            // Steps to the next statement and from the last one back to 1.
            position = position % StatementsPerTopic + 1;
        }
        // Each of the ten rounds adds one point to a free statement, so the sum is 10 and struck
        // statements stay at 0, as checkKeepsTheRules demands.
        ++answers.points[at(position)];
    }
    return answers;
}

// A field as the station takes it, never empty, of characters that the CSV and the guard treat specially and
// of one, two and four bytes of UTF-8.
std::string randomField(FuzzedDataProvider& input, int serial) {
    std::string typed;
    for (int length = input.ConsumeIntegralInRange(0, 6); length > 0; --length) {
        typed +=
            input.PickValueInArray({"a", "Я", "ё", "'", "=", "-", "@", ";", ",", "\"", " ", "\t", "\xF0\x9D\x84\x9E"});
    }
    // The import must give back fields that fieldLine leaves unchanged, so the field is brought
    // into that form before it is written.
    const std::string line = belbin::fieldLine(typed);
    // An empty line becomes "x", so serial 2 gives "x2". With at most four tests the serial is one
    // digit, and the same field of two tests always differs in its last character.
    return (line.empty() ? "x" : line) + std::to_string(serial);
}

// Builds a test that already keeps every rule of checkKeepsTheRules, since an undamaged file made
// from it must be accepted.
ImportedTest randomTest(FuzzedDataProvider& input, int serial) {
    ImportedTest test;
    test.id = "id-" + std::to_string(serial);
    // Every third or so an observer's assessment, anonymous or named.
    if (input.ConsumeIntegralInRange(0, 2) == 0) {
        test.kind = questionnaire::Perspective::Observer;
        // The surname stays empty here: an assessment must have none.
        test.subjectCode = randomField(input, serial);
        test.code = input.ConsumeBool() ? randomField(input, serial) : std::string();
    } else {
        test.code = randomField(input, serial);
        test.surname = randomField(input, serial);
    }
    // Days stop at 28 so that the date exists in every month, February included.
    test.date = {input.ConsumeIntegralInRange(2000, 2030), input.ConsumeIntegralInRange(1, 12),
                 input.ConsumeIntegralInRange(1, 28)};
    test.start = {static_cast<std::uint16_t>(input.ConsumeIntegralInRange(0, 23)),
                  static_cast<std::uint16_t>(input.ConsumeIntegralInRange(0, 59)), 0, 0};
    // Topics are filled from the first up to this number, so there are no gaps; 0 gives a test
    // with no answers.
    const int reached = input.ConsumeIntegralInRange(0, TopicCount);
    // Reaching every topic does not make a test complete, so the import also meets full answers
    // marked as incomplete.
    test.complete = reached == TopicCount && input.ConsumeBool();
    if (test.complete) {
        // The end is drawn apart from the start and may be earlier on the clock, such as 23:10 to
        // 00:30:15; the import must take that too.
        test.end = belbin::TimeOfDay{static_cast<std::uint16_t>(input.ConsumeIntegralInRange(0, 23)), 30, 15, 0};
    }
    std::vector<belbin::AnsweredTopic> answered;
    for (int topic = 1; topic <= reached; ++topic) {
        test.topics[at(topic)] = randomTopic(input);
        answered.push_back({topic, test.topics[at(topic)]->points});
    }
    // exportRow does not write the totals. The import has to work them out from the points, and
    // sameTest compares them with these.
    test.totals = belbin::answeredTotals(answered);
    return test;
}

std::string twoDigits(int value) {
    // Pads values from 0 to 99: 7 becomes "07".
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string timeText(belbin::TimeOfDay t) {
    return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

// Follows the column order of header(). Only the three typed fields go through guardFormula; the
// other cells are built from fixed forms.
std::vector<std::string> exportRow(const ImportedTest& test) {
    std::vector<std::string> cells = {test.id,
                                      test.kind == questionnaire::Perspective::Observer ? "observer" : "self",
                                      guardFormula(test.code),
                                      guardFormula(test.surname),
                                      guardFormula(test.subjectCode),
                                      std::to_string(test.date.year) + "-" + twoDigits(test.date.month) + "-" +
                                          twoDigits(test.date.day),
                                      timeText(test.start),
                                      test.end ? timeText(*test.end) : "",
                                      test.complete ? "1" : "0"};
    for (const bool struck : {false, true}) {
        for (int topic = 1; topic <= TopicCount; ++topic) {
            for (int position = 1; position <= StatementsPerTopic; ++position) {
                const auto& answers = test.topics[at(topic)];
                // A topic not reached leaves its points and its struck cells empty, which sets it
                // apart from an answered topic, where a statement without points holds "0".
                cells.push_back(!answers ? ""
                                : struck ? (answers->struck[at(position)] ? "1" : "0")
                                         : std::to_string(answers->points[at(position)]));
            }
        }
    }
    cells.emplace_back("1");
    return cells;
}

// A code that begins with an apostrophe before a formula's first character reads back without it.
bool survivesTheGuard(const std::string& text) {
    // Tries the round trip itself, so the check follows the guard if its rules change.
    return unguardFormula(guardFormula(text)) == text;
}

bool sameTest(const ImportedTest& a, const ImportedTest& b) {
    // Compares down to the second, as timeText writes nothing finer.
    const auto time = [](const belbin::TimeOfDay& t) { return std::tuple(t.hour, t.minute, t.second); };
    return a.id == b.id && a.kind == b.kind && a.code == b.code && a.surname == b.surname &&
           a.subjectCode == b.subjectCode &&
           std::tuple(a.date.year, a.date.month, a.date.day) == std::tuple(b.date.year, b.date.month, b.date.day) &&
           time(a.start) == time(b.start) && a.end.has_value() == b.end.has_value() &&
           (!a.end || time(*a.end) == time(*b.end)) && a.complete == b.complete && a.topics == b.topics &&
           a.totals == b.totals;
}

// Looks at the test alone, without the one it was written from, so it also holds for files whose
// damage changed a value but still left them acceptable.
void checkKeepsTheRules(const ImportedTest& test) {
    const bool observer = test.kind == questionnaire::Perspective::Observer;
    // A text that fieldLine returns unchanged is already in the form a field is kept in.
    require(belbin::fieldLine(test.code) == test.code, "a code is one line");
    require(observer || !test.code.empty(), "a self test's code is never empty");
    require(observer ? test.surname.empty() : !test.surname.empty() && belbin::fieldLine(test.surname) == test.surname,
            "a self test's surname is one line, never empty; an assessment has none");
    require(observer ? !test.subjectCode.empty() && belbin::fieldLine(test.subjectCode) == test.subjectCode
                     : test.subjectCode.empty(),
            "an assessment names the person assessed in one line, a self test nobody");
    std::vector<belbin::AnsweredTopic> answered;
    bool reachedAll = true;
    for (int topic = 1; topic <= TopicCount; ++topic) {
        const auto& answers = test.topics[at(topic)];
        if (!answers) {
            reachedAll = false;
            continue;
        }
        // Checking the topic just before is enough: if 5 needs 4, and 4 needs 3, the chain goes
        // down to 1.
        require(topic == 1 || test.topics[at(topic - 1)].has_value(), "the topics reached come first");
        require(std::accumulate(answers->points.begin(), answers->points.end(), 0) == 10, "a topic holds 10 points");
        for (int position = 1; position <= StatementsPerTopic; ++position) {
            const int points = answers->points[at(position)];
            // The sum alone would let 12 and -2 pass as 10.
            require(points >= 0 && points <= 10, "points are 0..10");
            require(!answers->struck[at(position)] || points == 0, "a struck statement holds no points");
        }
        answered.push_back({topic, answers->points});
    }
    require(!test.complete || (reachedAll && test.end.has_value()), "a complete test reached every topic and ended");
    require(test.totals == belbin::answeredTotals(answered), "the totals are the answers' through the key");
}

void checkImport(FuzzedDataProvider& input) {
    std::vector<ImportedTest> tests;
    // With 0 tests the file is only a header, which must be accepted as an empty list.
    const int count = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        tests.push_back(randomTest(input, i));
    }
    // importTests is not told which separator was used and has to find out from the text.
    const char separator = input.ConsumeBool() ? ';' : ',';
    // Half of the files begin with the UTF-8 byte order mark.
    std::string text = input.ConsumeBool() ? "\xEF\xBB\xBF" : "";
    appendCsvLine(text, header(), separator);
    for (const ImportedTest& test : tests) {
        appendCsvLine(text, exportRow(test), separator);
    }
    const int edits = input.ConsumeIntegralInRange(0, 4);
    // Erasing can empty the text, and size() - 1 would then wrap around.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        // Counts bytes, not characters, so an edit can split a multi-byte letter and leave broken
        // UTF-8.
        const std::size_t where = input.ConsumeIntegralInRange<std::size_t>(0, text.size() - 1);
        // Separators, quotes and line ends shift the cells and rows, digits alter values, and 0xFF
        // never occurs in valid UTF-8.
        const char byte = input.PickValueInArray({';', ',', '"', '\r', '\n', '0', '1', '9', ' ', '\'', '\xFF'});
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            text[where] = byte;
            break;
        case 1:
            text.insert(where, 1, byte);
            break;
        default:
            text.erase(where, 1);
        }
    }
    const ImportResult result = importTests(text);
    // Either outcome is right for a damaged file; what matters is that accepted tests keep the
    // rules and a refusal can be shown to the user.
    if (const auto* read = std::get_if<std::vector<ImportedTest>>(&result)) {
        for (const ImportedTest& test : *read) {
            checkKeepsTheRules(test);
        }
    } else {
        const CsvRefusal& refusal = std::get<CsvRefusal>(result);
        require(refusal.line >= 1 && !refusal.column.empty() && !refusal.reason.empty(),
                "a refusal names its line, its column and why");
    }
    // An edit may turn one valid value into another, such as a digit in a date, so only untouched
    // files are compared with their source.
    if (edits > 0) {
        return;
    }
    const auto* read = std::get_if<std::vector<ImportedTest>>(&result);
    // Prints the reason first, because the require below aborts with no more than the rule's name.
    if (read == nullptr) {
        std::fprintf(stderr, "\n%s\n", refusalMessage(std::get<CsvRefusal>(result)).c_str());
    }
    // Must come before the loop, which dereferences read and uses the indexes of tests for both
    // lists.
    require(read != nullptr && read->size() == tests.size(), "a file left whole is taken");
    for (std::size_t i = 0; i < tests.size(); ++i) {
        // A field the guard cannot give back exactly would differ without any fault of the import,
        // so such a test is not compared.
        if (survivesTheGuard(tests[i].code) && survivesTheGuard(tests[i].surname) &&
            survivesTheGuard(tests[i].subjectCode)) {
            require(sameTest((*read)[i], tests[i]), "a file left whole reads back as the tests it was written from");
        }
    }
}

// Takes all the bytes that remain, so it has to run last. A refused file is a valid outcome and is
// not checked further.
void checkNorms(FuzzedDataProvider& input) {
    const NormsCsvResult result = readNormsCsv(input.ConsumeRemainingBytesAsString());
    if (const auto* ranks = std::get_if<RolePercentiles>(&result)) {
        for (const PercentileTable& table : *ranks) {
            for (std::size_t total = 0; total < table.size(); ++total) {
                require(table[total] >= 0 && table[total] <= 100, "a rank is 0..100");
                // The index is the total itself. Comparing neighbours proves the whole table
                // rising or level, and total == 0 keeps total - 1 from wrapping.
                require(total == 0 || table[total - 1] <= table[total], "a rank never falls as the total grows");
            }
        }
    }
}

} // namespace

// Both checks draw from one provider. On empty input it yields the lowest choices: no tests, a
// comma, no byte order mark and no edits, so a bare header is imported and then an empty norms
// text is read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    checkImport(input);
    checkNorms(input);
    return 0;
}
