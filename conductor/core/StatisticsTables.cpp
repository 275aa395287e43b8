// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/StatisticsTables.h"

#include "analysis/CsvCells.h"
#include "common/Utf8Text.h"
#include "conductor/core/CsvFormat.h"
#include "content/Questionnaire.h"

#include <algorithm>
#include <cmath>

namespace conductor {

namespace {

using belbin::analysis::DurationBinMinutes;
using belbin::analysis::DurationBins;
using belbin::analysis::MinRetestPairs;
using belbin::analysis::StatementStatistics;
using belbin::analysis::TestStatistics;

// Turns the journal's tests into statistics and the statistics into tables for people or one CSV
// text. statisticsOf filters the tests, converts each with statisticsTest and hands them to
// testStatistics; everything else only reads the TestStatistics that comes back. The table
// functions and the functions ending in Lines render the same figures separately, so a new figure
// has to be added to both, and decimalText writes the decimals of both. Roles, topics and
// positions count from 1 while the arrays start at 0, hence the "- 1" inside most calls of at,
// which needs a number that is not negative.
std::size_t at(int number) {
    return static_cast<std::size_t>(number);
}

belbin::analysis::StatisticsTest statisticsTest(const journal::StoredTest& test) {
    belbin::analysis::StatisticsTest described{.code = test.code.toStdString(),
                                               .start = test.startedAt.toMSecsSinceEpoch(),
                                               .complete = test.complete && test.totals.has_value(),
                                               .totals = test.totals.value_or(questionnaire::RoleScores{}),
                                               .topics = {},
                                               .durationSeconds = test.durationSeconds};
    for (const journal::StoredTopic& topic : test.topics) {
        // The topic number comes from the journal and becomes an index, so one outside 1 to
        // TopicCount is skipped. If a topic occurs twice, the later one replaces the earlier.
        if (topic.topic >= 1 && topic.topic <= questionnaire::TopicCount) {
            described.topics[at(topic.topic - 1)] = belbin::analysis::TopicAnswers{topic.points, topic.struck};
        }
    }
    return described;
}

QString roleName(int role) {
    return fromUtf8(questionnaire::roleName(role));
}

QString deviationText(const std::optional<double>& deviation) {
    // A dash tells a deviation that does not exist from one that is 0,00.
    return deviation ? decimalText(*deviation, 2) : QStringLiteral("—");
}

struct Statement {
    int topic = 0;
    int position = 0;
    StatementStatistics figures;
};

// Goes topic by topic and, within a topic, by position. The stable sorts of the two ranked tables
// keep this order among equal figures.
std::vector<Statement> allStatements(const TestStatistics& statistics) {
    std::vector<Statement> statements;
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        for (int position = 1; position <= questionnaire::StatementsPerTopic; ++position) {
            statements.push_back({topic, position, statistics.statements[at(topic - 1)][at(position - 1)]});
        }
    }
    return statements;
}

StatisticsTable statementTable(const std::vector<Statement>& statements) {
    StatisticsTable table{{QStringLiteral("Тема"), QStringLiteral("Утверждение"), QStringLiteral("Средний балл"),
                           QStringLiteral("Вычеркнуто")},
                          {},
                          2};
    for (const Statement& statement : statements) {
        table.rows.append({QString::number(statement.topic),
                           fromUtf8(questionnaire::statement(statement.topic, statement.position)),
                           decimalText(statement.figures.meanPoints, 2),
                           QStringLiteral("%1 %").arg(decimalText(statement.figures.struckShare * 100, 0))});
    }
    return table;
}

std::vector<Statement> firstListed(std::vector<Statement> statements) {
    // The minimum matters because resize also lengthens: a list shorter than ListedStatements
    // would otherwise be filled up with statements of topic 0.
    statements.resize(std::min<std::size_t>(statements.size(), ListedStatements));
    return statements;
}

// Writes a decimal comma, as the tables do, which is why the CSV cannot comfortably use a comma
// between its cells.
std::string csvDecimal(double value, int digits) {
    return decimalText(value, digits).toStdString();
}

using Lines = std::vector<Cells>;

Lines roleLines(const TestStatistics& statistics) {
    Lines lines{{"role", "mean", "sd", "median"}};
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const belbin::analysis::RoleStatistics& figures = statistics.roles[at(role - 1)];
        lines.push_back({std::string(questionnaire::roleShortName(role)), csvDecimal(figures.mean, 2),
                         figures.standardDeviation ? csvDecimal(*figures.standardDeviation, 2) : std::string(),
                         csvDecimal(figures.median, 2)});
    }
    return lines;
}

