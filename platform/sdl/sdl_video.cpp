/*
 * Gives the game a desktop-style window system and display modes on top of SDL. Pump and Wait take
 * SDL events, Translate turns them into messages in one queue, and the program's loop reads them
 * with PeekMessage and passes them to DispatchMessage, which calls the window's procedure. Window
 * records keep the size the program asked for, and both the full-screen choice and the pointer
 * scaling are worked out from it. Windows and modes share one object because a mode change has to
 * form the open windows again. Once the display is lost, Find yields no window, so calls that go
 * through it do nothing.
 */
#include "platform/sdl/sdl_video.h"

#include <poll.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/instance_lock.h"
#include "platform/key_taps.h"
#include "platform/messages.h"
#include "platform/session.h"
#include "platform/text.h"
#include "platform/window.h"

namespace plat {
namespace {

// Grows with each expose or size change and is not reset here, so a reader compares it with the
// value it saw before.
std::uint32_t g_exposures = 0;

struct ClassRecord {
    WindowProcedure procedure = nullptr;
    std::uint32_t style = 0;
};

// CreateWindow fills this by position, so the field order matters; enabled is left out there and
// stays true. The procedure is a copy, so registering the class again does not change windows
// already open.
struct WindowRecord {
    SDL_Window* sdl = nullptr;
    std::string className;
    std::string title;
    WindowProcedure procedure = nullptr;
    std::uint32_t style = 0;
    int lockToken = -1;
    // The size the program gave the window; a window manager may make it another.
    int width = 0, height = 0;
    bool enabled = true;
};

// Works from scancodes, which name the key's place and not the letter its layout prints. Runs that
// are consecutive on both sides are mapped by offset: SDL_SCANCODE_C is A + 2 and gives 0x43. The
// result 0 means no known key, and callers drop it.
std::uint32_t VirtualKeyOf(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 0x41 + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 0x31 + (sc - SDL_SCANCODE_1);
    // SDL puts 0 after 9, while the virtual codes put it before 1, so it cannot join the run
    // above. The keypad's 0 is apart for the same reason.
    if (sc == SDL_SCANCODE_0) return 0x30;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 0x61 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
        case SDL_SCANCODE_KP_0: return 0x60;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
        case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
        case SDL_SCANCODE_BACKSPACE: return VK_BACK;
        case SDL_SCANCODE_TAB: return VK_TAB;
        case SDL_SCANCODE_SPACE: return VK_SPACE;
        case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
        case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
        case SDL_SCANCODE_END: return VK_END;
        case SDL_SCANCODE_HOME: return VK_HOME;
        case SDL_SCANCODE_LEFT: return VK_LEFT;
        case SDL_SCANCODE_UP: return VK_UP;
        case SDL_SCANCODE_RIGHT: return VK_RIGHT;
        case SDL_SCANCODE_DOWN: return VK_DOWN;
        case SDL_SCANCODE_INSERT: return VK_INSERT;
        case SDL_SCANCODE_DELETE: return VK_DELETE;
        case SDL_SCANCODE_PAUSE: return VK_PAUSE;
        case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
        case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
        case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
        case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
        case SDL_SCANCODE_LALT: return VK_LMENU;
        case SDL_SCANCODE_RALT: return VK_RMENU;
        default: return 0;
    }
}

class SdlVideo : public WindowSystem, public DisplayModes {
public:
    // WindowSystem.
    bool RegisterClass(const char* className, WindowProcedure procedure, std::uint32_t classStyle) override {
        if (!className || !procedure) return false;
        // Registering a name again replaces its record.
        m_classes[className] = ClassRecord{procedure, classStyle};
        return true;
    }

    bool FindWindow(const char* className, const char* title) override {
        for (const auto& [h, w] : m_windows)
            if (w.className == className && w.title == title) return true;
        // No window of this object matches, so the instance lock that CreateWindow takes under the
        // same class and title decides.
        return InstanceLockHeld(className, title);
    }

