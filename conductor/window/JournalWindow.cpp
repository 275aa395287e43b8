// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/JournalWindow.h"

#include "common/SettingsKeys.h"
#include "conductor/window/ActionSteps.h"
#include "conductor/window/ChangeActions.h"
#include "conductor/window/ColumnWidths.h"
#include "conductor/window/FilterBar.h"
#include "conductor/window/InvitationsDialog.h"
#include "conductor/window/NormsDialog.h"
#include "conductor/window/OpenJournal.h"
#include "conductor/window/OutputActions.h"
#include "conductor/window/ScreenRoom.h"
#include "conductor/window/SettingsDialog.h"
#include "conductor/window/TestFilterModel.h"
#include "conductor/window/TestTableModel.h"
#include "conductor/window/TrustDialog.h"
#include "journal/JournalError.h"
#include "journal/JournalLocation.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace conductor {

namespace {

// Shows one journal as a table of tests behind a filter, with menus that act on it. Rows go from
// OpenJournal into TestTableModel and through TestFilterModel to the view. openJournal puts a new
// journal in journal_ and hands it to changes_ and outputs_, which carry out many of the menu
// items; takeChanges later brings changed rows into the model. updateActions works out what can be
// used from the journal, the selection and the right to write, so it has to run after each of
// these changes.
QAction* makeAction(QWidget* owner, const QString& name, const QString& text, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(text, owner);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // Added to the window itself, the action answers its shortcut there apart from the menu that
    // also shows it.
    owner->addAction(action);
    return action;
}

} // namespace

// Starts without a journal: the model is empty, and the last calls put the counts and the actions
// in that state. The filter gets its model and the table its filter before the connections are
// made.
JournalWindow::JournalWindow(QWidget* parent)
    : QMainWindow(parent), model_(new TestTableModel(this)), filter_(new TestFilterModel(this)),
      table_(new QTableView(this)), filterBar_(new FilterBar(*filter_, this)), countLabel_(new QLabel(this)),
      readOnlyNote_(new QLabel(this)), auditNote_(new QLabel(this)),
      changes_(new ChangeActions(ActionSteps(*this), TestSelection(*table_, *model_), this)),
      outputs_(new OutputActions(ActionSteps(*this), TestSelection(*table_, *model_), this)) {
    setObjectName(QStringLiteral("journalWindow"));
    setWindowTitle(QStringLiteral("Журнал результатов"));
    filter_->setSourceModel(model_);

    table_->setObjectName(QStringLiteral("testTable"));
    table_->setAccessibleName(QStringLiteral("Тесты журнала"));
    // setModel gives the view a new selection model, so the connection to selectionModel() further
    // down has to come after it.
    table_->setModel(filter_);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Rows of one height: ten thousand rows are laid out without measuring any.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the font: with a font 16 pixels high each row gets 24.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Titles in bold over a selection would no longer fit their columns.
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setSectionsMovable(false);
    // Newest first, unless restoreLayout finds a stored order and sorts by that.
    table_->sortByColumn(TestTableModel::Date, Qt::DescendingOrder);

    countLabel_->setObjectName(QStringLiteral("countLabel"));
    countLabel_->setAccessibleName(QStringLiteral("Число тестов"));
    readOnlyNote_->setObjectName(QStringLiteral("readOnlyNote"));
    readOnlyNote_->setWordWrap(true);
    readOnlyNote_->hide();
    auditNote_->setObjectName(QStringLiteral("auditNote"));
    auditNote_->setWordWrap(true);
    auditNote_->setStyleSheet(QStringLiteral("color: #9c0006"));
    auditNote_->hide();
    // Permanent widgets are not covered by the passing texts of showMessage, so a warning stays
    // readable while a journal is being read. The two notes share the spare width; the count takes
    // only what it needs.
    statusBar()->addPermanentWidget(auditNote_, 1);
    statusBar()->addPermanentWidget(readOnlyNote_, 1);
    statusBar()->addPermanentWidget(countLabel_);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(filterBar_);
    layout->addWidget(table_, 1);
    setCentralWidget(central);
    createMenus();
    setTabOrder(filterBar_->lastField(), table_);

    // The team's tests are what a team report or a new name is for.
    connect(filterBar_, &FilterBar::teamChosen, table_, &QTableView::selectAll);
    connect(table_, &QAbstractItemView::activated, outputs_, &OutputActions::openCurrentTest);
    // Emptying or starting a selection turns the test actions off or on at once.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &JournalWindow::updateActions);
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &JournalWindow::showCount);
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, &JournalWindow::showCount);
    // The filter takes rows out before the table's model has let them go: the count is taken after both.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &JournalWindow::showCount);
    connect(filter_, &QAbstractItemModel::modelReset, this, &JournalWindow::showCount);
    connect(filter_, &QAbstractItemModel::layoutChanged, this, &JournalWindow::showCount);

    // Needs the header to have its columns, so it comes after setModel; a stored state could not
    // be applied to a header without them.
    restoreLayout();
    showCount();
    updateActions();
}

