// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts are Russian under a system that has no language set (LANG=C): the context menus of the text
// controls, the save dialog's buttons, and the reasons in the save error box.

#include "common/RussianDefaults.h"
#include "tests/ui/WindowAnswerer.h"
#include "ui/PointEntry.h"
#include "ui/ResultView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The items of the menu a right click opens, without the shortcuts shown after a tab.
QStringList contextMenuItems(QWidget* receiver) {
    QStringList items;
    WindowAnswerer answerer(
        [&items](QWidget* popup) {
            if (auto* menu = qobject_cast<QMenu*>(popup)) {
                for (const QAction* action : menu->actions()) {
                    if (!action->isSeparator()) {
                        items.append(action->text().section(QLatin1Char('\t'), 0, 0));
                    }
                }
            }
            popup->close();
        },
        WindowAnswerer::Answers::PopupsAndModalWindows);
    const QPoint position = receiver->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, position, receiver->mapToGlobal(position));
    QApplication::sendEvent(receiver, &request);
    const bool opened = QTest::qWaitFor([&answerer] { return answerer.answered(); }, 5000);
    return opened ? items : QStringList{QStringLiteral("(no menu opened)")};
}

const QStringList EditableMenu{
    "&Отменить действие", "&Повторить действие", "&Вырезать", "&Копировать", "В&ставить", "Удалить", "Выделить всё"};
const QStringList ReadOnlyMenu{"&Копировать", "Выделить всё"};

} // namespace

class RussianTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void contextMenus_areRussian_data();
    void contextMenus_areRussian();
    void saveDialog_buttonsAreRussian();
    void saveIntoMissingFolder_givesTheReasonInRussian();

private:
    std::unique_ptr<QWidget> testPanel_;
    ResultView* view_ = nullptr;
};

void RussianTextsTest::initTestCase() {
    applyRussianDefaults(*qApp); // as the program does right after making its application object
}

void RussianTextsTest::init() {
    testPanel_ = std::make_unique<QWidget>();
    testPanel_->resize(1024, 768);
    view_ = new ResultView(testPanel_.get());
    view_->showResult({3, 17, 8, 12, 0, 10, 14, 6}, QStringLiteral("Тест Белбина от 05.03.2027"));
    testPanel_->show();
    QVERIFY(QTest::qWaitForWindowExposed(testPanel_.get()));
}

void RussianTextsTest::cleanup() {
    testPanel_.reset();
}

void RussianTextsTest::contextMenus_areRussian_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("items");
    QTest::addRow("point entry") << QStringLiteral("entry") << EditableMenu;
    // Read-only text: what can be done is copy and select.
    QTest::addRow("role descriptions") << QStringLiteral("descriptions") << ReadOnlyMenu;
    QTest::addRow("statement") << QStringLiteral("statement") << ReadOnlyMenu;
}

void RussianTextsTest::contextMenus_areRussian() {
    QFETCH(QString, control);
    QFETCH(QStringList, items);
    QWidget* receiver = nullptr;
    if (control == QLatin1String("entry")) {
        auto* entry = new PointEntry(testPanel_.get());
        entry->showText(QStringLiteral("3"));
        entry->show();
        receiver = entry;
    } else if (control == QLatin1String("descriptions")) {
        receiver = view_->descriptions()->viewport();
    } else {
        // A statement box of the topic page: read-only text.
        auto* statement = new QPlainTextEdit(QStringLiteral("Я сначала спокойно обдумаю задачу"), testPanel_.get());
        statement->setReadOnly(true);
        statement->show();
        receiver = statement->viewport();
    }
    QCOMPARE(contextMenuItems(receiver), items);
}

void RussianTextsTest::saveDialog_buttonsAreRussian() {
    QStringList buttons;
    WindowAnswerer answerer(
        [&buttons](QWidget* modal) {
            if (auto* box = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
                for (const QAbstractButton* button : box->buttons()) {
                    buttons.append(button->text());
                }
            }
            QTest::keyClick(modal, Qt::Key_Escape);
        },
        WindowAnswerer::Answers::PopupsAndModalWindows);
    testPanel_->findChild<QAction*>(QStringLiteral("saveChartAction"))->trigger();
    QVERIFY(answerer.answered());
    QCOMPARE(buttons, (QStringList{"&Сохранить", "Отмена"}));
}

void RussianTextsTest::saveIntoMissingFolder_givesTheReasonInRussian() {
    const QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("Графики/ Тест Белбина.bmp"));
    view_->setFileNameChooser([fileName](QWidget*, const QString&, const QString&) { return fileName; });
    QString message;
    WindowAnswerer answerer(
        [&message](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                message = box->text().remove(QChar(0x200B)); // the zero-width spaces where a long name may wrap
            }
            QTest::keyClick(modal, Qt::Key_Escape);
        },
        WindowAnswerer::Answers::PopupsAndModalWindows);
    testPanel_->findChild<QAction*>(QStringLiteral("saveChartAction"))->trigger();
    QVERIFY(answerer.answered());
    // The system's own text, which Qt's translations turn into Russian for a few causes, follows our reason.
    QCOMPARE(message, QStringLiteral("Не удалось записать файл «%1»: такой папки нет (Файл или каталог не существует)")
                          .arg(QDir::toNativeSeparators(fileName)));
}

QTEST_MAIN(RussianTextsTest)
#include "RussianTextsTest.moc"
