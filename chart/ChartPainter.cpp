// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartPainter.h"

#include "chart/ChartGeometry.h"
#include "testlogic/TestRecord.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace chart {

namespace {

// Paints a bar chart of one or two series onto a QPainter and works out the texts it shows.
// drawRoleChart builds a ChartPainter, whose constructor settles the axis, the scale and the plot
// area before anything is painted. Its draw method then works from the background forward, so that
// later steps cover earlier ones. Title lines are fitted by sharing the free width among their
// shortenable pieces and measuring the result again. Mark texts come from the data alone, so they
// can be had without a painter. Measuring and drawing take their fonts from the same functions, so
// changing a font there moves the layout with it.
const QString BottomAxisTitle = QStringLiteral("Типы ролей в команде");

const QColor SeriesColour(Qt::red);
const QColor SecondSeriesColour(0x30, 0x60, 0xc0);
constexpr int LegendSwatch = 10;
// Added after each legend entry, and taken off once when the legend is centred, since nothing
// follows the last entry.
constexpr int LegendGap = 24;
const QColor AxisTitleColour(Qt::darkBlue); // navy
const QColor WallColour(Qt::white);
const QColor GridColour(Qt::gray);
const QColor MarkBackground(255, 255, 225); // the pale yellow of a tooltip
// The faces away from the viewer are drawn darker, as a light from the front would leave them.
constexpr int TopFaceDarkness = 120;
// QColor::darker takes a percentage by which brightness is divided: at 150 a channel of 255
// becomes 170, and at 120 about 212.
constexpr int SideFaceDarkness = 150;
// Counted on both sides of the text, in the box itself and in the room that textRoom reserves for
// marks, so the two stay in step.
constexpr int MarkPadding = 2;
constexpr int TickLength = 4;

// Sized in pixels, not points: a point size would depend on the device's resolution, and metrics
// made from the font alone would then not match what is drawn on a printer.
QFont arial(int pixelSize) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

QFont titleFont() {
    return arial(16);
}
QFont bottomTitleFont() {
    return arial(16);
}
QFont leftTitleFont() {
    return arial(13);
}
QFont labelFont() {
    return arial(12);
}

// One unit wide, so that the lines scale with the drawing.
QPen linePen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(QBrush(colour), 1, style);
}

// A text 30 wide in a font 14 high gives a box of 34 by 18.
QSizeF markBoxSize(const QFontMetrics& metrics, const QString& text) {
    return QSizeF(metrics.horizontalAdvance(text) + 2 * MarkPadding, metrics.height() + 2 * MarkPadding);
}

// Both series are searched because they share one left axis. Starting from 0 means that no bars,
// or only negative ones, give 0.
double largestValue(const ChartData& data) {
    double largest = 0;
    for (const Bar& bar : data.bars + data.secondBars) {
        largest = std::max(largest, bar.y);
    }
    return largest;
}

// The whole number the left axis must reach for the largest value; values beyond an int reach as far as an int.
int axisReach(double largest) {
    const double whole = std::ceil(largest);
    // Casting a double that an int can't hold is undefined, so the limit is tested first. Written
    // as a negation, the test also sends a NaN this way. A largest value of 63.2 passes it and
    // gives 64.
    if (!(whole < static_cast<double>(std::numeric_limits<int>::max()))) {
        return std::numeric_limits<int>::max();
    }
    return whole > 0 ? static_cast<int>(whole) : 0;
}

double sum(const QList<Bar>& bars) {
    // The start must be 0.0: with a plain 0 the running total would be an int and lose the
    // fractions at each step.
    return std::accumulate(bars.begin(), bars.end(), 0.0, [](double total, const Bar& bar) { return total + bar.y; });
}

QStringList markTextsOf(const QList<Bar>& bars, const ChartData& data) {
    // The total is that of the given series alone, so with percentages each series is shared out
    // on its own.
    const double total = sum(bars);
    QStringList texts;
    for (const Bar& bar : bars) {
        texts.append(markText(bar.y, total, data.marks, data.decimalSeparator));
    }
    return texts;
}

