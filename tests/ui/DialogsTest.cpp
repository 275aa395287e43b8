// SPDX-License-Identifier: GPL-3.0-or-later
// The station's dialogs driven as a person drives them: the chart's save dialog browsing folders whose files
// must never be read, and the keys that go back to the window when its dialogs close.

#include "chart/RoleChart.h"
#include "content/Questionnaire.h"
#include "tests/ui/FakeDesktop.h"
#include "tests/ui/WindowAnswerer.h"
#include "ui/AboutBox.h"
#include "ui/MainWindow.h"
#include "ui/ResultView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

const questionnaire::RoleScores Totals{3, 17, 8, 12, 0, 10, 14, 6};
const QString Title = QStringLiteral("Код: 17   Иванов И.И.   Тест Белбина от 05.03.2027");

// The names of the files opened in one folder since the watch began (Linux inotify).
class OpenedFiles {
public:
    explicit OpenedFiles(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenedFiles() { close(fd_); }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool watching() const { return fd_ >= 0; }

    // Events without a name are the folder's own opening, to list it.
    QStringList names() const {
        QStringList opened;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                if (event.len > 0) {
                    opened.append(QFile::decodeName(buffer + at + sizeof event));
                }
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
        return opened;
    }

private:
    int fd_;
};

// A key goes to the control with the focus, or to the window when none has it.
void pressKey(Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : QApplication::activeWindow(), key);
}

void typeText(const QString& text) {
    for (const QChar ch : text) {
        QWidget* target = QApplication::focusWidget();
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The main window with a recording desktop and its About box, shown as the program shows it.
struct Station {
    std::shared_ptr<testing_ui::DesktopLog> log = std::make_shared<testing_ui::DesktopLog>();
    std::unique_ptr<MainWindow> form = std::make_unique<MainWindow>(testing_ui::fakeDesktopFactory(log));
    AboutBox* aboutBox = new AboutBox(form.get());

    Station() {
        form->attachAboutBox(*aboutBox);
        form->show();
        form->activateWindow();
    }

    bool ready() const {
        return QTest::qWaitForWindowActive(form.get()) &&
               QTest::qWaitFor([this] { return form->findChild<QWidget*>(QStringLiteral("identificationPanel")); });
    }

    // Ten points on the first statement of every topic.
    void reachResult() const {
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("Ж-17"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("Щукина Э.Ю."));
        pressKey(Qt::Key_Return);
        for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
            QCoreApplication::processEvents();
            typeText(QStringLiteral("10"));
            pressKey(Qt::Key_Return);
        }
        QCoreApplication::processEvents();
    }
};

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveDialog_listsAFolderWithoutOpeningItsFiles();
    void saveDialog_inProc_staysResponsiveAndEscCancels();
    void station_takesTheInputFocusWhenShownAndWhenItsDialogsClose();
    void f1_opensTheAboutBoxInEveryStage_data();
    void f1_opensTheAboutBoxInEveryStage();

private:
    // Opens the save dialog of the result, types the folder and Return into its name field, waits until
    // the dialog lists the named file with its type, then presses Esc. False when the file never showed.
    bool browseAndCancel(const QString& folder, const QString& listedFile, QString* listedType);

    std::unique_ptr<QWidget> testPanel_;
    ResultView* view_ = nullptr;
};

void DialogsTest::init() {
    testPanel_ = std::make_unique<QWidget>();
    testPanel_->resize(1024, 768);
    view_ = new ResultView(testPanel_.get());
    testPanel_->show();
    QVERIFY(QTest::qWaitForWindowExposed(testPanel_.get()));
    view_->showResult(Totals, Title);
}

void DialogsTest::cleanup() {
    testPanel_.reset();
}

bool DialogsTest::browseAndCancel(const QString& folder, const QString& listedFile, QString* listedType) {
    bool listed = false;
    WindowAnswerer answerer([&](QWidget* modal) {
        auto* nameEdit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* files = modal->findChild<QFileSystemModel*>();
        if (nameEdit == nullptr || files == nullptr) {
            modal->close();
            return;
        }
        nameEdit->selectAll();
        QTest::keyClicks(nameEdit, folder);
        QTest::keyClick(nameEdit, Qt::Key_Return);
        const QString path = QDir(folder).filePath(listedFile);
        listed = QTest::qWaitFor([&] {
            const QModelIndex index = files->index(path);
            return index.isValid() && !files->type(index).isEmpty();
        });
        *listedType = files->type(files->index(path));
        // Esc closes the completer's list when it is open, and then the dialog.
        while (modal->isVisible()) {
            QWidget* popup = QApplication::activePopupWidget();
            QTest::keyClick(popup ? popup : nameEdit, Qt::Key_Escape);
        }
    });
    view_->saveChart();
    return answerer.answered() && listed;
}

