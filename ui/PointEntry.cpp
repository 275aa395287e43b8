// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PointEntry.h"

#include "testlogic/EntryValue.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

namespace {

constexpr int LongestText = 6;

// Digits with at most one decimal separator, either "," or "."; the reading rule takes the whole part.
bool isNumberText(const QString& text) {
    int separators = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            ++separators;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return separators <= 1 && text.size() <= LongestText;
}

// Hand-made rather than a regular expression, which would cost the start-up a library of its own.
class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override { return isNumberText(input) ? Acceptable : Invalid; }
};

} // namespace

PointEntry::PointEntry(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setValidator(new NumberValidator(this));
    showText(QString::fromStdString(belbin::entryText(0)));
    connect(this, &QLineEdit::textChanged, this, &PointEntry::reportChange);
}

int PointEntry::value() const {
    return belbin::readEntryValue(text().toStdString());
}

void PointEntry::setValue(int value) {
    showText(QString::fromStdString(belbin::entryText(value)));
}

void PointEntry::showText(const QString& text) {
    showingText_ = true;
    setText(text);
    showingText_ = false;
}

void PointEntry::setKeyHandler(KeyHandler handler) {
    keyHandler_ = std::move(handler);
}

void PointEntry::reportChange(const QString& text) {
    if (!showingText_) {
        Q_EMIT changedBySubject(text);
    }
}

// The text is selected before the next key is handled: a digit typed right after Down may already be
// waiting. A click that brings the focus puts the cursor under the pointer afterwards; the page selects
// the text again once the click is over. Back from the entry's own context menu, the menu's command
// (Paste) acts where the subject left the cursor.
void PointEntry::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        selectAll();
    }
    Q_EMIT focusReceived();
}

// The entry's own context menu and a switch to another window give the focus back to the entry when they
// end: the subject has not left it.
void PointEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        Q_EMIT focusLeft();
    }
}

void PointEntry::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

void PointEntry::keyPressEvent(QKeyEvent* event) {
    if (keyHandler_ && keyHandler_(*event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
