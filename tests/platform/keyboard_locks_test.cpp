// The status bar's CAPS and NUM panels on a real display: on X (under Xvfb) they follow the lock keys, read once
// the window is painted; on Wayland (under weston), which does not tell the keys' state, they say nothing. Each
// test skips itself on the other platform; ctest runs this file on both.
#include "platform/forms/StatusBar.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>
// Last: Xlib's macros would clash with names in the headers above.
#include <X11/XKBlib.h>

namespace {

struct LockPanels {
    LockPanels()
    {
        bar = new vb::StatusBar;
        window.setStatusBar(bar);
        caps = bar->addPanel();
        num = bar->addPanel();
        caps->setStyle(vb::StatusPanel::sbrCaps);
        num->setStyle(vb::StatusPanel::sbrNum);
    }
    // Shows the window and waits until its bar was painted and has read the keys.
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, 10000)) return false;
        if (!QTest::qWaitFor([this] { return bar->painted(); }, 10000)) return false;
        QTest::qWait(50);
        return true;
    }
    QMainWindow window;
    vb::StatusBar* bar = nullptr;
    vb::StatusPanel* caps = nullptr;
    vb::StatusPanel* num = nullptr;
};

TEST(KeyboardLocks, CapsAndNumPanelsFollowTheLockKeysOnceTheWindowIsPainted)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X display";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask | Mod2Mask, LockMask);
    XSync(display, False);
    LockPanels w;
    // A window still to be shown asks the display nothing: its panels wait for its first paint.
    EXPECT_EQ(w.caps->text(), QString());
    EXPECT_FALSE(w.bar->painted());
    ASSERT_TRUE(w.show());
    EXPECT_EQ(w.caps->text(), QStringLiteral("CAPS"));
    EXPECT_EQ(w.num->text(), QStringLiteral("NUM"));
    EXPECT_TRUE(w.caps->isEnabled());
    EXPECT_FALSE(w.num->isEnabled());

    // Caps Lock on and Num Lock off, then the other way round: the bar's next round of its panels follows.
    for (const bool capsOn : {true, false}) {
        SCOPED_TRACE(capsOn ? "caps lock on" : "num lock on");
        XkbLockModifiers(display, XkbUseCoreKbd, LockMask | Mod2Mask, capsOn ? LockMask : Mod2Mask);
        XSync(display, False);
        w.bar->refreshPanels();
        EXPECT_EQ(w.caps->isEnabled(), capsOn);
        EXPECT_EQ(w.num->isEnabled(), !capsOn);
        EXPECT_EQ(w.caps->text(), QStringLiteral("CAPS"));
    }
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask | Mod2Mask, 0);
    XCloseDisplay(display);
}

TEST(KeyboardLocks, PanelsSayNothingWhereTheDisplayDoesNotTellTheKeys)
{
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) GTEST_SKIP() << "X tells the keys";
    LockPanels w;
    ASSERT_TRUE(w.show());
    w.bar->refreshPanels();
    EXPECT_EQ(w.caps->text(), QString());
    EXPECT_EQ(w.num->text(), QString());
    // A panel made a lock panel on a bar already on the screen says nothing as well.
    vb::StatusPanel* more = w.bar->addPanel();
    more->setText(QStringLiteral("text"));
    more->setStyle(vb::StatusPanel::sbrCaps);
    EXPECT_EQ(more->text(), QString());
}

} // namespace
