// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The page of the conductor's reports and how their text flows onto it, shared by the report of one test and
// the team report: A4 with its margins, fonts, blocks of text that are never split between pages, drawings
// in the station chart's units, and a footer with the page number on every page.
//
// A report is a list of blocks laid out top to bottom; a block too tall for what is left of a page starts
// the next one, a heading goes with what follows it, and a table row that starts a page brings its table's
// title and header row along:
//
//     std::vector<Block> blocks{heading("Итоги"), tableRow({{"Роль", 0, 0.5}, {"Баллы", 0.5, 1}}, true), ...};
//     ReportPages(pdf).paint(blocks, "Код: К-17");

#include "conductor/core/OutputFile.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace conductor {

// Sets the page the reports are laid out for: A4 portrait with its margins.
void prepareReportPage(QPagedPaintDevice& device);

inline constexpr double TitlePoints = 16;
inline constexpr double HeadingPoints = 12.5;
inline constexpr double SubheadingPoints = 10.5;
inline constexpr double BodyPoints = 10;
inline constexpr double TablePoints = 9;
inline constexpr double FooterPoints = 8;

QFont reportFont(double points, bool bold = false);

// A piece of text in a block, placed across a share of the page's width.
struct Cell {
    QString text{};
    double from = 0; // 0 is the left margin, 1 the right one
    double to = 1;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool struck = false;
    bool bold = false;
    QColor fill{};       // behind the cell, when valid
    bool elided = false; // one line, cut with "…" where the cell ends (a code of any length)
};

// One unit of the flowing report: it is never split between pages.
struct Block {
    std::vector<Cell> cells{};
    QFont font = reportFont(BodyPoints);
    double spaceBefore = 0; // points, dropped at the top of a page
    double padding = 0;     // points round each cell's text
    bool shaded = false;
    bool ruled = false;                       // a thin line along its bottom
    bool keepWithNext = false;                // a heading goes to the next page with what it heads
    double heightPerWidth = 0;                // a drawing: its height for the page's width
    std::function<void(QPainter&)> drawing{}; // in the units of the chart's designed size
    // Drawn above this block when it starts a page: the title and header row of the table it continues.
    std::vector<Block> continuation{};
};

Block paragraph(const QString& text, QFont font = reportFont(BodyPoints), double spaceBefore = 3);
Block heading(const QString& text, double points = HeadingPoints, double spaceBefore = 14);
Block tableRow(std::vector<Cell> cells, bool header = false);
// A drawing as wide as the page, in the units of the chart's designed size.
Block chartBlock(std::function<void(QPainter&)> drawing);
// The blocks from first to the last go onto one page together (a role's name and its description).
void keepTogether(std::vector<Block>& blocks, std::size_t first);

struct Placement {
    int page = 1;
    QRectF rect;                  // in the device's units, from the top left of the page's printable area
    const Block* block = nullptr; // one of the blocks placed, or of their continuations
};

class ReportPages {
public:
    explicit ReportPages(QPagedPaintDevice& device);

    // Where each block goes, in order, with the continuation of a block that starts a page placed before it.
    std::vector<Placement> place(const std::vector<Block>& blocks) const;
    // Paints the blocks from the device's current page, each page with the footer on the left (cut in the middle
    // with "…" before it would reach the page number) and "Страница N из M" on the right; when device.pageRanges() is
    // set only those pages. Returns the number of pages, 0 when the device could not be painted on.
    int paint(const std::vector<Block>& blocks, const QString& footer);

private:
    bool shown(int page) const;
    bool startPage(QPainter& painter);
    QRectF textRect(const Block& block, const Cell& cell, const QRectF& rect) const;
    QString shownText(const Block& block, const Cell& cell, const QRectF& rect) const;
    double heightOf(const Block& block) const;
    void paintBlock(QPainter& painter, const Block& block, const QRectF& rect) const;
    void paintFooter(QPainter& painter, const QString& footer, int page, int pages) const;

    QPagedPaintDevice& device_;
    double unit_; // device units per point
    double width_;
    double footerHeight_;
    double bodyHeight_;
};

// Writes a report as a PDF with its fonts embedded and its text selectable: paint lays it out on the writer's
// pages and returns their number. It is written beside path and renamed into place, so that a failed write
// leaves what was there; a failure's reason names the path.
OutputResult writeReportPdf(const QString& path, const QString& title,
                            const std::function<int(QPagedPaintDevice&)>& paint);

} // namespace conductor