    // The window starts hidden and is not yet formed for full screen: that comes with
    // SetWindowPos, SetWindowStyle or Change. No message is sent to the procedure on creation.
    WindowHandle CreateWindow(const char* className, const char* title, std::uint32_t style, int x, int y, int width,
                              int height) override {
        auto cls = m_classes.find(className ? className : "");
        if (cls == m_classes.end() || !EnsureSdlVideo()) return kNoWindow;
        // Taken before the window is made, so the failure path below has to give it back.
        int token = AcquireInstanceLock(className, title);
        std::string utf8Title = Cp932ToUtf8(title ? title : "");
        std::uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
        if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
        SDL_Window* sdl = SDL_CreateWindow(utf8Title.c_str(), x, y, width, height, flags);
        // Where no window for GL can be made, a plain one is still tried.
        if (!sdl) sdl = SDL_CreateWindow(utf8Title.c_str(), x, y, width, height, flags & ~SDL_WINDOW_OPENGL);
        if (!sdl) {
            std::fprintf(stderr, "window: %s\n", SDL_GetError());
            ReleaseInstanceLock(token);
            return kNoWindow;
        }
        WatchDisplayLoss(sdl);
        // Counts up from 1, so a message left over for a destroyed window does not reach a newer
        // one. SdlWindowOf takes 0 as no window.
        WindowHandle handle = m_next++;
        m_windows[handle] = WindowRecord{
            sdl, className, title ? title : "", cls->second.procedure, style, token, width, height};
        return handle;
    }

    bool DestroyWindow(WindowHandle window) override {
        auto it = m_windows.find(window);
        if (it == m_windows.end()) return false;
        // Called while the record still exists, so the procedure can use its window. It is called
        // directly, not through DispatchMessage, which would not find a window on a lost display.
        it->second.procedure(window, WM_DESTROY, 0, 0);
        // The procedure may have destroyed the window itself, which would leave the iterator
        // dangling, so it is looked up again.
        it = m_windows.find(window);
        if (it == m_windows.end()) return true;
        // A window on a lost display is only forgotten.
        if (!DisplayLost()) SDL_DestroyWindow(it->second.sdl);
        ReleaseInstanceLock(it->second.lockToken);
        m_windows.erase(it);
        return true;
    }

    bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, std::uint32_t flags) override {
        WindowRecord* w = Find(window);
        // A bad size is refused before anything changes, so the position is not applied either.
        // With SWP_NOSIZE the size is not looked at.
        if (!w || ((flags & SWP_NOSIZE) == 0 && (width <= 0 || height <= 0))) return false;
        if ((flags & SWP_NOSIZE) == 0) {
            w->width = width;
            w->height = height;
            SDL_SetWindowSize(w->sdl, width, height);
        }
        if ((flags & SWP_NOMOVE) == 0) SDL_SetWindowPosition(w->sdl, x, y);
        // Comes last, as it compares the size just recorded with the display mode. The result
        // stays true even if the full-screen form was not taken.
        ApplyForm(*w);
        return true;
    }

    // The result tells whether the window was found, not whether it was visible before, as it
    // would on the desktop.
    bool ShowWindow(WindowHandle window, int command) override {
        WindowRecord* w = Find(window);
        if (!w) return false;
        switch (command) {
            case SW_HIDE: SDL_HideWindow(w->sdl); break;
            case SW_SHOWMINIMIZED: SDL_ShowWindow(w->sdl); SDL_MinimizeWindow(w->sdl); break;
            case SW_SHOWNORMAL: SDL_ShowWindow(w->sdl); SDL_RestoreWindow(w->sdl); break;
            default: SDL_ShowWindow(w->sdl); break;
        }
        return true;
    }

    bool SetWindowStyle(WindowHandle window, std::uint32_t style) override {
        WindowRecord* w = Find(window);
        if (!w) return false;
        // Stored first, because ApplyForm reads the style from the record.
        w->style = style;
        SDL_SetWindowBordered(w->sdl, (style & WS_POPUP) ? SDL_FALSE : SDL_TRUE);
        ApplyForm(*w);
        return true;
    }

