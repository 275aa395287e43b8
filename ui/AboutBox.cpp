#include "AboutBox.h"
#include "ui_AboutBox.h"

#include "ResourceIcon.h"

#include <QScreen>

AboutBox::AboutBox(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::AboutBox>()) {
    ui_->setupUi(this);
    // Arial in place of MS Sans Serif, at the same character height.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);
    setWindowIcon(resourceIcon(QStringLiteral(":/icons/VELTBelbin.png")));
    connect(ui_->okButton, &QPushButton::clicked, this, &AboutBox::okPressed);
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

void AboutBox::okPressed() {
    hide();
    Q_EMIT okClicked();
}
