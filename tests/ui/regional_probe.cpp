// SPDX-License-Identifier: GPL-3.0-or-later
// Prints, one per line, what the program shows of 22 December 2026, 14:05:09 and 14.29 under the locale of
// its environment: the record's date, its time, its decimal separator, and a number as the controls that
// format numbers themselves (the chart's marks) write it.

#include "common/RegionalSettings.h"
#include "common/RussianDefaults.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    applyRussianDefaults(application);
    const SystemRegionalFormat format;
    QTextStream out(stdout);
    out << QString::fromStdString(format.shortDate({2026, 12, 22})) << '\n'
        << QString::fromStdString(format.longTime({14, 5, 9, 250})) << '\n'
        << QString::fromStdString(format.decimalSeparator()) << '\n'
        << QLocale().toString(14.29, 'f', 2) << '\n';
    return 0;
}
