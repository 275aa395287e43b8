// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/RegionalSettings.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace {

// Any category other than DatesAndTimes gets the variable for numbers, so a new enumerator needs
// its own case here.
const char* environmentVariable(RegionalCategory category) {
    return category == RegionalCategory::DatesAndTimes ? "LC_TIME" : "LC_NUMERIC";
}

// Qt reads the regional settings from these variables on Linux. Elsewhere they are usually not set, and the
// system's own settings, which always name a region, decide; the name "C" tells which case this is.
bool systemHasNoRegion(const QLocale& system, RegionalCategory category) {
    if (system.name() != QLatin1String("C")) {
        return false;
    }
    // The order matters: LC_ALL overrules the category's own variable, and LANG counts last. An
    // unset variable reads as an empty one.
    const QByteArray all = qgetenv("LC_ALL");
    const QByteArray own = qgetenv(environmentVariable(category));
    const QByteArray lang = qgetenv("LANG");
    return belbin::namesNoRegion(belbin::decidingLocaleName(all.toStdString(), own.toStdString(), lang.toStdString()));
}

// Cuts each run of "t" out of the format together with the spaces around it: "HH:mm:ss t" becomes
// "HH:mm:ss". The expression is static so that it is compiled only once.
QString timeFormatWithoutZone(const QLocale& locale) {
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    return locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

} // namespace

// The system locale is asked for at each call and nothing is kept here.
QLocale regionalLocale(RegionalCategory category) {
    const QLocale system = QLocale::system();
    return systemHasNoRegion(system, category) ? QLocale(QLocale::Russian, QLocale::Russia) : system;
}

std::string SystemRegionalFormat::shortDate(belbin::Date date) const {
    return regionalLocale(RegionalCategory::DatesAndTimes)
        .toString(QDate(date.year, date.month, date.day), QLocale::ShortFormat)
        .toStdString();
}

std::string SystemRegionalFormat::longTime(belbin::TimeOfDay time) const {
    // Taken once, so that the format and the text made from it belong to the same locale.
    const QLocale locale = regionalLocale(RegionalCategory::DatesAndTimes);
    const QTime qtime(time.hour, time.minute, time.second, time.millisecond);
    return locale.toString(qtime, timeFormatWithoutZone(locale)).toStdString();
}

std::string SystemRegionalFormat::decimalSeparator() const {
    return regionalLocale(RegionalCategory::Numbers).decimalPoint().toStdString();
}

// Read apart from timeOfDay: two calls on either side of midnight give the date of one day and the
// time of the next.
belbin::Date SystemClock::today() const {
    const QDate date = QDate::currentDate();
    return {date.year(), date.month(), date.day()};
}

belbin::TimeOfDay SystemClock::timeOfDay() const {
    const QTime now = QTime::currentTime();
    // Braces refuse an implicit narrowing from int, hence the cast; the largest part, 999
    // milliseconds, fits easily.
    const auto part = [](int value) { return static_cast<std::uint16_t>(value); };
    return {part(now.hour()), part(now.minute()), part(now.second()), part(now.msec())};
}
