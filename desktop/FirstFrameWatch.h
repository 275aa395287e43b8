// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace desktop {

// Runs a function once, from the event loop, right after the first frame of a window has been painted; if
// the window is already shown when the watch begins, from the event loop at once.
class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QWidget& window, std::function<void()> afterFirstFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runFromEventLoop();

    QWidget& window_;
    std::function<void()> afterFirstFrame_;
};

} // namespace desktop
