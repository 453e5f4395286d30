#include "screens/save_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/text_field.h"
#include "scenario/save/save_data.h"
#include "scenario/save/save_format.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "tests/common/test_support.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace testing_support;

// The first bytes of a slot file: the date, then the two strings.
std::vector<std::uint8_t> Header(const std::string& s0, const std::string& s1, std::size_t size = 756) {
    std::vector<std::uint8_t> h(size < 144 ? 144 : size, 0);
    const std::uint16_t date[8] = {2026, 3, 4, 9, 7, 5, 0, 0};
    for (int i = 0; i < 8; ++i) {
        h[2 * i] = static_cast<std::uint8_t>(date[i]);
        h[2 * i + 1] = static_cast<std::uint8_t>(date[i] >> 8);
    }
    std::memcpy(&h[16], s0.data(), s0.size() < 64 ? s0.size() : 64);
    std::memcpy(&h[80], s1.data(), s1.size() < 64 ? s1.size() : 64);
    h.resize(size);
    return h;
}

struct CaptionCase {
    const char* what;
    int style;
    bool save;
    bool file;
    std::vector<std::string> lines;
};

// Both screens' captions in both styles, with and without a file.
TEST(SlotCaptionTest, CaptionsOfBothScreensAndStyles) {
    const CaptionCase cases[] = {
        {"load, one line", 0, false, true, {"No.013 : 2026/ 3/ 9  7:05 庭にて夕方"}},
        {"save, one line", 0, true, true, {"No.013 : 2026: 3: 9  7:05 庭にて夕方"}},
        {"three lines", 1, false, true, {"No.013", " 2026/ 3/ 9  7:05", " 庭にて夕方"}},
        {"missing, one line", 0, true, false, {"No.013 : ----:--:-- --:--"}},
        {"missing, load", 0, false, false, {"No.013 : ----:--:-- --:--"}},
        {"missing, three lines", 1, false, false, {"No.013", " ----/--/-- --:--", "  "}},
    };
    const std::vector<std::uint8_t> h = Header(Sjis("庭にて"), Sjis("夕方"));
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        SlotCaption caption;
        EXPECT_EQ(FormatSlotCaption(13, c.style, c.save, c.file ? h.data() : nullptr, h.size(), &caption),
                  c.file ? 1u : 0u);
        ASSERT_EQ(caption.count, static_cast<int>(c.lines.size()));
        for (int i = 0; i < caption.count; ++i)
            EXPECT_EQ(std::string(caption.lines[i]), Sjis(c.lines[i].c_str()));
    }
}

// Strings that fill their field without a terminator are cut at 63 bytes; a row never
// runs past 100 bytes nor ends inside a two-byte character; a header cut before its
// strings captions the slot as missing.
TEST(SlotCaptionTest, DamagedAndLongHeadersCaptionSafely) {
    const std::string full(64, 'A');
    const std::string wide = Sjis("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> header;
    } cases[] = {
        {"unterminated", Header(full, full)},
        {"100 bytes",
         [] {
             // Both strings run on into the bytes after them.
             std::vector<std::uint8_t> h = Header("", "");
             for (std::size_t i = 16; i < 116; ++i) h[i] = 'B';
             return h;
         }()},
        {"two-byte text", Header(wide, wide)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int style : {0, 1}) {
            SlotCaption caption;
            ASSERT_EQ(FormatSlotCaption(7, style, false, c.header.data(), c.header.size(), &caption), 1u);
            for (int i = 0; i < caption.count; ++i) {
                const std::size_t n = strnlen(caption.lines[i], kCaptionRowSize);
                ASSERT_LT(n, static_cast<std::size_t>(kCaptionRowSize));
                std::size_t k = 0;
                while (k < n) k += IsSjisLeadByte(static_cast<unsigned char>(caption.lines[i][k])) ? 2 : 1;
                EXPECT_EQ(k, n) << "ends on a whole character";
            }
            // " " and 63 bytes of each string, cut to the row.
            if (style == 1 && std::string(c.what) == "unterminated") {
                EXPECT_EQ(std::string(caption.lines[2]), " " + std::string(63, 'A') + std::string(35, 'A'));
            }
        }
    }
    for (std::size_t size : {0u, 16u, 143u}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> h = Header("a", "b", size);
        SlotCaption caption;
        EXPECT_EQ(FormatSlotCaption(7, 0, false, h.data(), h.size(), &caption), 0u);
        EXPECT_STREQ(caption.lines[0], "No.007 : ----:--:-- --:--");
    }
}