// Only the totals some test has: the rest would be seventy lines of zeros a role.
Lines histogramLines(const TestStatistics& statistics) {
    Lines lines{{"role", "total", "count"}};
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const belbin::analysis::TotalCounts& counts = statistics.roles[at(role - 1)].histogram;
        // The index is the total itself: if counts[12] is 3, the line says total 12, count 3.
        for (std::size_t total = 0; total < counts.size(); ++total) {
            if (counts[total] > 0) {
                lines.push_back({std::string(questionnaire::roleShortName(role)), std::to_string(total),
                                 std::to_string(counts[total])});
            }
        }
    }
    return lines;
}

Lines statementLines(const TestStatistics& statistics) {
    Lines lines{{"topic", "statement", "mean_points", "struck_share"}};
    for (const Statement& statement : allStatements(statistics)) {
        // The statement is given by its position, not its text, and the struck share stays a
        // fraction with three digits: 0.125 is written "0,125", where the table shows a
        // percentage.
        lines.push_back({std::to_string(statement.topic), std::to_string(statement.position),
                         csvDecimal(statement.figures.meanPoints, 2), csvDecimal(statement.figures.struckShare, 3)});
    }
    return lines;
}

// Every bin, so that the lines chart the shape as they are; the tests longer than the last have no end.
Lines durationLines(const TestStatistics& statistics) {
    Lines lines{{"from_min", "to_min", "count"}};
    for (int bin = 0; bin < DurationBins; ++bin) {
        // The upper edge of a bin is the lower edge of the next: bin 0 runs from 0 to
        // DurationBinMinutes, bin 1 from there to twice that.
        lines.push_back({std::to_string(bin * DurationBinMinutes), std::to_string((bin + 1) * DurationBinMinutes),
                         std::to_string(statistics.durations.bins[at(bin)])});
    }
    lines.push_back(
        {std::to_string(DurationBins * DurationBinMinutes), "", std::to_string(statistics.durations.longer)});
    return lines;
}

Lines retestLines(const TestStatistics& statistics) {
    Lines lines{{"role", "r", "pairs"}};
    if (!statistics.retest) {
        // The heading is followed by a single cell with the reason in words, so the section is
        // present even when there is nothing to correlate. A program reading the file must expect
        // this line to be shorter than its heading.
        lines.push_back({retestText(statistics).toStdString()});
        return lines;
    }
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const std::optional<double>& r = statistics.retest->roles[at(role - 1)];
        // pairs is one number for the whole retest, repeated for every role. A role without a
        // correlation keeps its line, with an empty r.
        lines.push_back({std::string(questionnaire::roleShortName(role)), r ? csvDecimal(*r, 3) : std::string(),
                         std::to_string(statistics.retest->pairs)});
    }
    return lines;
}

} // namespace

belbin::analysis::TestStatistics statisticsOf(const std::vector<journal::StoredTest>& tests) {
    std::vector<belbin::analysis::StatisticsTest> described;
    for (const journal::StoredTest& test : tests) {
        // An observer's assessment is of another person than its code's: it describes nobody's own answers.
        if (test.verified() && test.kind == questionnaire::Perspective::Self) {
            described.push_back(statisticsTest(test));
        }
    }
    return belbin::analysis::testStatistics(described);
}

QString decimalText(double value, int digits) {
    // Rounded first: a small negative value (a correlation near 0) rounds to a zero, which is written without a
    // sign, where the number's own rounding would write "-0,00".
    const double scale = std::pow(10.0, digits);
    // std::round takes halves away from zero: 0.125 with two digits becomes 12.5, then 13, and is
    // written "0,13". The point is replaced last, since QString::number always writes one.
    return QString::number(std::round(value * scale) / scale, 'f', digits).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString countsText(const TestStatistics& statistics) {
    return QStringLiteral("Тестов: %1, из них завершенных: %2.")
        .arg(statistics.testCount)
        .arg(statistics.completeCount);
}

StatisticsTable roleTable(const TestStatistics& statistics) {
    StatisticsTable table{{QStringLiteral("Роль"), QStringLiteral("Среднее"), QStringLiteral("Ст. отклонение"),
                           QStringLiteral("Медиана")},
                          {}};
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const belbin::analysis::RoleStatistics& figures = statistics.roles[at(role - 1)];
        table.rows.append({roleName(role), decimalText(figures.mean, 2), deviationText(figures.standardDeviation),
                           decimalText(figures.median, 1)});
    }
    return table;
}

