// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

#include <functional>

class QKeyEvent;

// The numeric entry of the topic page and of the total and balance fields: a centred line edit read and
// written as a whole number of points. It selects its whole text when it gets the focus or is clicked, so
// that the next digit replaces what it shows, however soon it comes. It decides nothing: it reports what
// the subject does.
class PointEntry : public QLineEdit {
    Q_OBJECT

public:
    // Sees every key pressed in the entry before the entry edits with it; true consumes the key.
    using KeyHandler = std::function<bool(const QKeyEvent&)>;

    explicit PointEntry(QWidget* parent = nullptr);

    // The points the text stands for, by the reading rule of an entry.
    int value() const;
    void setValue(int value);
    // Shows a text without reporting it as typed by the subject.
    void showText(const QString& text);
    void setKeyHandler(KeyHandler handler);

Q_SIGNALS:
    // Every change of the text made by the subject: typing, deleting, pasting, undoing.
    void changedBySubject(const QString& text);
    void clicked();
    void focusReceived();
    // The focus went to another control of the window.
    void focusLeft();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reportChange(const QString& text);

    KeyHandler keyHandler_;
    bool showingText_ = false;
};
