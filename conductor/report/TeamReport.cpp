// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/report/TeamReport.h"

#include "chart/ChartPainter.h"
#include "common/Utf8Text.h"
#include "conductor/core/CountTexts.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/report/ReportLayout.h"
#include "content/Questionnaire.h"

#include <QDate>
#include <QPagedPaintDevice>
#include <QPainter>

namespace conductor {

namespace {

using belbin::analysis::Member;

QString roleName(int role) {
    return fromUtf8(questionnaire::roleName(role));
}

// Roles are numbered from 1 while preferredBy is indexed from 0, so role must lie between 1 and
// RoleCount.
int preferringCount(const Team& team, int role) {
    return static_cast<int>(team.analysis.preferredBy[static_cast<std::size_t>(role - 1)].size());
}

int memberCount(const Team& team) {
    return static_cast<int>(team.members.size());
}

const QColor PreferredFill(0xd5, 0xe8, 0xd4);

// The share of the page's width that the code takes; the eight roles share the rest, which leaves the longest
// short name at MatrixHeaderPoints a gap to its neighbours.
constexpr double CodeShare = 0.13;
constexpr double MatrixHeaderPoints = 7;

// With eight roles each column is 0.87 / 8 = 0.10875 wide: role 1 runs from 0.13 to 0.23875 and
// role 8 ends at 1, the right margin. The header, the members' rows and the row of counts all take
// their edges from here, which keeps them in line.
Cell roleColumn(int role, const QString& text) {
    const double width = (1 - CodeShare) / questionnaire::RoleCount;
    return {.text = text,
            .from = CodeShare + width * (role - 1),
            .to = CodeShare + width * role,
            .alignment = Qt::AlignRight};
}

void addMatrix(std::vector<Block>& blocks, const Team& team) {
    blocks.push_back(heading(QStringLiteral("Участники и роли")));
    blocks.push_back(paragraph(matrixLegend()));
    std::vector<Cell> header{{.text = QStringLiteral("Код"), .to = CodeShare}};
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        Cell name = roleColumn(role, fromUtf8(questionnaire::roleShortName(role)));
        name.alignment = Qt::AlignHCenter; // centred, two long names share the gap between them
        header.push_back(name);
    }
    Block headerRow = tableRow(std::move(header), true);
    // Font and padding are set before the row is copied into blocks and into continuation, so the
    // header repeated on a later page looks the same as the first.
    headerRow.font = reportFont(MatrixHeaderPoints);
    headerRow.padding = 1;
    blocks.push_back(headerRow);
    // A row that starts a page has the header above it again.
    const std::vector<Block> continuation{
        heading(QStringLiteral("Участники и роли (продолжение)"), SubheadingPoints, 0), headerRow};
    for (std::size_t position = 0; position < team.members.size(); ++position) {
        const Member& member = team.members[position];
        // The code is cut to fit because it can be of any length and would otherwise run past
        // CodeShare into the column of role 1.
        std::vector<Cell> cells{{.text = QString::fromStdString(member.code), .to = CodeShare, .elided = true}};
        for (int role = 1; role <= questionnaire::RoleCount; ++role) {
            // position is an index into team.members, so team.analysis must have been made from
            // the members in this same order. The one result decides the mark, the bold type and
            // the fill, which therefore agree.
            const bool preferred = belbin::analysis::prefers(team.analysis, static_cast<int>(position), role);
            Cell cell = roleColumn(role, matrixCellText(member.totals[static_cast<std::size_t>(role - 1)], preferred));
            cell.bold = preferred;
            cell.fill = preferred ? PreferredFill : QColor();
            cells.push_back(cell);
        }
        Block row = tableRow(std::move(cells));
        row.continuation = continuation;
        blocks.push_back(row);
    }
    // These counts come from preferringCount, as do the bars of the chart, so the two show the
    // same figures.
    std::vector<Cell> counts{{.text = QStringLiteral("Предпочитают"), .to = CodeShare}};
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        counts.push_back(roleColumn(role, QString::number(preferringCount(team, role))));
    }
    Block countRow = tableRow(std::move(counts));
    countRow.font = reportFont(8, true);
    countRow.shaded = true;
    blocks.push_back(countRow);
}

