// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The result chart as a drawing: the totals as bars in an oblique three-dimensional view, each bar labelled
// below and marked above, a title over them and a title on each axis. drawRoleChart draws it onto any
// QPainter, so the station's chart widget, its saved picture and a printed report show the same chart.
//
// Sizes are the painter's logical units: the chart is laid out for the given size, and its fonts have pixel
// sizes in those same units (16 for the title, 12 for the labels), so the whole drawing scales with the
// painter's transform. At the station one unit is one pixel. On a device of another resolution, map the
// chart's units onto the place it should take; for a PDF page:
//
//     QPdfWriter pdf(fileName);              // 1200 device units per inch
//     QPainter painter(&pdf);
//     painter.setViewport(targetRect);       // where on the page, in device units, with the same aspect
//     painter.setWindow(QRect(QPoint(), chart::DesignedSize));
//     chart::drawRoleChart(painter, chart::DesignedSize, data);
//
// Without the window and viewport the 16-unit title would be 16/1200 inch high on that page. The lines are
// one unit wide and scale the same way. The painter's state is left as it was found.

#include <QColor>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>

class QPainter;

namespace chart {

// The size the chart is designed at: the station lays it out and saves it at this size, and the conductor's
// window and reports draw it in these units, so that its texts fit everywhere as they do at the station.
inline constexpr QSize DesignedSize{1002, 457};

enum class MarksStyle { Values, Percentages };

// A piece of a title line. A piece that may be shortened loses characters in its middle when the whole
// line is wider than the chart; the other pieces always show whole.
struct TitlePart {
    QString text;
    bool shortenable = false;
};

class TitleLine {
public:
    TitleLine() = default;
    // A line of one piece that is never shortened.
    TitleLine(const QString& text) : parts_{TitlePart{text, false}} {}
    explicit TitleLine(QList<TitlePart> parts) : parts_(std::move(parts)) {}

    const QList<TitlePart>& parts() const { return parts_; }
    // The line in full, as it reads when it fits.
    QString text() const;

private:
    QList<TitlePart> parts_;
};

struct Bar {
    double x = 0;
    double y = 0;
    QString label;
};

// The raised bevel round the chart: light above and on the left, shadow below and on the right.
struct FrameColours {
    QColor light = QColor(0xff, 0xff, 0xff);
    QColor shadow = QColor(0x9f, 0x9f, 0x9f);
};

struct ChartData {
    QList<TitleLine> title;
    // Drawn one after another, so that in ascending x each bar hides the one behind it.
    QList<Bar> bars;
    MarksStyle marks = MarksStyle::Values;
    QString decimalSeparator = QLocale().decimalPoint();
    FrameColours frame;
    // What the bars count: the points of one person's test, unless a chart of something else says otherwise.
    QString leftAxisTitle = QStringLiteral("Набранные баллы (max=70)");
    // A second series, bar for bar beside the first (one x each), as a person's own totals beside what others
    // saw in him: each x then has two bars of half the width, the first series' on the left, and a legend under
    // the title names the series, first and second. Without it the chart is the station's, one bar an x.
    QList<Bar> secondBars;
    QStringList legend;

    bool twoSeries() const { return !secondBars.isEmpty(); }
};

// The text of a bar's mark: its value, or its share of the sum of all bars ("##0.## %", 0 of a sum of 0
// is "0 %"). markText(10, 70, Percentages, ",") is "14,29 %", markText(12.5, 70, Values, ",") "12,5".
QString markText(double value, double sum, MarksStyle style, const QString& decimalSeparator);
// The marks of all the bars of the first series, in their order.
QStringList markTexts(const ChartData& data);
// The marks of the second series' bars, each share of the second series' sum.
QStringList secondMarkTexts(const ChartData& data);

// A title line as it is drawn across the given width in the title's font: whole when it fits, otherwise
// with its shortenable pieces cut in the middle ("…") so that the line fits and the others show whole.
QString fittedTitleLine(const TitleLine& line, int width);
// The width that the title lines have in a chart of the given size.
int titleWidth(QSize chartSize);

// Draws the chart filling the rectangle from (0, 0) to size in the painter's logical units.
void drawRoleChart(QPainter& painter, QSize size, const ChartData& data);

// The chart on a picture of the given size in pixels, as the station saves it.
QImage chartImage(QSize size, const ChartData& data);

} // namespace chart
