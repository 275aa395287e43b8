// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartGeometry.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Checks the chart's layout arithmetic with numbers alone: no picture is painted, and sizes of
// text come from fixed constants instead of real fonts. Most cases follow the order of the layout
// itself: a plot is cut from the chart size and the text room, a scale is taken from the largest
// total, a bar's front face is placed by both, and its mark is hung from that face. The scale and
// the slanted faces are also tested alone, with literal numbers. Only constants are shared, so the
// cases do not depend on the order in which they run.
const QSize ChartSize(1002, 457);
// Room of the sizes the chart's fonts give.
const chart::TextRoom Room{
    .title = 19, .bottomTitle = 19, .leftTitle = 15, .barLabel = 14, .axisLabel = 20, .mark = 18};

using Totals = std::array<int, 8>;

// Strips trailing zeros and looks at what is left: 500000000 comes down to 5 and passes, 40 comes
// down to 4 and fails. The step must not be zero, as zero divides by ten for ever.
bool isRoundStep(long long step) {
    while (step % 10 == 0) {
        step /= 10;
    }
    return step == 1 || step == 2 || step == 5;
}

} // namespace

class ChartGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its rows by the _data suffix, so the two names must change
    // together.
    void axisScale_fitsLargestInRoundSteps_data();
    void axisScale_fitsLargestInRoundSteps();
    void plotArea_leavesRoomForTextsInsideMargins();
    void bars_standLeftToRightInsidePlotWithProportionalHeights_data();
    void bars_standLeftToRightInsidePlotWithProportionalHeights();
    void zeroBar_hasNoHeightButItsTopFaceAndMarkShow();
    void topMark_standsClearOfTheBackWallsTopEdge();
    void barFaces_leanBackTowardsTheBackWall();
};

void ChartGeometryTest::axisScale_fitsLargestInRoundSteps_data() {
    QTest::addColumn<int>("largest");
    // The maximum may pass the largest int (2500000000 for a total of 2100000000), hence the
    // 64-bit columns. The LL suffixes keep each value's type equal to its column's, which Qt Test
    // requires.
    QTest::addColumn<qlonglong>("maximum");
    QTest::addColumn<qlonglong>("step");
    QTest::addRow("all zero") << 0 << 1LL << 1LL;
    QTest::addRow("one point") << 1 << 1LL << 1LL;
    QTest::addRow("seven") << 7 << 7LL << 1LL;
    QTest::addRow("ten fills ten steps of one") << 10 << 10LL << 1LL;
    QTest::addRow("eleven needs steps of two") << 11 << 12LL << 2LL;
    // Steps of two would need twelve to cover 23; steps of five need five and end at 25.
    QTest::addRow("twenty-three rounds up to five") << 23 << 25LL << 5LL;
    QTest::addRow("fifty") << 50 << 50LL << 5LL;
    QTest::addRow("fifty-one") << 51 << 60LL << 10LL;
    QTest::addRow("a single seventy") << 70 << 70LL << 10LL;
    QTest::addRow("past a hundred") << 101 << 120LL << 20LL;
    QTest::addRow("negative is taken as nothing") << -3 << 1LL << 1LL;
    QTest::addRow("the least int") << std::numeric_limits<int>::min() << 1LL << 1LL;
    QTest::addRow("a total of two thousand million") << 2'100'000'000 << 2'500'000'000LL << 500'000'000LL;
    QTest::addRow("the largest int") << std::numeric_limits<int>::max() << 2'500'000'000LL << 500'000'000LL;
    QTest::addRow("a thousand million") << 1'000'000'000 << 1'000'000'000LL << 100'000'000LL;
}

