#pragma once
// Scripts that build button menus on a test game folder: the menu picture and its
// highlighted copy, a strip of three looks for grid items, an overlay and a grid picture,
// and a mode-menu bar along the foot of the screen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "screens/button_menu.h"
#include "tests/screens/screen_fixture.h"

namespace testing_support {

// Colours of the pictures (A8R8G8B8).
constexpr std::uint32_t kMenuColour = 0xFF203040u;       // bg_menu
constexpr std::uint32_t kHighlightColour = 0xFFC0C000u;  // bg_menu_hi
constexpr std::uint32_t kStripNormal = 0xFF2040A0u;      // menu_strip rows of 40: normal,
constexpr std::uint32_t kStripHover = 0xFF20A040u;       // hover
constexpr std::uint32_t kStripPressed = 0xFFA04020u;     // and pressed
constexpr std::uint32_t kOverlayColour = 0xFF808080u;    // menu_over: a band at y 500-539

// The bar: 800 x 40 at the foot; hide the window at (10, 570), auto at (60, 570), quick
// save at (110, 570), quick load at (160, 570), each 40 x 20.
inline const std::string kBottomBar =
    "[MAPMENU]\r\n"
    "MODE_MENU_TYPE=3\r\n"
    "MMB_WIDTH=800\r\n"
    "MMB_HEIGHT=40\r\n"
    "MMB_CLOSE=1,10,570,0,0,40,20\r\n"
    "MMB_AUTO=1,60,570,40,0,40,20\r\n"
    "MMB_QSAVE=1,110,570,80,0,40,20\r\n"
    "MMB_QLOAD=1,160,570,120,0,40,20\r\n";

// $map byte i := v (80:1, assignment of a literal).
inline std::string SetMap(int i, int v) {
    return "80:1 u8 0 u8 3 u8 0 u16 " + std::to_string(i) + " u16 " + std::to_string(v) + "\n";
}

class ButtonMenuFixture : public ScreenFixture {
protected:
    void WritePicture(const std::string& relative, std::uint32_t width, std::uint32_t height,
                      const std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)>& argb) {
        grptool::Picture p;
        p.width = width;
        p.height = height;
        p.pixels.resize(static_cast<std::size_t>(width) * height);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) p.At(x, y) = argb(x, y);
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(grptool::EncodeGrp(p, grptool::EncodeOptions{}, &bytes, &error)) << error;
        Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    void WriteMenuPictures() {
        WriteGrp("grp/bg_menu.grp", 800, 600, kMenuColour);
        WriteGrp("grp/bg_menu_hi.grp", 800, 600, kHighlightColour);
        WritePicture("chr/menu_strip.grp", 100, 120, [](std::uint32_t, std::uint32_t y) {
            return y < 40 ? kStripNormal : y < 80 ? kStripHover : kStripPressed;
        });
        // Transparent but for its band.
        WritePicture("chr/menu_over.grp", 800, 600, [](std::uint32_t, std::uint32_t y) {
            return y >= 500 && y < 540 ? kOverlayColour : 0u;
        });
        WriteGrp("system/sys_mode_menu_base.grp", 800, 600, 0xFF400000u);
        WriteGrp("system/sys_mode_menu_button.grp", 200, 60, 0xFF00FF00u);
    }
    // The script on the test system with more sections of "_system"; two frames run.
    void Play(const std::string& source, const std::string& sections = "") {
        WriteMenuPictures();
        Start(source, (kScreenTestSystem + sections + "[END]\r\n").c_str());
        Frames(2);
    }
    SystemScreen& Menu() { return engine->m_pages[BUTTON_MENU_PAGE]; }
    // The buttons of the menu's range.
    std::int32_t MenuButtons() {
        const SystemScreen& p = Menu();
        return static_cast<std::int32_t>(p.m_firstRange.end) -
               static_cast<std::int32_t>(p.m_firstRange.first);
    }
    const Button& MenuButton(int k) { return engine->m_buttonList.m_buttons[Menu().m_firstRange.first + k]; }
    void PointAt(int x, int y) {
        g_input.mouseX = x;
        g_input.mouseY = y;
        Frame();
    }
    // Points at (x, y) for a frame first (a mode-menu button takes the mouse once its bar
    // shows), then presses there; the dispatcher's result of the press's frame.
    std::uint32_t PressAt(int x, int y) {
        PointAt(x, y);
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
        Frame();
        const std::uint32_t handled = engine->m_buttonList.m_handled;
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
        Frames(2);
        return handled;
    }
    std::uint32_t Pixel(int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
};

}  // namespace testing_support
