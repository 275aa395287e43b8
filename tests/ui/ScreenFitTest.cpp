// SPDX-License-Identifier: GPL-3.0-or-later
// The station on screens of every usual size: the designed page scaled by one factor and centred, nothing
// of it outside the screen, the instruction's 80-column lines and the statements whole, the saved chart of
// its designed size; the buttons' glyphs, the About box, the chart's menu, the save dialog and the message
// boxes grown by the same factor. Offscreen the window takes each size of the table; on a real X server the table also
// holds the screen's own size, as the window covers it.

#include "chart/RoleChart.h"
#include "common/Utf8Text.h"
#include "content/Questionnaire.h"
#include "tests/ui/StationFixture.h"
#include "tests/ui/WindowAnswerer.h"
#include "ui/PageScale.h"
#include "ui/ResultView.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>

class ScreenFitTest : public QObject, private testing_ui::StationFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyScreen_showsThePageWholeAndScaled_data();
    void everyScreen_showsThePageWholeAndScaled();
    void aScreenThatChangesSize_keepsThePageWhole_data();
    void aScreenThatChangesSize_keepsThePageWhole();
    void everyScreen_growsTheGlyphsAndTheWindowsOfThePage_data();
    void everyScreen_growsTheGlyphsAndTheWindowsOfThePage();

private:
    void expectGlyphsDrawnAtTheirSize(double factor) const;
    void expectAboutBoxScaled(double factor) const;
    // The character height of a window that the page opens: the application's, scaled.
    int expectedDialogFontPixels(double factor) const;
    void expectChartMenuScaled(double factor) const;
    void expectSaveDialogScaled(double factor) const;
    void expectLongFileNameWrapped(double factor) const;

    void coverScreen(QSize size);
    void expectEveryControlInside(const char* screen) const;
    QRect shownPage() const;
    void expectCentred(const char* screen, double factor) const;
    void expectThePageFills(const char* screen, double factor) const;
    void expectTextsWhole(double factor) const;

    int applicationFontPixels_ = 0;
};

void ScreenFitTest::init() {
    applicationFontPixels_ = QFontInfo(QApplication::font()).pixelSize();
    openStation();
}

void ScreenFitTest::cleanup() {
    closeStation();
}

void ScreenFitTest::everyScreen_showsThePageWholeAndScaled_data() {
    QTest::addColumn<QSize>("size");
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080), QSize(1366, 768), QSize(2560, 1440),
                             QSize(3840, 2160), QSize(800, 600), QSize(1280, 1024)}) {
        QTest::addRow("%d x %d", size.width(), size.height()) << size;
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QTest::addRow("this screen") << QGuiApplication::primaryScreen()->geometry().size();
    }
}

void ScreenFitTest::everyScreen_showsThePageWholeAndScaled() {
    QFETCH(QSize, size);
    coverScreen(size);
    const double factor = pagescale::pageScale({size.width(), size.height()}).factor;

    pressKey(Qt::Key_Return);
    expectEveryControlInside("identification");
    expectCentred("identification", factor);
    typeText(testing_ui::Code);
    pressKey(Qt::Key_Return);
    typeText(testing_ui::Surname);
    pressKey(Qt::Key_Return);
    QCoreApplication::processEvents();
    click(control<QWidget>(QStringLiteral("Check3")));
    expectEveryControlInside("topic page");
    expectThePageFills("topic page", factor);
    expectTextsWhole(factor);

    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        typeText(QStringLiteral("10"));
        pressKey(Qt::Key_Return);
    }
    QTRY_VERIFY(control<QWidget>("roleChart")->isVisible());
    expectEveryControlInside("result");
    expectThePageFills("result", factor);
    const auto* chart = control<RoleChart>("roleChart");
    QCOMPARE(chart->toImage().size(), QSize(1002, 457));
    QVERIFY(qAbs(chart->width() - 1002 * factor) <= 1);
}

// The screen's resolution changes during a test, and the window follows it: the page is scaled anew, and the
// instruction, whose lines fit its box at every size, never shows a horizontal scroll bar.
void ScreenFitTest::aScreenThatChangesSize_keepsThePageWhole_data() {
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("after");
    QTest::newRow("1024 x 768 to 800 x 600") << QSize(1024, 768) << QSize(800, 600);
    QTest::newRow("3840 x 2160 to 1024 x 768") << QSize(3840, 2160) << QSize(1024, 768);
    QTest::newRow("800 x 600 to 1920 x 1080") << QSize(800, 600) << QSize(1920, 1080);
}

void ScreenFitTest::aScreenThatChangesSize_keepsThePageWhole() {
    QFETCH(QSize, before);
    QFETCH(QSize, after);
    coverScreen(before);
    startTest();
    coverScreen(after);
    const double factor = pagescale::pageScale({after.width(), after.height()}).factor;
    expectEveryControlInside("topic page");
    expectThePageFills("topic page", factor);
    expectTextsWhole(factor);
    QVERIFY(!control<QPlainTextEdit>("instructionText")->horizontalScrollBar()->isVisible());
}

