// The script-built button menu: the items that $map offers, the grid records and their
// cells, the pictures laid over the background, and what ends the menu and what does not.
#include "screens/button_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scenario/save/save_data.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "tests/screens/button_menu_fixture.h"

namespace {

using namespace testing_support;

class ButtonMenuTest : public ButtonMenuFixture {};

// Three text items over the picture menu; the labels' pages follow the menu.
std::string ThreeTextItems(int a, int b, int c) {
    return SetMap(0, a) + SetMap(1, b) + SetMap(2, c) +
           "16:91 u16 0 u16 3 z\"bg_menu,bg_menu_hi\"\n"
           "16:50 i16 100 100 200 50 z\"one,一\"\n"
           "16:50 i16 100 200 200 50 z\"two,二\"\n"
           "16:50 i16 100 300 200 50 z\"three,三\"\n"
           "0:0 z\"メニューの後\"\n"
           "*one\n0:0 z\"一つ目\"\n"
           "*two\n0:0 z\"二つ目\"\n"
           "*three\n0:0 z\"三つ目\"\n";
}

TEST_F(ButtonMenuTest, MapOffersTheTextItemsAndTheLastOneCompletesTheMenu) {
    const struct {
        int map[3];
        std::vector<std::uint16_t> groups;  // the items that became buttons
        std::uint32_t results[3];           // of the three item commands
    } cases[] = {
        {{1, 0, 1}, {0, 2}, {1, 1, 0}},
        {{0, 0, 1}, {2}, {1, 1, 0}},
        {{0, 0, 0}, {}, {1, 1, 1}},  // nothing to pick: the menu closes, the script goes on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map[0] * 100 + c.map[1] * 10 + c.map[2]);
        TearDown();
        SetUp();
        Play("0:0 z\"前置き\"\n");
        Engine& e = *engine;
        for (int i = 0; i < 3; ++i) e.m_vars.m_map[i] = static_cast<std::uint8_t>(c.map[i]);
        const std::int32_t before = e.m_buttonList.InUse();
        ASSERT_EQ(ButtonMenu::Open(e, 3, "bg_menu", "bg_menu", "bg_menu_hi", "bg_menu_hi", 0), 1u);
        EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_BUTTON_MENU);
        const char* texts[3] = {"one,a", "two,b", "three,c"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(
                ButtonMenu::AddTextItem(e, 100, static_cast<std::int16_t>(100 * (i + 1)), 200, 50, texts[i]),
                c.results[i])
                << i;
        if (c.groups.empty()) {
            EXPECT_EQ(Menu().m_state, PAGE_STATE_FREE);
            EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
            EXPECT_EQ(e.m_buttonList.InUse(), before);
            continue;
        }
        EXPECT_EQ(Menu().m_state, PAGE_STATE_BUTTON_MENU);
        ASSERT_EQ(MenuButtons(), static_cast<std::int32_t>(c.groups.size()));
        for (std::size_t k = 0; k < c.groups.size(); ++k) {
            const Button& b = MenuButton(static_cast<int>(k));
            const std::uint16_t g = c.groups[k];
            EXPECT_EQ(b.m_group, g);
            EXPECT_EQ(std::string(b.m_text), texts[g]);
            EXPECT_EQ(b.m_kind, SW_ONE_TEXT);
            EXPECT_EQ(b.m_id, UI_CODE_MENU_ITEM);
            EXPECT_EQ(b.m_tag, BUTTON_MENU_PAGE);
            EXPECT_EQ(b.m_layout, STRIP_SLOTS);
            EXPECT_EQ(b.m_baseSlot, static_cast<std::uint32_t>(BUTTON_MENU_BUTTON_SLOT));
            // The item's own rectangle of the pictures.
            EXPECT_EQ(b.m_sourceRect.x, 100);
            EXPECT_EQ(b.m_sourceRect.y, 100 * (g + 1));
            EXPECT_EQ(std::string(b.m_clickSound), "sse_062");
        }
        // Further item commands are nobody's: they add nothing and the script goes on.
        EXPECT_EQ(ButtonMenu::AddTextItem(e, 0, 0, 10, 10, "late,x"), 1u);
        EXPECT_EQ(MenuButtons(), static_cast<std::int32_t>(c.groups.size()));
    }
}

TEST_F(ButtonMenuTest, APickSetsItsMapByteAndJumpsToItsLabel) {
    Play(ThreeTextItems(1, 0, 1));
    Engine& e = *engine;
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_BUTTON_MENU);
    EXPECT_EQ(std::string(e.m_layers[0].m_entries[0][0].name), "bg_menu");
    EXPECT_TRUE(PageText().empty()) << "the script waits at the menu";
    const std::int32_t saved = static_cast<std::int32_t>(Menu().m_savedButtonCount);
    ClickAt(150, 325);
    EXPECT_EQ(e.m_vars.m_map[2], 0);
    EXPECT_EQ(e.m_vars.m_map[0], 1);
    EXPECT_TRUE(ReachPage("　三つ目"));
    EXPECT_EQ(Menu().m_state, PAGE_STATE_FREE);
    EXPECT_EQ(e.m_buttonList.InUse(), saved);
    // The menu picture stays the background.
    EXPECT_EQ(std::string(e.m_layers[0].m_entries[0][0].name), "bg_menu");
}

