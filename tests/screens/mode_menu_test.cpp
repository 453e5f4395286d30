#include "screens/mode_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "scenario/save/save_data.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace testing_support;

constexpr char kOnePage[] = "0:0 z\"最初のページです。\"\n0:0 z\"二ページ目\"\n";

// A bar of 800 x 40 (or 60 x 600 at a side edge); auto, skip and save enabled, the backlog
// switched off, the scene-back button only for a replayed scene.
std::string MapMenu(int type, int width, int height) {
    return "[MAPMENU]\r\nMODE_MENU_TYPE=" + std::to_string(type) + "\r\nMMB_WIDTH=" + std::to_string(width) +
           "\r\nMMB_HEIGHT=" + std::to_string(height) +
           "\r\n"
           "MMB_AUTO=1,10,570,0,0,40,20\r\n"
           "MMB_SKIP=1,60,570,40,0,40,20\r\n"
           "MMB_SAVE=1,110,570,80,0,40,20\r\n"
           "MMB_BACKLOG=0,160,570,120,0,40,20\r\n"
           "MMB_SCENE_BACK=1,210,570,160,0,40,20\r\n"
           "MMB_QSAVE=1,260,570,0,20,40,20\r\n";
}

class ModeMenuTest : public ScreenFixture {
protected:
    void StartGame(const std::string& mapMenu, bool pictures = true) {
        if (pictures) {
            WriteGrp("system/sys_mode_menu_base.grp", 800, 600, 0xFFFF0000u);
            WriteGrp("system/sys_mode_menu_button.grp", 200, 60, 0xFF00FF00u);
        }
        Start(kOnePage, (kScreenTestSystem + mapMenu + "[END]\r\n").c_str());
        Frames(10);
        ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    }
    // An extras page opened over play with its mode menu built first.
    SystemScreen& OpenExtras(std::uint32_t* built) {
        SystemScreen& p =
            OpenScreen(EXTRA_PAGE, PAGE_SERVES_EXTRA, UI_SUBMODE_EXTRA, PAGE_STATE_CONFIG_IDLE, 0, "");
        *built = ModeMenu::Build(*engine, EXTRA_PAGE, 2206);
        p.m_firstRange.first = p.m_modeMenu.m_buttonEnd;
        p.m_firstRange.end = p.m_modeMenu.m_buttonEnd;
        return p;
    }
    void PointAt(int x, int y) {
        g_input.mouseX = x;
        g_input.mouseY = y;
        Frame();
    }
    std::uint32_t Pixel(int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
};

// Each edge places the hover rectangle at its own side; the far edges are outside.
TEST_F(ModeMenuTest, TheBarShowsWhileThePointerIsInsideItsEdge) {
    struct Case {
        int type, width, height;
        int insideX, insideY;    // the rectangle's far corner, still inside
        int outsideX, outsideY;  // one past it
        std::int32_t hoverX, hoverY;
    };
    const Case cases[] = {
        {1, 800, 40, 799, 39, 400, 40, 0, 0},
        {2, 60, 600, 740, 599, 739, 300, 740, 0},
        {3, 800, 40, 0, 560, 400, 600, 0, 560},
        {4, 60, 600, 59, 599, 60, 300, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        StartGame(MapMenu(c.type, c.width, c.height));
        std::uint32_t built = 0;
        SystemScreen& p = OpenExtras(&built);
        ASSERT_EQ(built, 1u);
        const ModeMenu& m = p.m_modeMenu;
        EXPECT_EQ(m.m_hoverRect.x, c.hoverX);
        EXPECT_EQ(m.m_hoverRect.y, c.hoverY);
        EXPECT_EQ(m.m_hoverRect.width, c.width);
        EXPECT_EQ(m.m_hoverRect.height, c.height);
        PointAt(c.insideX, c.insideY);
        EXPECT_EQ(m.m_visible, 1u);
        EXPECT_FLOAT_EQ(m.m_sprite.m_current.m_alpha, 1.0f);
        PointAt(c.outsideX, c.outsideY);
        EXPECT_EQ(m.m_visible, 0u);
        EXPECT_FLOAT_EQ(m.m_sprite.m_current.m_alpha, 0.0f);
        TearDown();
        SetUp();
    }
}

// Every enabled button once, in key order; saving's buttons only while saving is allowed
// when the bar is built, the scene-back button only for a replayed scene.
TEST_F(ModeMenuTest, EachEnabledButtonIsBuiltOnce) {
    for (int saving : {1, 0}) {
        SCOPED_TRACE(saving);
        StartGame(MapMenu(3, 800, 40));
        Engine& e = *engine;
        e.m_vars.m_sys[104] = static_cast<std::uint8_t>(saving);
        const std::int32_t before = e.m_buttonList.m_count;
        std::uint32_t built = 0;
        SystemScreen& p = OpenExtras(&built);
        ASSERT_EQ(built, 1u);
        const ModeMenu& m = p.m_modeMenu;
        EXPECT_EQ(m.m_buttonFirst, static_cast<std::uint32_t>(before));
        std::vector<std::uint32_t> codes;
        for (std::uint32_t i = m.m_buttonFirst; i < m.m_buttonEnd; ++i) {
            const Button& b = e.m_buttonList.m_buttons[i];
            codes.push_back(b.m_id);
            EXPECT_EQ(b.m_tag, MESSAGE_PAGE);
            EXPECT_EQ(b.m_parent, &m.m_sprite);
        }
        const std::vector<std::uint32_t> want =
            saving ? std::vector<std::uint32_t>{0x200102, 0x200101, 0x200301, 0x200202}
                   : std::vector<std::uint32_t>{0x200102, 0x200101};
        EXPECT_EQ(codes, want);
        e.m_vars.m_sys[104] = 1;
        PointAt(20, 580);
        EXPECT_EQ(m.m_buttonEnd - m.m_buttonFirst, want.size()) << "the bar is not rebuilt later";
        TearDown();
        SetUp();
    }
}

// No edge type, an edge type out of range or a missing picture: no bar and no buttons.
TEST_F(ModeMenuTest, NoBarWithoutItsTypeOrItsPictures) {
    struct Case {
        std::string mapMenu;
        bool pictures;
    };
    const Case cases[] = {
        {"", true}, {MapMenu(5, 800, 40), true}, {MapMenu(0, 800, 40), true}, {MapMenu(3, 800, 40), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapMenu + (c.pictures ? "" : " without pictures"));
        StartGame(c.mapMenu, c.pictures);
        const std::int32_t before = engine->m_buttonList.m_count;
        std::uint32_t built = 1;
        SystemScreen& p = OpenExtras(&built);
        EXPECT_EQ(built, 0u);
        EXPECT_EQ(p.m_modeMenu.m_shown, 0u);
        EXPECT_EQ(engine->m_buttonList.m_count, before);
        PointAt(20, 580);
        EXPECT_EQ(p.m_modeMenu.m_visible, 0u);
        TearDown();
        SetUp();
    }
}

// The bar's picture stands at the bottom edge while hovered, and its auto button
// switches auto mode through the dispatcher; away from the bar nothing is drawn there.
TEST_F(ModeMenuTest, TheBottomBarIsDrawnAtItsEdgeAndItsButtonActs) {
    StartGame(MapMenu(3, 800, 40));
    Engine& e = *engine;
    std::uint32_t built = 0;
    OpenExtras(&built);
    ASSERT_EQ(built, 1u);
    ASSERT_TRUE(FramesUntil(EXTRA_PAGE, PAGE_STATE_CONFIG_IDLE));
    PointAt(400, 300);
    EXPECT_NE(Pixel(700, 590), 0xFF0000u);
    PointAt(700, 580);
    Frame();
    EXPECT_EQ(Pixel(700, 590), 0xFF0000u) << "the bar's picture at the foot of the screen";
    EXPECT_NE(Pixel(700, 10), 0xFF0000u) << "not at the top";
    EXPECT_EQ(e.m_textBox.m_autoMode, 0u);
    ClickAt(20, 575);
    Frames(2);
    EXPECT_EQ(e.m_textBox.m_autoMode, 1u);
}

// The bar's quick save runs while the screen under it stays open and keeps its sub-mode.
TEST_F(ModeMenuTest, TheQuickSaveOfTheBarRunsWhileTheScreenStays) {
    StartGame(MapMenu(3, 800, 40));
    Engine& e = *engine;
    e.m_vars.m_sys[104] = 1;
    std::uint32_t built = 0;
    SystemScreen& p = OpenExtras(&built);
    ASSERT_EQ(built, 1u);
    ASSERT_TRUE(FramesUntil(EXTRA_PAGE, PAGE_STATE_CONFIG_IDLE));
    ASSERT_EQ(SaveData::SlotExists(e, SAVE_SLOT_QUICK), 0u);
    PointAt(270, 580);
    ClickAt(270, 575);
    Frames(3);
    EXPECT_EQ(SaveData::SlotExists(e, SAVE_SLOT_QUICK), 1u);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_EXTRA);
    EXPECT_EQ(p.m_state, PAGE_STATE_CONFIG_IDLE);
    EXPECT_EQ(e.m_pages[MESSAGE_PAGE].m_state, e.m_pages[MESSAGE_PAGE].m_quickSaveState);
}

}  // namespace
