// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ResultView.h"
#include "tests/ui/WindowAnswerer.h"

#include "tests/support/DeviceFile.h"
#include "tests/ui/ChartImage.h"

#include "chart/RoleChart.h"
#include "content/Questionnaire.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using testing_ui::Red;
using testing_ui::RedColumn;
using testing_ui::redColumns;
#include <memory>
#include <utility>

namespace {

// Seventy points over the eight roles, the fifth role with none.
const questionnaire::RoleScores Totals{3, 17, 8, 12, 0, 10, 14, 6};
// Goes through showResult() and must come back from the chart as one title line, unchanged. It
// names the subject, so hideResult() has to remove it.
const QString Title = QStringLiteral("Код: 17   Иванов И.И.   Тест Белбина от 05.03.2027");
// Pale yellow behind a mark's text. In a saved picture it proves that a mark was drawn where a bar
// of zero points leaves no red to look for.
const QRgb MarkBackground = qRgb(255, 255, 225);

// Scans whole columns from left to right, both ends included, and needs an exact match of the
// colour. The bounds are clamped to the picture, so a slot that reaches past an edge reads no
// pixel outside it; a range wholly outside gives false.
bool hasColourBetween(const QImage& image, QRgb colour, int left, int right) {
    for (int x = std::max(left, 0); x <= std::min(right, image.width() - 1); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Most save tests follow one path: chooseFileName() puts a fixed answer in place of the dialog,
// showResult() fills the chart, the save action is triggered, and then the file on disk is
// examined. The two saveDialog tests set no answer and so meet the real dialog. QTest calls init()
// and cleanup() around each test and each data row, so no row sees the panel or folder of another.
class ResultViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void beforeResult_chartAndDescriptionsAreHidden();
    void showResult_fillsChartInRoleOrderAndShowsDescriptions();
    void showResultAgain_replacesBarsAndTitle();
    void descriptions_canBeSelectedAndCopiedButNotChanged();
    void hideResult_hidesChartAndDescriptions();
    void accessibleAction_savesTheChart();
    void leftClicks_toggleMarksBetweenValuesAndPercentages();
    void otherButtons_leaveMarksAlone();
    void rightClick_opensMenuWhoseItemSavesTheChart();
    void save_writesChartAsBmpWithBarsRankedAsTotals();
    void save_intoMissingFolder_reportsAndKeepsResultScreen();
    void save_ontoAFolderADeviceOrAPipe_refusesAndLeavesItAsItWas_data();
    void save_ontoAFolderADeviceOrAPipe_refusesAndLeavesItAsItWas();
    void save_cancelled_writesNothing();
    void save_isTheOwnersAloneAndReplacesALinkWithoutWritingThroughIt_data();
    void save_isTheOwnersAloneAndReplacesALinkWithoutWritingThroughIt();
    void save_nameWithoutExtension_isWrittenAsTyped();
    void saveDialog_proposesNameAndWritesNameAsTyped();
    void saveDialog_cancelled_writesNothing();

private:
    // The widgets are looked up by object name below the panel on each call, so renaming one in
    // the view makes these return null. The first test checks for that; the others use the result
    // directly.
    RoleChart* chart() const { return paTest_->findChild<RoleChart*>(QStringLiteral("roleChart")); }
    QPlainTextEdit* descriptions() const {
        return paTest_->findChild<QPlainTextEdit*>(QStringLiteral("roleDescriptions"));
    }
    QAction* saveChart() const { return paTest_->findChild<QAction*>(QStringLiteral("saveChartAction")); }
    void chooseFileName(const QString& fileName);
    // The point lies well inside the chart, which is 1002 by 457 pixels. One click switches the
    // marks from values to percentages and the next one switches them back.
    void leftClickChart() { QTest::mouseClick(chart(), Qt::LeftButton, {}, QPoint(500, 200)); }

    std::unique_ptr<QWidget> paTest_;
    // Usable only between init() and cleanup(): the panel it was built on is destroyed there and
    // this pointer is not cleared.
    ResultView* view_ = nullptr;
    std::unique_ptr<QTemporaryDir> folder_;
    // Counts the calls of the chooser set by chooseFileName(). init() sets it back to zero but
    // leaves the two texts below alone, so check the count before trusting them.
    int dialogsAsked_ = 0;
    QString askedTitle_;
    QString askedName_;
};

// The panel must be on screen before a test starts, because the tests ask isVisible(), which is
// false for a child of a hidden window, and send clicks to the widgets. A failed check here makes
// QTest skip the test itself.
void ResultViewTest::init() {
    paTest_ = std::make_unique<QWidget>();
    paTest_->setObjectName(QStringLiteral("testPanel"));
    paTest_->resize(1024, 768);
    view_ = new ResultView(paTest_.get());
    paTest_->show();
    QVERIFY(QTest::qWaitForWindowExposed(paTest_.get()));
    folder_ = std::make_unique<QTemporaryDir>();
    dialogsAsked_ = 0;
}

// Deleting the QTemporaryDir also removes the directory with everything the test wrote into it, so
// the next row starts with an empty one.
void ResultViewTest::cleanup() {
    paTest_.reset();
    folder_.reset();
}

// The lambda keeps its own copy of the name because it runs later, when the save action is
// triggered. It records what the view asked and returns the name as if the user had chosen it; an
// empty name stands for a cancelled dialog.
void ResultViewTest::chooseFileName(const QString& fileName) {
    view_->setFileNameChooser([this, fileName](QWidget*, const QString& title, const QString& proposed) {
        ++dialogsAsked_;
        askedTitle_ = title;
        askedName_ = proposed;
        return fileName;
    });
}

void ResultViewTest::beforeResult_chartAndDescriptionsAreHidden() {
    QVERIFY(chart() != nullptr);
    QVERIFY(descriptions() != nullptr);
    QVERIFY(!chart()->isVisible());
    QVERIFY(!descriptions()->isVisible());
    // Both widgets have their final place before any result is shown. The chart's size matters
    // further on, since the saved picture must have the same 1002 by 457 pixels.
    QCOMPARE(chart()->geometry(), QRect(10, 8, 1002, 457));
    QCOMPARE(descriptions()->geometry(), QRect(10, 475, 1002, 265));
}

void ResultViewTest::showResult_fillsChartInRoleOrderAndShowsDescriptions() {
    view_->showResult(Totals, Title);
    QVERIFY(chart()->isVisible());
    QVERIFY(descriptions()->isVisible());
    QCOMPARE(chart()->titleLines(), QStringList{Title});
    // The marks must come in role order, not sorted by points, and the fifth role keeps its "0"
    // rather than being left out.
    QCOMPARE(chart()->markTexts(), QStringList({"3", "17", "8", "12", "0", "10", "14", "6"}));

    QStringList shortNames;
    // Roles are numbered from 1, so the loop includes RoleCount itself.
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        shortNames.append(QString::fromUtf8(questionnaire::roleShortName(role)));
    }
    QCOMPARE(chart()->barLabels(), shortNames);

    QStringList roleDescriptions;
    for (const std::string_view line : questionnaire::roleDescriptions()) {
        roleDescriptions.append(QString::fromUtf8(line));
    }
    // Splitting the shown text compares the number of lines as well as their wording: a missing,
    // extra or merged line fails.
    QCOMPARE(descriptions()->toPlainText().split(QLatin1Char('\n')), roleDescriptions);
}

// Click, Ctrl+A and typing change nothing, for this subject or the next; the text can still be selected and
// copied.
void ResultViewTest::descriptions_canBeSelectedAndCopiedButNotChanged() {
    view_->showResult(Totals, Title);
    // hasFocus() is true only in the active window, and the keys below are meant for the focused
    // text, so the test waits for activation before it clicks.
    paTest_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(paTest_.get()));
    const QString text = descriptions()->toPlainText();
    QTest::mouseClick(descriptions()->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
    QVERIFY(descriptions()->hasFocus());
    QTest::keyClick(descriptions(), Qt::Key_A, Qt::ControlModifier);
    // Only the lengths are compared, because selectedText() returns paragraph separators (U+2029)
    // where toPlainText() has newlines. The wording itself is checked through the clipboard, which
    // holds ordinary newlines.
    QCOMPARE(descriptions()->textCursor().selectedText().size(), text.size());
    QTest::keyClick(descriptions(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
    QTest::keyClicks(descriptions(), QStringLiteral("xyz"));
    QTest::keyClick(descriptions(), Qt::Key_Delete);
    QTest::keyClick(descriptions(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(descriptions()->toPlainText(), text);

    // A second showing must give the same text, so nothing typed above may be carried over to the
    // next subject.
    view_->hideResult();
    view_->showResult(Totals, Title);
    QCOMPARE(descriptions()->toPlainText(), text);
}

void ResultViewTest::showResultAgain_replacesBarsAndTitle() {
    view_->showResult(Totals, Title);
    view_->hideResult();
    const QString secondTitle = QStringLiteral("Код: 18   Петров П.П.   Тест Белбина от 06.03.2027");
    // All seventy points go to the first role, so every mark but the fifth differs from the first
    // result. The full list is compared, so bars added to the old ones instead of replacing them
    // would give sixteen marks and fail.
    view_->showResult(questionnaire::RoleScores{70, 0, 0, 0, 0, 0, 0, 0}, secondTitle);
    QCOMPARE(chart()->titleLines(), QStringList{secondTitle});
    QCOMPARE(chart()->markTexts(), QStringList({"70", "0", "0", "0", "0", "0", "0", "0"}));
}

// Hidden, the chart keeps nothing of the test: neither the title that names the subject nor the totals.
void ResultViewTest::hideResult_hidesChartAndDescriptions() {
    view_->showResult(Totals, Title);
    view_->hideResult();
    QVERIFY(!chart()->isVisible());
    QVERIFY(!descriptions()->isVisible());
    QCOMPARE(chart()->titleLines(), QStringList());
    QCOMPARE(chart()->markTexts(), QStringList());
    // The accessible description is a text of its own for screen readers, so emptying the title
    // and the bars is not enough.
    QCOMPARE(chart()->accessibleDescription(), QString());
}

void ResultViewTest::leftClicks_toggleMarksBetweenValuesAndPercentages() {
    // Seven roles with 10 points make a sum of 70, so each of them has 10 / 70 = 14.2857 %, shown
    // as "14,29 %", while the last role has exactly "0 %".
    view_->showResult(questionnaire::RoleScores{10, 10, 10, 10, 10, 10, 10, 0}, Title);
    // Set after showResult() so that the comma expected below does not depend on the locale of the
    // machine running the test.
    chart()->setDecimalSeparator(QStringLiteral(","));
    QCOMPARE(chart()->property("marksStyleIndex").toInt(), 0);

    leftClickChart();
    QCOMPARE(chart()->property("marksStyleIndex").toInt(), 1);
    const QStringList percentages = chart()->markTexts();
    QCOMPARE(percentages.first(), QStringLiteral("14,29 %"));
    QCOMPARE(percentages.last(), QStringLiteral("0 %"));

    leftClickChart();
    QCOMPARE(chart()->property("marksStyleIndex").toInt(), 0);
    QCOMPARE(chart()->markTexts().first(), QStringLiteral("10"));
    QCOMPARE(chart()->markTexts().last(), QStringLiteral("0"));
}

void ResultViewTest::otherButtons_leaveMarksAlone() {
    view_->showResult(Totals, Title);
    QTest::mouseClick(chart(), Qt::RightButton, {}, QPoint(500, 200));
    QTest::mouseClick(chart(), Qt::MiddleButton, {}, QPoint(500, 200));
    QCOMPARE(chart()->property("marksStyleIndex").toInt(), 0);
    QCOMPARE(chart()->markTexts().first(), QStringLiteral("3"));
}

void ResultViewTest::rightClick_opensMenuWhoseItemSavesTheChart() {
    const QString fileName = folder_->filePath(QStringLiteral("chart.bmp"));
    chooseFileName(fileName);
    view_->showResult(Totals, Title);

    // The platform turns a right click into a context-menu request.
    const QPoint position(400, 100);
    // QTest::mouseClick() delivers only the mouse events, so the request is built by hand. It
    // carries the position both in the chart's coordinates and on the screen.
    QContextMenuEvent request(QContextMenuEvent::Mouse, position, chart()->mapToGlobal(position));
    QApplication::sendEvent(chart(), &request);
    auto* menu = chart()->findChild<QMenu*>(QStringLiteral("chartMenu"));
    QVERIFY(menu != nullptr);
    // The menu may need a few turns of the event loop to appear, and the click below must not be
    // sent before it has.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(saveChart()->text(), QStringLiteral("Сохранить график"));
    // The menu holds the very action that saveChart() returns and nothing else, which is why the
    // other tests may trigger the action without opening the menu.
    QCOMPARE(menu->actions(), QList<QAction*>{saveChart()});

    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(saveChart()).center());
    // The click may take effect only after further events are handled, so the count is polled
    // instead of read once.
    QTRY_COMPARE(dialogsAsked_, 1);
    QCOMPARE(askedTitle_, QStringLiteral("Запись графика в файл.bmp)"));
    // The proposal is a full path beside the application, and the space at the start of the name
    // belongs to it. The file is still expected under the name the chooser returned, not under
    // this one.
    QCOMPARE(askedName_, QCoreApplication::applicationDirPath() + QStringLiteral("/Графики/ Тест Белбина.bmp"));
    QVERIFY(QFile::exists(fileName));
}

// A screen reader finds the menu's command among the chart's actions; doing it asks for the name as the menu does.
void ResultViewTest::accessibleAction_savesTheChart() {
    const QString fileName = folder_->filePath(QStringLiteral("chart.bmp"));
    chooseFileName(fileName);
    view_->showResult(Totals, Title);
    // Asks through the same interface that assistive tools use. Both this pointer and the action
    // interface may be null for a widget without such support, so each is checked before use.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chart());
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::Chart);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    QVERIFY(actions != nullptr);
    QCOMPARE(actions->actionNames(), QStringList{QStringLiteral("Сохранить график")});
    QCOMPARE(actions->localizedActionName(QStringLiteral("Сохранить график")), QStringLiteral("Сохранить график"));
    QCOMPARE(actions->keyBindingsForAction(QStringLiteral("Сохранить график")), QStringList{QStringLiteral("Ctrl+S")});
    // Actions are addressed by name here, so the name given must be the one listed by
    // actionNames(). The save may start later, hence the polling below.
    actions->doAction(QStringLiteral("Сохранить график"));
    QTRY_COMPARE(dialogsAsked_, 1);
    QCOMPARE(askedTitle_, ResultView::SaveDialogTitle);
    QVERIFY(QFile::exists(fileName));
}

void ResultViewTest::save_writesChartAsBmpWithBarsRankedAsTotals() {
    const QString fileName = folder_->filePath(QStringLiteral("chart.bmp"));
    chooseFileName(fileName);
    view_->showResult(Totals, Title);
    saveChart()->trigger();

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(2), QByteArray("BM"));
    file.close();
    QImageReader reader(fileName);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    // One picture pixel for each pixel of the chart widget: the size equals the geometry checked
    // in the first test.
    QCOMPARE(image.size(), QSize(1002, 457));
    QCOMPARE(image.pixel(3, 3), qRgb(255, 255, 255));

    // Seven bars with points; the fifth role's slot holds no red, only its mark.
    const QList<RedColumn> columns = redColumns(image);
    QCOMPARE(columns.size(), 7);
    const QList<int> roles{1, 2, 3, 4, 6, 7, 8};
    // The scale is taken from the picture itself. The first and last columns are roles 1 and 8, so
    // their distance covers seven slots even though one between them is empty.
    const double spacing = (columns.last().centre() - columns.first().centre()) / (roles.last() - roles.first());
    // The second column is role 2 with 17 points, the highest bar, where an error of one pixel
    // weighs least. Role 6 with 10 points is then expected at 10/17 of that height, five slots to
    // the right of role 1.
    const double pixelsPerPoint = double(columns[1].height) / Totals[1];
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int total = Totals[static_cast<std::size_t>(roles[i] - 1)];
        const double expectedCentre = columns.first().centre() + spacing * (roles[i] - 1);
        QVERIFY2(std::abs(columns[i].centre() - expectedCentre) <= 1.5, qPrintable(QString::number(roles[i])));
        QVERIFY2(std::abs(columns[i].height - pixelsPerPoint * total) <= 2, qPrintable(QString::number(roles[i])));
        // Every pair is compared as well, since the tolerance of two pixels alone could let two
        // close bars change order. The seven totals are all different, so a strict comparison is
        // enough.
        for (qsizetype j = 0; j < i; ++j) {
            const int other = Totals[static_cast<std::size_t>(roles[j] - 1)];
            QCOMPARE(columns[i].height < columns[j].height, total < other);
        }
    }
    // Role 5 lies four slots to the right of role 1. A third of a slot is searched on each side of
    // its centre, which leaves the outer parts of the slot, next to the neighbours, out of the
    // search.
    const double zeroCentre = columns.first().centre() + spacing * 4;
    QVERIFY(!hasColourBetween(image, Red, int(zeroCentre - spacing / 3), int(zeroCentre + spacing / 3)));
    QVERIFY(hasColourBetween(image, MarkBackground, int(zeroCentre - spacing / 3), int(zeroCentre + spacing / 3)));
}

void ResultViewTest::save_intoMissingFolder_reportsAndKeepsResultScreen() {
    // The subfolder in this path is never created, so the file cannot be opened for writing.
    const QString fileName = folder_->filePath(QStringLiteral("Графики/ Тест Белбина.bmp"));
    chooseFileName(fileName);
    view_->showResult(Totals, Title);
    // Percentages are switched on first so that a failed save which reset the chart to values
    // would be noticed.
    leftClickChart();
    const QStringList marksBefore = chart()->markTexts();

    QString message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The answerer must exist before the action is triggered: the message box is modal, so
    // trigger() does not return until something closes it. Any other window is closed at once,
    // which leaves the icon and message unset and fails the checks instead of blocking the test.
    WindowAnswerer answerer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            modal->close();
            return;
        }
        icon = box->icon();
        message = box->text().remove(QChar(0x200B)); // the zero-width spaces where a long name may wrap
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    saveChart()->trigger();
    QVERIFY(answerer.answered());
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY2(message.startsWith(QStringLiteral("Не удалось записать файл")), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(fileName)), qPrintable(message));

    QVERIFY(chart()->isVisible());
    QVERIFY(descriptions()->isVisible());
    QCOMPARE(chart()->property("marksStyleIndex").toInt(), 1);
    QCOMPARE(chart()->markTexts(), marksBefore);
    // The missing folder must not be made on the way, and no file may be left beside it.
    QVERIFY(QDir(folder_->path()).isEmpty());
}

