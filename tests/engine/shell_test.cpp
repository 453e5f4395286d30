#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/shell/main_window.h"
#include "engine/shell/message_handler_table.h"
#include "engine/shell/program.h"
#include "platform/dialog.h"
#include "platform/gpu.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/session.h"
#include "tests/common/test_support.h"

using testing_support::PlatformFixture;
using testing_support::Sjis;

namespace {

int g_calls = 0;
plat::LResult CountingHandler(plat::WindowHandle, plat::WParam, plat::LParam) {
    ++g_calls;
    return 42;
}
plat::LResult OtherHandler(plat::WindowHandle, plat::WParam, plat::LParam) { return 7; }

class ShellTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        ClearMessageHandlers();
        g_calls = 0;
        g_windowActive = 1;
    }
    void TearDown() override {
        ClearMessageHandlers();
        PlatformFixture::TearDown();
    }
};

TEST_F(ShellTest, HandlerTableReplacesAndFallsBackToTheDefault) {
    ASSERT_TRUE(windows.RegisterClass("cls", WindowProc, 0));
    plat::WindowHandle w = windows.CreateWindow("cls", "t", 0, 0, 0, 10, 10);
    ASSERT_NE(w, plat::kNoWindow);

    RegisterMessageHandler(WM_KEYDOWN, OtherHandler);
    RegisterMessageHandler(WM_ACTIVATE, CountingHandler);
    RegisterMessageHandler(WM_KEYDOWN, CountingHandler);
    EXPECT_EQ(g_messageHandlers.count, 2);
    EXPECT_EQ(WindowProc(w, WM_KEYDOWN, VK_SPACE, 0), 42);

    // WM_ACTIVATE is acted on and still reaches its handler.
    EXPECT_EQ(WindowProc(w, WM_ACTIVATE, WA_INACTIVE, 0), 42);
    EXPECT_EQ(g_windowActive, 0u);
    WindowProc(w, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(g_windowActive, 1u);
    EXPECT_EQ(g_calls, 3);

    // No entry: the default procedure, which closes the window on WM_CLOSE and posts quit.
    EXPECT_EQ(WindowProc(w, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(windows.Find(w), nullptr);
    plat::Message quit;
    ASSERT_TRUE(windows.PeekMessage(&quit));
    EXPECT_EQ(quit.message, WM_QUIT);
}

TEST_F(ShellTest, DisplayModeQueriesOverAFixedList) {
    // Enumeration order matters: the first qualifying mode wins, not the smallest.
    displays->SetModes({{1280, 1024, 32, 60},
                        {640, 480, 32, 60},
                        {1024, 768, 32, 60},
                        {1280, 720, 32, 60},
                        {1920, 1080, 32, 60}});
    struct Case {
        std::uint32_t minW, minH, aspect;
        int found;
        std::uint32_t w, h;
    } cases[] = {
        {800, 600, 0, 1, 1280, 1024},  {800, 600, 1, 1, 1024, 768}, {1024, 576, 2, 1, 1280, 720},
        {1300, 700, 2, 1, 1920, 1080}, {800, 600, 3, 0, 0, 0},      {2000, 100, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t w = 0, h = 0;
        EXPECT_EQ(FindDisplayMode(c.minW, c.minH, &w, &h, c.aspect), c.found) << c.minW << " " << c.aspect;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }

    struct Largest {
        plat::DisplayMode mode;
        std::uint32_t aspectClass;
    } largest[] = {
        {{1920, 1200, 32, 60}, 1}, {{1700, 1000, 32, 60}, 2}, {{1280, 1024, 32, 60}, 3},
        {{1600, 1200, 32, 60}, 0}, {{1920, 1080, 32, 60}, 0},
    };
    for (const auto& c : largest) {
        displays->SetModes({{640, 480, 32, 60}, c.mode});
        EXPECT_EQ(LargestModeAspectClass(), c.aspectClass) << c.mode.width;
    }
    displays->SetModes({});
    EXPECT_EQ(LargestModeAspectClass(), 0u);
}

// SDL lists a display's modes largest first; the search sees them smallest first, as the
// desktop system lists them, so an 800 x 600 picture gets the 800 x 600 mode.
TEST_F(ShellTest, ModesListedLargestFirstAreSearchedSmallestFirst) {
    const std::vector<plat::DisplayMode> largestFirst = {{1920, 1080, 32, 60},
                                                         {1152, 864, 32, 75},
                                                         {1152, 864, 32, 60},
                                                         {800, 600, 32, 60},
                                                         {640, 480, 32, 60}};
    displays->SetModes(plat::InDesktopOrder(largestFirst));
    struct Case {
        std::uint32_t minW, minH, aspect, w, h;
    } cases[] = {
        {800, 600, 1, 800, 600}, {801, 600, 1, 1152, 864}, {960, 540, 2, 1920, 1080}, {0, 0, 0, 640, 480}};
    for (const auto& c : cases) {
        std::uint32_t w = 0, h = 0;
        EXPECT_EQ(FindDisplayMode(c.minW, c.minH, &w, &h, c.aspect), 1) << c.minW;
        EXPECT_EQ(w, c.w) << c.minW;
        EXPECT_EQ(h, c.h) << c.minW;
    }
    EXPECT_EQ(LargestModeAspectClass(), 0u);
}

TEST_F(ShellTest, PlaceAtAnchorsIncludingAWindowLargerThanTheDisplay) {
    // The fixture's display is 1920 x 1200.
    MainWindow window;
    ASSERT_EQ(window.Create(0, "cls", "t", 800, 600, 0x10, plat::kNoWindow), 1);
    struct Case {
        std::uint16_t w, h;
        std::uint32_t anchor;
        int x, y;
    } cases[] = {
        {800, 600, 0, 560, 300},   {800, 600, 1, 560, 0},      {800, 600, 2, 1120, 0},
        {800, 600, 3, 1120, 300},  {800, 600, 4, 1120, 600},   {800, 600, 5, 560, 600},
        {800, 600, 6, 0, 600},     {800, 600, 7, 0, 300},      {800, 600, 8, 0, 0},
        {2001, 1301, 0, -41, -51}, {2001, 1301, 4, -81, -101},
    };
    for (const auto& c : cases) {
        window.m_outerWidth = c.w;
        window.m_outerHeight = c.h;
        int x = 99, y = 99;
        EXPECT_EQ(window.PlaceAt(c.anchor, 0, &x, &y), 1);
        EXPECT_EQ(x, c.x) << c.anchor;
        EXPECT_EQ(y, c.y) << c.anchor;
    }
    EXPECT_EQ(window.PlaceAt(9, 1, nullptr, nullptr), 0);
    ASSERT_EQ(window.PlaceAt(4, 1, nullptr, nullptr), 1);
    EXPECT_EQ(windows.Find(window.m_window)->x, -81);
}

TEST_F(ShellTest, ChangeDisplayModeReportsEveryFailure) {
    MainWindow window;
    ASSERT_EQ(window.Create(0, "cls", "t", 800, 600, 0x10, plat::kNoWindow), 1);
    // A listed size at another frequency still switches.
    EXPECT_EQ(window.ChangeDisplayMode(1024, 768, 32, 75), 1);
    EXPECT_TRUE(boxes.Records().empty());

    EXPECT_EQ(window.ChangeDisplayMode(1000, 700, 32, 60), 0);
    displays->FailTests(true);
    EXPECT_EQ(window.ChangeDisplayMode(1024, 768, 32, 60), 0);
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[0].text, Sjis("設定できる解像度がありませんでした。"));
    EXPECT_EQ(boxes.Records()[1].text, Sjis("解像度の変更に失敗しました。"));
    EXPECT_EQ(boxes.Records()[1].caption, "Display Change Error!!");

    // Entering full screen fails with the flag still 0.
    EXPECT_EQ(window.EnterFullScreen(1), 0);
    EXPECT_EQ(window.m_fullScreen, 0u);

    // The test passes and the switch itself fails: a failure too, and the window is
    // back in its windowed form, shown and centred, not a minimized pop-up.
    displays->FailTests(false);
    displays->FailSwitches(true);
    boxes.Clear();
    EXPECT_EQ(window.ChangeDisplayMode(1024, 768, 32, 60), 0);
    window.m_clientWidth = 1024;
    window.m_clientHeight = 768;
    EXPECT_EQ(window.EnterFullScreen(1), 0);
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[1].text, Sjis("解像度の変更に失敗しました。"));
    const plat::HeadlessWindows::Record* w = windows.Find(window.m_window);
    EXPECT_TRUE(w->shown);
    EXPECT_FALSE(w->minimized);
    EXPECT_NE(w->style & WS_CAPTION, 0u);
    plat::DisplayMode now{};
    displays->Current(&now);
    EXPECT_EQ(w->x, (static_cast<int>(now.width) - 1024) / 2);
    EXPECT_EQ(w->y, (static_cast<int>(now.height) - 768) / 2);
    EXPECT_EQ(window.m_fullScreen, 0u);
}

// The display cannot go back to the desktop mode: the window still comes back captioned,
// shown and centred, and is no longer taken for a full-screen one.
TEST_F(ShellTest, AFailedLeaveOfFullScreenGivesTheWindowBack) {
    MainWindow window;
    ASSERT_EQ(window.Create(0, "cls", "t", 1024, 768, 0x10, plat::kNoWindow), 1);
    ASSERT_EQ(window.EnterFullScreen(1), 1);
    ASSERT_EQ(window.m_fullScreen, 1u);
    displays->FailTests(true);
    EXPECT_EQ(window.LeaveFullScreen(1), 0);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].text, Sjis("解像度の変更に失敗しました。"));
    const plat::HeadlessWindows::Record* w = windows.Find(window.m_window);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->shown);
    EXPECT_FALSE(w->minimized);
    EXPECT_NE(w->style & WS_CAPTION, 0u);
    EXPECT_EQ(w->style & WS_POPUP, 0u);
    plat::DisplayMode now{};
    displays->Current(&now);
    EXPECT_EQ(w->x, (static_cast<int>(now.width) - 1024) / 2);
    EXPECT_EQ(w->y, (static_cast<int>(now.height) - 768) / 2);
    EXPECT_EQ(window.m_fullScreen, 0u);
    // The next switch to full screen is a switch again.
    displays->FailTests(false);
    EXPECT_EQ(window.EnterFullScreen(1), 1);
    EXPECT_NE(windows.Find(window.m_window)->style & WS_POPUP, 0u);
}

