// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TrustDialog.h"

#include "conductor/window/AuditList.h"
#include "conductor/window/OpenJournal.h"
#include "conductor/window/StationList.h"
#include "journal/JournalError.h"
#include "journal/StationApprovals.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace conductor {

// Shows the audit and the stations of an open journal in two tabs and carries out decisions on
// stations. The station list calls back into decide, which has the question asked and the change
// made through steps_, then refills both lists through readAgain. The constructor ends with the
// same readAgain, once both lists exist; a journal error there is reported and the dialog still
// opens.
TrustDialog::TrustDialog(OpenJournal& journal, ActionSteps steps, QWidget* parent)
    : QDialog(parent), journal_(journal), steps_(steps), audit_(new AuditList(this)),
      stations_(new StationList(
          !journal.readOnly(), [this](const QStringList& ids, bool approving) { decide(ids, approving); }, this)) {
    setObjectName(QStringLiteral("trustDialog"));
    setWindowTitle(QStringLiteral("Журнал действий и станции"));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("trustTabs"));
    tabs->addTab(audit_, QStringLiteral("&Журнал действий"));
    tabs->addTab(stations_, QStringLiteral("&Станции"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(close);
    resize(900, 500);
    readAgain();
}

void TrustDialog::readAgain() {
    try {
        // The audit comes first: if its check throws, neither list is refilled; if reading the
        // stations throws, the audit is already up to date.
        audit_->show(journal_.checkAudit());
        stations_->show(journal::StationApprovals::read(journal_.reader()));
    } catch (const journal::JournalError& error) {
        steps_.fail(QStringLiteral("Журнал действий и станции не прочитаны"), error.reason());
    }
}

void TrustDialog::decide(const QStringList& ids, bool approving) {
    // An empty list stands for all the stations awaiting approval, not for none.
    const QString which = ids.isEmpty() ? QStringLiteral("все станции, ожидающие подтверждения")
                                        : QStringLiteral("станции %1").arg(ids.join(QStringLiteral(", ")));
    ActionSteps::Question question =
        approving
            ? ActionSteps::Question{QStringLiteral("Подтверждение станций"),
                                    QStringLiteral("Подтвердить %1? Их тесты будут считаться достоверными.").arg(which),
                                    QMessageBox::Yes}
            : ActionSteps::Question{QStringLiteral("Отзыв станций"),
                                    QStringLiteral("Отозвать %1? Тесты, записанные ими до отзыва, останутся "
                                                   "достоверными, следующие — нет.")
                                        .arg(which)};
    // The lambda captures the arguments by reference, so it may run only while this call lasts.
    // Its text reports the number decideStations returned, not the number of ids passed in.
    steps_.run(
        {question, approving ? QStringLiteral("Станции не подтверждены") : QStringLiteral("Станции не отозваны")}, [&] {
            const int decided = journal_.decideStations(ids, approving);
            return (approving ? QStringLiteral("Подтверждено станций: %1") : QStringLiteral("Отозвано станций: %1"))
                .arg(decided);
        });
    // Done whatever came of the question, so the lists show the journal's present state even after
    // a failure.
    readAgain();
}

} // namespace conductor
