#include "JournalLocation.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace journal {

QString defaultJournalPath() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(dataHome).filePath(QStringLiteral("VELT/VELTBelbin/journal.sqlite"));
}

QString resolveJournalLocation() {
    const QString fromEnvironment = qEnvironmentVariable(LocationVariable);
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QSettings settings(QStringLiteral("VELT"), QStringLiteral("VELTBelbin"));
    const QString fromSettings = settings.value(QLatin1String(LocationSetting)).toString();
    if (!fromSettings.isEmpty()) {
        return fromSettings;
    }
    return defaultJournalPath();
}

} // namespace journal
