// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/InvitationsDialog.h"

#include "common/SettingsKeys.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/core/InvitationTexts.h"
#include "journal/Invitations.h"
#include "journal/JournalError.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace conductor {

namespace {

// Whether a listed row may still be withdrawn, kept on its id's cell.
constexpr int WithdrawableRole = Qt::UserRole + 1;

// Lists a journal's invitations in a dialog, makes new ones and withdraws open ones. The
// constructor builds the widgets and fills the table; createInvitations and withdrawChosen change
// the journal through journal::Invitations and then list it again, so that the table shows what
// the journal now holds. The links and the CSV of the last batch stay in links_ and madeCsv_,
// where copyLinks and saveCsv find them without asking the journal. Listing and changing run
// inside attempt, which turns a JournalError into text for the note that tell fills.
QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    // The accessible name is the caption without its mnemonic mark and ellipsis: "Сохранить &CSV…"
    // becomes "Сохранить CSV".
    made->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QStringLiteral("…")));
    // Push buttons in a QDialog are auto-default, so Enter typed in a field could press one of
    // these; with this off it does not.
    made->setAutoDefault(false);
    return made;
}

// Field cannot be deduced from the arguments, so each call names it, and the class must have a
// constructor that takes just the parent.
template <typename Field> Field* field(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* made = new Field(parent);
    made->setObjectName(name);
    made->setAccessibleName(accessibleName);
    return made;
}

// The lowest value is 1, so neither a term of no days nor a batch of no invitations can be
// entered. The range is set before the value because QSpinBox cuts a value to the range it has at
// that moment, which by default ends at 99.
QSpinBox* numberField(QWidget* parent, const QString& name, const QString& accessibleName, int most, int value) {
    auto* made = field<QSpinBox>(parent, name, accessibleName);
    made->setRange(1, most);
    made->setValue(value);
    return made;
}

// Every state other than Done and Withdrawn counts as open until the invitation expires, so a new
// state added to the journal would be open here too. The moment is passed in to let a whole
// listing be judged by the same one.
bool withdrawable(const journal::ListedInvitation& invitation, const QDateTime& now) {
    return !invitation.expired(now) && invitation.state != journal::invitation::Done &&
           invitation.state != journal::invitation::Withdrawn;
}

} // namespace

