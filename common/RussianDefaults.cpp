// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/RussianDefaults.h"

#include "common/RegionalSettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void loadQtTranslations(QCoreApplication& application) {
    // installTranslator takes no ownership, so the application is made the parent: the translator
    // must live as long as it is installed.
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        qWarning("Qt's Russian translations (qtbase_ru.qm) are not installed: Qt's own texts stay English");
        // Not installed, it would otherwise lie unused until the application ends.
        delete translator;
    }
}

void applyRussianDefaults(QCoreApplication& application) {
    loadQtTranslations(application);
    applyRussianFormats();
}

void applyRussianFormats() {
    // The controls that format numbers themselves (the chart's marks) take the default locale.
    const QLocale numbers = regionalLocale(RegionalCategory::Numbers);
    // Equal locales mean the system has a region, and Qt's default stays untouched. A new default
    // reaches only QLocale objects constructed afterwards, so this has to run before the controls
    // are made.
    if (numbers != QLocale::system()) {
        QLocale::setDefault(numbers);
    }
}
