// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/Timestamp.h"

namespace journal {

namespace {

// The number in text[from, from + digits), or -1 when a character there is not a digit.
int digitsAt(const QString& text, qsizetype from, int digits) {
    // The caller must make sure that the whole range lies within text. Only ASCII digits count, so
    // digits of other scripts give -1.
    int value = 0;
    for (qsizetype i = from; i < from + digits; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QDateTime parseIsoWithOffset(const QString& text) {
    // yyyy-MM-ddTHH:mm:ss.zzz+HH:MM
    constexpr qsizetype Length = 29;
    // The length is compared first, which keeps every index below within the text.
    if (text.size() != Length || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'.' || (text[23] != u'+' && text[23] != u'-') || text[26] != u':') {
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2), digitsAt(text, 20, 3));
    const int offsetHours = digitsAt(text, 24, 2);
    const int offsetMinutes = digitsAt(text, 27, 2);
    // No Qt type checks the offset's two numbers, so a -1 from digitsAt is caught here by its
    // sign.
    if (!date.isValid() || !time.isValid() || offsetHours < 0 || offsetMinutes < 0) {
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    // The sign applies to hours and minutes together: "-03:30" gives -(10800 + 1800) = -12600
    // seconds.
    const int offset = (offsetHours * 3600 + offsetMinutes * 60) * (text[23] == u'-' ? -1 : 1);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

} // namespace journal
