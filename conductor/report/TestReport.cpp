// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/report/TestReport.h"

#include "analysis/ObserverComparison.h"
#include "analysis/PercentileNorms.h"
#include "analysis/RolePreferences.h"
#include "chart/ChartPainter.h"
#include "chart/ChartTitle.h"
#include "common/Utf8Text.h"
#include "conductor/report/ReportLayout.h"
#include "content/Questionnaire.h"
#include "testlogic/TestRecord.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

namespace conductor {

namespace {

// --- what the report says ----------------------------------------------------------------------------------

QString durationText(const std::optional<int>& seconds) {
    // A missing duration prints as a dash, while a stored zero is a real value and prints as "0
    // мин 0 с".
    if (!seconds) {
        return QStringLiteral("—");
    }
    // Minutes are not folded into hours: 125 seconds give "2 мин 5 с", and 3725 give "62 мин 5 с".
    return QStringLiteral("%1 мин %2 с").arg(*seconds / 60).arg(*seconds % 60);
}

QString roleName(int role) {
    return fromUtf8(questionnaire::roleName(role));
}

// Roles are numbered from 1 and the totals are indexed from 0. The role must lie between 1 and
// RoleCount, because nothing here checks it.
int totalOf(const questionnaire::RoleScores& totals, int role) {
    return totals[static_cast<std::size_t>(role - 1)];
}

// Roles in ranked order, those of one total joined: "А, Б — 15; В — 10".
QString rolesByTotal(std::span<const int> roles, const questionnaire::RoleScores& totals) {
    // Names collect until the total changes, then the whole group is written out and the
    // collecting starts again.
    QStringList groups;
    QStringList names;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        names << roleName(roles[i]);
        const int total = totalOf(totals, roles[i]);
        // The end of the list is tested first, so that roles[i + 1] is never read past it. Only
        // neighbours are compared, so equal totals must stand next to each other: with 15, 15, 10
        // the first role waits, the second closes the group "А, Б — 15", and the third closes "В —
        // 10".
        if (i + 1 == roles.size() || totalOf(totals, roles[i + 1]) != total) {
            groups << QStringLiteral("%1 — %2").arg(names.join(QStringLiteral(", "))).arg(total);
            names.clear();
        }
    }
    return groups.isEmpty() ? QStringLiteral("нет") : groups.join(QStringLiteral("; "));
}

// The lines reuse the table row as a label and value pair: the value starts at 0.28 of the width,
// where the label ends, and the rule between rows is switched off. Only the code is marked as
// elided.
void addIdentity(std::vector<Block>& blocks, const journal::StoredTest& test) {
    const auto line = [&](const QString& label, const QString& value, bool elided = false) {
        Block block = tableRow({Cell{.text = label, .to = 0.28}, Cell{.text = value, .from = 0.28, .elided = elided}});
        block.font = reportFont(BodyPoints);
        block.ruled = false;
        block.padding = 1;
        blocks.push_back(block);
    };
    line(QStringLiteral("Код"), test.code, true);
    line(QStringLiteral("Фамилия"), test.surname);
    line(QStringLiteral("Дата"), test.dateText);
    line(QStringLiteral("Начало"), test.startText);
    // An unfinished test shows the words instead of an end time, whatever endText holds.
    line(QStringLiteral("Окончание"), test.complete ? test.endText : QStringLiteral("тест не завершен"));
    line(QStringLiteral("Продолжительность"), durationText(test.durationSeconds));
    line(QStringLiteral("Станция"), test.station);
}

// Builds the person's own series for all three charts of the report: with norms, without them, and
// beside the observers. A bar's position is its role number, which is what lets observersChartData
// place a second series over the same roles.
chart::ChartData chartData(const journal::StoredTest& test, const questionnaire::RoleScores& totals) {
    chart::ChartData data;
    data.title.append(chart::chartTitleLine(
        belbin::resultTitle(test.code.toStdString(), test.surname.toStdString(), test.dateText.toStdString())));
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        data.bars.append(chart::Bar{static_cast<double>(role), static_cast<double>(totalOf(totals, role)),
                                    fromUtf8(questionnaire::roleShortName(role))});
    }
    data.decimalSeparator = QStringLiteral(",");
    return data;
}

