// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestView.h"
#include "conductor/window/ToolBarAction.h"

#include "analysis/ObserverComparison.h"
#include "chart/ChartTitle.h"
#include "chart/RoleChart.h"
#include "common/Utf8Text.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/core/ObserverAssessments.h"
#include "conductor/window/ReportActions.h"
#include "conductor/window/VerificationMarks.h"
#include "content/Questionnaire.h"
#include "testlogic/Scoring.h"
#include "testlogic/TestRecord.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace conductor {

namespace {

// Builds the dialog for one stored test and carries out its actions. The constructor keeps its own
// copy of the test, the norms and the observers' totals, draws the test's own scores, and only
// then connects the controls. After that a change of view goes through showView, which refills the
// chart from those kept values, while the percentages action changes only how the marks are
// written. Saving and printing work from the same members. The file-local helpers put together the
// window's texts and the totals of a test that has none stored.
QString roleDescriptionsText() {
    QStringList lines;
    for (const std::string_view line : questionnaire::roleDescriptions()) {
        lines.append(fromUtf8(line));
    }
    return lines.join(QLatin1Char('\n'));
}

// A test broken off has no totals of its own: the chart shows what its answered topics gave.
questionnaire::RoleScores chartTotals(const journal::StoredTest& test) {
    // Stored totals win; the sum over the answered topics is made only when they are absent.
    if (test.totals) {
        return *test.totals;
    }
    // Only the topic number and its points are passed on: struck statements play no part in the
    // totals.
    std::vector<belbin::AnsweredTopic> answered;
    for (const journal::StoredTopic& topic : test.topics) {
        answered.push_back({topic.topic, topic.points});
    }
    return belbin::answeredTotals(answered);
}

// "Тест К-1 Иванова от 05.03.2024", "Оценка К-1 наблюдателем Н-2 от 05.03.2024".
QString windowTitleOf(const journal::StoredTest& test) {
    // One arg call fills all the places at once, so a "%2" inside a surname is not taken for a
    // placeholder. An empty surname would leave two spaces before "от"; simplified closes them to
    // one.
    if (test.kind == questionnaire::Perspective::Self) {
        return QStringLiteral("Тест %1 %2 от %3").arg(test.code, test.surname, test.dateText).simplified();
    }
    const QString observer = test.code.isEmpty() ? QStringLiteral("анонимного наблюдателя")
                                                 : QStringLiteral("наблюдателем %1").arg(test.code);
    return QStringLiteral("Оценка %1 %2 от %3").arg(test.subjectCode, observer, test.dateText).simplified();
}

} // namespace

