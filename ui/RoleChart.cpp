/*
 * Holds the data of the result chart (title lines, bars, marks style, decimal separator) and
 * paints it. Each method that changes this data ends in update(), so several changes in a row are
 * merged by Qt into one later repaint. The screen and the exported picture share paintChart, which
 * takes the axis scale from the largest bar, then the plot area from that scale and the font
 * heights, and then draws from back to front. Nothing of that geometry is stored: every paint
 * works it out again from the bars and the widget's size.
 */
#include "RoleChart.h"

#include "ChartGeometry.h"
#include "TestRecord.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const QString BottomAxisTitle = QStringLiteral("Типы ролей в команде");
// The 70 is only text here; the axis itself ends where the scale for the largest bar ends.
const QString LeftAxisTitle = QStringLiteral("Набранные баллы (max=70)");

const QColor SeriesColour(Qt::red);
const QColor AxisTitleColour(Qt::darkBlue); // navy
const QColor WallColour(Qt::white);
const QColor GridColour(Qt::gray);
const QColor MarkBackground(255, 255, 225); // the pale yellow of a tooltip
// The faces away from the viewer are drawn darker, as a light from the front would leave them.
constexpr int TopFaceDarkness = 120;
// QColor::darker divides the brightness by the factor over 100, so a red of 255 becomes 170 on the
// side face and about 212 on the top face.
constexpr int SideFaceDarkness = 150;
// Counted on both sides of the text, in markBoxSize and again in textRoom; the two must agree, or
// the room kept above the bars no longer fits the boxes.
constexpr int MarkPadding = 2;
constexpr int TickLength = 4;

// Sized in pixels, not points, so that the text keeps its proportion to the widget's pixels
// whatever the screen's resolution.
QFont arial(int pixelSize) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

// The four fonts below are used both to measure, in textRoom, and to draw, so a size changed here
// moves the plot area with it.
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

QSizeF markBoxSize(const QFontMetrics& metrics, const QString& text) {
    return QSizeF(metrics.horizontalAdvance(text) + 2 * MarkPadding, metrics.height() + 2 * MarkPadding);
}

} // namespace

// The separator matters only for percentages: QString::number writes a value with a point and at
// most six significant digits, so 12.5 stays "12.5" under any regional setting.
QString markText(double value, double sum, MarksStyle style, const QString& decimalSeparator) {
    if (style == MarksStyle::Values) {
        return QString::number(value);
    }
    // With no points at all the share is set to 0, because 0 / 0 would give NaN as the text's
    // number.
    const double percent = sum == 0 ? 0 : value * 100 / sum;
    return QString::fromStdString(belbin::percentText(percent, decimalSeparator.toStdString()));
}

// The separator is read from the default locale once, at construction. A QLocale::setDefault made
// later does not reach this chart; setDecimalSeparator does.
RoleChart::RoleChart(QWidget* parent) : QWidget(parent), decimalSeparator_(QLocale().decimalPoint()) {
    // Qt no longer erases the background before a paint event, so paintChart has to cover every
    // pixel itself; its fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RoleChart::clearTitle() {
    title_.clear();
    update();
}

void RoleChart::addTitleLine(const QString& line) {
    title_.append(line);
    update();
}

// Removes the bars only. The title and the marks style stay until they are changed by their own
// methods.
void RoleChart::clear() {
    bars_.clear();
    update();
}

// Bars may be added in any order. One whose x is already present goes behind its equals, since
// upper_bound finds the first larger x: adding x = 2 to bars at 1, 2 and 3 inserts it at index 2.
// bottomAxis also relies on this order.
void RoleChart::addBar(double x, double y, const QString& label) {
    // Kept in ascending x, so that painting from the first bar to the last lets each bar hide the one behind.
    const auto place =
        std::upper_bound(bars_.begin(), bars_.end(), x, [](double x, const Bar& bar) { return x < bar.x; });
    bars_.insert(place, Bar{x, y, label});
    update();
}

// In the order of x, which need not be the order in which the bars were added.
QStringList RoleChart::barLabels() const {
    QStringList labels;
    for (const Bar& bar : bars_) {
        labels.append(bar.label);
    }
    return labels;
}

// One text for each bar, at the same index as in bars_; drawMarks pairs them by that index.
QStringList RoleChart::markTexts() const {
    const double total = sum();
    QStringList texts;
    for (const Bar& bar : bars_) {
        texts.append(markText(bar.y, total, marksStyle_, decimalSeparator_));
    }
    return texts;
}

void RoleChart::setMarksStyle(MarksStyle style) {
    marksStyle_ = style;
    update();
}

void RoleChart::setDecimalSeparator(const QString& separator) {
    decimalSeparator_ = separator;
    update();
}

