// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The team report: how the preferred roles of a team's members cover the eight team roles. It says in words
// which roles nobody prefers (gaps) and which many crowd into, shows how many members prefer each role as the
// station's chart, and gives the matrix of members by roles with their totals, the preferred cells marked, and
// the descriptions of the roles the team lacks. The window shows the same texts the PDF prints.
//
// Every function that paints needs a QGuiApplication (fonts).

#include "chart/ChartPainter.h"
#include "conductor/core/OutputFile.h"
#include "conductor/core/TeamChoice.h"

#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;

namespace conductor {

// "Никто не предпочитает роль «Оценщик»." for each gap, then "Роль «Исполнитель» предпочитают 4 из 9." for each
// crowded role, in role order, each said the other way round when there is none; then each member whose totals
// are all equal and who so prefers no role.
QStringList teamFindings(const Team& team);
// "Охвачено ролей: 6 из 8."
QString coverageText(const Team& team);
// What marks a preferred cell of the matrix, on screen and on paper: "12 •".
QString matrixCellText(int total, bool preferred);
// The legend under the matrix, which tells what the mark means.
QString matrixLegend();
// How many members prefer each role, with the roles' short names, for the station's chart.
chart::ChartData teamChartData(const Team& team, const QString& teamName);
// "Команда «Склад» · участников: 9", or without a name "Участников: 9".
QString teamLine(const Team& team, const QString& teamName);

// "Вид: самооценка", "Вид: оценки наблюдателей" or "Вид: самооценка и оценки наблюдателей вместе".
QString teamViewText(belbin::analysis::TeamView view);
// Who in the view of observers had none: "Оценок наблюдателей нет у К-2, К-5: в этом виде они не учтены." (or "…
// учтены по самооценке." when combined); empty when everyone had.
QString withoutObserversText(const Team& team);

// What the report is about: "Команда «Склад»", or for a team of codes named one by one "Команда из 4 кодов".
QString teamTitle(const Team& team, const QString& teamName);

// Paints the report onto the pages of device within its margins, under teamTitle and with today's date, each
// page numbered "Страница N из M". Returns the number of pages.
int paintTeamReport(QPagedPaintDevice& device, const Team& team, const QString& teamName);

// Writes the report as a PDF (A4, its fonts embedded, its text selectable), beside path and renamed into place.
// A failure's reason names the path.
OutputResult writeTeamReportPdf(const Team& team, const QString& teamName, const QString& path);

enum class TeamFormat { Pdf, Csv };

// Writes the report beside path and renames it into place.
OutputResult writeTeamReport(const Team& team, const QString& teamName, TeamFormat format, const QString& path);

} // namespace conductor