TEST_F(ShellTest, CursorFlagIsOnlyUsedOncePublished) {
    std::uint32_t shown = 0;
    EXPECT_EQ(EnsureCursorVisible(), 0);
    PublishCursorFlag(&shown);
    EXPECT_EQ(EnsureCursorVisible(), 1);
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(EnsureCursorVisible(), 0);
    PublishCursorFlag(nullptr);  // ignored
    EXPECT_EQ(EnsureCursorVisible(), 0);
    WithdrawCursorFlag(&shown);
    shown = 0;
    EXPECT_EQ(EnsureCursorVisible(), 0);
}

TEST_F(ShellTest, ADestroyedWindowNoLongerPublishesItsCursorFlag) {
    {
        MainWindow window;
        PublishCursorFlag(&window.m_cursorShown);
        window.m_cursorShown = 0;
        EXPECT_EQ(EnsureCursorVisible(), 1);
    }
    EXPECT_EQ(EnsureCursorVisible(), 0);  // would read the freed window
}

// --- The Engine ---

class EngineTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        testing_support::WriteStartScript(temp->Path());
        engine = std::make_unique<Engine>();
        SetTheEngine(engine.get());
        std::snprintf(engine->m_gameTitle, sizeof engine->m_gameTitle, "%s", Sjis("庭").c_str());
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "class");
    }
    void TearDown() override {
        SetTheEngine(nullptr);
        engine.reset();
        ShellTest::TearDown();
    }
    // Init of the same game in another process: another window system behind the same
    // lock files. Returns Init's result; windowsLeft gets that process's window count.
    std::uint32_t InitSecondInstance(std::size_t* windowsLeft = nullptr) {
        plat::HeadlessWindows otherProcess;
        plat::SetWindows(&otherProcess);
        auto second = std::make_unique<Engine>();
        std::snprintf(second->m_gameTitle, sizeof second->m_gameTitle, "%s", engine->m_gameTitle);
        std::snprintf(second->m_windowClassName, sizeof second->m_windowClassName, "class");
        const std::uint32_t result = second->Init(0);
        if (windowsLeft) *windowsLeft = otherProcess.WindowCount();
        second.reset();
        plat::SetWindows(&windows);
        return result;
    }
    std::unique_ptr<Engine> engine;
};