void ResultViewTest::save_ontoAFolderADeviceOrAPipe_refusesAndLeavesItAsItWas_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    QTest::addRow("folder") << QStringLiteral("Графики") << QStringLiteral("это папка");
    QTest::addRow("pipe") << QStringLiteral("канал") << QStringLiteral("это канал (FIFO), а не файл");
    QTest::addRow("device") << QStringLiteral("устройство") << QStringLiteral("это устройство, а не файл");
    // The refusal must describe what the link leads to, not the link itself.
    QTest::addRow("link to a device") << QStringLiteral("ссылка") << QStringLiteral("это устройство, а не файл");
}

void ResultViewTest::save_ontoAFolderADeviceOrAPipe_refusesAndLeavesItAsItWas() {
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("Графики")));
    QCOMPARE(mkfifo(QFile::encodeName(folder_->filePath(QStringLiteral("канал"))).constData(), 0600), 0);
    // The helper decides what the device is called, so the "device" row uses the path it returns,
    // while the other rows join their name to the folder.
    const QString device = testing_files::characterDevice(folder_->path());
    QVERIFY(QFile::link(device, folder_->filePath(QStringLiteral("ссылка"))));
    const QString fileName = name == QStringLiteral("устройство") ? device : folder_->filePath(name);
    const std::filesystem::path target(fileName.toStdU16String());
    // status() follows links, so for the link row this is the type of the device behind it. The
    // same call after the save shows whether the target was replaced by a regular file.
    const std::filesystem::file_type before = std::filesystem::status(target).type();
    QVERIFY(before != std::filesystem::file_type::regular);
    chooseFileName(fileName);
    view_->showResult(Totals, Title);

    QString message;
    WindowAnswerer answerer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            modal->close();
            return;
        }
        message = box->text().remove(QChar(0x200B)); // where a long name may wrap
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    saveChart()->trigger();
    QVERIFY(answerer.answered());
    // The arg() call with two texts fills both places in one pass, so a percent sign in the path
    // cannot be taken for a placeholder.
    QCOMPARE(message,
             QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(fileName), refusal));
    QCOMPARE(std::filesystem::status(target).type(), before);
    // Choosing a folder must not put a picture inside it either.
    QVERIFY(QDir(folder_->filePath(QStringLiteral("Графики"))).isEmpty());
}

