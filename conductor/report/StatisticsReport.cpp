// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/report/StatisticsReport.h"

#include "chart/ChartPainter.h"
#include "common/Utf8Text.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/core/StatisticsTables.h"
#include "conductor/report/ReportLayout.h"
#include "content/Questionnaire.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace conductor {

namespace {

using belbin::analysis::TestStatistics;

QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// The columns of a table across the page: columns[i] to columns[i + 1] is column i.
using Columns = std::vector<double>;

// Cell i takes its edges from columns[i] and columns[i + 1], so columns must hold at least one
// entry more than texts. With firstFigure 1, column 0 is aligned left and columns 1, 2 and so on
// are aligned right.
std::vector<Cell> rowCells(const QStringList& texts, const Columns& columns, int firstFigure) {
    std::vector<Cell> cells;
    for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
        cells.push_back({.text = texts[column],
                         .from = columns[static_cast<std::size_t>(column)],
                         .to = columns[static_cast<std::size_t>(column + 1)],
                         .alignment = column >= firstFigure ? Qt::AlignRight : Qt::AlignLeft});
    }
    return cells;
}

// The table under its heading; a row that starts a page has the heading and the header row above it again.
void addTable(std::vector<Block>& blocks, const QString& title, const StatisticsTable& table, const Columns& columns) {
    // The same block serves as the table's first row and, inside the continuation, as the repeated
    // header, so both have the same edges and alignment.
    const Block header = tableRow(rowCells(table.header, columns, table.firstFigure), true);
    blocks.push_back(header);
    const std::vector<Block> continuation{heading(QStringLiteral("%1 (продолжение)").arg(title), SubheadingPoints, 0),
                                          header};
    for (const QStringList& texts : table.rows) {
        Block row = tableRow(rowCells(texts, columns, table.firstFigure));
        // Every row carries the continuation, since which rows start a page is known only once the
        // blocks are placed.
        row.continuation = continuation;
        blocks.push_back(row);
    }
}

void addSection(std::vector<Block>& blocks, const QString& title, const StatisticsTable& table, const Columns& columns,
                const QString& whenEmpty) {
    blocks.push_back(heading(title));
    if (table.rows.isEmpty()) {
        blocks.push_back(paragraph(whenEmpty));
        return;
    }
    addTable(blocks, title, table, columns);
}

// The eight histograms side by side, four a row, on one scale of totals: from 0 to the highest total any role
// has, each role's bars as high as its own most frequent total.
void drawHistograms(QPainter& painter, const TestStatistics& statistics) {
    // Starts at 1, so the scale has at least the slots 0 and 1 even when nothing was counted. A
    // histogram's index is the total and its value the number of tests.
    std::size_t highest = 1;
    for (const belbin::analysis::RoleStatistics& role : statistics.roles) {
        for (std::size_t total = 0; total < role.histogram.size(); ++total) {
            if (role.histogram[total] > 0) {
                highest = std::max(highest, total);
            }
        }
    }
    constexpr int PerRow = 4;
    const double cellWidth = static_cast<double>(chart::DesignedSize.width()) / PerRow;
    const double cellHeight = static_cast<double>(chart::DesignedSize.height()) / 2;
    QFont font = painter.font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(18);
    painter.setFont(font);
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const belbin::analysis::TotalCounts& counts = statistics.roles[static_cast<std::size_t>(role - 1)].histogram;
        const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
        // Roles count from 1 and fill the grid row by row: role 5 gives 4 % 4 = 0 and 4 / 4 = 1,
        // the first cell of the second row. The division must stay between integers, or cells
        // would slide down by part of a row.
        const QRectF cell((role - 1) % PerRow * cellWidth, (role - 1) / PerRow * cellHeight, cellWidth, cellHeight);
        const QRectF plot = cell.adjusted(12, 30, -12, -30);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(cell.left(), cell.top(), cell.width(), 28), Qt::AlignCenter,
                         fromUtf8(questionnaire::roleShortName(role)));
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
        painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), 26), Qt::AlignLeft, QStringLiteral("0"));
        painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), 26), Qt::AlignRight,
                         QString::number(highest));
        // Totals from 0 to highest inclusive need highest + 1 slots: a highest total of 24 divides
        // the plot into 25.
        const double barWidth = plot.width() / static_cast<double>(highest + 1);
        for (std::size_t total = 0; total <= highest; ++total) {
            if (counts[total] == 0) {
                continue;
            }
            // Relative to this role's own peak: with most at 12, a total reached by 6 tests gets
            // half the plot's height. Bars of two roles can therefore be compared by position but
            // not by height.
            const double height = plot.height() * counts[total] / most;
            // The bar takes 85% of its slot, which leaves a gap to the next one, but at least one
            // unit so that it does not vanish in a narrow slot.
            painter.fillRect(QRectF(plot.left() + barWidth * static_cast<double>(total), plot.bottom() - height,
                                    std::max(barWidth * 0.85, 1.0), height),
                             QColor(0x4a, 0x7a, 0xb0));
        }
    }
}