// The result section for a test with totals but no norm set: the preferred and least preferred
// roles follow from the totals alone. addNormedResult is its counterpart when norms are given.
void addResult(std::vector<Block>& blocks, const journal::StoredTest& test, const questionnaire::RoleScores& totals) {
    const chart::ChartData data = chartData(test, totals);
    // The painter lambda holds its own copy of the data, because the block is painted by
    // paintTestReport after this function and its locals are gone.
    blocks.push_back(
        chartBlock([data](QPainter& painter) { chart::drawRoleChart(painter, chart::DesignedSize, data); }));

    blocks.push_back(heading(QStringLiteral("Итоги по ролям")));
    // These four cells carry no text. They are column templates from which row copies the bounds
    // and the alignment, so the header and the role rows line up. The gap from 0.71 to 0.73 keeps
    // the right-aligned share apart from the left-aligned mark.
    const Cell role{.to = 0.5};
    const Cell points{.from = 0.5, .to = 0.6, .alignment = Qt::AlignRight};
    const Cell share{.from = 0.6, .to = 0.71, .alignment = Qt::AlignRight};
    const Cell preference{.from = 0.73, .to = 1};
    const auto row = [&](const QString& a, const QString& b, const QString& c, const QString& d) {
        return std::vector<Cell>{{a, role.from, role.to, role.alignment},
                                 {b, points.from, points.to, points.alignment},
                                 {c, share.from, share.to, share.alignment},
                                 {d, preference.from, preference.to, preference.alignment}};
    };
    blocks.push_back(tableRow(
        row(QStringLiteral("Роль"), QStringLiteral("Баллы"), QStringLiteral("Доля"), QStringLiteral("")), true));
    const belbin::analysis::RolePreferences preferences = belbin::analysis::rolePreferences(totals);
    // A span owns nothing, so preferences has to stay alive while this is read, down to the last
    // paragraph of the section.
    const std::span<const int> least = preferences.leastPreferred();
    // The shares are taken of the actual sum of these totals, not of a fixed maximum.
    int sum = 0;
    for (const int total : totals) {
        sum += total;
    }
    // The rows go by role number, not by rank. The ranking shows in the mark and in the two
    // paragraphs below the table; a role in neither group has an empty mark.
    for (int r = 1; r <= questionnaire::RoleCount; ++r) {
        QString mark;
        if (preferences.prefers(r)) {
            mark = QStringLiteral("предпочитаемая");
        } else if (std::find(least.begin(), least.end(), r) != least.end()) {
            mark = QStringLiteral("наименее предпочитаемая");
        }
        const int total = totalOf(totals, r);
        blocks.push_back(
            tableRow(row(roleName(r), QString::number(total),
                         chart::markText(total, sum, chart::MarksStyle::Percentages, QStringLiteral(",")), mark)));
    }
    // This works the preferences out again from the same totals, so the roles named here are those
    // marked in the table.
    blocks.push_back(paragraph(QStringLiteral("Предпочитаемые роли: %1.").arg(preferredRolesWithTotals(totals)),
                               reportFont(BodyPoints), 8));
    blocks.push_back(paragraph(QStringLiteral("Наименее предпочитаемые роли: %1.").arg(rolesByTotal(least, totals))));
}