// Members are initialised in the order the header declares them, so test_ already holds the moved
// test when observers_ is worked out from test_.code. Declaring observers_ before test_ would read
// a code not yet constructed. The assessments are read here for the totals and the list, and are
// not kept.
TestView::TestView(journal::StoredTest test, ReportActions& reports, FileChooser files, QWidget* parent,
                   std::optional<NamedNorms> norms, std::vector<journal::StoredTest> assessments,
                   std::optional<NamedNorms> observersNorms)
    : QDialog(parent), test_(std::move(test)), norms_(std::move(norms)),
      observers_(observersTotalsOf(assessments, test_.code)), observersNorms_(std::move(observersNorms)),
      reports_(reports), files_(std::move(files)), chart_(new RoleChart(this)), percentagesAction_(nullptr),
      savedNote_(new QLabel(this)) {
    setObjectName(QStringLiteral("testView"));
    setWindowTitle(windowTitleOf(test_));

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("testTools"));
    tools->setAccessibleName(QStringLiteral("Действия с тестом"));
    percentagesAction_ = addTool(tools, QStringLiteral("percentagesAction"), QStringLiteral("Проценты"),
                                 QKeySequence(Qt::CTRL | Qt::Key_5));
    percentagesAction_->setCheckable(true);
    QAction* save =
        addTool(tools, QStringLiteral("saveChartAction"), QStringLiteral("Сохранить график…"), QKeySequence::Save);
    QAction* pdf = addTool(tools, QStringLiteral("pdfReportAction"), QStringLiteral("Отчет в PDF…"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction* printing = addTool(tools, QStringLiteral("printAction"), QStringLiteral("Печать…"), QKeySequence::Print);

    chart_->setObjectName(QStringLiteral("roleChart"));
    chart_->setAccessibleName(QStringLiteral("График ролей"));
    chart_->setFixedSize(chart::DesignedSize);
    chart_->addTitleLine(
        chart::chartTitleLine(belbin::resultTitle(toUtf8(test_.code), toUtf8(test_.surname), toUtf8(test_.dateText))));
    // viewNote_ is still null here. View 0 allows that, being the one view that does not write to
    // the note.
    showView(0);
    // Only the person's own complete test, verified, is set beside what his observers saw.
    QComboBox* viewChoice = nullptr;
    if (!observers_.empty() && test_.verified() && test_.totals) {
        tools->addSeparator();
        auto* label = new QLabel(QStringLiteral("&Вид: "), tools);
        viewChoice = new QComboBox(tools);
        viewChoice->setObjectName(QStringLiteral("testViewChoice"));
        viewChoice->setAccessibleName(QStringLiteral("Вид графика"));
        // The order of the items is the view number showView takes: 0, 1, 2. Filling the box
        // selects item 0, which the chart already shows, and nothing is connected to it yet.
        viewChoice->addItems(
            {QStringLiteral("самооценка"), QStringLiteral("оценки наблюдателей"), QStringLiteral("вместе")});
        label->setBuddy(viewChoice);
        tools->addWidget(label);
        tools->addWidget(viewChoice);
        viewNote_ = new QLabel(this);
        viewNote_->setObjectName(QStringLiteral("viewNote"));
        viewNote_->setWordWrap(true);
        viewNote_->hide();
    }

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("testPages"));
    pages->setAccessibleName(QStringLiteral("Описание ролей и ответы"));
    auto* descriptions = new QPlainTextEdit(roleDescriptionsText(), pages);
    descriptions->setObjectName(QStringLiteral("roleDescriptions"));
    descriptions->setAccessibleName(QStringLiteral("Описание ролей"));
    descriptions->setReadOnly(true);
    pages->addTab(descriptions, QStringLiteral("&Описание ролей"));
    pages->addTab(answersTree(), QStringLiteral("О&тветы"));
    if (test_.kind == questionnaire::Perspective::Self) {
        // The number in the tab counts every assessment handed in, those that failed their
        // verification included, since the list shows them too.
        pages->addTab(assessmentsTree(assessments),
                      QStringLiteral("&Наблюдатели (%1)").arg(static_cast<qsizetype>(assessments.size())));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Закрыть тест"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    // Nothing opened from a test that failed its verification is shown, so there is nothing to save or report.
    if (!test_.verified()) {
        auto* problem = new QLabel(verificationNote(test_.problem), this);
        problem->setObjectName(QStringLiteral("problemNote"));
        problem->setWordWrap(true);
        problem->setStyleSheet(QStringLiteral("color: #9c0006"));
        layout->addWidget(problem);
        // The percentages action stays enabled: it writes no file and only changes the marks.
        for (QAction* action : {save, pdf, printing}) {
            action->setEnabled(false);
        }
    }
    // Checked apart from the verification, so a test that is both unverified and incomplete gets
    // both notes, one under the other.
    if (!test_.complete) {
        auto* incomplete =
            new QLabel(QStringLiteral("Тест не завершен: на графике — баллы отвеченных разделов."), this);
        incomplete->setObjectName(QStringLiteral("incompleteNote"));
        layout->addWidget(incomplete);
    }
    layout->addWidget(chart_);
    if (viewNote_ != nullptr) {
        layout->addWidget(viewNote_);
    }
    // The label is made here, in its place in the layout; a null one leaves no gap.
    if (QLabel* reading = normsReading()) {
        layout->addWidget(reading);
    }
    // The chart has a fixed size, so the stretch gives the spare height to the pages.
    layout->addWidget(pages, 1);
    savedNote_->setObjectName(QStringLiteral("savedNote"));
    savedNote_->setAccessibleName(QStringLiteral("Что записано"));
    layout->addWidget(savedNote_);
    layout->addWidget(buttons);

    // Connected last, when every widget the slots touch exists. The view box is created together
    // with viewNote_, so a view of 1 or 2 cannot be asked for while the note is missing.
    connect(percentagesAction_, &QAction::toggled, this, &TestView::showPercentages);
    if (viewChoice != nullptr) {
        connect(viewChoice, &QComboBox::currentIndexChanged, this, &TestView::showView);
    }
    connect(chart_, &RoleChart::mouseDown, this, &TestView::chartPressed);
    connect(save, &QAction::triggered, this, &TestView::saveChart);
    connect(pdf, &QAction::triggered, this, &TestView::savePdfReport);
    connect(printing, &QAction::triggered, this, &TestView::print);
    // The Close button has the reject role, so pressing it arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QLabel* TestView::normsReading() {
    // The totals are dereferenced below, so they must be there. A test broken off therefore gets
    // no ranks, although its chart shows the sums of the topics answered.
    if (!norms_ || !test_.verified() || !test_.totals) {
        return nullptr;
    }
    auto* reading =
        new QLabel(standingsText(belbin::analysis::readProfile(*test_.totals, norms_->norms), norms_->entry), this);
    reading->setObjectName(QStringLiteral("normsReading"));
    reading->setAccessibleName(QStringLiteral("Ранги и зоны по нормам"));
    reading->setWordWrap(true);
    return reading;
}

QTreeWidget* TestView::answersTree() {
    auto* tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("answersTree"));
    tree->setAccessibleName(QStringLiteral("Ответы по разделам"));
    tree->setHeaderLabels({QStringLiteral("Утверждение"), QStringLiteral("Баллы"), QStringLiteral("Вычеркнуто")});
    tree->setRootIsDecorated(true);
    // Goes through the questionnaire's topics, not the stored ones, so that a topic left
    // unanswered still has its row.
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        // Found by number, not by place: with only topics 1 and 3 stored, topic 3 is at index 1.
        const auto stored = std::find_if(test_.topics.begin(), test_.topics.end(),
                                         [&](const journal::StoredTopic& answered) { return answered.topic == topic; });
        auto* item = new QTreeWidgetItem(tree);
        // The title numbers its topic itself.
        item->setText(0, fromUtf8(questionnaire::topicTitle(topic)));
        if (stored == test_.topics.end()) {
            item->setText(1, QStringLiteral("нет ответа"));
            continue;
        }
        for (int position = 1; position <= questionnaire::StatementsPerTopic; ++position) {
            // Positions count from 1 and the stored arrays from 0: statement 1 reads points[0] and
            // struck[0].
            const auto index = static_cast<std::size_t>(position - 1);
            auto* row = new QTreeWidgetItem(item);
            row->setText(0, fromUtf8(questionnaire::statement(topic, position)));
            row->setText(1, QString::number(stored->points[index]));
            row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            if (stored->struck[index]) {
                row->setText(2, QStringLiteral("вычеркнуто"));
                QFont font = row->font(0);
                font.setStrikeOut(true);
                row->setFont(0, font);
            }
        }
    }
    // Expands the items already in the tree, so it has to come after they are added.
    tree->expandAll();
    // The statements take the width left over. The last section stops stretching, or it would
    // claim part of that width.
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setStretchLastSection(false);
    return tree;
}

