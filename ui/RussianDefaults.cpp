#include "RussianDefaults.h"

#include "RegionalSettings.h"

void applyRussianDefaults() {
    // The controls that format numbers themselves (the chart's marks) take the default locale.
    const QLocale numbers = regionalLocale(RegionalCategory::Numbers);
    if (numbers != QLocale::system()) {
        QLocale::setDefault(numbers);
    }
}
