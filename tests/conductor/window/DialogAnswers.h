// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A helper that answers the window's modal dialogs from a timer the way a person would, with keys and clicks.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

namespace windowtest {

// Answers the modal dialogs that come up, one handler each, in order; records every message box it sees.
class DialogAnswers : public QObject {
public:
    using Handler = std::function<void(QWidget* dialog)>;

    DialogAnswers() {
        connect(&timer_, &QTimer::timeout, this, &DialogAnswers::look);
        timer_.start(20);
    }
    void then(Handler handler) { handlers_.push_back(std::move(handler)); }
    bool done() const { return handlers_.empty(); }
    const QStringList& messages() const { return messages_; }

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last_ || !modal->isVisible()) {
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages_.append(box->text());
        }
        if (handlers_.empty()) {
            return;
        }
        last_ = modal;
        // Answered from a timer of its own, so that a dialog this answer opens is answered by the next.
        QTimer::singleShot(0, modal, [modal, handler = std::move(handlers_.front())] { handler(modal); });
        handlers_.pop_front();
    }

    QTimer timer_;
    std::deque<Handler> handlers_;
    QStringList messages_;
    // Guarded: the next dialog may be made where the last one was.
    QPointer<QWidget> last_;
};

// Types text into the named field of the dialog (Latin-1 here) and presses Enter.
inline void typeAndEnter(QWidget* dialog, const char* field, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(field));
    QVERIFY(edit != nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

inline void fillFields(QWidget* dialog, const std::vector<std::pair<const char*, QString>>& fields) {
    for (const auto& [name, text] : fields) {
        auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
        QVERIFY(edit != nullptr);
        QTest::keyClicks(edit, text);
    }
    QTest::keyClick(dialog, Qt::Key_Return);
}

inline void clickButton(QWidget* box, QMessageBox::StandardButton which) {
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    QVERIFY(messageBox != nullptr);
    QTest::mouseClick(messageBox->button(which), Qt::LeftButton);
}

// Sends Cyrillic text one character at a time (QTest::keyClicks takes Latin-1 only).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace windowtest
