// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the parts of the result chart go, as plain functions of the chart's size and of the room its texts
// need, so that they can be checked without painting. The chart is seen obliquely: every point of the plot
// has a front plane and, shifted up and to the right by the depth, the back wall.
//
// Example: a chart of the designed size (1002 x 457) gives a front plane of about 840 x 310 pixels with a depth of
// about 55 pixels; a bar of value 35 on a scale of 0..70 has half the front plane's height.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace chart {

// Percent of the chart's size, as the chart component has them by default.
inline constexpr double MarginTopPercent = 2;
inline constexpr double MarginBottomPercent = 2;
inline constexpr double MarginLeftPercent = 1;
inline constexpr double MarginRightPercent = 2;
// Depth of the three-dimensional view, percent of the smaller side of the plot.
inline constexpr double DepthPercent = 15;
// Share of the room of one x unit that a bar takes.
inline constexpr double BarWidthPercent = 70;
// Length of the line from the top of a bar to its mark.
inline constexpr int MarkArrowLength = 5;
// Room between neighbouring texts and the plot.
inline constexpr int TextGap = 4;
// At most this many steps on the left axis, so that its labels never crowd.
inline constexpr int MaxAxisSteps = 10;

// The left axis runs from 0 to maximum in steps of step. Wider than an int: the scale of the largest int
// reaches past it (INT_MAX -> 0..2,500,000,000 by 500,000,000).
struct AxisScale {
    long long maximum = 0;
    long long step = 0;
    friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

// The smallest round step (1, 2 or 5 times a power of ten) that reaches the largest value in at most
// MaxAxisSteps steps, and the first multiple of it not below that value: 70 -> 0..70 by 10, 23 -> 0..25 by 5.
// A chart of nothing but zeros (or of negative values) still gets one step. Any int gives a scale.
AxisScale axisScale(int largest);

// The bottom axis: half a bar's room on either side of the first and the last x.
struct BottomAxis {
    double minimum = 0;
    double maximum = 0;
};

BottomAxis bottomAxis(double firstX, double lastX);

// Pixels that the texts around the plot need, measured from their fonts by whoever paints.
struct TextRoom {
    int title = 0;       // height of all the title lines
    int bottomTitle = 0; // height of the bottom-axis title
    int leftTitle = 0;   // the left-axis title stands on its side: its line height is a width
    int barLabel = 0;    // height of the labels under the bars
    int axisLabel = 0;   // width of the widest left-axis label
    int mark = 0;        // height of a mark's box
};

struct Plot {
    QRectF front;  // the front plane: value 0 at its bottom, the scale's maximum at its top
    QPointF depth; // from a point of the front plane to the same point on the back wall: right and up
};

// The chart less its margins, in whole pixels.
QRectF innerRect(QSize chartSize);
Plot plotArea(QSize chartSize, const TextRoom& room);

double valueY(const Plot& plot, const AxisScale& scale, double value);
double positionX(const Plot& plot, const BottomAxis& axis, double x);

// The front face of the bar that stands at x with the given value.
QRectF barFront(const Plot& plot, const AxisScale& scale, const BottomAxis& axis, double x, double value);
// The faces seen obliquely behind a bar's front face.
QPolygonF barTop(const QRectF& front, QPointF depth);
QPolygonF barSide(const QRectF& front, QPointF depth);

QRectF backWall(const Plot& plot);
QPolygonF leftWall(const Plot& plot);
QPolygonF floorWall(const Plot& plot);

// The middle of a bar's top face, where the line to its mark starts.
QPointF markAnchor(const QRectF& barFront, QPointF depth);
// The mark's box, centred over the anchor, MarkArrowLength above it.
QRectF markBox(QPointF anchor, QSizeF boxSize);
// A box that would lie across the back wall's top edge (or touch it), as a bar reaching the top of the scale
// gives, stands MarkArrowLength above the edge instead, in the room the plot leaves under the title, so that the
// edge never runs through a mark. Any other box stays where it is.
QRectF markBoxClearOfWallTop(const QRectF& box, double wallTop);

} // namespace chart
