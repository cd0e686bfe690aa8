/*
 * Gives input in two steps: clicks(), keys() and closeBox() resolve a widget or key into a plain
 * Gesture of coordinates, keycodes or a window id, and perform() replays it on an X connection. As
 * perform() touches no widget, it can run on either thread. give() replays on the member
 * connection and blocks through the pauses, while giveLater() replays from m_later and finish()
 * joins it. With a null m_display both give nothing.
 */
#include "RealHand.h"

#include <QGuiApplication>
#include <QWidget>

#include <chrono>

// The X headers last: their macros (None, Bool, KeyPress, ...) would spoil the toolkit's.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace exerciser {

namespace {

Display* displayOf(void* d) { return static_cast<Display*>(d); }

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Letters map to the lower-case keysym, so Key_C gives XK_a + 2 = XK_c; a capital needs
// ShiftModifier in keys(). The subtraction relies on both ranges being contiguous. Keys not listed
// give 0.
unsigned long keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_Delete: return XK_Delete;
    default: return 0;
    }
}

void perform(Display* display, const Gesture& g)
{
    switch (g.kind) {
    case Gesture::Kind::Clicks:
        // Screen -1 means the screen the pointer is on now.
        XTestFakeMotionEvent(display, -1, g.global.x(), g.global.y(), CurrentTime);
        XFlush(display);
        pause(15);
        for (int i = 0; i < g.count; ++i) {
            // The gap runs from release to next press: with gapMs 60 and the button held 10 ms,
            // two presses are about 70 ms apart.
            if (i > 0) pause(g.gapMs);
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XFlush(display);
            pause(10);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XFlush(display);
        }
        break;
    case Gesture::Kind::Keys:
        for (int i = 0; i < g.count; ++i) {
            if (i > 0) pause(g.gapMs);
            // Modifiers go down before the key and come up after it in reverse order, on each
            // repetition, so none stays held for later input.
            for (unsigned m : g.modifierKeycodes) XTestFakeKeyEvent(display, m, True, CurrentTime);
            XTestFakeKeyEvent(display, g.keycode, True, CurrentTime);
            XFlush(display);
            pause(10);
            XTestFakeKeyEvent(display, g.keycode, False, CurrentTime);
            for (auto m = g.modifierKeycodes.rbegin(); m != g.modifierKeycodes.rend(); ++m)
                XTestFakeKeyEvent(display, *m, False, CurrentTime);
            XFlush(display);
        }
        break;
    case Gesture::Kind::CloseBox: {
        // What a window manager sends when its close button is clicked.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = g.window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers to the client that created the window,
        // whatever events it selected.
        XSendEvent(display, g.window, False, NoEventMask, &event);
        break;
    }
    }
    // Every event is with the server (and so on its way to the program) before the gesture counts as given.
    XSync(display, False);
}

} // namespace

RealHand::RealHand()
{
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // A display without XTest is closed and dropped, so ok() covers both failures.
    if (display && !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        display = nullptr;
    }
    m_display = display;
}

RealHand::~RealHand()
{
    // Destroying a thread that is still joinable would terminate the program.
    finish();
    if (m_display) XCloseDisplay(displayOf(m_display));
}

Gesture RealHand::clicks(QWidget* widget, int count, QPoint local) const
{
    Gesture g;
    g.kind = Gesture::Kind::Clicks;
    g.count = count;
    // A negative x alone selects the centre; y is then ignored.
    g.global = widget->mapToGlobal(local.x() < 0 ? widget->rect().center() : local);
    return g;
}

Gesture RealHand::keys(Qt::Key key, Qt::KeyboardModifiers modifiers, int count) const
{
    Gesture g;
    g.kind = Gesture::Kind::Keys;
    g.count = count;
    // The toolkit's interval of a key's own repeat is far longer: two presses this close are a hurried hand.
    g.gapMs = 40;
    if (!m_display) return g;
    Display* display = displayOf(m_display);
    // Keycodes depend on the server's keymap, so they are looked up here and perform() only
    // replays them.
    g.keycode = XKeysymToKeycode(display, keysymOf(key));
    if (modifiers & Qt::ControlModifier) g.modifierKeycodes.push_back(XKeysymToKeycode(display, XK_Control_L));
    if (modifiers & Qt::ShiftModifier) g.modifierKeycodes.push_back(XKeysymToKeycode(display, XK_Shift_L));
    if (modifiers & Qt::AltModifier) g.modifierKeycodes.push_back(XKeysymToKeycode(display, XK_Alt_L));
    return g;
}

Gesture RealHand::closeBox(QWidget* widget) const
{
    Gesture g;
    g.kind = Gesture::Kind::CloseBox;
    g.window = widget->window()->winId();
    return g;
}

void RealHand::give(const Gesture& gesture)
{
    if (m_display) perform(displayOf(m_display), gesture);
}

void RealHand::giveLater(const Gesture& gesture, int delayMs)
{
    // Waits out an earlier gesture, delay included; assigning to a joinable m_later would
    // terminate the program.
    finish();
    if (!m_display) return;
    // A connection of the thread's own: one Xlib display is never used by two threads.
    m_later = std::thread([gesture, delayMs] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        pause(delayMs);
        perform(display, gesture);
        XCloseDisplay(display);
    });
}

void RealHand::finish()
{
    // After the join m_later is no longer joinable, so repeated calls return at once.
    if (m_later.joinable()) m_later.join();
}

} // namespace exerciser
