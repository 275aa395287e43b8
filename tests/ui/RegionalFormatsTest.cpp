// SPDX-License-Identifier: GPL-3.0-or-later
// The regional formats of the record and the chart under real locales of the environment: each case runs
// a small program with only the given variables set, as the station would start.

#include <QProcess>
#include <QTest>

class RegionalFormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formats_followTheLocaleOrRussianWhereThereIsNone_data();
    void formats_followTheLocaleOrRussianWhereThereIsNone();
};

void RegionalFormatsTest::formats_followTheLocaleOrRussianWhereThereIsNone_data() {
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("shown"); // date, time, decimal separator, the number 14.29

    const QStringList russian{"22.12.2026", "14:05:09", ",", "14,29"};
    QTest::addRow("C") << QStringList{"LC_ALL=C"} << russian;
    QTest::addRow("C.UTF-8") << QStringList{"LC_ALL=C.UTF-8"} << russian;
    QTest::addRow("POSIX") << QStringList{"LANG=POSIX"} << russian;
    QTest::addRow("no variables") << QStringList{} << russian;
    QTest::addRow("ru_RU.UTF-8") << QStringList{"LC_ALL=ru_RU.UTF-8"} << russian;
    QTest::addRow("en_US.UTF-8") << QStringList{"LC_ALL=en_US.UTF-8"}
                                 << QStringList{"12/22/26", "2:05:09 PM", ".", "14.29"};
    QTest::addRow("de_DE.UTF-8") << QStringList{"LANG=de_DE.UTF-8"}
                                 << QStringList{"22.12.26", "14:05:09", ",", "14,29"};
    // Each category follows its own variable: real dates and times stay, numbers have no region.
    QTest::addRow("C, dates en_US") << QStringList{"LANG=C.UTF-8", "LC_TIME=en_US.UTF-8"}
                                    << QStringList{"12/22/26", "2:05:09 PM", ",", "14,29"};
}

void RegionalFormatsTest::formats_followTheLocaleOrRussianWhereThereIsNone() {
    QFETCH(QStringList, variables);
    QFETCH(QStringList, shown);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANG") ||
            name == QLatin1String("LANGUAGE")) {
            environment.remove(name);
        }
    }
    for (const QString& variable : variables) {
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    }
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(REGIONAL_PROBE), {});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), shown);
}

QTEST_GUILESS_MAIN(RegionalFormatsTest)
#include "RegionalFormatsTest.moc"