// What CreateMainWindow leaves for a form: back buffer, draw offset and mouse map.
struct LayoutExpectation {
    std::uint16_t backW, backH;
    std::int32_t drawX, drawY;
    std::int16_t mouseX, mouseY;
    float scale;
};

void ExpectLayout(const Engine& e, const LayoutExpectation& x, const char* name) {
    EXPECT_EQ(e.m_graphics.m_backBufferWidth, x.backW) << name;
    EXPECT_EQ(e.m_graphics.m_backBufferHeight, x.backH) << name;
    EXPECT_EQ(e.m_drawOffsetX, x.drawX) << name;
    EXPECT_EQ(e.m_drawOffsetY, x.drawY) << name;
    EXPECT_EQ(g_mouseMapping.offsetX, x.mouseX) << name;
    EXPECT_EQ(g_mouseMapping.offsetY, x.mouseY) << name;
    EXPECT_FLOAT_EQ(g_mouseMapping.scaleX, x.scale) << name;
}

TEST_F(EngineTest, WindowSizingVectors) {
    struct Case {
        const char* name;
        std::uint8_t mode, wide, index, fullType;
        std::uint32_t reset;
        LayoutExpectation layout;
        int clientW, clientH;
    } cases[] = {
        {"normal 1024x768 window", 0, 0, 1, 0, 0, {800, 600, 0, 0, 0, 0, 0.78125f}, 1024, 768},
        {"wide 1280x720 window", 0, 1, 2, 0, 0, {960, 540, 0, 0, 0, 0, 0.75f}, 1280, 720},
        {"normal fitted to 1920x1200", 1, 0, 0, 1, 1, {960, 600, 80, 0, -160, 0, 0.5f}, 1920, 1200},
        {"wide fitted to 1920x1200", 1, 1, 0, 1, 1, {960, 600, 0, 25, 0, -60, 0.5f}, 1920, 1200},
        // No mode of the layout's aspect to switch to: the fitted form.
        {"normal switched, no mode", 1, 0, 0, 0, 0, {960, 600, 80, 0, -160, 0, 0.5f}, 1920, 1200},
    };
    for (const auto& c : cases) {
        engine = std::make_unique<Engine>();
        SetTheEngine(engine.get());
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "class-%s", c.name);
        engine->m_vars.m_sys[1] = c.wide;
        engine->m_vars.m_sys[2] = c.index;
        engine->m_vars.m_sys[6] = c.fullType;
        engine->m_resetDisplay = c.reset;
        ASSERT_EQ(engine->CreateMainWindow(c.mode, 1, 0), 1u) << c.name;
        ExpectLayout(*engine, c.layout, c.name);
        EXPECT_EQ(engine->m_window.m_clientWidth, c.clientW) << c.name;
        EXPECT_EQ(engine->m_window.m_clientHeight, c.clientH) << c.name;
        EXPECT_EQ(engine->m_vars.m_sys[0], c.mode) << c.name;
        EXPECT_EQ(engine->m_window.m_fullScreen, c.mode) << c.name;
    }
}

