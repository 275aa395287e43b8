// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Answers the next modal window (a message box or a dialog) from a timer, inside that window's own event
// loop, the way a person would; asked to, also the next popup menu.

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class WindowAnswerer : public QObject {
public:
    enum class Answers { ModalWindows, PopupsAndModalWindows };

    explicit WindowAnswerer(std::function<void(QWidget*)> answer, Answers answers = Answers::ModalWindows)
        : answer_(std::move(answer)), answers_(answers) {
        connect(&timer_, &QTimer::timeout, this, &WindowAnswerer::look);
        timer_.start(10);
    }
    bool answered() const { return answered_; }

private:
    void look() {
        QWidget* shown = answers_ == Answers::PopupsAndModalWindows ? QApplication::activePopupWidget() : nullptr;
        if (shown == nullptr) {
            shown = QApplication::activeModalWidget();
        }
        if (shown == nullptr || !shown->isVisible()) {
            return;
        }
        timer_.stop();
        answered_ = true;
        answer_(shown);
    }

    std::function<void(QWidget*)> answer_;
    Answers answers_;
    QTimer timer_;
    bool answered_ = false;
};