// Cells of a grid: at most its number of buttons, its buttons per row and its row limit;
// a row limit of 0 (or below) gives no rows at all.
TEST(GridCellsTest, NumberPerRowAndRowLimitBoundTheCells) {
    const struct {
        std::int32_t count, perRow, rows;
        int cells;
    } cases[] = {
        {6, 2, 3, 6},  {6, 2, 2, 4}, {5, 2, 3, 5}, {6, 2, 9, 6},  {6, 2, 0, 0},
        {6, 2, -1, 0}, {6, 0, 3, 0}, {0, 2, 3, 0}, {-6, 2, 3, 0}, {500, 1, 500, kMaxButtons},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.perRow) + " " + std::to_string(c.rows));
        const std::int32_t grid[GRID_FIELDS] = {10, 20, 0, 0, 40, 30, c.count, c.perRow, c.rows,
                                                50, 0,  0, 0, 0,  35, 0,       0};
        std::vector<GridCell> cells(kMaxButtons);
        ASSERT_EQ(GridCells(grid, cells.data(), kMaxButtons), c.cells);
        if (c.cells > 2 && c.perRow == 2) {
            EXPECT_EQ(cells[1].x, 60);
            EXPECT_EQ(cells[2].y, 55) << "the second row";
        }
    }
}

// Pages and slots per page as a section asks for them, kept so that neither a slot of the
// list nor one of the auto-save ring's page after it lies above 997, the last before
// the temporary slot.
TEST(SlotListBoundsTest, NoListOrRingSlotLiesAboveTheLastListSlot) {
    const struct {
        std::int32_t pages, perPage;
        std::int32_t wantPages;
        std::uint32_t wantPerPage;
    } cases[] = {
        {3, 6, 3, 6},
        {165, 6, 165, 6},
        {166, 6, 165, 6},
        {200, 6, 165, 6},
        {1, 999, 0, 997},
        {2, 498, 1, 498},
        {-3, 6, 0, 6},
        {3, -6, 3, 0},
        {2000000000, 1, 996, 1},
        {2000000000, 2000000000, 0, 997},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " x " + std::to_string(c.perPage));
        const SlotListSize size = BoundSlotList(c.pages, c.perPage);
        EXPECT_EQ(size.pages, c.wantPages);
        EXPECT_EQ(size.perPage, c.wantPerPage);
        EXPECT_LE((static_cast<std::uint32_t>(size.pages) + 1) * size.perPage, kLastListSlot);
    }
}

// Six slots on a page (two per row, three rows), three pages, the auto page after them
// and a delete toggle; thumbnails on, one-line captions.
const char kSlotSections[] =
    "[SAVE]\r\n"
    "SAVE_TYPE=100\r\n"
    "SAVE_PAGE_MAX=3\r\n"
    "SAVE_COUNT_MAX=6\r\n"
    "SAVE_BASE_POS=100,100,0,0,200,60,6,2,3,300,0,0,0,0,80,0,0\r\n"
    "SAVE_B_TEXT_POS=10,5,16,8\r\n"
    "SAVE_B_THUM_POS=100,0\r\n"
    "SAVE_B_NEW_POS=0,0,0,0,20,10\r\n"
    "SAVE_PAGE_POS=100,20,0,0,40,20,3,3,1,50,0,0,0,0,0,0,0\r\n"
    "SAVE_AUTO_POS=260,20,0,0,40,20\r\n"
    "SAVE_DEL_POS=700,20,0,0,40,20\r\n"
    "[LOAD]\r\n"
    "LOAD_TYPE=100\r\n"
    "LOAD_PAGE_MAX=3\r\n"
    "LOAD_COUNT_MAX=6\r\n"
    "LOAD_BASE_POS=100,100,0,0,200,60,6,2,3,300,0,0,0,0,80,0,0\r\n"
    "LOAD_B_TEXT_POS=10,5,16,18\r\n"
    "LOAD_B_THUM_POS=100,0\r\n"
    "LOAD_B_NEW_POS=0,0,0,0,20,10\r\n"
    "LOAD_PAGE_POS=100,20,0,0,40,20,3,3,1,50,0,0,0,0,0,0,0\r\n"
    "LOAD_AUTO_POS=260,20,0,0,40,20\r\n"
    "LOAD_DEL_POS=700,20,0,0,40,20\r\n";

