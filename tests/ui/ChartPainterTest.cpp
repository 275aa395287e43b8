// SPDX-License-Identifier: GPL-3.0-or-later
// The chart painter alone: this test links Qt Gui and no widgets, so it runs under a QGuiApplication.

#include "chart/ChartPainter.h"

#include "chart/ChartGeometry.h"
#include "tests/ui/ChartFixtures.h"
#include "tests/ui/ChartImage.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <limits>
#include <string>

using testing_ui::ChartFixture;

namespace {

const QSize ChartSize(testing_ui::FixtureWidth, testing_ui::FixtureHeight);
const QString Ellipsis(QChar(0x2026));
const std::string Date = "05.03.2027";
const QString DateEnd = QStringLiteral("   Тест Белбина от 05.03.2027");

std::string longCode() {
    std::string code;
    for (int i = 0; i < 200; ++i) {
        code += static_cast<char>('0' + i % 10);
    }
    return code;
}
const std::string LongSurname =
    "Константинопольская-Преображенская-Вознесенская-Рождественская Екатерина Александровна";

int titleAdvance(const QString& text) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    return QFontMetrics(font).horizontalAdvance(text);
}

// The pixels of the title's blue, which nothing else in the chart has.
QRect blueBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qBlue(pixel) > 200 && qRed(pixel) < 120 && qGreen(pixel) < 120) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// The first row, from the top, with a dark line at least this long: the top edge of the back wall.
int firstLongLine(const QImage& image, int length) {
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = qGray(image.pixel(x, y)) < 160 ? run + 1 : 0;
            if (run >= length) {
                return y;
            }
        }
    }
    return -1;
}

// The pixels of the marks' pale yellow, which nothing else in the chart has.
QRect markBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 245 && qGreen(pixel) > 245 && qBlue(pixel) > 205 && qBlue(pixel) < 240) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

} // namespace

Q_DECLARE_METATYPE(ChartFixture)

class ChartPainterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsWithoutWidgets();
    void drawsTheStoredPictures_data();
    void drawsTheStoredPictures();
    void scalesWithThePainter_data();
    void scalesWithThePainter();
    void titleLine_keepsTheDate_data();
    void titleLine_keepsTheDate();
    void longTitle_isDrawnShortenedWithinTheChart();
    void topMark_leavesTheBackWallsTopEdgeWhole();
    void hostileTotals_stillDrawTheChart_data();
    void hostileTotals_stillDrawTheChart();
    void twoSeries_drawBesideEachOtherUnderALegend();
};

void ChartPainterTest::runsWithoutWidgets() {
    QVERIFY(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr);
    QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}

void ChartPainterTest::drawsTheStoredPictures_data() {
    QTest::addColumn<ChartFixture>("fixture");
    for (const ChartFixture& fixture : testing_ui::chartFixtures()) {
        QTest::newRow(qPrintable(fixture.name)) << fixture;
    }
}

