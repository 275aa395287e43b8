// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The row above the table that says which tests it shows: a text found in the code or the surname, a period,
// complete or not, one team. Every change goes at once into the TestFilterModel given.

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace conductor {

class TestFilterModel;

class FilterBar : public QWidget {
    Q_OBJECT
public:
    FilterBar(TestFilterModel& filter, QWidget* parent = nullptr);

    // The team names to choose from; a team chosen that is no longer there gives way to all.
    void showTeams(const QStringList& names);
    // Into the search field, its text selected, to type over it.
    void find();
    // The last field in the order Tab goes, for the widget that comes after the bar.
    QWidget* lastField() const;

Q_SIGNALS:
    // The conductor chose one team (not all of them) in the list.
    void teamChosen();

private:
    void addWidgets();
    void filterChanged();

    TestFilterModel& filter_;
    QLineEdit* filterField_;
    QCheckBox* dateRangeBox_;
    QDateEdit* fromDate_;
    QDateEdit* toDate_;
    QComboBox* completenessBox_;
    QComboBox* teamBox_;
};

} // namespace conductor
