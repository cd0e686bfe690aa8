// The status bar's CAPS and NUM panels on a real X display (run under xvfb-run by ctest; skipped elsewhere).
#include "platform/forms/StatusBar.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
// Last: Xlib's macros would clash with names in the headers above.
#include <X11/XKBlib.h>

namespace {

TEST(KeyboardLocks, CapsAndNumPanelsFollowTheLockKeys)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X display";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    vb::StatusBar bar;
    vb::StatusPanel* caps = bar.addPanel();
    vb::StatusPanel* num = bar.addPanel();
    caps->setStyle(vb::StatusPanel::sbrCaps);
    num->setStyle(vb::StatusPanel::sbrNum);
    // Caps Lock on and Num Lock off, then the other way round.
    for (const bool capsOn : {true, false}) {
        SCOPED_TRACE(capsOn ? "caps lock on" : "num lock on");
        XkbLockModifiers(display, XkbUseCoreKbd, LockMask | Mod2Mask, capsOn ? LockMask : Mod2Mask);
        XSync(display, False);
        caps->refresh();
        num->refresh();
        EXPECT_EQ(caps->isEnabled(), capsOn);
        EXPECT_EQ(num->isEnabled(), !capsOn);
        EXPECT_EQ(caps->text(), QStringLiteral("CAPS"));
    }
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask | Mod2Mask, 0);
    XCloseDisplay(display);
}

} // namespace
