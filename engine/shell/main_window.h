#pragma once
// The game's one top-level window: window and full-screen forms, display modes and the
// cursor. Main thread only. Results: 1 success, 0 failure.
#include <cstdint>

#include "platform/types.h"

class MainWindow {
public:
    MainWindow();
    virtual ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void Clear();
    int Create(std::uintptr_t instance, const char* className, const char* title, int width, int height,
               std::uint32_t mode, plat::WindowHandle parent);
    int Destroy();

    int SetStyleByMode(std::uint32_t mode);
    int UpdateOuterSize(std::uint32_t style);
    int SetStyle(std::uint32_t style);
    int Resize(int width, int height, int asClient);
    int Show(int show);
    int MoveTo(int x, int y);
    int PlaceAt(std::uint32_t anchor, int move, int* outX, int* outY);

    int EnterFullScreen(int changeMode);
    int LeaveFullScreen(int changeMode);
    int ChangeDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                          std::uint32_t frequency);
    int ResetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                         std::uint32_t frequency);
    int RestoreDesktopMode();
    // 1 when the display can be switched to that size: a listed mode at the desktop's
    // depth, or the desktop itself.
    int CanSetDisplayMode(std::uint32_t width, std::uint32_t height) const;

    int SetCursorVisible(int show);
    int ShowCursorIfHidden();
    int HideCursorIfShown();

    plat::WindowHandle m_window = plat::kNoWindow;
    std::uintptr_t m_instance = 0;
    plat::DisplayMode m_desktopMode{};
    std::uint16_t m_clientWidth = 0;
    std::uint16_t m_clientHeight = 0;
    std::uint16_t m_outerWidth = 0;
    std::uint16_t m_outerHeight = 0;
    std::uint32_t m_style = 0;
    std::uint32_t m_extendedStyle = 0;
    std::uint32_t m_iconId = 0;
    std::uint32_t m_fullScreen = 0;
    std::uint32_t m_cursorShown = 1;

private:
    // The captioned window at the client size, shown and centred.
    void TakeWindowedForm(int changeMode);
    // Finds the listed mode of that size and depth, preferring the frequency; false when none.
    static bool FindListedMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                               std::uint32_t frequency, plat::DisplayMode* out);
};

int FindDisplayMode(std::uint32_t minWidth, std::uint32_t minHeight, std::uint32_t* outWidth,
                    std::uint32_t* outHeight, std::uint32_t aspect);
std::uint32_t LargestModeAspectClass();

void PublishCursorFlag(std::uint32_t* flag);
// Forgets the published flag when it is this one (its window is going away).
void WithdrawCursorFlag(const std::uint32_t* flag);
int SetCursorShown(int show);
int EnsureCursorVisible();
