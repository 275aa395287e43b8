// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/ActionSteps.h"

#include "journal/JournalError.h"

#include <QMainWindow>
#include <QStatusBar>

namespace conductor {

// Takes one action through its confirmation, the work itself and the report of how it went. A
// thrown journal::JournalError and a failure returned in the Outcome end in the same message box
// and in false. A declined question also gives false, before the call is made, so a caller may
// build on true as work done.
bool ActionSteps::run(const Action& action, const Call& call) const {
    if (action.question && QMessageBox::question(window_, action.question->title, action.question->text,
                                                 QMessageBox::Yes | QMessageBox::No,
                                                 action.question->answeredByDefault) != QMessageBox::Yes) {
        return false;
    }
    std::optional<Outcome> outcome;
    try {
        // Lives inside the try block, so its destructor gives the cursor back before the catch
        // handler or the code below opens a message box.
        std::optional<BusyCursor> busy;
        if (action.busy) {
            busy.emplace();
        }
        outcome = call();
    } catch (const journal::JournalError& error) {
        fail(action.failure, error.reason());
        return false;
    }
    if (outcome->failure) {
        fail(action.failure, *outcome->failure);
        return false;
    }
    if (!outcome->done.isEmpty()) {
        tell(outcome->done, action.shownForMs);
    }
    return true;
}

void ActionSteps::fail(const QString& what, const QString& reason) const {
    QMessageBox::critical(window_, QStringLiteral("Ошибка"), QStringLiteral("%1: %2.").arg(what, reason));
}

void ActionSteps::tell(const QString& done, int shownForMs) const {
    window_->statusBar()->showMessage(done, shownForMs);
}

QWidget* ActionSteps::window() const {
    return window_;
}

} // namespace conductor
