// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScreen>
#include <QSize>
#include <QWidget>

namespace conductor {

// The most a window of the conductor's program opens at on the widget's screen: a tenth of the screen is left
// for the window's frame and the desktop's panels.
inline QSize screenRoom(const QWidget& widget) {
    return widget.screen()->availableGeometry().size() * 9 / 10;
}

} // namespace conductor
