// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/JournalWindow.h"

#include "conductor/core/CountTexts.h"
#include "conductor/core/OutputFile.h"
#include "conductor/core/TeamChoice.h"
#include "conductor/window/ColumnWidths.h"
#include "conductor/window/NewPassphraseDialog.h"
#include "conductor/window/ReportActions.h"
#include "conductor/window/ScreenRoom.h"
#include "conductor/window/SettingsDialog.h"
#include "conductor/window/TeamView.h"
#include "conductor/window/TestFilterModel.h"
#include "conductor/window/TestListUpdates.h"
#include "conductor/window/TestTableModel.h"
#include "conductor/window/TestView.h"
#include "journal/JournalError.h"
#include "journal/JournalLocation.h"
#include "journal/JournalMaintenance.h"
#include "journal/TeamNames.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace conductor {

namespace {

QSettings windowSettings() {
    return QSettings(QStringLiteral("VELT"), QStringLiteral("VELTJournal"));
}

// While the cursor is busy: the key derivations and the journal's transactions take a moment.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A test begun today and not finished may still be going on at a station: deleting it loses what was answered.
QString stillRunningNote(const std::vector<journal::StoredTest>& tests) {
    QStringList codes;
    for (const journal::StoredTest& test : tests) {
        if (!test.complete && test.startedAt.date() == QDate::currentDate()) {
            codes.append(QStringLiteral("«%1»").arg(test.code));
        }
    }
    if (codes.isEmpty()) {
        return {};
    }
    return QStringLiteral("\n\nНе завершены и начаты сегодня: %1. Возможно, станция еще проводит тест; удаленный, он "
                          "пропадет вместе с уже записанными ответами.")
        .arg(codes.join(QStringLiteral(", ")));
}

QAction* makeAction(QWidget* owner, const QString& name, const QString& text, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(text, owner);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    owner->addAction(action);
    return action;
}

} // namespace

JournalWindow::JournalWindow(QWidget* parent)
    : QMainWindow(parent), reports_(std::make_unique<JournalReportActions>()), model_(new TestTableModel(this)),
      filter_(new TestFilterModel(this)), table_(new QTableView(this)), filterField_(new QLineEdit(this)),
      dateRangeBox_(new QCheckBox(QStringLiteral("&Период:"), this)), fromDate_(new QDateEdit(this)),
      toDate_(new QDateEdit(this)), completenessBox_(new QComboBox(this)), teamBox_(new QComboBox(this)),
      countLabel_(new QLabel(this)), readOnlyNote_(new QLabel(this)) {
    setObjectName(QStringLiteral("journalWindow"));
    setWindowTitle(QStringLiteral("Журнал результатов"));
    filter_->setSourceModel(model_);

    table_->setObjectName(QStringLiteral("testTable"));
    table_->setAccessibleName(QStringLiteral("Тесты журнала"));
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
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Titles in bold over a selection would no longer fit their columns.
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setSectionsMovable(false);
    table_->sortByColumn(TestTableModel::Date, Qt::DescendingOrder);

    countLabel_->setObjectName(QStringLiteral("countLabel"));
    countLabel_->setAccessibleName(QStringLiteral("Число тестов"));
    readOnlyNote_->setObjectName(QStringLiteral("readOnlyNote"));
    readOnlyNote_->setWordWrap(true);
    readOnlyNote_->hide();
    statusBar()->addPermanentWidget(readOnlyNote_, 1);
    statusBar()->addPermanentWidget(countLabel_);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(createFilterBar());
    layout->addWidget(table_, 1);
    setCentralWidget(central);
    createMenus();
    setTabOrder(filterField_, dateRangeBox_);
    setTabOrder(dateRangeBox_, fromDate_);
    setTabOrder(fromDate_, toDate_);
    setTabOrder(toDate_, completenessBox_);
    setTabOrder(completenessBox_, teamBox_);
    setTabOrder(teamBox_, table_);

    connect(table_, &QAbstractItemView::activated, this, &JournalWindow::openCurrentTest);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &JournalWindow::updateActions);
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &JournalWindow::showCount);
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, &JournalWindow::showCount);
    // The filter takes rows out before the table's model has let them go: the count is taken after both.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &JournalWindow::showCount);
    connect(filter_, &QAbstractItemModel::modelReset, this, &JournalWindow::showCount);
    connect(filter_, &QAbstractItemModel::layoutChanged, this, &JournalWindow::showCount);

    restoreLayout();
    showCount();
    updateActions();
}

