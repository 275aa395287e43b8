// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/report/ReportLayout.h"

#include "chart/ChartPainter.h"
#include "common/PrivateFiles.h"
#include "conductor/core/OutputFile.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace conductor {

namespace {

// Lays blocks of text, table rows and charts out on pages and paints them with a footer. The
// builder functions make the blocks, ReportPages::place measures them and gives each a page and a
// rectangle, and paint walks these placements in order. Measuring and painting share cellFont,
// flags, textRect and shownText, so that the text fits the height reserved for it. ReportPages
// takes the device's size and resolution when constructed, so the page layout must be set before;
// writeReportPdf does this before it calls the painting function, and commits the file only after
// the PDF writer is destroyed.
const QColor RuleColour(0xa0, 0xa0, 0xa0);
const QColor ShadeColour(0xe6, 0xe6, 0xe6);

int flags(const Cell& cell) {
    const int wrap = cell.elided ? Qt::TextSingleLine : Qt::TextWordWrap;
    return static_cast<int>(cell.alignment | Qt::AlignTop) | wrap;
}

QFont cellFont(const Block& block, const Cell& cell) {
    QFont font = block.font;
    font.setStrikeOut(cell.struck);
    // A cell can only add bold: in a block whose font is bold, such as a header row, a cell with
    // bold unset stays bold.
    if (cell.bold) {
        font.setBold(true);
    }
    return font;
}

} // namespace

void prepareReportPage(QPagedPaintDevice& device) {
    // The margins are left, top, right and bottom, in millimetres.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 12),
                                     QPageLayout::Millimeter));
}

QFont reportFont(double points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

Block paragraph(const QString& text, QFont font, double spaceBefore) {
    return {.cells = {Cell{.text = text}}, .font = font, .spaceBefore = spaceBefore};
}

Block heading(const QString& text, double points, double spaceBefore) {
    Block block = paragraph(text, reportFont(points, true), spaceBefore);
    block.keepWithNext = true;
    return block;
}

Block tableRow(std::vector<Cell> cells, bool header) {
    return {.cells = std::move(cells),
            .font = reportFont(TablePoints, header),
            .padding = 2,
            .shaded = header,
            .ruled = true,
            .keepWithNext = header};
}

void keepTogether(std::vector<Block>& blocks, std::size_t first) {
    // The last block is not marked, so the group does not hold on to whatever is appended after
    // it. Writing the bound as i + 1 also keeps an empty list from wrapping below zero.
    for (std::size_t i = first; i + 1 < blocks.size(); ++i) {
        blocks[i].keepWithNext = true;
    }
}

Block chartBlock(std::function<void(QPainter&)> drawing) {
    return {.spaceBefore = 10,
            .heightPerWidth = static_cast<double>(chart::DesignedSize.height()) / chart::DesignedSize.width(),
            .drawing = std::move(drawing)};
}

// unit_ is one typographic point in device pixels: 2 at 144 dpi. footerHeight_ is computed from
// unit_ and bodyHeight_ from footerHeight_, so the class must declare them in that order, which is
// the order of initialization.
ReportPages::ReportPages(QPagedPaintDevice& device)
    : device_(device), unit_(device.logicalDpiY() / 72.0), width_(device.width()),
      footerHeight_(QFontMetricsF(reportFont(FooterPoints), &device).height() + 6 * unit_),
      bodyHeight_(device.height() - footerHeight_) {}

// The placements point into blocks and into their continuation lists, so blocks must outlive them
// and stay unchanged.
std::vector<Placement> ReportPages::place(const std::vector<Block>& blocks) const {
    std::vector<double> heights;
    heights.reserve(blocks.size());
    for (const Block& block : blocks) {
        heights.push_back(heightOf(block));
    }
    std::vector<Placement> placements;
    int page = 1;
    double top = 0;
    const auto put = [&](const Block& block, double height) {
        // The space before a block separates it from what is above, so it is dropped at the top of
        // a page.
        const double space = top > 0 ? block.spaceBefore * unit_ : 0;
        placements.push_back({page, QRectF(0, top + space, width_, height), &block});
        top += space + height;
    };
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        double needed = (top > 0 ? blocks[i].spaceBefore * unit_ : 0) + heights[i];
        // A heading, and the header row of a table after it, stay with the first line they head.
        for (std::size_t next = i; blocks[next].keepWithNext && next + 1 < blocks.size(); ++next) {
            // Adds up the whole chain up to and including the first block that is not kept with
            // its next. A heading of 20, a header row of 15 and a row of 12 without spaces need
            // 47, so with 40 left all three move to the next page.
            needed += blocks[next + 1].spaceBefore * unit_ + heights[next + 1];
        }
        // Without the test of top, a block taller than the body would leave an empty page before
        // it; it is put at the top of a page as it is.
        if (top > 0 && top + needed > bodyHeight_) {
            ++page;
            top = 0;
            // The continuation goes above the block that opened the new page. Its blocks are
            // measured here because heights covers only the list itself.
            for (const Block& repeated : blocks[i].continuation) {
                put(repeated, heightOf(repeated));
            }
        }
        put(blocks[i], heights[i]);
    }
    return placements;
}

