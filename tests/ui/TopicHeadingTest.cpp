// SPDX-License-Identifier: GPL-3.0-or-later
// The heading of every topic is read whole in the topic box's title line, in the designed font where it
// fits, and fitting a long heading moves nothing on the page. A picture of the page of topic 6 is left in
// the working folder (topic6.png) to look at.

#include "common/Utf8Text.h"
#include "content/Questionnaire.h"
#include "tests/ui/FakeDesktop.h"
#include "ui/MainWindow.h"
#include "ui/PointEntry.h"

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <memory>

namespace {

// Walks one real main window, backed by a fake desktop, from identification through every topic,
// using only key events. On each topic page the heading's text is measured against the room inside
// the box's frame, and the box is also rendered and scanned for ink, so both the calculated and
// the drawn width are checked. The look of the statement rows is recorded on the first topic and
// compared on each topic. The helpers find controls through the active window, so the window has
// to be active before they are called.
constexpr int DesignedPixelSize = 19;

// Position, size and font of one row's two controls; the defaulted comparison makes a change in
// any of the four count as a difference.
struct RowLook {
    QRect entry;
    QRect statement;
    QFont entryFont;
    QFont statementFont;

    bool operator==(const RowLook&) const = default;
};

// Asks the style itself for the contents rectangle, so the result follows whatever frame the
// current style draws.
int titleWidthInsideFrame(const QGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    // initFrom copies only general widget state, so the title and the visible parts are set by
    // hand for the style's layout.
    option.text = box.title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, &box).width();
}

bool fitsAtDesignedSize(const QString& heading, int available) {
    QFont designed(QStringLiteral("Arial"));
    designed.setPixelSize(DesignedPixelSize);
    return QFontMetrics(designed).horizontalAdvance(heading) <= available;
}

// The rightmost column of the title line that holds the maroon ink of the heading.
int rightmostTitleInk(QGroupBox& box) {
    const QImage image = box.grab().toImage();
    const int titleHeight = QFontMetrics(box.font()).height();
    int rightmost = -1;
    for (int y = 0; y < titleHeight; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Grey shades have equal red and green and give 0, while full maroon (128, 0, 0) gives
            // 128. A letter's edge blended half and half with grey gives 64 and still counts;
            // fainter edges drop out.
            if (colour.red() - colour.green() > 40) {
                rightmost = std::max(rightmost, x);
            }
        }
    }
    return rightmost;
}

} // namespace

class TopicHeadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyHeading_fitsTheTitleLine_andOnlyLongOnesAreSmaller();

private:
    QWidget* keyTarget() const;
    void pressKey(Qt::Key key);
    void typeText(const QString& text);
    QGroupBox* topicBox() const;
    RowLook rowLook(int row) const;
};

// Looked up again for each event, because a key may move the focus.
QWidget* TopicHeadingTest::keyTarget() const {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused : QApplication::activeWindow();
}

void TopicHeadingTest::pressKey(Qt::Key key) {
    QTest::keyClick(keyTarget(), key);
    QCoreApplication::processEvents();
}

// One character at a time: QTest::keyClicks cannot send Cyrillic.
void TopicHeadingTest::typeText(const QString& text) {
    for (const QChar ch : text) {
        // The character travels as the event's text; the key code carries no meaning here.
        QTest::sendKeyEvent(QTest::Press, keyTarget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, keyTarget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

QGroupBox* TopicHeadingTest::topicBox() const {
    return QApplication::activeWindow()->findChild<QGroupBox*>(QStringLiteral("topicBox"));
}

// Geometry is relative to each control's parent, so rows compare equal between topics only if
// nothing shifted there.
RowLook TopicHeadingTest::rowLook(int row) const {
    const QWidget* window = QApplication::activeWindow();
    const auto* entry = window->findChild<PointEntry*>(QStringLiteral("Entry%1").arg(row));
    const auto* statement = window->findChild<QPlainTextEdit*>(QStringLiteral("Statement%1").arg(row));
    return {entry->geometry(), statement->geometry(), entry->font(), statement->font()};
}

void TopicHeadingTest::everyHeading_fitsTheTitleLine_andOnlyLongOnesAreSmaller() {
    MainWindow form(testing_ui::fakeDesktopFactory(std::make_shared<testing_ui::DesktopLog>()));
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_VERIFY(form.findChild<QWidget*>(QStringLiteral("identificationPanel")) != nullptr);
    // The first Return opens the identification, the next two confirm the code and the surname,
    // and the last brings up topic 1.
    pressKey(Qt::Key_Return);
    typeText(QStringLiteral("Ж-17"));
    pressKey(Qt::Key_Return);
    typeText(QStringLiteral("Щукина Э.Ю."));
    pressKey(Qt::Key_Return);

    std::vector<RowLook> firstTopicRows;
    for (int row = 1; row <= questionnaire::StatementsPerTopic; ++row) {
        firstTopicRows.push_back(rowLook(row));
    }
    int smallerHeadings = 0;
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        QGroupBox& box = *topicBox();
        const QString heading = fromUtf8(questionnaire::topicTitle(topic));
        QCOMPARE(box.title(), heading);
        const int available = titleWidthInsideFrame(box);
        const QFont shown = box.font();
        QCOMPARE(shown.family(), QStringLiteral("Arial"));
        QVERIFY2(QFontMetrics(shown).horizontalAdvance(heading) <= available, qPrintable(QString::number(topic)));
        // The same width decides both branches: with 600 pixels available, a heading of exactly
        // 600 must keep the designed size, and one of 601 must be smaller.
        if (fitsAtDesignedSize(heading, available)) {
            QCOMPARE(shown.pixelSize(), DesignedPixelSize);
        } else {
            ++smallerHeadings;
            QVERIFY(shown.pixelSize() < DesignedPixelSize);
        }
        // What is drawn ends inside the frame: the last letters are not cut off at the box's edge.
        QVERIFY2(rightmostTitleInk(box) < box.width() - (box.width() - available) / 2,
                 qPrintable(QString::number(topic)));
        QCOMPARE(box.palette().color(QPalette::WindowText), QColor(128, 0, 0));
        for (int row = 1; row <= questionnaire::StatementsPerTopic; ++row) {
            QVERIFY2(rowLook(row) == firstTopicRows[static_cast<std::size_t>(row - 1)],
                     qPrintable(QString::number(row)));
        }
        if (topic == 6) {
            QVERIFY(form.grab().save(QStringLiteral("topic6.png")));
        }
        // Ten points in the focused entry complete the topic, and Return moves on, so every check
        // of this page has to come before this.
        typeText(QStringLiteral("10"));
        pressKey(Qt::Key_Return);
    }
    QCOMPARE(smallerHeadings, 1); // topic 6 alone is longer than the box
}

QTEST_MAIN(TopicHeadingTest)
#include "TopicHeadingTest.moc"
