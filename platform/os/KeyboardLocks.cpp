#include "platform/os/KeyboardLocks.h"

#include <QGuiApplication>
#include <X11/XKBlib.h>

namespace os {

namespace {

// The numbers of the named indicators of one display. The named indicators follow the lock keys whatever
// modifier the keyboard map gives Num Lock.
struct Indicators {
    Display* display = nullptr;
    int caps = -1;
    int num = -1;
};

int indicatorNumber(Display* display, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    int number = -1;
    if (atom == None || !XkbGetNamedIndicator(display, atom, &number, nullptr, nullptr, nullptr)) return -1;
    return number >= 0 && number < XkbNumIndicators ? number : -1;
}

} // namespace

KeyboardLocks KeyboardLockState()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return {};
    static Indicators indicators;
    if (indicators.display != display)
        indicators = {display, indicatorNumber(display, "Caps Lock"), indicatorNumber(display, "Num Lock")};
    unsigned int lit = 0;
    if (indicators.caps < 0 || indicators.num < 0 || XkbGetIndicatorState(display, XkbUseCoreKbd, &lit) != Success)
        return {};
    KeyboardLocks locks;
    locks.known = true;
    locks.capsLock = (lit >> indicators.caps) & 1u;
    locks.numLock = (lit >> indicators.num) & 1u;
    return locks;
}

} // namespace os
