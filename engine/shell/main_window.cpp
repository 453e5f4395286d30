/*
 * Runs the game window and the display mode, and keeps the cursor's state. The desktop mode
 * recorded at construction is what later switches compare against and return to. A change of form
 * goes in a fixed order: the style determines the outer size from the client size, the window is
 * resized and restyled, and PlaceAt positions it last from that outer size and the current display
 * mode. Code without access to the window object handles the cursor through a published pointer to
 * a flag, which has to be withdrawn before the flag's owner goes away.
 */
#include "engine/shell/main_window.h"

#include "engine/shell/message_handler_table.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "engine/base/forbidden.h"

namespace {

// Borrowed, not owned; null while no flag is published.
std::uint32_t* g_publishedCursorFlag = nullptr;

// Signed halving toward minus infinity, as an arithmetic shift gives.
int HalfFloor(int v) { return v >> 1; }

}  // namespace

// The mode is read here, before this object can change it, since every return to the desktop
// relies on it.
MainWindow::MainWindow() {
    Clear();
    plat::Displays().Current(&m_desktopMode);
}

// The flag is withdrawn first, so SetCursorShown cannot write into a window object that is gone. A
// flag published by someone else stays.
MainWindow::~MainWindow() {
    WithdrawCursorFlag(&m_cursorShown);
    Destroy();
}

// Leaves m_desktopMode alone, so it survives Destroy. The cursor is taken to be visible from the
// start; no platform call is made to bring that about.
void MainWindow::Clear() {
    m_window = plat::kNoWindow;
    m_instance = 0;
    m_clientWidth = m_clientHeight = 0;
    m_outerWidth = m_outerHeight = 0;
    m_style = 0;
    m_extendedStyle = 0;
    m_iconId = 0;
    m_fullScreen = 0;
    m_cursorShown = 1;
}

