// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/StationList.h"

#include "conductor/core/StationTexts.h"
#include "conductor/window/VerificationMarks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace conductor {

// Shows the journal's stations in a read-only table and turns the two buttons into calls of
// decide_. The owner fills the table through show(); a press collects the ids of the selected rows
// and passes them on with true for approving or false for revoking. The list changes no station
// itself, so its rows stay as they are until show() is called again. The selection drives the
// buttons, and changeable_ can keep both off for good.
StationList::StationList(bool changeable, Decide decide, QWidget* parent)
    : QWidget(parent), changeable_(changeable), decide_(std::move(decide)), table_(new QTableWidget(0, 5, this)),
      approve_(new QPushButton(QStringLiteral("&Подтвердить"), this)),
      revoke_(new QPushButton(QStringLiteral("&Отозвать"), this)) {
    table_->setObjectName(QStringLiteral("stationTable"));
    table_->setAccessibleName(QStringLiteral("Станции журнала"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Станция"), QStringLiteral("Имя"), QStringLiteral("Запрос"),
                                       QStringLiteral("Состояние"), QStringLiteral("Тестов")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    approve_->setObjectName(QStringLiteral("approveButton"));
    approve_->setToolTip(QStringLiteral("Подтвердить выбранные станции, а если не выбрана ни одна, — все, что ждут"));
    revoke_->setObjectName(QStringLiteral("revokeButton"));
    revoke_->setToolTip(QStringLiteral("Отозвать выбранные станции: тесты, записанные до отзыва, остаются"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(approve_);
    buttons->addWidget(revoke_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    // With nothing selected the id list is empty, which stands for every waiting station; decide_
    // has to treat it so.
    connect(approve_, &QPushButton::clicked, this, [this] { decide_(chosenIds(), true); });
    connect(revoke_, &QPushButton::clicked, this, [this] { decide_(chosenIds(), false); });
    connect(table_, &QTableWidget::itemSelectionChanged, this, &StationList::updateButtons);
    // No selection signal has come yet, so the first state is set by hand.
    updateButtons();
}

void StationList::show(const std::vector<journal::KnownStation>& stations) {
    // A selection belongs to row positions. Left in place, it could point at another station once
    // the rows are refilled.
    table_->clearSelection();
    table_->setRowCount(static_cast<int>(stations.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const journal::KnownStation& station = stations[static_cast<std::size_t>(row)];
        const QStringList cells = {station.id, station.name,
                                   station.requestedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                   stationStandingText(station), QString::number(station.tests)};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // An unproven station has its whole row coloured by its problem, and the problem
            // itself becomes the tooltip.
            if (station.standing == journal::StationStanding::Unproven) {
                item->setBackground(verificationMark(station.problem, Qt::BackgroundRole).value<QBrush>());
                item->setForeground(verificationMark(station.problem, Qt::ForegroundRole).value<QBrush>());
                item->setToolTip(station.problem);
            }
            // The table owns its items and deletes the one that stood in this cell before.
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();
    updateButtons();
}

// Reads the ids back from the text of column 0, so the id must stay the first cell that show()
// writes.
QStringList StationList::chosenIds() const {
    QStringList ids;
    for (const QModelIndex& row : table_->selectionModel()->selectedRows(0)) {
        ids.append(row.data().toString());
    }
    return ids;
}

void StationList::updateButtons() {
    // Does not depend on the selection, since approving with none chosen is meaningful; revoking
    // needs at least one row.
    approve_->setEnabled(changeable_);
    revoke_->setEnabled(changeable_ && table_->selectionModel()->hasSelection());
}

} // namespace conductor
