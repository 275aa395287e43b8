// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/StationApprovals.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace conductor {

// The stations that asked to write to the journal, a row each (id, name, when it asked, its standing, how many
// tests), with the buttons that approve the chosen ones (or, with none chosen, every one that waits) and revoke
// them. What a button asks for goes to decide; the list is shown again by its owner.
class StationList : public QWidget {
    Q_OBJECT
public:
    // decide(ids, approving) makes the decision and says whether it was made.
    using Decide = std::function<void(const QStringList& ids, bool approving)>;

    StationList(bool changeable, Decide decide, QWidget* parent = nullptr);
    void show(const std::vector<journal::KnownStation>& stations);

private:
    QStringList chosenIds() const;
    void updateButtons();

    const bool changeable_;
    Decide decide_;
    QTableWidget* table_;
    QPushButton* approve_;
    QPushButton* revoke_;
};

} // namespace conductor
