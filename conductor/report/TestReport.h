// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One test's report for the conductor, on A4 pages: who was tested and when, the chart as the station drew
// it, the eight totals with the preferred roles, the role descriptions and the answers topic by topic. Read against
// a norm set, each total also has its percentile rank and band, the roles are listed by band, and the descriptions
// come preferred first, each with the advice for its band; without one, the preferred roles are the highest totals.
// Given observers' assessments of the person, a section "Взгляд со стороны" sets his totals beside theirs: how many
// observers (never who), both series on one chart, each role's own total, the observers' mean and range (and both
// bands, with norms), and in words the roles only one side prefers and those all observers agree on. One painting
// routine serves the PDF file and the printer, so that a printed report is the PDF on paper.
//
// Every function needs a QGuiApplication (fonts); printTestReport needs a QApplication.

#include "conductor/core/JournalNorms.h"
#include "conductor/core/ObserverAssessments.h"
#include "conductor/report/ReportLayout.h"
#include "journal/JournalReader.h"
#include "testlogic/Scoring.h"

#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace conductor {

// Paints the report onto the pages of device (a QPdfWriter, a QPrinter), starting on its current page,
// within its margins, each page numbered "Страница N из M". When device.pageRanges() is set only those pages
// are painted. No block of text is split between pages. Returns the number of pages of the whole report.
int paintTestReport(QPagedPaintDevice& device, const journal::StoredTest& test, const NamedNorms* norms = nullptr,
                    const ObserverViews* observers = nullptr);

// Writes the report as a PDF with its fonts embedded and its text selectable. It is written beside path and
// renamed into place, so that a failed write leaves what was there; a failure's reason names the path.
OutputResult writeTestReportPdf(const journal::StoredTest& test, const QString& path, const NamedNorms* norms = nullptr,
                                const ObserverViews* observers = nullptr);

// Shows the report in a print preview over parent; its Print button opens the print dialog. Returns whether
// the report went to a printer.
bool printTestReport(const journal::StoredTest& test, QWidget* parent, const NamedNorms* norms = nullptr,
                     const ObserverViews* observers = nullptr);

// The preferred roles by their full names, highest total first, roles tied at a total named together:
// "Коллективист — 12; Оценщик — 11", "Исполнитель, Председатель (или координатор) — 30; Формирователь — 5". "нет"
// when all eight totals are equal.
QString preferredRolesWithTotals(const questionnaire::RoleScores& totals);

} // namespace conductor
