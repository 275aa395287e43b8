#pragma once

// Benchmark hook, for the start-up benchmark only: with BELBIN_QUIT_AFTER_FIRST_PAINT set in the
// environment the program quits as soon as its first frame has been painted. The start-up time of the
// program is compared with that of a bare window that uses the same hook.

#include <QApplication>
#include <QEvent>
#include <QTimer>

// Filters the application's events, because the first paint may go to any widget of the window.
class FirstPaintQuit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // After the paint event has been handled and the frame flushed.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

inline void installFirstPaintQuitForBenchmark(QApplication& application) {
    if (qEnvironmentVariableIsSet("BELBIN_QUIT_AFTER_FIRST_PAINT")) {
        application.installEventFilter(new FirstPaintQuit(&application));
    }
}