// The picture holds the subject's totals: 0600 whatever the umask, and a link planted under the chosen name is
// replaced while the file it points at keeps its content.
void ResultViewTest::save_isTheOwnersAloneAndReplacesALinkWithoutWritingThroughIt_data() {
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("linked");
    // The values are octal. A file created with the common mode 0666 would end up as 0644 under
    // the first umask and stay 0666 under the second, so 0600 in both rows shows that the mode
    // does not come from the umask.
    QTest::addRow("umask 022") << 022 << false;
    QTest::addRow("umask 0") << 0 << false;
    QTest::addRow("a link at the name") << 022 << true;
}

void ResultViewTest::save_isTheOwnersAloneAndReplacesALinkWithoutWritingThroughIt() {
    QFETCH(int, umask);
    QFETCH(bool, linked);
    const QString fileName = folder_->filePath(QStringLiteral("chart.bmp"));
    const QString victim = folder_->filePath(QStringLiteral("someone else's"));
    if (linked) {
        QFile planted(victim);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("kept");
        planted.close();
        QVERIFY(QFile::link(victim, fileName));
    }
    chooseFileName(fileName);
    view_->showResult(Totals, Title);
    // The umask belongs to the whole process, so it is changed only around the save and restored
    // before the first check: a failing check returns at once and would leave it set for the tests
    // that follow. The local variable hides the function, hence the leading colons.
    const mode_t previous = ::umask(static_cast<mode_t>(umask));
    saveChart()->trigger();
    ::umask(previous);

    struct stat status {};
    // lstat() looks at the name itself. If the link were still there, S_ISREG would be false even
    // though its target is a regular file.
    QCOMPARE(::lstat(QFile::encodeName(fileName).constData(), &status), 0);
    QVERIFY(S_ISREG(status.st_mode));
    // The mask 07777 covers the set-id and sticky bits too, so none of them may be set.
    QCOMPARE(status.st_mode & 07777, 0600u);
    QCOMPARE(QImageReader(fileName).format(), QByteArray("bmp"));
    if (linked) {
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
    }
}