int ReportPages::paint(const std::vector<Block>& blocks, const QString& footer) {
    // Everything is placed before anything is painted, since each footer names the total number of
    // pages.
    const std::vector<Placement> placements = place(blocks);
    const int pages = placements.empty() ? 0 : placements.back().page;
    QPainter painter;
    int current = 0;
    for (const Placement& placement : placements) {
        if (placement.page != current) {
            // The footer has to be painted before startPage moves on, because a paged device
            // cannot go back to a finished page.
            if (current > 0 && shown(current)) {
                paintFooter(painter, footer, current, pages);
            }
            current = placement.page;
            // Pages outside the chosen range are neither started nor painted, yet they keep their
            // numbers: printing only page 2 of 5 gives "Страница 2 из 5". The 0 returned on
            // failure is also the result for an empty list.
            if (shown(current) && !startPage(painter)) {
                return 0;
            }
        }
        if (shown(current)) {
            paintBlock(painter, *placement.block, placement.rect);
        }
    }
    // The loop paints a footer only when the page changes, so the last page gets its own here.
    if (current > 0 && shown(current)) {
        paintFooter(painter, footer, current, pages);
    }
    return pages;
}

bool ReportPages::shown(int page) const {
    const QPageRanges ranges = device_.pageRanges();
    return ranges.isEmpty() || ranges.contains(page);
}

bool ReportPages::startPage(QPainter& painter) {
    // Beginning the painter already opens the device's first page; a newPage call there as well
    // would leave a blank sheet in front.
    if (!painter.isActive()) {
        return painter.begin(&device_);
    }
    return device_.newPage();
}

QRectF ReportPages::textRect(const Block& block, const Cell& cell, const QRectF& rect) const {
    const double padding = block.padding * unit_;
    // from and to are fractions of the block's width. With a width of 400, a padding of 2 pixels
    // and a cell from 0.25 to 0.5, the text runs from 102 to 198. The minimum of 1 below keeps a
    // very narrow cell from getting a negative width.
    const double left = rect.left() + cell.from * rect.width() + padding;
    const double right = rect.left() + cell.to * rect.width() - padding;
    return QRectF(left, rect.top() + padding, std::max(right - left, 1.0), rect.height() - 2 * padding);
}

QString ReportPages::shownText(const Block& block, const Cell& cell, const QRectF& rect) const {
    if (!cell.elided) {
        return cell.text;
    }
    return QFontMetricsF(cellFont(block, cell), &device_).elidedText(cell.text, Qt::ElideRight, rect.width());
}

double ReportPages::heightOf(const Block& block) const {
    // A drawing alone sets its block's height; cells and padding add nothing to it.
    if (block.drawing) {
        return width_ * block.heightPerWidth;
    }
    // Starting from one line of the block's font keeps a row with empty cells a line high.
    double height = QFontMetricsF(block.font, &device_).height();
    for (const Cell& cell : block.cells) {
        const QFontMetricsF metrics(cellFont(block, cell), &device_);
        // The huge height leaves only the width as a limit, so the text wraps as it will when
        // painted and its full height comes back. The padding textRect takes off is added again at
        // the end.
        const QRectF room = textRect(block, cell, QRectF(0, 0, width_, 1e9));
        const QRectF needed = metrics.boundingRect(QRectF(room.topLeft(), QSizeF(room.width(), 1e9)), flags(cell),
                                                   shownText(block, cell, room));
        height = std::max(height, needed.height());
    }
    return height + 2 * block.padding * unit_;
}

