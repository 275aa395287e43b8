#include "VELTBelbinUnit.h"
#include "ui_VELTBelbinUnit.h"

#include "About.h"
#include "CalcEdit.h"
#include "CheckImage.h"
#include "Resource.h"
#include "ResourceIcon.h"
#include "ResultView.h"
#include "TopicRows.h"
#include "Utf8Text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>

#include <array>

namespace {

// Designer stores fonts in points; the window is designed with character heights in pixels.
struct PixelFont {
    const char* control;
    const char* family;
    int pixelSize;
    bool bold = false;
};

constexpr std::array DesignedFonts{
    PixelFont{"GroupBoxUser", "Arial", 16},
    PixelFont{"EditUser", "Arial", 16},
    PixelFont{"GroupBoxPasswrd", "Arial", 16},
    PixelFont{"EditPassword", "Arial", 16},
    PixelFont{"BtnEnter", "Arial", 16},
    PixelFont{"BtnExit", "Arial", 16},
    PixelFont{"gbInstr", "Arial", 19},
    PixelFont{"mInstruction", "Courier New", 19},
    PixelFont{"gbQuestions", "Arial", 19},
    PixelFont{"ceSumR", "Arial", 32},
    PixelFont{"StaticText1", "Arial", 19},
    PixelFont{"ceSumB", "Arial", 32},
    PixelFont{"StaticText2", "Arial", 19},
    PixelFont{"bbContinue", "Arial", 16, true},
    PixelFont{"sbShotInstr", "Times New Roman", 17},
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

// The window is designed for a 1024 x 768 screen.
constexpr QSize DesignedClientSize{1024, 753};

// Arial stands in for MS Sans Serif, the window's default font, whose sizes it matches closely. Set before
// the controls are made, so that they never measure themselves with another font first.
QFont windowFont() {
    return pixelFont({"Form1", "Arial", 11});
}

QString instructionText() {
    QStringList lines;
    for (const std::string_view line : Resource::instruction()) {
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

} // namespace

TForm1::TForm1(const DesktopFactory& createDesktop, QWidget* parent)
    : QWidget(parent), desktop_(createDesktop(*this)), stages_(*this, regionalFormat_, clock_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VELT - Опросник Белбина"));
    setMinimumSize(DesignedClientSize);
    resize(DesignedClientSize);
    setFont(windowFont());
    qApp->installEventFilter(this);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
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
void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!ui_) {
        QMetaObject::invokeMethod(this, &TForm1::buildControls, Qt::QueuedConnection);
    }
}

void TForm1::buildControls() {
    if (ui_) {
        return;
    }
    ui_ = std::make_unique<Ui::TForm1>();
    ui_->setupUi(this);
    applyDesignedFonts(*this);
    setWindowIcon(resourceIcon(QStringLiteral(":/icons/VELTBelbin.png")));
    ui_->BtnEnter->setIcon(resourceIcon(QStringLiteral(":/glyphs/enter.png")));
    ui_->BtnExit->setIcon(resourceIcon(QStringLiteral(":/glyphs/exit.png")));
    ui_->mInstruction->setPlainText(instructionText());
    createStatusPanel();
    connectControls();
    // The rest of the start-up, which needs the controls.
    ui_->Panels->setCurrentWidget(ui_->PaPassword);
    if (!closed_) {
        createTestRecord(); // it lives until the window closes
    }
    // A control added to a shown window stays hidden until shown.
    ui_->Panels->setVisible(isVisible());
}

void TForm1::createStatusPanel() {
    statusText_ = new QLabel(ui_->sbShotInstr);
    statusText_->setObjectName(QStringLiteral("sbShotInstrText"));
    statusText_->setAlignment(Qt::AlignCenter);
    ui_->sbShotInstr->addWidget(statusText_, 1);
}

// The record of the tests of the run, as lines of a control that is never shown.
void TForm1::createTestRecord() {
    testRecord_ = new QPlainTextEdit(this);
    testRecord_->setObjectName(QStringLiteral("TestRecord"));
    testRecord_->setGeometry(0, 0, width(), 1);
    testRecord_->setLineWrapMode(QPlainTextEdit::NoWrap);
    testRecord_->hide();
}

void TForm1::connectControls() {
    connect(ui_->BtnEnter, &QPushButton::clicked, this, [this] { runStages([this] { stages_.BtnEnterClick(); }); });
    connect(ui_->BtnExit, &QPushButton::clicked, this, [this] { runStages([this] { stages_.BtnExitClick(); }); });
    connect(ui_->bbContinue, &QPushButton::clicked, this, [this] { runStages([this] { stages_.bbContinueClick(); }); });
}

void TForm1::attachAboutBox(TAboutBox& aboutBox) {
    connect(this, &TForm1::aboutCommand, &aboutBox, &TAboutBox::showModeless);
    connect(&aboutBox, &TAboutBox::okClicked, this, &TForm1::confirmStart);
}

void TForm1::confirmStart() {
    runStages([this] { stages_.confirmStart(); });
}

template <typename Handler> void TForm1::runStages(Handler handler) {
    buildControls();
    handler();
    mirrorTestRecord();
}

void TForm1::mirrorTestRecord() {
    const auto& lines = stages_.state().testRecord.lines();
    if (!testRecord_) {
        return; // the window has closed
    }
    for (; mirroredLines_ < lines.size(); ++mirroredLines_) {
        testRecord_->appendPlainText(QString::fromStdString(lines[mirroredLines_]));
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isFirstReceiverOfKey(watched)) {
        FormKeyDown(static_cast<const QKeyEvent&>(*event));
    }
    return QWidget::eventFilter(watched, event);
}

// A key that the focused control ignores travels on to its parents, and the application's filter sees it
// at each of them (and before them at the platform window): only the focused control of this window, or
// the window itself when nothing has the focus, counts, so that one press never acts twice. Keys of the
// About box and of an open menu (which takes the focus while it is open) are theirs alone.
bool TForm1::isFirstReceiverOfKey(const QObject* receiver) const {
    if (QApplication::activeWindow() != this || QApplication::activePopupWidget()) {
        return false;
    }
    const QWidget* focused = QApplication::focusWidget();
    return receiver == (focused ? focused : this);
}

void TForm1::FormKeyDown(const QKeyEvent& key) {
    const int code = previewKeyCode(key);
    if (code != 0 && !key.isAutoRepeat()) {
        runStages([this, code] { stages_.FormKeyDown(code); });
    }
}

bool TForm1::entryKeyDown(int row, const QKeyEvent& key) {
    const auto entryKey = key.key() == Qt::Key_Up     ? belbin::EntryKey::Up
                          : key.key() == Qt::Key_Down ? belbin::EntryKey::Down
                                                      : belbin::EntryKey::Other;
    return stages_.page().ceAKeyDown(row, entryKey, key.modifiers().testFlag(Qt::AltModifier));
}

void TForm1::closeEvent(QCloseEvent* event) {
    closed_ = true;
    desktop_->releaseScreen();
    delete testRecord_;
    testRecord_ = nullptr;
    QWidget::closeEvent(event);
}

TopicRows& TForm1::rows() {
    if (!rows_) {
        rows_ =
            new TopicRows(ui_->gbQuestions, [this](int row, const QKeyEvent& key) { return entryKeyDown(row, key); });
        belbin::TopicPage& page = stages_.page();
        connect(rows_, &TopicRows::entryChanged, this,
                [&page](int row, const QString& text) { page.ceAChange(row, text.toStdString()); });
        connect(rows_, &TopicRows::entryClicked, this, [&page](int row) { page.ceAClick(row); });
        connect(rows_, &TopicRows::entryFocused, this, [&page](int row) { page.entryFocused(row); });
        connect(rows_, &TopicRows::checkClicked, this, [&page](int row) { page.ImageBClick(row); });
    }
    return *rows_;
}

void TForm1::showEntryText(int row, const std::string& text) {
    rows().entry(row)->showText(QString::fromStdString(text));
}

void TForm1::showTotal(int total) {
    ui_->ceSumR->setValue(total);
}

void TForm1::showBalance(int balance) {
    ui_->ceSumB->setValue(balance);
}

void TForm1::setContinueEnabled(bool enabled) {
    ui_->bbContinue->setEnabled(enabled);
}

void TForm1::setRowShown(int row, bool shown) {
    rows().entry(row)->setVisible(shown);
    rows().statement(row)->setVisible(shown);
}

// The bitmap is loaded afresh every time, as the resources hold it.
void TForm1::showCheckMark(int row, bool ticked) {
    rows().check(row)->showBitmap(desktop_->loadBitmap(ticked ? desktop::TickBitmap : desktop::EmptyBoxBitmap));
}

void TForm1::focusEntry(int row) {
    rows().entry(row)->setFocus(Qt::OtherFocusReason);
}

void TForm1::selectEntryText(int row) {
    rows().entry(row)->selectAllSoon();
}

void TForm1::setStatus(std::string_view text) {
    statusText_->setText(fromUtf8(text));
}

void TForm1::showIdentificationFields() {
    for (QWidget* control : {static_cast<QWidget*>(ui_->GroupBoxUser), static_cast<QWidget*>(ui_->GroupBoxPasswrd),
                             static_cast<QWidget*>(ui_->BtnExit), static_cast<QWidget*>(ui_->BtnEnter)}) {
        control->show();
    }
}

void TForm1::setIdentificationCaptions(std::string_view codeCaption, std::string_view surnameCaption) {
    ui_->GroupBoxUser->setTitle(fromUtf8(codeCaption));
    ui_->GroupBoxPasswrd->setTitle(fromUtf8(surnameCaption));
}

void TForm1::clearIdentificationFields() {
    ui_->EditUser->clear();
    ui_->EditPassword->clear();
}

void TForm1::focusCodeField() {
    ui_->EditUser->setFocus(Qt::OtherFocusReason);
}

void TForm1::focusSurnameField() {
    ui_->EditPassword->setFocus(Qt::OtherFocusReason);
}

std::string TForm1::codeText() const {
    return ui_->EditUser->text().toStdString();
}

std::string TForm1::surnameText() const {
    return ui_->EditPassword->text().toStdString();
}

void TForm1::activateKeyboardLayout(std::string_view layoutId) {
    desktop_->activateKeyboardLayout(layoutId);
}

void TForm1::setTopicHeading(std::string_view heading) {
    ui_->gbQuestions->setTitle(fromUtf8(heading));
}

void TForm1::hidePointerOverInstruction() {
    ui_->mInstruction->viewport()->setCursor(Qt::BlankCursor);
}

void TForm1::buildRows() {
    rows();
}

void TForm1::showStatements(std::span<const std::string_view, belbin::PageRows> statements) {
    for (int row = 1; row <= belbin::PageRows; ++row) {
        rows().statement(row)->setPlainText(fromUtf8(statements[static_cast<std::size_t>(row - 1)]));
    }
}

void TForm1::movePointerTo(std::uint16_t x, std::uint16_t y) {
    desktop_->movePointerTo(x, y);
}

void TForm1::bringTestPanelToFront() {
    ui_->Panels->setCurrentWidget(ui_->paTest);
}

void TForm1::showTopicPage() {
    if (resultView_) {
        resultView_->hideResult();
    }
    setTopicPageShown(true);
}

void TForm1::playFinishSound() {
    desktop_->playSound(desktop::FinishSound);
}

void TForm1::showResult(const belbin::RoleScores& scores, std::string_view title) {
    setTopicPageShown(false);
    if (!resultView_) {
        resultView_ = new ResultView(ui_->paTest); // made when first needed: it is not part of the first frame
    }
    resultView_->showResult(scores, fromUtf8(title));
}

void TForm1::closeWindow() {
    close();
}

void TForm1::setTopicPageShown(bool shown) {
    for (QWidget* control : {static_cast<QWidget*>(ui_->gbQuestions), static_cast<QWidget*>(ui_->bbContinue),
                             static_cast<QWidget*>(ui_->sbShotInstr), static_cast<QWidget*>(ui_->paInfo),
                             static_cast<QWidget*>(ui_->mInstruction), static_cast<QWidget*>(ui_->gbInstr)}) {
        control->setVisible(shown);
    }
}