// The pictures were drawn by the chart widget before the drawing left it: every pixel stays. A device of
// another resolution changes nothing, as the chart's fonts have pixel sizes.
void ChartPainterTest::drawsTheStoredPictures() {
    QFETCH(ChartFixture, fixture);
    const QImage expected = testing_ui::storedPicture(fixture);
    QVERIFY2(!expected.isNull(), qPrintable(fixture.name));
    const chart::ChartData data = testing_ui::chartData(fixture);

    const QImage drawn = chart::chartImage(ChartSize, data);
    QCOMPARE(drawn.format(), QImage::Format_RGB32);
    const QString difference = testing_ui::pictureDifference(drawn, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QImage fineDevice(ChartSize, QImage::Format_RGB32);
    constexpr int DotsPerMetreAt600Dpi = 23622;
    fineDevice.setDotsPerMeterX(DotsPerMetreAt600Dpi);
    fineDevice.setDotsPerMeterY(DotsPerMetreAt600Dpi);
    QPainter painter(&fineDevice);
    chart::drawRoleChart(painter, ChartSize, data);
    painter.end();
    const QString fineDifference = testing_ui::pictureDifference(fineDevice, expected);
    QVERIFY2(fineDifference.isEmpty(), qPrintable(fineDifference));
}

void ChartPainterTest::scalesWithThePainter_data() {
    QTest::addColumn<bool>("throughPixelRatio");
    QTest::addRow("window onto a twice as large viewport") << false;
    QTest::addRow("picture of pixel ratio 2") << true;
}

// Drawn at twice the size, by the caller's window and viewport or by the device's pixel ratio, everything
// doubles: the bars and the title's text alike.
void ChartPainterTest::scalesWithThePainter() {
    QFETCH(bool, throughPixelRatio);
    const ChartFixture fixture = testing_ui::chartFixtures().front();
    const chart::ChartData data = testing_ui::chartData(fixture);
    const QImage single = chart::chartImage(ChartSize, data);

    QImage doubled(ChartSize * 2, QImage::Format_RGB32);
    QPainter painter(&doubled);
    if (throughPixelRatio) {
        doubled.setDevicePixelRatio(2);
        painter.end();
        painter.begin(&doubled);
    } else {
        painter.setViewport(QRect(QPoint(0, 0), ChartSize * 2));
        painter.setWindow(QRect(QPoint(0, 0), ChartSize));
    }
    const QPen callersPen(Qt::green, 3);
    painter.setPen(callersPen);
    const QTransform callersTransform = painter.combinedTransform();
    chart::drawRoleChart(painter, ChartSize, data);
    QCOMPARE(painter.pen(), callersPen);
    QCOMPARE(painter.combinedTransform(), callersTransform);
    painter.end();
    doubled.setDevicePixelRatio(1);

    const QList<testing_ui::RedColumn> singleBars = testing_ui::redColumns(single);
    const QList<testing_ui::RedColumn> doubledBars = testing_ui::redColumns(doubled);
    QCOMPARE(doubledBars.size(), singleBars.size());
    for (qsizetype i = 0; i < singleBars.size(); ++i) {
        QVERIFY(std::abs(doubledBars[i].centre() - 2 * singleBars[i].centre()) <= 2);
        QVERIFY(std::abs(doubledBars[i].height - 2 * singleBars[i].height) <= 3);
    }
    const QRect singleTitle = blueBounds(single);
    const QRect doubledTitle = blueBounds(doubled);
    QVERIFY(singleTitle.width() > 300);
    QVERIFY2(std::abs(doubledTitle.left() - 2 * singleTitle.left()) <= 4 &&
                 std::abs(doubledTitle.right() - 2 * singleTitle.right()) <= 4 &&
                 std::abs(doubledTitle.height() - 2 * singleTitle.height()) <= 4,
             qPrintable(QStringLiteral("title at %1..%2, %3 high; at twice the size %4..%5, %6 high")
                            .arg(singleTitle.left())
                            .arg(singleTitle.right())
                            .arg(singleTitle.height())
                            .arg(doubledTitle.left())
                            .arg(doubledTitle.right())
                            .arg(doubledTitle.height())));
}

void ChartPainterTest::titleLine_keepsTheDate_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<bool>("codeWhole");
    QTest::addColumn<bool>("surnameWhole");
    const QString code = QString::fromStdString(longCode());
    const QString surname = QString::fromStdString(LongSurname);
    QTest::addRow("a usual title") << QStringLiteral("17") << QStringLiteral("Иванов И.И.") << true << true;
    QTest::addRow("long code, long surname") << code << surname << false << false;
    QTest::addRow("long code, usual surname") << code << QStringLiteral("Иванов И.И.") << false << true;
    QTest::addRow("usual code, long surname") << QStringLiteral("17") << surname << true << false;
}

// The line fits the chart and ends with the date; a piece that is shortened keeps its beginning and its end,
// and a piece that fits in what the other leaves shows whole.
void ChartPainterTest::titleLine_keepsTheDate() {
    QFETCH(QString, code);
    QFETCH(QString, surname);
    QFETCH(bool, codeWhole);
    QFETCH(bool, surnameWhole);
    const chart::TitleLine line =
        chart::chartTitleLine(belbin::resultTitle(code.toStdString(), surname.toStdString(), Date));
    const int width = chart::titleWidth(ChartSize);
    const QString fitted = chart::fittedTitleLine(line, width);

    QVERIFY2(titleAdvance(fitted) <= width, qPrintable(fitted));
    QVERIFY2(fitted.startsWith(QStringLiteral("Код: ") + code.left(1)), qPrintable(fitted));
    QVERIFY2(fitted.endsWith(DateEnd), qPrintable(fitted));
    if (codeWhole && surnameWhole) {
        QCOMPARE(fitted, line.text());
        return;
    }
    QVERIFY(fitted.contains(surname.right(1) + DateEnd));
    QCOMPARE(fitted.contains(QStringLiteral("Код: ") + code + QStringLiteral("   ")), codeWhole);
    QCOMPARE(fitted.contains(QStringLiteral("   ") + surname + DateEnd), surnameWhole);
    QCOMPARE(fitted.count(Ellipsis), (codeWhole ? 0 : 1) + (surnameWhole ? 0 : 1));
    // Shortened no more than it must: one more character would not fit.
    QVERIFY2(titleAdvance(fitted) > width - titleAdvance(QStringLiteral("00")),
             qPrintable(QStringLiteral("%1 of %2: %3").arg(titleAdvance(fitted)).arg(width).arg(fitted)));
}

