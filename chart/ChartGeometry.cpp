// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace chart {

namespace {

// Meant for values of 0 or more: 23 by 5 is 27 / 5 * 5 = 25, while an exact multiple such as 70 by
// 10 stays 70.
long long roundedUp(long long value, long long step) {
    return (value + step - 1) / step * step;
}

double percentOf(double percent, double length) {
    return std::round(length * percent / 100);
}

} // namespace

AxisScale axisScale(int largest) {
    // Worked out in long long: the steps for the largest int end at 5 * 10^8, ten of which pass it.
    const long long reach = std::max(largest, 1);
    // Steps are tried in rising order, 1 2 5 10 20 50 and so on, so the first that fits is the
    // smallest. For 23, ten steps of 1 or 2 reach only 10 or 20, but ten of 5 reach 50: step 5,
    // maximum 25.
    for (long long power = 1;; power *= 10) {
        for (const long long multiple : std::array{1LL, 2LL, 5LL}) {
            const long long step = multiple * power;
            if (reach <= step * MaxAxisSteps) {
                return {roundedUp(reach, step), step};
            }
        }
    }
}

// For x from 1 to 8 the axis runs from 0.5 to 8.5. A single x still gets a width of 1, so
// positionX does not divide by zero.
BottomAxis bottomAxis(double firstX, double lastX) {
    return {firstX - 0.5, lastX + 0.5};
}

QRectF innerRect(QSize chartSize) {
    const double width = chartSize.width();
    const double height = chartSize.height();
    return QRectF(
        QPointF(percentOf(MarginLeftPercent, width), percentOf(MarginTopPercent, height)),
        QPointF(width - percentOf(MarginRightPercent, width), height - percentOf(MarginBottomPercent, height)));
}

Plot plotArea(QSize chartSize, const TextRoom& room) {
    const QRectF inner = innerRect(chartSize);
    // The mark of a bar that reaches the top of the scale stands above the back wall, under the title.
    const QRectF area(QPointF(inner.left() + room.leftTitle + TextGap + room.axisLabel + TextGap,
                              inner.top() + room.title + TextGap + room.mark + MarkArrowLength),
                      QPointF(inner.right(), inner.bottom() - room.bottomTitle - TextGap - room.barLabel - TextGap));
    // Depth comes from the whole area, before the front plane is cut out of it. An area of 895 x
    // 365 gives a depth of 55 and a front of 840 x 310; shifted by the depth, the back wall ends
    // exactly at the area's top and right edges.
    const double depth = percentOf(DepthPercent, std::min(area.width(), area.height()));
    return {area.adjusted(0, depth, -depth, 0), QPointF(depth, -depth)};
}

// Pixel y grows downwards, so a larger value gives a smaller y. The scale's maximum must not be 0;
// axisScale yields at least 1.
double valueY(const Plot& plot, const AxisScale& scale, double value) {
    return plot.front.bottom() - plot.front.height() * value / scale.maximum;
}

double positionX(const Plot& plot, const BottomAxis& axis, double x) {
    return plot.front.left() + plot.front.width() * (x - axis.minimum) / (axis.maximum - axis.minimum);
}

// With eight units on a front 840 wide, each unit has 105 pixels and the bar 73.5, split evenly
// around its centre.
QRectF barFront(const Plot& plot, const AxisScale& scale, const BottomAxis& axis, double x, double value) {
    const double unitWidth = plot.front.width() / (axis.maximum - axis.minimum);
    const double halfWidth = unitWidth * BarWidthPercent / 100 / 2;
    const double centre = positionX(plot, axis, x);
    return QRectF(QPointF(centre - halfWidth, valueY(plot, scale, value)),
                  QPointF(centre + halfWidth, plot.front.bottom()));
}

// The corners go round the outline, front edge first and then back along the rear one; another
// order would make the polygon cross itself.
QPolygonF barTop(const QRectF& front, QPointF depth) {
    return QPolygonF{{front.topLeft(), front.topRight(), front.topRight() + depth, front.topLeft() + depth}};
}

QPolygonF barSide(const QRectF& front, QPointF depth) {
    return QPolygonF{{front.topRight(), front.bottomRight(), front.bottomRight() + depth, front.topRight() + depth}};
}

QRectF backWall(const Plot& plot) {
    return plot.front.translated(plot.depth);
}

QPolygonF leftWall(const Plot& plot) {
    const QRectF& front = plot.front;
    return QPolygonF{
        {front.bottomLeft(), front.topLeft(), front.topLeft() + plot.depth, front.bottomLeft() + plot.depth}};
}

QPolygonF floorWall(const Plot& plot) {
    const QRectF& front = plot.front;
    return QPolygonF{
        {front.bottomLeft(), front.bottomRight(), front.bottomRight() + plot.depth, front.bottomLeft() + plot.depth}};
}

// Half the depth from the middle of the front's top edge is the centre of the parallelogram that
// barTop draws.
QPointF markAnchor(const QRectF& barFront, QPointF depth) {
    return QPointF(barFront.center().x(), barFront.top()) + depth / 2;
}

QRectF markBox(QPointF anchor, QSizeF boxSize) {
    return QRectF(QPointF(anchor.x() - boxSize.width() / 2, anchor.y() - MarkArrowLength - boxSize.height()), boxSize);
}

QRectF markBoxClearOfWallTop(const QRectF& box, double wallTop) {
    // The edge is a line one unit wide, and so is the box's border.
    if (box.top() >= wallTop + 1 || box.bottom() <= wallTop - 1) {
        return box;
    }
    // Only the height changes, so the box stays centred over its bar. With the wall's top at 100,
    // a box from 90 to 110 moves by 100 - 5 - 110 = -15 and spans 75 to 95.
    return box.translated(0, wallTop - MarkArrowLength - box.bottom());
}

} // namespace chart