JournalWindow::~JournalWindow() = default;

void JournalWindow::setOpeningOptions(OpeningOptions options) {
    opening_ = std::move(options);
}

void JournalWindow::setReportActions(std::unique_ptr<ReportActions> reports) {
    reports_ = std::move(reports);
    updateActions();
}

QWidget* JournalWindow::createFilterBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* findLabel = new QLabel(QStringLiteral("&Найти:"), bar);
    findLabel->setBuddy(filterField_);
    filterField_->setObjectName(QStringLiteral("filterField"));
    filterField_->setAccessibleName(QStringLiteral("Найти по коду или фамилии"));
    filterField_->setPlaceholderText(QStringLiteral("код или фамилия"));
    filterField_->setClearButtonEnabled(true);
    dateRangeBox_->setObjectName(QStringLiteral("dateRangeBox"));
    dateRangeBox_->setAccessibleName(QStringLiteral("Только тесты за период"));
    const QDate today = QDate::currentDate();
    for (QDateEdit* edit : {fromDate_, toDate_}) {
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
        edit->setDate(today);
    }
    fromDate_->setDate(today.addMonths(-1));
    fromDate_->setObjectName(QStringLiteral("fromDate"));
    fromDate_->setAccessibleName(QStringLiteral("Период с"));
    toDate_->setObjectName(QStringLiteral("toDate"));
    toDate_->setAccessibleName(QStringLiteral("Период по"));
    auto* dash = new QLabel(QStringLiteral("—"), bar);
    completenessBox_->setObjectName(QStringLiteral("completenessBox"));
    completenessBox_->setAccessibleName(QStringLiteral("Какие тесты показать"));
    completenessBox_->addItem(QStringLiteral("Все тесты"));
    completenessBox_->addItem(QStringLiteral("Завершенные"));
    completenessBox_->addItem(QStringLiteral("Незавершенные"));
    row->addWidget(findLabel);
    row->addWidget(filterField_, 1);
    row->addWidget(dateRangeBox_);
    row->addWidget(fromDate_);
    row->addWidget(dash);
    row->addWidget(toDate_);
    row->addWidget(completenessBox_);
    teamBox_->setObjectName(QStringLiteral("teamBox"));
    teamBox_->setAccessibleName(QStringLiteral("Тесты команды"));
    teamBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    teamBox_->addItem(QStringLiteral("Все команды"));
    row->addWidget(teamBox_);

    connect(filterField_, &QLineEdit::textChanged, this, &JournalWindow::filterChanged);
    connect(dateRangeBox_, &QCheckBox::toggled, this, [this](bool on) {
        fromDate_->setEnabled(on);
        toDate_->setEnabled(on);
        filterChanged();
    });
    connect(fromDate_, &QDateEdit::dateChanged, this, &JournalWindow::filterChanged);
    connect(toDate_, &QDateEdit::dateChanged, this, &JournalWindow::filterChanged);
    connect(completenessBox_, &QComboBox::currentIndexChanged, this, &JournalWindow::filterChanged);
    connect(teamBox_, &QComboBox::activated, this, &JournalWindow::teamChosen);
    return bar;
}

