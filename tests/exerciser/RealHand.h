#pragma once
// The input a real hand gives, through the X server: pointer clicks (a double-click is two within the
// toolkit's interval), keys pressed once or twice in quick succession, and the window manager's close button
// (WM_DELETE_WINDOW). The events come from the server as a user's do, so they queue while the program works
// and reach its windows whenever it lets the event loop run, also in the middle of an action; a gesture may be
// given at once, or after a delay from a thread of its own while the program's thread is busy.
#include <QPoint>
#include <QString>
#include <Qt>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class QWidget;

namespace exerciser {

// One gesture, in the server's terms (taken on the program's thread, given on any).
struct Gesture {
    enum class Kind { Clicks, Keys, CloseBox } kind = Kind::Clicks;
    QPoint global;              // Clicks: where, on the screen
    int count = 1;              // Clicks, Keys: how many in succession
    int gapMs = 60;             // between two of them
    unsigned keycode = 0;       // Keys
    std::vector<unsigned> modifierKeycodes;
    unsigned long window = 0;   // CloseBox: the top-level window
    QString what;               // for the journal
};

class RealHand {
public:
    RealHand();
    ~RealHand();
    RealHand(const RealHand&) = delete;
    RealHand& operator=(const RealHand&) = delete;

    // False without an X display that has the test extension (the run fails then: it needs them).
    bool ok() const { return m_display != nullptr; }

    // count clicks at the widget's point (its centre when none is given).
    Gesture clicks(QWidget* widget, int count, QPoint local = QPoint(-1, -1)) const;
    // The key (a letter, Return, Escape, Tab or F1 to F12) with Ctrl, Shift or Alt, count times.
    Gesture keys(Qt::Key key, Qt::KeyboardModifiers modifiers, int count) const;
    // The window manager's close button of the widget's window.
    Gesture closeBox(QWidget* widget) const;

    // Gives the gesture now; the events then wait for the program's event loop.
    void give(const Gesture& gesture);
    // Gives it after delayMs from a thread of its own; finish() waits for it. One at a time.
    void giveLater(const Gesture& gesture, int delayMs);
    void finish();

private:
    void* m_display = nullptr; // Display*
    std::thread m_later;
};

} // namespace exerciser
