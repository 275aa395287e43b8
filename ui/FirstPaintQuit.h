#pragma once

// Benchmark hook, for the start-up benchmark only: with BELBIN_QUIT_AFTER_FIRST_PAINT set in the
// environment the program ends as soon as its first frame has been painted and flushed. The start-up time
// of the program is compared with that of a bare window that uses the same hook. What a program queues at
// its first paint for afterwards (here: building the hidden controls, loading the sound player) and the
// teardown are not start-up to the first frame: the hook is installed after the program's own filters, so
// that its end is queued first, and it ends the process without tearing down.

#include <QApplication>
#include <QEvent>

#include <cstdlib>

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
                qApp, [] { std::_Exit(EXIT_SUCCESS); }, Qt::QueuedConnection);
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