void JournalWindow::createMenus() {
    QMenu* journalMenu = menuBar()->addMenu(QStringLiteral("&Журнал"));
    QAction* open =
        makeAction(this, QStringLiteral("openJournalAction"), QStringLiteral("&Открыть журнал…"), QKeySequence::Open);
    QAction* refreshAction =
        makeAction(this, QStringLiteral("refreshAction"), QStringLiteral("О&бновить"), QKeySequence::Refresh);
    QAction* exportAction = makeAction(this, QStringLiteral("exportAction"), QStringLiteral("&Экспорт…"),
                                       QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* passphrase =
        makeAction(this, QStringLiteral("changePassphraseAction"), QStringLiteral("Сменить &пароль…"));
    QAction* settings = makeAction(this, QStringLiteral("settingsAction"), QStringLiteral("&Настройки…"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* quit =
        makeAction(this, QStringLiteral("quitAction"), QStringLiteral("В&ыход"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    journalMenu->addActions({open, refreshAction, exportAction});
    journalMenu->addSeparator();
    journalMenu->addActions({passphrase, settings});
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

    journalActions_ = {refreshAction, exportAction, passphrase};
    // The one-test actions work on the current test of the selection.
    selectionActions_ = {removeSurname, remove, assign, teamReport, openTest, report, print};
    changingActions_ = {passphrase, removeSurname, remove, assign};

    connect(open, &QAction::triggered, this, &JournalWindow::chooseJournal);
    connect(refreshAction, &QAction::triggered, this, &JournalWindow::refresh);
    connect(exportAction, &QAction::triggered, this, &JournalWindow::exportTests);
    connect(passphrase, &QAction::triggered, this, &JournalWindow::changePassphrase);
    connect(settings, &QAction::triggered, this, &JournalWindow::editSettings);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    connect(openTest, &QAction::triggered, this, &JournalWindow::openCurrentTest);
    connect(report, &QAction::triggered, this, &JournalWindow::reportCurrent);
    connect(print, &QAction::triggered, this, &JournalWindow::printCurrent);
    connect(assign, &QAction::triggered, this, &JournalWindow::assignTeam);
    connect(teamReport, &QAction::triggered, this, &JournalWindow::openTeamReport);
    connect(removeSurname, &QAction::triggered, this, &JournalWindow::removeSurnames);
    connect(remove, &QAction::triggered, this, &JournalWindow::deleteSelected);
    connect(find, &QAction::triggered, this, [this] {
        filterField_->setFocus(Qt::ShortcutFocusReason);
        filterField_->selectAll();
    });
    connect(table, &QAction::triggered, this, &JournalWindow::goToTable);
}

void JournalWindow::goToTable() {
    table_->setFocus(Qt::ShortcutFocusReason);
    // A row that is current is the one the test actions act on: it is selected too, so that they can.
    if (table_->selectionModel()->hasSelection() || filter_->rowCount() == 0) {
        return;
    }
    const QModelIndex current = table_->currentIndex().isValid() ? table_->currentIndex() : filter_->index(0, 0);
    table_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void JournalWindow::restoreLayout() {
    const QSettings settings = windowSettings();
    if (!restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray())) {
        resize(QSize(1100, 650).boundedTo(screenRoom(*this)));
    }
    QHeaderView* header = table_->horizontalHeader();
    if (header->restoreState(settings.value(QStringLiteral("window/tableHeader")).toByteArray())) {
        table_->sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
    } else {
        fitColumns();
    }
}

void JournalWindow::fitColumns() {
    constexpr int Preferred[TestTableModel::ColumnCount] = {90, 70, 95, 120, 90, 180, 120, 80, 260};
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

void JournalWindow::saveLayout() const {
    QSettings settings = windowSettings();
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("window/tableHeader"), table_->horizontalHeader()->saveState());
}

void JournalWindow::closeEvent(QCloseEvent* event) {
    saveLayout();
    event->accept();
}

bool JournalWindow::openJournal(const QString& path) {
    std::optional<OpenedJournal> opened = openJournalWithConductor(this, path, opening_, passphraseTries_);
    if (!opened) {
        if (!reader_) {
            statusBar()->showMessage(
                QStringLiteral("Журнал не открыт. Откройте его: Журнал → Открыть журнал… (Ctrl+O)."));
        }
        return false;
    }
    // Read before the window takes it: a journal that cannot be read leaves the window on the one it showed.
    journal::TestMarks marks;
    const std::optional<QString> unread = readTests(*opened->reader, marks);
    if (unread) {
        showFailure(QStringLiteral("Журнал %1 не прочитан").arg(QDir::toNativeSeparators(opened->path)), *unread);
        return false;
    }
    updates_.reset();
    path_ = opened->path;
    reader_ = std::move(opened->reader);
    marks_ = std::move(marks);
    readOnlyNote_->setText(QStringLiteral("Только чтение: %1. Удалять тесты и фамилии, назначать команды и менять "
                                          "пароль нельзя; для изменений откройте журнал с правом записи.")
                               .arg(reader_->readOnlyReason()));
    setWindowTitle(QStringLiteral("Журнал результатов — %1").arg(QDir::toNativeSeparators(path_)));
    statusBar()->clearMessage();
    table_->clearSelection();
    showTeams();
    updateActions();
    watchJournal();
    return true;
}

void JournalWindow::chooseJournal() {
    const QString chosen =
        opening_.files.journalFile(this, path_.isEmpty() ? journal::resolveJournalLocation() : path_);
    if (!chosen.isEmpty()) {
        openJournal(chosen);
    }
}

void JournalWindow::refresh() {
    if (!reader_) {
        return;
    }
    try {
        takeChanges(reader_->changesSince(marks_));
    } catch (const journal::JournalError& error) {
        statusBar()->showMessage(QStringLiteral("Журнал не прочитан: %1").arg(error.reason()));
    }
}

void JournalWindow::watchJournal() {
    updates_ = std::make_unique<TestListUpdates>(*reader_, marks_);
    connect(updates_.get(), &TestListUpdates::changesRead, this, &JournalWindow::takeChanges);
    // A station writing the journal is waited for; what remains is said in the status bar, not in a box that
    // would stop the conductor at every change.
    connect(updates_.get(), &TestListUpdates::readFailed, this, [this](const QString& reason) {
        statusBar()->showMessage(QStringLiteral("Журнал не прочитан: %1").arg(reason));
    });
}

void JournalWindow::takeChanges(journal::TestChanges changes) {
    if (changes.empty()) {
        return;
    }
    // The rows change in place: the selection, the current row and the place in the table stay where they were.
    model_->applyChanges(std::move(changes));
    showTeams();
    updateActions();
}

std::optional<QString> JournalWindow::readTests(journal::JournalReader& reader, journal::TestMarks& marks) {
    try {
        // The marks of what is shown: a test changed meanwhile is read again at the next change.
        marks = model_->readTests(reader);
        return std::nullopt;
    } catch (const journal::JournalError& error) {
        return error.reason();
    }
}

void JournalWindow::showTeams() {
    const QString chosen = teamBox_->currentIndex() > 0 ? teamBox_->currentText() : QString();
    const QSignalBlocker quiet(teamBox_);
    teamBox_->clear();
    teamBox_->addItem(QStringLiteral("Все команды"));
    teamBox_->addItems(model_->teamNames());
    const int found = chosen.isEmpty() ? 0 : teamBox_->findText(chosen);
    teamBox_->setCurrentIndex(std::max(found, 0));
    if (found < 0) {
        filterChanged();
    }
}

void JournalWindow::teamChosen() {
    filterChanged();
    if (teamBox_->currentIndex() > 0) {
        // The team's tests are what a team report or a new name is for.
        table_->selectAll();
    }
}

void JournalWindow::filterChanged() {
    filter_->setText(filterField_->text().trimmed());
    if (dateRangeBox_->isChecked()) {
        filter_->setDateRange(fromDate_->date(), toDate_->date());
    } else {
        filter_->setDateRange(std::nullopt, std::nullopt);
    }
    filter_->setCompleteness(static_cast<TestFilterModel::Completeness>(completenessBox_->currentIndex()));
    filter_->setTeam(teamBox_->currentIndex() > 0 ? std::optional<QString>(teamBox_->currentText()) : std::nullopt);
}

void JournalWindow::showCount() {
    countLabel_->setText(QStringLiteral("Показано: %1 из %2").arg(filter_->rowCount()).arg(model_->rowCount()));
}

QStringList JournalWindow::selectedIds() const {
    QStringList ids;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        ids.append(index.data(TestTableModel::IdRole).toString());
    }
    return ids;
}

std::vector<journal::StoredTest> JournalWindow::selectedTests() const {
    std::vector<journal::StoredTest> tests;
    for (const QString& id : selectedIds()) {
        if (const int row = model_->rowOf(id); row >= 0) {
            tests.push_back(model_->test(row));
        }
    }
    // In the journal's order, oldest first, as the team's members are listed.
    std::sort(tests.begin(), tests.end(), [](const journal::StoredTest& a, const journal::StoredTest& b) {
        return std::tie(a.startedAt, a.id) < std::tie(b.startedAt, b.id);
    });
    return tests;
}

QString JournalWindow::currentId() const {
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? current.data(TestTableModel::IdRole).toString() : QString();
}

void JournalWindow::selectIds(const QStringList& ids, const QString& current) {
    if (ids.isEmpty() && current.isEmpty()) {
        return;
    }
    const QSet<QString> wanted(ids.begin(), ids.end());
    QItemSelection selection;
    QModelIndex currentIndex;
    for (int row = 0; row < filter_->rowCount(); ++row) {
        const QModelIndex index = filter_->index(row, 0);
        const QString id = index.data(TestTableModel::IdRole).toString();
        if (wanted.contains(id)) {
            selection.select(index, filter_->index(row, TestTableModel::ColumnCount - 1));
        }
        if (id == current) {
            currentIndex = index;
        }
    }
    if (currentIndex.isValid()) {
        table_->selectionModel()->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
    }
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void JournalWindow::updateActions() {
    const bool open = reader_ != nullptr;
    const bool selected = open && table_->selectionModel()->hasSelection();
    for (QAction* action : journalActions_) {
        action->setEnabled(open);
    }
    for (QAction* action : selectionActions_) {
        action->setEnabled(selected);
    }
    const bool changeable = open && !reader_->readOnly();
    for (QAction* action : changingActions_) {
        action->setEnabled(action->isEnabled() && changeable);
    }
    readOnlyNote_->setVisible(open && !changeable);
}

std::optional<journal::StoredTest> JournalWindow::currentTestWithTopics() {
    const QString id = currentId();
    if (!reader_ || id.isEmpty()) {
        return std::nullopt;
    }
    try {
        std::optional<journal::StoredTest> test = reader_->test(id);
        if (!test) {
            statusBar()->showMessage(QStringLiteral("Этого теста в журнале уже нет."), 5000);
            refresh();
        }
        return test;
    } catch (const journal::JournalError& error) {
        showFailure(QStringLiteral("Тест не прочитан"), error.reason());
        return std::nullopt;
    }
}

void JournalWindow::openCurrentTest() {
    std::optional<journal::StoredTest> test = currentTestWithTopics();
    if (!test) {
        return;
    }
    TestView view(std::move(*test), *reports_, opening_.files, this);
    view.exec();
}

void JournalWindow::reportCurrent() {
    std::optional<journal::StoredTest> test = currentTestWithTopics();
    if (!test) {
        return;
    }
    const QString fileName =
        opening_.files.saveFile(this, QStringLiteral("Отчет в PDF"),
                                QDir::home().filePath(QStringLiteral("%1 Тест Белбина.pdf").arg(test->code).trimmed()),
                                QStringLiteral("PDF (*.pdf)"), nullptr);
    if (fileName.isEmpty()) {
        return;
    }
    try {
        const BusyCursor busy;
        reports_->savePdfReport(*test, fileName);
        statusBar()->showMessage(QStringLiteral("Отчет записан: %1").arg(QDir::toNativeSeparators(fileName)), 8000);
    } catch (const journal::JournalError& error) {
        showFailure(QStringLiteral("Отчет не записан"), error.reason());
    }
}

void JournalWindow::printCurrent() {
    std::optional<journal::StoredTest> test = currentTestWithTopics();
    if (!test) {
        return;
    }
    try {
        reports_->print(*test, this);
    } catch (const journal::JournalError& error) {
        showFailure(QStringLiteral("Отчет не напечатан"), error.reason());
    }
}

void JournalWindow::exportTests() {
    if (!reader_) {
        return;
    }
    // The selected tests when several are selected, otherwise all the table shows.
    QStringList ids = selectedIds();
    const bool selection = ids.size() > 1;
    if (!selection) {
        ids.clear();
        for (int row = 0; row < filter_->rowCount(); ++row) {
            ids.append(filter_->index(row, 0).data(TestTableModel::IdRole).toString());
        }
    }
    const std::vector<ExportFormat> formats = reports_->exportFormats();
    QStringList filters;
    for (const ExportFormat format : formats) {
        filters.append(exportFilter(format));
    }
    QString chosenFilter = filters.value(0);
    const QString title = selection ? QStringLiteral("Экспорт выбранных тестов (%1)").arg(ids.size())
                                    : QStringLiteral("Экспорт показанных тестов (%1)").arg(ids.size());
    QString fileName = opening_.files.saveFile(this, title, QDir::home().filePath(QStringLiteral("Тесты Белбина.csv")),
                                               filters.join(QStringLiteral(";;")), &chosenFilter);
    if (fileName.isEmpty()) {
        return;
    }
    const auto chosen = static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(chosenFilter)));
    ExportFormat format = formats.at(std::min(chosen, formats.size() - 1));
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += exportSuffix(format);
    }
    if (const QString refusal = journalFileRefusal(fileName, path_); !refusal.isEmpty()) {
        showFailure(QStringLiteral("Экспорт не записан"), refusal);
        return;
    }
    // The extension typed decides; a filter left on another format is asked about, not obeyed silently.
    const ExportFormat named = exportFormatOfName(fileName, format);
    if (named != format) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Формат экспорта"),
            QStringLiteral("Имя файла оканчивается на %1, а выбран формат «%2». Записать файл в формате «%3»?")
                .arg(exportSuffix(named), exportFormatName(format), exportFormatName(named)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            return;
        }
        format = named;
    }
    try {
        const BusyCursor busy;
        const QSet<QString> wanted(ids.begin(), ids.end());
        std::vector<journal::StoredTest> tests = reader_->tests({}, true);
        std::erase_if(tests, [&](const journal::StoredTest& test) { return !wanted.contains(test.id); });
        if (!reports_->exportTests(tests, format, fileName, this)) {
            return;
        }
        statusBar()->showMessage(
            QStringLiteral("Записано: %1")
                .arg(QString::fromStdString(countText(static_cast<int>(tests.size()), TestsNominative))),
            5000);
    } catch (const journal::JournalError& error) {
        showFailure(QStringLiteral("Экспорт не записан"), error.reason());
    }
}

void JournalWindow::assignTeam() {
    const QStringList ids = selectedIds();
    if (!reader_ || ids.isEmpty()) {
        return;
    }
    QSet<QString> teams;
    for (const QString& id : ids) {
        if (const int row = model_->rowOf(id); row >= 0) {
            teams.insert(model_->team(row));
        }
    }
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("teamNameDialog"));
    dialog.setWindowTitle(QStringLiteral("Назначить команду"));
    dialog.setLabelText(QStringLiteral("Команда для %1 (пустое название убирает тесты из команды):")
                            .arg(QString::fromStdString(countText(static_cast<int>(ids.size()), TestsGenitive))));
    dialog.setComboBoxItems(model_->teamNames());
    dialog.setComboBoxEditable(true);
    dialog.setTextValue(teams.size() == 1 ? *teams.begin() : QString());
    dialog.setOkButtonText(QStringLiteral("Назначить"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    try {
        const BusyCursor busy;
        journal::TeamNames::assign(*reader_, ids, dialog.textValue());
        const QString name = dialog.textValue().simplified();
        statusBar()->showMessage(name.isEmpty() ? QStringLiteral("Тесты убраны из команды.")
                                                : QStringLiteral("Команда «%1» назначена.").arg(name),
                                 5000);
    } catch (const journal::JournalError& error) {
        showFailure(QStringLiteral("Команда не назначена"), error.reason());
    }
    refresh();
}

void JournalWindow::openTeamReport() {
    const std::vector<journal::StoredTest> tests = selectedTests();
    if (tests.empty()) {
        return;
    }
    // The team's name when every selected test was given the same one.
    QSet<QString> names;
    for (const journal::StoredTest& test : tests) {
        names.insert(model_->team(model_->rowOf(test.id)));
    }
    const QString teamName = names.size() == 1 ? *names.begin() : QString();
    // A code with only incomplete tests has no roles to show: the team is reported without it, and says so.
    std::vector<std::string> codes = codesOf(tests);
    QStringList leftOut;
    std::erase_if(codes, [&](const std::string& code) {
        const bool complete = std::any_of(tests.begin(), tests.end(), [&](const journal::StoredTest& test) {
            return test.complete && test.code.toStdString() == code;
        });
        if (!complete) {
            leftOut.append(QStringLiteral("«%1»").arg(QString::fromStdString(code)));
        }
        return !complete;
    });
    const QString note =
        leftOut.isEmpty()
            ? QString()
            : QStringLiteral("Без завершенного теста и потому не в отчете: %1").arg(leftOut.join(QStringLiteral(", ")));
    try {
        Team team = teamOf(tests, codes);
        TeamView view(std::move(team), teamName, note, *reports_, opening_.files, this);
        view.exec();
    } catch (const TeamProblem& problem) {
        showFailure(QStringLiteral("Отчет о команде не составлен"),
                    note.isEmpty() ? problem.message() : QStringLiteral("%1. %2").arg(problem.message(), note));
    }
}

void JournalWindow::deleteSelected() {
    const QStringList ids = selectedIds();
    if (ids.isEmpty()) {
        return;
    }
    const auto answer = QMessageBox::question(this, QStringLiteral("Удаление тестов"),
                                              QString::fromStdString(deletionQuestion(static_cast<int>(ids.size()))) +
                                                  stillRunningNote(selectedTests()),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        return;
    }
    try {
        const BusyCursor busy;
        const int deleted = journal::deleteTests(path_, ids);
        statusBar()->showMessage(
            QStringLiteral("Удалено: %1").arg(QString::fromStdString(countText(deleted, TestsNominative))), 5000);
    } catch (const journal::JournalError& error) {
        showFailure(QStringLiteral("Тесты не удалены"), error.reason());
    }
    refresh();
}

void JournalWindow::removeSurnames() {
    const QStringList ids = selectedIds();
    if (ids.isEmpty()) {
        return;
    }
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Удаление фамилии"),
                              QString::fromStdString(surnameRemovalQuestion(static_cast<int>(ids.size()))),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        return;
    }
    try {
        const BusyCursor busy;
        journal::removeSurnames(path_, ids);
    } catch (const journal::JournalError& error) {
        showFailure(QStringLiteral("Фамилия не удалена"), error.reason());
    }
    refresh();
}

void JournalWindow::changePassphrase() {
    if (!reader_) {
        return;
    }
    const auto change = [this](const QByteArray& current, const QByteArray& replacement, QString& failure) {
        try {
            const BusyCursor busy;
            journal::changePassphrase(path_, current, replacement);
            return NewPassphraseDialog::Outcome::Changed;
        } catch (const journal::JournalError& error) {
            if (error.kind() == journal::JournalError::Kind::WrongPassphrase) {
                return NewPassphraseDialog::Outcome::WrongCurrent;
            }
            failure = error.reason();
            return NewPassphraseDialog::Outcome::Failed;
        }
    };
    NewPassphraseDialog dialog(QStringLiteral("Смена пароля журнала"), change, this);
    if (dialog.exec() == QDialog::Accepted) {
        statusBar()->showMessage(QStringLiteral("Пароль журнала изменен."), 5000);
    } else if (!dialog.failure().isEmpty()) {
        showFailure(QStringLiteral("Пароль не изменен"), dialog.failure());
    }
}

void JournalWindow::editSettings() {
    SettingsDialog dialog(opening_.files, this);
    if (dialog.exec() == QDialog::Accepted) {
        statusBar()->showMessage(QStringLiteral("Станции этого компьютера пишут теперь в %1")
                                     .arg(QDir::toNativeSeparators(dialog.savedLocation())),
                                 8000);
    }
}

void JournalWindow::showFailure(const QString& what, const QString& reason) {
    QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("%1: %2.").arg(what, reason));
}

} // namespace conductor