void ReportPages::paintBlock(QPainter& painter, const Block& block, const QRectF& rect) const {
    if (block.shaded) {
        painter.fillRect(rect, ShadeColour);
    }
    if (block.drawing) {
        // The drawing works in the coordinates of chart::DesignedSize, which viewport and window
        // map onto rect. Without the restore, the cells and rules after it would be painted in
        // that scale too.
        painter.save();
        painter.setViewport(rect.toRect());
        painter.setWindow(QRect(QPoint(), chart::DesignedSize));
        block.drawing(painter);
        painter.restore();
    }
    // All fills come before any text, so a cell's fill cannot cover its neighbour's text.
    for (const Cell& cell : block.cells) {
        if (cell.fill.isValid()) {
            painter.fillRect(QRectF(rect.left() + cell.from * rect.width(), rect.top(),
                                    (cell.to - cell.from) * rect.width(), rect.height()),
                             cell.fill);
        }
    }
    painter.setPen(Qt::black);
    for (const Cell& cell : block.cells) {
        painter.setFont(cellFont(block, cell));
        const QRectF room = textRect(block, cell, rect);
        painter.drawText(room, flags(cell), shownText(block, cell, room));
    }
    if (block.ruled) {
        painter.setPen(QPen(RuleColour, 0.5 * unit_));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

void ReportPages::paintFooter(QPainter& painter, const QString& footer, int page, int pages) const {
    // The 6 points that the constructor added to the footer's height are the gap above its text,
    // with the rule in the middle of it. At 2 pixels a point, a device 1000 high and a footer of
    // 42, the body ends at 958, the rule is at 964 and the text starts at 970.
    const QRectF rect(0, device_.height() - footerHeight_ + 6 * unit_, width_, footerHeight_ - 6 * unit_);
    painter.setPen(QPen(RuleColour, 0.5 * unit_));
    painter.drawLine(QPointF(0, rect.top() - 3 * unit_), QPointF(width_, rect.top() - 3 * unit_));
    painter.setPen(Qt::black);
    const QFont font = reportFont(FooterPoints);
    painter.setFont(font);
    const QString number = QStringLiteral("Страница %1 из %2").arg(page).arg(pages);
    const QFontMetricsF metrics(font, &device_);
    // The footer ends a few characters' width before the page number, however long a code in it is; cut in
    // the middle, it keeps the date at its end.
    const double room = rect.width() - metrics.horizontalAdvance(number) - metrics.averageCharWidth() * 4;
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     metrics.elidedText(footer, Qt::ElideMiddle, std::max(room, 0.0)));
    painter.drawText(rect, Qt::AlignRight | Qt::AlignTop, number);
}

OutputResult writeReportPdf(const QString& path, const QString& title,
                            const std::function<int(QPagedPaintDevice&)>& paint) {
    if (std::optional<OutputError> refused = unwritableOutput(path)) {
        return std::move(*refused);
    }
    belbin::PrivateReplacement file(path);
    if (!file.open()) {
        return outputWriteFailed(path, file.errorNumber(), file.errorString());
    }
    {
        QPdfWriter pdf(&file.device());
        pdf.setCreator(QStringLiteral("VELTJournal"));
        pdf.setTitle(title);
        prepareReportPage(pdf);
        // Zero pages is how ReportPages::paint reports that a page could not be started. The
        // file's own error is asked for first, as it names the cause; both returns leave before
        // commit.
        if (paint(pdf) == 0) {
            // A full disk may stop the painting itself.
            if (file.writeFailed()) {
                return outputWriteFailed(path, file.errorNumber(), file.errorString());
            }
            return OutputError{QStringLiteral("не удается записать «%1»: не удалось нарисовать страницы")
                                   .arg(QDir::toNativeSeparators(path))};
        }
    } // the writer finishes the file when it goes
    if (!file.commit()) {
        return outputWriteFailed(path, file.errorNumber(), file.errorString());
    }
    return {};
}

} // namespace conductor
