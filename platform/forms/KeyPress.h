#pragma once
// The old KeyPress event on Qt widgets, and the keystrokes the system sends to move on.
#include <functional>

class QKeyEvent;
class QWidget;

namespace vb {

// A KeyPress handler gets the key as its character code (13 Enter, 8 Backspace, 27 Escape, 32 and up the typed
// character), by reference. Setting it to 0 swallows the key; any other value lets the key through unchanged.
using KeyPressHandler = std::function<void(int& keyAscii)>;

// Raises handler for every key press of the widget that has a character code, for the widget's lifetime.
// Keys without one (arrows, function keys, Tab) pass without it.
void OnKeyPress(QWidget* widget, KeyPressHandler handler);

// The character code of a key press; 0 when the key has none.
int KeyAsciiOf(const QKeyEvent* event);

// The keystroke "{tab}": moves the focus to the next control in the tab order of the focused window.
void SendTab();

} // namespace vb