    void EnableWindow(WindowHandle window, bool enable) override {
        WindowRecord* w = Find(window);
        // Asking for the state already in force does nothing. Otherwise a repeated enable would
        // swallow keys the player is holding for the game.
        if (!w || w->enabled == enable) return;
        w->enabled = enable;
        if (enable) SwallowKeysDown();
    }

    bool IsWindowEnabled(WindowHandle window) override {
        WindowRecord* w = Find(window);
        return w && w->enabled;
    }

    void AdjustWindowRect(int*, int*, std::uint32_t) override {
        // The window manager draws its frame outside the client area here.
    }

    bool PeekMessage(Message* out) override {
        // A wait that ended with nothing to read has just looked; the window system is
        // asked again on the next call.
        if (m_queue.empty() && !m_waitedOut) Pump();
        // The flag spares one call from pumping. Left set, it would keep PeekMessage from looking
        // at SDL again.
        m_waitedOut = false;
        if (m_queue.empty()) return false;
        *out = m_queue.front();
        m_queue.pop_front();
        return true;
    }

    void WaitMessage(std::uint32_t timeoutMs) override {
        // Messages already queued must be read first, so there is no wait.
        if (!m_queue.empty()) return;
        // A wake that came since the last wait ends this one before it starts; one that
        // ended it is taken, as the caller sees to what woke it next.
        if (TakeMessageWake()) return;
        Wait(timeoutMs);
        // Clears the wake that may have ended the wait, so that the next wait does not return at
        // once for it.
        TakeMessageWake();
    }