// The low four bits of mode choose the window style, the next four the class style: 0x10 is a
// captioned window whose class has CS_CLASSDC and no redraw flags.
int MainWindow::Create(std::uintptr_t instance, const char* className, const char* title, int width, int height,
                       std::uint32_t mode, plat::WindowHandle parent) {
    (void)parent;
    auto& windows = plat::Windows();
    // A window with the same class and title is taken as the game already running, and nothing is
    // created.
    if (windows.FindWindow(className, title)) {
        ShowCursorIfHidden();
        plat::MessageBox(plat::kNoWindow, "このプログラムはすでに起動されています。", "ERROR", MB_OK);
        return 0;
    }
    // The client size must be set before SetStyleByMode, which derives the outer size from it and
    // replaces the provisional one below.
    m_clientWidth = static_cast<std::uint16_t>(width);
    m_clientHeight = static_cast<std::uint16_t>(height);
    m_outerWidth = static_cast<std::uint16_t>(width);
    m_outerHeight = static_cast<std::uint16_t>(height);
    SetStyleByMode(mode);
    std::uint32_t classStyle = (mode & 0xF0) ? (CS_CLASSDC | CS_DBLCLKS) : (CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    if (!windows.RegisterClass(className, WindowProc, classStyle)) return 0;
    plat::WindowHandle window =
        windows.CreateWindow(className, title, m_style, 0, 0, m_outerWidth, m_outerHeight);
    m_window = window;
    m_instance = instance;
    m_fullScreen = 0;
    return window != plat::kNoWindow ? 1 : 0;
}

// Can be called again: after the first call m_window is kNoWindow and there is nothing left to
// destroy. The destructor relies on this.
int MainWindow::Destroy() {
    ClearMessageHandlers();
    if (m_window != plat::kNoWindow) plat::Windows().DestroyWindow(m_window);
    Clear();
    return 1;
}

// Changes the fields alone; the window itself takes the style in SetStyle. Low bits other than 0
// and 1 keep the present style, but the outer size is still recomputed.
int MainWindow::SetStyleByMode(std::uint32_t mode) {
    if ((mode & 15) == 0) m_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    if ((mode & 15) == 1) m_style = WS_POPUP;
    return UpdateOuterSize(m_style);
}

// w and h go in as the client size and come back with the frame of the given style added.
int MainWindow::UpdateOuterSize(std::uint32_t style) {
    int w = m_clientWidth, h = m_clientHeight;
    plat::Windows().AdjustWindowRect(&w, &h, style);
    m_outerWidth = static_cast<std::uint16_t>(w);
    m_outerHeight = static_cast<std::uint16_t>(h);
    return 1;
}

int MainWindow::SetStyle(std::uint32_t style) {
    if (!plat::Windows().SetWindowStyle(m_window, style)) return 0;
    m_style = style;
    return 1;
}

// With asClient 1 the size is that of the picture area and the frame is added to it; otherwise it
// is the outer size and the client fields are left alone.
int MainWindow::Resize(int width, int height, int asClient) {
    if (m_window == plat::kNoWindow) return 0;
    std::uint16_t oldW = m_outerWidth, oldH = m_outerHeight;
    std::uint16_t oldCw = m_clientWidth, oldCh = m_clientHeight;
    int w = width, h = height;
    if (asClient == 1) {
        m_clientWidth = static_cast<std::uint16_t>(width);
        m_clientHeight = static_cast<std::uint16_t>(height);
        UpdateOuterSize(m_style);
        w = m_outerWidth;
        h = m_outerHeight;
    }
    if (plat::Windows().SetWindowPos(m_window, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER)) {
        m_outerWidth = static_cast<std::uint16_t>(w);
        m_outerHeight = static_cast<std::uint16_t>(h);
        return 1;
    }
    // UpdateOuterSize may already have changed the fields, so all four go back to what the window
    // still has.
    m_outerWidth = oldW;
    m_outerHeight = oldH;
    m_clientWidth = oldCw;
    m_clientHeight = oldCh;
    return 0;
}

int MainWindow::Show(int show) {
    if (m_window == plat::kNoWindow) return 0;
    return plat::Windows().ShowWindow(m_window, show ? SW_SHOW : SW_HIDE) ? 1 : 0;
}

int MainWindow::MoveTo(int x, int y) {
    return plat::Windows().SetWindowPos(m_window, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER) ? 1 : 0;
}

// Anchor 0 is the centre; 1 to 8 run clockwise from the top middle to the top left, so 2 is the
// top right and 4 the bottom right. With move 1 the window is moved and the out pointers are not
// filled; otherwise the position is only reported.
int MainWindow::PlaceAt(std::uint32_t anchor, int move, int* outX, int* outY) {
    if (anchor > 8) return 0;
    plat::DisplayMode now{};
    plat::Displays().Current(&now);
    // The room left beside the window: 1920 less an outer width of 806 is 1114, and half of it,
    // 557, centres the window. Signed arithmetic is needed because a window larger than the screen
    // gives a negative value.
    int dw = static_cast<int>(now.width) - m_outerWidth;
    int dh = static_cast<int>(now.height) - m_outerHeight;
    static const int kX[9] = {1, 1, 2, 2, 2, 1, 0, 0, 0};  // 0 left, 1 half, 2 full
    static const int kY[9] = {1, 0, 0, 1, 2, 2, 2, 1, 0};
    auto pick = [](int k, int d) { return k == 0 ? 0 : (k == 1 ? HalfFloor(d) : d); };
    int x = pick(kX[anchor], dw);
    int y = pick(kY[anchor], dh);
    if (move == 1) return MoveTo(x, y);
    if (outX) *outX = x;
    if (outY) *outY = y;
    return 1;
}

// Size and colour depth must match exactly; the frequency is only preferred. Without an exact one
// the last match in the list stays: asking for 60 where 75 and 85 are listed gives 85. out is
// untouched when nothing matches.
bool MainWindow::FindListedMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                std::uint32_t frequency, plat::DisplayMode* out) {
    bool found = false;
    plat::DisplayMode m{};
    for (int i = 0; plat::Displays().Enumerate(i, &m); ++i) {
        if (m.width != width || m.height != height || m.bitsPerPixel != bitsPerPixel) continue;
        *out = m;
        found = true;
        if (m.frequency == frequency) break;
    }
    return found;
}

int MainWindow::ChangeDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                  std::uint32_t frequency) {
    static const char kNoMode[] = "設定できる解像度がありませんでした。";
    static const char kFailed[] = "解像度の変更に失敗しました。";
    plat::DisplayMode mode{};
    if (!FindListedMode(width, height, bitsPerPixel, frequency, &mode)) {
        ShowCursorIfHidden();
        plat::MessageBox(m_window, kNoMode, "Display Change Error!!", MB_OK);
        return 0;
    }
    // CDS_TEST only asks whether the mode would be accepted, so a refusal here leaves the display
    // as it is.
    if (plat::Displays().Change(mode.width, mode.height, CDS_TEST) != DISP_CHANGE_SUCCESSFUL) {
        ShowCursorIfHidden();
        plat::MessageBox(m_window, kFailed, "Display Change Error!!", MB_OK);
        return 0;
    }
    // Going to the desktop's own size is a return, not a full-screen switch, and takes the reset
    // path. LeaveFullScreen comes through here.
    if (mode.width == m_desktopMode.width && mode.height == m_desktopMode.height) {
        RestoreDesktopMode();
        return 1;
    }
    // A switch that the display refuses is a failure, not a success.
    if (plat::Displays().Change(mode.width, mode.height, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
        ShowCursorIfHidden();
        plat::MessageBox(m_window, kFailed, "Display Change Error!!", MB_OK);
        return 0;
    }
    return 1;
}

int MainWindow::ResetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                 std::uint32_t frequency) {
    static const char kReset[] = "解像度のリセットに失敗しました。";
    plat::DisplayMode mode{};
    // The conditions run left to right and stop at the first failure, so the real reset happens
    // only after a listed mode has passed the test.
    if (!FindListedMode(width, height, bitsPerPixel, frequency, &mode) ||
        plat::Displays().Change(mode.width, mode.height, CDS_TEST) != DISP_CHANGE_SUCCESSFUL ||
        plat::Displays().Change(mode.width, mode.height, CDS_RESET) != DISP_CHANGE_SUCCESSFUL) {
        ShowCursorIfHidden();
        plat::MessageBox(m_window, kReset, "Display Reset Error!!", MB_OK);
        return 0;
    }
    return 1;
}

