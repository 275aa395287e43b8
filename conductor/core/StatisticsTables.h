// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conductor's statistics of a journal's tests as the stats command and the window give them: the figures
// of the tests that passed their verification, as tables of texts that the PDF and the window both show, and as
// a CSV file of sections one after another, each under its own header line:
//
//     tests;complete      role;mean;sd;median                 role;total;count
//     4;3                 Исполнитель;12,00;7,55;11,00        Исполнитель;20;1
//
// Fractions have a decimal comma: the file has ';' between cells for a Russian spreadsheet, which reads "12,50"
// as a number and "12.50" as a text or a date. Whole numbers are written as the exports write them.

#include "analysis/TestStatistics.h"
#include "journal/JournalReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace conductor {

// The statistics of those of tests that are self tests and passed their verification: a test that failed counts in
// no figure, nor does an observer's assessment.
belbin::analysis::TestStatistics statisticsOf(const std::vector<journal::StoredTest>& tests);

// value with digits after a decimal comma: decimalText(3.14159, 2) is "3,14".
QString decimalText(double value, int digits);

// A table as the report prints it and the window shows it; the rows have as many cells as the header.
struct StatisticsTable {
    QStringList header;
    QList<QStringList> rows;
    // The columns from this one on hold figures, aligned as numbers are; those before say what a row is of.
    int firstFigure = 1;
};

// "Тестов: 12, из них завершенных: 10."
QString countsText(const belbin::analysis::TestStatistics& statistics);
// Each role's mean, standard deviation ("—" with fewer than two tests) and median of the totals.
StatisticsTable roleTable(const belbin::analysis::TestStatistics& statistics);

// How many statements the report and the window list as least chosen and as most often struck.
inline constexpr int ListedStatements = 10;
// The statements with the lowest mean points, the lowest first: those nobody or almost nobody picks.
StatisticsTable leastChosenStatements(const belbin::analysis::TestStatistics& statistics);
// The statements struck most often, the most first; only those struck at all.
StatisticsTable mostStruckStatements(const belbin::analysis::TestStatistics& statistics);
// The bins of five minutes that hold a test, and the tests longer than the last bin.
StatisticsTable durationTable(const belbin::analysis::TestStatistics& statistics);
// Each role's test-retest correlation; no rows when too few codes were tested twice.
StatisticsTable retestTable(const belbin::analysis::TestStatistics& statistics);
// How many pairs the correlations are of, or why there are none.
QString retestText(const belbin::analysis::TestStatistics& statistics);

// The whole CSV file: the byte-order mark, then the sections with ';' between cells, an empty line between them.
std::string statisticsCsvText(const belbin::analysis::TestStatistics& statistics);

} // namespace conductor
