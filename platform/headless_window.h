#pragma once
// Test window system: windows are records a test can inspect, and messages come only
// from what the test posts. The single-instance test uses the real lock files.
#include <deque>
#include <map>
#include <string>

#include "platform/key_taps.h"
#include "platform/window.h"

namespace plat {

class HeadlessWindows : public WindowSystem {
public:
    struct Record {
        std::string className;
        std::string title;
        WindowProcedure procedure = nullptr;
        std::uint32_t style = 0;
        int x = 0, y = 0, width = 0, height = 0;
        bool shown = false;
        bool minimized = false;
        int lockToken = -1;
        int paints = 0;
        bool enabled = true;
    };

    HeadlessWindows();
    ~HeadlessWindows() override;

    bool RegisterClass(const char* className, WindowProcedure procedure, std::uint32_t classStyle) override;
    bool FindWindow(const char* className, const char* title) override;
    WindowHandle CreateWindow(const char* className, const char* title, std::uint32_t style, int x, int y,
                              int width, int height) override;
    bool DestroyWindow(WindowHandle window) override;
    bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, std::uint32_t flags) override;
    bool ShowWindow(WindowHandle window, int command) override;
    bool SetWindowStyle(WindowHandle window, std::uint32_t style) override;
    // Input posted to a disabled window is dropped, as the system would make none.
    void EnableWindow(WindowHandle window, bool enable) override;
    bool IsWindowEnabled(WindowHandle window) override;
    void AdjustWindowRect(int* width, int* height, std::uint32_t style) override;
    bool PeekMessage(Message* out) override;
    void WaitMessage(std::uint32_t timeoutMs) override;
    void PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
    void PostQuitMessage(int exitCode) override;
    LResult DispatchMessage(const Message& message) override;
    LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
    LResult DefWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
    int ShowCursor(bool show) override;
    void SetCapture(WindowHandle window) override { m_capture = window; }
    void ReleaseCapture() override { m_capture = kNoWindow; }
    void GetKeyboardState(std::uint8_t states[256]) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    void ValidateWindow(WindowHandle window) override;

    // Test controls.
    const Record* Find(WindowHandle window) const;
    std::size_t WindowCount() const { return m_windows.size(); }
    std::size_t QueuedMessages() const { return m_queue.size(); }
    int CursorCount() const { return m_cursorCount; }
    WindowHandle Capture() const { return m_capture; }
    // A key set down and up again before the next keyboard read still reads down once.
    // While a window is disabled the keyboard is the dialog's: a key set down then is no
    // press on any window.
    void SetKeyDown(int virtualKey, bool down);
    // Added to what AdjustWindowRect returns, to stand for a window frame.
    void SetFrame(int extraWidth, int extraHeight) { m_frameW = extraWidth; m_frameH = extraHeight; }
    void FailCreation(bool fail) { m_failCreate = fail; }
    // The display connection goes away: reported as the real one reports it, and no
    // message comes any more.
    void LoseDisplay();

private:
    std::map<std::string, WindowProcedure> m_classes;
    std::map<WindowHandle, Record> m_windows;
    std::deque<Message> m_queue;
    WindowHandle m_next = 1;
    WindowHandle m_capture = kNoWindow;
    int m_cursorCount = 0;
    bool AnyDisabled() const;

    std::uint8_t m_keys[256] = {};
    // Down when a window was enabled again: read up until released.
    std::uint8_t m_swallowed[256] = {};
    KeyTaps m_taps;
    int m_frameW = 0, m_frameH = 0;
    bool m_failCreate = false;
};

}  // namespace plat
