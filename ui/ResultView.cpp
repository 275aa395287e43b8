// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ResultView.h"

#include "chart/RoleChart.h"
#include "common/PrivateFiles.h"
#include "common/Utf8Text.h"
#include "content/Questionnaire.h"
#include "testlogic/FileFailure.h"
#include "testlogic/FileNameBreaks.h"
#include "testlogic/OutputTarget.h"
#include "ui/SaveDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QShortcut>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <utility>

namespace {

// The usual causes in Russian, then the system's own text, which may say more.
QString failureText(int errorNumber, const QString& systemText) {
    const std::string_view reason = belbin::fileFailureReason(errorNumber);
    return reason.empty() ? systemText : QStringLiteral("%1 (%2)").arg(fromUtf8(reason), systemText);
}

// Written beside the target and renamed into place, so that a failed write never leaves half a picture
// under the chosen name (an uncommitted file is discarded). Returns why it failed, or an empty string.
QString writeBmp(const QImage& image, const QString& fileName) {
    // A folder, a device or a pipe under the name would be replaced by the picture, not written into.
    const std::string_view refusal = belbin::outputTargetRefusal(std::filesystem::path(fileName.toStdU16String()));
    if (!refusal.empty()) {
        return fromUtf8(refusal);
    }
    // The picture holds the subject's totals: the conductor's own, as the journal's exports are.
    belbin::PrivateReplacement file(fileName);
    if (!file.open()) {
        return failureText(file.errorNumber(), file.errorString());
    }
    errno = 0; // the number of the write that fails names the cause
    if (!image.save(&file.device(), "BMP")) {
        return failureText(errno, file.device().errorString());
    }
    if (!file.commit()) {
        return failureText(file.errorNumber(), file.errorString());
    }
    return QString();
}

QString roleDescriptionsText() {
    QStringList lines;
    for (const std::string_view line : questionnaire::roleDescriptions()) {
        lines.append(fromUtf8(line));
    }
    return lines.join(QLatin1Char('\n'));
}

QPlainTextEdit* createDescriptions(QWidget* testPanel) {
    auto* info = new QPlainTextEdit(testPanel);
    info->setObjectName(QStringLiteral("roleDescriptions"));
    info->setAccessibleName(QStringLiteral("Описание ролей"));
    info->setGeometry(10, 475, chart::DesignedSize.width(), 265);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(16);
    info->setFont(font);
    QPalette palette = info->palette();
    palette.setColor(QPalette::Base, Qt::white);
    info->setPalette(palette);
    info->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    info->setPlainText(roleDescriptionsText());
    // The same text for every subject: it can be read, selected and copied, never changed.
    info->setReadOnly(true);
    info->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    info->hide();
    return info;
}

// A long name wraps in the message box rather than making it wider than the screen.
QString shownFileName(const QString& fileName) {
    constexpr std::size_t LongestUnbrokenRun = 20;
    return fromUtf8(belbin::fileNameWithBreaks(QDir::toNativeSeparators(fileName).toStdString(), LongestUnbrokenRun));
}

} // namespace

ResultView::ResultView(QWidget* testPanel)
    : QObject(testPanel), chart_(new RoleChart(testPanel)), popupMenu_(new QMenu(chart_)),
      saveChart_(new QAction(QStringLiteral("Сохранить график"), popupMenu_)), mInfo_(createDescriptions(testPanel)),
      chooseFileName_(askSaveFileName) {
    chart_->setObjectName(QStringLiteral("roleChart"));
    chart_->setAccessibleName(QStringLiteral("График командных ролей"));
    chart_->setGeometry(QRect(QPoint(10, 8), chart::DesignedSize));
    chart_->setDesignedSize(chart_->size());
    chart_->hide();
    popupMenu_->setObjectName(QStringLiteral("chartMenu"));
    saveChart_->setObjectName(QStringLiteral("saveChartAction"));
    popupMenu_->addAction(saveChart_);
    // Held by the chart too: its shortcut works while the chart shows, and a screen reader finds the action there.
    saveChart_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    chart_->addAction(saveChart_);

    chart_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart_, &QWidget::customContextMenuRequested, popupMenu_,
            [this](const QPoint& position) { popupMenu_->popup(chart_->mapToGlobal(position)); });
    addMenuKeys();
    connect(chart_, &RoleChart::mouseDown, this, &ResultView::chartPressed);
    connect(saveChart_, &QAction::triggered, this, &ResultView::saveChart);
}

// The keyboard's context-menu key and Shift+F10 open the menu over the middle of the chart, wherever the focus is
// on the result screen.
void ResultView::addMenuKeys() {
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, chart_);
        connect(shortcut, &QShortcut::activated, popupMenu_,
                [this] { popupMenu_->popup(chart_->mapToGlobal(chart_->rect().center())); });
    }
}

void ResultView::showResult(const questionnaire::RoleScores& scores, const chart::TitleLine& title) {
    chart_->clearTitle();
    chart_->addTitleLine(title);
    chart_->clear();
    QStringList totals; // the chart's text for a screen reader
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const int score = scores[static_cast<std::size_t>(role - 1)];
        const QString name = fromUtf8(questionnaire::roleShortName(role));
        chart_->addBar(role, score, name);
        totals.append(QStringLiteral("%1: %2").arg(name).arg(score));
    }
    chart_->setAccessibleDescription(totals.join(QStringLiteral(", ")));
    chart_->raise();
    chart_->show();
    mInfo_->show();
}

// Nothing of the test stays in the hidden chart: its title names the subject, its bars and description the totals.
void ResultView::hideResult() {
    chart_->hide();
    mInfo_->hide();
    chart_->clearTitle();
    chart_->clear();
    chart_->setAccessibleDescription(QString());
}

void ResultView::setFileNameChooser(FileNameChooser chooser) {
    chooseFileName_ = std::move(chooser);
}

QString ResultView::proposedFileName() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Графики/ Тест Белбина.bmp");
}

void ResultView::chartPressed(Qt::MouseButton button) {
    if (button != Qt::LeftButton) {
        return;
    }
    using chart::MarksStyle;
    chart_->setMarksStyle(chart_->marksStyle() == MarksStyle::Values ? MarksStyle::Percentages : MarksStyle::Values);
}

void ResultView::saveChart() {
    const QString fileName = chooseFileName_(chart_, SaveDialogTitle, proposedFileName());
    if (fileName.isEmpty()) {
        return;
    }
    const QString failure = writeBmp(chart_->toImage(), fileName);
    if (!failure.isEmpty()) {
        QMessageBox::critical(
            chart_, QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(shownFileName(fileName), failure));
    }
}
