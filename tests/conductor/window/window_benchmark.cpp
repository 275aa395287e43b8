// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a journal of many tests (made by journal_filler), timed by hand: not a test.
//   QT_QPA_PLATFORM=offscreen window_benchmark JOURNAL PASSPHRASE
// Prints the time from the passphrase's derivation done to the filled table shown, the time each key of a
// typed filter takes, the time until one test a station writes meanwhile is in the table and the longest the
// window's thread was busy at once in that time, and the most memory the process held.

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

// The process's peak resident memory as the system counts it; where there is no such count, nothing.
QByteArray peakMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return "not known here";
    }
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed();
        }
    }
    return "not known here";
}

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

    conductor::JournalWindow window;
    window.show();
    QElapsedTimer opening;
    // The dialog is answered at once; the derivation it runs is measured above and taken off.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &window, [&] {
        if (auto* field = QApplication::activeModalWidget()
                              ? QApplication::activeModalWidget()->findChild<QLineEdit*>("passphraseField")
                              : nullptr) {
            answer.stop();
            field->setText(QString::fromUtf8(passphrase));
            opening.start();
            QTest::keyClick(field, Qt::Key_Return);
        }
    });
    answer.start(5);
    window.openJournal(path);
    auto* table = window.findChild<QTableView*>("testTable");
    table->viewport()->repaint();
    QApplication::processEvents();
    const qint64 openMs = opening.elapsed() - derivationMs;
    std::printf("tests: %d\nderivation: %lld ms\nopen and fill after the derivation: %lld ms\n",
                table->model()->rowCount(), derivationMs, openMs);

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
    std::printf("peak memory: %s\n", peakMemory().constData());
    return 0;
}