void ChartGeometryTest::axisScale_fitsLargestInRoundSteps() {
    QFETCH(int, largest);
    QFETCH(qlonglong, maximum);
    QFETCH(qlonglong, step);
    const chart::AxisScale scale = chart::axisScale(largest);
    // A failed comparison leaves the function, so a wrong step of zero never reaches the
    // remainder, the division or isRoundStep below.
    QCOMPARE(scale, (chart::AxisScale{maximum, step}));
    QVERIFY(scale.maximum >= largest);
    QCOMPARE(scale.maximum % scale.step, 0);
    QVERIFY(scale.maximum / scale.step <= chart::MaxAxisSteps);
    QVERIFY(isRoundStep(scale.step));
}

void ChartGeometryTest::plotArea_leavesRoomForTextsInsideMargins() {
    const chart::Plot plot = chart::plotArea(ChartSize, Room);
    const QRectF inner = chart::innerRect(ChartSize);
    QCOMPARE(inner, QRectF(QPointF(10, 9), QPointF(982, 448)));

    const QRectF back = chart::backWall(plot);
    QVERIFY(plot.depth.x() > 0);
    QCOMPARE(plot.depth.y(), -plot.depth.x());
    // The front's height is what remains once the depth is taken, so adding the depth back gives
    // the full height of which it is 15 percent, in whole pixels.
    QCOMPARE(plot.depth.x(), std::round(0.15 * (plot.front.height() + plot.depth.x())));
    QCOMPARE(back.right(), inner.right());
    // With this room the front starts at 10 + 15 + 20 = 45, plus two gaps.
    QCOMPARE(plot.front.left(), inner.left() + Room.leftTitle + Room.axisLabel + 2 * chart::TextGap);
    // Above the back wall: a full bar's mark, its arrow and the title.
    QVERIFY(back.top() >= inner.top() + Room.title + Room.mark + chart::MarkArrowLength);
    // Below the floor: the bar labels and the bottom-axis title.
    QVERIFY(plot.front.bottom() + Room.barLabel + Room.bottomTitle + 2 * chart::TextGap <= inner.bottom());
}

void ChartGeometryTest::bars_standLeftToRightInsidePlotWithProportionalHeights_data() {
    QTest::addColumn<Totals>("totals");
    QTest::addRow("seven tens and a zero") << Totals{10, 10, 10, 10, 10, 10, 10, 0};
    QTest::addRow("a single seventy") << Totals{0, 0, 0, 70, 0, 0, 0, 0};
    QTest::addRow("all different") << Totals{3, 17, 8, 12, 1, 10, 14, 5};
}

void ChartGeometryTest::bars_standLeftToRightInsidePlotWithProportionalHeights() {
    // The alias is needed here: the comma inside std::array<int, 8> would split the macro's
    // arguments.
    QFETCH(Totals, totals);
    const chart::Plot plot = chart::plotArea(ChartSize, Room);
    const chart::AxisScale scale = chart::axisScale(*std::max_element(totals.begin(), totals.end()));
    const chart::BottomAxis axis = chart::bottomAxis(1, 8);
    const double fullHeight = plot.front.height();

    // Starting from the plot's left edge makes the first bar keep a gap from it too.
    double previousRight = plot.front.left();
    for (int i = 0; i < 8; ++i) {
        const QRectF bar = chart::barFront(plot, scale, axis, i + 1, totals[i]);
        QVERIFY2(bar.left() > previousRight, qPrintable(QStringLiteral("bar %1 overlaps the one before").arg(i + 1)));
        QVERIFY(bar.right() < plot.front.right());
        QCOMPARE(bar.bottom(), plot.front.bottom());
        QVERIFY(bar.top() >= plot.front.top());
        // Heights are measured against the end of the scale, not the largest total: 17 gives a
        // scale to 18, so its bar takes 17/18 of the front.
        QCOMPARE(bar.height(), fullHeight * totals[i] / scale.maximum);
        // The top and side faces end on the back wall.
        const QRectF back = chart::backWall(plot);
        // QRectF counts its edges as inside, so a full bar may touch the wall's top and every bar
        // its bottom.
        QVERIFY(back.contains(bar.topLeft() + plot.depth));
        QVERIFY(back.contains(bar.bottomRight() + plot.depth));
        previousRight = bar.right();
    }
}

