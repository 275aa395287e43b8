// The station on screens of every usual size: the designed page scaled by one factor and centred, nothing
// of it outside the screen, the instruction's 80-column lines and the statements whole, the saved chart of
// its designed size. Offscreen the window takes each size of the table; on a real X server the table also
// holds the screen's own size, as the window covers it.

#include "PageScale.h"
#include "Questionnaire.h"
#include "ResultView.h"
#include "RoleChart.h"
#include "StationFixture.h"
#include "Utf8Text.h"

#include <QGroupBox>
#include <QPlainTextEdit>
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

private:
    void coverScreen(QSize size);
    void expectEveryControlInside(const char* screen) const;
    QRect shownPage() const;
    void expectCentred(const char* screen, double factor) const;
    void expectThePageFills(const char* screen, double factor) const;
    void expectTextsWhole(double factor) const;
};

void ScreenFitTest::init() {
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
    for (int row = 1; row <= belbin::PageRows; ++row) {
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
