// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real main window with the fake desktop, driven as a person drives it: keys to the focused control,
// clicks on the named controls. The window tests derive from it.

#include "testlogic/TopicPage.h"
#include "tests/ui/FakeDesktop.h"
#include "ui/AboutBox.h"
#include "ui/MainWindow.h"
#include "ui/PointEntry.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace testing_ui {

inline const QString Code = QStringLiteral("Ж-17");
inline const QString Surname = QStringLiteral("Щукина Э.Ю.");

class StationFixture {
protected:
    // Shows the window, active, with its controls built.
    void openStation() {
        log_ = std::make_shared<DesktopLog>();
        form_ = std::make_unique<MainWindow>(fakeDesktopFactory(log_));
        aboutBox_ = new AboutBox(form_.get());
        form_->attachAboutBox(*aboutBox_);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // The controls are built right after the window's first frame.
        QTRY_VERIFY(form_->findChild<QWidget*>(QStringLiteral("identificationPanel")) != nullptr);
    }

    void closeStation() { form_.reset(); }

    template <typename T> T* control(const QString& name) const {
        T* found = form_->objectName() == name ? qobject_cast<T*>(form_.get()) : form_->findChild<T*>(name);
        if (!found) {
            qFatal("no control %s", qPrintable(name));
        }
        return found;
    }

    // A key goes to the control with the focus, or to the window when none has it.
    static QWidget* keyTarget() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused : QApplication::activeWindow();
    }

    static void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(keyTarget(), key, modifiers);
    }

    // One character at a time: QTest::keyClicks cannot send Cyrillic.
    static void typeText(const QString& text) {
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Press, keyTarget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, keyTarget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    static void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        QCoreApplication::processEvents();
    }

    void startTest() {
        pressKey(Qt::Key_Return);
        typeText(Code);
        pressKey(Qt::Key_Return);
        typeText(Surname);
        pressKey(Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString status() const { return control<QLabel>(QStringLiteral("sbShotInstrText"))->text(); }

    PointEntry* entry(int row) const { return control<PointEntry>(QStringLiteral("Entry%1").arg(row)); }

    QString entryText(int row) const { return entry(row)->text(); }

    int focusedRow() const {
        for (int row = 1; row <= questionnaire::StatementsPerTopic; ++row) {
            if (entry(row)->hasFocus()) {
                return row;
            }
        }
        return 0;
    }

    QRgb checkColour(int row) const {
        return control<QLabel>(QStringLiteral("Check%1").arg(row))->pixmap().toImage().pixel(1, 0);
    }

    std::shared_ptr<DesktopLog> log_;
    std::unique_ptr<MainWindow> form_;
    AboutBox* aboutBox_ = nullptr;
};

} // namespace testing_ui
