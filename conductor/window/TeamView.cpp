// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TeamView.h"
#include "conductor/window/ToolBarAction.h"

#include "chart/ChartPainter.h"
#include "common/Utf8Text.h"
#include "conductor/window/ReportActions.h"
#include "conductor/window/ScreenRoom.h"
#include "content/Questionnaire.h"
#include "journal/JournalError.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace conductor {

namespace {

// The station's chart through its painter, at the station's size.
class TeamChart : public QWidget {
public:
    TeamChart(chart::ChartData data, QWidget* parent) : QWidget(parent), data_(std::move(data)) {
        // The size is fixed, so a layout can neither stretch nor squeeze the chart; a small window
        // scrolls to it instead.
        setFixedSize(chart::DesignedSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        chart::drawRoleChart(painter, size(), data_);
    }

private:
    chart::ChartData data_;
};

const QColor PreferredCell(0xd5, 0xe8, 0xd4);
// Characters of a code the matrix shows before it shortens the code in its middle.
constexpr int LongestCodeShown = 24;

// Gives each missing role its name followed by its description lines, with an empty line between
// roles: two gaps come out as name, description, blank, name, description. Without gaps a sentence
// says so, and the page is never blank.
QString gapDescriptionsText(const Team& team) {
    QStringList lines;
    for (const int role : team.analysis.gaps) {
        if (!lines.isEmpty()) {
            lines.append(QString());
        }
        lines.append(fromUtf8(questionnaire::roleName(role)));
        for (const std::string_view line : questionnaire::roleDescription(role)) {
            lines.append(fromUtf8(line));
        }
    }
    return lines.isEmpty() ? QStringLiteral("Каждую роль предпочитает хотя бы один участник.")
                           : lines.join(QLatin1Char('\n'));
}

} // namespace

// Builds the tools and buttons once, and the report between them through reportContents(), which
// chooseView() calls again for another view. team_ is the single source for the title, the report
// and the saved file, so these follow the view together. inView may be empty; then there is no
// choice of view. Only a reference to reports is kept, so the object must outlive the dialog.
TeamView::TeamView(Team team, QString teamName, const QString& note, ReportActions& reports, FileChooser files,
                   QWidget* parent, TeamInView inView)
    : QDialog(parent), team_(std::move(team)), teamName_(std::move(teamName)), note_(note), inView_(std::move(inView)),
      reports_(reports), files_(std::move(files)), savedNote_(new QLabel(this)) {
    setObjectName(QStringLiteral("teamView"));
    setWindowTitle(QStringLiteral("Роли в команде — %1").arg(teamLine(team_, teamName_)));

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("teamTools"));
    tools->setAccessibleName(QStringLiteral("Действия с отчетом о команде"));
    QAction* pdf = addTool(tools, QStringLiteral("teamPdfAction"), QStringLiteral("Отчет в PDF…"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction* csv =
        addTool(tools, QStringLiteral("teamCsvAction"), QStringLiteral("В CSV…"), QKeySequence(Qt::CTRL | Qt::Key_E));
    if (inView_) {
        tools->addSeparator();
        auto* label = new QLabel(QStringLiteral("&Вид: "), tools);
        viewChoice_ = new QComboBox(tools);
        viewChoice_->setObjectName(QStringLiteral("teamViewChoice"));
        viewChoice_->setAccessibleName(QStringLiteral("Вид отчета о команде"));
        viewChoice_->addItems(
            {QStringLiteral("самооценка"), QStringLiteral("оценки наблюдателей"), QStringLiteral("вместе")});
        // The index is the numeric value of the view, and chooseView() casts it back, so the items
        // above must stand in the order of the enumerators.
        viewChoice_->setCurrentIndex(static_cast<int>(team_.view));
        label->setBuddy(viewChoice_);
        tools->addWidget(label);
        tools->addWidget(viewChoice_);
        // Connected after the index is set, so that filling the box does not ask for the team
        // again.
        connect(viewChoice_, &QComboBox::currentIndexChanged, this, &TeamView::chooseView);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));

    // The report scrolls inside the window, which stays on a small screen; the tools and Close stay in view.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("teamScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the report widen with the window; without it the contents would keep their own size.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(reportContents());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(scroll_, 1);
    savedNote_->setObjectName(QStringLiteral("savedNote"));
    savedNote_->setAccessibleName(QStringLiteral("Что записано"));
    layout->addWidget(savedNote_);
    layout->addWidget(buttons);
    // Needs the finished layout and the report already in the scroll area, since it measures both.
    fitScreen(*scroll_);

    connect(pdf, &QAction::triggered, this, [this] { save(true); });
    connect(csv, &QAction::triggered, this, [this] { save(false); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Builds a fresh widget from team_ and changes no member, so it can run again after a change of
// view. The scroll area takes the result over.
QWidget* TeamView::reportContents() {
    auto* report = new QWidget(this);
    auto* summary = new QLabel(
        QStringLiteral("%1. %2. %3").arg(teamLine(team_, teamName_), teamViewText(team_.view), coverageText(team_)),
        report);
    summary->setObjectName(QStringLiteral("teamSummary"));
    auto* chart = new TeamChart(teamChartData(team_, teamName_), report);
    chart->setObjectName(QStringLiteral("teamChart"));
    chart->setAccessibleName(QStringLiteral("Сколько участников предпочитают каждую роль"));
    QStringList counts;
    // Roles are numbered from 1 and the lists in preferredBy from 0, hence role - 1. The counts
    // put into words what the painted chart shows, for a screen reader.
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        counts << QStringLiteral("%1: %2")
                      .arg(fromUtf8(questionnaire::roleShortName(role)))
                      .arg(team_.analysis.preferredBy[static_cast<std::size_t>(role - 1)].size());
    }
    chart->setAccessibleDescription(counts.join(QStringLiteral("; ")));

    // One finding a line. The text can be selected, so that it can be copied out of the window.
    auto* findings = new QLabel(teamFindings(team_).join(QLatin1Char('\n')), report);
    findings->setObjectName(QStringLiteral("teamFindings"));
    findings->setAccessibleName(QStringLiteral("Пробелы и перегруженные роли"));
    findings->setWordWrap(true);
    findings->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* pages = new QTabWidget(report);
    pages->setObjectName(QStringLiteral("teamPages"));
    pages->addTab(matrix(), QStringLiteral("&Участники и роли"));
    auto* gaps = new QPlainTextEdit(gapDescriptionsText(team_), pages);
    gaps->setObjectName(QStringLiteral("gapDescriptions"));
    gaps->setAccessibleName(QStringLiteral("Роли, которых команде не хватает"));
    gaps->setReadOnly(true);
    pages->addTab(gaps, QStringLiteral("&Роли, которых не хватает"));
    // Room for the matrix of a small team without scrolling.
    pages->setMinimumHeight(260);

    auto* reportLayout = new QVBoxLayout(report);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    reportLayout->addWidget(summary);
    QStringList notes;
    // Joins the caller's note and the remark on missing observers' assessments into one paragraph,
    // skipping empty ones. A full stop is added only where there is none: "a" and "b." become "a.
    // b.".
    for (const QString& said : {note_, withoutObserversText(team_)}) {
        if (!said.isEmpty()) {
            notes << (said.endsWith(QLatin1Char('.')) ? said : said + QLatin1Char('.'));
        }
    }
    // No label is added when there is nothing to say, so no gap is left in the layout.
    if (!notes.isEmpty()) {
        auto* leftOut = new QLabel(notes.join(QLatin1Char(' ')), report);
        leftOut->setObjectName(QStringLiteral("leftOutNote"));
        leftOut->setWordWrap(true);
        reportLayout->addWidget(leftOut);
    }
    reportLayout->addWidget(chart);
    reportLayout->addWidget(findings);
    reportLayout->addWidget(pages, 1);
    return report;
}

// Puts the box back to the view still shown and gives the reason. Called from chooseView() alone,
// so viewChoice_ exists.
void TeamView::keepView(const QString& why) {
    // Without the blocker the change of index would call chooseView() again, from within its own
    // error handling.
    const QSignalBlocker quiet(viewChoice_);
    viewChoice_->setCurrentIndex(static_cast<int>(team_.view));
    savedNote_->setText(QStringLiteral("Вид не сменен: %1.").arg(why));
}

// A view that leaves no team (or a journal that cannot be read) keeps the one shown, and says why.
void TeamView::chooseView(int index) {
    try {
        // If the call throws, the assignment does not take place and team_ still holds the team on
        // screen, which keepView() relies on.
        team_ = inView_(static_cast<belbin::analysis::TeamView>(index));
    } catch (const TeamProblem& problem) {
        keepView(problem.message());
        return;
    } catch (const journal::JournalError& error) {
        keepView(error.reason());
        return;
    }
    // The note may name a file saved from the view before, or a refusal that no longer holds.
    savedNote_->clear();
    setWindowTitle(QStringLiteral("Роли в команде — %1").arg(teamLine(team_, teamName_)));
    scroll_->setWidget(reportContents()); // the report shown before goes with it
}

// Opens the window large enough to show the whole report, within what the screen allows. It runs
// once, in the constructor, so a change of view keeps the size the conductor has given the window.
void TeamView::fitScreen(const QScrollArea& scroll) {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Takes the layout's size with the scroll area's own hint replaced by that of its contents,
    // plus room for a vertical scroll bar. With a layout of 600x500, a scroll hint of 400x300,
    // contents of 700x900 and a bar of 16 this gives 916x1100.
    const QSize whole = layout()->sizeHint() - scroll.sizeHint() + scroll.widget()->sizeHint() + QSize(scrollBar, 0);
    // Width and height are limited separately: 916x1100 on an available area of 1920x1040, whose
    // room is 1728x936, opens at 916x936, and the report scrolls.
    resize(whole.boundedTo(screenRoom(*this)));
}

// Builds a row for each member and a last one that counts who prefers each role: five members make
// six rows, the counts in row 5. Columns follow the role numbers, role 1 in column 0.
QTableWidget* TeamView::matrix() {
    const int members = static_cast<int>(team_.members.size());
    auto* table = new QTableWidget(members + 1, questionnaire::RoleCount, this);
    table->setObjectName(QStringLiteral("teamMatrix"));
    table->setAccessibleName(QStringLiteral("Итоги участников по ролям"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList roles;
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        roles << fromUtf8(questionnaire::roleShortName(role));
    }
    table->setHorizontalHeaderLabels(roles);
    for (int row = 0; row < members; ++row) {
        const belbin::analysis::Member& member = team_.members[static_cast<std::size_t>(row)];
        const QString code = QString::fromStdString(member.code);
        // A code of any length takes no more than its share of the row; the whole code is in the tooltip.
        auto* header = new QTableWidgetItem(table->fontMetrics().elidedText(
            code, Qt::ElideMiddle, table->fontMetrics().averageCharWidth() * LongestCodeShown));
        header->setToolTip(code);
        table->setVerticalHeaderItem(row, header);
        for (int role = 1; role <= questionnaire::RoleCount; ++role) {
            const int total = member.totals[static_cast<std::size_t>(role - 1)];
            // The member is given by its index from 0 and the role by its number from 1, so row
            // goes in as it is, without the shift used for the column.
            const bool preferred = belbin::analysis::prefers(team_.analysis, row, role);
            auto* cell = new QTableWidgetItem(matrixCellText(total, preferred));
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Text and fill are set together: under a dark theme the default light text would be
            // hard to read on this pale colour.
            if (preferred) {
                QFont font = cell->font();
                font.setBold(true);
                cell->setFont(font);
                cell->setBackground(PreferredCell);
                cell->setForeground(QColor(Qt::black));
            }
            // A screen reader meets a cell without its headings and cannot see bold or colour, so
            // the code, the role, the total and the preference are spelled out.
            cell->setData(Qt::AccessibleTextRole,
                          QStringLiteral("%1, %2: %3%4")
                              .arg(code, roles[role - 1])
                              .arg(total)
                              .arg(preferred ? QStringLiteral(", предпочитаемая роль") : QString()));
            table->setItem(row, role - 1, cell);
        }
    }
    // The last row takes its numbers from the same lists as the chart's description, so the two
    // agree.
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        auto* cell = new QTableWidgetItem(
            QString::number(team_.analysis.preferredBy[static_cast<std::size_t>(role - 1)].size()));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = cell->font();
        font.setBold(true);
        cell->setFont(font);
        table->setItem(members, role - 1, cell);
    }
    table->setVerticalHeaderItem(members, new QTableWidgetItem(QStringLiteral("Предпочитают")));
    table->setToolTip(matrixLegend());
    // The columns share the width evenly, so all the roles stay in view without scrolling
    // sideways.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return table;
}

// Saves team_ as it is now, thus in the view chosen last. The proposed name carries the team's
// name when there is one.
void TeamView::save(bool pdf) {
    const QString name =
        teamName_.isEmpty() ? QStringLiteral("Роли в команде") : QStringLiteral("Роли в команде %1").arg(teamName_);
    const QString proposed = proposedInHome(name, pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv"));
    const QString fileName =
        files_.saveFile(this, pdf ? QStringLiteral("Отчет о команде в PDF") : QStringLiteral("Отчет о команде в CSV"),
                        proposed, pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("CSV (*.csv)"), nullptr);
    // The choice was cancelled: nothing is written and the note stays.
    if (fileName.isEmpty()) {
        return;
    }
    const OutputResult written =
        reports_.saveTeamReport(team_, teamName_, pdf ? TeamFormat::Pdf : TeamFormat::Csv, fileName);
    // The reason is shown in a box and the method ends here, so the note never names a file that
    // failed.
    if (written.failure()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось записать отчет: %1").arg(written.failure()->reason));
        return;
    }
    savedNote_->setText(QStringLiteral("Записано: %1").arg(QDir::toNativeSeparators(fileName)));
}

} // namespace conductor