// A display that lists only its desktop mode (a 16:9 desktop, Wayland) cannot switch:
// full screen then takes the fitted form, and the mouse lands where the picture is.
TEST_F(EngineTest, FullScreenOnADisplayWithOnlyItsDesktopModeIsFitted) {
    struct Case {
        const char* name;
        std::uint8_t wide;
        std::uint32_t reset;
        LayoutExpectation layout;
        int bottomRightX, bottomRightY;  // the client pixel of the picture's last one
    } cases[] = {
        // 4:3 on 16:9: wA = 1440, bars of 240 client pixels left and right.
        {"normal, switched", 0, 0, {1066, 600, 133, 0, -240, 0, 600.0f / 1080}, 1679, 1079},
        {"normal, reset display", 0, 1, {1066, 600, 133, 0, -240, 0, 600.0f / 1080}, 1679, 1079},
        // The desktop itself is a mode the display has: the switched form stays.
        {"wide, switched at the desktop size", 1, 0, {1920, 1080, 480, 270, -480, -270, 1.0f}, 1439, 809},
    };
    const plat::DisplayMode desktop{1920, 1080, 32, 60};
    for (const auto& c : cases) {
        displays =
            std::make_unique<plat::FixedDisplayModes>(std::vector<plat::DisplayMode>{desktop}, desktop);
        plat::SetDisplays(displays.get());
        engine = std::make_unique<Engine>();
        SetTheEngine(engine.get());
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "one-mode-%s", c.name);
        // What the configuration loader finds on this display.
        std::uint32_t w = 0, h = 0;
        engine->m_normalFullScreen.found = FindDisplayMode(800, 600, &w, &h, 1);
        engine->m_wideFullScreen.found = FindDisplayMode(960, 540, &w, &h, 2);
        engine->m_wideFullScreen.size = {static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)};
        engine->m_vars.m_sys[1] = c.wide;
        engine->m_vars.m_sys[6] = 0;
        engine->m_resetDisplay = c.reset;
        ASSERT_EQ(engine->CreateMainWindow(1, 1, 0), 1u) << c.name;
        ExpectLayout(*engine, c.layout, c.name);
        EXPECT_EQ(engine->m_window.m_clientWidth, 1920) << c.name;
        EXPECT_EQ(engine->m_window.m_fullScreen, 1u) << c.name;
        EXPECT_EQ(engine->m_vars.m_sys[0], 1) << c.name;
        EXPECT_TRUE(boxes.Records().empty()) << c.name;
        for (const auto& call : displays->Calls())
            EXPECT_TRUE(call.width == 1920 && call.height == 1080) << c.name << ": asked " << call.width;
        // Clicks in the picture's corners reach the game's corners.
        Input::OnMouseMove(engine->m_window.m_window, 0,
                           MakeLParam(static_cast<std::uint16_t>(-c.layout.mouseX),
                                      static_cast<std::uint16_t>(-c.layout.mouseY)));
        EXPECT_EQ(g_input.mouseX, 0) << c.name;
        EXPECT_EQ(g_input.mouseY, 0) << c.name;
        Input::OnMouseMove(engine->m_window.m_window, 0,
                           MakeLParam(static_cast<std::uint16_t>(c.bottomRightX),
                                      static_cast<std::uint16_t>(c.bottomRightY)));
        EXPECT_EQ(g_input.mouseX, c.wide ? 959 : 799) << c.name;
        EXPECT_EQ(g_input.mouseY, c.wide ? 539 : 599) << c.name;
    }
}

