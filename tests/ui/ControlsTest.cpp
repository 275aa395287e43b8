// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own small controls: the numeric entry, the shadowed label, and the regional settings read
// from a Russian system locale.

#include "common/RegionalSettings.h"
#include "ui/PointEntry.h"
#include "ui/ShadowLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

// Sends synthetic keys to a PointEntry and checks its text, its value and its changedBySubject
// signal, then measures a rendered ShadowLabel and formats a fixed date and time. Qt Test runs the
// private slots one by one, and the slot ending in _data supplies the rows for its namesake. Each
// test builds its own control on the stack, so none depends on the order of the slots. No locale
// is set here, so the last test needs an environment that already provides the Russian one.
class ControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entry_reportsWhatTheSubjectChanges_data();
    void entry_reportsWhatTheSubjectChanges();
    void entry_neverReportsWhatTheProgramShows();
    void entry_acceptsOnlyNumbers();
    void entry_keyHandlerSeesKeysFirst();
    void shadowLabel_drawsTheShadowRightAndBelow();
    void regionalFormat_followsTheRussianLocale();
};

// Each row starts from "3" with the cursor behind it and 7 on the clipboard: typing 4 gives "34",
// backspace leaves nothing, and Ctrl+V gives "37".
void ControlsTest::entry_reportsWhatTheSubjectChanges_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::addRow("a digit") << int(Qt::Key_4) << int(Qt::NoModifier) << QStringLiteral("34");
    QTest::addRow("backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << QString();
    QTest::addRow("paste") << int(Qt::Key_V) << int(Qt::ControlModifier) << QStringLiteral("37");
}

void ControlsTest::entry_reportsWhatTheSubjectChanges() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    PointEntry entry;
    entry.showText(QStringLiteral("3"));
    // Behind the "3"; at position 0 the digit would give "43" and backspace would delete nothing.
    entry.setCursorPosition(1);
    QApplication::clipboard()->setText(QStringLiteral("7"));
    // Created after showText(), so the counts below cover the keys alone.
    QSignalSpy changes(&entry, &PointEntry::changedBySubject);
    QTest::keyClick(&entry, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toString(), expected);
    // Undo is the subject's change too: whatever the row did, one Ctrl+Z brings back "3" and is
    // reported as the second change.
    QTest::keyClick(&entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.last().first().toString(), QStringLiteral("3"));
}

void ControlsTest::entry_neverReportsWhatTheProgramShows() {
    PointEntry entry;
    QSignalSpy changes(&entry, &PointEntry::changedBySubject);
    entry.showText(QStringLiteral("5"));
    entry.setValue(10);
    // Proves that both calls took effect, so the zero below does not come from an entry that
    // ignored them.
    QCOMPARE(entry.text(), QStringLiteral("10"));
    QCOMPARE(entry.value(), 10);
    QCOMPARE(changes.size(), 0);
}

void ControlsTest::entry_acceptsOnlyNumbers() {
    PointEntry entry;
    entry.clear();
    // The letters and the second comma are refused as they are typed: 2, the first comma and 5
    // remain, and value() gives 2 without the fraction.
    QTest::keyClicks(&entry, QStringLiteral("2a,5,x"));
    QCOMPARE(entry.text(), QStringLiteral("2,5"));
    QCOMPARE(entry.value(), 2);
    QCOMPARE(entry.alignment(), Qt::AlignCenter);
}

void ControlsTest::entry_keyHandlerSeesKeysFirst() {
    PointEntry entry;
    QList<int> seen;
    // Returning true keeps the key from the entry: 7 is seen but never typed, while 1 passes
    // through. Each key is listed once, though a click is both a press and a release.
    entry.setKeyHandler([&seen](const QKeyEvent& key) {
        seen.append(key.key());
        return key.key() == Qt::Key_7;
    });
    entry.showText(QString());
    QTest::keyClicks(&entry, QStringLiteral("17"));
    QCOMPARE(seen, (QList<int>{Qt::Key_1, Qt::Key_7}));
    QCOMPARE(entry.text(), QStringLiteral("1"));
}

namespace {

// Finds the smallest rectangle holding every pixel of exactly this colour, or a null rectangle
// when there is none. Blended pixels do not count.
QRect boundsOfColour(const QImage& image, QColor colour) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

} // namespace

void ControlsTest::shadowLabel_drawsTheShadowRightAndBelow() {
    ShadowLabel label;
    QPalette palette = label.palette();
    // Three distinct colours let the background, the text and the shadow be told apart by pixel.
    palette.setColor(QPalette::Window, Qt::gray);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Light, Qt::white);
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    // Smoothed edges would mix the colours and escape the exact match in boundsOfColour().
    font.setStyleStrategy(QFont::NoAntialias);
    label.setFont(font);
    label.setAlignment(Qt::AlignCenter);
    label.setText(QStringLiteral("VELT-Belbin"));
    label.resize(185, 15);
    const QImage image = label.grab().toImage();
    const QRect text = boundsOfColour(image, Qt::black);
    const QRect shadow = boundsOfColour(image, Qt::white);
    QVERIFY(!text.isEmpty());
    // The text covers the shadow except along its right and bottom edges.
    QCOMPARE(shadow.bottomRight(), text.bottomRight() + QPoint(ShadowLabel::ShadowOffset, ShadowLabel::ShadowOffset));
}

void ControlsTest::regionalFormat_followsTheRussianLocale() {
    const SystemRegionalFormat format;
    // Day and month are padded to two digits; the time below is padded too and loses its 250
    // milliseconds.
    QCOMPARE(format.shortDate({2027, 3, 5}), "05.03.2027");
    QCOMPARE(format.longTime({9, 5, 7, 250}), "09:05:07");
    QCOMPARE(format.decimalSeparator(), ",");
}

QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