int MainWindow::RestoreDesktopMode() {
    auto& windows = plat::Windows();
    windows.ShowWindow(m_window, SW_SHOWMINIMIZED);
    ResetDisplayMode(m_desktopMode.width, m_desktopMode.height, m_desktopMode.bitsPerPixel, m_desktopMode.frequency);
    windows.ShowWindow(m_window, SW_SHOWNORMAL);
    Show(1);
    windows.ShowWindow(m_window, SW_SHOWMINIMIZED);
    windows.ShowWindow(m_window, SW_SHOWNORMAL);
    // Centring comes after the reset because PlaceAt measures against the mode then in force.
    PlaceAt(0, 1, nullptr, nullptr);
    return 1;
}

// The desktop's own size passes without a search; other sizes must be listed at the desktop's
// colour depth.
int MainWindow::CanSetDisplayMode(std::uint32_t width, std::uint32_t height) const {
    if (width == m_desktopMode.width && height == m_desktopMode.height) return 1;
    plat::DisplayMode mode{};
    return FindListedMode(width, height, m_desktopMode.bitsPerPixel, m_desktopMode.frequency, &mode) ? 1 : 0;
}

// Shared by LeaveFullScreen and the failure path of EnterFullScreen. It does not touch
// m_fullScreen, which the callers must keep right. With changeMode 1 it also brings back a window
// they have minimized.
void MainWindow::TakeWindowedForm(int changeMode) {
    auto& windows = plat::Windows();
    SetStyleByMode(0);
    Resize(m_outerWidth, m_outerHeight, 0);
    SetStyle(m_style);
    Show(1);
    if (changeMode == 1) {
        windows.ShowWindow(m_window, SW_SHOWMINIMIZED);
        windows.ShowWindow(m_window, SW_SHOWNORMAL);
    }
    PlaceAt(0, 1, nullptr, nullptr);
}

