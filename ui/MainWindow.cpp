// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include "chart/ChartTitle.h"
#include "common/Utf8Text.h"
#include "content/Questionnaire.h"
#include "testlogic/Identification.h"
#include "ui/AboutBox.h"
#include "ui/CheckImage.h"
#include "ui/PointEntry.h"
#include "ui/ResourceIcon.h"
#include "ui/ResultView.h"
#include "ui/ScaledPage.h"
#include "ui/TickGlyph.h"
#include "ui/TopicRows.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Designer stores fonts in points; the window is designed with character heights in pixels.
struct PixelFont {
    const char* control;
    const char* family;
    int pixelSize;
    bool bold = false;
};

constexpr std::array DesignedFonts{
    PixelFont{"codeBox", "Arial", 16},
    PixelFont{"codeField", "Arial", 16},
    PixelFont{"surnameBox", "Arial", 16},
    PixelFont{"surnameField", "Arial", 16},
    PixelFont{"enterButton", "Arial", 16},
    PixelFont{"exitButton", "Arial", 16},
    PixelFont{"identificationStatus", "Arial", 16},
    PixelFont{"instructionBox", "Arial", 19},
    PixelFont{"instructionText", "Courier New", 19},
    PixelFont{"topicBox", "Arial", 19},
    PixelFont{"totalField", "Arial", 32},
    PixelFont{"totalLabel", "Arial", 19},
    PixelFont{"balanceField", "Arial", 32},
    PixelFont{"balanceLabel", "Arial", 19},
    PixelFont{"continueButton", "Arial", 16, true},
    PixelFont{"statusLine", "Times New Roman", 17},
};

QFont pixelFont(const PixelFont& designed) {
    QFont font(QString::fromLatin1(designed.family));
    font.setPixelSize(designed.pixelSize);
    font.setBold(designed.bold);
    return font;
}

void applyDesignedFonts(QWidget& window) {
    for (const PixelFont& designed : DesignedFonts) {
        window.findChild<QWidget*>(QString::fromLatin1(designed.control))->setFont(pixelFont(designed));
    }
}

// control is one of the names of DesignedFonts.
QFont designedFont(std::string_view control) {
    const auto designed = std::find_if(DesignedFonts.begin(), DesignedFonts.end(),
                                       [&](const PixelFont& font) { return font.control == control; });
    Q_ASSERT(designed != DesignedFonts.end());
    return pixelFont(*designed);
}

// The width inside the box's frame, where its title line is drawn.
int titleWidthAvailable(const QGroupBox& box, const QString& title) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = title;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, &box).width();
}

// The topic box's designed font where the heading fits its title line, else the largest smaller size that
// fits: the rows begin right under the title, so that a second line has no room.
QFont headingFont(const QGroupBox& box, const QString& heading, const ScaledPage& page) {
    constexpr int SmallestPixelSize = 12;
    QFont font = page.scaledFont(designedFont("topicBox"));
    const int smallest = pagescale::scaledFontPixels(page.scale(), SmallestPixelSize);
    const int available = titleWidthAvailable(box, heading);
    while (font.pixelSize() > smallest && QFontMetrics(font).horizontalAdvance(heading) > available) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

// The window is designed for a 1024 x 768 screen.
constexpr QSize DesignedClientSize{pagescale::DesignedPage.width, pagescale::DesignedPage.height};

// Arial stands in for MS Sans Serif, the window's default font, whose sizes it matches closely. Set before
// the controls are made, so that they never measure themselves with another font first.
QFont windowFont() {
    return pixelFont({"mainWindow", "Arial", 11});
}

QString instructionText(questionnaire::Perspective kind) {
    QStringList lines;
    for (const std::string_view line : questionnaire::instruction(kind)) {
        lines.append(fromUtf8(line));
    }
    return lines.join(QLatin1Char('\n'));
}

int previewKeyCode(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return belbin::KeyEnter;
    case Qt::Key_Escape:
        return belbin::KeyEscape;
    default:
        return 0;
    }
}

const QString ThanksText =
    QStringLiteral("Спасибо! Ваша оценка записана.\n\nЧтобы начать следующую оценку, нажмите F1 и затем OK.");
// Where the observer's closing screen and the refusal of a run stand on the designed page.
constexpr QRect ThanksPlace{112, 250, 800, 160};
constexpr QRect RefusalPlace{112, 250, 800, 160};
constexpr int ThanksPixelSize = 24;
constexpr int RefusalPixelSize = 19;