JournalWindow::~JournalWindow() = default;

void JournalWindow::setOpeningOptions(OpeningOptions options) {
    // The options are moved into opening_ first, so the choosers below are taken from there and no
    // longer from the parameter.
    opening_ = std::move(options);
    outputs_->setFiles(opening_.files);
    changes_->setFiles(opening_.files);
}

void JournalWindow::setReportActions(std::unique_ptr<ReportActions> reports) {
    outputs_->setReportActions(std::move(reports));
    updateActions();
}

// Makes the actions, puts them in menus, sorts them into the lists updateActions goes through, and
// connects them. Opening a journal, the settings, quitting, finding and going to the table are in
// none of the lists and so stay usable without a journal.
void JournalWindow::createMenus() {
    QMenu* journalMenu = menuBar()->addMenu(QStringLiteral("&Журнал"));
    QAction* open =
        makeAction(this, QStringLiteral("openJournalAction"), QStringLiteral("&Открыть журнал…"), QKeySequence::Open);
    QAction* refreshAction =
        makeAction(this, QStringLiteral("refreshAction"), QStringLiteral("О&бновить"), QKeySequence::Refresh);
    QAction* exportAction = makeAction(this, QStringLiteral("exportAction"), QStringLiteral("&Экспорт…"),
                                       QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* importAction = makeAction(this, QStringLiteral("importAction"), QStringLiteral("&Импорт тестов…"));
    QAction* passphrase =
        makeAction(this, QStringLiteral("changePassphraseAction"), QStringLiteral("Сменить &пароль…"));
    QAction* trust = makeAction(this, QStringLiteral("trustAction"), QStringLiteral("Журнал &действий и станции…"));
    QAction* norms = makeAction(this, QStringLiteral("normsAction"), QStringLiteral("Н&ормы…"));
    QAction* invitations = makeAction(this, QStringLiteral("invitationsAction"), QStringLiteral("П&риглашения…"));
    QAction* settings = makeAction(this, QStringLiteral("settingsAction"), QStringLiteral("&Настройки…"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* quit =
        makeAction(this, QStringLiteral("quitAction"), QStringLiteral("В&ыход"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QAction* statistics = makeAction(this, QStringLiteral("statisticsAction"), QStringLiteral("&Статистика…"),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    journalMenu->addActions({open, refreshAction, exportAction, importAction, statistics, norms, invitations});
    journalMenu->addSeparator();
    journalMenu->addActions({trust, passphrase, settings});
    journalMenu->addSeparator();
    journalMenu->addAction(quit);

    QMenu* testMenu = menuBar()->addMenu(QStringLiteral("&Тест"));
    QAction* openTest = makeAction(this, QStringLiteral("openTestAction"), QStringLiteral("&Открыть тест"));
    // Enter opens the test through the table's activation; the menu names the key.
    openTest->setText(QStringLiteral("&Открыть тест\tEnter"));
    QAction* report = makeAction(this, QStringLiteral("pdfReportAction"), QStringLiteral("Отчет в &PDF…"),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    QAction* print = makeAction(this, QStringLiteral("printAction"), QStringLiteral("&Печать…"), QKeySequence::Print);
    QAction* removeSurname = makeAction(this, QStringLiteral("removeSurnameAction"),
                                        QStringLiteral("Удалить &фамилию…"), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    QAction* remove =
        makeAction(this, QStringLiteral("deleteAction"), QStringLiteral("&Удалить тесты…"), QKeySequence::Delete);
    QAction* assign = makeAction(this, QStringLiteral("assignTeamAction"), QStringLiteral("Назначить &команду…"),
                                 QKeySequence(Qt::CTRL | Qt::Key_G));
    QAction* teamReport = makeAction(this, QStringLiteral("teamReportAction"), QStringLiteral("&Роли в команде…"),
                                     QKeySequence(Qt::CTRL | Qt::Key_T));
    testMenu->addActions({openTest, report, print});
    testMenu->addSeparator();
    testMenu->addActions({assign, teamReport});
    testMenu->addSeparator();
    testMenu->addActions({removeSurname, remove});

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&Вид"));
    QAction* find = makeAction(this, QStringLiteral("findAction"), QStringLiteral("&Найти"), QKeySequence::Find);
    QAction* table = makeAction(this, QStringLiteral("tableAction"), QStringLiteral("К &таблице"),
                                QKeySequence(Qt::CTRL | Qt::Key_L));
    viewMenu->addActions({find, table});

    journalActions_ = {refreshAction, exportAction, importAction, statistics, norms, invitations, trust, passphrase};
    // The one-test actions work on the current test of the selection.
    selectionActions_ = {removeSurname, remove, assign, teamReport, openTest, report, print};
    // Each of these is also in one of the two lists above, and has to be: updateActions enables an
    // action there and only takes it away here. A changing action put in this list alone would
    // never be enabled anew once it was off.
    changingActions_ = {importAction, passphrase, removeSurname, remove, assign};

    connect(open, &QAction::triggered, this, &JournalWindow::chooseJournal);
    connect(refreshAction, &QAction::triggered, this, &JournalWindow::refresh);
    connect(exportAction, &QAction::triggered, outputs_, &OutputActions::exportTests);
    connect(importAction, &QAction::triggered, changes_, &ChangeActions::importTests);
    connect(statistics, &QAction::triggered, outputs_, &OutputActions::openStatistics);
    connect(passphrase, &QAction::triggered, changes_, &ChangeActions::changePassphrase);
    connect(trust, &QAction::triggered, this, &JournalWindow::showTrust);
    connect(settings, &QAction::triggered, this, &JournalWindow::editSettings);
    connect(norms, &QAction::triggered, this, &JournalWindow::editNorms);
    connect(invitations, &QAction::triggered, this, &JournalWindow::editInvitations);
    // Quitting goes through close, so closeEvent saves the layout just as when the window is
    // closed by its frame.
    connect(quit, &QAction::triggered, this, &QWidget::close);
    connect(openTest, &QAction::triggered, outputs_, &OutputActions::openCurrentTest);
    connect(report, &QAction::triggered, outputs_, &OutputActions::reportCurrent);
    connect(print, &QAction::triggered, outputs_, &OutputActions::printCurrent);
    connect(assign, &QAction::triggered, changes_, &ChangeActions::assignTeam);
    connect(teamReport, &QAction::triggered, outputs_, &OutputActions::openTeamReport);
    connect(removeSurname, &QAction::triggered, changes_, &ChangeActions::removeSurnames);
    connect(remove, &QAction::triggered, changes_, &ChangeActions::deleteSelected);
    connect(find, &QAction::triggered, filterBar_, &FilterBar::find);
    connect(table, &QAction::triggered, this, &JournalWindow::goToTable);
}

// Moves the keyboard to the table and makes sure that a row is selected where there is one. An
// existing selection is left alone.
void JournalWindow::goToTable() {
    table_->setFocus(Qt::ShortcutFocusReason);
    // A row that is current is the one the test actions act on: it is selected too, so that they can.
    if (table_->selectionModel()->hasSelection() || filter_->rowCount() == 0) {
        return;
    }
    // Without a current row the first one is taken; it exists, since an empty table has returned
    // above.
    const QModelIndex current = table_->currentIndex().isValid() ? table_->currentIndex() : filter_->index(0, 0);
    // The Rows flag widens the selection from the one cell to its whole row, as a click would.
    table_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void JournalWindow::restoreLayout() {
    const QSettings stored = settings::conductor();
    // On a first start the stored bytes are empty and restoreGeometry returns false. The size is
    // then 1100 by 650, cut to the screen: with room for 1000 by 600 it becomes 1000 by 600.
    if (!restoreGeometry(stored.value(settings::WindowGeometryKey).toByteArray())) {
        resize(QSize(1100, 650).boundedTo(screenRoom(*this)));
    }
    QHeaderView* header = table_->horizontalHeader();
    if (header->restoreState(stored.value(settings::TableHeaderKey).toByteArray())) {
        // Sorts by the column and direction the header brought back, so that the arrow and the
        // order of the rows agree.
        table_->sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
    } else {
        fitColumns();
    }
}

// Used when no header state could be restored. Hands fittedColumnWidths the wish of each column,
// the width its title asks for and the room there is, then sets what comes back, in the same
// column order.
void JournalWindow::fitColumns() {
    // One width for each column, in the order of the model. They add up to 1415, more than the
    // 1100 a new window gets, which is why they are fitted and not simply set. A column added to
    // the model needs its width here: C++ fills a missing one with 0 and says nothing.
    constexpr int Preferred[TestTableModel::ColumnCount] = {90, 70, 95, 120, 90, 110, 100, 180, 120, 80, 100, 260};
    QHeaderView* header = table_->horizontalHeader();
    std::vector<ColumnWidth> columns;
    for (int column = 0; column < TestTableModel::ColumnCount; ++column) {
        columns.push_back({Preferred[column], header->sectionSizeHint(column)});
    }
    // The window's width less the frames, the margins and a vertical scroll bar.
    const int room = width() - 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin) - 2 * table_->frameWidth() -
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const std::vector<int> widths = fittedColumnWidths(columns, room);
    for (int column = 0; column < TestTableModel::ColumnCount; ++column) {
        table_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    }
}

// Writes under the two keys restoreLayout reads, so a key changed in one has to change in the
// other.
void JournalWindow::saveLayout() const {
    QSettings stored = settings::conductor();
    stored.setValue(settings::WindowGeometryKey, saveGeometry());
    stored.setValue(settings::TableHeaderKey, table_->horizontalHeader()->saveState());
}

void JournalWindow::closeEvent(QCloseEvent* event) {
    saveLayout();
    event->accept();
}

// Returns true once the window shows the new journal. Until readAll has come through, the new one
// is held in a local, and each failure returns false with journal_ still the earlier one.
bool JournalWindow::openJournal(const journal::JournalLocation& location) {
    // The count of wrong passphrases is the window's, so it goes on from one attempt at opening to
    // the next.
    std::optional<OpenedJournal> opened = openJournalWithConductor(this, location, opening_, passphraseTries_);
    if (!opened) {
        // With a journal already open nothing is said, since the window simply goes on with that
        // one.
        if (!journal_) {
            statusBar()->showMessage(
                QStringLiteral("Журнал не открыт. Откройте его: Журнал → Открыть журнал… (Ctrl+O)."));
        }
        return false;
    }
    // Read before the window takes it: a journal that cannot be read leaves the window on the one it showed.
    auto journal = std::make_unique<OpenJournal>(opened->location, std::move(opened->reader));
    statusBar()->showMessage(
        QStringLiteral("Читаются и проверяются тесты журнала %1…").arg(journal->location().shown()));
    try {
        // Lives in the try block only, so it is gone before the handler shows the failure.
        const BusyCursor busy;
        journal->readAll(*model_);
    } catch (const journal::JournalError& error) {
        statusBar()->clearMessage();
        ActionSteps(*this).fail(QStringLiteral("Журнал %1 не прочитан").arg(journal->location().shown()),
                                error.reason());
        return false;
    }
    journal_ = std::move(journal);
    // Both are handed plain pointers, and the assignment above has let the earlier journal go, so
    // they need the new one before another action can run.
    changes_->setJournal(journal_.get());
    outputs_->setJournal(journal_.get());
    // Connected anew for each journal, since connections end with the object that sends.
    connect(journal_.get(), &OpenJournal::changesRead, this, &JournalWindow::takeChanges);
    // A station writing the journal is waited for; what remains is said in the status bar, not in a box that
    // would stop the conductor at every change.
    connect(journal_.get(), &OpenJournal::readFailed, this, [this](const QString& reason) {
        statusBar()->showMessage(QStringLiteral("Журнал не прочитан: %1").arg(reason));
    });
    // Connected before checkAudit is called, so that the answer to this first check is not missed.
    connect(journal_.get(), &OpenJournal::auditChecked, this, &JournalWindow::showAuditProblem);
    try {
        journal_->checkAudit();
    } catch (const journal::JournalError& error) {
        // A check that could not be made is shown in the same note as one that failed, and the
        // journal stays open.
        showAuditProblem(error.reason());
    }
    // Set for every journal, also one that can be changed; updateActions decides whether the note
    // is seen.
    readOnlyNote_->setText(QStringLiteral("Только чтение: %1. Удалять тесты и фамилии, назначать команды и менять "
                                          "пароль нельзя; для изменений откройте журнал с правом записи.")
                               .arg(journal_->readOnlyReason()));
    setWindowTitle(QStringLiteral("Журнал результатов — %1").arg(journal_->location().shown()));
    statusBar()->clearMessage();
    table_->clearSelection();
    // Taken from the model after readAll has filled it, so the list offers the teams of the new
    // journal.
    filterBar_->showTeams(model_->teamNames());
    updateActions();
    return true;
}

// The chooser starts from the open journal or, without one, from the place resolveJournalLocation
// gives. The result of openJournal is not needed here, as it tells the conductor of a failure
// itself.
void JournalWindow::chooseJournal() {
    const QString chosen =
        opening_.files.journalFile(this, (journal_ ? journal_->location() : journal::resolveJournalLocation()).text());
    if (!chosen.isEmpty()) {
        openJournal(chosen);
    }
}

// Empty when no journal is open.
QString JournalWindow::journalLocation() const {
    return journal_ ? journal_->location().text() : QString();
}

// Shows nothing itself: what was read or went wrong reaches the window through the signals
// connected in openJournal.
void JournalWindow::refresh() {
    if (journal_) {
        journal_->readAgain();
    }
}

void JournalWindow::takeChanges(journal::TestChanges changes) {
    // Nothing changed means no work on the model, the team list or the actions.
    if (changes.empty()) {
        return;
    }
    // The rows change in place: the selection, the current row and the place in the table stay where they were.
    model_->applyChanges(std::move(changes));
    // After the model, because the names come from its rows: a change may bring a team or take the
    // last test of one away.
    filterBar_->showTeams(model_->teamNames());
    // Deleted rows may have taken the selection with them, and the test actions go off with it.
    updateActions();
}

// Tests that failed the check are counted over the whole model, so a filter cannot hide that there
// are some. With 10 tests, 3 of them shown and 2 failed, the label reads "Показано: 3 из 10; не
// прошли проверку: 2". Each call walks all rows of the model.
void JournalWindow::showCount() {
    QString text = QStringLiteral("Показано: %1 из %2").arg(filter_->rowCount()).arg(model_->rowCount());
    int failed = 0;
    for (int row = 0; row < model_->rowCount(); ++row) {
        failed += model_->row(row).problem.isEmpty() ? 0 : 1;
    }
    if (failed > 0) {
        text += QStringLiteral("; не прошли проверку: %1").arg(failed);
    }
    countLabel_->setText(text);
}

// The order of the loops matters: the first two switch actions on or off by journal and selection,
// the third only takes away. In a read-only journal with a row selected, importing is enabled by
// the first loop and disabled by the third, while printing stays on.
void JournalWindow::updateActions() {
    const bool open = journal_ != nullptr;
    const bool selected = open && table_->selectionModel()->hasSelection();
    for (QAction* action : journalActions_) {
        action->setEnabled(open);
    }
    for (QAction* action : selectionActions_) {
        action->setEnabled(selected);
    }
    const bool changeable = open && !journal_->readOnly();
    for (QAction* action : changingActions_) {
        // The action's present state is part of the condition, so a deleting action without a
        // selection stays off in a journal that can be changed.
        action->setEnabled(action->isEnabled() && changeable);
    }
    readOnlyNote_->setVisible(open && !changeable);
}

// The menu item is off without a journal; the test keeps the pointer from being followed should
// the call come another way.
void JournalWindow::showTrust() {
    if (journal_) {
        TrustDialog(*journal_, ActionSteps(*this), this).exec();
    }
}

// Serves both outcomes of a check: an empty problem hides the note, another shows it. The tooltip
// repeats the problem by itself, for when the status bar is too narrow for the whole text.
void JournalWindow::showAuditProblem(const QString& problem) {
    auditNote_->setText(QStringLiteral("Журнал действий не прошел проверку: %1. Подробности: Журнал → Журнал "
                                       "действий и станции.")
                            .arg(problem));
    auditNote_->setToolTip(problem);
    auditNote_->setVisible(!problem.isEmpty());
}

// Leaves the open journal as it is; only the new place for the stations is told, for 8 seconds.
void JournalWindow::editSettings() {
    SettingsDialog dialog(opening_.files, this);
    if (dialog.exec() == QDialog::Accepted) {
        statusBar()->showMessage(QStringLiteral("Станции этого компьютера пишут теперь в %1")
                                     .arg(QDir::toNativeSeparators(dialog.savedLocation())),
                                 8000);
    }
}

void JournalWindow::editNorms() {
    if (!journal_) {
        return;
    }
    // The dialog works on the reader of the open journal and gets the team names as they are now,
    // so it does not follow changes to them while it is open.
    NormsDialog dialog(journal_->reader(), opening_.files, model_->teamNames(), this);
    dialog.exec();
    // Its changes are the audit's: remembered as every other change's.
    journal_->checkAudit();
}

void JournalWindow::editInvitations() {
    if (!journal_) {
        return;
    }
    // The temporary dialog lives to the end of this statement, which is until exec returns, so the
    // check below comes after the conductor has closed it.
    InvitationsDialog(journal_->reader(), opening_.files, this).exec();
    // Making and withdrawing are the audit's: remembered as every other change's.
    journal_->checkAudit();
}

} // namespace conductor