TEST(ButtonMenuGridTest, CellsGoRowByRowThenStayPastTheLast) {
    struct Case {
        const char* what;
        std::int16_t rows;
        std::vector<std::int16_t> cells;
        std::int16_t cellX, cellY, rowX, rowY;
        std::vector<ButtonMenuPlace> places;
    };
    const Case cases[] = {
        {"rows of 3 and 2",
         2,
         {3, 2},
         120,
         0,
         0,
         80,
         {{100, 50}, {220, 50}, {340, 50}, {100, 130}, {220, 130}, {340, 130}, {340, 130}}},
        {"no rows", 0, {}, 120, 0, 0, 80, {{100, 50}, {100, 50}}},
        {"slanted steps", 2, {1, 1}, 10, 5, -30, 40, {{100, 50}, {70, 90}, {80, 95}}},
        {"an empty row between", 3, {1, 0, 1}, 50, 0, 0, 60, {{100, 50}, {100, 170}, {150, 170}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonMenuGrid g;
        g.m_originX = 100;
        g.m_originY = 50;
        g.m_cellStepX = c.cellX;
        g.m_cellStepY = c.cellY;
        g.m_rowStepX = c.rowX;
        g.m_rowStepY = c.rowY;
        g.m_rowCount = c.rows;
        for (std::size_t i = 0; i < c.cells.size(); ++i) g.m_cellsPerRow[i] = c.cells[i];
        for (std::size_t k = 0; k < c.places.size(); ++k) {
            const ButtonMenuPlace p = ButtonMenu::NextCell(g, 0);
            EXPECT_EQ(p.x, c.places[k].x) << k;
            EXPECT_EQ(p.y, c.places[k].y) << k;
        }
        EXPECT_EQ(g.m_used, 0u) << "no pictures pending";
        ButtonMenu::NextCell(g, 1);
        EXPECT_EQ(g.m_used, 1u);
    }
}

// A grid record (item 0), cells, a cell not offered, two places, a place by hand and the
// indexes that name nothing; the item commands are counted whatever they do.
const char kGridScript[] =
    "16:40\n"
    "80:1 u8 0 u8 3 u8 0 u16 4 u16 0\n"
    "80:1 u8 0 u8 3 u8 0 u16 6 u16 2\n"
    "80:1 u8 0 u8 3 u8 0 u16 7 u16 21\n"
    "80:1 u8 0 u8 3 u8 0 u16 8 u16 3\n"
    "80:1 u8 0 u8 3 u8 0 u16 10 u16 0\n"
    "16:42 u16 0 u16 11 z\"bg_menu,menu_strip,menu_over\"\n"
    // record 1: origin (100, 50), cell step (120, 0), row step (0, 80), rows of 3 and 2
    "16:51 u16 0x1010 u16 1 i16 100 50 120 0 0 80 u16 2 u16 3 2\n"
    "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"c1,1\"\n"
    "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"c2,2\"\n"
    "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"c3,3\"\n"
    "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"c4,4\"\n"
    "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"five,5\"\n"
    // two places (500, 300) and (600, 400)
    "16:51 u16 0x30 u16 500 300 600 400 0 0 100 40 0 40 z\"two,6\"\n"
    "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"norecord,7\"\n"
    "16:51 u16 0x30 u16 500 300 600 400 0 0 100 40 0 40 z\"noplace,8\"\n"
    // an unknown sub-code is no item
    "16:51 u16 0x99 u16 1 2 3\n"
    "16:51 u16 0x10 u16 650 50 0 0 100 40 0 40 z\"byhand,9\"\n"
    "16:51 u16 0x1010 u16 0 i16 1 1 1 1 1 1 u16 1 u16 1\n"
    "0:0 z\"メニューの後\"\n"
    "*five\n0:0 z\"五つ目\"\n";

TEST_F(ButtonMenuTest, GridMenuPlacesItsOffersByMapRecordsAndPlaces) {
    Play(kGridScript);
    Engine& e = *engine;
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_BUTTON_MENU);
    EXPECT_EQ(Menu().m_state, PAGE_STATE_BUTTON_MENU);
    EXPECT_EQ(Menu().m_screenCounter, 0u);
    EXPECT_EQ(Menu().m_screenValues[1], 11u);
    EXPECT_TRUE(PageText().empty()) << "the complete menu waits";
    // The inert overlay first, then the items that became buttons.
    const struct {
        std::uint16_t group;
        std::int32_t x, y;
    } want[] = {{1, 100, 50}, {2, 220, 50}, {3, 340, 50}, {5, 100, 130}, {6, 600, 400}, {9, 650, 50}};
    ASSERT_EQ(MenuButtons(), 1 + static_cast<std::int32_t>(std::size(want)));
    const Button& overlay = MenuButton(0);
    EXPECT_EQ(overlay.m_kind, BUTTON_INERT);
    EXPECT_EQ(overlay.m_group, 2048);
    EXPECT_EQ(overlay.m_baseSlot, static_cast<std::uint32_t>(BUTTON_MENU_OVERLAY_SLOT));
    EXPECT_EQ(overlay.m_hitRect.width, 800);
    for (std::size_t k = 0; k < std::size(want); ++k) {
        SCOPED_TRACE(want[k].group);
        const Button& b = MenuButton(static_cast<int>(k) + 1);
        EXPECT_EQ(b.m_group, want[k].group);
        EXPECT_EQ(b.m_image.m_current.m_position[0], static_cast<float>(want[k].x));
        EXPECT_EQ(b.m_image.m_current.m_position[1], static_cast<float>(want[k].y));
        EXPECT_EQ(b.m_layout, STRIP_STEPS);
        EXPECT_EQ(b.m_stripStepY, 40);
        EXPECT_EQ(b.m_kind, SW_ONE_TEXT);
        EXPECT_EQ(b.m_id, UI_CODE_MENU_ITEM);
    }
    // Record 1 as defined; a record number 0 defines none but still sets its $map byte.
    const ButtonMenuGrid& g = e.m_buttonMenuGrids[0];
    EXPECT_EQ(g.m_rowCount, 2);
    EXPECT_EQ(g.m_cellsPerRow[1], 2);
    EXPECT_EQ(g.m_nextCell, 4);
    for (int r = 1; r < kButtonMenuGrids; ++r) EXPECT_EQ(e.m_buttonMenuGrids[r].m_rowCount, 0) << r;
    EXPECT_EQ(e.m_vars.m_map[10], 1);

    ClickAt(150, 150);
    EXPECT_EQ(e.m_vars.m_map[5], 0);
    EXPECT_TRUE(ReachPage("　五つ目"));
}

// Indexes from the data never reach past the records, their rows or $map.
TEST_F(ButtonMenuTest, RecordNumbersRowCountsAndItemsPastTheMapAreBounded) {
    Play("0:0 z\"前置き\"\n");
    Engine& e = *engine;
    auto define = [&](std::vector<std::uint16_t> data) {
        std::vector<std::uint8_t> bytes;
        for (std::uint16_t v : data) {
            bytes.push_back(static_cast<std::uint8_t>(v));
            bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        return ButtonMenu::DefineItem(e, BUTTON_MENU_DEFINE_GRID, bytes.data(), bytes.size());
    };
    const struct {
        std::uint16_t number, rows;
        int record;  // the record defined, -1 none
        std::int16_t storedRows;
    } cases[] = {
        {20, 3, 19, 3},     {1, 12, 0, 10},  // more rows than a record holds are cut
        {2, 0xFFFF, 1, 0},                   // a negative count is none
        {0, 2, -1, 0},                       // no record 0
        {21, 2, -1, 0},                      // nor 21
        {0xFFFF, 2, -1, 0},                  // nor any above
    };
    ButtonMenu::OpenGrid(e, 100, "-", "menu_strip", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        std::vector<std::uint16_t> data = {c.number, 10, 20, 30, 0, 0, 40, c.rows};
        for (int i = 0; i < 12; ++i) data.push_back(static_cast<std::uint16_t>(i + 1));
        EXPECT_EQ(define(data), 1u);
        if (c.record < 0) continue;
        const ButtonMenuGrid& g = e.m_buttonMenuGrids[c.record];
        EXPECT_EQ(g.m_rowCount, c.storedRows);
        EXPECT_EQ(g.m_originX, 10);
        for (int i = 0; i < kButtonMenuGridRows; ++i)
            EXPECT_EQ(g.m_cellsPerRow[i], i < c.storedRows ? i + 1 : 0) << i;
    }
    // A record number alone: the rest of the data reads as 0.
    EXPECT_EQ(define({3}), 1u);
    EXPECT_EQ(e.m_buttonMenuGrids[2].m_rowCount, 0);

    // Items past the hundredth have no $map byte: counted, never offered, nothing written.
    TearDown();
    SetUp();
    Play("0:0 z\"前置き\"\n");
    Engine& f = *engine;
    f.m_vars.ClearBanks(1);
    ButtonMenu::Open(f, 102, "-", "bg_menu", "bg_menu_hi", "bg_menu_hi", 0);
    std::uint32_t last = 1;
    for (int i = 0; i < 102; ++i) last = ButtonMenu::AddTextItem(f, 0, 0, 8, 8, "x,y");
    EXPECT_EQ(last, 0u) << "the menu is complete";
    EXPECT_EQ(MenuButtons(), 100);
    EXPECT_EQ(MenuButton(99).m_group, 99);
}

// Record 1 lays its picture (a half-transparent red square at 200, 100) over the
// background once the menu is complete; record 2 took no cell, record 3's picture is
// missing. The background's name stays.
TEST_F(ButtonMenuTest, GridPicturesOfTheRecordsUsedAreBlendedOntoTheBackground) {
    WritePicture("chr/grid_red.grp", 400, 300, [](std::uint32_t x, std::uint32_t y) {
        return x >= 200 && x < 300 && y >= 100 && y < 200 ? 0x80FF0000u : 0u;
    });
    WriteGrp("chr/grid_green.grp", 800, 600, 0xFF00FF00u);
    Play(
        "16:40\n"
        "80:1 u8 0 u8 3 u8 0 u16 4 u16 3\n"
        "16:42 u16 0 u16 5 z\"bg_menu,menu_strip,\"\n"
        "16:51 u16 0x1011 u16 1 i16 100 50 120 0 0 80 u16 1 u16 3 @38 z\"grid_red\"\n"
        "16:51 u16 0x1011 u16 2 i16 0 0 0 0 0 0 u16 1 u16 1 @38 z\"grid_green\"\n"
        "16:51 u16 0x1011 u16 3 i16 0 0 0 0 0 0 u16 1 u16 1 @38 z\"missing\"\n"
        "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"a,A\"\n"
        "16:51 u16 0x20 u16 0 0 100 40 0 40 z\"b,B\"\n"
        "0:0 z\"後\"\n");
    Engine& e = *engine;
    ASSERT_EQ(Menu().m_state, PAGE_STATE_BUTTON_MENU);
    EXPECT_EQ(e.m_gridPicturesPending, 0u);
    EXPECT_EQ(e.m_buttonMenuGrids[0].m_used, 1u);
    EXPECT_EQ(e.m_buttonMenuGrids[1].m_used, 0u);
    EXPECT_EQ(e.m_buttonMenuGrids[2].m_used, 1u);
    Texture& bg = e.m_graphics.m_imageSlots[0];
    LockedRect r;
    ASSERT_EQ(bg.Lock(&r), 1);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = r.bits + y * r.pitch + x * 4;
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    // Red 0xFF over 0x20 at alpha 0x80: 0x20 + (0xDF x 128) / 256; green and blue halve.
    EXPECT_EQ(at(250, 150), 0x8F1820u);
    EXPECT_EQ(at(150, 150), kMenuColour & 0xFFFFFF) << "transparent parts leave the background";
    EXPECT_EQ(at(600, 400), kMenuColour & 0xFFFFFF) << "the unused record's picture is not laid";
    bg.Unlock();
    EXPECT_EQ(std::string(e.m_layers[0].m_entries[0][0].name), "bg_menu");
}

// Right clicks, clicks beside the items and the bar's buttons that keep the menu are no
// choice: the menu stays and the script waits, until an item is picked.
TEST_F(ButtonMenuTest, OnlyAPickEndsTheMenu) {
    Play(
        "80:1 u8 0 u8 5 u8 0 u16 104 u16 1\n"
        "16:40\n"
        "16:42 u16 0 u16 2 z\"bg_menu,menu_strip,menu_over\"\n"
        "16:51 u16 0x10 u16 100 100 0 0 100 40 0 40 z\"first,1\"\n"
        "16:51 u16 0x10 u16 100 200 0 0 100 40 0 40 z\"second,2\"\n"
        "0:0 z\"メニューの後\"\n"
        "*second\n0:0 z\"二つ目\"\n",
        kBottomBar);
    Engine& e = *engine;
    ASSERT_EQ(Menu().m_state, PAGE_STATE_BUTTON_MENU);
    ASSERT_EQ(Menu().m_modeMenu.m_shown, 1u);
    const ModeMenu& bar = Menu().m_modeMenu;
    const struct {
        const char* what;
        int x, y;  // -1: a right click
        std::uint32_t pressed;
    } actions[] = {
        {"right click", -1, -1, 0},
        {"beside the items", 600, 300, 0},
        {"on the overlay's band", 400, 520, 0},
        {"hide the window", 20, 575, 1},
        {"auto", 70, 575, 1},
        {"quick save", 120, 575, 1},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.what);
        if (a.x < 0)
            RightClick();
        else
            EXPECT_EQ(PressAt(a.x, a.y), a.pressed);
        Frames(3);
        EXPECT_EQ(Menu().m_state, PAGE_STATE_BUTTON_MENU);
        EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_BUTTON_MENU);
        EXPECT_EQ(MenuButtons(), 3);
        EXPECT_TRUE(PageText().empty()) << "the script must not go past the menu";
    }
    EXPECT_EQ(bar.m_shown, 1u);
    EXPECT_EQ(e.m_textBox.m_autoMode, 1u) << "the bar's auto button acted";
    // The quick save ran while the menu stayed.
    EXPECT_EQ(SaveData::SlotExists(e, SAVE_SLOT_QUICK), 1u);
    EXPECT_EQ(e.m_pages[MESSAGE_PAGE].m_state, e.m_pages[MESSAGE_PAGE].m_quickSaveState);

    e.m_textBox.m_autoMode = 0;
    PointAt(0, 0);
    ClickAt(150, 220);
    EXPECT_TRUE(ReachPage("　二つ目"));
    EXPECT_EQ(Menu().m_modeMenu.m_shown, 0u);
}

