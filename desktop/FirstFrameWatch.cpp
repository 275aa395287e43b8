// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/FirstFrameWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace desktop {

FirstFrameWatch::FirstFrameWatch(QWidget& window, std::function<void()> afterFirstFrame)
    : window_(window), afterFirstFrame_(std::move(afterFirstFrame)) {
    if (window_.isVisible()) {
        runFromEventLoop();
    } else {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

// Filters the application's events: the window's controls cover it, so that the window itself may get no
// paint event. The frame reaches the screen once all of them are painted, and the event loop comes back
// only after that.
bool FirstFrameWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_) {
        QCoreApplication::instance()->removeEventFilter(this);
        runFromEventLoop();
    }
    return QObject::eventFilter(watched, event);
}

void FirstFrameWatch::runFromEventLoop() {
    QTimer::singleShot(0, this, afterFirstFrame_);
}

} // namespace desktop
