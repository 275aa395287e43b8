// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a journal of many tests (made by journal_filler), timed by hand: not a test.
//   QT_QPA_PLATFORM=offscreen window_benchmark JOURNAL PASSPHRASE
// Prints the time from the passphrase's derivation done to the filled table shown, the time each key of a
// typed filter takes, the time until one test a station writes meanwhile is in the table and the longest the
// window's thread was busy at once in that time, and the most memory the process held: with the derivation
// (whose memory the journal's limits fix, and which is given back once it is done), and from the derivation's
// end on, the window's own.

#include "conductor/window/JournalWindow.h"
#include "journal/JournalReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// One of the process's memory counts as the system keeps them (VmHWM: the peak resident memory, VmRSS: the
// resident memory now); where there is no such count, nothing.
QByteArray memoryCount(const QByteArray& count) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return "not known here";
    }
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(count + ':')) {
            return line.mid(count.size() + 1).trimmed();
        }
    }
    return "not known here";
}

// Counts the peak memory again from what the process holds now (Linux only; elsewhere the peak stays the whole
// run's).
void restartPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// The passphrase dialog closes once the derivation is done and its memory given back: from then on the time
// and the peak memory are the window's.
class DerivationEnd : public QObject {
public:
    using QObject::QObject;
    qint64 sinceEnd() const { return ended_.elapsed(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->objectName() == QLatin1String("passphraseDialog")) {
            ended_.start();
            restartPeakMemory();
        }
        return false;
    }

private:
    QElapsedTimer ended_;
};

// Has a station write one more test and waits for the window to show it: the time until it does, and the
// longest the window's thread was kept from its events meanwhile (a timer of one millisecond shows it).
void timeOneNewTest(const QString& path, QAbstractItemModel& shown) {
    const int before = shown.rowCount();
    QProcess station;
    station.start(QStringLiteral(STATION_LOOP_DRIVER), {path, QStringLiteral("1"), QStringLiteral("0")});
    station.waitForFinished(60000);
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestBusy = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestBusy = std::max(longestBusy, sinceTick.nsecsElapsed() / 1000);
        sinceTick.restart();
    });
    tick.start(1);
    while (shown.rowCount() == before && waited.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const qint64 appeared = waited.elapsed();
    // What the window does right after taking the test in (sorting, filtering, painting) counts too.
    while (waited.elapsed() < appeared + 500) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::printf("station's test shown after: %lld ms (station exit code %d, rows %d -> %d)\n"
                "longest the window's thread was busy meanwhile: %.1f ms\n",
                appeared, station.exitCode(), before, shown.rowCount(), longestBusy / 1000.0);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_benchmark JOURNAL PASSPHRASE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray passphrase(argv[2]);

    QElapsedTimer derivation;
    derivation.start();
    journal::JournalReader::open(path, journal::SecretPassphrase(passphrase));
    const qint64 derivationMs = derivation.elapsed();
    std::printf("peak memory with the derivation: %s\n", memoryCount("VmHWM").constData());
    DerivationEnd derivationEnd;
    application.installEventFilter(&derivationEnd);

    conductor::JournalWindow window;
    window.show();
    // The dialog is answered at once; the time is counted from the end of the derivation it runs, since the
    // derivation's own time varies by a few hundred milliseconds from one run to the next on a busy machine.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &window, [&] {
        if (auto* field = QApplication::activeModalWidget()
                              ? QApplication::activeModalWidget()->findChild<QLineEdit*>("passphraseField")
                              : nullptr) {
            answer.stop();
            field->setText(QString::fromUtf8(passphrase));
            QTest::keyClick(field, Qt::Key_Return);
        }
    });
    answer.start(5);
    window.openJournal(path);
    auto* table = window.findChild<QTableView*>("testTable");
    table->viewport()->repaint();
    QApplication::processEvents();
    const qint64 openMs = derivationEnd.sinceEnd();
    std::printf("tests: %d\nderivation: %lld ms\nopen and fill after the derivation: %lld ms\n",
                table->model()->rowCount(), derivationMs, openMs);
    std::printf("open window's memory: %s, its peak after the derivation: %s\n", memoryCount("VmRSS").constData(),
                memoryCount("VmHWM").constData());

    auto* filter = window.findChild<QLineEdit*>("filterField");
    filter->setFocus();
    std::vector<qint64> keys;
    for (const QChar ch : QStringLiteral("К-0123")) {
        QElapsedTimer key;
        key.start();
        QTest::sendKeyEvent(QTest::Click, filter, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        table->viewport()->repaint();
        QApplication::processEvents();
        keys.push_back(key.nsecsElapsed() / 1000);
        std::printf("key '%s': %.1f ms, %d rows\n", QString(ch).toUtf8().constData(), keys.back() / 1000.0,
                    table->model()->rowCount());
    }
    std::printf("slowest key: %.1f ms\n", *std::max_element(keys.begin(), keys.end()) / 1000.0);
    filter->clear();
    timeOneNewTest(path, *table->model());
    std::printf("peak memory after the derivation: %s\n", memoryCount("VmHWM").constData());
    return 0;
}
