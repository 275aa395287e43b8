// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's report, statistics and export menus call. The window decides what is chosen (the test, the file,
// the format) and hands it over; how a report is laid out, printed or exported is not the window's business.
// JournalReportActions does it with the report library and the export files of the command line; tests may
// hand the window another.

#include "conductor/core/JournalNorms.h"
#include "conductor/core/ObserverAssessments.h"
#include "conductor/core/OutputFile.h"
#include "conductor/core/TeamChoice.h"
#include "conductor/report/StatisticsReport.h"
#include "conductor/report/TeamReport.h"
#include "journal/JournalReader.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace conductor {

enum class ExportFormat { Csv, CsvLong, Xlsx };

class ReportActions {
public:
    virtual ~ReportActions() = default;

    // The formats offered in the export dialog, in this order.
    virtual std::vector<ExportFormat> exportFormats() const = 0;

    // Each gives back why a file could not be written; a failed write leaves no half a file. The tests come with
    // their topics; norms, when given, are the default set of the test's kind the profile is read against.
    // Observers' assessments of the person, when there are any, give the report its section on them.
    virtual OutputResult savePdfReport(const journal::StoredTest& test, const QString& path, const NamedNorms* norms,
                                       const ObserverViews* observers) = 0;
    // Shows the print dialog (with a preview) over parent and prints when the conductor confirms.
    virtual void print(const journal::StoredTest& test, QWidget* parent, const NamedNorms* norms,
                       const ObserverViews* observers) = 0;
    // A long export shows its progress over parent and can be stopped there: nothing is written then. Each test's
    // totals are read against the default set of its kind.
    virtual OutputResult exportTests(const std::vector<journal::StoredTest>& tests, ExportFormat format,
                                     const QString& path, QWidget* parent, const DefaultNorms& norms) = 0;
    // The team report as the team command writes it.
    virtual OutputResult saveTeamReport(const Team& team, const QString& teamName, TeamFormat format,
                                        const QString& path) = 0;
    // The statistics as the stats command writes them.
    virtual OutputResult saveStatistics(const belbin::analysis::TestStatistics& statistics, const QString& scope,
                                        StatisticsFormat format, const QString& path) = 0;
};

class JournalReportActions : public ReportActions {
public:
    std::vector<ExportFormat> exportFormats() const override {
        return {ExportFormat::Csv, ExportFormat::CsvLong, ExportFormat::Xlsx};
    }
    OutputResult savePdfReport(const journal::StoredTest& test, const QString& path, const NamedNorms* norms,
                               const ObserverViews* observers) override;
    void print(const journal::StoredTest& test, QWidget* parent, const NamedNorms* norms,
               const ObserverViews* observers) override;
    OutputResult exportTests(const std::vector<journal::StoredTest>& tests, ExportFormat format, const QString& path,
                             QWidget* parent, const DefaultNorms& norms) override;
    OutputResult saveTeamReport(const Team& team, const QString& teamName, TeamFormat format,
                                const QString& path) override;
    OutputResult saveStatistics(const belbin::analysis::TestStatistics& statistics, const QString& scope,
                                StatisticsFormat format, const QString& path) override;
};

// "CSV, тест в строке" and the like.
QString exportFormatName(ExportFormat format);
// "CSV, тест в строке (*.csv)" and the like: a filter of the save dialog.
QString exportFilter(ExportFormat format);
QString exportSuffix(ExportFormat format);
// The format a file name's extension asks for: a workbook for .xlsx, for .csv the CSV layout chosen (the one
// test a row when the workbook was chosen); the chosen format for any other extension.
ExportFormat exportFormatOfName(const QString& fileName, ExportFormat chosen);

} // namespace conductor
