// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace desktop {
struct Bitmap;
}

// The square beside a statement: a bitmap of the program's resources stretched over the whole control,
// with the hand pointer; a click on it strikes the statement out or brings it back. A double click is one
// click: its second press does nothing. To a screen reader it is a button whose press is a click.
class CheckImage : public QLabel {
    Q_OBJECT

public:
    explicit CheckImage(QWidget* parent = nullptr);

    void showBitmap(const desktop::Bitmap& bitmap);
    // What a click does; the screen reader's press action.
    void press() { Q_EMIT clicked(); }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false; // the left button went down on the image, not as the second press of a double click
};

// The resource bitmap as an image; a null image for an empty bitmap.
QImage imageOf(const desktop::Bitmap& bitmap);
// The image with the colour of its bottom-left pixel made transparent.
QImage withBackgroundTransparent(QImage image);
