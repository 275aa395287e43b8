// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/VerificationMarks.h"

#include <QBrush>
#include <QColor>

namespace conductor {

// Turns a test's verification problem into what a table cell shows: dark red text, a pale red
// ground and a tool tip. An empty problem, or another role, gives an invalid QVariant.
QVariant verificationMark(const QString& problem, int role) {
    if (problem.isEmpty()) {
        return {};
    }
    switch (role) {
    case Qt::ForegroundRole:
        return QBrush(QColor(0x9c, 0x00, 0x06));
    case Qt::BackgroundRole:
        return QBrush(QColor(0xff, 0xc7, 0xce));
    case Qt::ToolTipRole:
        return verificationNote(problem);
    default:
        return {};
    }
}

QString verificationNote(const QString& problem) {
    // Expects a problem that is not empty: the sentence is built round it.
    return QStringLiteral("Тест не прошел проверку: %1. Его значения не показаны и в отчеты о командах не входят; "
                          "восстановите журнал из резервной копии.")
        .arg(problem);
}

} // namespace conductor