void ChartGeometryTest::zeroBar_hasNoHeightButItsTopFaceAndMarkShow() {
    const chart::Plot plot = chart::plotArea(ChartSize, Room);
    const QRectF bar = chart::barFront(plot, chart::axisScale(10), chart::bottomAxis(1, 8), 8, 0);
    // The comparison's tolerance is relative, so against zero only an exact zero passes.
    QCOMPARE(bar.height(), 0.0);
    QVERIFY(bar.width() > 0);
    // Lying on the floor, the top face still has an area.
    QVERIFY(chart::barTop(bar, plot.depth).boundingRect().height() > 0);

    // The anchor is half a depth above the floor here, which lifts the mark's box clear of it.
    const QPointF anchor = chart::markAnchor(bar, plot.depth);
    const QRectF box = chart::markBox(anchor, QSizeF(12, Room.mark));
    QCOMPARE(box.bottom(), anchor.y() - chart::MarkArrowLength);
    QCOMPARE(box.center().x(), anchor.x());
    QVERIFY(box.bottom() < plot.front.bottom());
}

// A bar at the top of the scale whose mark would reach the back wall's top edge: the mark, as wide as a
// percentage, stands wholly above the edge and under the title; a lower bar's mark stays on its bar.
void ChartGeometryTest::topMark_standsClearOfTheBackWallsTopEdge() {
    // Lower than the station's chart, under two title lines: a shallow depth.
    const QSize size(ChartSize.width(), 380);
    // Room is shared and constant, so the second title line is added to a copy: 38 instead of 19.
    chart::TextRoom room = Room;
    room.title *= 2;
    const chart::Plot plot = chart::plotArea(size, room);
    const chart::AxisScale scale = chart::axisScale(16);
    const double wallTop = chart::backWall(plot).top();
    const QSizeF boxSize(50, Room.mark);
    // Sixteen is covered by eight steps of two, so the scale ends at 16 and this bar has the
    // plot's full height.
    const QRectF top = chart::barFront(plot, scale, chart::bottomAxis(1, 8), 1, 16);
    const QRectF crossing = chart::markBox(chart::markAnchor(top, plot.depth), boxSize);
    // Guards the setup: should the layout change so that the box stays below the edge, the test
    // fails instead of proving nothing.
    QVERIFY2(crossing.top() < wallTop + 1, "the case is one whose box would reach the edge");
    const QRectF box = chart::markBoxClearOfWallTop(crossing, wallTop);
    QCOMPARE(box.bottom(), wallTop - chart::MarkArrowLength);
    QCOMPARE(box.center().x(), crossing.center().x());
    QVERIFY(box.top() >= chart::innerRect(size).top() + room.title);

    // At 9/16 of the height the box is well below the edge and must come back unchanged.
    const QRectF lower = chart::barFront(plot, scale, chart::bottomAxis(1, 8), 2, 9);
    const QRectF onBar = chart::markBox(chart::markAnchor(lower, plot.depth), boxSize);
    QCOMPARE(chart::markBoxClearOfWallTop(onBar, wallTop), onBar);
}

// The top face spans the front's width plus the depth, 40 + 10, and the side its height plus the
// depth, 50 + 10. The mark's anchor is the middle of the top face: 120 + 5 across, 200 - 5 down.
void ChartGeometryTest::barFaces_leanBackTowardsTheBackWall() {
    const QPointF depth(10, -10);
    const QRectF front(100, 200, 40, 50);
    QCOMPARE(chart::barTop(front, depth).boundingRect(), QRectF(100, 190, 50, 10));
    QCOMPARE(chart::barSide(front, depth).boundingRect(), QRectF(140, 190, 10, 60));
    QCOMPARE(chart::markAnchor(front, depth), QPointF(125, 195));
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(ChartGeometryTest)
#include "ChartGeometryTest.moc"