// Without gaps the whole section is left out, its heading included; teamFindings has then already
// said that there are none.
void addGapDescriptions(std::vector<Block>& blocks, const Team& team) {
    if (team.analysis.gaps.empty()) {
        return;
    }
    blocks.push_back(heading(QStringLiteral("Роли, которых команде не хватает")));
    for (const int role : team.analysis.gaps) {
        // An index and not a reference, since push_back may move the blocks. It is taken before
        // the role's name is added, so that keepTogether holds the name on one page with every
        // paragraph of its description.
        const std::size_t first = blocks.size();
        blocks.push_back(heading(roleName(role), SubheadingPoints, 8));
        for (const std::string_view line : questionnaire::roleDescription(role)) {
            blocks.push_back(paragraph(fromUtf8(line)));
        }
        keepTogether(blocks, first);
    }
}

QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

std::vector<Block> reportBlocks(const Team& team, const QString& teamName, const QDate& made) {
    std::vector<Block> blocks;
    blocks.push_back(paragraph(QStringLiteral("Роли в команде"), reportFont(TitlePoints, true), 0));
    blocks.push_back(paragraph(teamTitle(team, teamName), reportFont(HeadingPoints, true), 4));
    blocks.push_back(
        paragraph(QStringLiteral("Участников: %1 · отчет составлен %2").arg(memberCount(team)).arg(dayText(made)),
                  reportFont(BodyPoints), 4));
    blocks.push_back(paragraph(teamViewText(team.view) + QLatin1Char('.'), reportFont(BodyPoints, true), 4));
    if (const QString without = withoutObserversText(team); !without.isEmpty()) {
        blocks.push_back(paragraph(without));
    }
    blocks.push_back(paragraph(coverageText(team)));
    // Copied into the lambda below, as the drawing runs during painting, when this function's
    // locals are gone.
    const chart::ChartData data = teamChartData(team, teamName);
    blocks.push_back(
        chartBlock([data](QPainter& painter) { chart::drawRoleChart(painter, chart::DesignedSize, data); }));
    blocks.push_back(heading(QStringLiteral("Пробелы и перегруженные роли")));
    // The list has at least two sentences, one about gaps and one about crowded roles, so the
    // heading above is never left without text.
    for (const QString& finding : teamFindings(team)) {
        blocks.push_back(paragraph(finding));
    }
    addMatrix(blocks, team);
    addGapDescriptions(blocks, team);
    return blocks;
}

} // namespace

QStringList teamFindings(const Team& team) {
    QStringList findings;
    for (const int role : team.analysis.gaps) {
        findings << QStringLiteral("Никто не предпочитает роль «%1».").arg(roleName(role));
    }
    if (team.analysis.gaps.empty()) {
        findings << QStringLiteral("Пробелов нет: каждую роль предпочитает хотя бы один участник.");
    }
    for (const int role : team.analysis.crowded) {
        findings << QStringLiteral("Роль «%1» предпочитают %2 из %3.")
                        .arg(roleName(role))
                        .arg(preferringCount(team, role))
                        .arg(memberCount(team));
    }
    // The share of a third is written out in this sentence and not read from the analysis, so a
    // change to what counts as crowded there needs a change here too.
    if (team.analysis.crowded.empty()) {
        findings << QStringLiteral("Перегруженных ролей нет: ни одну роль не предпочитают больше трети участников.");
    }
    // Against norms a role is preferred by its band, whatever the other totals are.
    for (const Member& member : team.norms ? std::vector<Member>() : team.members) {
        // The loop runs over a temporary, either empty or a copy of the members, which lives until
        // the loop ends, so the reference to each member stays valid.
        if (belbin::analysis::rolePreferences(member.totals).prefersNone()) {
            findings << QStringLiteral("Участник %1 не предпочитает ни одной роли: все его итоги равны.")
                            .arg(QString::fromStdString(member.code));
        }
    }
    // Comes after the other findings and names the norms they rest on. The sentences about equal
    // totals are skipped in this case, so a report has one kind or the other.
    if (team.norms) {
        findings << QStringLiteral("Роли прочитаны по нормам %1: участник предпочитает роль, когда она у него в "
                                   "зоне «предпочитаемая».")
                        .arg(normsDescription(*team.norms));
    }
    return findings;
}

QString coverageText(const Team& team) {
    return QStringLiteral("Охвачено ролей: %1 из %2.").arg(team.analysis.coveredCount).arg(questionnaire::RoleCount);
}

