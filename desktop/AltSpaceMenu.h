// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QMenu;
class QWidget;

namespace desktop {

// X11 windows have no system menu of their own: Alt+Space, pressed while the window is active, opens a
// small menu at the window's top left holding "О программе". The menu ("SystemMenu") and its item
// ("AboutItem") are children of the window, as is this filter of the application's events.
class AltSpaceMenu : public QObject {
public:
    AltSpaceMenu(QWidget& window, std::function<void()> onAbout);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QMenu* menu_;
};

} // namespace desktop