constexpr char kTwoPages[] =
    "0:0 z\"最初のページです。\"\n"
    "0:0 z\"二ページ目\"\n";

class SlotScreenTest : public ScreenFixture {
protected:
    void StartGame(const char* sections = kSlotSections) {
        for (const char* s : {"save", "load"}) {
            WriteGrp(std::string("system/sys_") + s + "_base.grp", 800, 600);
            WriteGrp(std::string("system/sys_") + s + "_button.grp", 200, 180);
        }
        WriteBoxPictures({CONFIRM_OVERWRITE, CONFIRM_LOAD, CONFIRM_DELETE});
        Start(kTwoPages, (std::string(kScreenTestSystem) + sections + "[END]\r\n").c_str());
        Frames(10);
        ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    }
    // The groups' slots of the slot buttons shown.
    std::vector<std::uint32_t> SlotsShown(bool saving) {
        Engine& e = *engine;
        const SlotLayout& l = saving ? e.m_saveLayout : e.m_loadLayout;
        std::vector<std::uint32_t> slots;
        const SystemScreen& p = e.m_pages[saving ? SAVE_PAGE : LOAD_PAGE];
        for (std::uint32_t i = l.m_firstSlotButton; i < p.m_firstRange.end; ++i) {
            const Button& b = e.m_buttonList.m_buttons[i];
            if (saving)
                SaveScreen::SelectSlot(e, b.m_group);
            else
                LoadScreen::SelectSlot(e, b.m_group);
            slots.push_back(l.m_selectedSlot);
        }
        return slots;
    }
    const Button& SlotButton(bool saving, int k) {
        const SlotLayout& l = saving ? engine->m_saveLayout : engine->m_loadLayout;
        return engine->m_buttonList.m_buttons[l.m_firstSlotButton + static_cast<std::uint32_t>(k)];
    }
    std::uint8_t MaxAlpha(Texture& t, int x, int y, int w, int h) {
        std::unique_ptr<std::uint8_t[]> px;
        if (!t.CopyPixels(&px)) return 0;
        std::uint8_t a = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const std::uint8_t v = px[(static_cast<std::size_t>(j) * t.m_imageWidth + i) * 4 + 3];
                if (v > a) a = v;
            }
        return a;
    }
};

