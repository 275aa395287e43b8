#include "About.h"
#include "ui_About.h"

#include "ResourceIcon.h"

#include <QScreen>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TAboutBox>()) {
    ui_->setupUi(this);
    // Arial in place of MS Sans Serif, at the same character height.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);
    setWindowIcon(resourceIcon(QStringLiteral(":/icons/VELTBelbin.png")));
    connect(ui_->OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showModeless() {
    if (const QScreen* shown = screen()) {
        move(shown->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

// However the box is hidden, the keys go back to the main window: without a window manager nothing else
// would give it the focus again.
void TAboutBox::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (QWidget* mainWindow = parentWidget(); mainWindow && mainWindow->isVisible()) {
        mainWindow->activateWindow();
    }
}

void TAboutBox::OKButtonClick() {
    hide();
    Q_EMIT okClicked();
}