QTreeWidget* TestView::assessmentsTree(const std::vector<journal::StoredTest>& assessments) {
    auto* tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("observerAssessments"));
    tree->setAccessibleName(QStringLiteral("Оценки наблюдателей"));
    tree->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Наблюдатель"), QStringLiteral("Проверка")});
    tree->setRootIsDecorated(false);
    // Rows keep the order of the list received. An assessment that failed its verification is
    // listed with the reason, not left out.
    for (const journal::StoredTest& assessment : assessments) {
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, QLocale().toString(assessment.startedAt, QLocale::ShortFormat));
        item->setText(1, assessment.code.isEmpty() ? QStringLiteral("анонимно") : assessment.code);
        item->setText(2, assessment.verified() ? QStringLiteral("пройдена") : verificationNote(assessment.problem));
    }
    tree->header()->setStretchLastSection(true);
    return tree;
}

void TestView::showPercentages(bool on) {
    chart_->setMarksStyle(on ? chart::MarksStyle::Percentages : chart::MarksStyle::Values);
}

void TestView::showView(int view) {
    // Worked out again at each call, from the stored totals or, without them, from the answered
    // topics.
    const questionnaire::RoleScores totals = chartTotals(test_);
    QList<chart::Bar> own;
    QList<chart::Bar> seen;
    // The comparison is made only for the views that show it, and these need observers_ filled and
    // viewNote_ set; the constructor offers them only then.
    if (view != 0) {
        const belbin::analysis::ObserverComparison comparison =
            belbin::analysis::compareWithObservers(totals, observers_);
        for (const belbin::analysis::RoleComparison& role : comparison.roles) {
            // Rounded to one decimal: a mean of 12.34 becomes 123.4, then 123, then 12.3. The role
            // number is the bar's x, as it is for the test's own bars.
            seen.append(chart::Bar{static_cast<double>(role.role), std::round(role.observersMean * 10) / 10,
                                   fromUtf8(questionnaire::roleShortName(role.role))});
        }
        viewNote_->setText(comparison.preliminary()
                               ? QStringLiteral("Наблюдателей: %1. Оценок наблюдателей меньше четырех — выводы "
                                                "предварительные")
                                     .arg(comparison.observerCount)
                               : QStringLiteral("Наблюдателей: %1.").arg(comparison.observerCount));
    }
    // Roles count from 1 and the totals from 0: the bar at x = 1 takes totals[0].
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        own.append(chart::Bar{static_cast<double>(role),
                              static_cast<double>(totals[static_cast<std::size_t>(role - 1)]),
                              fromUtf8(questionnaire::roleShortName(role))});
    }
    // The bars are added one by one, so those of the view before must go first.
    chart_->clear();
    // Views 0 and 2 both have the test's own totals as the first series; view 1 alone puts the
    // observers' means there.
    for (const chart::Bar& bar : view == 1 ? seen : own) {
        chart_->addBar(bar.x, bar.y, bar.label);
    }
    // The names follow the order of the series: the bars added above, then the second series. Both
    // use the role number as x, so the two values of role 3 meet at 3.
    if (view == 2) {
        chart_->setSecondSeries(seen, {QStringLiteral("Самооценка"), QStringLiteral("Наблюдатели (среднее)")});
    }
    // Null during the constructor's first call, and for good when the test has no choice of views.
    if (viewNote_ != nullptr) {
        viewNote_->setVisible(view != 0);
    }
}

