// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic that fits the designed page to a window, without widgets.

#include "ui/PageScale.h"

#include <QTest>

using pagescale::PageScale;
using pagescale::Rect;

// Checks how a window size becomes a factor with two offsets, and how lengths, rectangles and font
// sizes are then scaled by them. The factor and offset table pins exact results, while the
// rectangle and page tests check relations that must hold at each listed factor or size: edges
// that still meet, and a page that stays inside its window. The functions are called with plain
// numbers, so the tests share no state and can run in any order.
class PageScaleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void factorAndOffsets_data();
    void factorAndOffsets();
    void scaledRects_keepTouchingEdges_data();
    void scaledRects_keepTouchingEdges();
    void scaledPage_fitsTheWindow_data();
    void scaledPage_fitsTheWindow();
    void fontPixels_roundDown();
};

void PageScaleTest::factorAndOffsets_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The column is a double, so its values must be written as doubles: QTest checks the type of
    // each value streamed in, and 1 in place of 1.0 would be rejected.
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("offsetY");
    QTest::addRow("1024 x 768: as designed") << 1024 << 768 << 1.0 << 0 << 0;
    // Taken by height alone this would be 753 / 768, a little under 1, yet the page already fits
    // and must stay unscaled.
    QTest::addRow("1024 x 753: the designed page exactly") << 1024 << 753 << 1.0 << 0 << 0;
    // The height decides: 1080 / 768 = 1.40625. The page is then 1024 * 1.40625 = 1440 wide, and
    // half of the remaining 480 is the offset of 240.
    QTest::addRow("1920 x 1080") << 1920 << 1080 << 1.40625 << 240 << 0;
    QTest::addRow("1366 x 768") << 1366 << 768 << 1.0 << 171 << 0;
    QTest::addRow("2560 x 1440") << 2560 << 1440 << 1.875 << 320 << 0;
    QTest::addRow("3840 x 2160") << 3840 << 2160 << 2.8125 << 480 << 0;
    QTest::addRow("800 x 600") << 800 << 600 << 0.78125 << 0 << 0;
    // The width decides: 1280 / 1024 = 1.25. The vertical offset is centred on the screen height
    // of 768, not on the page's 753: (1024 - 768 * 1.25) / 2 = 32.
    QTest::addRow("1280 x 1024: taller than wide") << 1280 << 1024 << 1.25 << 0 << 32;
    // Written with 1000.0, since 1000 / 1024 in integers is 0. The height scales to 750, and half
    // of the remaining 10 gives 5.
    QTest::addRow("1000 x 760: narrower than designed") << 1000 << 760 << 1000.0 / 1024 << 0 << 5;
    QTest::addRow("960 x 540: 1920 x 1080 at a device pixel ratio of 2") << 960 << 540 << 0.703125 << 120 << 0;
}

void PageScaleTest::factorAndOffsets() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, factor);
    QFETCH(int, offsetX);
    QFETCH(int, offsetY);
    const PageScale scale = pagescale::pageScale({width, height});
    QCOMPARE(scale.factor, factor);
    QCOMPARE(scale.offsetX, offsetX);
    QCOMPARE(scale.offsetY, offsetY);
}

void PageScaleTest::scaledRects_keepTouchingEdges_data() {
    QTest::addColumn<double>("factor");
    for (const double factor : {1.0, 0.78125, 1.40625, 1.875, 2.8125, 1.3330078125}) {
        // %g keeps six significant digits, so the last row is named 1.33301 while the test still
        // gets the full value.
        QTest::addRow("%g", factor) << factor;
    }
}