// Slot numbers by page, the auto page after the last one, the wheel's wrap and the
// page shown last coming back with the next opening.
TEST_F(SlotScreenTest, PagesHoldTheirSlotsAndTheWheelWraps) {
    StartGame();
    Engine& e = *engine;
    EXPECT_EQ(e.m_saveSlots.m_autoBase, 18u);
    // A file shorter than its header is captioned as missing and cannot be loaded.
    char path[512];
    SaveData::SlotPath(e, 3, path, sizeof path);
    Write(path, std::string(100, 'x'));
    ASSERT_EQ(LoadScreen::Open(e, 0), 1u);
    SystemScreen& p = e.m_pages[LOAD_PAGE];
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_LOAD);
    EXPECT_EQ(p.PageCount(), 4);
    EXPECT_EQ(SlotsShown(false), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(SlotButton(false, 1).m_image.m_current.m_position[0], 400.0f);
    EXPECT_EQ(SlotButton(false, 2).m_image.m_current.m_position[1], 180.0f);
    EXPECT_EQ(SlotButton(false, 0).m_kind, BUTTON_INERT) << "a missing file cannot be loaded";
    EXPECT_EQ(SlotButton(false, 2).m_kind, BUTTON_INERT) << "nor a short one";
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    ClickAt(210, 30);  // the third page button
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_EQ(p.m_page, 2);
    EXPECT_EQ(SlotsShown(false), (std::vector<std::uint32_t>{13, 14, 15, 16, 17, 18}));
    TurnWheel(true);
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_EQ(p.m_page, 3);
    EXPECT_EQ(SlotsShown(false), (std::vector<std::uint32_t>{19, 20, 21, 22, 23, 24})) << "the auto ring";
    TurnWheel(true);
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_EQ(p.m_page, 0);
    TurnWheel(false);
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_EQ(p.m_page, 3);
    RightClick();
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_FREE));
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    ASSERT_EQ(SaveScreen::Open(e, 0), 1u);
    EXPECT_EQ(e.m_pages[SAVE_PAGE].m_page, 3) << "both screens share the page shown last";
}

// Saving through the save screen, then loading the slot through the load screen: the
// caption and the thumbnail of the written slot, the badge, and the scene of the save.
TEST_F(SlotScreenTest, SaveThenLoadThroughTheScreens) {
    StartGame();
    Engine& e = *engine;
    const std::string first = e.m_textBox.m_page.m_text[0];
    ASSERT_EQ(SaveScreen::Open(e, 0), 1u);
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    SystemScreen& save = e.m_pages[SAVE_PAGE];
    EXPECT_EQ(save.m_secondRange.end, 0u) << "no badge before a save";
    Texture& thumbnails = e.m_graphics.m_imageSlots[2139];
    EXPECT_EQ(MaxAlpha(thumbnails, 500, 100, 96, 72), 0);
    ClickAt(450, 120);  // slot 2
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    ASSERT_TRUE(SaveData::SlotExists(e, 2));
    EXPECT_EQ(e.m_saveSlots.m_lastSaved, 2u);
    EXPECT_EQ(MaxAlpha(thumbnails, 500, 100, 96, 72), 255) << "the new thumbnail";
    EXPECT_EQ(MaxAlpha(thumbnails, 200, 100, 96, 72), 0);
    ASSERT_NE(save.m_secondRange.end, 0u);
    EXPECT_EQ(e.m_buttonList.m_buttons[save.m_secondRange.first].m_image.m_current.m_position[0],
              300.0f + 100.0f);
    EXPECT_GT(MaxAlpha(e.m_graphics.m_textSlots[10], 310, 105, 180, 16), 0) << "the caption";

    // Overwriting without the question when $sys[120] is 0.
    e.m_vars.m_sys[120] = 0;
    ClickAt(450, 120);
    Frame();
    EXPECT_FALSE(e.m_confirmBox.m_open);
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    RightClick();
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_FREE));

    // The page goes on uncovering where it stopped; once it is whole, one click turns it.
    ASSERT_TRUE(FramesUntil(MESSAGE_PAGE, PAGE_STATE_COMPLETE, 400));
    ClickAt(400, 500);
    Frames(5);
    ASSERT_NE(std::string(e.m_textBox.m_page.m_text[0]), first);
    e.m_vars.m_sys[121] = 0;
    ASSERT_EQ(LoadScreen::Open(e, 0), 1u);
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_EQ(SlotButton(false, 1).m_kind, SW_ONE);
    EXPECT_EQ(SlotButton(false, 0).m_kind, BUTTON_INERT);
    EXPECT_GT(MaxAlpha(e.m_graphics.m_textSlots[15], 310, 105, 180, 16), 0);
    EXPECT_EQ(MaxAlpha(thumbnails, 500, 100, 96, 72), 255);
    ClickAt(450, 120);
    Frames(8);
    EXPECT_EQ(e.m_pages[LOAD_PAGE].m_state, PAGE_STATE_FREE);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(std::string(e.m_textBox.m_page.m_text[0]), first) << "the scene of the save";
}

