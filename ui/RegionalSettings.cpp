/*
 * Supplies dates, times and the decimal separator in the system's regional format as UTF-8 text,
 * and reads the current local date and time as plain numbers. The locale or the clock is asked on
 * every call, so no result is kept from one call to the next. The formatting takes its values from
 * the caller and never reads the clock itself.
 */
#include "RegionalSettings.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace {

QString timeFormatWithoutZone(const QLocale& locale) {
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    // A QTime carries no time zone, so the zone field goes together with the spaces around it:
    // "HH:mm:ss t" becomes "HH:mm:ss".
    return locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

} // namespace

std::string SystemRegionalFormat::shortDate(belbin::Date date) const {
    // An impossible date such as 30 February makes an invalid QDate, which gives an empty string.
    return QLocale::system().toString(QDate(date.year, date.month, date.day), QLocale::ShortFormat).toStdString();
}

std::string SystemRegionalFormat::longTime(belbin::TimeOfDay time) const {
    const QLocale locale = QLocale::system();
    const QTime qtime(time.hour, time.minute, time.second, time.millisecond);
    return locale.toString(qtime, timeFormatWithoutZone(locale)).toStdString();
}

std::string SystemRegionalFormat::decimalSeparator() const {
    return QLocale::system().decimalPoint().toStdString();
}

belbin::Date SystemClock::today() const {
    const QDate date = QDate::currentDate();
    return {date.year(), date.month(), date.day()};
}

belbin::TimeOfDay SystemClock::timeOfDay() const {
    // Read once, so that all four parts belong to the same instant.
    const QTime now = QTime::currentTime();
    const auto part = [](int value) { return static_cast<std::uint16_t>(value); };
    return {part(now.hour()), part(now.minute()), part(now.second()), part(now.msec())};
}