ObserverViews TestView::observerViews() const {
    // The pointer leads into observersNorms_, so the result must not outlive this dialog. It is
    // null when no observers' norms were given.
    return {.totals = observers_, .norms = observersNorms_ ? &*observersNorms_ : nullptr};
}

void TestView::chartPressed(Qt::MouseButton button) {
    if (button == Qt::LeftButton) {
        // Toggles the action and not the chart, so that the button's checked state stays in step
        // with the marks; its toggled signal then calls showPercentages. Other mouse buttons do
        // nothing.
        percentagesAction_->toggle();
    }
}

void TestView::saveChart() {
    const QString proposed = proposedInHome(QStringLiteral("%1 Тест Белбина").arg(test_.code), QStringLiteral(".bmp"));
    const QString fileName = files_.saveFile(this, QStringLiteral("Сохранить график"), proposed,
                                             QStringLiteral("Рисунок BMP (*.bmp);;Рисунок PNG (*.png)"), nullptr);
    // An empty name means that no file was chosen, so it ends quietly, without an error.
    if (fileName.isEmpty()) {
        return;
    }
    // The format follows the ending of the name, in either case: "a.PNG" gives PNG, any other
    // ending or none gives BMP.
    const char* format = fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ? "PNG" : "BMP";
    // Encoded in memory first, because writeWholeFile takes the whole content at once.
    QByteArray picture;
    QBuffer encoded(&picture);
    encoded.open(QIODevice::WriteOnly);
    chart_->toImage().save(&encoded, format);
    // The same way as every export: never onto a folder, a device or a pipe, never half a file, and the cause
    // told in Russian with what to do.
    if (const OutputResult written = writeWholeFile(fileName, picture.toStdString()); written.failure()) {
        reportFailure(QStringLiteral("Не удалось записать график"), written.failure()->reason);
        return;
    }
    showSaved(fileName);
}

void TestView::savePdfReport() {
    const QString fileName =
        files_.saveFile(this, QStringLiteral("Отчет в PDF"),
                        proposedInHome(QStringLiteral("%1 Тест Белбина").arg(test_.code), QStringLiteral(".pdf")),
                        QStringLiteral("PDF (*.pdf)"), nullptr);
    if (fileName.isEmpty()) {
        return;
    }
    // Neither the view chosen nor the percentages setting is passed on: the report gets the test,
    // the norms and the observers' totals, whatever the chart shows.
    const ObserverViews observers = observerViews();
    // The norms go as a pointer into norms_, null when the dialog was opened without them.
    if (const OutputResult written = reports_.savePdfReport(test_, fileName, norms_ ? &*norms_ : nullptr, &observers);
        written.failure()) {
        reportFailure(QStringLiteral("Не удалось записать отчет"), written.failure()->reason);
        return;
    }
    showSaved(fileName);
}

void TestView::print() {
    const ObserverViews observers = observerViews();
    // Unlike the two saves, printing returns nothing to this dialog, so neither savedNote_ nor an
    // error box follows from here.
    reports_.print(test_, this, norms_ ? &*norms_ : nullptr, &observers);
}

void TestView::showSaved(const QString& fileName) {
    // Reached only after a successful write. A later cancelled or failed save leaves the text, so
    // it names the last file written.
    savedNote_->setText(QStringLiteral("Записано: %1").arg(QDir::toNativeSeparators(fileName)));
}

void TestView::reportFailure(const QString& what, const QString& reason) {
    QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("%1: %2").arg(what, reason));
}

} // namespace conductor