// The NEW mark stands on the last saved slot only while that slot's file is there: not
// after the file is removed behind the game's back, nor after the save folder is emptied
// while the game runs, on either list.
TEST_F(SlotScreenTest, TheNewMarkNeverMarksAnEmptySlot) {
    StartGame();
    Engine& e = *engine;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool marked;
    } cases[] = {
        {"the file is there", [] {}, true},
        {"the file was removed",
         [&] {
             char path[512];
             SaveData::SlotPath(e, 2, path, sizeof path);
             ASSERT_TRUE(std::filesystem::remove(Game(path)));
         },
         false},
        {"the folder was emptied",
         [&] {
             for (const auto& f : std::filesystem::directory_iterator(Game(e.m_locator.m_saveFolder)))
                 std::filesystem::remove(f.path());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SaveData::Write(e, 2), 1u);
        ASSERT_EQ(e.m_saveSlots.m_lastSaved, 2u);
        c.arrange();
        for (bool saving : {true, false}) {
            SCOPED_TRACE(saving ? "save list" : "load list");
            const int page = saving ? SAVE_PAGE : LOAD_PAGE;
            ASSERT_EQ(saving ? SaveScreen::Open(e, 0) : LoadScreen::Open(e, 0), 1u);
            ASSERT_TRUE(FramesUntil(page, PAGE_STATE_SLOTS_IDLE));
            const SystemScreen& p = e.m_pages[page];
            EXPECT_EQ(p.m_secondRange.end != 0, c.marked);
            if (c.marked) {
                EXPECT_EQ(e.m_buttonList.m_buttons[p.m_secondRange.first].m_group, 2u);
            }
            RightClick();
            ASSERT_TRUE(FramesUntil(page, PAGE_STATE_FREE));
        }
    }
}

// Delete mode asks each time: "no" keeps the file, "yes" deletes it and the list
// shows the slot empty; a missing file is not asked about.
TEST_F(SlotScreenTest, DeleteModeAsksAndNoKeepsTheFile) {
    StartGame();
    Engine& e = *engine;
    ASSERT_EQ(SaveData::Write(e, 1), 1u);
    ASSERT_EQ(LoadScreen::Open(e, 0), 1u);
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    ClickAt(710, 30);  // the delete toggle
    Frames(2);
    ASSERT_EQ(e.m_loadLayout.m_deleteMode, 1u);
    ClickAt(450, 120);  // slot 2: no file
    Frames(2);
    EXPECT_FALSE(e.m_confirmBox.m_open);
    ClickAt(150, 120);
    Frames(2);
    ASSERT_TRUE(e.m_confirmBox.m_open);
    ClickAt(kNoX, kButtonY);
    Frames(4);
    EXPECT_FALSE(e.m_confirmBox.m_open);
    EXPECT_TRUE(SaveData::SlotExists(e, 1));
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    ClickAt(150, 120);
    Frames(2);
    ASSERT_TRUE(e.m_confirmBox.m_open);
    ClickAt(kYesX, kButtonY);
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_FALSE(SaveData::SlotExists(e, 1));
    EXPECT_EQ(SlotButton(false, 0).m_kind, BUTTON_INERT);
}