// The game saved from the bar while the menu waits restarts at the menu command, so a
// load builds the menu again.
TEST_F(ButtonMenuTest, AQuickLoadFromTheBarBuildsTheMenuAgain) {
    Play(
        "0:0 z\"前置き\"\n"
        "16:40\n"
        "16:42 u16 0 u16 2 z\"bg_menu,menu_strip,menu_over\"\n"
        "16:51 u16 0x10 u16 100 100 0 0 100 40 0 40 z\"first,1\"\n"
        "16:51 u16 0x10 u16 100 200 0 0 100 40 0 40 z\"second,2\"\n"
        "*first\n0:0 z\"一つ目\"\n"
        "*second\n0:0 z\"二つ目\"\n",
        kBottomBar);
    Engine& e = *engine;
    for (int i = 0; i < 4 && e.m_uiSubMode != UI_SUBMODE_BUTTON_MENU; ++i) ClickOn();
    Frames(3);
    ASSERT_EQ(Menu().m_state, PAGE_STATE_BUTTON_MENU);
    EXPECT_EQ(PressAt(120, 575), 1u);
    ASSERT_EQ(SaveData::SlotExists(e, SAVE_SLOT_QUICK), 1u);
    EXPECT_EQ(Menu().m_state, PAGE_STATE_BUTTON_MENU);
    e.m_vars.m_map[0] = 0;  // the load brings the saved $map back
    EXPECT_EQ(PressAt(170, 575), 1u);
    // The script goes on once the load's transition has ended.
    for (int i = 0; i < 300 && e.m_uiSubMode != UI_SUBMODE_BUTTON_MENU; ++i) Frame();
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_BUTTON_MENU);
    EXPECT_EQ(Menu().m_state, PAGE_STATE_BUTTON_MENU);
    EXPECT_EQ(MenuButtons(), 3);
    EXPECT_EQ(e.m_vars.m_map[0], 1);
    PointAt(0, 0);
    ClickAt(150, 120);
    EXPECT_TRUE(ReachPage("　一つ目"));
}

