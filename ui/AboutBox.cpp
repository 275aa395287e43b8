// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutBox.h"
#include "ui_AboutBox.h"

#include "ui/ResourceIcon.h"
#include "ui/ScaledPage.h"

#include <QScreen>

namespace {

constexpr QSize DesignedSize{298, 225};
const QString IconPath = QStringLiteral(":/icons/VELTBelbin.png");

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::AboutBox>()) {
    ui_->setupUi(this);
    // Arial in place of MS Sans Serif, at the same character height.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);
    setWindowIcon(resourceIcon(IconPath));
    connect(ui_->okButton, &QPushButton::clicked, this, &AboutBox::okPressed);
    scaledPage_ = new ScaledPage(*this, {this});
    scaledPage_->takeNewControls();
}

AboutBox::~AboutBox() = default;

void AboutBox::showModeless() {
    if (const QScreen* shown = screen()) {
        move(shown->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

// However the box is hidden, the keys go back to the main window: without a window manager nothing else
// would give it the focus again.
void AboutBox::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (QWidget* mainWindow = parentWidget(); mainWindow && mainWindow->isVisible()) {
        mainWindow->activateWindow();
    }
}

void AboutBox::scaleTo(double factor) {
    const pagescale::PageScale scale{factor, 0, 0};
    scaledPage_->setScale(scale);
    setFixedSize(pagescale::scaledLength(scale, DesignedSize.width()),
                 pagescale::scaledLength(scale, DesignedSize.height()));
    // The bars of the icon stand on a grid of pixels: enlarged without smoothing, they keep sharp edges.
    ui_->appIcon->setPixmap(
        QPixmap(IconPath).scaled(ui_->appIcon->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void AboutBox::okPressed() {
    hide();
    Q_EMIT okClicked();
}
