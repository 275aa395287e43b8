// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScaledPage.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLayout>
#include <QWidget>

namespace {

// A control that the design places: named, and in a parent without a layout. Qt's own parts of a control
// (a scroll area's viewport and scroll bars) are named "qt_..." and follow the control.
bool placedByHand(const QWidget& control) {
    const QString name = control.objectName();
    // Windows are left out because findChildren also returns dialogs owned by a control, and their
    // geometry is in screen coordinates, not the page's.
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && control.parentWidget() != nullptr &&
           control.parentWidget()->layout() == nullptr && !control.isWindow();
}

QRect toQRect(const pagescale::Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

pagescale::Rect fromQRect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

// The window's font is kept as it is before any scaling; setScale starts from this copy each time,
// so repeated changes do not multiply.
ScaledPage::ScaledPage(QWidget& window, QList<QWidget*> panels)
    : QObject(&window), window_(window), windowFont_(window.font()), panels_(std::move(panels)) {}

void ScaledPage::takeNewControls() {
    for (QWidget* panel : panels_) {
        for (QWidget* control : panel->findChildren<QWidget*>()) {
            // A known control is skipped because its present geometry is already scaled; taking it
            // again would record that as the design.
            if (!designed_.contains(control) && placedByHand(*control)) {
                // Only a panel's direct children carry the page offset. Deeper controls are placed
                // relative to a parent that has already been moved.
                take(*control, control->parentWidget() == panel);
            }
        }
    }
}

void ScaledPage::take(QWidget& control, bool onPage) {
    Designed designed{control.geometry(), onPage, std::nullopt, std::nullopt};
    // Set only when the control was given a font of its own. Other controls inherit the window's
    // font, which setScale scales; recording theirs too could scale it twice.
    if (control.testAttribute(Qt::WA_SetFont)) {
        designed.font = control.font();
    }
    if (const auto* button = qobject_cast<QAbstractButton*>(&control)) {
        designed.iconSize = button->iconSize();
    }
    designed_.insert(&control, designed);
    // Without this, setScale would later follow a dangling pointer, and a new control at the same
    // address would pass for a known one. Only the address is used, as the widget part is already
    // gone when the signal comes.
    connect(&control, &QObject::destroyed, this, [this, &control] { designed_.remove(&control); });
    apply(control, designed);
}

void ScaledPage::setScale(const pagescale::PageScale& scale) {
    // Stored first, since scaledFont and apply both read it.
    scale_ = scale;
    window_.setFont(scaledFont(windowFont_));
    for (auto designed = designed_.cbegin(); designed != designed_.cend(); ++designed) {
        apply(*designed.key(), designed.value());
    }
}

// Works from the recorded design, never from the control's current state, so rounding does not add
// up over many resizes.
void ScaledPage::apply(QWidget& control, const Designed& designed) const {
    control.setGeometry(toQRect(pagescale::scaled(scale_, fromQRect(designed.geometry), designed.onPage)));
    if (designed.font) {
        control.setFont(scaledFont(*designed.font));
    }
    if (designed.iconSize) {
        // The cast holds because take records an icon size only for a QAbstractButton.
        static_cast<QAbstractButton&>(control).setIconSize(
            {pagescale::scaledLength(scale_, designed.iconSize->width()),
             pagescale::scaledLength(scale_, designed.iconSize->height())});
    }
}

QFont ScaledPage::scaledFont(const QFont& designed) const {
    // The leading :: is needed to reach the free function, which this member of the same name
    // hides.
    return ::scaledFont(scale_, designed);
}

// A font designed in points is scaled by the pixels it has on this screen.
QFont scaledFont(const pagescale::PageScale& scale, const QFont& designed) {
    // Returned untouched, so a font designed in points keeps its point size at the original scale.
    if (scale.factor == 1.0) {
        return designed;
    }
    QFont font = designed;
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the pixels it really takes,
    // 16 for 12 points at 96 dpi.
    const int pixels = designed.pixelSize() > 0 ? designed.pixelSize() : QFontInfo(designed).pixelSize();
    font.setPixelSize(pagescale::scaledFontPixels(scale, pixels));
    return font;
}
