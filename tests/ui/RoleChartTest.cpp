// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/RoleChart.h"

#include "tests/ui/ChartFixtures.h"
#include "tests/ui/ChartImage.h"
#include "ui/ResultView.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

using chart::MarksStyle;
using testing_ui::ChartFixture;

// Makes the fixture a type that QVariant can hold, so that it can serve as a column of test data.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ChartFixture)

class RoleChartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added, so the two names must change together.
    void markText_showsValueOrShare_data();
    void markText_showsValueOrShare();
    void marks_followStyleAndSeparator();
    void marksOfZeroSum_areZeroPercent();
    void addBar_keepsBarsInAscendingX();
    void clear_emptiesSeriesButKeepsTitle();
    void savedBmp_isTheStoredPicture_data();
    void savedBmp_isTheStoredPicture();
};

void RoleChartTest::markText_showsValueOrShare_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("sum");
    QTest::addColumn<MarksStyle>("style");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    // With MarksStyle::Values the sum has no influence on the text; it is passed only because
    // markText() takes it for both styles.
    QTest::addRow("value") << 10.0 << 70.0 << MarksStyle::Values << ","
                           << "10";
    QTest::addRow("zero value") << 0.0 << 70.0 << MarksStyle::Values << ","
                                << "0";
    QTest::addRow("full value") << 70.0 << 70.0 << MarksStyle::Values << ","
                                << "70";
    QTest::addRow("a mean, Russian") << 12.5 << 70.0 << MarksStyle::Values << ","
                                     << "12,5";
    QTest::addRow("a mean, English") << 12.5 << 70.0 << MarksStyle::Values << "."
                                     << "12.5";
    // 10 / 70 is 14.2857 %, rounded to two decimals. The separator changes only the decimal sign,
    // as the next row shows.
    QTest::addRow("a seventh, Russian") << 10.0 << 70.0 << MarksStyle::Percentages << ","
                                        << "14,29 %";
    QTest::addRow("a seventh, English") << 10.0 << 70.0 << MarksStyle::Percentages << "."
                                        << "14.29 %";
    QTest::addRow("none") << 0.0 << 70.0 << MarksStyle::Percentages << ","
                          << "0 %";
    QTest::addRow("half") << 35.0 << 70.0 << MarksStyle::Percentages << ","
                          << "50 %";
    // Dropping trailing zeros must stop at the decimals: "100" may not shrink to "1", nor "50" and
    // "10" in the rows around it.
    QTest::addRow("all") << 70.0 << 70.0 << MarksStyle::Percentages << ","
                         << "100 %";
    QTest::addRow("one decimal") << 7.0 << 70.0 << MarksStyle::Percentages << ","
                                 << "10 %";
    // 1 / 8 is 12.5 %, which two decimals would show as "12,50"; the last zero is dropped.
    QTest::addRow("trailing zero dropped") << 1.0 << 8.0 << MarksStyle::Percentages << ","
                                           << "12,5 %";
    // Zero divided by zero is not a number in floating point, so a sum of zero needs its own
    // answer, "0 %".
    QTest::addRow("sum of nothing") << 0.0 << 0.0 << MarksStyle::Percentages << ","
                                    << "0 %";
}

void RoleChartTest::markText_showsValueOrShare() {
    QFETCH(double, value);
    QFETCH(double, sum);
    QFETCH(MarksStyle, style);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(chart::markText(value, sum, style, separator), expected);
}

void RoleChartTest::marks_followStyleAndSeparator() {
    RoleChart chart;
    // Fixed at the start so that the expected texts do not depend on the locale.
    chart.setDecimalSeparator(QStringLiteral(","));
    chart.addBar(1, 10, QStringLiteral("a"));
    chart.addBar(2, 35, QStringLiteral("b"));
    chart.addBar(3, 25, QStringLiteral("c"));
    QCOMPARE(chart.marksStyleIndex(), 0);
    QCOMPARE(chart.markTexts(), QStringList({"10", "35", "25"}));

    // The bars were added before the style changed, so marks have to follow the current style
    // rather than the one in force at addBar(). The sum is 10 + 35 + 25 = 70, which gives 14.29,
    // 50 and 35.71 percent.
    chart.setMarksStyle(MarksStyle::Percentages);
    QCOMPARE(chart.marksStyleIndex(), 1);
    QCOMPARE(chart.property("marksStyleIndex").toInt(), 1);
    QCOMPARE(chart.markTexts(), QStringList({"14,29 %", "50 %", "35,71 %"}));

    chart.setDecimalSeparator(QStringLiteral("."));
    QCOMPARE(chart.markTexts().first(), QStringLiteral("14.29 %"));
}

