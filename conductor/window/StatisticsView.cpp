// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/StatisticsView.h"

#include "conductor/core/StatisticsTables.h"
#include "conductor/report/StatisticsReport.h"
#include "conductor/window/ReportActions.h"
#include "conductor/window/ToolBarAction.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace conductor {

// Lays out ready statistics as a summary line and a tab for each group of figures, and saves the
// same figures on request. The tables come from the core's table builders and pass through one
// helper that turns them into read-only widgets, so nothing is calculated here. Saving asks for a
// file name, hands the kept statistics and scope to reports_, and reports the outcome in a box or
// in the note at the bottom. The dialog keeps only a reference to reports_, which must outlive it.
StatisticsView::StatisticsView(belbin::analysis::TestStatistics statistics, QString scope, const QString& note,
                               ReportActions& reports, FileChooser files, QWidget* parent)
    : QDialog(parent), statistics_(std::move(statistics)), scope_(std::move(scope)), reports_(reports),
      files_(std::move(files)), savedNote_(new QLabel(this)) {
    setObjectName(QStringLiteral("statisticsView"));
    // The parameters have been moved from by now, so the members are read here and below.
    setWindowTitle(QStringLiteral("Статистика тестов — %1").arg(scope_));

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("statisticsTools"));
    tools->setAccessibleName(QStringLiteral("Действия со статистикой"));
    QAction* pdf = addTool(tools, QStringLiteral("statisticsPdfAction"), QStringLiteral("В PDF…"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction* csv = addTool(tools, QStringLiteral("statisticsCsvAction"), QStringLiteral("В CSV…"),
                           QKeySequence(Qt::CTRL | Qt::Key_E));

    QString summaryText = QStringLiteral("%1. %2").arg(scope_, countsText(statistics_));
    // The note comes without its full stop, which is added here: a scope "A", counts "B" and a
    // note "c" give "A. B c." when the counts text has no stop of its own.
    if (!note.isEmpty()) {
        summaryText += QLatin1Char(' ') + note + QLatin1Char('.');
    }
    auto* summary = new QLabel(summaryText, this);
    summary->setObjectName(QStringLiteral("statisticsSummary"));
    summary->setWordWrap(true);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("statisticsPages"));
    // table() makes its widget a child of the dialog; adding it as a tab hands it over to the tab
    // widget.
    pages->addTab(table(QStringLiteral("roleFigures"), QStringLiteral("Итоги по ролям"), roleTable(statistics_)),
                  QStringLiteral("&Роли"));
    pages->addTab(table(QStringLiteral("leastChosen"), QStringLiteral("Утверждения, которые почти не выбирают"),
                        leastChosenStatements(statistics_)),
                  QStringLiteral("Почти &не выбирают"));
    pages->addTab(table(QStringLiteral("mostStruck"), QStringLiteral("Чаще всего вычеркнутые утверждения"),
                        mostStruckStatements(statistics_)),
                  QStringLiteral("Чаще &вычеркивают"));
    pages->addTab(table(QStringLiteral("durations"), QStringLiteral("Длительность тестов"), durationTable(statistics_)),
                  QStringLiteral("&Длительность"));
    // This tab holds a text above its table, so it needs a page widget with a layout of its own;
    // the stretch gives the spare height to the table.
    auto* retest = new QWidget(pages);
    auto* retestLayout = new QVBoxLayout(retest);
    auto* retestNote = new QLabel(retestText(statistics_), retest);
    retestNote->setObjectName(QStringLiteral("retestNote"));
    retestNote->setWordWrap(true);
    retestLayout->addWidget(retestNote);
    retestLayout->addWidget(table(QStringLiteral("retest"), QStringLiteral("Повторяемость"), retestTable(statistics_)),
                            1);
    pages->addTab(retest, QStringLiteral("&Повторяемость"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(summary);
    layout->addWidget(pages, 1);
    savedNote_->setObjectName(QStringLiteral("savedNote"));
    savedNote_->setAccessibleName(QStringLiteral("Что записано"));
    layout->addWidget(savedNote_);
    layout->addWidget(buttons);
    resize(760, 520);

    connect(pdf, &QAction::triggered, this, [this] { save(true); });
    connect(csv, &QAction::triggered, this, [this] { save(false); });
    // The Close button has the reject role, so it arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Copies the texts into a new table. The objects are named by the caller, so that each table can
// be found and read out separately.
QTableWidget* StatisticsView::table(const QString& name, const QString& accessibleName, const StatisticsTable& shown) {
    auto* widget = new QTableWidget(static_cast<int>(shown.rows.size()), static_cast<int>(shown.header.size()), this);
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->setHorizontalHeaderLabels(shown.header);
    widget->verticalHeader()->hide();
    widget->setWordWrap(true);
    for (int row = 0; row < static_cast<int>(shown.rows.size()); ++row) {
        for (int column = 0; column < static_cast<int>(shown.header.size()); ++column) {
            // value() gives an empty text where a row is shorter than the header, so the cell is
            // still created.
            auto* cell = new QTableWidgetItem(shown.rows[row].value(column));
            // firstFigure is the column where numbers begin: with 2, columns 0 and 1 keep the
            // default alignment and the rest are set to the right.
            if (column >= shown.firstFigure) {
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            widget->setItem(row, column, cell);
        }
    }
    widget->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    widget->horizontalHeader()->setStretchLastSection(true);
    // Comes after the column settings, because the height of a wrapped text depends on the width
    // of its column.
    widget->resizeRowsToContents();
    return widget;
}

// One flag picks the title, the proposed name, the filter and the format, so these four must stay
// in step.
void StatisticsView::save(bool pdf) {
    const QString fileName = files_.saveFile(
        this, pdf ? QStringLiteral("Статистика в PDF") : QStringLiteral("Статистика в CSV"),
        proposedInHome(QStringLiteral("Статистика тестов"), pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv")),
        pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("CSV (*.csv)"), nullptr);
    // No name was chosen: nothing is written and the note about an earlier file stays.
    if (fileName.isEmpty()) {
        return;
    }
    const OutputResult written =
        reports_.saveStatistics(statistics_, scope_, pdf ? StatisticsFormat::Pdf : StatisticsFormat::Csv, fileName);
    // On a failure the note below is not touched either, so it goes on naming the last file that
    // was written.
    if (written.failure()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось записать статистику: %1").arg(written.failure()->reason));
        return;
    }
    savedNote_->setText(QStringLiteral("Записано: %1").arg(QDir::toNativeSeparators(fileName)));
}

} // namespace conductor
