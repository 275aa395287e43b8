#pragma once

// Reading a saved chart back: the red front faces of its bars, left to right.

#include <QImage>
#include <QList>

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

} // namespace testing_ui