    // Waits in one of three ways: a plain sleep on the wake descriptor when there is no usable
    // video, a poll of the X connection together with that descriptor, or SDL's own wait where the
    // X one is unavailable, SDL already holds events or no window is open.
    void Wait(std::uint32_t timeoutMs) {
        if (!SDL_WasInit(SDL_INIT_VIDEO) || DisplayLost()) {
            // Asleep for the time, unless a wake comes first.
            pollfd wake{MessageWakeFd(), POLLIN, 0};
            // Without a descriptor poll gets a count of 0 and serves as a sleep. A timeout of 0
            // returns at once.
            if (timeoutMs) poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(timeoutMs));
            return;
        }
        // Nothing in SDL's queue either (a window call of this frame may have put events
        // there): then only the X connection can bring anything.
        if (timeoutMs > 0 && !m_windows.empty() && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
            // One window is enough to reach the connection, so the first in the map is used.
            switch (WaitForX11Input(m_windows.begin()->second.sdl, timeoutMs, MessageWakeFd())) {
                case X11Wait::kTimedOut:
                    // The wait has just seen that nothing came, so the next PeekMessage can say so
                    // without pumping.
                    m_waitedOut = true;
                    return;
                case X11Wait::kReady:
                    Pump();
                    return;
                case X11Wait::kUnavailable:
                    break;
            }
        }
        // An event of no interest to the game (a window event it does not take) ends the
        // wait early; the caller just asks again.
        SDL_Event e;
        // Takes a single event; others that came with it stay in SDL's queue for the next Pump.
        if (SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs)))
            Translate(e);
        else
            m_waitedOut = timeoutMs > 0;
    }

    void PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override {
        m_queue.push_back(Message{window, message, wParam, lParam});
    }

    void PostQuitMessage(int exitCode) override {
        // Queued like other messages, so those posted earlier are still read first. It belongs to
        // no window, and DispatchMessage would drop it: the loop has to recognise it when it reads
        // it.
        m_queue.push_back(Message{kNoWindow, WM_QUIT, static_cast<WParam>(exitCode), 0});
    }

    LResult DispatchMessage(const Message& message) override {
        WindowRecord* w = Find(message.window);
        if (!w) return 0;
        // The procedure may destroy its own window, so w is not touched after this call.
        return w->procedure(message.window, message.message, message.wParam, message.lParam);
    }

    LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override {
        // Runs the procedure at once, ahead of everything in the queue.
        return DispatchMessage(Message{window, message, wParam, lParam});
    }

    LResult DefWindowProc(WindowHandle window, std::uint32_t message, WParam, LParam) override {
        // Closing destroys the window, as the desktop default does; the rest needs nothing.
        if (message == WM_CLOSE) DestroyWindow(window);
        return 0;
    }

    // Keeps a count as the desktop does, and the pointer is visible from 0 up. Two hides give -2;
    // one show gives -1 and it is still hidden; a second gives 0 and it appears.
    int ShowCursor(bool show) override {
        m_cursorCount += show ? 1 : -1;
        if (!DisplayLost() && EnsureSdlVideo()) SDL_ShowCursor(m_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
        return m_cursorCount;
    }

    void SetCapture(WindowHandle) override {
        if (!DisplayLost()) SDL_CaptureMouse(SDL_TRUE);
    }
    void ReleaseCapture() override {
        if (!DisplayLost()) SDL_CaptureMouse(SDL_FALSE);
    }

    // This is the read that takes the taps. GetAsyncKeyState passes false, so a short press is
    // still there for the next call of this one.
    void GetKeyboardState(std::uint8_t states[256]) override { ReadKeyboard(states, true); }

    std::int16_t GetAsyncKeyState(int virtualKey) override {
        std::uint8_t states[256];
        ReadKeyboard(states, false);
        if (virtualKey < 0 || virtualKey > 255) return 0;
        // The down state is the top bit, which makes the result negative. The low bit is not used
        // here.
        return (states[virtualKey] & 0x80) ? static_cast<std::int16_t>(0x8000) : 0;
    }

    // WM_PAINT is posted once for an event and does not stay pending, so there is nothing to mark
    // as painted.
    void ValidateWindow(WindowHandle) override {}

    // DisplayModes.
    bool Enumerate(int index, DisplayMode* out) override {
        LoadModes();
        if (index < 0 || static_cast<std::size_t>(index) >= m_modes.size()) return false;
        *out = m_modes[static_cast<std::size_t>(index)];
        return true;
    }

    bool Current(DisplayMode* out) override {
        LoadModes();
        *out = m_changed ? m_active : m_desktop;
        return m_desktop.width != 0;
    }

    // Records the mode first and then forms the windows, since ApplyForm reads m_active and
    // m_changed. The display switches only for a pop-up window of exactly the new size: after a
    // change to 640x480 a pop-up still sized 1920x1080 is shown as an ordinary window, and the
    // change still counts as taken.
    long Change(std::uint32_t width, std::uint32_t height, std::uint32_t flags) override {
        LoadModes();
        const DisplayMode* mode = nullptr;
        for (const auto& m : m_modes)
            if (m.width == width && m.height == height) mode = &m;
        // Going back to the desktop's size uses the desktop's own mode, and m_changed then becomes
        // false.
        if (width == m_desktop.width && height == m_desktop.height) mode = &m_desktop;
        if (!mode) return DISP_CHANGE_BADMODE;
        // A test ends here, before any state is touched.
        if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
        const DisplayMode before = m_active;
        const bool changedBefore = m_changed;
        m_active = *mode;
        m_changed = !(width == m_desktop.width && height == m_desktop.height);
        if (DisplayLost()) return DISP_CHANGE_FAILED;
        bool taken = true;
        // ApplyForm stands on the left of && so that it runs for every window, even after one has
        // failed.
        for (auto& [h, w] : m_windows) taken = ApplyForm(w) && taken;
        if (taken) return DISP_CHANGE_SUCCESSFUL;
        // The display did not take the mode: the windows go back to what was in force.
        m_active = before;
        m_changed = changedBefore;
        for (auto& [h, w] : m_windows) ApplyForm(w);
        return DISP_CHANGE_FAILED;
    }

    SDL_Window* SdlOf(WindowHandle window) {
        WindowRecord* w = Find(window);
        return w ? w->sdl : nullptr;
    }

    bool AreaOf(SDL_Window* sdl, PictureArea* out) {
        for (auto& [h, w] : m_windows)
            if (w.sdl == sdl) {
                *out = AreaOf(w);
                return true;
            }
        return false;
    }

private:
    // Keys and buttons down now were pressed elsewhere (in a dialog, in another window):
    // they read up until released. SDL itself marks modifiers down when the focus comes
    // back, and sends a key down for them.
    void SwallowKeysDown() {
        std::uint8_t states[256];
        // Read without taps, so they are left for the next GetKeyboardState. Keys swallowed
        // earlier read as up here but keep their mark, as marks are only added.
        ReadKeyboard(states, false);
        for (int k = 0; k < 256; ++k)
            if (states[k] & 0x80) m_swallowed[k] = 1;
    }

    bool Disabled(WindowHandle window) {
        WindowRecord* w = Find(window);
        return w && !w->enabled;
    }

    // The keys down now; with taps, also those pressed and released since the last read.
    void ReadKeyboard(std::uint8_t states[256], bool withTaps) {
        for (int i = 0; i < 256; ++i) states[i] = 0;
        int count = 0;
        const std::uint8_t* keys = SDL_GetKeyboardState(&count);
        for (int sc = 0; keys && sc < count; ++sc) {
            if (!keys[sc]) continue;
            std::uint32_t vk = VirtualKeyOf(static_cast<SDL_Scancode>(sc));
            if (vk) states[vk] = 0x80;
        }
        if (withTaps) m_taps.TakeInto(states);
        // The generic modifier codes are down when either side is.
        if ((states[VK_LSHIFT] | states[VK_RSHIFT]) & 0x80) states[VK_SHIFT] = 0x80;
        if ((states[VK_LCONTROL] | states[VK_RCONTROL]) & 0x80) states[VK_CONTROL] = 0x80;
        if ((states[VK_LMENU] | states[VK_RMENU]) & 0x80) states[VK_MENU] = 0x80;
        std::uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
        if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) states[VK_LBUTTON] = 0x80;
        if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) states[VK_RBUTTON] = 0x80;
        if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) states[VK_MBUTTON] = 0x80;
        for (int k = 0; k < 256; ++k) {
            // A mark lasts while the key is down and ends at the first read that finds it up.
            // VK_SHIFT is judged apart from its sides: if it was swallowed with the left key down,
            // it stays hidden until neither side is down.
            if (!m_swallowed[k]) continue;
            if (states[k] & 0x80)
                states[k] = 0;
            else
                m_swallowed[k] = 0;
        }
    }

    // No window of a lost display is touched again.
    WindowRecord* Find(WindowHandle window) {
        // This check is what makes the callers harmless on a lost display. The pointer returned
        // below holds until that window is erased, since map entries do not move.
        if (DisplayLost()) return nullptr;
        auto it = m_windows.find(window);
        return it == m_windows.end() ? nullptr : &it->second;
    }

    // A pop-up window that covers the display in force is a full-screen window. False
    // when a switched mode was asked for and the display is not in it afterwards.
    bool ApplyForm(WindowRecord& w) {
        DisplayMode now = m_changed ? m_active : m_desktop;
        // Uses the size the program asked for, not the real one, which a window manager may have
        // altered.
        bool covers = (w.style & WS_POPUP) && static_cast<std::uint32_t>(w.width) == now.width &&
                      static_cast<std::uint32_t>(w.height) == now.height;
        if (!covers) {
            SDL_SetWindowFullscreen(w.sdl, 0);
            return true;
        }
        if (!m_changed) {
            // With the desktop's mode in force nothing has to be switched, so the window is just
            // laid over the desktop.
            SDL_SetWindowFullscreen(w.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return true;
        }
        SDL_DisplayMode dm{};
        dm.w = static_cast<int>(now.width);
        dm.h = static_cast<int>(now.height);
        dm.refresh_rate = static_cast<int>(now.frequency);
        // The mode is set before going full screen, because SDL uses the window's stored mode for
        // the switch.
        if (SDL_SetWindowDisplayMode(w.sdl, &dm) != 0 ||
            SDL_SetWindowFullscreen(w.sdl, SDL_WINDOW_FULLSCREEN) != 0)
            return false;
        SDL_DisplayMode in{};
        const int display = SDL_GetWindowDisplayIndex(w.sdl);
        // SDL may report success though the display is in another mode, so the mode in force is
        // read back. Only the size has to agree; the refresh rate may differ.
        return display >= 0 && SDL_GetCurrentDisplayMode(display, &in) == 0 && in.w == dm.w && in.h == dm.h;
    }

    void LoadModes() {
        // Marked as loaded only after video has started, so a failed start is tried again at the
        // next call. After that the list is not read again.
        if (m_loaded || !EnsureSdlVideo()) return;
        m_loaded = true;
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) m_desktop = ToMode(desktop);
        std::vector<DisplayMode> listed;
        // An error gives a negative count and the loop does not run.
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(0, i, &m) == 0) listed.push_back(ToMode(m));
        }
        // Only what the driver lists: a size it cannot set must never look settable.
        m_modes = InDesktopOrder(listed);
        // Without a list the desktop's mode is still offered, so that enumeration is not empty
        // when that mode is known.
        if (m_modes.empty() && m_desktop.width != 0) m_modes.push_back(m_desktop);
    }

    static DisplayMode ToMode(const SDL_DisplayMode& m) {
        std::uint32_t bpp = SDL_BITSPERPIXEL(m.format);
        if (bpp == 24) bpp = 32;  // a padded 24-bit mode is what the desktop calls 32
        return DisplayMode{static_cast<std::uint32_t>(m.w), static_cast<std::uint32_t>(m.h), bpp,
                           static_cast<std::uint32_t>(m.refresh_rate)};
    }

    // Where the window shows the client area the program gave it.
    static PictureArea AreaOf(const WindowRecord& w) {
        int realW = 0, realH = 0;
        SDL_GetWindowSize(w.sdl, &realW, &realH);
        return FitPicture(w.width, w.height, realW, realH);
    }

    // A pointer position in the window, as the program counts it: in the client area of
    // the size it gave the window, wherever that is shown.
    LParam PointerAt(std::uint32_t sdlId, std::int32_t x, std::int32_t y) {
        const WindowRecord* w = RecordOf(sdlId);
        if (w) {
            const PictureArea a = AreaOf(*w);
            if (a.width > 0 && a.height > 0 && (a.width != w->width || a.height != w->height || a.x || a.y)) {
                // Rounded down, not towards zero: x 239 in the example is just left of the picture
                // and must give -1, not 0.
                x = static_cast<std::int32_t>(
                    std::floor((x - a.x) * static_cast<double>(w->width) / a.width));
                y = static_cast<std::int32_t>(
                    std::floor((y - a.y) * static_cast<double>(w->height) / a.height));
            }
        }
        // Negative positions are kept as 16-bit patterns, -1 as 0xFFFF, so the procedure has to
        // read each half as signed.
        return MakeLParam(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    }

    const WindowRecord* RecordOf(std::uint32_t sdlId) {
        SDL_Window* sdl = SDL_GetWindowFromID(sdlId);
        // An unknown id gives a null SDL window. It matches no record, as CreateWindow stores none
        // without a window.
        for (auto& [h, w] : m_windows)
            if (w.sdl == sdl) return &w;
        return nullptr;
    }

    WindowHandle HandleOf(std::uint32_t sdlId) {
        SDL_Window* sdl = SDL_GetWindowFromID(sdlId);
        for (auto& [h, w] : m_windows)
            if (w.sdl == sdl) return h;
        return kNoWindow;
    }

    void Pump() {
        // Polling must not be what starts video, nor touch a lost connection.
        if (!SDL_WasInit(SDL_INIT_VIDEO) || DisplayLost()) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e);
    }

    // Input for a disabled window is dropped before a key counts as tapped.
    bool ForDisabledWindow(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // A release dropped here cannot clear a swallow mark in Translate; ReadKeyboard
                // clears it once the key reads as up.
                return Disabled(HandleOf(e.key.windowID));
            case SDL_MOUSEMOTION:
                return Disabled(HandleOf(e.motion.windowID));
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                return Disabled(HandleOf(e.button.windowID));
            case SDL_MOUSEWHEEL:
                return Disabled(HandleOf(e.wheel.windowID));
            case SDL_WINDOWEVENT:
                // Exposure, resizing and focus still pass, so a disabled window goes on being
                // painted behind its dialog.
                return (e.window.event == SDL_WINDOWEVENT_CLOSE || e.window.event == SDL_WINDOWEVENT_LEAVE) &&
                       Disabled(HandleOf(e.window.windowID));
            default:
                return false;
        }
    }

    void Translate(const SDL_Event& e) {
        if (ForDisabledWindow(e)) return;
        switch (e.type) {
            case SDL_WINDOWEVENT: {
                WindowHandle h = HandleOf(e.window.windowID);
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: PostMessage(h, WM_CLOSE, 0, 0); break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    // Sized by a window manager: the picture is drawn again, fitted.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        ++g_exposures;
                        PostMessage(h, WM_PAINT, 0, 0);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        // Before the activation is posted, so that a key read in answer to it does
                        // not include keys pressed elsewhere.
                        SwallowKeysDown();
                        PostMessage(h, WM_ACTIVATE, WA_ACTIVE, 0);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: PostMessage(h, WM_ACTIVATE, WA_INACTIVE, 0); break;
                    // Leaving the client area is passed on as a move over the frame, which tells
                    // the program that the pointer is outside.
                    case SDL_WINDOWEVENT_LEAVE: PostMessage(h, WM_NCMOUSEMOVE, 0, 0); break;
                    default: break;
                }
                break;
            }
            case SDL_KEYDOWN: {
                std::uint32_t vk = VirtualKeyOf(e.key.keysym.scancode);
                // A swallowed key goes on being held (repeats, SDL's own catch-up).
                if (vk && m_swallowed[vk]) break;
                // Noted at the press, so that a key released again before the next keyboard read
                // is not lost.
                if (vk) m_taps.Down(vk);
                // Bit 30 marks a repeat, as on the desktop, where it means the key was already
                // down. The other fields stay 0.
                if (vk) PostMessage(HandleOf(e.key.windowID), WM_KEYDOWN, vk, e.key.repeat ? (1 << 30) : 0);
                break;
            }
            case SDL_KEYUP: {
                std::uint32_t vk = VirtualKeyOf(e.key.keysym.scancode);
                // The release ends the swallowing but is still posted, so a procedure can see a
                // WM_KEYUP without a WM_KEYDOWN before it.
                if (vk) m_swallowed[vk] = 0;
                if (vk) PostMessage(HandleOf(e.key.windowID), WM_KEYUP, vk, 0);
                break;
            }
            case SDL_MOUSEMOTION:
                PostMessage(HandleOf(e.motion.windowID), WM_MOUSEMOVE, 0,
                            PointerAt(e.motion.windowID, e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                std::uint32_t msg = 0;
                if (e.button.button == SDL_BUTTON_LEFT) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                if (e.button.button == SDL_BUTTON_MIDDLE) msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                // Other buttons leave msg at 0 and are ignored.
                if (msg)
                    PostMessage(HandleOf(e.button.windowID), msg, 0,
                                PointerAt(e.button.windowID, e.button.x, e.button.y));
                break;
            }
            case SDL_MOUSEWHEEL: {
                // A flipped wheel reports its sign reversed, so it is turned back. Sideways
                // scrolling has y 0 and is dropped.
                int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                if (dy == 0) break;
                // Each event counts as one notch, whatever its size: y 3 gives the same delta as y
                // 1.
                auto delta = static_cast<std::int16_t>(dy > 0 ? WHEEL_DELTA : -static_cast<int>(WHEEL_DELTA));
                // The delta goes in the high word. The step through 16 bits keeps a negative one
                // from filling the bits above: -120 becomes 0xFF88 and then 0xFF880000.
                PostMessage(HandleOf(e.wheel.windowID), WM_MOUSEWHEEL,
                            static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16, 0);
                break;
            }
            // The user event pushed by WakeMessageWait ends up here: its work was done when it
            // ended the wait. SDL_QUIT is ignored too, as the window's close event has already
            // posted WM_CLOSE.
            default: break;
        }
    }

    std::map<std::string, ClassRecord> m_classes;
    std::map<WindowHandle, WindowRecord> m_windows;
    std::deque<Message> m_queue;
    bool m_waitedOut = false;
    WindowHandle m_next = 1;
    int m_cursorCount = 0;
    KeyTaps m_taps;
    // Indexed by virtual key, mouse buttons included; 1 hides the key until it is released.
    std::uint8_t m_swallowed[256] = {};
    bool m_loaded = false;
    bool m_changed = false;
    DisplayMode m_desktop{};
    // Holds the switched mode, and is read as the mode in force only while m_changed is true.
    DisplayMode m_active{};
    std::vector<DisplayMode> m_modes;
};

