#pragma once
// Keys pressed on the X server as the player's keyboard would, through XTest. Include
// after the test's other headers: Xlib's macros (None, Status) break some of them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testing_support {

// Presses and releases the key on the display the test runs on; false without one.
inline bool TapKey(KeySym key) {
    static Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const KeyCode code = XKeysymToKeycode(display, key);
    if (code == 0) return false;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    return true;
}

}  // namespace testing_support