// Qt's own file list guesses the type of a file with an unknown name from its first bytes, in the thread
// that draws the dialog: a file that never answers a read froze the program.
void DialogsTest::saveDialog_listsAFolderWithoutOpeningItsFiles() {
    QTemporaryDir folder;
    for (const char* name : {"kmsg", "chart.bmp", "notes"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BM and a little text\n");
    }
    const OpenedFiles opened(folder.path());
    QVERIFY(opened.watching());

    QString type;
    QVERIFY(browseAndCancel(folder.path(), QStringLiteral("kmsg"), &type));
    QCOMPARE(opened.names(), QStringList());
    QVERIFY(!type.isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    QVERIFY(testPanel_->isVisible());
    QVERIFY(view_->chart()->isVisible());
}

// /proc/kmsg blocks every read until the kernel logs a line; only root may open it.
void DialogsTest::saveDialog_inProc_staysResponsiveAndEscCancels() {
    if (!QFileInfo(QStringLiteral("/proc/kmsg")).isReadable()) {
        QSKIP("/proc/kmsg is readable by root only");
    }
    QString type;
    QVERIFY(browseAndCancel(QStringLiteral("/proc"), QStringLiteral("kmsg"), &type));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(view_->chart()->isVisible());
}

// Without a window manager nothing else gives the window the keys back.
void DialogsTest::station_takesTheInputFocusWhenShownAndWhenItsDialogsClose() {
    const Station station;
    QVERIFY(station.ready());
    const std::vector<std::string> startUp{"playSound ID_START", "activateKeyboardLayout 00000409", "addAboutCommand",
                                           "takeOverScreen", "takeInputFocus"};
    QCOMPARE(station.log->calls, startUp);

    station.log->calls.clear();
    station.log->onAbout();
    QTRY_COMPARE(QApplication::activeWindow(), station.aboutBox);
    QTest::keyClick(station.aboutBox, Qt::Key_Escape);
    QVERIFY(!station.aboutBox->isVisible());
    QCOMPARE(station.log->calls, std::vector<std::string>{"takeInputFocus"});

    QTRY_COMPARE(QApplication::activeWindow(), station.form.get());
    station.reachResult();
    auto* chart = station.form->findChild<RoleChart*>(QStringLiteral("roleChart"));
    QVERIFY(chart != nullptr && chart->isVisible());
    station.log->calls.clear();
    WindowAnswerer answerer([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    station.form->findChild<QAction*>(QStringLiteral("saveChartAction"))->trigger();
    QVERIFY(answerer.answered());
    QCOMPARE(station.log->calls, std::vector<std::string>{"takeInputFocus"});
}

enum class Stage { StartPanel, Identification, TopicPage, Result };

void DialogsTest::f1_opensTheAboutBoxInEveryStage_data() {
    QTest::addColumn<Stage>("stage");
    QTest::addRow("start panel") << Stage::StartPanel;
    QTest::addRow("identification") << Stage::Identification;
    QTest::addRow("topic page") << Stage::TopicPage;
    QTest::addRow("result") << Stage::Result;
}

// The same command as "О программе" of the Alt+Space menu, which most window managers keep for themselves.
void DialogsTest::f1_opensTheAboutBoxInEveryStage() {
    QFETCH(Stage, stage);
    const Station station;
    QVERIFY(station.ready());
    if (stage == Stage::Result) {
        station.reachResult();
    } else if (stage != Stage::StartPanel) {
        pressKey(Qt::Key_Return);
        if (stage == Stage::TopicPage) {
            typeText(QStringLiteral("Ж-17"));
            pressKey(Qt::Key_Return);
            typeText(QStringLiteral("Щукина Э.Ю."));
            pressKey(Qt::Key_Return);
        }
    }
    QCoreApplication::processEvents();
    QWidget* focusedBefore = QApplication::focusWidget();
    const std::size_t callsBefore = station.log->calls.size();
    const auto* panels = station.form->findChild<QStackedWidget*>(QStringLiteral("Panels"));
    QWidget* panelBefore = panels->currentWidget();
    const bool identificationShown = station.form->findChild<QWidget*>(QStringLiteral("codeBox"))->isVisible();

    pressKey(Qt::Key_F1);
    QTRY_COMPARE(QApplication::activeWindow(), station.aboutBox);
    QVERIFY(station.aboutBox->isVisible());
    // Nothing else happens: no layout switched, no stage left.
    QCOMPARE(station.log->calls.size(), callsBefore);
    QCOMPARE(panels->currentWidget(), panelBefore);
    QCOMPARE(station.form->findChild<QWidget*>(QStringLiteral("codeBox"))->isVisible(), identificationShown);

    QTest::keyClick(station.aboutBox, Qt::Key_Escape);
    QVERIFY(!station.aboutBox->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), station.form.get());
    if (focusedBefore != nullptr && focusedBefore->isVisible()) { // the result leaves it on a hidden control
        QCOMPARE(QApplication::focusWidget(), focusedBefore);
    }
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
