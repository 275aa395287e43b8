// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The statistics of a journal's tests as files, written the same way by the stats command and by the window:
// the CSV of StatisticsTables, or a PDF laid out as the other reports (A4, fonts embedded, text selectable,
// pages numbered) with the counts, each role's figures and a small histogram of its totals, the statements
// least chosen and those most often struck, the durations, and the test-retest correlations.
//
// Every function that paints needs a QGuiApplication (fonts).

#include "analysis/TestStatistics.h"
#include "conductor/core/OutputFile.h"

#include <QDate>
#include <QString>

#include <optional>

class QPagedPaintDevice;

namespace conductor {

// Which tests the statistics are of, under the report's title: "Тесты с 01.03.2024 по 31.03.2024 · команда
// «Склад»", or "Все тесты журнала" when nothing narrows them.
QString statisticsScope(const std::optional<QDate>& from, const std::optional<QDate>& to, const QString& team);

// Paints the report onto the pages of device, each numbered. Returns the number of pages.
int paintStatisticsReport(QPagedPaintDevice& device, const belbin::analysis::TestStatistics& statistics,
                          const QString& scope);

enum class StatisticsFormat { Pdf, Csv };

// Writes the statistics beside path and renames the file into place; a failure's reason names the path.
OutputResult writeStatistics(const belbin::analysis::TestStatistics& statistics, const QString& scope,
                             StatisticsFormat format, const QString& path);

} // namespace conductor
