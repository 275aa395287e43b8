// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace journal {

// ISO 8601 with milliseconds and the UTC offset the moment had where it was taken, always as +HH:MM (also
// +00:00), so that every stored moment reads alike: "2024-03-05T09:15:02.125+03:00".
inline QString isoWithOffset(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Reads back what isoWithOffset wrote, quickly: a journal holds eight moments per test. Any other ISO 8601
// text goes through Qt's general reader.
QDateTime parseIsoWithOffset(const QString& text);

} // namespace journal