// The auto-save page shows the ring's slots on both screens, but only the load screen
// takes a click there: a save into the ring would be overwritten by the next auto-save.
TEST_F(SlotScreenTest, TheAutoPageTakesNoManualSave) {
    StartGame();
    Engine& e = *engine;
    ASSERT_EQ(SaveData::AutoSave(e, 0), 1u);
    ASSERT_TRUE(SaveData::SlotExists(e, 19));
    char path[512];
    SaveData::SlotPath(e, 19, path, sizeof path);
    const auto contents = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string autoSaved = contents();
    e.m_vars.m_sys[120] = 0;  // no question before an overwrite
    ASSERT_EQ(SaveScreen::Open(e, 0), 1u);
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(SlotButton(true, k).m_kind, SW_ONE) << "page 1, slot " << k + 1;
    ClickAt(270, 30);  // the auto page
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    ASSERT_EQ(SlotsShown(true), (std::vector<std::uint32_t>{19, 20, 21, 22, 23, 24}));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(SlotButton(true, k).m_kind, BUTTON_INERT) << "auto slot " << k + 19;
    EXPECT_GT(MaxAlpha(e.m_graphics.m_textSlots[10], 110, 105, 180, 16), 0) << "its caption shows";
    ClickAt(150, 120);  // slot 19
    ClickAt(450, 120);  // slot 20: empty
    Frames(4);
    EXPECT_EQ(contents(), autoSaved);
    EXPECT_FALSE(SaveData::SlotExists(e, 20));
    RightClick();
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_FREE));

    ASSERT_EQ(LoadScreen::Open(e, 0), 1u);
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    ASSERT_EQ(e.m_pages[LOAD_PAGE].m_page, 3);
    EXPECT_EQ(SlotButton(false, 0).m_kind, SW_ONE) << "the auto-save loads";
    EXPECT_EQ(SlotButton(false, 1).m_kind, BUTTON_INERT);
}

// A save list of 200 pages of six and a load list of 500 pages of four whose grid holds
// ten buttons: their pages stop where they and the ring after them reach 997, so neither
// the temporary slot 998 nor the quick save 999 is ever an ordinary slot, and the save
// screen's auto page shows the ring that follows its last page.
const char kLargeSlotSections[] =
    "[SAVE]\r\n"
    "SAVE_TYPE=0\r\n"
    "SAVE_PAGE_MAX=200\r\n"
    "SAVE_COUNT_MAX=6\r\n"
    "SAVE_BASE_POS=100,100,0,0,200,60,6,2,3,300,0,0,0,0,80,0,0\r\n"
    "SAVE_B_TEXT_POS=10,5,16,8\r\n"
    "SAVE_AUTO_POS=260,20,0,0,40,20\r\n"
    "[LOAD]\r\n"
    "LOAD_TYPE=0\r\n"
    "LOAD_PAGE_MAX=500\r\n"
    "LOAD_COUNT_MAX=4\r\n"
    "LOAD_BASE_POS=100,100,0,0,200,60,10,2,5,300,0,0,0,0,80,0,0\r\n"
    "LOAD_B_TEXT_POS=10,5,16,8\r\n";

TEST_F(SlotScreenTest, LargeListsStopBelowTheTemporaryAndQuickSlots) {
    StartGame(kLargeSlotSections);
    Engine& e = *engine;
    EXPECT_EQ(e.m_saveSlots.m_autoBase, 990u);
    EXPECT_EQ(e.m_saveSlots.m_autoCount, 6u);
    ASSERT_EQ(SaveScreen::Open(e, 0), 1u);
    SystemScreen& save = e.m_pages[SAVE_PAGE];
    EXPECT_EQ(save.PageCount(), 166) << "165 pages and the auto page";
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    TurnWheel(false);
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_EQ(save.m_page, 165);
    EXPECT_EQ(SlotsShown(true), (std::vector<std::uint32_t>{991, 992, 993, 994, 995, 996})) << "the ring";
    TurnWheel(false);
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_EQ(SlotsShown(true), (std::vector<std::uint32_t>{985, 986, 987, 988, 989, 990}));
    RightClick();
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_FREE));

    e.m_saveSlots.m_listPage = 0;
    ASSERT_EQ(LoadScreen::Open(e, 0), 1u);
    SystemScreen& load = e.m_pages[LOAD_PAGE];
    EXPECT_EQ(load.PageCount(), 248);
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    TurnWheel(false);
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_EQ(load.m_page, 247);
    EXPECT_EQ(SlotsShown(false), (std::vector<std::uint32_t>{989, 990, 991, 992, 993, 994, 995, 996, 997}))
        << "the grid's ten buttons stop at the last list slot";
}

}  // namespace