void RoleChartTest::marksOfZeroSum_areZeroPercent() {
    RoleChart chart;
    // Here the style is set before the bars, the opposite order to the test above; both must work.
    chart.setMarksStyle(MarksStyle::Percentages);
    chart.addBar(1, 0, QStringLiteral("a"));
    chart.addBar(2, 0, QStringLiteral("b"));
    QCOMPARE(chart.markTexts(), QStringList({"0 %", "0 %"}));
}

void RoleChartTest::addBar_keepsBarsInAscendingX() {
    RoleChart chart;
    // The bars are added as 3, 1, 2 and read back as 1, 2, 3. Labels and marks are both compared,
    // so a value that lost its label while being sorted would show.
    chart.addBar(3, 30, QStringLiteral("c"));
    chart.addBar(1, 10, QStringLiteral("a"));
    chart.addBar(2, 20, QStringLiteral("b"));
    QCOMPARE(chart.barLabels(), QStringList({"a", "b", "c"}));
    QCOMPARE(chart.markTexts(), QStringList({"10", "20", "30"}));
}

void RoleChartTest::clear_emptiesSeriesButKeepsTitle() {
    RoleChart chart;
    chart.addTitleLine(QStringLiteral("первая"));
    chart.addBar(1, 10, QStringLiteral("a"));
    // clear() concerns the bars only. The title has its own clearTitle(), and without that call a
    // new line would be added after the old one.
    chart.clear();
    QVERIFY(chart.barLabels().isEmpty());
    QCOMPARE(chart.titleLines(), QStringList{QStringLiteral("первая")});
    chart.clearTitle();
    chart.addTitleLine(QStringLiteral("вторая"));
    QCOMPARE(chart.titleLines(), QStringList{QStringLiteral("вторая")});
}

void RoleChartTest::savedBmp_isTheStoredPicture_data() {
    QTest::addColumn<ChartFixture>("fixture");
    for (const ChartFixture& fixture : testing_ui::chartFixtures()) {
        QTest::newRow(qPrintable(fixture.name)) << fixture;
    }
}

// The result screen shows the totals and the title as the test gives them, and "Сохранить график" writes
// exactly the picture the chart drew before its drawing moved out of the widget.
void RoleChartTest::savedBmp_isTheStoredPicture() {
    QFETCH(ChartFixture, fixture);
    // The panel is never shown, so the picture has to be right without the window having been on
    // screen. The view is declared after the panel and is therefore destroyed first, while the
    // panel still exists.
    QWidget testPanel;
    testPanel.resize(1024, 768);
    ResultView view(&testPanel);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("chart.bmp"));
    view.setFileNameChooser([&fileName](QWidget*, const QString&, const QString&) { return fileName; });
    questionnaire::RoleScores scores{};
    // The scores start at zero and have a fixed size, so a fixture must not hold more totals than
    // there are roles.
    std::copy(fixture.totals.begin(), fixture.totals.end(), scores.begin());
    view.showResult(scores, fixture.title());
    // Comes after showResult() and before the save, so the picture has a comma whatever the
    // locale; otherwise it would differ from the stored one on some machines.
    view.chart()->setDecimalSeparator(QStringLiteral(","));
    if (fixture.percentages) {
        // A fresh view starts with values, so a single press is enough to reach percentages; a
        // second one would undo it.
        view.chartPressed(Qt::LeftButton);
    }
    testPanel.findChild<QAction*>(QStringLiteral("saveChartAction"))->trigger();

    const QImage saved(fileName, "BMP");
    const QString difference = testing_ui::pictureDifference(saved, testing_ui::storedPicture(fixture));
    // The difference is a text that is empty when the pictures agree, and otherwise it is printed
    // as the reason for the failure.
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(RoleChartTest)
#include "RoleChartTest.moc"