// The half of a bar's room that each series takes when there are two.
QRectF leftHalf(const QRectF& front) {
    return QRectF(front.left(), front.top(), front.width() / 2, front.height());
}
QRectF rightHalf(const QRectF& front) {
    // Starts at the centre, exactly where the left half ends: a front from 100 to 140 splits into
    // 100 to 120 and 120 to 140.
    return QRectF(front.center().x(), front.top(), front.width() / 2, front.height());
}

// The room each shortenable piece gets: an equal share of what the fixed pieces leave, except that a piece
// that needs less than its share keeps its whole width and leaves the rest to the others.
QList<int> shares(const QList<int>& needs, int room) {
    QList<qsizetype> order(needs.size());
    std::iota(order.begin(), order.end(), 0);
    // Smallest need first: what a modest piece leaves over can then only go to pieces that need at
    // least as much.
    std::sort(order.begin(), order.end(), [&needs](qsizetype a, qsizetype b) { return needs[a] < needs[b]; });
    QList<int> given(needs.size(), 0);
    auto left = static_cast<int>(order.size());
    for (const qsizetype piece : order) {
        // A negative room counts as none, so no piece gets a negative width. Dividing by the
        // pieces still waiting passes any remainder on to the later ones.
        given[piece] = std::min(needs[piece], std::max(room, 0) / left);
        room -= given[piece];
        --left;
    }
    return given;
}

// Walks the parts twice in the same order: first to collect the widths of the shortenable ones,
// then to build the text. The index next counts shortenable parts only, so it must not move on a
// fixed part.
QString shortenedLine(const TitleLine& line, const QFontMetrics& metrics, int room) {
    QList<int> needs;
    for (const TitlePart& part : line.parts()) {
        if (part.shortenable) {
            needs.append(metrics.horizontalAdvance(part.text));
        }
    }
    const QList<int> given = shares(needs, room);
    QString text;
    qsizetype next = 0;
    int unused = 0; // cut at a whole character, a piece leaves some of its room to the next one
    for (const TitlePart& part : line.parts()) {
        if (!part.shortenable) {
            text += part.text;
            continue;
        }
        const int allotted = given[next] + unused;
        // Measured in fractions of a pixel, a piece may not fit in its own rounded width: given its whole
        // width, it stays whole.
        const QString piece =
            allotted >= needs[next] ? part.text : metrics.elidedText(part.text, Qt::ElideMiddle, allotted);
        // A piece allotted 95 that measures 90 once cut hands 5 to the next shortenable piece.
        unused = allotted - metrics.horizontalAdvance(piece);
        text += piece;
        ++next;
    }
    return text;
}

// Draws one chart: the layout is worked out once from the size and the room the texts need.
class ChartPainter {
public:
    // The bars must already be in ascending x, since the first and last are taken as the ends of
    // the axis. Without bars the ends are both 1, because first() and last() may not be called on
    // an empty list. textRoom reads scale_, so it may run only once that is set.
    ChartPainter(QPainter& painter, QSize size, const ChartData& data)
        : painter_(painter), size_(size), data_(data),
          axis_(data.bars.isEmpty() ? bottomAxis(1, 1) : bottomAxis(data.bars.first().x, data.bars.last().x)),
          scale_(axisScale(axisReach(largestValue(data)))), plot_(plotArea(size, textRoom())) {}

    void draw() {
        // Covers whatever the device held before, which matters for the image of chartImage, whose
        // pixels start out undefined.
        painter_.fillRect(QRect(QPoint(0, 0), size_), Qt::white);
        painter_.setRenderHint(QPainter::Antialiasing);
        drawFrame();
        drawTitle();
        drawWalls();
        drawLeftAxis();
        drawAxisTitles();
        drawBars();
        // Marks wait until all bars are drawn, so that no bar covers the mark of an earlier one.
        drawMarks();
        drawLegend();
    }

private:
    TextRoom textRoom() const {
        const QFontMetrics label(labelFont());
        // At least one line is reserved even without a title. drawLegend counts lines the same
        // way, and the two must agree for the legend to land in its reserved strip.
        const auto titleLines = static_cast<int>(std::max<qsizetype>(data_.title.size(), 1));
        const int legend = data_.twoSeries() ? label.height() + TextGap : 0;
        return {.title = QFontMetrics(titleFont()).height() * titleLines + legend,
                .bottomTitle = QFontMetrics(bottomTitleFont()).height(),
                .leftTitle = QFontMetrics(leftTitleFont()).height(),
                .barLabel = label.height(),
                .axisLabel = label.horizontalAdvance(QString::number(scale_.maximum)) + TickLength,
                .mark = label.height() + 2 * MarkPadding};
    }

