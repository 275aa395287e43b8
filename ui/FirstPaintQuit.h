// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Benchmark hook, for the start-up benchmark and the test of what the first frame loads: with
// BELBIN_QUIT_AFTER_FIRST_PAINT set in the environment the program ends as soon as its first frame has been
// painted and flushed. The start-up time of the program is compared with that of a bare window that uses the
// same hook. What a program queues at its first paint for afterwards (here: building the hidden controls,
// loading the sound player, the journal writer and Qt's texts) and the teardown are not start-up to the first
// frame: the hook is installed after the program's own filters, so that its end is queued first, and it ends
// the process without tearing down. When BELBIN_FIRST_FRAME_REPORT names a file, the process first writes
// there, from the kernel's view of it on Linux, its peak memory so far ("VmHWM: ... kB") and the files it
// has mapped, one a line.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSet>

#include <cstdlib>

namespace firstframe {

inline void writeReport(const QString& path) {
    QFile report(path);
    QFile status(QStringLiteral("/proc/self/status"));
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!report.open(QIODevice::WriteOnly) || !status.open(QIODevice::ReadOnly) || !maps.open(QIODevice::ReadOnly)) {
        return;
    }
    for (QByteArray line; !(line = status.readLine()).isEmpty();) {
        if (line.startsWith("VmHWM:")) {
            report.write(line);
        }
    }
    // The sixth field of a line of maps is the mapped file, where there is one.
    QSet<QByteArray> files;
    for (QByteArray line; !(line = maps.readLine()).isEmpty();) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[5].startsWith('/') && !files.contains(fields[5])) {
            files.insert(fields[5]);
            report.write(fields[5] + '\n');
        }
    }
}

} // namespace firstframe

// Filters the application's events, because the first paint may go to any widget of the window.
class FirstPaintQuit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !ending_) {
            ending_ = true;
            // Runs once the paint event has been handled and the frame flushed.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    if (const QString report = qEnvironmentVariable("BELBIN_FIRST_FRAME_REPORT"); !report.isEmpty()) {
                        firstframe::writeReport(report);
                    }
                    std::_Exit(EXIT_SUCCESS);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool ending_ = false;
};

inline void installFirstPaintQuitForBenchmark(QApplication& application) {
    if (qEnvironmentVariableIsSet("BELBIN_QUIT_AFTER_FIRST_PAINT")) {
        application.installEventFilter(new FirstPaintQuit(&application));
    }
}