const QString StrikeKeysHelp = QStringLiteral("Ctrl+Del — убрать утверждение, Ctrl+Ins — вернуть");

// Ctrl+Delete strikes the focused entry's statement, Ctrl+Insert brings a struck one back (also with the keys of
// the numeric keypad).
belbin::EntryKey entryKeyOf(const QKeyEvent& key) {
    const bool control = (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key.key()) {
    case Qt::Key_Up:
        return belbin::EntryKey::Up;
    case Qt::Key_Down:
        return belbin::EntryKey::Down;
    case Qt::Key_Delete:
        return control ? belbin::EntryKey::StrikeStatement : belbin::EntryKey::Other;
    case Qt::Key_Insert:
        return control ? belbin::EntryKey::RestoreStatement : belbin::EntryKey::Other;
    default:
        return belbin::EntryKey::Other;
    }
}

// To a screen reader the window is a window: as a plain widget it would be a filler without a role of its own.
QAccessibleInterface* accessibleMainWindow(const QString& className, QObject* object) {
    auto* window = qobject_cast<MainWindow*>(object);
    return className == QLatin1String("MainWindow") && window ? new QAccessibleWidget(window, QAccessible::Window)
                                                              : nullptr;
}

} // namespace

MainWindow::MainWindow(const DesktopFactory& createDesktop, QWidget* parent)
    : QWidget(parent), desktop_(createDesktop(*this)), stages_(*this, regionalFormat_, clock_) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleMainWindow);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("VELT - Опросник Белбина"));
    resize(DesignedClientSize); // any other size scales the page (a smaller screen too)
    setFont(windowFont());
    qApp->installEventFilter(this);
    startUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::startUp() {
    desktop_->playSound(desktop::StartSound);
    desktop_->activateKeyboardLayout(belbin::UsEnglishLayout);
    programDir_ = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    desktop_->addAboutCommand([this] { Q_EMIT aboutCommand(); });
    desktop_->takeOverScreen();
}

// The first frame shows the start panel empty, and the controls are built right after it rather than in
// the constructor: the first control that measures text loads the font configuration and the font files,
// which would take a good part of the start-up before anything is seen. A key or a command that comes
// earlier builds them at once.
void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!ui_) {
        QMetaObject::invokeMethod(this, &MainWindow::buildControls, Qt::QueuedConnection);
        desktop_->takeInputFocus(); // the window is on the screen now
    }
}

void MainWindow::buildControls() {
    if (ui_) {
        return;
    }
    ui_ = std::make_unique<Ui::MainWindow>();
    ui_->setupUi(this);
    applyDesignedFonts(*this);
    setWindowIcon(resourceIcon(QStringLiteral(":/icons/VELTBelbin.png")));
    ui_->enterButton->setIcon(tickGlyph(EnterTickColour));
    ui_->exitButton->setIcon(tickGlyph(ExitTickColour));
    ui_->instructionText->setPlainText(instructionText(stages_.sessionKind()));
    ui_->codeField->setMaxLength(belbin::IdentificationFieldCharacters);
    ui_->surnameField->setMaxLength(belbin::IdentificationFieldCharacters);
    createStatusPanel();
    scaledPage_ = new ScaledPage(*this, {ui_->identificationPanel, ui_->testPanel});
    scaledPage_->takeNewControls();
    scaleToWindow();
    connectControls();
    // The rest of the start-up, which needs the controls.
    ui_->Panels->setCurrentWidget(ui_->identificationPanel);
    // A control added to a shown window stays hidden until shown.
    ui_->Panels->setVisible(isVisible());
}

// The page's status text in the middle, and at the right end the keys that strike and restore a statement,
// which no status text names.
void MainWindow::createStatusPanel() {
    ui_->statusLine->setAccessibleName(QStringLiteral("Строка состояния"));
    statusText_ = new QLabel(ui_->statusLine);
    statusText_->setObjectName(QStringLiteral("sbShotInstrText"));
    statusText_->setAlignment(Qt::AlignCenter);
    ui_->statusLine->addWidget(statusText_, 1);
    auto* keysHelp = new QLabel(StrikeKeysHelp, ui_->statusLine);
    keysHelp->setObjectName(QStringLiteral("sbKeysHelp"));
    ui_->statusLine->addPermanentWidget(keysHelp);
}

void MainWindow::connectControls() {
    connect(ui_->enterButton, &QPushButton::clicked, this, [this] { runStages([this] { stages_.enterPressed(); }); });
    connect(ui_->exitButton, &QPushButton::clicked, this, [this] { runStages([this] { stages_.exitPressed(); }); });
    connect(ui_->continueButton, &QPushButton::clicked, this,
            [this] { runStages([this] { stages_.continuePressed(); }); });
}

