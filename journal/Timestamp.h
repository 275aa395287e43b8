#pragma once

#include <QDateTime>
#include <QString>

namespace journal {

// ISO 8601 with milliseconds and the UTC offset the moment had where it was taken: "2024-03-05T09:15:02.125+03:00".
inline QString isoWithOffset(const QDateTime& moment) {
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace journal