// The reader is kept by reference and must outlive the dialog; the file chooser is moved in. The
// term starts at 7 of at most 365 days, the number of invitations at 1 of at most
// MostInvitationsAtOnce.
InvitationsDialog::InvitationsDialog(journal::JournalReader& reader, FileChooser files, QWidget* parent)
    : QDialog(parent), reader_(reader), files_(std::move(files)), list_(new QTableWidget(0, 7, this)),
      codeField_(field<QLineEdit>(this, QStringLiteral("invitationCode"), QStringLiteral("Код"))),
      assessedField_(field<QLineEdit>(this, QStringLiteral("invitationAssessed"),
                                      QStringLiteral("Код того, кого оценивает наблюдатель"))),
      daysField_(numberField(this, QStringLiteral("invitationDays"), QStringLiteral("Срок в днях"), 365, 7)),
      countField_(numberField(this, QStringLiteral("invitationCount"), QStringLiteral("Сколько приглашений"),
                              MostInvitationsAtOnce, 1)),
      pageField_(field<QLineEdit>(this, QStringLiteral("invitationPage"), QStringLiteral("Адрес страницы теста"))),
      links_(field<QPlainTextEdit>(this, QStringLiteral("invitationLinks"), QStringLiteral("Ссылки приглашений"))),
      saveButton_(button(this, QStringLiteral("saveInvitationsCsv"), QStringLiteral("Сохранить &CSV…"))),
      copyButton_(button(this, QStringLiteral("copyInvitationLinks"), QStringLiteral("Копировать сс&ылки"))),
      note_(new QLabel(this)) {
    setObjectName(QStringLiteral("invitationsDialog"));
    setWindowTitle(QStringLiteral("Приглашения"));
    list_->setObjectName(QStringLiteral("invitationList"));
    list_->setAccessibleName(QStringLiteral("Приглашения"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Вид"), QStringLiteral("Код"),
                                      QStringLiteral("Оцениваемый"), QStringLiteral("Создано"), QStringLiteral("До"),
                                      QStringLiteral("Состояние")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tab leaves the table instead of walking through its cells; without this the tab order set
    // below could not be followed past the list.
    list_->setTabKeyNavigation(false);
    list_->horizontalHeader()->setStretchLastSection(true);
    codeField_->setPlaceholderText(QStringLiteral("для наблюдателя — пусто: он введет свой код сам"));
    pageField_->setPlaceholderText(QStringLiteral("https://…"));
    // The address createInvitations stored last. Before the first success there is none, and the
    // placeholder shows instead.
    pageField_->setText(settings::conductor().value(settings::InvitationPageKey).toString());
    links_->setReadOnly(true);
    links_->setTabChangesFocus(true);
    // There is nothing to save or copy until createInvitations has made a batch; it switches both
    // buttons on.
    saveButton_->setEnabled(false);
    copyButton_->setEnabled(false);
    note_->setObjectName(QStringLiteral("invitationsNote"));
    note_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Код:"), codeField_);
    form->addRow(QStringLiteral("Наблюдатель &оценивает код:"), assessedField_);
    form->addRow(QStringLiteral("Срок, &дней:"), daysField_);
    form->addRow(QStringLiteral("&Сколько:"), countField_);
    form->addRow(QStringLiteral("&Адрес страницы теста:"), pageField_);

    QPushButton* create = button(this, QStringLiteral("createInvitations"), QStringLiteral("Со&здать"));
    QPushButton* withdraw = button(this, QStringLiteral("withdrawInvitations"), QStringLiteral("О&тозвать"));
    auto* actions = new QHBoxLayout;
    for (QPushButton* action : {create, copyButton_, saveButton_, withdraw}) {
        actions->addWidget(action);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Закрыть"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(form);
    layout->addLayout(actions);
    layout->addWidget(links_);
    layout->addWidget(note_);
    layout->addWidget(buttons);

    // The order they are filled in and used, whatever order they were made in.
    const QList<QWidget*> order{list_,       codeField_, assessedField_, daysField_,
                                countField_, pageField_, create,         copyButton_,
                                saveButton_, withdraw,   links_,         buttons->button(QDialogButtonBox::Close)};
    // setTabOrder joins two widgets at a time, so each is joined to the one before it, starting
    // from the second.
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    connect(create, &QPushButton::clicked, this, &InvitationsDialog::createInvitations);
    connect(copyButton_, &QPushButton::clicked, this, &InvitationsDialog::copyLinks);
    connect(saveButton_, &QPushButton::clicked, this, &InvitationsDialog::saveCsv);
    connect(withdraw, &QPushButton::clicked, this, &InvitationsDialog::withdrawChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A read-only journal closes the fields and the two buttons that lead to a change. Saving and
    // copying need no mention here: they are off already, and only createInvitations turns them
    // on.
    if (reader_.readOnly()) {
        for (QWidget* changing : std::initializer_list<QWidget*>{create, withdraw, codeField_, assessedField_,
                                                                 daysField_, countField_, pageField_}) {
            changing->setEnabled(false);
        }
        tell(QStringLiteral("Только чтение: %1. Создавать и отзывать приглашения нельзя; откройте журнал, который "
                            "можно менять.")
                 .arg(reader_.readOnlyReason()));
    }
    // Done last, when the table and the note exist. A failure told here takes the place of the
    // read-only text in the note.
    attempt([this] { showInvitations(); });
}

// Builds every row anew, so it can be called after each change; setItem deletes the item it
// replaces. Callers wrap it in attempt, so that a JournalError is told in the note.
void InvitationsDialog::showInvitations() {
    const std::vector<journal::ListedInvitation> invitations = journal::Invitations::list(reader_);
    // Taken once, so that the state text of a row and its withdrawable mark cannot disagree when
    // an invitation expires during the loop.
    const QDateTime now = QDateTime::currentDateTime();
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    list_->setRowCount(static_cast<int>(invitations.size()));
    for (int row = 0; row < list_->rowCount(); ++row) {
        const journal::ListedInvitation& invitation = invitations[static_cast<std::size_t>(row)];
        const QStringList cells{QString::number(invitation.id),
                                invitationKindText(invitation.observer()),
                                invitation.code,
                                invitation.assessedCode,
                                invitation.createdAt.toString(format),
                                invitation.expiresAt.toString(format),
                                invitationStateText(invitation, now)};
        for (int column = 0; column < cells.size(); ++column) {
            list_->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
        // Both values sit on the item of column 0, which the loop above has just made, so they
        // cannot be set earlier. chosenOpen reads them back from there, the id as a number and not
        // from the cell's text.
        list_->item(row, 0)->setData(Qt::UserRole, invitation.id);
        list_->item(row, 0)->setData(WithdrawableRole, withdrawable(invitation, now));
    }
}

// Checks the input, makes the batch, then shows it. Codes are trimmed first, so a field of spaces
// counts as empty; either code may be empty, but not both.
void InvitationsDialog::createInvitations() {
    journal::InvitationRequest request;
    request.code = codeField_->text().trimmed();
    request.assessedCode = assessedField_->text().trimmed();
    if (request.code.isEmpty() && request.assessedCode.isEmpty()) {
        tell(QStringLiteral("Впишите код обследуемого или, для наблюдателя, код того, кого он оценивает."));
        return;
    }
    // Checked before create runs, since after it the invitations are in the journal whether or not
    // links can be made for them.
    const InvitationPage page = invitationPage(pageField_->text());
    if (!page.problem.isEmpty()) {
        tell(QStringLiteral("Адрес страницы теста: %1.").arg(page.problem));
        return;
    }
    // Counted from the press of the button, not from midnight: with 7 days, an invitation made on
    // Monday at 14:20 expires the next Monday at 14:20.
    request.expiresAt = QDateTime::currentDateTime().addDays(daysField_->value());
    attempt([&] {
        const std::vector<journal::IssuedInvitation> issued =
            journal::Invitations::create(reader_, request, countField_->value());
        // Reached only when create has not thrown, so an address is remembered once invitations
        // were made for it. What is stored is the address as invitationPage gives it, not the text
        // typed.
        settings::conductor().setValue(settings::InvitationPageKey, page.url);
        QStringList links;
        for (const journal::IssuedInvitation& invitation : issued) {
            links << invitationLink(page.url, invitation);
        }
        links_->setPlainText(links.join(QLatin1Char('\n')));
        // Built now because the issued invitations live only in this call. An observer's batch
        // goes under the code of the person assessed, another under the code typed for it.
        madeCsv_ = invitationsCsv(issued, request.observer() ? request.assessedCode : request.code, page.url);
        saveButton_->setEnabled(true);
        copyButton_->setEnabled(true);
        // Comes after the links and buttons are set: if listing fails, attempt says so, and the
        // new links can still be copied and saved.
        showInvitations();
        tell(QStringLiteral("Создано приглашений: %1. Каждая ссылка открывает тест один раз: передайте ее только "
                            "тому, кому она предназначена.")
                 .arg(issued.size()));
    });
}

void InvitationsDialog::copyLinks() {
    QApplication::clipboard()->setText(links_->toPlainText());
    tell(QStringLiteral("Ссылки скопированы."));
}

// madeCsv_ is left as it is after writing, so the same batch can be saved a second time elsewhere.
// An empty path ends the call without a word in the note.
void InvitationsDialog::saveCsv() {
    const QString path = files_.saveFile(this, QStringLiteral("Приглашения в CSV"),
                                         proposedInHome(QStringLiteral("Приглашения"), QStringLiteral(".csv")),
                                         QStringLiteral("CSV (*.csv)"), nullptr);
    if (path.isEmpty()) {
        return;
    }
    if (const OutputResult written = writeWholeFile(path, madeCsv_); written.failure()) {
        tell(written.failure()->reason);
        return;
    }
    tell(QStringLiteral("Записано: %1").arg(path));
}

// Rows whose mark is false are left out without notice: five chosen rows, two of them withdrawn,
// give three ids. The mark is as old as the last listing, so withdraw may still turn an id down.
QList<qint64> InvitationsDialog::chosenOpen() const {
    QList<qint64> ids;
    for (const QModelIndex& row : list_->selectionModel()->selectedRows()) {
        const QTableWidgetItem* id = list_->item(row.row(), 0);
        if (id->data(WithdrawableRole).toBool()) {
            ids << id->data(Qt::UserRole).toLongLong();
        }
    }
    return ids;
}

void InvitationsDialog::withdrawChosen() {
    const QList<qint64> ids = chosenOpen();
    if (ids.isEmpty()) {
        tell(QStringLiteral("Выберите в списке приглашения, которые еще не пройдены, не истекли и не отозваны."));
        return;
    }
    // The number asked about is that of the open invitations, which can be smaller than the number
    // of rows selected.
    if (QMessageBox::question(this, QStringLiteral("Отозвать приглашения"),
                              QStringLiteral("Отозвать приглашений: %1? Их ссылки больше не откроют тест, "
                                             "начатый по ним тест не будет продолжен.")
                                  .arg(ids.size())) != QMessageBox::Yes) {
        return;
    }
    attempt([&] {
        int withdrawn = 0;
        for (const qint64 id : ids) {
            // An invitation that could no longer be withdrawn is not counted, and the loop goes on
            // to the next.
            withdrawn += journal::Invitations::withdraw(reader_, id) ? 1 : 0;
        }
        showInvitations();
        // With 5 ids of which 4 were withdrawn, the second text is shown with "4 из 5"; it sends
        // the conductor to the list, which has just been filled anew.
        tell(withdrawn == ids.size()
                 ? QStringLiteral("Отозвано приглашений: %1.").arg(withdrawn)
                 : QStringLiteral("Отозвано приглашений: %1 из %2: остальные тем временем пройдены или отозваны, "
                                  "посмотрите их состояние в списке.")
                       .arg(withdrawn)
                       .arg(ids.size()));
    });
}

// Each text replaces the one before, so the last call in a step decides what is read.
void InvitationsDialog::tell(const QString& text) {
    note_->setText(text);
}

// Only a JournalError is caught; other exceptions pass through. The action stops where it threw,
// and what it did before that stays done.
void InvitationsDialog::attempt(const std::function<void()>& action) {
    try {
        action();
    } catch (const journal::JournalError& error) {
        tell(error.reason());
    }
}

} // namespace conductor
