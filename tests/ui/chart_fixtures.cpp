// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the stored pictures of the chart tests again, into the folder given as the argument. Run it by hand
// only when the chart's look changes on purpose, and look at every picture before it replaces the stored one.

#include "tests/ui/ChartFixtures.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: chart_fixtures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const testing_ui::ChartFixture& fixture : testing_ui::chartFixtures()) {
        const QImage picture = chart::chartImage(QSize(testing_ui::FixtureWidth, testing_ui::FixtureHeight),
                                                 testing_ui::chartData(fixture));
        // The strongest compression: the pictures are stored with the sources.
        if (!picture.save(folder + QLatin1Char('/') + fixture.name + QStringLiteral(".png"), "PNG", 0)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fixture.name));
            return 1;
        }
    }
    return 0;
}