void ResultViewTest::save_cancelled_writesNothing() {
    // An empty name is how a chooser reports that the user gave up.
    chooseFileName(QString());
    view_->showResult(Totals, Title);
    saveChart()->trigger();
    QCOMPARE(dialogsAsked_, 1);
    QVERIFY(QDir(folder_->path()).isEmpty());
    QVERIFY(chart()->isVisible());
}

void ResultViewTest::save_nameWithoutExtension_isWrittenAsTyped() {
    const QString fileName = folder_->filePath(QStringLiteral("график"));
    chooseFileName(fileName);
    view_->showResult(Totals, Title);
    saveChart()->trigger();

    // The exact list shows both that no extension was added and that no second file was left
    // behind.
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{QStringLiteral("график")});
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(2), QByteArray("BM"));
    QVERIFY(file.seek(0));
    QImage image;
    // The format is named because the file has no extension to tell it, and the device was moved
    // back to the start after the two bytes read above.
    QVERIFY(image.load(&file, "BMP"));
    QCOMPARE(image.size(), QSize(1002, 457));
}

void ResultViewTest::saveDialog_proposesNameAndWritesNameAsTyped() {
    view_->showResult(Totals, Title);
    const QString typed = folder_->filePath(QStringLiteral("chart"));
    QString dialogTitle;
    QString proposedFile;
    // This and the next variable start with values the checks reject, so a handler that never
    // reached the dialog cannot pass as a success.
    bool confirmsOverwrite = true;
    QString defaultSuffix = QStringLiteral("unread");
    WindowAnswerer answerer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // These are the object names inside Qt's own file dialog. A native dialog of the platform
        // has no such widgets; the window would then be closed and the checks would fail.
        auto* nameEdit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (dialog == nullptr || nameEdit == nullptr || buttons == nullptr) {
            modal->close();
            return;
        }
        dialogTitle = dialog->windowTitle();
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        defaultSuffix = dialog->defaultSuffix();
        proposedFile = nameEdit->text();
        // Set in one go: typing opens the completer's list, which would take the button's click.
        nameEdit->setText(typed);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    });
    saveChart()->trigger();
    QVERIFY(answerer.answered());
    QCOMPARE(dialogTitle, QStringLiteral("Запись графика в файл.bmp)"));
    // The line edit shows only the name, without the folder that the proposal also contains.
    QCOMPARE(proposedFile, QStringLiteral(" Тест Белбина.bmp"));
    QVERIFY(!confirmsOverwrite);
    // With a default suffix the dialog would itself extend a name typed without one, and "chart"
    // would not stay as typed.
    QCOMPARE(defaultSuffix, QString());
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{QStringLiteral("chart")});
}

void ResultViewTest::saveDialog_cancelled_writesNothing() {
    view_->showResult(Totals, Title);
    bool wasFileDialog = false;
    WindowAnswerer answerer([&wasFileDialog](QWidget* modal) {
        wasFileDialog = qobject_cast<QFileDialog*>(modal) != nullptr;
        // Escape is sent to whatever window appears, so trigger() can return; the flag set before
        // it tells whether that window was the file dialog.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    saveChart()->trigger();
    QVERIFY(answerer.answered());
    QVERIFY(wasFileDialog);
    QVERIFY(QDir(folder_->path()).isEmpty());
    // The proposed path lies outside the temporary folder, so it is checked separately.
    QVERIFY(!QFile::exists(ResultView::proposedFileName()));
}

// The tests use widgets, the clipboard and windows, so this main creates a full QApplication.
QTEST_MAIN(ResultViewTest)
#include "ResultViewTest.moc"