StatisticsTable leastChosenStatements(const TestStatistics& statistics) {
    std::vector<Statement> statements = allStatements(statistics);
    // Lowest mean first. Being stable, the sort leaves equal means in the questionnaire's order,
    // so the same statistics always give the same list, also where firstListed cuts through a tie.
    std::ranges::stable_sort(statements, {}, [](const Statement& s) { return s.figures.meanPoints; });
    return statementTable(firstListed(std::move(statements)));
}

StatisticsTable mostStruckStatements(const TestStatistics& statistics) {
    std::vector<Statement> statements = allStatements(statistics);
    // Without this, statements nobody struck out would fill the list when few were struck. The
    // table may therefore be shorter than ListedStatements, or empty.
    std::erase_if(statements, [](const Statement& s) { return s.figures.struckShare == 0; });
    // std::greater puts the largest share first, and ties again keep the questionnaire's order.
    std::ranges::stable_sort(statements, std::greater{}, [](const Statement& s) { return s.figures.struckShare; });
    return statementTable(firstListed(std::move(statements)));
}

StatisticsTable durationTable(const TestStatistics& statistics) {
    StatisticsTable table{{QStringLiteral("Минут"), QStringLiteral("Тестов")}, {}};
    for (int bin = 0; bin < DurationBins; ++bin) {
        // Empty bins are left out, so neighbouring rows need not be neighbouring bins;
        // durationLines writes them all.
        if (const int count = statistics.durations.bins[at(bin)]; count > 0) {
            table.rows.append(
                {QStringLiteral("%1–%2").arg(bin * DurationBinMinutes).arg((bin + 1) * DurationBinMinutes),
                 QString::number(count)});
        }
    }
    if (statistics.durations.longer > 0) {
        table.rows.append({QStringLiteral("%1 и больше").arg(DurationBins * DurationBinMinutes),
                           QString::number(statistics.durations.longer)});
    }
    return table;
}

StatisticsTable retestTable(const TestStatistics& statistics) {
    StatisticsTable table{{QStringLiteral("Роль"), QStringLiteral("Корреляция r")}, {}};
    // Without a retest the table has its headings and no rows; retestText gives the reason.
    if (!statistics.retest) {
        return table;
    }
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const std::optional<double>& r = statistics.retest->roles[at(role - 1)];
        // A role may lack a correlation although the retest as a whole exists, so each is checked
        // by itself and the cell says why there is no number.
        table.rows.append({roleName(role), r ? decimalText(*r, 2) : QStringLiteral("— (итоги не менялись)")});
    }
    return table;
}

QString retestText(const TestStatistics& statistics) {
    // Also supplies the sentence that retestLines writes into the CSV, so a change of wording here
    // changes the exported file.
    if (!statistics.retest) {
        return QStringLiteral("Повторно протестированных кодов меньше %1: повторяемость не оценена.")
            .arg(MinRetestPairs);
    }
    return QStringLiteral("Первый и второй завершенные тесты %1 кодов.").arg(statistics.retest->pairs);
}

std::string statisticsCsvText(const TestStatistics& statistics) {
    // The mark must be the very first bytes of the text: spreadsheet programs recognise UTF-8 by
    // it, and the file may contain Russian text.
    std::string csv(Utf8ByteOrderMark);
    // The order of this list is the order of the sections in the file. Each section begins with
    // its own heading line, and their column counts differ.
    const std::vector<Lines> sections{
        {{"tests", "complete"}, {std::to_string(statistics.testCount), std::to_string(statistics.completeCount)}},
        roleLines(statistics),
        histogramLines(statistics),
        statementLines(statistics),
        durationLines(statistics),
        retestLines(statistics)};
    for (std::size_t section = 0; section < sections.size(); ++section) {
        // An empty line separates two sections; none comes before the first or after the last.
        if (section > 0) {
            csv += "\r\n";
        }
        for (const Cells& line : sections[section]) {
            // A semicolon separates the cells because the decimals contain commas: a mean of
            // "2,50" stays one cell without quotes.
            belbin::analysis::appendCsvLine(csv, line, ';');
        }
    }
    return csv;
}

} // namespace conductor
