// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/window/ActionSteps.h"

#include <QDialog>

namespace conductor {

class AuditList;
class OpenJournal;
class StationList;

// What vouches for the journal: the conductor's audit in one tab, the stations and the decisions about them in the
// other. A decision is confirmed, made, and both tabs are read again.
class TrustDialog : public QDialog {
    Q_OBJECT
public:
    TrustDialog(OpenJournal& journal, ActionSteps steps, QWidget* parent);

private:
    void readAgain();
    void decide(const QStringList& ids, bool approving);

    OpenJournal& journal_;
    ActionSteps steps_;
    AuditList* audit_;
    StationList* stations_;
};

} // namespace conductor
