// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark, not a test: from a key press in a point entry to the total and the balance repainted, 1000
// presses (a digit and Backspace in turn, so that every press changes both), with and without a results
// journal. Prints the median, the 99th percentile and the slowest press. The platform is $QT_QPA_PLATFORM.
//
// Usage: keypress_benchmark [--journal]

#include "journal/JournalKeys.h"
#include "journal/StationJournal.h"
#include "tests/ui/FakeDesktop.h"
#include "ui/MainWindow.h"
#include "ui/PointEntry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Presses = 1000;

// Notes when both fields have been painted since it was last reset.
class PaintWatch : public QObject {
public:
    // The watch keeps references to compare with the watched object, so both widgets must outlive
    // it; main declares it after the window that owns them.
    PaintWatch(QWidget& total, QWidget& balance) : total_(total), balance_(balance) {
        total.installEventFilter(this);
        balance.installEventFilter(this);
    }
    void reset() { totalPainted_ = balancePainted_ = false; }
    bool bothPainted() const { return totalPainted_ && balancePainted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter sees the event before its widget does, so the flag is set just ahead of the
        // painting, which still ends within the same processEvents call and is timed.
        if (event->type() == QEvent::Paint) {
            // Each flag holds until reset(), so the fields may be painted in either order or in
            // separate passes.
            totalPainted_ = totalPainted_ || watched == &total_;
            balancePainted_ = balancePainted_ || watched == &balance_;
        }
        // False passes the event on; true would swallow the paint and leave the field undrawn.
        return false;
    }

private:
    QWidget& total_;
    QWidget& balance_;
    bool totalPainted_ = false;
    bool balancePainted_ = false;
};

// The text travels with the key because a line edit inserts the text of the event, not its key
// code.
void sendKey(QWidget* target, Qt::Key key, const QString& text) {
    QTest::sendKeyEvent(QTest::Press, target, key, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, key, text, Qt::NoModifier);
}

// With no focus widget the keys go to the active window, which main has waited for.
QWidget* focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

// Goes through the steps before the first topic: Return alone, then K-17 and Return, then Ivanova
// and Return. Events are processed after each Return so that focused() sees where the focus went.
void startTest() {
    for (const QString& typed : {QString(), QStringLiteral("K-17"), QStringLiteral("Ivanova")}) {
        for (const QChar ch : typed) {
            sendKey(focused(), Qt::Key_unknown, QString(ch));
        }
        sendKey(focused(), Qt::Key_Return, QString());
        QCoreApplication::processEvents();
    }
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const bool withJournal = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--journal");
    QTemporaryDir folder;
    // Declared between the folder and the window, so that the window reporting to the journal is
    // destroyed first and the folder with its file last.
    std::unique_ptr<journal::StationJournal> journal;
    auto log = std::make_shared<testing_ui::DesktopLog>();
    MainWindow window(testing_ui::fakeDesktopFactory(log));
    if (withJournal) {
        const QString path = folder.filePath(QStringLiteral("journal.sqlite"));
        journal::createJournal(path, journal::SecretPassphrase("benchmark"), journal::PwhashLimits::minimal());
        journal = std::make_unique<journal::StationJournal>(path, journal::StationInfo{"benchmark", "0"});
        window.reportTo(*journal);
    }
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window did not become active\n");
        return 1;
    }
    QTest::qWait(100); // the controls are built after the first frame
    startTest();
    auto* total = window.findChild<PointEntry*>(QStringLiteral("totalField"));
    auto* balance = window.findChild<PointEntry*>(QStringLiteral("balanceField"));
    auto* entry = window.findChild<PointEntry*>(QStringLiteral("Entry1"));
    if (!total || !balance || !entry || !entry->hasFocus()) {
        std::fprintf(stderr, "the topic page did not open with the focus in entry 1\n");
        return 1;
    }
    PaintWatch watch(*total, *balance);
    std::vector<double> milliseconds;
    milliseconds.reserve(Presses);
    QElapsedTimer timer;
    for (int press = 0; press < Presses; ++press) {
        // Drains what the previous press left queued, so that a late repaint is not taken for the
        // answer to this one.
        QCoreApplication::processEvents();
        watch.reset();
        // Even presses type 5 and raise the total from 0 to 5; odd ones erase it and bring back 0.
        const bool digit = press % 2 == 0;
        timer.start();
        sendKey(entry, digit ? Qt::Key_5 : Qt::Key_Backspace, digit ? QStringLiteral("5") : QString());
        // After a second the wait gives up, and a press that repaints nothing is recorded as a
        // very slow one instead of hanging the run.
        while (!watch.bothPainted() && timer.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // Compared after the time is taken, so the check adds nothing to the sample.
        if (total->text() != (digit ? QStringLiteral("5") : QStringLiteral("0"))) {
            std::fprintf(stderr, "press %d: the total shows %s\n", press, qPrintable(total->text()));
            return 1;
        }
    }
    std::printf("%s, %s journal, %d presses: median %.3f ms, p99 %.3f ms, slowest %.3f ms (goal p99 < 16 ms)\n",
                qPrintable(QGuiApplication::platformName()), withJournal ? "with" : "without", Presses,
                percentile(milliseconds, 0.5), percentile(milliseconds, 0.99),
                *std::max_element(milliseconds.begin(), milliseconds.end()));
    return 0;
}
