#include "platform/os/KeyboardLocks.h"

#include <QGuiApplication>
#include <X11/XKBlib.h>

namespace os {

KeyboardLocks KeyboardLockState()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return {};
    // The named indicators follow the lock keys whatever modifier the keyboard map gives Num Lock.
    const auto indicator = [display](const char* name, bool* on) {
        Bool state = False;
        const Atom atom = XInternAtom(display, name, True);
        if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr)) return false;
        *on = state == True;
        return true;
    };
    KeyboardLocks locks;
    locks.known = indicator("Caps Lock", &locks.capsLock) && indicator("Num Lock", &locks.numLock);
    return locks;
}

} // namespace os