// The chart draws the fitted line, and its blue stays inside the chart's margins.
void ChartPainterTest::longTitle_isDrawnShortenedWithinTheChart() {
    chart::ChartData data = testing_ui::chartData(testing_ui::chartFixtures().front());
    data.title = {chart::chartTitleLine(belbin::resultTitle(longCode(), LongSurname, Date))};
    const QString fitted = chart::fittedTitleLine(data.title.front(), chart::titleWidth(ChartSize));
    QVERIFY(fitted != data.title.front().text());
    const QImage drawn = chart::chartImage(ChartSize, data);

    chart::ChartData asFitted = data;
    asFitted.title = {chart::TitleLine(fitted)};
    const QString difference = testing_ui::pictureDifference(drawn, chart::chartImage(ChartSize, asFitted));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    const QRectF inner = chart::innerRect(ChartSize);
    const QRect title = blueBounds(drawn);
    QVERIFY2(title.left() >= inner.left() && title.right() <= inner.right(),
             qPrintable(QStringLiteral("title from %1 to %2").arg(title.left()).arg(title.right())));
}

// A chart lower than the station's, under a title of two lines, has a shallow depth: the mark of the bar that
// reaches the top of the scale would sit across the back wall's top edge. It stands above the edge.
void ChartPainterTest::topMark_leavesTheBackWallsTopEdgeWhole() {
    chart::ChartData data = testing_ui::chartData(testing_ui::chartFixtures().front());
    data.title.append(chart::TitleLine(QStringLiteral("Вторая строка")));
    data.bars.first().y = 16;
    for (qsizetype i = 1; i < data.bars.size(); ++i) {
        data.bars[i].y = 6;
    }
    data.marks = chart::MarksStyle::Percentages;
    const QImage drawn = chart::chartImage(QSize(ChartSize.width(), 380), data);
    const int wallTop = firstLongLine(drawn, 300);
    const QRect marks = markBounds(drawn);
    QVERIFY(wallTop > 0);
    QVERIFY(marks.isValid());
    QVERIFY2(marks.top() < wallTop,
             qPrintable(QStringLiteral("marks from %1, edge at %2").arg(marks.top()).arg(wallTop)));
    // The highest box lies wholly above the edge, with its border: no row of it is the edge's.
    const QRect highest = markBounds(drawn.copy(0, 0, drawn.width(), wallTop + 2));
    QVERIFY2(highest.bottom() < wallTop - 1,
             qPrintable(
                 QStringLiteral("the top mark reaches row %1, the edge is at %2").arg(highest.bottom()).arg(wallTop)));
}

// The second series has a colour of its own: its bars stand in the plot, and its swatch in the legend above the back
// wall, beside the first series' red one; every mark shows, the second series' with a decimal comma.
void ChartPainterTest::twoSeries_drawBesideEachOtherUnderALegend() {
    chart::ChartData data = testing_ui::chartData(testing_ui::chartFixtures().front());
    for (const chart::Bar& bar : data.bars) {
        data.secondBars.append(chart::Bar{bar.x, 12.5, QString()});
    }
    data.legend = QStringList{QStringLiteral("Самооценка"), QStringLiteral("Наблюдатели (среднее)")};
    QCOMPARE(chart::secondMarkTexts(data), QStringList(data.bars.size(), QStringLiteral("12,5")));

    const QImage drawn = chart::chartImage(ChartSize, data);
    const int wallTop = firstLongLine(drawn, 600);
    const auto boundsOf = [&drawn](const QColor& colour) {
        QRect bounds;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                bounds |= drawn.pixelColor(x, y) == colour ? QRect(x, y, 1, 1) : QRect();
            }
        }
        return bounds;
    };
    const QRect second = boundsOf(QColor(0x30, 0x60, 0xc0));
    const QRect first = boundsOf(QColor(Qt::red));
    QVERIFY(wallTop > 0);
    QVERIFY2(second.top() < wallTop && second.bottom() > wallTop,
             qPrintable(QStringLiteral("second series from %1 to %2, wall at %3")
                            .arg(second.top())
                            .arg(second.bottom())
                            .arg(wallTop)));
    QVERIFY2(first.top() < wallTop, "the first series' swatch is missing");
    QVERIFY(second.right() > first.right()); // the second bar of the last role stands right of the first
}

QTEST_MAIN(ChartPainterTest)
#include "ChartPainterTest.moc"

void ChartPainterTest::hostileTotals_stillDrawTheChart_data() {
    QTest::addColumn<double>("value");
    QTest::addRow("two thousand million") << 2'100'000'000.0;
    QTest::addRow("the largest int") << double(std::numeric_limits<int>::max());
    QTest::addRow("past any int") << 1e300;
    QTest::addRow("negative") << -2'100'000'000.0;
}

// Totals no test can give, as a changed journal may hold them: the chart is drawn all the same (it once
// looped for ever in the scaling of its left axis).
void ChartPainterTest::hostileTotals_stillDrawTheChart() {
    QFETCH(double, value);
    chart::ChartData data;
    for (int role = 1; role <= 8; ++role) {
        data.bars.append({double(role), role == 1 ? value : 0.0, QStringLiteral("Р%1").arg(role)});
    }
    const QImage drawn = chart::chartImage(ChartSize, data);
    QCOMPARE(drawn.size(), ChartSize);
}
