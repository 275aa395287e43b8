// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/ChartPainter.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

// The result chart on screen. It is filled like the chart component it stands in for (clear, then add bar
// after bar), draws itself with the chart painter, and reports mouse presses to whoever handles them; it
// decides nothing itself. The actions added to it (its context menu's commands) are its actions to a screen reader.
class RoleChart : public QWidget {
    Q_OBJECT
    // The marks style as a small integer: 0 values, 1 percentages.
    Q_PROPERTY(int marksStyleIndex READ marksStyleIndex)

public:
    explicit RoleChart(QWidget* parent = nullptr);

    void clearTitle();
    void addTitleLine(const chart::TitleLine& line);
    // Each line in full, as it reads when it fits.
    QStringList titleLines() const;

    // The series. Bars are drawn in the series colour, left to right by x.
    void clear();
    void addBar(double x, double y, const QString& label);
    QStringList barLabels() const;
    QStringList markTexts() const { return chart::markTexts(data_); }
    // A second series beside the first, one bar an x of the first, named with the first in a legend
    // (chart::ChartData::secondBars); an empty list leaves the chart of one series. clear() removes it too.
    void setSecondSeries(const QList<chart::Bar>& bars, const QStringList& legend);
    QStringList secondMarkTexts() const { return chart::secondMarkTexts(data_); }

    chart::MarksStyle marksStyle() const { return data_.marks; }
    void setMarksStyle(chart::MarksStyle style);
    int marksStyleIndex() const { return data_.marks == chart::MarksStyle::Percentages ? 1 : 0; }
    // The regional decimal separator by default.
    void setDecimalSeparator(const QString& separator);

    // The size the chart is laid out for: the widget shows that drawing scaled to its own size, and the saved
    // picture has it whatever the screen. The widget's own size until one is set.
    void setDesignedSize(QSize size);
    QSize designedSize() const { return designedSize_.isValid() ? designedSize_ : size(); }

    // The chart as it looks on screen, on a white picture of the designed size.
    QImage toImage() const { return chart::chartImage(designedSize(), drawnData()); }

Q_SIGNALS:
    void mouseDown(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The chart's contents with the bevel in the colours of the widget's palette.
    chart::ChartData drawnData() const;

    chart::ChartData data_;
    QSize designedSize_;
};
