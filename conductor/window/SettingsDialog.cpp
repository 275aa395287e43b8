#include "SettingsDialog.h"

#include "JournalLocation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace conductor {

void saveStationJournalLocation(const QString& location) {
    QSettings settings(QStringLiteral("VELT"), QStringLiteral("VELTBelbin"));
    settings.setValue(QLatin1String(journal::LocationSetting), location);
    settings.sync();
}

SettingsDialog::SettingsDialog(FileChooser files, QWidget* parent)
    : QDialog(parent), files_(std::move(files)), locationField_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Настройки"));
    auto* label = new QLabel(QStringLiteral("&Журнал результатов (для этой программы и для станций):"), this);
    label->setBuddy(locationField_);
    locationField_->setObjectName(QStringLiteral("locationField"));
    locationField_->setAccessibleName(QStringLiteral("Путь к журналу"));
    locationField_->setText(QDir::toNativeSeparators(journal::resolveJournalLocation()));
    auto* browseButton = new QPushButton(QStringLiteral("&Обзор…"), this);
    browseButton->setAccessibleName(QStringLiteral("Выбрать файл журнала"));
    auto* row = new QHBoxLayout;
    row->addWidget(locationField_, 1);
    row->addWidget(browseButton);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Сохранить"));
    buttons->button(QDialogButtonBox::Save)->setAccessibleName(QStringLiteral("Сохранить настройки"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
    if (!qEnvironmentVariableIsEmpty(journal::LocationVariable)) {
        layout->addWidget(new QLabel(QStringLiteral("Сейчас путь задан переменной окружения %1: она важнее настройки.")
                                         .arg(QLatin1String(journal::LocationVariable)),
                                     this));
    }
    layout->addWidget(buttons);
    connect(browseButton, &QPushButton::clicked, this, &SettingsDialog::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void SettingsDialog::browse() {
    const QString chosen = files_.journalFile(this, QDir::fromNativeSeparators(locationField_->text()));
    if (!chosen.isEmpty()) {
        locationField_->setText(QDir::toNativeSeparators(chosen));
    }
}

void SettingsDialog::save() {
    const QString location = QDir::fromNativeSeparators(locationField_->text().trimmed());
    if (location.isEmpty()) {
        return;
    }
    saveStationJournalLocation(location);
    saved_ = location;
    accept();
}

} // namespace conductor
