#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace chart {
struct AxisScale;
struct BottomAxis;
struct Plot;
struct TextRoom;
} // namespace chart

enum class MarksStyle { Values, Percentages };

// The text of a bar's mark: its value, or its share of the sum of all bars ("##0.## %", 0 of a sum of 0
// is "0 %"). markText(10, 70, Percentages, ",") is "14,29 %".
QString markText(double value, double sum, MarksStyle style, const QString& decimalSeparator);

// The result chart: one series of bars in an oblique three-dimensional view, each bar labelled below and
// marked above, with a title over it and a title on each axis. It is filled like the chart component it
// stands in for (clear, then add bar after bar), draws itself with QPainter, and reports mouse presses to
// whoever handles them; it decides nothing itself.
class RoleChart : public QWidget {
    Q_OBJECT
    // The marks style as a small integer: 0 values, 1 percentages.
    Q_PROPERTY(int marksStyleIndex READ marksStyleIndex)

public:
    explicit RoleChart(QWidget* parent = nullptr);

    void clearTitle();
    void addTitleLine(const QString& line);
    QStringList titleLines() const { return title_; }

    // The series. Bars are drawn in the series colour, left to right by x.
    void clear();
    void addBar(double x, double y, const QString& label);
    QStringList barLabels() const;
    QStringList markTexts() const;

    MarksStyle marksStyle() const { return marksStyle_; }
    void setMarksStyle(MarksStyle style);
    int marksStyleIndex() const { return marksStyle_ == MarksStyle::Percentages ? 1 : 0; }
    // The regional decimal separator by default.
    void setDecimalSeparator(const QString& separator);

    // The chart as it looks on screen, on a white picture of the widget's size.
    QImage toImage() const;

Q_SIGNALS:
    void mouseDown(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Bar {
        double x = 0;
        double y = 0;
        QString label;
    };

    void paintChart(QPainter& painter) const;
    chart::TextRoom textRoom(const chart::AxisScale& scale) const;
    chart::BottomAxis bottomAxis() const;
    double largestValue() const;
    double sum() const;
    void drawFrame(QPainter& painter) const;
    void drawTitle(QPainter& painter) const;
    void drawWalls(QPainter& painter, const chart::Plot& plot, const chart::AxisScale& scale) const;
    void drawLeftAxis(QPainter& painter, const chart::Plot& plot, const chart::AxisScale& scale) const;
    void drawAxisTitles(QPainter& painter, const chart::Plot& plot) const;
    void drawBars(QPainter& painter, const chart::Plot& plot, const chart::AxisScale& scale) const;
    void drawMarks(QPainter& painter, const chart::Plot& plot, const chart::AxisScale& scale) const;

    QStringList title_;
    QList<Bar> bars_;
    MarksStyle marksStyle_ = MarksStyle::Values;
    QString decimalSeparator_;
};