void ScreenFitTest::everyScreen_growsTheGlyphsAndTheWindowsOfThePage_data() {
    QTest::addColumn<QSize>("size");
    for (const QSize size : {QSize(1024, 768), QSize(3840, 2160), QSize(800, 600)}) {
        QTest::addRow("%d x %d", size.width(), size.height()) << size;
    }
}

void ScreenFitTest::everyScreen_growsTheGlyphsAndTheWindowsOfThePage() {
    QFETCH(QSize, size);
    coverScreen(size);
    const double factor = pagescale::pageScale({size.width(), size.height()}).factor;
    expectGlyphsDrawnAtTheirSize(factor);
    expectAboutBoxScaled(factor);
    startTest();
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        typeText(QStringLiteral("10"));
        pressKey(Qt::Key_Return);
    }
    QTRY_VERIFY(control<QWidget>("roleChart")->isVisible());
    expectChartMenuScaled(factor);
    expectSaveDialogScaled(factor);
    expectLongFileNameWrapped(factor);
}

// The tick spans three quarters of its square in the design (15 of 20 pixels): so it must at every size, on a
// transparent ground.
void ScreenFitTest::expectGlyphsDrawnAtTheirSize(double factor) const {
    for (const char* name : {"enterButton", "exitButton"}) {
        const auto* button = control<QPushButton>(QString::fromLatin1(name));
        const int side = pagescale::scaledLength({factor, 0, 0}, 20);
        QCOMPARE(button->iconSize(), QSize(side, side));
        const QImage glyph = button->icon().pixmap(button->iconSize()).toImage();
        QRect drawn;
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                if (qAlpha(glyph.pixel(x, y)) > 128) {
                    drawn |= QRect(x, y, 1, 1);
                }
            }
        }
        // In the pixels of the device, which may be more than the icon's size but never fewer.
        QVERIFY2(glyph.width() >= side && glyph.height() >= side,
                 qPrintable(QStringLiteral("%1: a glyph of %2 x %3 for %4 x %4")
                                .arg(QLatin1String(name))
                                .arg(glyph.width())
                                .arg(glyph.height())
                                .arg(side)));
        QCOMPARE(qAlpha(glyph.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(glyph.pixel(glyph.width() - 1, glyph.height() - 1)), 0);
        QVERIFY2(drawn.width() >= glyph.width() * 0.7 && drawn.height() >= glyph.height() * 0.6,
                 qPrintable(QStringLiteral("%1: the tick is %2 x %3 in %4 x %5")
                                .arg(QLatin1String(name))
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(glyph.width())
                                .arg(glyph.height())));
    }
}

// The box of 298 x 225 with its 11-pixel texts, scaled, and every text inside it.
void ScreenFitTest::expectAboutBoxScaled(double factor) const {
    const pagescale::PageScale scale{factor, 0, 0};
    log_->onAbout();
    QVERIFY(aboutBox_->isVisible());
    QCOMPARE(aboutBox_->size(), QSize(pagescale::scaledLength(scale, 298), pagescale::scaledLength(scale, 225)));
    for (const QLabel* label : aboutBox_->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue; // the icon
        }
        QCOMPARE(QFontInfo(label->font()).pixelSize(), pagescale::scaledFontPixels(scale, 11));
        const QRect inBox(label->mapTo(aboutBox_, QPoint(0, 0)), label->size());
        QVERIFY2(aboutBox_->rect().contains(inBox), qPrintable(label->objectName()));
    }
    aboutBox_->hide();
}

int ScreenFitTest::expectedDialogFontPixels(double factor) const {
    return pagescale::scaledFontPixels({factor, 0, 0}, applicationFontPixels_);
}

