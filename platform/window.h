#pragma once
// Windows and their messages. The real service runs on SDL2; the headless one keeps
// windows as records and its message queue is fed by the test.
// All methods: main thread only.
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace plat {

struct Message {
    WindowHandle window = kNoWindow;
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual bool RegisterClass(const char* className, WindowProcedure procedure, std::uint32_t classStyle) = 0;
    // Is a window of this class and title running, in this process or another?
    virtual bool FindWindow(const char* className, const char* title) = 0;
    // Title and class name are CP932. Returns kNoWindow on failure.
    virtual WindowHandle CreateWindow(const char* className, const char* title, std::uint32_t style, int x,
                                      int y, int width, int height) = 0;
    // Sends WM_DESTROY to the window procedure before the window goes.
    virtual bool DestroyWindow(WindowHandle window) = 0;
    virtual bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, std::uint32_t flags) = 0;
    virtual bool ShowWindow(WindowHandle window, int command) = 0;
    virtual bool SetWindowStyle(WindowHandle window, std::uint32_t style) = 0;
    // A disabled window takes no input: keys, the mouse and its close button make no
    // message for it, and a key or button still down when it is enabled again reads up
    // until it is released. A modal dialog's loop disables the dialog's owner.
    virtual void EnableWindow(WindowHandle window, bool enable) = 0;
    virtual bool IsWindowEnabled(WindowHandle window) = 0;
    // Grows a client size to the outer size for a style.
    virtual void AdjustWindowRect(int* width, int* height, std::uint32_t style) = 0;

    // Takes the next message, if any (PM_REMOVE semantics).
    virtual bool PeekMessage(Message* out) = 0;
    // Returns once a message is waiting, a wake came (WakeMessageWait) or after the time,
    // whichever comes first; the headless queue, fed only by its own thread, just sleeps
    // the time on the clock unless a wake came before.
    virtual void WaitMessage(std::uint32_t timeoutMs) = 0;
    virtual void PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;
    // Calls the procedure of the message's window; 0 for a message without a window.
    virtual LResult DispatchMessage(const Message& message) = 0;
    virtual LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) = 0;
    virtual LResult DefWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) = 0;

    // Returns the new display count, like the desktop call: >= 0 shown.
    virtual int ShowCursor(bool show) = 0;
    virtual void SetCapture(WindowHandle window) = 0;
    virtual void ReleaseCapture() = 0;
    // 256 bytes, high bit set for keys that are down.
    virtual void GetKeyboardState(std::uint8_t states[256]) = 0;
    // High bit set when the key (or mouse button) is down right now.
    virtual std::int16_t GetAsyncKeyState(int virtualKey) = 0;
    // Marks the window painted.
    virtual void ValidateWindow(WindowHandle window) = 0;
};

// Any thread: the main loop's wait for messages, under way or the next one, returns at
// once (a movie frame has come to be shown). Wakes that come together count as one.
void WakeMessageWait();
// Main thread, for the waits of the window systems: true once for the wakes since the
// last call.
bool TakeMessageWake();

// The process-wide window system; the real one unless a test installed another.
WindowSystem& Windows();
void SetWindows(WindowSystem* windows);

}  // namespace plat
