// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/AltSpaceMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace desktop {

namespace {

// Opens a small menu on Alt+Space by filtering the events of the whole application. The
// constructor builds the menu and then installs the filter; from then on eventFilter takes a
// matching key press while the window is active and passes other events on.
bool isAltSpace(const QEvent& event) {
    if (event.type() != QEvent::KeyPress) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    // Further modifiers do not matter: Ctrl+Alt+Space matches too.
    return key.key() == Qt::Key_Space && key.modifiers().testFlag(Qt::AltModifier);
}

} // namespace

AltSpaceMenu::AltSpaceMenu(QWidget& window, std::function<void()> onAbout)
    : QObject(&window), window_(window), menu_(new QMenu(&window)) {
    menu_->setObjectName(QStringLiteral("SystemMenu"));
    QAction* about = menu_->addAction(QStringLiteral("О программе"));
    about->setObjectName(QStringLiteral("AboutItem"));
    connect(about, &QAction::triggered, this, [onAbout = std::move(onAbout)] { onAbout(); });
    // On the application, not the window: the key goes to whichever control has the focus.
    qApp->installEventFilter(this);
}

bool AltSpaceMenu::eventFilter(QObject* watched, QEvent* event) {
    if (!isAltSpace(*event) || !window_.isActiveWindow()) {
        return QObject::eventFilter(watched, event);
    }
    menu_->popup(window_.mapToGlobal(QPoint(0, 0)));
    // True ends the event here, so the focused control does not get the space as well.
    return true;
}

} // namespace desktop
