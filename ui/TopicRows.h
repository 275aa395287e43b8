// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testlogic/Scoring.h"

#include <QObject>

#include <array>
#include <functional>

class PointEntry;
class CheckImage;
class QKeyEvent;
class QPlainTextEdit;
class QWidget;

// The eight rows of the topic page inside the topic box, made by the program when the first test starts:
// for row i (1..8) the point entry "Entry<i>", the statement box "Statement<i>" and the check image
// "Check<i>". Each row reports what the subject does with its row number.
class TopicRows : public QObject {
    Q_OBJECT

public:
    using KeyHandler = std::function<bool(int row, const QKeyEvent&)>;

    TopicRows(QWidget* topicBox, KeyHandler keyHandler);

    PointEntry* entry(int row) const;
    QPlainTextEdit* statement(int row) const;
    CheckImage* check(int row) const;

Q_SIGNALS:
    void entryChanged(int row, const QString& text);
    void entryClicked(int row);
    void entryFocused(int row);
    void entryLeft(int row);
    void checkClicked(int row);

private:
    struct Row {
        PointEntry* entry = nullptr;
        QPlainTextEdit* statement = nullptr;
        CheckImage* check = nullptr;
    };

    void createRow(int number, QWidget* topicBox, const KeyHandler& keyHandler);
    const Row& row(int number) const;

    std::array<Row, questionnaire::StatementsPerTopic> rows_{};
};
