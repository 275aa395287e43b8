// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/AuditList.h"

#include "conductor/core/AuditMemory.h"
#include "conductor/window/VerificationMarks.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace conductor {

// Shows one reading of the audit as a table, with a line of red text above it that stays hidden
// while the reading is intact. The constructor builds both once, and show() then replaces their
// contents with each reading it is given, keeping nothing of the one before.
AuditList::AuditList(QWidget* parent)
    : QWidget(parent), problem_(new QLabel(this)), table_(new QTableWidget(0, 4, this)) {
    problem_->setObjectName(QStringLiteral("auditProblem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00020"));
    problem_->hide();
    table_->setObjectName(QStringLiteral("auditTable"));
    table_->setAccessibleName(QStringLiteral("Журнал действий проводящего"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Время"), QStringLiteral("Действие"), QStringLiteral("Подробности")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(problem_);
    layout->addWidget(table_, 1);
}

void AuditList::show(const journal::AuditReading& reading) {
    problem_->setText(reading.problem);
    problem_->setVisible(!reading.intact());
    // Sized before the cells are set, since setItem() needs an existing row; a shorter reading
    // drops the surplus rows along with their items.
    table_->setRowCount(static_cast<int>(reading.entries.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const journal::AuditEntry& entry = reading.entries[static_cast<std::size_t>(row)];
        const QStringList cells = {QString::number(entry.entry),
                                   entry.at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                   auditActionName(entry.action), entry.details};
        // Compares entry numbers, not row positions: with brokenEntry 5, entries 5, 6 and 7 are
        // marked and 4 is not. When brokenEntry is 0 no row is marked, and the text above the
        // table alone tells of the problem.
        const bool broken = !reading.intact() && reading.brokenEntry > 0 && entry.entry >= reading.brokenEntry;
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (broken) {
                item->setBackground(verificationMark(reading.problem, Qt::BackgroundRole).value<QBrush>());
                item->setForeground(verificationMark(reading.problem, Qt::ForegroundRole).value<QBrush>());
                item->setToolTip(reading.problem);
            }
            // The table owns the item from here and deletes the one it replaces.
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();
}

} // namespace conductor
