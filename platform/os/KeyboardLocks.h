#pragma once
// The state of the keyboard's lock keys, for the status bar's CAPS and NUM panels.

namespace os {

struct KeyboardLocks {
    bool known = false; // false without a display that reports them (offscreen, Wayland, another platform)
    bool capsLock = false;
    bool numLock = false;
};

// The lock keys of the X display the program runs on: one request to the display server (the first call also
// looks up which indicators the keys light).
KeyboardLocks KeyboardLockState();

} // namespace os