// One object, built at first use, serves both as window system and as display modes.
SdlVideo& Video() {
    static SdlVideo video;
    return video;
}

WindowSystem* g_windows = nullptr;

}  // namespace

bool EnsureSdlVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // A terminal's Ctrl+C or a kill ends the program as it would anywhere else.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hint has to be set before this, as SDL installs its signal handlers while starting.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
    }
    // Windows are made for GL; the context asked of them later must match these.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Set here so that they are in place before CreateWindow makes a window, which is when SDL
    // reads them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    return true;
}

std::uint32_t WindowExposures() { return g_exposures; }

// Asks the SDL object directly, even while SetWindows has put another window system in its place.
SDL_Window* SdlWindowOf(WindowHandle window) { return window ? Video().SdlOf(window) : nullptr; }

// Largest area of the picture's proportions that fits the real size, centred. For 640x480 in
// 1920x1080, wide is 921600 and tall 691200, so the height is full, the width 1440 and x 240.
// Sizes that are equal, zero or negative give the whole real area, so callers must expect an empty
// one.
PictureArea FitPicture(int width, int height, int realWidth, int realHeight) {
    if (width <= 0 || height <= 0 || realWidth <= 0 || realHeight <= 0 ||
        (width == realWidth && height == realHeight))
        return PictureArea{0, 0, realWidth, realHeight};
    // Full height where the window is wider than the picture, else full width.
    const std::int64_t wide = static_cast<std::int64_t>(realWidth) * height;
    // Comparing products instead of quotients keeps the proportions exact, and 64 bits keep large
    // sizes from overflowing.
    const std::int64_t tall = static_cast<std::int64_t>(realHeight) * width;
    PictureArea a{0, 0, realWidth, realHeight};
    if (wide > tall) {
        a.width = static_cast<int>((tall + height / 2) / height);
        a.x = (realWidth - a.width) / 2;
    } else if (tall > wide) {
        // The half added first rounds to the nearest whole: 640x480 in 1000x500 takes the other
        // branch, while in 1000x1000 it gives a height of 750 and y 125.
        a.height = static_cast<int>((wide + width / 2) / width);
        a.y = (realHeight - a.height) / 2;
    }
    return a;
}

bool PictureAreaOf(SDL_Window* window, PictureArea* out) {
    return window && out && Video().AreaOf(window, out);
}

// Returns the shared object, so the caller must not delete it.
DisplayModes* NewSdlDisplays() { return &Video(); }

WindowSystem& Windows() {
    if (!g_windows) g_windows = &Video();
    return *g_windows;
}

// The object is borrowed. Null brings back the SDL one at the next call of Windows.
void SetWindows(WindowSystem* windows) { g_windows = windows; }

}  // namespace plat
