// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopFactory.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <memory>

// The desktop of a window without a sound server (the test's environment gives a sound server address that
// leads nowhere), run twice: on the offscreen platform, where there is no X11, and on a private X server
// without a window manager.
class X11DesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test and cleanup after it, so no test inherits a window, a
    // menu or the focus from another.
    void init();
    void cleanup();

    void takeOverScreen_windowCoversTheScreen();
    void releaseScreen_leavesFullScreen();
    void altSpace_opensSystemMenuAtTopLeft_andItsItemCallsBack();
    void altSpace_inAnotherWindow_opensNoMenu();
    void space_withoutAlt_reachesTheFocusedControl();
    void takeInputFocus_withoutWindowManager_givesTheWindowTheKeys();
    void movePointerTo_placesThePointerInScreenPixels();
    void soundsAndLayouts_withoutServerOrLayouts_returnQuietly();

private:
    void showActive(QWidget& window);

    // The window is declared before the desktop made for it, so it would also be destroyed after
    // it.
    std::unique_ptr<QWidget> window_;
    // Not owned here: the window is its parent and deletes it.
    QLineEdit* edit_ = nullptr;
    std::unique_ptr<desktop::Desktop> desktop_;
};

void X11DesktopTest::init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(320, 200);
    edit_ = new QLineEdit(window_.get());
    (new QVBoxLayout(window_.get()))->addWidget(edit_);
    // Made once the window has its contents but before it is shown, so each test decides what
    // happens ahead of showing.
    desktop_ = desktop::createDesktop(*window_);
}

void X11DesktopTest::cleanup() {
    // The desktop works on the window, so it goes first; the window then takes the edit field with
    // it.
    desktop_.reset();
    window_.reset();
}

// Key events and focus checks need an active window, and activation arrives through the event
// loop, so it is waited for. A failed wait is recorded but returns only from this helper, and the
// calling test goes on.
void X11DesktopTest::showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void X11DesktopTest::takeOverScreen_windowCoversTheScreen() {
    // Asked for before the window is shown; it has to take effect at showing.
    desktop_->takeOverScreen();
    showActive(*window_);
    QVERIFY(window_->isFullScreen());
    // The new size may arrive after the window is active, so the comparison is repeated until it
    // holds or time runs out.
    QTRY_COMPARE(window_->geometry(), window_->screen()->geometry());
}

void X11DesktopTest::releaseScreen_leavesFullScreen() {
    desktop_->takeOverScreen();
    showActive(*window_);
    desktop_->releaseScreen();
    QVERIFY(!window_->isFullScreen());
    // Leaving full screen must not be achieved by hiding the window.
    QVERIFY(window_->isVisible());
}

void X11DesktopTest::altSpace_opensSystemMenuAtTopLeft_andItsItemCallsBack() {
    int aboutCalls = 0;
    // The counter tells one call from none and from several, which a flag could not.
    desktop_->addAboutCommand([&aboutCalls] { ++aboutCalls; });
    window_->move(40, 30);
    showActive(*window_);
    // Found by object name, as the desktop gives no access to its menu. It has to exist, still
    // hidden, once the command is added.
    auto* menu = window_->findChild<QMenu*>("SystemMenu");
    QVERIFY(menu);
    QVERIFY(!menu->isVisible());

    // Sent to the edit field, not to the window: the desktop has to catch the keys even when a
    // child control would get them.
    QTest::keyClick(edit_, Qt::Key_Space, Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), window_->mapToGlobal(QPoint(0, 0)));
    // The blank must be swallowed by the shortcut and not typed into the field as well.
    QVERIFY(edit_->text().isEmpty());
    QCOMPARE(aboutCalls, 0);

    auto* about = window_->findChild<QAction*>("AboutItem");
    QVERIFY(about);
    QCOMPARE(about->text(), QStringLiteral("О программе"));
    // The menu holds this item and nothing else.
    QCOMPARE(menu->actions(), QList<QAction*>{about});
    // The click goes to the middle of the item's rectangle, in the menu's own coordinates, and so
    // takes the same way as a user's click.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(about).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(aboutCalls, 1);
}

void X11DesktopTest::altSpace_inAnotherWindow_opensNoMenu() {
    desktop_->addAboutCommand([] {});
    window_->show();
    // Without a parent the field is a top-level window of its own, in the same application as the
    // one the desktop serves.
    QLineEdit other;
    showActive(other);

    QTest::keyClick(&other, Qt::Key_Space, Qt::AltModifier);
    QVERIFY(!window_->findChild<QMenu*>("SystemMenu")->isVisible());
}

void X11DesktopTest::space_withoutAlt_reachesTheFocusedControl() {
    desktop_->addAboutCommand([] {});
    showActive(*window_);
    edit_->setFocus();
    // With the command installed, a plain blank must still be typed: only its combination with Alt
    // is taken.
    QTest::keyClicks(edit_, "a b");
    QCOMPARE(edit_->text(), QStringLiteral("a b"));
    QVERIFY(!window_->findChild<QMenu*>("SystemMenu")->isVisible());
}

// The private X server has no window manager: nothing but the desktop moves the keys from another window.
void X11DesktopTest::takeInputFocus_withoutWindowManager_givesTheWindowTheKeys() {
    // The offscreen run has no X input focus to move, so the test is skipped there.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("the input focus of a bare X session");
    }
    window_->show();
    // X refuses the input focus to a window that is not yet viewable, so the window must be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QLineEdit other;
    // Takes the keys away, so that the check below cannot pass on focus the window already had.
    showActive(other);

    desktop_->takeInputFocus();
    // The change of focus comes back as an event from the X server, hence the repeated check.
    QTRY_VERIFY(window_->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), edit_);
}

void X11DesktopTest::movePointerTo_placesThePointerInScreenPixels() {
    showActive(*window_);
    desktop_->movePointerTo(500, 250);
    QCOMPARE(QCursor::pos(window_->screen()), QPoint(500, 250));
    // A second, different target shows that the pointer was really moved and did not just happen
    // to stand at the first.
    desktop_->movePointerTo(0, 0);
    QCOMPARE(QCursor::pos(window_->screen()), QPoint(0, 0));
}

void X11DesktopTest::soundsAndLayouts_withoutServerOrLayouts_returnQuietly() {
    showActive(*window_);
    // The Windows program names the start sound "ID_start"; a second sound replaces the first.
    for (const char* name : {"ID_start", "ID_FINISH", "ID_FINISH", "no such sound"}) {
        // Covers a repeated name and an unknown one; each call has to return without a sound
        // server to talk to.
        desktop_->playSound(name);
    }
    for (const char* layout : {"00000409", "00000419", "0000040C", ""}) {
        // A layout that is not installed, or an empty name, must be passed over without an error.
        desktop_->activateKeyboardLayout(layout);
    }
    // The event loop goes on while the sound would play.
    QTest::keyClicks(edit_, "ok");
    // Keeps the event loop running for a while, so that work the sounds may have put off gets its
    // chance to fail before the text is checked.
    QTest::qWait(100);
    QCOMPARE(edit_->text(), QStringLiteral("ok"));
}

QTEST_MAIN(X11DesktopTest)
#include "X11DesktopTest.moc"
