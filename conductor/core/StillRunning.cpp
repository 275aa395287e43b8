// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/StillRunning.h"

#include <QStringList>

namespace conductor {

// Gathers the quoted codes of the tests that are incomplete and whose start date equals today, in
// the order given and with a repeated code repeated, and puts them into one warning; without such
// a test it returns a null QString.
QString stillRunningNote(const std::vector<journal::StoredTest>& tests, const QDate& today) {
    QStringList codes;
    for (const journal::StoredTest& test : tests) {
        if (!test.complete && test.startedAt.date() == today) {
            codes.append(QStringLiteral("«%1»").arg(test.code));
        }
    }
    if (codes.isEmpty()) {
        return {};
    }
    return QStringLiteral("Не завершены и начаты сегодня: %1. Возможно, станция еще проводит тест; удаленный, он "
                          "пропадет вместе с уже записанными ответами.")
        .arg(codes.join(QStringLiteral(", ")));
}

} // namespace conductor
