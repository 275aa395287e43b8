// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/ReportActions.h"

#include "conductor/core/ExportFiles.h"
#include "conductor/report/TestReport.h"
#include "conductor/report/XlsxExport.h"

#include <QFileInfo>
#include <QProgressDialog>

namespace conductor {

// Passes report, team and statistics requests on to the report library and hands back whatever
// result it gives; its own work is exporting tests and naming formats. An export forks on the
// format: the CSV layouts become one text written in a single call, a workbook is written under a
// progress dialog that can stop it. Nothing is kept between calls. The format helpers build on one
// another: the filter joins name and suffix, and a typed file name leads back to a format.
OutputResult JournalReportActions::savePdfReport(const journal::StoredTest& test, const QString& path,
                                                 const NamedNorms* norms, const ObserverViews* observers) {
    return writeTestReportPdf(test, path, norms, observers);
}

void JournalReportActions::print(const journal::StoredTest& test, QWidget* parent, const NamedNorms* norms,
                                 const ObserverViews* observers) {
    printTestReport(test, parent, norms, observers);
}

OutputResult JournalReportActions::exportTests(const std::vector<journal::StoredTest>& tests, ExportFormat format,
                                               const QString& path, QWidget* parent, const DefaultNorms& norms) {
    // Both CSV layouts go this way, told apart by the flag for one statement a row. No progress is
    // shown here, so parent is not used.
    if (format != ExportFormat::Xlsx) {
        // The spreadsheet separator of the Russian locale, as the command line's default.
        return writeWholeFile(path, csvText(tests, format == ExportFormat::CsvLong, ';', norms));
    }
    // Shown only when the export takes longer than a moment.
    QProgressDialog progress(QStringLiteral("Запись книги Excel…"), QStringLiteral("Отмена"), 0,
                             static_cast<int>(tests.size()) + 1, parent);
    // With a modal progress dialog setValue() also processes pending events; that is how a press
    // on the cancel button is noticed while the export runs.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    return writeXlsx(exportedTests(tests, norms), path, [&progress](int done, int total) {
        // The writer's own total replaces the range given at construction, and goes in before the
        // value so that done is measured against it.
        progress.setMaximum(total);
        progress.setValue(done);
        // False tells the writer that the conductor has cancelled.
        return !progress.wasCanceled();
    });
}

OutputResult JournalReportActions::saveTeamReport(const Team& team, const QString& teamName, TeamFormat format,
                                                  const QString& path) {
    return writeTeamReport(team, teamName, format, path);
}

OutputResult JournalReportActions::saveStatistics(const belbin::analysis::TestStatistics& statistics,
                                                  const QString& scope, StatisticsFormat format, const QString& path) {
    return writeStatistics(statistics, scope, format, path);
}

QString exportFormatName(ExportFormat format) {
    switch (format) {
    case ExportFormat::Csv:
        return QStringLiteral("CSV, тест в строке");
    case ExportFormat::CsvLong:
        return QStringLiteral("CSV, утверждение в строке");
    case ExportFormat::Xlsx:
        return QStringLiteral("Книга Excel");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new format is left out.
    return {};
}

QString exportFilter(ExportFormat format) {
    return QStringLiteral("%1 (*%2)").arg(exportFormatName(format), exportSuffix(format));
}

QString exportSuffix(ExportFormat format) {
    // Both CSV layouts share one suffix, so a file name alone cannot tell them apart.
    return format == ExportFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
}

// Case does not matter: "a.XLSX" gives Xlsx whatever was chosen. "a.csv" keeps CsvLong if that was
// chosen and turns Xlsx into Csv; "a.txt" leaves the choice as it is.
ExportFormat exportFormatOfName(const QString& fileName, ExportFormat chosen) {
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
        return ExportFormat::Xlsx;
    }
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 && chosen == ExportFormat::Xlsx) {
        return ExportFormat::Csv;
    }
    return chosen;
}

} // namespace conductor
