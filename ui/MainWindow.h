// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: the start panel with the identification of the subject (identificationPanel) and, in
// front of it once the test starts, the topic page and later the result (testPanel).
//
// How the pieces fit: the window owns one belbin::TestStages for the run and forwards every event of its
// controls to it (keys through the key preview, the buttons, the rows of the topic page, the About box's
// OK). The test logic decides and tells the window what to show through belbin::TestScreen; the window
// only displays. What it does to the desktop (screen, keyboard layouts, the system-menu command, the
// pointer, sounds, check bitmaps) goes through desktop::Desktop.

#include "common/RegionalSettings.h"
#include "desktop/Desktop.h"
#include "testlogic/TestScreen.h"
#include "testlogic/TestStages.h"
#include "ui/ApplicationFontScale.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class MainWindow;
}

class QKeyEvent;
class QLabel;
class ResultView;
class AboutBox;
class TopicRows;
class ScaledPage;

class MainWindow : public QWidget, public belbin::TestScreen {
    Q_OBJECT

public:
    // The program passes desktop::createDesktop; tests pass a fake.
    using DesktopFactory = std::function<std::unique_ptr<desktop::Desktop>(QWidget& window)>;

    explicit MainWindow(const DesktopFactory& createDesktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // "О программе" and F1 show the box; its OK leads into the identification of the subject.
    void attachAboutBox(AboutBox& aboutBox);
    // Each step of a test goes to the results journal from now on.
    void reportTo(belbin::TestJournal& journal) { stages_.reportTo(journal); }
    // Whose view the tests of this run give (the questionnaire, its instruction and its closing screen); set
    // before the first test. A self test unless set.
    void setSessionKind(questionnaire::Perspective kind);
    // The journal has been looked for (and given to reportTo when found): a run that cannot keep its tests
    // says so on the start panel at once. Called once the window is shown (the station: after its first frame).
    void journalSettled();

    const belbin::TestStages& stages() const { return stages_; }
    // The folder of the program file, with the trailing separator.
    const QString& programDir() const { return programDir_; }

Q_SIGNALS:
    void aboutCommand();
    // The page has been scaled to the window by this factor.
    void pageScaled(double factor);

public Q_SLOTS:
    void aboutConfirmed();
    // Something the conductor must know about the journal ("Результат не записан в журнал: …"): a warning
    // box on the result screen, at once when the result shows already, otherwise when it shows. The subject
    // is never interrupted during a test.
    void warnAtResult(const QString& text);

public:
    // belbin::PageView
    void showEntryText(int row, const std::string& text) override;
    void showTotal(int total) override;
    void showBalance(int balance) override;
    void setContinueEnabled(bool enabled) override;
    void setRowShown(int row, bool shown) override;
    void showCheckMark(int row, bool ticked) override;
    void focusEntry(int row) override;
    void selectEntryText(int row) override;
    void setStatus(std::string_view text) override;

    // belbin::TestScreen
    void showIdentificationFields() override;
    void setIdentificationCaptions(std::string_view codeCaption, std::string_view surnameCaption) override;
    void clearIdentificationFields() override;
    void focusCodeField() override;
    void focusSurnameField() override;
    void showIdentificationStatus(std::string_view text) override;
    std::string codeText() const override;
    std::string surnameText() const override;
    void activateKeyboardLayout(std::string_view layoutId) override;
    void setTopicHeading(std::string_view heading) override;
    void hidePointerOverInstruction() override;
    void buildRows() override;
    void showStatements(std::span<const std::string_view, questionnaire::StatementsPerTopic> statements) override;
    void movePointerTo(std::uint16_t x, std::uint16_t y) override;
    void bringTestPanelToFront() override;
    void showTopicPage() override;
    void playFinishSound() override;
    void showResult(const questionnaire::RoleScores& scores, const belbin::TitleLine& title) override;
    void showThanks() override;
    void refuseSession(std::string_view reason) override;
    void closeWindow() override;

protected:
    // The key preview: sees every key before the focused control does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startUp();
    void buildControls();
    void keyPressed(const QKeyEvent& key);
    bool isFirstReceiverOfKey(const QObject* receiver) const;
    bool isOwnDialog(const QObject* object) const;
    void showPendingWarning();
    bool entryKeyDown(int row, const QKeyEvent& key);
    void connectControls();
    void createStatusPanel();
    // Runs a handler of the test stages once the controls exist.
    template <typename Handler> void runStages(Handler handler);
    void forgetSubject();
    TopicRows& rows();
    void setTopicPageShown(bool shown);
    // A text placed on a panel of the page at its designed place, made when first needed.
    QLabel& pageLabel(QLabel*& label, QWidget* panel, const QString& name, const QRect& designed, int pixelSize);
    // The designed page scaled to the window's size and centred in it.
    void scaleToWindow();
    void fitTopicHeading();

    std::unique_ptr<Ui::MainWindow> ui_;
    std::unique_ptr<desktop::Desktop> desktop_;
    SystemRegionalFormat regionalFormat_;
    SystemClock clock_;
    belbin::TestStages stages_;
    TopicRows* rows_ = nullptr;
    ResultView* resultView_ = nullptr;
    ScaledPage* scaledPage_ = nullptr;
    ApplicationFontScale applicationFont_;
    QLabel* statusText_ = nullptr;
    QLabel* thanksText_ = nullptr;
    QLabel* refusalText_ = nullptr;
    bool closed_ = false;
    QString programDir_;
    QString pendingWarning_;
};
