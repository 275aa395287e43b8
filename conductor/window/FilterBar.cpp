// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/FilterBar.h"

#include "conductor/window/TestFilterModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace conductor {

// Turns the fields above the table into the conditions of a TestFilterModel. Nearly every change
// of a field leads to filterChanged(), which reads all of them again and sets the whole filter, so
// no field keeps a state of its own elsewhere. The list of teams is refilled from outside through
// showTeams(), which keeps the chosen team where it can. The widgets are set up before the signals
// are connected, so their starting values do not reach the filter.
FilterBar::FilterBar(TestFilterModel& filter, QWidget* parent)
    : QWidget(parent), filter_(filter), filterField_(new QLineEdit(this)),
      dateRangeBox_(new QCheckBox(QStringLiteral("&Период:"), this)), fromDate_(new QDateEdit(this)),
      toDate_(new QDateEdit(this)), completenessBox_(new QComboBox(this)), teamBox_(new QComboBox(this)) {
    addWidgets();
    setTabOrder(filterField_, dateRangeBox_);
    setTabOrder(dateRangeBox_, fromDate_);
    setTabOrder(fromDate_, toDate_);
    setTabOrder(toDate_, completenessBox_);
    setTabOrder(completenessBox_, teamBox_);

    connect(filterField_, &QLineEdit::textChanged, this, &FilterBar::filterChanged);
    // The dates can be edited only while the period counts; they keep their values when it is
    // switched off, so switching it on again brings the same period back.
    connect(dateRangeBox_, &QCheckBox::toggled, this, [this](bool on) {
        fromDate_->setEnabled(on);
        toDate_->setEnabled(on);
        filterChanged();
    });
    connect(fromDate_, &QDateEdit::dateChanged, this, &FilterBar::filterChanged);
    connect(toDate_, &QDateEdit::dateChanged, this, &FilterBar::filterChanged);
    connect(completenessBox_, &QComboBox::currentIndexChanged, this, &FilterBar::filterChanged);
    // activated comes only from the user's own choice, not from setCurrentIndex(), so refilling
    // the list in showTeams() never announces a chosen team. Index 0 stands for all teams and is
    // not announced either.
    connect(teamBox_, &QComboBox::activated, this, [this] {
        filterChanged();
        if (teamBox_->currentIndex() > 0) {
            Q_EMIT teamChosen();
        }
    });
}

void FilterBar::addWidgets() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* findLabel = new QLabel(QStringLiteral("&Найти:"), this);
    findLabel->setBuddy(filterField_);
    filterField_->setObjectName(QStringLiteral("filterField"));
    filterField_->setAccessibleName(QStringLiteral("Найти по коду или фамилии"));
    filterField_->setPlaceholderText(QStringLiteral("код или фамилия"));
    filterField_->setClearButtonEnabled(true);
    dateRangeBox_->setObjectName(QStringLiteral("dateRangeBox"));
    dateRangeBox_->setAccessibleName(QStringLiteral("Только тесты за период"));
    const QDate today = QDate::currentDate();
    // Both start disabled to match the unchecked box.
    for (QDateEdit* edit : {fromDate_, toDate_}) {
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
        edit->setDate(today);
    }
    // The period proposed is the last month: on 15 May it runs from 15 April to 15 May. From 31
    // March addMonths() goes to the last day of February.
    fromDate_->setDate(today.addMonths(-1));
    fromDate_->setObjectName(QStringLiteral("fromDate"));
    fromDate_->setAccessibleName(QStringLiteral("Период с"));
    toDate_->setObjectName(QStringLiteral("toDate"));
    toDate_->setAccessibleName(QStringLiteral("Период по"));
    auto* dash = new QLabel(QStringLiteral("—"), this);
    completenessBox_->setObjectName(QStringLiteral("completenessBox"));
    completenessBox_->setAccessibleName(QStringLiteral("Какие тесты показать"));
    // The order of these items matters: filterChanged() casts the index straight to
    // TestFilterModel::Completeness, so an item added or moved here needs the same change in the
    // enum.
    completenessBox_->addItem(QStringLiteral("Все тесты"));
    completenessBox_->addItem(QStringLiteral("Завершенные"));
    completenessBox_->addItem(QStringLiteral("Незавершенные"));
    teamBox_->setObjectName(QStringLiteral("teamBox"));
    teamBox_->setAccessibleName(QStringLiteral("Тесты команды"));
    teamBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    teamBox_->addItem(QStringLiteral("Все команды"));
    row->addWidget(findLabel);
    row->addWidget(filterField_, 1);
    row->addWidget(dateRangeBox_);
    row->addWidget(fromDate_);
    row->addWidget(dash);
    row->addWidget(toDate_);
    row->addWidget(completenessBox_);
    row->addWidget(teamBox_);
}

void FilterBar::showTeams(const QStringList& names) {
    // Remembered by name, since the index may point to another team once the list is refilled.
    const QString chosen = teamBox_->currentIndex() > 0 ? teamBox_->currentText() : QString();
    const QSignalBlocker quiet(teamBox_);
    teamBox_->clear();
    teamBox_->addItem(QStringLiteral("Все команды"));
    teamBox_->addItems(names);
    // With "Б" chosen and the new names "А" and "Б", the result is 2, as index 0 is taken by the
    // entry for all teams. A team that is gone gives -1, which becomes 0 below.
    const int found = chosen.isEmpty() ? 0 : teamBox_->findText(chosen);
    teamBox_->setCurrentIndex(std::max(found, 0));
    // The filter still holds the team that is gone, so it has to be set again; in the other cases
    // its condition has not changed.
    if (found < 0) {
        filterChanged();
    }
}

void FilterBar::find() {
    filterField_->setFocus(Qt::ShortcutFocusReason);
    // Selected so that typing replaces the earlier search.
    filterField_->selectAll();
}

// The end of the tab order set in the constructor, for whoever continues it past this bar.
QWidget* FilterBar::lastField() const {
    return teamBox_;
}

void FilterBar::filterChanged() {
    filter_.setText(filterField_->text().trimmed());
    if (dateRangeBox_->isChecked()) {
        filter_.setDateRange(fromDate_->date(), toDate_->date());
    } else {
        // Two empty bounds lift the date condition, whatever the disabled fields show.
        filter_.setDateRange(std::nullopt, std::nullopt);
    }
    filter_.setCompleteness(static_cast<TestFilterModel::Completeness>(completenessBox_->currentIndex()));
    filter_.setTeam(teamBox_->currentIndex() > 0 ? std::optional<QString>(teamBox_->currentText()) : std::nullopt);
}

} // namespace conductor