    void drawFrame() {
        // A line one unit wide is centred on its coordinates, so moving in by half a unit keeps it
        // inside the chart and on whole pixels: at a width of 1002 the sides lie at 0.5 and
        // 1001.5.
        const QRectF edge = QRectF(QPointF(0, 0), QSizeF(size_)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter_.setPen(linePen(data_.frame.light));
        painter_.drawPolyline(QPolygonF{{edge.bottomLeft(), edge.topLeft(), edge.topRight()}});
        painter_.setPen(linePen(data_.frame.shadow));
        painter_.drawPolyline(QPolygonF{{edge.topRight(), edge.bottomRight(), edge.bottomLeft()}});
    }

    void drawTitle() {
        const QRectF inner = innerRect(size_);
        const QFontMetrics metrics(titleFont());
        painter_.setFont(titleFont());
        painter_.setPen(Qt::blue);
        QRectF line(inner.left(), inner.top(), inner.width(), metrics.height());
        for (const TitleLine& title : data_.title) {
            // Each line is fitted separately, so a long one is shortened without touching the
            // others.
            painter_.drawText(line, Qt::AlignHCenter | Qt::AlignTop, fittedTitleLine(title, titleWidth(size_)));
            line.translate(0, metrics.height());
        }
    }

    void drawWalls() {
        painter_.setPen(linePen(Qt::black));
        painter_.setBrush(WallColour);
        painter_.drawRect(backWall(plot_));
        painter_.drawPolygon(leftWall(plot_));
        painter_.drawPolygon(floorWall(plot_));

        // The grid runs along the left wall and across the back wall.
        painter_.setPen(linePen(GridColour, Qt::DotLine));
        const double backRight = plot_.front.right() + plot_.depth.x();
        // The count starts at the first step, so zero gets a label on the axis but no grid line.
        // It is a long long because the maximum may lie near the top of an int, where one more
        // step would overflow. The step must be positive for the loop to end.
        for (long long value = scale_.step; value <= scale_.maximum; value += scale_.step) {
            const QPointF front(plot_.front.left(), valueY(plot_, scale_, value));
            const QPointF back = front + plot_.depth;
            painter_.drawLine(front, back);
            painter_.drawLine(back, QPointF(backRight, back.y()));
        }
    }

    void drawLeftAxis() {
        const QFontMetrics metrics(labelFont());
        painter_.setFont(labelFont());
        painter_.setPen(linePen(Qt::black));
        const double axisX = plot_.front.left();
        painter_.drawLine(QPointF(axisX, plot_.front.top()), QPointF(axisX, plot_.front.bottom()));
        for (long long value = 0; value <= scale_.maximum; value += scale_.step) {
            const double y = valueY(plot_, scale_, value);
            painter_.drawLine(QPointF(axisX - TickLength, y), QPointF(axisX, y));
            // The label ends 2 units left of its tick and is centred on the tick's height: with a
            // font 14 high and a tick at 100, it spans 93 to 107.
            const QRectF labelRect(QPointF(0, y - metrics.height() / 2.0),
                                   QPointF(axisX - TickLength - 2, y + metrics.height() / 2.0));
            painter_.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
        }
    }

    void drawAxisTitles() {
        const QRectF inner = innerRect(size_);
        painter_.setPen(AxisTitleColour);

        const QFontMetrics bottom(bottomTitleFont());
        painter_.setFont(bottomTitleFont());
        const QRectF bottomRect(plot_.front.left(), inner.bottom() - bottom.height(), plot_.front.width(),
                                bottom.height());
        painter_.drawText(bottomRect, Qt::AlignCenter, BottomAxisTitle);

        const QFontMetrics left(leftTitleFont());
        painter_.setFont(leftTitleFont());
        painter_.save();
        // The origin moves to the middle of the title before the turn, so the text rectangle can
        // be laid out evenly around zero. After the turn by -90 degrees its length runs up the
        // chart and the text reads from bottom to top.
        painter_.translate(inner.left() + left.height() / 2.0, plot_.front.center().y());
        painter_.rotate(-90);
        const double length = plot_.front.height() + plot_.depth.x();
        painter_.drawText(QRectF(-length / 2, -left.height() / 2.0, length, left.height()), Qt::AlignCenter,
                          data_.leftAxisTitle);
        // Undoes the shift and the turn, without which everything drawn later would be rotated
        // too.
        painter_.restore();
    }

    void drawBars() {
        const QFontMetrics metrics(labelFont());
        painter_.setFont(labelFont());
        // Both bars of a place are finished before the next place begins, so each later bar covers
        // the depth faces of those before it.
        for (qsizetype i = 0; i < data_.bars.size(); ++i) {
            const Bar& bar = data_.bars[i];
            const QRectF front = firstFront(bar);
            drawBar(front, SeriesColour);
            if (data_.twoSeries() && i < data_.secondBars.size()) {
                drawBar(secondFront(data_.secondBars[i]), SecondSeriesColour);
            }

            // Taken from the whole room, not from the first bar's half, so that with two series
            // the label sits under the middle of the pair.
            const double centre = barFront(plot_, scale_, axis_, bar.x, bar.y).center().x();
            // One average character of slack keeps the text from filling its rectangle exactly.
            const double labelWidth = metrics.horizontalAdvance(bar.label) + metrics.averageCharWidth();
            const QRectF labelRect(centre - labelWidth / 2, plot_.front.bottom() + TextGap, labelWidth,
                                   metrics.height());
            painter_.setPen(linePen(Qt::black));
            painter_.drawText(labelRect, Qt::AlignCenter, bar.label);
        }
    }

    QRectF firstFront(const Bar& bar) const {
        const QRectF whole = barFront(plot_, scale_, axis_, bar.x, bar.y);
        return data_.twoSeries() ? leftHalf(whole) : whole;
    }
    QRectF secondFront(const Bar& bar) const { return rightHalf(barFront(plot_, scale_, axis_, bar.x, bar.y)); }

    // The front is drawn last so that its outline lies over the edges it shares with the side and
    // the top.
    void drawBar(const QRectF& front, const QColor& colour) {
        painter_.setPen(linePen(Qt::black));
        painter_.setBrush(colour.darker(SideFaceDarkness));
        painter_.drawPolygon(barSide(front, plot_.depth));
        painter_.setBrush(colour.darker(TopFaceDarkness));
        painter_.drawPolygon(barTop(front, plot_.depth));
        painter_.setBrush(colour);
        painter_.drawRect(front);
    }

    void drawMarks() {
        // All texts are made at once because a percentage needs the sum of the series. They come
        // in bar order, so one index serves both lists.
        const QStringList texts = markTexts(data_);
        for (qsizetype i = 0; i < data_.bars.size(); ++i) {
            drawMark(firstFront(data_.bars[i]), texts[i]);
        }
        const QStringList second = secondMarkTexts(data_);
        for (qsizetype i = 0; i < data_.secondBars.size(); ++i) {
            drawMark(secondFront(data_.secondBars[i]), second[i]);
        }
    }

    void drawMark(const QRectF& front, const QString& text) {
        const QFontMetrics metrics(labelFont());
        painter_.setFont(labelFont());
        painter_.setPen(linePen(Qt::black));
        painter_.setBrush(MarkBackground);
        const QPointF anchor = markAnchor(front, plot_.depth);
        const QRectF box = markBoxClearOfWallTop(markBox(anchor, markBoxSize(metrics, text)), backWall(plot_).top());
        // Drawn only when the box has its final place, since the line must reach the box's bottom
        // edge, and before the box, which then covers the line's end.
        painter_.drawLine(anchor, QPointF(anchor.x(), box.bottom()));
        painter_.drawRect(box);
        painter_.drawText(box, Qt::AlignCenter, text);
    }

    // A swatch and a name for each series, centred on one line under the title.
    void drawLegend() {
        if (!data_.twoSeries()) {
            return;
        }
        const QFontMetrics metrics(labelFont());
        const QColor colours[] = {SeriesColour, SecondSeriesColour};
        int width = 0;
        for (const QString& name : data_.legend) {
            width += LegendSwatch + TextGap + metrics.horizontalAdvance(name) + LegendGap;
        }
        const QRectF inner = innerRect(size_);
        const int titleLines = static_cast<int>(std::max<qsizetype>(data_.title.size(), 1));
        const double top = inner.top() + QFontMetrics(titleFont()).height() * titleLines;
        // The trailing gap is left out of the width, as it would otherwise push the legend 12
        // units to the left.
        double x = inner.center().x() - (width - LegendGap) / 2.0;
        painter_.setFont(labelFont());
        // The limit of 2 is the length of colours; a further name would read past its end.
        for (qsizetype i = 0; i < data_.legend.size() && i < 2; ++i) {
            const QRectF swatch(x, top + (metrics.height() - LegendSwatch) / 2.0, LegendSwatch, LegendSwatch);
            painter_.setPen(linePen(Qt::black));
            painter_.setBrush(colours[i]);
            painter_.drawRect(swatch);
            x += LegendSwatch + TextGap;
            const int nameWidth = metrics.horizontalAdvance(data_.legend[i]);
            painter_.drawText(QRectF(x, top, nameWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              data_.legend[i]);
            x += nameWidth + LegendGap;
        }
    }

    QPainter& painter_;
    QSize size_;
    // Held by reference, so the data must outlive the painter; drawRoleChart uses the object
    // within one statement.
    const ChartData& data_;
    BottomAxis axis_;
    // Must stay declared before plot_: members are initialised in the order of declaration, and
    // the plot area depends on the width of this scale's largest label.
    AxisScale scale_;
    Plot plot_;
};

} // namespace

QString TitleLine::text() const {
    QString whole;
    for (const TitlePart& part : parts_) {
        whole += part.text;
    }
    return whole;
}

QString markText(double value, double sum, MarksStyle style, const QString& decimalSeparator) {
    if (style == MarksStyle::Values) {
        // QString::number writes a point in every locale, which is what makes the replacement
        // reliable. It keeps six significant digits, so 1234567 would read 1.23457e+06 with the
        // separator put in.
        return QString::number(value).replace(QLatin1Char('.'), decimalSeparator);
    }
    // A sum of 0, as when all bars are 0, gives 0 instead of a division by zero.
    const double percent = sum == 0 ? 0 : value * 100 / sum;
    return QString::fromStdString(belbin::percentText(percent, decimalSeparator.toStdString()));
}

QStringList markTexts(const ChartData& data) {
    return markTextsOf(data.bars, data);
}

QStringList secondMarkTexts(const ChartData& data) {
    return markTextsOf(data.secondBars, data);
}

QString fittedTitleLine(const TitleLine& line, int width) {
    const QFontMetrics metrics(titleFont());
    const QString whole = line.text();
    int excess = metrics.horizontalAdvance(whole) - width;
    if (excess <= 0) {
        return whole;
    }
    // Pieces measured one by one need not add up to the line measured whole: shrink until the line fits.
    int room = width;
    for (const TitlePart& part : line.parts()) {
        // Only fixed pieces take room away here: at a width of 500 with 120 of fixed text, 380 is
        // left to share.
        room -= part.shortenable ? 0 : metrics.horizontalAdvance(part.text);
    }
    QString text = shortenedLine(line, metrics, room);
    // If the text measures 503 for a width of 500, the room drops from 380 to 377 and the line is
    // built again. The room shrinks by at least 1 each time, so the loop ends. When the fixed
    // pieces alone are too wide, the room runs out and the line stays wider than asked.
    while ((excess = metrics.horizontalAdvance(text) - width) > 0 && room > 0) {
        room -= excess;
        text = shortenedLine(line, metrics, room);
    }
    return text;
}

int titleWidth(QSize chartSize) {
    // The cast drops any fraction, so a title is never fitted to more than the real width.
    return static_cast<int>(innerRect(chartSize).width());
}

void drawRoleChart(QPainter& painter, QSize size, const ChartData& data) {
    // The pens, brushes, fonts and antialiasing set while drawing are undone by the matching
    // restore, so the caller can go on with its own settings.
    painter.save();
    ChartPainter(painter, size, data).draw();
    painter.restore();
}

QImage chartImage(QSize size, const ChartData& data) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    drawRoleChart(painter, size, data);
    return image;
}

} // namespace chart