void ScreenFitTest::expectChartMenuScaled(double factor) const {
    auto* menu = control<QMenu>(QStringLiteral("chartMenu"));
    menu->popup(form_->mapToGlobal(QPoint(100, 100)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QCOMPARE(QFontInfo(menu->font()).pixelSize(), expectedDialogFontPixels(factor));
    menu->close();
}

void ScreenFitTest::expectSaveDialogScaled(double factor) const {
    int namePixels = 0;
    WindowAnswerer answerer([&](QWidget* dialog) {
        if (const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            namePixels = QFontInfo(name->font()).pixelSize();
        }
        dialog->close();
    });
    form_->findChild<ResultView*>()->saveChart();
    QVERIFY(answerer.answered());
    QCOMPARE(namePixels, expectedDialogFontPixels(factor));
}

// A name of 300 letters without a blank, in a folder that does not exist.
void ScreenFitTest::expectLongFileNameWrapped(double factor) const {
    const QString fileName = QStringLiteral("/нет-такой-папки/%1.bmp").arg(QString(300, QLatin1Char('x')));
    auto* view = form_->findChild<ResultView*>();
    view->setFileNameChooser([&fileName](QWidget*, const QString&, const QString&) { return fileName; });
    QSize boxSize;
    QString shownText;
    int textPixels = 0;
    int textWidth = 0;
    int widestUnbrokenPart = 0; // a word wider than the text's room is cut
    WindowAnswerer answerer([&](QWidget* box) {
        boxSize = box->size();
        if (const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shownText = text->text();
            textPixels = QFontInfo(text->font()).pixelSize();
            textWidth = text->width();
            widestUnbrokenPart = text->minimumSizeHint().width();
        }
        box->close();
    });
    view->saveChart();
    QVERIFY(answerer.answered());
    const int screenWidth = std::min(form_->width(), form_->screen()->geometry().width());
    QVERIFY2(boxSize.width() <= screenWidth,
             qPrintable(QStringLiteral("the box is %1 wide on a screen of %2").arg(boxSize.width()).arg(screenWidth)));
    QVERIFY2(widestUnbrokenPart <= textWidth,
             qPrintable(QStringLiteral("a part %1 wide in a text %2 wide").arg(widestUnbrokenPart).arg(textWidth)));
    QVERIFY(shownText.remove(QChar(0x200B)).contains(fileName));
    QCOMPARE(textPixels, expectedDialogFontPixels(factor));
}

// As the desktop does where no window manager sizes the window.
void ScreenFitTest::coverScreen(QSize size) {
    form_->setGeometry(QRect(QPoint(0, 0), size));
    QCoreApplication::processEvents();
    QCOMPARE(form_->size(), size);
}

// Every control that shows lies inside the window, which covers the screen.
void ScreenFitTest::expectEveryControlInside(const char* screen) const {
    for (const QWidget* widget : form_->findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(form_.get()) || !widget->isVisible()) {
            continue;
        }
        const QRect onWindow(widget->mapTo(form_.get(), QPoint(0, 0)), widget->size());
        QVERIFY2(form_->rect().contains(onWindow), qPrintable(QStringLiteral("%1: %2 at %3,%4 %5x%6 leaves the screen")
                                                                  .arg(QLatin1String(screen), widget->objectName())
                                                                  .arg(onWindow.x())
                                                                  .arg(onWindow.y())
                                                                  .arg(onWindow.width())
                                                                  .arg(onWindow.height())));
    }
}

QRect ScreenFitTest::shownPage() const {
    QRect page;
    for (const QWidget* panel : {control<QWidget>("identificationPanel"), control<QWidget>("testPanel")}) {
        for (const QWidget* widget : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (widget->isVisible()) {
                page |= QRect(widget->mapTo(form_.get(), QPoint(0, 0)), widget->size());
            }
        }
    }
    return page;
}

// The controls keep the margins of the design, scaled, so that the page stands in the middle of the screen.
void ScreenFitTest::expectCentred(const char* screen, double factor) const {
    const QRect page = shownPage();
    const int leftMargin = page.left();
    const int rightMargin = form_->rect().right() - page.right();
    // The design sets the identification 40 pixels left of the middle.
    QVERIFY2(qAbs(leftMargin - rightMargin) <= 2 * 40 * factor + 2,
             qPrintable(
                 QStringLiteral("%1: margins %2 and %3").arg(QLatin1String(screen)).arg(leftMargin).arg(rightMargin)));
}

// The topic page and the result span the screen's width or its height, less the design's margins.
void ScreenFitTest::expectThePageFills(const char* screen, double factor) const {
    expectCentred(screen, factor);
    const QRect page = shownPage();
    const QSize window = form_->size();
    QVERIFY2(page.width() >= window.width() - 30 * factor || page.height() >= window.height() - 40 * factor,
             qPrintable(QStringLiteral("%1: the page spans %2 x %3")
                            .arg(QLatin1String(screen))
                            .arg(page.width())
                            .arg(page.height())));
}

// The instruction's longest line fits beside its scroll bar, each statement fits its box, and the fonts grew
// with the page.
void ScreenFitTest::expectTextsWhole(double factor) const {
    const auto* instruction = control<QPlainTextEdit>("instructionText");
    QCOMPARE(instruction->font().pixelSize(), pagescale::scaledFontPixels({factor, 0, 0}, 19));
    const QFontMetrics metrics(instruction->font());
    for (const std::string_view line : questionnaire::instruction()) {
        QVERIFY2(metrics.horizontalAdvance(fromUtf8(line)) <=
                     instruction->viewport()->width() - 2 * instruction->document()->documentMargin(),
                 line.data());
    }
    for (int row = 1; row <= questionnaire::StatementsPerTopic; ++row) {
        const auto* statement = control<QPlainTextEdit>(QStringLiteral("Statement%1").arg(row));
        if (!statement->isVisible()) {
            continue;
        }
        QTextDocument document;
        document.setDefaultFont(statement->font());
        document.setDocumentMargin(statement->document()->documentMargin());
        document.setPlainText(statement->toPlainText());
        document.setTextWidth(statement->viewport()->width());
        QVERIFY2(document.size().height() <= statement->viewport()->height() + 1, qPrintable(statement->toPlainText()));
    }
    const auto* topicBox = control<QGroupBox>("topicBox");
    QVERIFY(QFontMetrics(topicBox->font()).horizontalAdvance(topicBox->title()) <= topicBox->width());
}

QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