// A menu opened while another still waits for its items replaces it and closes back to
// what was there before both.
TEST_F(ButtonMenuTest, AMenuOpenedOverAnUnfinishedOneReplacesIt) {
    Play("0:0 z\"前置き\"\n");
    Engine& e = *engine;
    e.m_vars.ClearBanks(1);
    const std::int32_t before = e.m_buttonList.InUse();
    ButtonMenu::Open(e, 3, "-", "bg_menu", "bg_menu_hi", "bg_menu_hi", 0);
    EXPECT_EQ(ButtonMenu::AddTextItem(e, 0, 0, 50, 50, "a,A"), 1u);
    ButtonMenu::Open(e, 1, "-", "bg_menu", "bg_menu_hi", "bg_menu_hi", 0);
    EXPECT_EQ(Menu().m_savedUiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(Menu().m_savedButtonCount, static_cast<std::uint32_t>(before));
    EXPECT_EQ(ButtonMenu::AddTextItem(e, 0, 0, 50, 50, "b,B"), 0u);
    ASSERT_EQ(MenuButtons(), 1);
    EXPECT_EQ(std::string(MenuButton(0).m_text), "b,B");
    SystemScreen::Close(e, &Menu());
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(e.m_buttonList.InUse(), before);
}

// The picture menu of 16:41 and the grid menu carry the bar; 16:91 does not.
TEST_F(ButtonMenuTest, TheModeMenuComesWith1641AndTheGridMenu) {
    const struct {
        const char* open;
        std::uint32_t bar;
    } cases[] = {
        {"16:41 u16 0 u16 1 z\"bg_menu,bg_menu_hi\"", 1},
        {"16:91 u16 0 u16 1 z\"bg_menu,bg_menu_hi\"", 0},
        {"16:42 u16 0 u16 1 z\"bg_menu,menu_strip,\"", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        TearDown();
        SetUp();
        Play(std::string("16:40\n") + c.open + "\n16:50 i16 0 0 50 50 z\"a,A\"\n0:0 z\"後\"\n", kBottomBar);
        ASSERT_EQ(Menu().m_state, PAGE_STATE_BUTTON_MENU);
        EXPECT_EQ(Menu().m_modeMenu.m_shown, c.bar);
        // The items' range starts after the bar's buttons.
        EXPECT_EQ(Menu().m_firstRange.first,
                  Menu().m_modeMenu.m_shown ? Menu().m_modeMenu.m_buttonEnd : Menu().m_savedButtonCount);
    }
}

}  // namespace
