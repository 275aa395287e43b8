// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's actions change in the journal: deleting the selected tests, removing their surnames, giving
// them a team name, changing the journal's passphrase. Each goes through ActionSteps into OpenJournal, which
// reads the journal again afterwards.

#include "conductor/window/ActionSteps.h"
#include "conductor/window/TestSelection.h"

#include <QObject>

namespace conductor {

class OpenJournal;

class ChangeActions : public QObject {
    Q_OBJECT
public:
    ChangeActions(ActionSteps steps, TestSelection selection, QObject* parent = nullptr);

    // The journal they change; none while none is open.
    void setJournal(OpenJournal* journal) { journal_ = journal; }

    void deleteSelected();
    void removeSurnames();
    void assignTeam();
    void changePassphrase();

private:
    ActionSteps steps_;
    TestSelection selection_;
    OpenJournal* journal_ = nullptr;
};

} // namespace conductor