QString matrixCellText(int total, bool preferred) {
    return preferred ? QStringLiteral("%1 •").arg(total) : QString::number(total);
}

QString matrixLegend() {
    return QStringLiteral("В строке — итоги участника по ролям. Его предпочитаемые роли (наибольший и второй по "
                          "величине итог) выделены и отмечены знаком •.");
}

// Each bar stands at its role's number, with the count of members as its height. A role nobody
// prefers still gets a bar, of height 0, so its short name is passed to the chart as well.
chart::ChartData teamChartData(const Team& team, const QString& teamName) {
    chart::ChartData data;
    data.title.append(chart::TitleLine(
        teamName.isEmpty() ? QStringLiteral("Сколько участников предпочитают каждую роль")
                           : QStringLiteral("Сколько участников предпочитают каждую роль: «%1»").arg(teamName)));
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        data.bars.append(chart::Bar{static_cast<double>(role), static_cast<double>(preferringCount(team, role)),
                                    fromUtf8(questionnaire::roleShortName(role))});
    }
    data.decimalSeparator = QStringLiteral(",");
    data.leftAxisTitle = QStringLiteral("Число участников");
    return data;
}

// Self leaves the switch and shares the last return with any value outside the enumeration. There
// is no default label, so a compiler that checks switches can point out a view added later. The
// text has no full stop; reportBlocks adds one.
QString teamViewText(belbin::analysis::TeamView view) {
    switch (view) {
    case belbin::analysis::TeamView::Observers:
        return QStringLiteral("Вид: оценки наблюдателей");
    case belbin::analysis::TeamView::Combined:
        return QStringLiteral("Вид: самооценка и оценки наблюдателей вместе");
    case belbin::analysis::TeamView::Self:
        break;
    }
    return QStringLiteral("Вид: самооценка");
}

QString withoutObserversText(const Team& team) {
    if (team.withoutObservers.empty()) {
        return {};
    }
    QStringList codes;
    for (const std::string& code : team.withoutObservers) {
        codes << QString::fromStdString(code);
    }
    // Both values go into one arg call, which replaces them in a single pass: a code that contains
    // "%2" stays as it is, whereas a chained call would put the second text into it.
    return QStringLiteral("Оценок наблюдателей нет у %1: %2.")
        .arg(codes.join(QStringLiteral(", ")), team.view == belbin::analysis::TeamView::Combined
                                                   ? QStringLiteral("они учтены по самооценке")
                                                   : QStringLiteral("в этом виде они не учтены"));
}

QString teamLine(const Team& team, const QString& teamName) {
    return teamName.isEmpty() ? QStringLiteral("Участников: %1").arg(memberCount(team))
                              : QStringLiteral("Команда «%1» · участников: %2").arg(teamName).arg(memberCount(team));
}

// Used for the line under the report's title, for the footer and for the PDF's title, so all three
// name the team alike.
QString teamTitle(const Team& team, const QString& teamName) {
    return teamName.isEmpty() ? QStringLiteral("Команда из %1")
                                    .arg(QString::fromStdString(countText(memberCount(team), CodesGenitive)))
                              : QStringLiteral("Команда «%1»").arg(teamName);
}

int paintTeamReport(QPagedPaintDevice& device, const Team& team, const QString& teamName) {
    ReportPages pages(device);
    // One date for both the line with the number of members and the footer, so they cannot differ
    // around midnight.
    const QDate today = QDate::currentDate();
    return pages.paint(reportBlocks(team, teamName, today),
                       QStringLiteral("Роли в команде · %1 · %2").arg(teamTitle(team, teamName), dayText(today)));
}

OutputResult writeTeamReportPdf(const Team& team, const QString& teamName, const QString& path) {
    // The lambda refers to team and teamName without copying them, so it must be run before this
    // function returns.
    return writeReportPdf(path, QStringLiteral("Роли в команде: %1").arg(teamTitle(team, teamName)),
                          [&](QPagedPaintDevice& pdf) { return paintTeamReport(pdf, team, teamName); });
}

// Any format other than Pdf is written as CSV. teamName has no part in the CSV, which is made from
// team alone.
OutputResult writeTeamReport(const Team& team, const QString& teamName, TeamFormat format, const QString& path) {
    if (format == TeamFormat::Pdf) {
        return writeTeamReportPdf(team, teamName, path);
    }
    return writeWholeFile(path, teamCsvText(team));
}

} // namespace conductor
