// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ShadowLabel.h"

#include <QPainter>

ShadowLabel::ShadowLabel(QWidget* parent) : QLabel(parent) {}

void ShadowLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    // One pixel is given up at the right and bottom so that the shifted shadow still ends inside
    // the contents.
    const QRect textArea = contentsRect().adjusted(0, 0, -ShadowOffset, -ShadowOffset);
    // The shadow goes first, as the text must lie over it.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(textArea.translated(ShadowOffset, ShadowOffset), static_cast<int>(alignment()), text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textArea, static_cast<int>(alignment()), text());
}