void MainWindow::setSessionKind(questionnaire::Perspective kind) {
    stages_.setSessionKind(kind);
    if (ui_) {
        ui_->instructionText->setPlainText(instructionText(kind));
    }
}

void MainWindow::journalSettled() {
    runStages([this] { stages_.journalSettled(); });
}

void MainWindow::attachAboutBox(AboutBox& aboutBox) {
    connect(this, &MainWindow::aboutCommand, &aboutBox, &AboutBox::showModeless);
    connect(&aboutBox, &AboutBox::okClicked, this, &MainWindow::aboutConfirmed);
    connect(this, &MainWindow::pageScaled, &aboutBox, &AboutBox::scaleTo);
    if (scaledPage_) {
        aboutBox.scaleTo(scaledPage_->scale().factor);
    }
}

void MainWindow::aboutConfirmed() {
    runStages([this] { stages_.aboutConfirmed(); });
}

template <typename Handler> void MainWindow::runStages(Handler handler) {
    buildControls();
    handler();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isFirstReceiverOfKey(watched)) {
        keyPressed(static_cast<const QKeyEvent&>(*event));
    } else if (event->type() == QEvent::Hide && isOwnDialog(watched)) {
        desktop_->takeInputFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// The About box, the save dialog and its message boxes: dialog windows opened over this window, not over
// another dialog (whose closing leaves that dialog in front).
bool MainWindow::isOwnDialog(const QObject* object) const {
    const auto* dialog = qobject_cast<const QWidget*>(object);
    return dialog != nullptr && dialog->isWindow() && dialog->windowType() == Qt::Dialog &&
           dialog->parentWidget() != nullptr && dialog->parentWidget()->window() == this && isVisible() && !closed_;
}

// A key that the focused control ignores travels on to its parents, and the application's filter sees it
// at each of them (and before them at the platform window): only the focused control of this window, or
// the window itself when nothing has the focus, counts, so that one press never acts twice. Keys of the
// About box and of an open menu (which takes the focus while it is open) are theirs alone.
bool MainWindow::isFirstReceiverOfKey(const QObject* receiver) const {
    if (QApplication::activeWindow() != this || QApplication::activePopupWidget()) {
        return false;
    }
    const QWidget* focused = QApplication::focusWidget();
    return receiver == (focused ? focused : this);
}

// F1, the usual key for help and About, reaches the About box in every stage: most window managers keep
// Alt+Space for their own window menu.
void MainWindow::keyPressed(const QKeyEvent& key) {
    if (key.key() == Qt::Key_F1 && !key.isAutoRepeat()) {
        Q_EMIT aboutCommand();
        return;
    }
    const int code = previewKeyCode(key);
    if (code != 0 && !key.isAutoRepeat()) {
        runStages([this, code] { stages_.keyPressed(code); });
    }
}

// Page Up and Page Down scroll the instruction, which no key can reach otherwise: it takes no focus.
bool MainWindow::entryKeyDown(int row, const QKeyEvent& key) {
    if (key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown) {
        ui_->instructionText->verticalScrollBar()->triggerAction(
            key.key() == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
        return true;
    }
    return stages_.page().entryKeyPressed(row, entryKeyOf(key), key.modifiers().testFlag(Qt::AltModifier));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (scaledPage_) {
        scaleToWindow();
    }
}

void MainWindow::scaleToWindow() {
    const pagescale::PageScale scale = pagescale::pageScale({width(), height()});
    scaledPage_->setScale(scale);
    applicationFont_.setScale(scale);
    fitTopicHeading();
    Q_EMIT pageScaled(scale.factor);
}

void MainWindow::fitTopicHeading() {
    // The rows set their own fonts, so that only the title follows the box's.
    ui_->topicBox->setFont(headingFont(*ui_->topicBox, ui_->topicBox->title(), *scaledPage_));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    closed_ = true;
    desktop_->releaseScreen();
    forgetSubject();
    QWidget::closeEvent(event);
}

// The fields keep the code and the surname only while a test can start again from them (the About box's OK
// during the test and on its result); once the window closes none can, while the program may still be
// sending to the journal.
void MainWindow::forgetSubject() {
    if (ui_) {
        clearIdentificationFields();
    }
    if (resultView_) {
        resultView_->hideResult();
    }
}

TopicRows& MainWindow::rows() {
    if (!rows_) {
        rows_ = new TopicRows(ui_->topicBox, [this](int row, const QKeyEvent& key) { return entryKeyDown(row, key); });
        belbin::TopicPage& page = stages_.page();
        connect(rows_, &TopicRows::entryChanged, this,
                [&page](int row, const QString& text) { page.entryChanged(row, text.toStdString()); });
        connect(rows_, &TopicRows::entryClicked, this, [&page](int row) { page.entryClicked(row); });
        connect(rows_, &TopicRows::entryFocused, this, [&page](int row) { page.entryFocused(row); });
        connect(rows_, &TopicRows::entryLeft, this, [&page](int row) { page.entryLeft(row); });
        connect(rows_, &TopicRows::checkClicked, this, [&page](int row) { page.checkClicked(row); });
        // Tab and Shift+Tab go round the entries and Continue only.
        for (int row = 1; row < questionnaire::StatementsPerTopic; ++row) {
            setTabOrder(rows_->entry(row), rows_->entry(row + 1));
        }
        setTabOrder(rows_->entry(questionnaire::StatementsPerTopic), ui_->continueButton);
        scaledPage_->takeNewControls();
    }
    return *rows_;
}

void MainWindow::showEntryText(int row, const std::string& text) {
    rows().entry(row)->showText(QString::fromStdString(text));
}

// A screen reader reads the number as the field's description, under the field's caption as its name.
void MainWindow::showTotal(int total) {
    ui_->totalField->setValue(total);
    ui_->totalField->setAccessibleDescription(ui_->totalField->text());
}

void MainWindow::showBalance(int balance) {
    ui_->balanceField->setValue(balance);
    ui_->balanceField->setAccessibleDescription(ui_->balanceField->text());
}

void MainWindow::setContinueEnabled(bool enabled) {
    ui_->continueButton->setEnabled(enabled);
}

void MainWindow::setRowShown(int row, bool shown) {
    rows().entry(row)->setVisible(shown);
    rows().statement(row)->setVisible(shown);
}

// The bitmap is loaded afresh every time, as the resources hold it.
void MainWindow::showCheckMark(int row, bool ticked) {
    CheckImage* check = rows().check(row);
    check->showBitmap(desktop_->loadBitmap(ticked ? desktop::TickBitmap : desktop::EmptyBoxBitmap));
    // What pressing it does now.
    check->setAccessibleName(
        (ticked ? QStringLiteral("Убрать утверждение %1") : QStringLiteral("Вернуть утверждение %1")).arg(row));
}

void MainWindow::focusEntry(int row) {
    rows().entry(row)->setFocus(Qt::OtherFocusReason);
}

void MainWindow::selectEntryText(int row) {
    rows().entry(row)->selectAll();
}

void MainWindow::setStatus(std::string_view text) {
    statusText_->setText(fromUtf8(text));
}

// The identification panel comes to the front: after an observer's thanks the next observer identifies anew.
void MainWindow::showIdentificationFields() {
    if (refusalText_) {
        refusalText_->hide();
    }
    ui_->Panels->setCurrentWidget(ui_->identificationPanel);
    for (QWidget* control : {static_cast<QWidget*>(ui_->codeBox), static_cast<QWidget*>(ui_->surnameBox),
                             static_cast<QWidget*>(ui_->exitButton), static_cast<QWidget*>(ui_->enterButton),
                             static_cast<QWidget*>(ui_->identificationStatus)}) {
        control->show();
    }
}

void MainWindow::setIdentificationCaptions(std::string_view codeCaption, std::string_view surnameCaption) {
    ui_->codeBox->setTitle(fromUtf8(codeCaption));
    ui_->surnameBox->setTitle(fromUtf8(surnameCaption));
    ui_->codeField->setAccessibleName(ui_->codeBox->title());
    ui_->surnameField->setAccessibleName(ui_->surnameBox->title());
}

void MainWindow::clearIdentificationFields() {
    ui_->codeField->clear();
    ui_->surnameField->clear();
}

void MainWindow::showIdentificationStatus(std::string_view text) {
    ui_->identificationStatus->setText(fromUtf8(text));
}

void MainWindow::focusCodeField() {
    ui_->codeField->setFocus(Qt::OtherFocusReason);
}

void MainWindow::focusSurnameField() {
    ui_->surnameField->setFocus(Qt::OtherFocusReason);
}

std::string MainWindow::codeText() const {
    return ui_->codeField->text().toStdString();
}

std::string MainWindow::surnameText() const {
    return ui_->surnameField->text().toStdString();
}

void MainWindow::activateKeyboardLayout(std::string_view layoutId) {
    desktop_->activateKeyboardLayout(layoutId);
}

void MainWindow::setTopicHeading(std::string_view heading) {
    ui_->topicBox->setTitle(fromUtf8(heading));
    fitTopicHeading();
}

void MainWindow::hidePointerOverInstruction() {
    ui_->instructionText->viewport()->setCursor(Qt::BlankCursor);
}

void MainWindow::buildRows() {
    rows();
}

void MainWindow::showStatements(std::span<const std::string_view, questionnaire::StatementsPerTopic> statements) {
    for (int row = 1; row <= questionnaire::StatementsPerTopic; ++row) {
        const QString statement = fromUtf8(statements[static_cast<std::size_t>(row - 1)]);
        rows().statement(row)->setPlainText(statement);
        rows().entry(row)->setAccessibleDescription(statement); // what the points are given to
        // Read with the image too, which alone stays when the statement is struck.
        rows().check(row)->setAccessibleDescription(statement);
    }
}

void MainWindow::movePointerTo(std::uint16_t x, std::uint16_t y) {
    desktop_->movePointerTo(x, y);
}

void MainWindow::bringTestPanelToFront() {
    ui_->Panels->setCurrentWidget(ui_->testPanel);
}

void MainWindow::showTopicPage() {
    if (resultView_) {
        resultView_->hideResult();
    }
    if (thanksText_) {
        thanksText_->hide();
    }
    setTopicPageShown(true);
}

void MainWindow::playFinishSound() {
    desktop_->playSound(desktop::FinishSound);
}

void MainWindow::showResult(const questionnaire::RoleScores& scores, const belbin::TitleLine& title) {
    setTopicPageShown(false);
    if (!resultView_) {
        resultView_ = new ResultView(ui_->testPanel); // made when first needed: it is not part of the first frame
        scaledPage_->takeNewControls();
    }
    resultView_->showResult(scores, chart::chartTitleLine(title));
    showPendingWarning();
}

void MainWindow::showThanks() {
    setTopicPageShown(false);
    pageLabel(thanksText_, ui_->testPanel, QStringLiteral("thanksText"), ThanksPlace, ThanksPixelSize)
        .setText(ThanksText);
    thanksText_->show();
    showPendingWarning();
}

void MainWindow::refuseSession(std::string_view reason) {
    pageLabel(refusalText_, ui_->identificationPanel, QStringLiteral("refusalText"), RefusalPlace, RefusalPixelSize)
        .setText(fromUtf8(reason));
    refusalText_->show();
}

QLabel& MainWindow::pageLabel(QLabel*& label, QWidget* panel, const QString& name, const QRect& designed,
                              int pixelSize) {
    if (!label) {
        label = new QLabel(panel);
        label->setObjectName(name);
        label->setGeometry(designed);
        label->setFont(pixelFont({"pageLabel", "Arial", pixelSize}));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0x80, 0, 0)); // the maroon of the page's captions
        label->setPalette(palette);
        scaledPage_->takeNewControls();
    }
    return *label;
}