// Each role's heading and paragraph, in the order given, each followed by its advice when the profile was read
// against norms.
void addRoleDescriptions(std::vector<Block>& blocks, const std::vector<int>& order,
                         const belbin::analysis::ProfileReading* reading) {
    blocks.push_back(heading(QStringLiteral("Описание ролей")));
    for (const int role : order) {
        // Remembers where this role's blocks begin, so that keepTogether can take in its heading,
        // its description and its advice.
        const std::size_t first = blocks.size();
        blocks.push_back(heading(roleName(role), SubheadingPoints, 8));
        for (const std::string_view line : questionnaire::roleDescription(role)) {
            blocks.push_back(paragraph(fromUtf8(line).trimmed()));
        }
        if (reading != nullptr) {
            // The reading is indexed by role number less one, so its entries must stand in role
            // order, whatever order the descriptions are printed in.
            const questionnaire::Band band = reading->roles[static_cast<std::size_t>(role - 1)].band;
            // Both texts go into a single arg call, which fills the two places at once. With
            // chained calls, a percent sign and digit inside the first text could be taken for a
            // placeholder.
            blocks.push_back(paragraph(
                QStringLiteral("Для вас эта роль %1. %2")
                    .arg(fromUtf8(questionnaire::bandName(band)), fromUtf8(questionnaire::roleAdvice(role, band))),
                reportFont(BodyPoints, true)));
        }
        // Has to come after the role's last block is added, since the group begins at first and
        // takes in what has been appended by now.
        keepTogether(blocks, first);
    }
}

// The order used without a reading: plain role numbers, from 1 to RoleCount.
std::vector<int> roleOrder() {
    std::vector<int> roles;
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        roles.push_back(role);
    }
    return roles;
}

// Preferred roles first, then the possible ones, then the least preferred.
std::vector<int> roleOrder(const belbin::analysis::ProfileReading& reading) {
    // Starts from a copy, so the reading itself is not changed. The result decides which roles are
    // described at all: one missing from the three lists would get no description, and one
    // standing in two of them would be described twice.
    std::vector<int> roles = reading.preferred;
    roles.insert(roles.end(), reading.possible.begin(), reading.possible.end());
    roles.insert(roles.end(), reading.leastPreferred.begin(), reading.leastPreferred.end());
    return roles;
}

