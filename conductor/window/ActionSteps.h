// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How each of the window's actions goes once the conductor chose what it acts on: he is asked to confirm, the
// cursor is busy while the journal or a file is worked on, and the outcome is said: what was done in the status
// line, a failure in a message box with its reason in Russian, the table left as it was. What an action changes
// in the journal is read back by OpenJournal.
//
//     steps.run({Question{"Удаление тестов", "Удалить из журнала 2 теста?"}, "Тесты не удалены"},
//               [&] { return QStringLiteral("Удалено: 2 теста"); });

#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>

class QMainWindow;

namespace conductor {

// While the cursor is busy: the key derivations, the journal's transactions and the files take a moment.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

class ActionSteps {
public:
    // Answered Yes or No.
    struct Question {
        QString title;
        QString text;
        QMessageBox::StandardButton answeredByDefault = QMessageBox::No;
    };
    struct Action {
        // Nothing when the conductor chose it in a dialog of its own.
        std::optional<Question> question;
        // What a failure says before its reason: "Тесты не удалены".
        QString failure;
        // False when the call shows a dialog of its own.
        bool busy = true;
        // How long what was done stays in the status line.
        int shownForMs = 5000;
    };
    // What the status line says when it was done (empty: nothing to say), or the reason it failed, for a call
    // that gives its failure back as a value (writing a file).
    struct Outcome {
        Outcome(QString done) : done(std::move(done)) {} // NOLINT(google-explicit-constructor): done is the usual
        static Outcome failed(QString reason) {
            Outcome outcome{QString()};
            outcome.failure = std::move(reason);
            return outcome;
        }
        QString done;
        std::optional<QString> failure;
    };
    // Does it; a journal's failure is thrown as journal::JournalError.
    using Call = std::function<Outcome()>;

    explicit ActionSteps(QMainWindow& window) : window_(&window) {}

    // True when the conductor confirmed and the call succeeded.
    bool run(const Action& action, const Call& call) const;
    // "what: reason." in a message box over the window.
    void fail(const QString& what, const QString& reason) const;
    void tell(const QString& done, int shownForMs = 5000) const;
    // Dialogs of the actions open over it.
    QWidget* window() const;

private:
    QMainWindow* window_;
};

} // namespace conductor