// The rows of a topic overlap by one pixel and the entry touches its statement: scaled, each rectangle
// still ends where the next begins, and a factor of 1 changes nothing.
void PageScaleTest::scaledRects_keepTouchingEdges() {
    QFETCH(double, factor);
    const PageScale scale{factor, 7, 3};
    const Rect entry{10, 24, 56, 52};
    const Rect statement{66, 24, 874, 52};
    const Rect nextEntry{10, 75, 56, 52};
    const Rect e = pagescale::scaled(scale, entry, false);
    const Rect s = pagescale::scaled(scale, statement, false);
    const Rect n = pagescale::scaled(scale, nextEntry, false);
    // Fails if position and width are rounded on their own. Rounding down at 0.78125, x 10 gives 7
    // and width 56 gives 43, together 50, but the statement at 66 starts at 51: a gap of one
    // pixel.
    QCOMPARE(e.x + e.width, s.x);
    QCOMPARE(e.y, s.y);
    // Unscaled, the entry ends at 24 + 52 = 76 and the next starts at 75. The overlap is that one
    // pixel row, so its scaled height, taken at the same position, is added to the next entry's
    // top.
    QCOMPARE(e.y + e.height, n.y + pagescale::scaled(scale, {0, 75, 0, 1}, false).height);
    // The last argument decides whether the offsets of 7 and 3 are added; the rectangles above
    // leave them out.
    const Rect onPage = pagescale::scaled(scale, entry, true);
    QCOMPARE(onPage.x, e.x + 7);
    QCOMPARE(onPage.y, e.y + 3);
    if (factor == 1.0) {
        QCOMPARE(e.x, entry.x);
        QCOMPARE(e.y, entry.y);
        QCOMPARE(e.width, entry.width);
        QCOMPARE(e.height, entry.height);
    }
}

void PageScaleTest::scaledPage_fitsTheWindow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Only the first size names std::pair: it settles the element type of the list, and the bare
    // braces after it are converted to that.
    for (const auto& [w, h] : {std::pair{800, 600},
                               {1024, 753},
                               {1024, 768},
                               {1366, 768},
                               {1920, 1080},
                               {2560, 1440},
                               {3840, 2160},
                               {1280, 1024},
                               {1000, 700},
                               {1600, 900},
                               {640, 480}}) {
        QTest::addRow("%d x %d", w, h) << w << h;
    }
}

// The whole designed page, scaled and offset, lies inside the window, and it fills the window in one
// direction: its width or the designed screen's height.
void PageScaleTest::scaledPage_fitsTheWindow() {
    QFETCH(int, width);
    QFETCH(int, height);
    const PageScale scale = pagescale::pageScale({width, height});
    const Rect page =
        pagescale::scaled(scale, {0, 0, pagescale::DesignedPage.width, pagescale::DesignedPage.height}, true);
    QVERIFY(page.x >= 0 && page.y >= 0);
    QVERIFY(page.x + page.width <= width);
    QVERIFY(page.y + page.height <= height);
    const int screenHeight = pagescale::scaledLength(scale, pagescale::DesignedScreen.height);
    // One pixel of slack allows for a scaled length that was rounded down.
    QVERIFY(page.width >= width - 1 || screenHeight >= height - 1 || scale.factor == 1.0);
}

// Rounded up, a font can outgrow its scaled box: two lines of a statement must fit its row at every size.
void PageScaleTest::fontPixels_roundDown() {
    // 20 * 0.78125 = 15.625, which rounding to nearest would make 16.
    QCOMPARE(pagescale::scaledFontPixels({0.78125, 0, 0}, 20), 15);
    QCOMPARE(pagescale::scaledFontPixels({1.40625, 0, 0}, 19), 26);
    QCOMPARE(pagescale::scaledFontPixels({2.8125, 0, 0}, 16), 45);
    QCOMPARE(pagescale::scaledFontPixels({1.0, 0, 0}, 11), 11);
    // 11 * 0.01 = 0.11 would round down to 0, which is no valid pixel size for a font, so the
    // result stops at 1.
    QCOMPARE(pagescale::scaledFontPixels({0.01, 0, 0}, 11), 1);
}

QTEST_APPLESS_MAIN(PageScaleTest)
#include "PageScaleTest.moc"