// A new QImage holds undefined pixels, and it is the white fill at the start of paintChart that
// gives them a value. The size is the widget's in logical pixels, so a high-density screen does
// not enlarge the picture.
QImage RoleChart::toImage() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    paintChart(painter);
    return image;
}

void RoleChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintChart(painter);
}

// Every button is reported, and the receiver chooses. The base class is not called because it
// would ignore the event and so pass the press on to the parent widget.
void RoleChart::mousePressEvent(QMouseEvent* event) {
    Q_EMIT mouseDown(event->button());
}

// Starts at 0, so an empty chart gives 0 and negative values never pull the result below the axis.
double RoleChart::largestValue() const {
    double largest = 0;
    for (const Bar& bar : bars_) {
        largest = std::max(largest, bar.y);
    }
    return largest;
}

// The start value must be 0.0: with an int 0 the running total would be an int and lose the
// fraction at each bar.
double RoleChart::sum() const {
    return std::accumulate(bars_.begin(), bars_.end(), 0.0, [](double total, const Bar& bar) { return total + bar.y; });
}

// The first and last bars hold the smallest and largest x because addBar keeps them sorted. An
// empty list has neither, so a range from 1 to 1 takes their place.
chart::BottomAxis RoleChart::bottomAxis() const {
    return bars_.isEmpty() ? chart::bottomAxis(1, 1) : chart::bottomAxis(bars_.first().x, bars_.last().x);
}

// Room for one title line is kept even without a title. The axis labels are measured by the
// scale's maximum, which has the most digits of them, plus the tick beside it.
chart::TextRoom RoleChart::textRoom(const chart::AxisScale& scale) const {
    const QFontMetrics label(labelFont());
    return {.title = QFontMetrics(titleFont()).height() * static_cast<int>(std::max<qsizetype>(title_.size(), 1)),
            .bottomTitle = QFontMetrics(bottomTitleFont()).height(),
            .leftTitle = QFontMetrics(leftTitleFont()).height(),
            .barLabel = label.height(),
            .axisLabel = label.horizontalAdvance(QString::number(scale.maximum)) + TickLength,
            .mark = label.height() + 2 * MarkPadding};
}

void RoleChart::paintChart(QPainter& painter) const {
    // Rounded up to a whole number so that the scale is asked to cover the tallest bar: 12.3
    // becomes 13, not 12.
    const chart::AxisScale scale = chart::axisScale(static_cast<int>(std::ceil(largestValue())));
    const chart::Plot plot = chart::plotArea(size(), textRoom(scale));
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    drawFrame(painter);
    drawTitle(painter);
    drawWalls(painter, plot, scale);
    drawLeftAxis(painter, plot, scale);
    drawAxisTitles(painter, plot);
    drawBars(painter, plot, scale);
    drawMarks(painter, plot, scale);
}

// A raised inner bevel: light above and on the left, shadow below and on the right.
void RoleChart::drawFrame(QPainter& painter) const {
    // Half a pixel inwards puts the lines on pixel centres, where antialiasing keeps them one
    // pixel wide instead of spreading them over two.
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawPolyline(QPolygonF{{edge.bottomLeft(), edge.topLeft(), edge.topRight()}});
    // Drawn second, so the shadow wins at the two corners that both lines share.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawPolyline(QPolygonF{{edge.topRight(), edge.bottomRight(), edge.bottomLeft()}});
}

void RoleChart::drawTitle(QPainter& painter) const {
    const QRectF inner = chart::innerRect(size());
    const QFontMetrics metrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(Qt::blue);
    // Each line is one font height tall and the next is moved down by the same height, which
    // matches the title room that textRoom asks for.
    QRectF line(inner.left(), inner.top(), inner.width(), metrics.height());
    for (const QString& text : title_) {
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, text);
        line.translate(0, metrics.height());
    }
}

void RoleChart::drawWalls(QPainter& painter, const chart::Plot& plot, const chart::AxisScale& scale) const {
    // A pen of width 0 is cosmetic: it stays one pixel wide under any transformation.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(WallColour);
    painter.drawRect(chart::backWall(plot));
    painter.drawPolygon(chart::leftWall(plot));
    painter.drawPolygon(chart::floorWall(plot));

    // The grid runs along the left wall and across the back wall.
    painter.setPen(QPen(GridColour, 0, Qt::DotLine));
    const double backRight = plot.front.right() + plot.depth.x();
    // Begins at one step, as the line for 0 is the edge of the floor. With a step of 5 and a
    // maximum of 20 there are lines at 5, 10, 15 and 20. The step must be positive or the loop
    // does not end.
    for (int value = scale.step; value <= scale.maximum; value += scale.step) {
        const QPointF front(plot.front.left(), chart::valueY(plot, scale, value));
        const QPointF back = front + plot.depth;
        painter.drawLine(front, back);
        painter.drawLine(back, QPointF(backRight, back.y()));
    }
}