QString shareText(double share) {
    // QString::number writes a point whatever the system's locale, so the replacement is reliable:
    // 12.34 becomes "12,3 %".
    return QString::number(share, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

QString roleList(const std::vector<int>& roles) {
    QStringList names;
    for (const int role : roles) {
        names << roleName(role);
    }
    return names.isEmpty() ? QStringLiteral("нет") : names.join(QStringLiteral(", "));
}

// Needs test.totals to be set, as it is dereferenced without a check; reportBlocks calls this only
// after testing it.
void addNormedResult(std::vector<Block>& blocks, const journal::StoredTest& test,
                     const belbin::analysis::ProfileReading& reading, const NamedNorms& norms) {
    const chart::ChartData data = chartData(test, *test.totals);
    blocks.push_back(
        chartBlock([data](QPainter& painter) { chart::drawRoleChart(painter, chart::DesignedSize, data); }));

    blocks.push_back(heading(QStringLiteral("Итоги по ролям")));
    // The sentence spells out how the cuts are applied. With cuts of 70 and 30, for example, it
    // says that PR 70 is already preferred and that PR 30 is not yet among the least preferred.
    blocks.push_back(paragraph(QStringLiteral("Нормы: %1; зоны: предпочитаемая — PR от %2, наименее "
                                              "предпочитаемая — PR ниже %3.")
                                   .arg(normsDescription(norms.entry))
                                   .arg(norms.norms.cuts.upper)
                                   .arg(norms.norms.cuts.lower)));
    // The header and the role rows both go through this lambda, so a column moved here moves in
    // both. The bounds are fractions of the row's width.
    const auto row = [](const QString& role, const QString& points, const QString& share, const QString& rank,
                        const QString& band) {
        return std::vector<Cell>{{role, 0, 0.42, Qt::AlignLeft},
                                 {points, 0.42, 0.5, Qt::AlignRight},
                                 {share, 0.5, 0.6, Qt::AlignRight},
                                 {rank, 0.6, 0.67, Qt::AlignRight},
                                 {band, 0.7, 1, Qt::AlignLeft}};
    };
    blocks.push_back(tableRow(row(QStringLiteral("Роль"), QStringLiteral("Баллы"), QStringLiteral("Доля"),
                                  QStringLiteral("PR"), QStringLiteral("Зона")),
                              true));
    // Share, percentile rank and band come ready from the reading; nothing is worked out again
    // here, so the table cannot differ from the lists below it.
    for (const belbin::analysis::RoleReading& role : reading.roles) {
        blocks.push_back(
            tableRow(row(roleName(role.role), QString::number(role.total), shareText(role.share),
                         QString::number(role.percentileRank), fromUtf8(questionnaire::bandName(role.band)))));
    }
    blocks.push_back(paragraph(QStringLiteral("Предпочитаемые роли: %1.").arg(roleList(reading.preferred)),
                               reportFont(BodyPoints), 8));
    blocks.push_back(paragraph(QStringLiteral("Возможные роли: %1.").arg(roleList(reading.possible))));
    blocks.push_back(
        paragraph(QStringLiteral("Наименее предпочитаемые роли: %1.").arg(roleList(reading.leastPreferred))));
}

// --- the observers' view ------------------------------------------------------------------------------------

// One decimal at most, with a comma: "12,5", "15".
QString meanText(double mean) {
    // Rounding to tenths comes first, and the plain number format then drops a trailing zero:
    // 12.46 becomes "12,5", and 15.04 becomes "15" rather than "15,0".
    return QString::number(std::round(mean * 10) / 10).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Unlike roleList, this has no word for an empty list and returns an empty text, so
// observersFindings tests for emptiness before calling it.
QString quotedRoles(const std::vector<int>& roles) {
    QStringList names;
    for (const int role : roles) {
        names << QStringLiteral("«%1»").arg(roleName(role));
    }
    return names.join(QStringLiteral(", "));
}

chart::ChartData observersChartData(const journal::StoredTest& test,
                                    const belbin::analysis::ObserverComparison& comparison) {
    // Takes over the person's own bars, role labels and decimal comma from chartData and adds the
    // observers' series to them. The totals must be present.
    chart::ChartData data = chartData(test, *test.totals);
    // An assignment, not an append: it replaces the title with code, surname and date that
    // chartData put there.
    data.title = {chart::TitleLine(QStringLiteral("Самооценка и оценки наблюдателей"))};
    for (const belbin::analysis::RoleComparison& role : comparison.roles) {
        // The bar uses the role number as its position, the same as the person's own bar, and has
        // no label, since the first series already names the role. The mean is rounded to tenths
        // just as meanText does, so the chart and the table show the same value.
        data.secondBars.append(
            chart::Bar{static_cast<double>(role.role), std::round(role.observersMean * 10) / 10, QString()});
    }
    // The names stand in the order of the series: bars first, then secondBars.
    data.legend = QStringList{QStringLiteral("Самооценка"), QStringLiteral("Наблюдатели (среднее)")};
    return data;
}

void addObserversTable(std::vector<Block>& blocks, const belbin::analysis::ObserverComparison& comparison,
                       bool withBands) {
    // Callers pass both band texts in any case, and the lambda drops them when bands are off. The
    // header and the rows therefore have the same number of columns.
    const auto row = [withBands](const QString& role, const QString& self, const QString& mean, const QString& range,
                                 const QString& selfBand, const QString& observersBand) {
        std::vector<Cell> cells{{role, 0, 0.36, Qt::AlignLeft},
                                {self, 0.36, 0.44, Qt::AlignRight},
                                {mean, 0.44, 0.55, Qt::AlignRight},
                                {range, 0.55, 0.66, Qt::AlignRight}};
        if (withBands) {
            cells.push_back({selfBand, 0.68, 0.84, Qt::AlignLeft});
            cells.push_back({observersBand, 0.84, 1, Qt::AlignLeft});
        }
        return cells;
    };
    blocks.push_back(
        tableRow(row(QStringLiteral("Роль"), QStringLiteral("Сам"), QStringLiteral("Среднее"),
                     QStringLiteral("Разброс"), QStringLiteral("Зона (сам)"), QStringLiteral("Зона (набл.)")),
                 true));
    // A role without a band gets an empty cell.
    const auto bandText = [](const std::optional<questionnaire::Band>& band) {
        return band ? fromUtf8(questionnaire::bandName(*band)) : QString();
    };
    for (const belbin::analysis::RoleComparison& role : comparison.roles) {
        blocks.push_back(tableRow(row(roleName(role.role), QString::number(role.self), meanText(role.observersMean),
                                      QStringLiteral("%1–%2").arg(role.observersLowest).arg(role.observersHighest),
                                      bandText(role.selfBand), bandText(role.observersBand))));
    }
}

// The roles one side prefers and the other does not, then those every observer places among the preferred.
QStringList observersFindings(const belbin::analysis::ObserverComparison& comparison) {
    QStringList findings;
    for (const int role : comparison.preferredBySelfOnly) {
        findings << QStringLiteral("Вы относите себя к роли «%1», наблюдатели — нет.").arg(roleName(role));
    }
    for (const int role : comparison.preferredByObserversOnly) {
        findings << QStringLiteral("Наблюдатели относят вас к роли «%1», вы себя — нет.").arg(roleName(role));
    }
    // With a single observer, everything he prefers would count as agreed by all, so the agreement
    // is not reported. From two observers on, exactly one of the other two sentences is added.
    if (comparison.observerCount < 2) {
        findings << QStringLiteral("Наблюдатель один: о согласии наблюдателей судить нельзя.");
    } else if (comparison.agreedPreferred.empty()) {
        findings << QStringLiteral("Нет роли, которую все наблюдатели относят к вашим предпочитаемым.");
    } else {
        findings << QStringLiteral("Все наблюдатели относят к вашим предпочитаемым ролям: %1.")
                        .arg(quotedRoles(comparison.agreedPreferred));
    }
    return findings;
}

void addObserverViews(std::vector<Block>& blocks, const journal::StoredTest& test, const ObserverViews& observers,
                      const NamedNorms* selfNorms) {
    // Either norm set may be missing independently of the other, and is then passed as null. The
    // totals are dereferenced unchecked, which relies on the test in reportBlocks.
    const belbin::analysis::ObserverComparison comparison = belbin::analysis::compareWithObservers(
        *test.totals, observers.totals, selfNorms != nullptr ? &selfNorms->norms : nullptr,
        observers.norms != nullptr ? &observers.norms->norms : nullptr);
    // The heading and the count stay on the page of the chart they introduce.
    const std::size_t first = blocks.size();
    blocks.push_back(heading(QStringLiteral("Взгляд со стороны")));
    blocks.push_back(paragraph(QStringLiteral("Наблюдателей: %1.").arg(comparison.observerCount)));
    if (comparison.preliminary()) {
        blocks.push_back(paragraph(QStringLiteral("Оценок наблюдателей меньше четырех — выводы предварительные"),
                                   reportFont(BodyPoints, true)));
    }
    const chart::ChartData data = observersChartData(test, comparison);
    blocks.push_back(
        chartBlock([data](QPainter& painter) { chart::drawRoleChart(painter, chart::DesignedSize, data); }));
    // Called before the table is added, so the group ends with the chart and the table is free to
    // run on to the next page.
    keepTogether(blocks, first);
    // Bands are shown only when both sides have norms. With one set alone, the band columns and
    // the line naming the norms are both left out.
    const bool withBands = selfNorms != nullptr && observers.norms != nullptr;
    if (withBands) {
        blocks.push_back(
            paragraph(QStringLiteral("Нормы самооценки: %1; нормы наблюдателей: %2.")
                          .arg(normsDescription(selfNorms->entry), normsDescription(observers.norms->entry))));
    }
    addObserversTable(blocks, comparison, withBands);
    bool firstFinding = true;
    for (const QString& finding : observersFindings(comparison)) {
        blocks.push_back(paragraph(finding, reportFont(BodyPoints), firstFinding ? 8 : 4));
        firstFinding = false;
    }
}

// The header and the statement rows share these columns. The order matters beyond the layout:
// addAnswers strikes out the statement by its index, 1.
std::vector<Cell> answerCells(const QString& position, const QString& statement, const QString& role,
                              const QString& points, const QString& struck) {
    return {{position, 0, 0.04, Qt::AlignLeft},
            {statement, 0.04, 0.63, Qt::AlignLeft},
            {role, 0.64, 0.79, Qt::AlignLeft},
            {points, 0.79, 0.87, Qt::AlignRight},
            {struck, 0.88, 1, Qt::AlignLeft}};
}

// Returns null when the test holds no such topic. The pointer leads into test.topics and is good
// only while that list is left unchanged.
const journal::StoredTopic* answersOf(const journal::StoredTest& test, int topic) {
    const auto found = std::find_if(test.topics.begin(), test.topics.end(),
                                    [topic](const journal::StoredTopic& stored) { return stored.topic == topic; });
    return found == test.topics.end() ? nullptr : &*found;
}

void addAnswers(std::vector<Block>& blocks, const journal::StoredTest& test) {
    blocks.push_back(heading(QStringLiteral("Ответы по темам")));
    blocks.push_back(paragraph(QStringLiteral("Вычеркнутые испытуемым утверждения перечеркнуты и отмечены в последнем "
                                              "столбце: их баллы не засчитываются.")));
    // Goes through the questionnaire's topics, not the stored ones, so the topics come out in
    // number order and one without answers still gets its heading and a line saying so.
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        blocks.push_back(heading(fromUtf8(questionnaire::topicTitle(topic)), SubheadingPoints, 10));
        const journal::StoredTopic* answers = answersOf(test, topic);
        if (answers == nullptr) {
            blocks.push_back(paragraph(QStringLiteral("Тема не пройдена.")));
            continue;
        }
        // Kept in a variable because it is used twice: once above the first row, and again in the
        // continuation that each row carries.
        const Block header = tableRow(answerCells(QStringLiteral("№"), QStringLiteral("Утверждение"),
                                                  QStringLiteral("Роль"), QStringLiteral("Баллы"), QString()),
                                      true);
        blocks.push_back(header);
        // A row that starts a page has the topic and the header above it again.
        const std::vector<Block> continuation{
            heading(QStringLiteral("Тема %1 (продолжение)").arg(topic), SubheadingPoints, 0), header};
        for (int position = 1; position <= questionnaire::StatementsPerTopic; ++position) {
            // The stored marks and points are indexed from 0, while statement and roleOfStatement
            // take the position counted from 1. Position 1 therefore reads index 0.
            const auto index = static_cast<std::size_t>(position - 1);
            const bool struck = answers->struck[index];
            // The points are printed for a struck statement too; the word in the last column tells
            // the reader that they do not count.
            Block row = tableRow(answerCells(
                QString::number(position), fromUtf8(questionnaire::statement(topic, position)),
                fromUtf8(questionnaire::roleShortName(questionnaire::roleOfStatement(topic, position))),
                QString::number(answers->points[index]), struck ? QStringLiteral("вычеркнуто") : QString()));
            // Crosses out the statement's text alone; the number, the role and the points stay
            // plain.
            row.cells[1].struck = struck;
            // Each row gets its own copy, since it is not known until the pages are laid out which
            // row will start one.
            row.continuation = continuation;
            blocks.push_back(row);
        }
    }
}

// Puts the report together in reading order without painting anything. What the test has decides
// the middle part: totals with norms, totals alone, or a notice that the test is unfinished. The
// role descriptions and the answers follow in all three cases.
std::vector<Block> reportBlocks(const journal::StoredTest& test, const NamedNorms* norms,
                                const ObserverViews* observers) {
    std::vector<Block> blocks;
    blocks.push_back(paragraph(QStringLiteral("Результат теста ролей в команде"), reportFont(TitlePoints, true), 0));
    blocks.back().spaceBefore = 0;
    // An empty paragraph in a very small font, serving as a narrow space between the title and the
    // identity lines.
    Block gap = paragraph(QString(), reportFont(4), 0);
    blocks.push_back(gap);
    addIdentity(blocks, test);
    // Filled only when there are both totals and norms. It is declared out here because the role
    // descriptions further down need it as well.
    std::optional<belbin::analysis::ProfileReading> reading;
    if (test.totals && norms != nullptr) {
        reading = belbin::analysis::readProfile(*test.totals, norms->norms);
        addNormedResult(blocks, test, *reading, *norms);
    } else if (test.totals) {
        addResult(blocks, test, *test.totals);
        blocks.push_back(
            paragraph(QStringLiteral("нормы не заданы: предпочитаемые роли определены по наибольшим итогам")));
    } else {
        // The number of stored topics stands for the number passed, so an unfinished test with
        // three of them reports three.
        blocks.push_back(paragraph(QStringLiteral("Тест не завершен: пройдено тем — %1 из %2, итогов нет.")
                                       .arg(test.topics.size())
                                       .arg(questionnaire::TopicCount),
                                   reportFont(BodyPoints, true), 10));
    }
    // The section needs something to compare on both sides: the person's own totals and at least
    // one observer's.
    if (test.totals && observers != nullptr && !observers->totals.empty()) {
        addObserverViews(blocks, test, *observers, norms);
    }
    // The same reading decides the order and the advice, so the descriptions are sorted by band
    // exactly when they also carry the advice for it.
    addRoleDescriptions(blocks, reading ? roleOrder(*reading) : roleOrder(), reading ? &*reading : nullptr);
    addAnswers(blocks, test);
    return blocks;
}

} // namespace

int paintTestReport(QPagedPaintDevice& device, const journal::StoredTest& test, const NamedNorms* norms,
                    const ObserverViews* observers) {
    ReportPages pages(device);
    // The code and the date are filled in by one arg call, so a code that happens to contain "%2"
    // is printed as it stands.
    return pages.paint(reportBlocks(test, norms, observers),
                       QStringLiteral("Код: %1 · Тест ролей в команде от %2").arg(test.code, test.dateText));
}

OutputResult writeTestReportPdf(const journal::StoredTest& test, const QString& path, const NamedNorms* norms,
                                const ObserverViews* observers) {
    // The lambda refers to test, norms and observers without copying them, so all three must stay
    // valid until the writing is over.
    return writeReportPdf(
        path, QStringLiteral("Результат теста ролей в команде"),
        [&test, norms, observers](QPagedPaintDevice& pdf) { return paintTestReport(pdf, test, norms, observers); });
}

bool printTestReport(const journal::StoredTest& test, QWidget* parent, const NamedNorms* norms,
                     const ObserverViews* observers) {
    QPrinter printer(QPrinter::HighResolution);
    // The page is set up before the preview receives the printer, so the preview starts from the
    // report's own page settings.
    prepareReportPage(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Печать результата теста"));
    // The signal can come more than once, for instance after the page setup is changed in the
    // preview. Each time the blocks are built anew from the test, so repeated painting gives the
    // same report. The references hold because exec below does not return until the dialog is
    // closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&test, norms, observers](QPrinter* target) { paintTestReport(*target, test, norms, observers); });
    return preview.exec() == QDialog::Accepted;
}

QString preferredRolesWithTotals(const questionnaire::RoleScores& totals) {
    // Kept as a named local, because the roles are passed on as a span that does not own them.
    const belbin::analysis::RolePreferences preferences = belbin::analysis::rolePreferences(totals);
    return rolesByTotal(preferences.preferred(), totals);
}

} // namespace conductor
