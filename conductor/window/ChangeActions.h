// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's actions change in the journal: deleting the selected tests, removing their surnames, giving
// them a team name, importing tests from a file, changing the journal's passphrase. Each goes through ActionSteps
// into OpenJournal, which reads the journal again afterwards.

#include "conductor/window/ActionSteps.h"
#include "conductor/window/FileChooser.h"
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
    void setFiles(FileChooser files) { files_ = std::move(files); }

    void deleteSelected();
    void removeSurnames();
    void assignTeam();
    // The tests of a file in the layout of the csv export, the file chosen in a dialog; what came in and what was
    // skipped is said in a message, a refused file's line, column and reason too.
    void importTests();
    void changePassphrase();

private:
    ActionSteps steps_;
    TestSelection selection_;
    OpenJournal* journal_ = nullptr;
    FileChooser files_ = FileChooser::dialogs();
};

} // namespace conductor