// With changeMode other than 1 the display mode stays, and the window becomes a frameless pop-up
// of the client size at the top left. With 1 the display is switched to the client size as well.
int MainWindow::EnterFullScreen(int changeMode) {
    if (m_fullScreen) return 1;
    auto& windows = plat::Windows();
    SetStyleByMode(1);
    Resize(m_clientWidth, m_clientHeight, 0);
    SetStyle(WS_POPUP);
    // Neither moves nor sizes; without SWP_NOZORDER, the call is left to act on the stacking
    // order.
    windows.SetWindowPos(m_window, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    Show(1);
    PlaceAt(8, 1, nullptr, nullptr);
    if (changeMode == 1) {
        windows.ShowWindow(m_window, SW_SHOWMINIMIZED);
        if (!ChangeDisplayMode(m_clientWidth, m_clientHeight, m_desktopMode.bitsPerPixel,
                               m_desktopMode.frequency)) {
            // Back to the windowed form, never left as a minimized pop-up.
            TakeWindowedForm(1);
            return 0;
        }
        windows.ShowWindow(m_window, SW_SHOWNORMAL);
    }
    // Set only once everything has worked, so after a failure the next call goes through all the
    // steps again.
    m_fullScreen = 1;
    return 1;
}

// 0 means that the display mode could not be changed, not that the window is still full screen:
// the windowed form is taken in either case.
int MainWindow::LeaveFullScreen(int changeMode) {
    if (!m_fullScreen) return 1;
    auto& windows = plat::Windows();
    if (changeMode == 1) {
        windows.ShowWindow(m_window, SW_SHOWMINIMIZED);
        if (!ChangeDisplayMode(m_desktopMode.width, m_desktopMode.height, m_desktopMode.bitsPerPixel,
                               m_desktopMode.frequency)) {
            // The captioned window comes back all the same: the game goes on as a window,
            // never behind a minimized pop-up.
            TakeWindowedForm(1);
            m_fullScreen = 0;
            return 0;
        }
        windows.ShowWindow(m_window, SW_SHOWNORMAL);
    }
    TakeWindowedForm(changeMode);
    m_fullScreen = 0;
    return 1;
}

// Calls the platform each time without looking at the flag. The two methods below test the flag
// first, so a repeated request makes no second call, and their result tells whether anything
// changed.
int MainWindow::SetCursorVisible(int show) {
    plat::Windows().ShowCursor(show != 0);
    m_cursorShown = show ? 1 : 0;
    return 1;
}

int MainWindow::ShowCursorIfHidden() {
    if (m_cursorShown == 1) return 0;
    SetCursorVisible(1);
    return 1;
}

int MainWindow::HideCursorIfShown() {
    if (m_cursorShown == 0) return 0;
    SetCursorVisible(0);
    return 1;
}

// Gives the first listed mode that is large enough, not the smallest. Aspect 0 takes any shape, 1
// is 4:3 and 2 is 16:9; other values match nothing. The out values are untouched on 0.
int FindDisplayMode(std::uint32_t minWidth, std::uint32_t minHeight, std::uint32_t* outWidth,
                    std::uint32_t* outHeight, std::uint32_t aspect) {
    plat::DisplayMode m{};
    for (int i = 0; plat::Displays().Enumerate(i, &m); ++i) {
        if (m.width < minWidth || m.height < minHeight) continue;
        bool pass = false;
        if (aspect == 0) pass = true;
        if (aspect == 1) pass = m.height == static_cast<std::uint32_t>(static_cast<float>(m.width) * 0.25f * 3.0f);
        // The product is truncated, which admits sizes that are not an exact 16:9: a width of 1366
        // gives 768.375, so a height of 768 passes.
        if (aspect == 2) pass = m.height == static_cast<std::uint32_t>(static_cast<float>(m.width) * 0.0625f * 9.0f);
        if (!pass) continue;
        if (outWidth) *outWidth = m.width;
        if (outHeight) *outHeight = m.height;
        return 1;
    }
    return 0;
}

std::uint32_t LargestModeAspectClass() {
    plat::DisplayMode best{0, 0, 0, 0};
    plat::DisplayMode m{};
    int count = 0;
    for (int i = 0; plat::Displays().Enumerate(i, &m); ++i, ++count) {
        // A mode that is larger in width, height or colour depth replaces the best one as a whole.
        if (m.width > best.width || m.height > best.height || m.bitsPerPixel > best.bitsPerPixel) {
            best.width = m.width;
            best.height = m.height;
            best.bitsPerPixel = m.bitsPerPixel;
        }
    }
    // Needed because with nothing listed best is 0 by 0, and the first comparison below would hold
    // as 0 == 0 and return 1.
    if (count == 0) return 0;
    auto w = static_cast<float>(best.width);
    auto h = best.height;
    // Class 1 is 8:5 (1280 by 800), 2 is 17:10 and 3 is 5:4 (1280 by 1024). Other shapes give 0,
    // as 1920 by 1080 does.
    if (h == static_cast<std::uint32_t>(w * 0.125f * 5.0f)) return 1;
    if (h == static_cast<std::uint32_t>(w * (1.0f / 17.0f) * 10.0f)) return 2;
    if (h == static_cast<std::uint32_t>(w * 0.2f * 4.0f)) return 3;
    return 0;
}

// Null is ignored, so a published flag is removed through WithdrawCursorFlag; publishing another
// replaces it.
void PublishCursorFlag(std::uint32_t* flag) {
    if (flag) g_publishedCursorFlag = flag;
}

// Compares the address, so an owner cannot withdraw a flag that another has published since.
void WithdrawCursorFlag(const std::uint32_t* flag) {
    if (g_publishedCursorFlag == flag) g_publishedCursorFlag = nullptr;
}

// The cursor is changed even when no flag is published; then there is just nothing to record it
// in.
int SetCursorShown(int show) {
    plat::Windows().ShowCursor(show != 0);
    if (g_publishedCursorFlag) *g_publishedCursorFlag = show ? 1 : 0;
    return 1;
}

// Without a published flag the cursor's state is not known here, so it is left alone and the
// result is 0. Called before message boxes, as in FileLocator::Find.
int EnsureCursorVisible() {
    if (!g_publishedCursorFlag || *g_publishedCursorFlag == 1) return 0;
    SetCursorShown(1);
    return 1;
}
