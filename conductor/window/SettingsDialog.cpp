// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/SettingsDialog.h"

#include "common/SettingsKeys.h"
#include "conductor/window/JournalOpening.h"
#include "journal/JournalLocation.h"
#include "testlogic/SessionKind.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace conductor {

// Lets the conductor set where the journal is and which kind of session the stations run, both
// kept in the stations' own settings. The dialog starts from the values in force; saving first
// turns the typed text into a usable place, offering to create a journal where there is none, and
// only then writes both settings and closes. A refused place leaves the dialog open and both
// settings untouched. Each write is synced at once, so that stations, being other processes, can
// read it without waiting for this program to end.
void saveStationJournalLocation(const QString& location) {
    QSettings station = settings::station();
    station.setValue(settings::JournalLocationKey, location);
    station.sync();
}

namespace {

// Asks the same function that knows the session kinds instead of comparing the text here. A key
// that was never set reads as an empty string.
bool stationsRunObserverSessions() {
    const std::string mode = settings::station().value(settings::StationModeKey).toString().toStdString();
    return belbin::sessionKindOf({}, mode) == questionnaire::Perspective::Observer;
}

// Self-assessment is stored as the absence of the key, not as a value of its own, so clearing the
// check box removes what an earlier save wrote.
void saveStationMode(bool observerSessions) {
    QSettings station = settings::station();
    if (observerSessions) {
        // Built from pointer and length, so the constant does not have to end in a null character.
        station.setValue(settings::StationModeKey,
                         QLatin1String(belbin::ObserverModeValue.data(), belbin::ObserverModeValue.size()));
    } else {
        station.remove(settings::StationModeKey);
    }
    station.sync();
}

} // namespace

SettingsDialog::SettingsDialog(FileChooser files, QWidget* parent)
    : QDialog(parent), files_(std::move(files)), locationField_(new QLineEdit(this)),
      observerSessions_(new QCheckBox(QStringLiteral("Станции проводят оценку &наблюдателей, а не самооценку"), this)),
      messageLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Настройки"));
    auto* label = new QLabel(QStringLiteral("&Журнал результатов (для этой программы и для станций):"), this);
    label->setBuddy(locationField_);
    locationField_->setObjectName(QStringLiteral("locationField"));
    locationField_->setAccessibleName(QStringLiteral("Путь к журналу"));
    // The field starts with the place resolved for this program, which need not be the stored
    // setting: the environment variable named below outranks it.
    locationField_->setText(journal::resolveJournalLocation().shown());
    auto* browseButton = new QPushButton(QStringLiteral("&Обзор…"), this);
    browseButton->setAccessibleName(QStringLiteral("Выбрать файл журнала"));
    auto* row = new QHBoxLayout;
    row->addWidget(locationField_, 1);
    row->addWidget(browseButton);
    observerSessions_->setObjectName(QStringLiteral("observerSessionsCheck"));
    observerSessions_->setAccessibleName(QStringLiteral("Оценка наблюдателей на станциях"));
    observerSessions_->setToolTip(QStringLiteral("Настройка station/mode=observer станций этого компьютера; "
                                                 "то же дает запуск VELTBelbin --observer"));
    observerSessions_->setChecked(stationsRunObserverSessions());
    // Stays empty until journalThere() has a reason to refuse a place; it sits right under the
    // path row it speaks of.
    messageLabel_->setObjectName(QStringLiteral("locationMessage"));
    messageLabel_->setAccessibleName(QStringLiteral("Сообщение"));
    messageLabel_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Сохранить"));
    buttons->button(QDialogButtonBox::Save)->setAccessibleName(QStringLiteral("Сохранить настройки"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addWidget(messageLabel_);
    layout->addWidget(observerSessions_);
    // Warns that a saved path will not take effect while the variable is set. Saving is still
    // allowed.
    if (!qEnvironmentVariableIsEmpty(journal::LocationVariable)) {
        layout->addWidget(new QLabel(QStringLiteral("Сейчас путь задан переменной окружения %1: она важнее настройки.")
                                         .arg(QLatin1String(journal::LocationVariable)),
                                     this));
    }
    layout->addWidget(buttons);
    connect(browseButton, &QPushButton::clicked, this, &SettingsDialog::browse);
    // Goes to save() and not straight to accept(): the dialog must stay open when the place is
    // refused.
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The field shows native separators while the chooser works with forward slashes, so the path is
// converted both ways. An empty answer leaves the typed text alone.
void SettingsDialog::browse() {
    const QString chosen = files_.journalFile(this, QDir::fromNativeSeparators(locationField_->text()));
    if (!chosen.isEmpty()) {
        locationField_->setText(QDir::toNativeSeparators(chosen));
    }
}

void SettingsDialog::save() {
    const QString typed = QDir::fromNativeSeparators(locationField_->text().trimmed());
    // Nothing typed, or only spaces: the dialog stays open and nothing is stored.
    if (typed.isEmpty()) {
        return;
    }
    // The check comes before any write, so the session mode is not saved either when the place is
    // refused.
    const std::optional<QString> location = journalThere(typed);
    if (!location) {
        locationField_->setFocus();
        return;
    }
    messageLabel_->clear();
    saveStationJournalLocation(*location);
    saveStationMode(observerSessions_->isChecked());
    // Set on this path alone, which is what keeps savedLocation() empty after a cancel.
    saved_ = *location;
    accept();
}

// Ends in one of three ways: an unusable address is refused with its problem, an existing journal
// is accepted at once, and a missing one is accepted only after it has been created. The reason
// for a refusal is left in messageLabel_, and save() moves the focus back to the field.
std::optional<QString> SettingsDialog::journalThere(const QString& typed) {
    // The stations do not start where this program did: the place is kept whole.
    const journal::JournalLocation location = journal::JournalLocation(typed).anchored();
    if (!location.usable()) {
        messageLabel_->setText(QStringLiteral("Адрес сервера не годится: %1.").arg(location.problem()));
        return std::nullopt;
    }
    // Shows the anchored place, so a relative path is seen in full before the question about
    // creating a journal there.
    locationField_->setText(location.shown());
    if (!location.missing()) {
        return location.text();
    }
    QMessageBox question(QMessageBox::Question, QStringLiteral("Журнала нет"),
                         QStringLiteral("Журнала здесь нет: создать?"), QMessageBox::NoButton, this);
    question.setObjectName(QStringLiteral("noJournalQuestion"));
    question.setInformativeText(
        QStringLiteral("%1\nБез журнала станции не смогут записать ни одного теста.").arg(location.shown()));
    QPushButton* create = question.addButton(QStringLiteral("&Создать журнал…"), QMessageBox::AcceptRole);
    create->setObjectName(QStringLiteral("createJournalButton"));
    question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(create);
    // The result of exec() does not identify a button added by hand, so the clicked button is
    // compared below.
    question.exec();
    // The creation runs only after its button was pressed, and must itself succeed. Cancelling
    // here or there ends in the same message.
    if (question.clickedButton() == create && createJournalWithConductor(this, location.text())) {
        return location.text();
    }
    messageLabel_->setText(
        QStringLiteral("Настройка не сохранена: по этому пути журнала нет. Исправьте путь или создайте журнал."));
    return std::nullopt;
}

} // namespace conductor