// A switch that fails leaves a window, not a minimized pop-up, and the Engine sizes
// everything for the window it has; so does a device that cannot be rebuilt.
TEST_F(EngineTest, AFailedFullScreenSwitchKeepsTheWindowedForm) {
    engine->m_normalFullScreen = {1, {1024, 768}};
    engine->m_vars.m_sys[2] = 1;  // a 1024 x 768 window: scale 0.78125
    engine->m_vars.m_sys[6] = 0;  // switch the display mode
    displays->FailSwitches(true);
    for (std::uint32_t create : {1u, 0u}) {
        if (create == 0) {
            displays->FailSwitches(false);
            ASSERT_EQ(engine->CreateMainWindow(0, 0, 1), 1u);
            displays->FailSwitches(true);
        }
        boxes.Clear();
        EXPECT_EQ(engine->CreateMainWindow(1, create, 0), 1u) << create;
        ASSERT_EQ(boxes.Records().size(), 1u) << create;
        EXPECT_EQ(boxes.Records()[0].text, Sjis("解像度の変更に失敗しました。"));
        const plat::HeadlessWindows::Record* w = windows.Find(engine->m_window.m_window);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->shown) << create;
        EXPECT_FALSE(w->minimized) << create;
        EXPECT_EQ(w->style & WS_POPUP, 0u) << create;
        EXPECT_EQ(engine->m_window.m_fullScreen, 0u) << create;
        EXPECT_EQ(engine->m_window.m_clientWidth, 1024) << create;
        EXPECT_EQ(engine->m_vars.m_sys[0], 0) << create;
        EXPECT_EQ(engine->m_graphics.m_backBufferWidth, 800) << create;
        EXPECT_FLOAT_EQ(g_mouseMapping.scaleX, 0.78125f) << create;
        EXPECT_EQ(g_mouseMapping.offsetX, 0) << create;
    }

    // The device cannot be made for the new form: 0, and still the form's numbers.
    displays->FailSwitches(false);
    engine->m_vars.m_sys[6] = 1;  // fitted to the 1920 x 1200 desktop
    engine->m_drawOffsetX = 7;
    plat::GpuFaultInjection().deviceCreations = 100;  // every way of making one
    EXPECT_EQ(engine->CreateMainWindow(1, 0, 0), 0u);
    plat::GpuFaultInjection().deviceCreations = 0;
    EXPECT_EQ(engine->m_vars.m_sys[0], 1);
    EXPECT_EQ(engine->m_drawOffsetX, 80);
    EXPECT_EQ(g_mouseMapping.offsetX, -160);
    EXPECT_FLOAT_EQ(g_mouseMapping.scaleX, 0.5f);
}

TEST_F(EngineTest, UntrustedSizeIndexIsClampedAndEmptySizesAreAbsent) {
    engine->m_vars.m_sys[2] = 200;  // from a damaged save
    engine->m_normalSizes[4] = {0, 0};
    engine->m_normalSizes[3] = {0, 0};
    ASSERT_EQ(engine->CreateMainWindow(0, 1, 0), 1u);
    EXPECT_EQ(engine->m_window.m_clientWidth, 1280);
    EXPECT_EQ(engine->m_vars.m_sys[2], 2);

    // Nothing but 0 x 0 sizes: the game size, never a 0 x 0 window.
    auto second = std::make_unique<Engine>();
    std::snprintf(second->m_windowClassName, sizeof second->m_windowClassName, "other");
    for (auto& s : second->m_normalSizes) s = {0, 0};
    ASSERT_EQ(second->CreateMainWindow(0, 1, 0), 1u);
    EXPECT_EQ(second->m_window.m_clientWidth, 800);
    EXPECT_EQ(second->m_window.m_clientHeight, 600);
}

TEST_F(EngineTest, SameScreenModeWithoutForceChangesNothing) {
    ASSERT_EQ(engine->CreateMainWindow(0, 1, 0), 1u);
    engine->m_drawOffsetX = 123;
    EXPECT_EQ(engine->CreateMainWindow(0, 0, 0), 0u);
    EXPECT_EQ(engine->m_drawOffsetX, 123);
    EXPECT_EQ(engine->CreateMainWindow(0, 0, 1), 1u);
    EXPECT_EQ(engine->m_drawOffsetX, 0);
}

TEST_F(EngineTest, ChangeScreenModeAndWideY) {
    ASSERT_EQ(engine->CreateMainWindow(0, 1, 0), 1u);
    EXPECT_EQ(engine->ChangeScreenMode(0, 1), 1u);
    EXPECT_EQ(windows.Find(engine->m_window.m_window)->width, 1024);
    EXPECT_FLOAT_EQ(g_mouseMapping.scaleX, 0.78125f);
    EXPECT_EQ(engine->m_vars.m_sys[2], 1);

    engine->m_wideMode = 1;
    EXPECT_FLOAT_EQ(engine->AdjustWideY(500), 560);
    engine->m_vars.m_sys[1] = 1;
    EXPECT_FLOAT_EQ(engine->AdjustWideY(500), 500);

    engine->m_vars.m_sys[0] = 1;
    EXPECT_EQ(engine->ChangeScreenMode(0, 2), 0u);
    EXPECT_EQ(windows.Find(engine->m_window.m_window)->width, 1024);
}