std::vector<Block> reportBlocks(const TestStatistics& statistics, const QString& scope, const QDate& made) {
    std::vector<Block> blocks;
    blocks.push_back(paragraph(QStringLiteral("Статистика тестов"), reportFont(TitlePoints, true), 0));
    blocks.push_back(paragraph(scope, reportFont(HeadingPoints, true), 4));
    blocks.push_back(paragraph(QStringLiteral("Отчет составлен %1").arg(dayText(made)), reportFont(BodyPoints), 4));
    blocks.push_back(paragraph(countsText(statistics) + QStringLiteral(" Описаны только завершенные тесты, "
                                                                       "прошедшие проверку.")));
    addSection(blocks, QStringLiteral("Итоги по ролям"), roleTable(statistics), {0, 0.4, 0.6, 0.8, 1}, {});
    blocks.push_back(heading(QStringLiteral("Распределение итогов по ролям")));
    blocks.push_back(paragraph(QStringLiteral("Под каждой ролью — сколько тестов дали каждый итог, от 0 до "
                                              "наибольшего итога; высота столбцов — в масштабе самого частого "
                                              "итога роли.")));
    // The lambda holds its own copy of statistics, because the drawing runs while the blocks are
    // painted, after this function has returned.
    blocks.push_back(chartBlock([statistics](QPainter& painter) { drawHistograms(painter, statistics); }));
    // Five edges for the four columns of both statement tables; the second column, from 0.07 to
    // 0.72, takes 65% of the width.
    const Columns statementColumns{0, 0.07, 0.72, 0.86, 1};
    addSection(blocks, QStringLiteral("Утверждения, которые почти не выбирают"), leastChosenStatements(statistics),
               statementColumns, QStringLiteral("Завершенных тестов нет."));
    addSection(blocks, QStringLiteral("Чаще всего вычеркнутые утверждения"), mostStruckStatements(statistics),
               statementColumns, QStringLiteral("Ни одно утверждение не вычеркнуто."));
    addSection(blocks, QStringLiteral("Длительность тестов"), durationTable(statistics), {0, 0.3, 0.5},
               QStringLiteral("Длительность не известна ни у одного завершенного теста."));
    blocks.push_back(heading(QStringLiteral("Повторяемость: первый и второй тест одного кода")));
    blocks.push_back(paragraph(retestText(statistics)));
    // The paragraph above is printed in either case, the table only when it has rows. The heading
    // is already in place, so addTable is called directly and its shorter title shows only where
    // the table continues on another page.
    if (const StatisticsTable retest = retestTable(statistics); !retest.rows.isEmpty()) {
        addTable(blocks, QStringLiteral("Повторяемость"), retest, {0, 0.4, 0.7});
    }
    return blocks;
}

} // namespace

// An open range names only the end it has: from 01.03.2024 with no end, for the team «Склад»,
// gives "Тесты с 01.03.2024 · команда «Склад»". The dates are printed as given, without being
// compared.
QString statisticsScope(const std::optional<QDate>& from, const std::optional<QDate>& to, const QString& team) {
    QStringList parts;
    if (from && to) {
        parts << QStringLiteral("с %1 по %2").arg(dayText(*from), dayText(*to));
    } else if (from) {
        parts << QStringLiteral("с %1").arg(dayText(*from));
    } else if (to) {
        parts << QStringLiteral("по %1").arg(dayText(*to));
    }
    if (!team.isEmpty()) {
        parts << QStringLiteral("команда «%1»").arg(team);
    }
    return parts.isEmpty() ? QStringLiteral("Все тесты журнала") : QStringLiteral("Тесты %1").arg(parts.join(" · "));
}

int paintStatisticsReport(QPagedPaintDevice& device, const TestStatistics& statistics, const QString& scope) {
    ReportPages pages(device);
    // Read once, so the date under the title and the one in the footer agree even if midnight
    // passes in between.
    const QDate today = QDate::currentDate();
    // The blocks are a temporary that lives until paint returns, so pointers to them hold while it
    // runs. The footer's two values go into one arg call, so a "%2" within scope is not taken for
    // a placeholder.
    return pages.paint(reportBlocks(statistics, scope, today),
                       QStringLiteral("Статистика тестов · %1 · %2").arg(scope, dayText(today)));
}

OutputResult writeStatistics(const TestStatistics& statistics, const QString& scope, StatisticsFormat format,
                             const QString& path) {
    // scope goes into the PDF's title and pages but not into the CSV, which is made from
    // statistics alone.
    if (format == StatisticsFormat::Csv) {
        return writeWholeFile(path, statisticsCsvText(statistics));
    }
    return writeReportPdf(path, QStringLiteral("Статистика тестов: %1").arg(scope),
                          [&](QPagedPaintDevice& pdf) { return paintStatisticsReport(pdf, statistics, scope); });
}

} // namespace conductor