void MainWindow::warnAtResult(const QString& text) {
    // Two warnings of one test before its result both show.
    pendingWarning_ = pendingWarning_.isEmpty() ? text : pendingWarning_ + QStringLiteral("\n\n") + text;
    if (stages_.state().stage == belbin::Stage::Result) {
        showPendingWarning();
    }
}

// Opened without a loop of its own, so that the window and its chart stay usable behind it.
void MainWindow::showPendingWarning() {
    if (pendingWarning_.isEmpty()) {
        return;
    }
    // A warning that comes while another is still open joins it, so that one OK closes them.
    if (auto* open = findChild<QMessageBox*>(QStringLiteral("journalWarning")); open != nullptr && open->isVisible()) {
        open->setText(open->text() + QStringLiteral("\n\n") + pendingWarning_);
        pendingWarning_.clear();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), pendingWarning_, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("journalWarning"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    pendingWarning_.clear();
}

void MainWindow::closeWindow() {
    close();
}

void MainWindow::setTopicPageShown(bool shown) {
    for (QWidget* control : {static_cast<QWidget*>(ui_->topicBox), static_cast<QWidget*>(ui_->continueButton),
                             static_cast<QWidget*>(ui_->statusLine), static_cast<QWidget*>(ui_->totalsBar),
                             static_cast<QWidget*>(ui_->instructionText), static_cast<QWidget*>(ui_->instructionBox)}) {
        control->setVisible(shown);
    }
}
