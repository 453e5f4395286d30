/*
 * Stands in for a window system with records in a map, a message queue and a key table, and draws
 * nothing. RegisterClass files a procedure under a class name, CreateWindow copies it into a new
 * record, and DispatchMessage finds it there by handle, so a class must be registered before its
 * windows are made. PostMessage only queues: the procedure runs once a caller takes the message
 * with PeekMessage and dispatches it, while SendMessage runs it at once.
 */
#include "platform/headless_window.h"

#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/session.h"

namespace plat {
namespace {

// What the player's keys, mouse and the window's close button make.
bool IsInputMessage(std::uint32_t message) {
    switch (message) {
        case WM_CLOSE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_NCMOUSEMOVE:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_MOUSELEAVE:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Windows still open get no WM_DESTROY here; only their instance locks are given back.
HeadlessWindows::~HeadlessWindows() {
    for (auto& [h, w] : m_windows) ReleaseInstanceLock(w.lockToken);
}

bool HeadlessWindows::RegisterClass(const char* className, WindowProcedure procedure, std::uint32_t) {
    if (!className || !procedure) return false;
    // Registering a name again affects later windows only, since each record keeps its own copy of
    // the procedure.
    m_classes[className] = procedure;
    return true;
}

bool HeadlessWindows::FindWindow(const char* className, const char* title) {
    for (const auto& [h, w] : m_windows)
        if (w.className == className && w.title == title) return true;
    return InstanceLockHeld(className, title);
}

WindowHandle HeadlessWindows::CreateWindow(const char* className, const char* title, std::uint32_t style,
                                           int x, int y, int width, int height) {
    auto cls = m_classes.find(className ? className : "");
    if (cls == m_classes.end() || m_failCreate) return kNoWindow;
    Record r;
    r.className = className;
    r.title = title ? title : "";
    r.procedure = cls->second;
    r.style = style;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.lockToken = AcquireInstanceLock(className, title);
    // Handles count up and are not reused here, so a stale one finds no record instead of a newer
    // window.
    WindowHandle h = m_next++;
    m_windows[h] = r;
    return h;
}

bool HeadlessWindows::DestroyWindow(WindowHandle window) {
    auto it = m_windows.find(window);
    if (it == m_windows.end()) return false;
    it->second.procedure(window, WM_DESTROY, 0, 0);
    // The procedure may have changed m_windows while handling WM_DESTROY, even erased this entry,
    // so the old iterator can't be trusted and the handle is looked up again.
    it = m_windows.find(window);
    if (it == m_windows.end()) return true;
    ReleaseInstanceLock(it->second.lockToken);
    m_windows.erase(it);
    return true;
}

bool HeadlessWindows::SetWindowPos(WindowHandle window, int x, int y, int width, int height,
                                   std::uint32_t flags) {
    auto it = m_windows.find(window);
    if (it == m_windows.end()) return false;
    if ((flags & SWP_NOSIZE) == 0) {
        // Tested before anything is written: a call with size 0 x 600 and no flags fails and
        // leaves the position as it was too.
        if (width <= 0 || height <= 0) return false;
        it->second.width = width;
        it->second.height = height;
    }
    if ((flags & SWP_NOMOVE) == 0) {
        it->second.x = x;
        it->second.y = y;
    }
    return true;
}

bool HeadlessWindows::ShowWindow(WindowHandle window, int command) {
    auto it = m_windows.find(window);
    if (it == m_windows.end()) return false;
    it->second.shown = command != SW_HIDE;
    it->second.minimized = command == SW_SHOWMINIMIZED;
    return true;
}

bool HeadlessWindows::SetWindowStyle(WindowHandle window, std::uint32_t style) {
    auto it = m_windows.find(window);
    if (it == m_windows.end()) return false;
    it->second.style = style;
    return true;
}

void HeadlessWindows::EnableWindow(WindowHandle window, bool enable) {
    auto it = m_windows.find(window);
    // Enabling a window that is already enabled must stop here, or it would mute keys the player
    // is holding.
    if (it == m_windows.end() || it->second.enabled == enable) return;
    it->second.enabled = enable;
    if (!enable) return;
    // A key held at this moment reads as up until SetKeyDown reports its release, so the press
    // that closed a dialog doesn't also act on the window behind it.
    for (int k = 0; k < 256; ++k)
        if (m_keys[k] & 0x80) m_swallowed[k] = 1;
}

bool HeadlessWindows::IsWindowEnabled(WindowHandle window) {
    auto it = m_windows.find(window);
    return it != m_windows.end() && it->second.enabled;
}

bool HeadlessWindows::AnyDisabled() const {
    for (const auto& [h, w] : m_windows)
        if (!w.enabled) return true;
    return false;
}

void HeadlessWindows::SetKeyDown(int virtualKey, bool down) {
    const int k = virtualKey & 0xFF;
    m_keys[k] = down ? 0x80 : 0;
    if (!down) m_swallowed[k] = 0;
    // Presses made while any window is disabled are not recorded as taps, so GetKeyboardState
    // can't hand them out later.
    if (down && !AnyDisabled()) m_taps.Down(static_cast<std::uint32_t>(k));
}

void HeadlessWindows::AdjustWindowRect(int* width, int* height, std::uint32_t style) {
    if (style & WS_CAPTION) {
        *width += m_frameW;
        *height += m_frameH;
    }
}

bool HeadlessWindows::PeekMessage(Message* out) {
    // After the display is lost, queued messages stay where they are, WM_QUIT included.
    if (m_queue.empty() || DisplayLost()) return false;
    *out = m_queue.front();
    m_queue.pop_front();
    return true;
}

HeadlessWindows::HeadlessWindows() {
    // A wake left by an earlier test is not this one's.
    TakeMessageWake();
}

void HeadlessWindows::WaitMessage(std::uint32_t timeoutMs) {
    // A wake (a movie frame fed by the test) ends the wait before the clock moves.
    if (TakeMessageWake()) return;
    if (m_queue.empty() && timeoutMs) Sleep(timeoutMs);
}

void HeadlessWindows::PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    auto it = m_windows.find(window);
    // Input is dropped on posting, not on dispatch: what was queued before the window was disabled
    // still arrives. A message for an unknown handle is queued, and DispatchMessage answers it
    // with 0.
    if (it != m_windows.end() && !it->second.enabled && IsInputMessage(message)) return;
    m_queue.push_back(Message{window, message, wParam, lParam});
}

void HeadlessWindows::PostQuitMessage(int exitCode) {
    m_queue.push_back(Message{kNoWindow, WM_QUIT, static_cast<WParam>(exitCode), 0});
}

LResult HeadlessWindows::DispatchMessage(const Message& message) {
    auto it = m_windows.find(message.window);
    if (it == m_windows.end()) return 0;
    return it->second.procedure(message.window, message.message, message.wParam, message.lParam);
}

LResult HeadlessWindows::SendMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                                     LParam lParam) {
    // Skips the disabled check in PostMessage, so input sent this way reaches a disabled window.
    return DispatchMessage(Message{window, message, wParam, lParam});
}

LResult HeadlessWindows::DefWindowProc(WindowHandle window, std::uint32_t message, WParam, LParam) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

int HeadlessWindows::ShowCursor(bool show) {
    m_cursorCount += show ? 1 : -1;
    return m_cursorCount;
}

void HeadlessWindows::GetKeyboardState(std::uint8_t states[256]) {
    for (int i = 0; i < 256; ++i) states[i] = m_swallowed[i] ? 0 : m_keys[i];
    // Must follow the loop, which writes all 256 entries and would wipe what the taps add.
    m_taps.TakeInto(states);
}

std::int16_t HeadlessWindows::GetAsyncKeyState(int virtualKey) {
    const int k = virtualKey & 0xFF;
    // The set top bit makes the result negative (-32768) for a held key. Taps are not consulted
    // here.
    return (m_keys[k] & 0x80) && !m_swallowed[k] ? static_cast<std::int16_t>(0x8000) : 0;
}

void HeadlessWindows::ValidateWindow(WindowHandle window) {
    auto it = m_windows.find(window);
    if (it != m_windows.end()) ++it->second.paints;
}

void HeadlessWindows::LoseDisplay() { ReportDisplayLost(); }

const HeadlessWindows::Record* HeadlessWindows::Find(WindowHandle window) const {
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

}  // namespace plat