TEST_F(EngineTest, SecondInstanceIsRefusedAndTouchesNothing) {
    ASSERT_EQ(engine->Init(0), 1u);
    auto before = std::filesystem::directory_iterator(temp->Path());
    std::size_t filesBefore = std::distance(before, std::filesystem::directory_iterator());

    // Another process's window stands behind the same lock file.
    std::size_t otherWindows = 1;
    EXPECT_EQ(InitSecondInstance(&otherWindows), 0u);

    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[0].text, Sjis("このプログラムはすでに起動されています。"));
    EXPECT_EQ(boxes.Records()[0].caption, "ERROR");
    EXPECT_EQ(boxes.Records()[1].text, Sjis("ウィンドウの作成に失敗しました。"));
    EXPECT_EQ(boxes.Records()[1].caption, Sjis("エラー"));
    EXPECT_EQ(otherWindows, 0u);
    auto after = std::filesystem::directory_iterator(temp->Path());
    EXPECT_EQ(static_cast<std::size_t>(std::distance(after, std::filesystem::directory_iterator())),
              filesBefore);
}

TEST_F(EngineTest, TheLockFallsBackToTheNextFolderAndOnlyThenStartsUnlocked) {
    const std::string missing = temp->File("no-such-folder");
    const std::string second = temp->File("tmp");
    std::filesystem::create_directory(second);
    plat::SetInstanceLockFolders({missing, second});
    ASSERT_EQ(engine->Init(0), 1u);
    EXPECT_TRUE(std::filesystem::exists(second + "/" + plat::InstanceLockName("class", engine->m_gameTitle)));
    // A second instance finds the lock in the second folder and is refused.
    EXPECT_EQ(InitSecondInstance(), 0u);

    // No folder can hold a lock: the game starts all the same and says so.
    plat::SetInstanceLockFolders({missing, missing + "/also"});
    auto unlocked = std::make_unique<Engine>();
    std::snprintf(unlocked->m_windowClassName, sizeof unlocked->m_windowClassName, "unlocked");
    testing::internal::CaptureStderr();
    EXPECT_EQ(unlocked->Init(0), 1u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no single-instance lock could be made: " + missing + "/belmoran-"), std::string::npos)
        << err;
    EXPECT_NE(err.find("starting without one"), std::string::npos) << err;
    unlocked.reset();
}

TEST_F(EngineTest, FrameRunsOnlyWhenTheTimerTicks) {
    ASSERT_EQ(engine->Init(0), 1u);
    EXPECT_EQ(engine->Frame(), 0u);
    clock.Advance(34);
    EXPECT_EQ(engine->Frame(), 1u);
    EXPECT_EQ(engine->m_frameTime, clock.NowMs());
    EXPECT_EQ(engine->Frame(), 0u);
    engine->m_mode = 0x1234;  // an unknown mode runs a frame that does nothing
    clock.Advance(34);
    EXPECT_EQ(engine->Frame(), 1u);
}

// The close button during play only raises the flag (the game screen asks through its
// box); elsewhere the shell asks. Escape asks the shell's question at any time.
TEST_F(EngineTest, CloseRequestsDuringPlayAndEscapeAlwaysAsksTheShellsQuestion) {
    ASSERT_EQ(engine->Init(0), 1u);
    RegisterMessageHandler(WM_KEYDOWN, OnKeyDown);
    RegisterMessageHandler(WM_CLOSE, OnClose);
    plat::WindowHandle w = engine->m_window.m_window;

    windows.PostMessage(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(MainLoopTurn(*engine));
    EXPECT_EQ(engine->m_closeRequested, 1u);
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_NE(windows.Find(w), nullptr);

    struct Case {
        const char* name;
        std::uint16_t mode;
        std::uint32_t message;
    } cases[] = {
        {"Escape during play", MODE_GAME, WM_KEYDOWN},
        {"Escape in the display test", MODE_DISPLAY_TEST, WM_KEYDOWN},
        {"close in the display test", MODE_DISPLAY_TEST, WM_CLOSE},
    };
    for (const Case& c : cases) {
        engine->m_closeRequested = 0;
        engine->m_mode = c.mode;
        boxes.Clear();
        boxes.Answer(IDNO);
        windows.PostMessage(w, c.message, VK_ESCAPE, 0);
        EXPECT_TRUE(MainLoopTurn(*engine)) << c.name;
        ASSERT_EQ(boxes.Records().size(), 1u) << c.name;
        EXPECT_EQ(boxes.Records()[0].text, Sjis("[ 庭 ]を終了してもよろしいですか？"));
        EXPECT_EQ(boxes.Records()[0].caption, Sjis("確認"));
        EXPECT_EQ(boxes.Records()[0].type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(engine->m_running, 1u) << c.name;
        EXPECT_EQ(engine->m_closeRequested, 0u) << c.name;
    }

    engine->m_mode = MODE_GAME;
    boxes.Answer(IDYES);
    windows.PostMessage(w, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(MainLoopTurn(*engine));
    EXPECT_EQ(engine->m_running, 0u);
}

TEST_F(EngineTest, QuitQuestionClosedByItsWindowButtonKeepsPlaying) {
    ASSERT_EQ(engine->Init(0), 1u);
    RegisterMessageHandler(WM_KEYDOWN, OnKeyDown);
    engine->m_mode = MODE_DISPLAY_TEST;  // where the shell asks with a message box
    boxes.CloseByWindowButton();
    windows.PostMessage(engine->m_window.m_window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(MainLoopTurn(*engine));
    EXPECT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(engine->m_running, 1u);

    struct Case {
        std::uint32_t type;
        int answer;
    } cases[] = {{MB_YESNO | MB_ICONQUESTION, IDNO},
                 {MB_YESNOCANCEL, IDCANCEL},
                 {MB_OKCANCEL, IDCANCEL},
                 {MB_OK, IDOK}};
    for (const Case& c : cases) {
        boxes.CloseByWindowButton();
        EXPECT_EQ(plat::MessageBox(plat::kNoWindow, "q", "c", c.type), c.answer) << c.type;
    }
}

TEST_F(EngineTest, IdleLoopSleepsUntilTheNextFrameAndMessagesGoOnAtOnce) {
    ASSERT_EQ(engine->Init(0), 1u);
    // Right after a frame a turn has nothing to do: it sleeps until the next frame is
    // due, not a fixed time.
    clock.Advance(34);
    EXPECT_EQ(engine->Frame(), 1u);
    const std::uint32_t due = engine->m_frameTimer.MsUntilDue();
    ASSERT_GT(due, 0u);
    ASSERT_LE(due, 34u);
    std::uint32_t t0 = clock.NowMs();
    EXPECT_TRUE(MainLoopTurn(*engine));
    EXPECT_EQ(clock.NowMs() - t0, due);
    EXPECT_EQ(engine->m_frameTimer.MsUntilDue(), 0u);
    // A waiting message is handled without a pause, and so is the quit.
    windows.PostMessage(engine->m_window.m_window, WM_NULL, 0, 0);
    t0 = clock.NowMs();
    EXPECT_TRUE(MainLoopTurn(*engine));
    EXPECT_EQ(clock.NowMs(), t0);
    windows.PostQuitMessage(0);
    EXPECT_FALSE(MainLoopTurn(*engine));
    EXPECT_EQ(clock.NowMs(), t0);
}

// Skip mode makes every frame due: the loop still starts them 5 ms apart, not back to
// back, and serves what comes meanwhile at once.
TEST_F(EngineTest, SkipModeRunsOneFrameEvery5MsAndServesMessagesBetween) {
    ASSERT_EQ(engine->Init(0), 1u);
    engine->m_mode = 0x1234;  // frames that only take their time
    clock.Advance(34);
    ASSERT_EQ(engine->Frame(), 1u);
    const std::uint32_t t0 = engine->m_frameTime;
    engine->m_textBox.m_skipMode = 1;
    std::vector<std::uint32_t> starts{t0};
    bool served = false;
    for (int turn = 0; turn < 200 && clock.NowMs() <= t0 + 50; ++turn) {
        // Between the second and the third frame a message comes.
        const bool post = starts.size() == 2 && !served;
        if (post) windows.PostMessage(engine->m_window.m_window, WM_NULL, 0, 0);
        const std::uint32_t before = clock.NowMs();
        EXPECT_TRUE(MainLoopTurn(*engine));
        if (post) {
            EXPECT_EQ(clock.NowMs(), before) << "the message waited";
            EXPECT_EQ(windows.QueuedMessages(), 0u);
            served = true;
        }
        if (engine->m_frameTime != starts.back()) starts.push_back(engine->m_frameTime);
    }
    EXPECT_TRUE(served);
    std::vector<std::uint32_t> every5;
    for (std::uint32_t t = t0; t <= t0 + 50; t += 5) every5.push_back(t);
    EXPECT_EQ(starts, every5);
}

}  // namespace

namespace {

// A game without the box's pictures still asks, through the shell's question.
TEST_F(EngineTest, CloseButtonWithoutTheBoxPicturesAsksOnTheNextFrame) {
    ASSERT_EQ(engine->Init(0), 1u);
    RegisterMessageHandler(WM_CLOSE, OnClose);
    windows.PostMessage(engine->m_window.m_window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(MainLoopTurn(*engine));
    EXPECT_TRUE(boxes.Records().empty());  // the shell only raised the flag

    boxes.Answer(IDYES);
    clock.Advance(34);
    EXPECT_EQ(engine->Frame(), 1u);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].text, Sjis("[ 庭 ]を終了してもよろしいですか？"));
    EXPECT_EQ(engine->m_closeRequested, 0u);
    EXPECT_EQ(engine->m_running, 0u);
}

}  // namespace

namespace {

// What the posted message does inside the running program.
enum class Ending { kSigterm, kSigint, kDisplayLost };
Ending g_ending;
plat::HeadlessWindows* g_windowsOfTest = nullptr;
plat::LResult EndTheSession(plat::WindowHandle, plat::WParam, plat::LParam) {
    if (g_ending == Ending::kSigterm) std::raise(SIGTERM);
    if (g_ending == Ending::kSigint) std::raise(SIGINT);
    if (g_ending == Ending::kDisplayLost) g_windowsOfTest->LoseDisplay();
    return 0;
}
constexpr std::uint32_t kEndMessage = 0x8001;

class SessionEndTest : public EngineTest {
protected:
    void TearDown() override {
        plat::StopWatchingSessionEnd();
        EngineTest::TearDown();
    }
};

// A desktop logging out, Ctrl+C and a lost display end the game through its shutdown
// without the quit question; only the lost display is a failure.
TEST_F(SessionEndTest, SignalsAndALostDisplayEndThroughTheShutdown) {
    struct Case {
        Ending ending;
        int status;
    } cases[] = {{Ending::kSigterm, 0}, {Ending::kSigint, 0}, {Ending::kDisplayLost, 1}};
    for (const Case& c : cases) {
        plat::HeadlessWindows run;
        plat::SetWindows(&run);
        g_windowsOfTest = &run;
        g_ending = c.ending;
        boxes.Clear();
        engine = std::make_unique<Engine>();
        SetTheEngine(engine.get());
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "class");
        RegisterMessageHandler(kEndMessage, EndTheSession);
        // The game's window is the first of this window system; an Escape after the end
        // would ask the quit question.
        run.PostMessage(1, kEndMessage, 0, 0);
        run.PostMessage(1, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(ProgramMain(*engine), c.status) << static_cast<int>(c.ending);
        EXPECT_TRUE(boxes.Records().empty()) << static_cast<int>(c.ending);
        EXPECT_EQ(engine->m_closeRequested, 0u) << static_cast<int>(c.ending);
        EXPECT_EQ(engine->m_running, 0u);
        // The shutdown ran: the window is gone and its handlers with it.
        EXPECT_EQ(run.WindowCount(), 0u);
        EXPECT_EQ(g_messageHandlers.count, 0);
        plat::StopWatchingSessionEnd();
        plat::SetWindows(&windows);
    }
    // Afterwards the signals have their default handling again.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

int g_quitAnswer = -1;
plat::LResult AskTheQuitQuestion(plat::WindowHandle, plat::WParam, plat::LParam) {
    g_quitAnswer = AskQuit(*TheEngine());
    return 0;
}
constexpr std::uint32_t kAskMessage = 0x8002;

// The quit box is up and nobody answers it when the desktop logs out: the box closes with
// its escape answer and the game ends through its shutdown, which writes the system file.
TEST_F(SessionEndTest, ASignalWhileABoxIsUpClosesItAndEndsThroughTheShutdown) {
    plat::MemoryDialogs dialogs;
    plat::SetDialogs(&dialogs);
    // The program's own boxes, which are dialogs where dialogs can be shown.
    plat::SetMessageBoxes(nullptr);
    g_quitAnswer = -1;
    RegisterMessageHandler(kAskMessage, AskTheQuitQuestion);
    // The first start explains the display test; then its first page is up when the
    // quit question comes.
    dialogs.QueueScript([&](plat::MemoryDialogs& host, plat::DialogHandle h) {
        EXPECT_EQ(host.Find(h)->caption, Sjis("動作の説明"));
        host.Press(h, IDOK);
        windows.PostMessage(1, kAskMessage, 0, 0);
    });
    plat::DialogHandle box = plat::kNoDialog;
    dialogs.QueueScript([&](plat::MemoryDialogs& host, plat::DialogHandle h) {
        box = h;
        host.Wait(h);
        EXPECT_TRUE(host.IsOpen(h));
        std::raise(SIGTERM);
        host.Wait(h);
        EXPECT_FALSE(host.IsOpen(h));
    });
    EXPECT_EQ(ProgramMain(*engine), 0);
    plat::SetDialogs(nullptr);
    ASSERT_NE(dialogs.Find(box), nullptr);
    EXPECT_EQ(dialogs.Find(box)->caption, Sjis("確認"));
    EXPECT_EQ(dialogs.Find(box)->result, IDCANCEL);
    EXPECT_EQ(g_quitAnswer, 0);
    EXPECT_EQ(windows.WindowCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(temp->File("save/savedata.000")));
}

}  // namespace