void RoleChart::drawLeftAxis(QPainter& painter, const chart::Plot& plot, const chart::AxisScale& scale) const {
    const QFontMetrics metrics(labelFont());
    painter.setFont(labelFont());
    painter.setPen(QPen(Qt::black, 0));
    const double axisX = plot.front.left();
    painter.drawLine(QPointF(axisX, plot.front.top()), QPointF(axisX, plot.front.bottom()));
    // Unlike the grid, the ticks include 0.
    for (int value = 0; value <= scale.maximum; value += scale.step) {
        const double y = chart::valueY(plot, scale, value);
        painter.drawLine(QPointF(axisX - TickLength, y), QPointF(axisX, y));
        // Ends 6 pixels left of the axis, the tick's 4 and a gap of 2, and is centred on the tick,
        // so right-aligned numbers of different lengths line up.
        const QRectF labelRect(QPointF(0, y - metrics.height() / 2.0),
                               QPointF(axisX - TickLength - 2, y + metrics.height() / 2.0));
        painter.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }
}

void RoleChart::drawAxisTitles(QPainter& painter, const chart::Plot& plot) const {
    const QRectF inner = chart::innerRect(size());
    painter.setPen(AxisTitleColour);

    const QFontMetrics bottom(bottomTitleFont());
    painter.setFont(bottomTitleFont());
    const QRectF bottomRect(plot.front.left(), inner.bottom() - bottom.height(), plot.front.width(), bottom.height());
    painter.drawText(bottomRect, Qt::AlignCenter, BottomAxisTitle);

    const QFontMetrics left(leftTitleFont());
    painter.setFont(leftTitleFont());
    // The translation and rotation below must be undone before the bars are drawn, or those would
    // be turned as well.
    painter.save();
    // The origin moves to the middle of the title's strip and the axes turn by a quarter, so the
    // text reads upwards. In the turned system width runs along the plot's height, hence a
    // rectangle centred on 0, 0 with length as its width.
    painter.translate(inner.left() + left.height() / 2.0, plot.front.center().y());
    painter.rotate(-90);
    const double length = plot.front.height() + plot.depth.x();
    painter.drawText(QRectF(-length / 2, -left.height() / 2.0, length, left.height()), Qt::AlignCenter, LeftAxisTitle);
    painter.restore();
}

void RoleChart::drawBars(QPainter& painter, const chart::Plot& plot, const chart::AxisScale& scale) const {
    const chart::BottomAxis axis = bottomAxis();
    const QFontMetrics metrics(labelFont());
    painter.setFont(labelFont());
    for (const Bar& bar : bars_) {
        const QRectF front = chart::barFront(plot, scale, axis, bar.x, bar.y);
        painter.setPen(QPen(Qt::black, 0));
        // Side and top come before the front, so the front's outline lies over the edges they
        // share.
        painter.setBrush(SeriesColour.darker(SideFaceDarkness));
        painter.drawPolygon(chart::barSide(front, plot.depth));
        painter.setBrush(SeriesColour.darker(TopFaceDarkness));
        painter.drawPolygon(chart::barTop(front, plot.depth));
        painter.setBrush(SeriesColour);
        painter.drawRect(front);

        const double centre = front.center().x();
        // One average character wider than the text, which leaves slack on both sides. The label
        // is centred under the front face alone, not under the face and its side together.
        const double labelWidth = metrics.horizontalAdvance(bar.label) + metrics.averageCharWidth();
        const QRectF labelRect(centre - labelWidth / 2, plot.front.bottom() + chart::TextGap, labelWidth,
                               metrics.height());
        painter.drawText(labelRect, Qt::AlignCenter, bar.label);
    }
}

// A second pass over the bars, after all of them are drawn: within one pass a later bar could
// cover the mark of the one before it.
void RoleChart::drawMarks(QPainter& painter, const chart::Plot& plot, const chart::AxisScale& scale) const {
    const chart::BottomAxis axis = bottomAxis();
    const QFontMetrics metrics(labelFont());
    const QStringList texts = markTexts();
    painter.setFont(labelFont());
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(MarkBackground);
    for (qsizetype i = 0; i < bars_.size(); ++i) {
        const QPointF anchor =
            chart::markAnchor(chart::barFront(plot, scale, axis, bars_[i].x, bars_[i].y), plot.depth);
        const QRectF box = chart::markBox(anchor, markBoxSize(metrics, texts[i]));
        // Joins the bar to its mark, straight up or down from the anchor to the lower edge of the
        // box.
        painter.drawLine(anchor, QPointF(anchor.x(), box.bottom()));
        painter.drawRect(box);
        painter.drawText(box, Qt::AlignCenter, texts[i]);
    }
}
