// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading a saved chart back: the red front faces of its bars, left to right, and how it differs from another.

#include <QImage>
#include <QList>
#include <QString>

namespace testing_ui {

inline const QRgb Red = qRgb(255, 0, 0);

// A run of columns of the picture holding the series colour: the front face of one bar.
struct RedColumn {
    int left = 0;
    int right = 0;
    int height = 0; // red pixels in the middle column
    double centre() const { return (left + right) / 2.0; }
};

inline int redPixelsInColumn(const QImage& image, int x) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        count += image.pixel(x, y) == Red ? 1 : 0;
    }
    return count;
}

inline QList<RedColumn> redColumns(const QImage& image) {
    QList<RedColumn> columns;
    bool inColumn = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool red = redPixelsInColumn(image, x) > 0;
        if (red && !inColumn) {
            columns.append(RedColumn{x, x, 0});
        } else if (red) {
            columns.last().right = x;
        }
        inColumn = red;
    }
    for (RedColumn& column : columns) {
        column.height = redPixelsInColumn(image, static_cast<int>(column.centre()));
    }
    return columns;
}

// Empty when both pictures have the same size and every pixel the same colour; otherwise what differs.
inline QString pictureDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) {
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    }
    int differing = 0;
    QPoint first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y) && differing++ == 0) {
                first = QPoint(x, y);
            }
        }
    }
    if (differing == 0) {
        return QString();
    }
    return QStringLiteral("%1 pixels differ, the first at %2, %3: %4 where %5 is expected")
        .arg(differing)
        .arg(first.x())
        .arg(first.y())
        .arg(QString::number(actual.pixel(first), 16), QString::number(expected.pixel(first), 16));
}

} // namespace testing_ui
