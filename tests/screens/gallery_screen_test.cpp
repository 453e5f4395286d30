#include "screens/gallery_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/text_field.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "scenario/script/script_interpreter.h"
#include "tests/common/test_support.h"
#include "tests/screens/screen_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace {

using namespace testing_support;

// Digits 10 x 16 from "sys_number", the percentage at (600, 20); the count 4 pixels
// inside an item's corner; a scene's description at the foot.
const char kViewSection[] =
    "[VIEW]\r\n"
    "VIEW_NUMBER_SIZE=10,16\r\n"
    "VIEW_CG_PERCENT=1,600,20\r\n"
    "VIEW_GRAPHIC_COUNT=1,4,4,16,0xFFFFFF\r\n"
    "VIEW_SCENE_TEXT=50,550,18,0x00FF00\r\n";

// Three of the five CGs are seen in every test: 60 %.
const char kNames[] =
    "[HCG]\r\ncg_a\r\ncg_b\r\ncg_c\r\ncg_d\r\ncg_big\r\n"
    "[HSC]\r\nscene1\r\nscene2\r\n[END]\r\n";

constexpr std::uint32_t kBackground = 0x202020, kLocked = 0xFF0000, kPartial = 0x00FF00;
constexpr std::uint32_t kCgA = 0x0000AA, kCgC = 0x00AA00, kCgBig = 0xAA00AA;

std::uint32_t DigitColour(int d) { return static_cast<std::uint32_t>(d * 25) << 16 | 0x8040; }

class GalleryTest : public ScreenFixture {
protected:
    void WritePictures() {
        WriteGrp("grp/gal_bg.grp", 800, 600, 0xFF000000u | kBackground);
        for (const char* name : {"gal_normal", "gal_hover", "gal_pressed"})
            WriteGrp(std::string("grp/") + name + ".grp", 800, 600, 0xFF404040u);
        WriteGrp("chr/gal_locked.grp", 120, 60, 0xFF000000u | kLocked);
        WriteGrp("chr/gal_partial.grp", 120, 60, 0xFF000000u | kPartial);
        WriteGrp("grp/cg_a.grp", 800, 600, 0xFF000000u | kCgA);
        WriteGrp("grp/cg_c.grp", 800, 600, 0xFF000000u | kCgC);
        WriteGrp("grp/cg_big.grp", 1600, 1200, 0xFF000000u | kCgBig);
        grptool::Picture strip;
        strip.width = 100;
        strip.height = 16;
        strip.pixels.resize(100 * 16);
        for (std::uint32_t y = 0; y < 16; ++y)
            for (std::uint32_t x = 0; x < 100; ++x)
                strip.At(x, y) = 0xFF000000u | DigitColour(static_cast<int>(x / 10));
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(grptool::EncodeGrp(strip, grptool::EncodeOptions{}, &bytes, &error)) << error;
        Write("system/sys_number.grp", std::string(bytes.begin(), bytes.end()));
        Write("script/_var.txt", kNames);
    }
    // The message window's buttons go into its section.
    void StartGame(const std::string& source, const std::string& extraSystem = "",
                   const std::string& windowButtons = "") {
        WritePictures();
        std::string system = kScreenTestSystem;
        system.insert(system.find("[MESSAGE]"), windowButtons);
        Start(source, (system + kViewSection + extraSystem + "[END]\r\n").c_str());
        Frames(10);
        ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
        for (const char* cg : {"cg_a", "cg_c", "cg_big"}) engine->m_vars.SetCgFlag(cg);
        engine->m_vars.SetSceneFlag("scene1");
    }
    void StartWaiting() { StartGame("0:0 z\"待つ\"\n*back\n0:0 z\"戻った\"\n"); }
    void Open(std::uint16_t items) {
        GalleryScreen::Open(*engine, items, "gal_bg", "gal_normal", "gal_hover", "gal_pressed", "gal_locked",
                            "gal_partial");
        Frame();
        ASSERT_EQ(engine->m_pages[EXTRA_PAGE].m_state, PAGE_STATE_GALLERY);
    }
    void WriteScript(const std::string& name, const std::string& source) {
        std::string error;
        std::vector<std::uint8_t> bytes = sct::AssembleToBytes(source, &error);
        ASSERT_TRUE(error.empty()) << error;
        Write("script/" + name + ".sct", std::string(bytes.begin(), bytes.end()));
    }
    std::uint32_t SlotPixel(int slot, int x, int y) {
        Texture& t = engine->m_graphics.m_imageSlots[slot];
        std::unique_ptr<std::uint8_t[]> pixels;
        if (!t.CopyPixels(&pixels)) return 0xFFFFFFFFu;
        const std::uint8_t* p = pixels.get() + (static_cast<std::size_t>(y) * t.m_imageWidth + x) * 4;
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    // The text slot holds exactly what one text drawn alone at (x, y) would give.
    void ExpectOnlyText(int slot, int size, int x, int y, const char* utf8) {
        GraphicsSystem& g = engine->m_graphics;
        constexpr int kReference = 39;
        g.CreateTextSlot(kReference, 800, 600, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED);
        TextTexture& ref = g.m_textSlots[kReference];
        ref.Setup(engine->m_window.m_window, Sjis("ＭＳ ゴシック").c_str(), size, 0, 0);
        ref.Fill(0, 0, 0, 0);
        const TextTexture& t = g.m_textSlots[slot];
        ref.SetColor(t.m_red, t.m_green, t.m_blue);
        ASSERT_EQ(ref.DrawText(x, y, Sjis(utf8).c_str()), 1);
        std::unique_ptr<std::uint8_t[]> want, got;
        ASSERT_TRUE(ref.CopyPixels(&want));
        ASSERT_TRUE(g.m_textSlots[slot].CopyPixels(&got));
        const std::size_t n = static_cast<std::size_t>(ref.m_imageWidth) * ref.m_imageHeight * 4;
        EXPECT_EQ(std::memcmp(want.get(), got.get(), n), 0) << utf8;
        g.m_textSlots[kReference].Release();
    }
    // The left button pressed in one frame and let go in the next.
    void Press(std::uint32_t ms = 10) {
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
        Frame(ms);
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
        Frame(ms);
    }
    void PressRight() {
        g_input.buttons[MOUSE_RIGHT].event = BUTTON_EVENT_DOWN;
        Frame(10);
        g_input.buttons[MOUSE_RIGHT].event = BUTTON_EVENT_UP;
    }
    GalleryData& Gallery() { return engine->m_gallery; }
    SystemScreen& Page() { return engine->m_pages[EXTRA_PAGE]; }
    const Button& ButtonAt(std::int32_t i) { return engine->m_buttonList.m_buttons[i]; }
};

// Every kind of item: which button it makes (kind, group, code, text), what it paints
// into the background at its corner, and that the count of expected items runs out
// with the last one; a further item is refused.
TEST_F(GalleryTest, ItemsOfEveryKind) {
    StartWaiting();
    Engine& e = *engine;
    CopyCharsBounded(e.m_channels[SOUND_CH_BGM].name, sizeof e.m_channels[SOUND_CH_BGM].name, "BGM01");
    struct Row {
        std::uint16_t kind;
        const char* text;
        bool button;
        std::uint16_t buttonKind, group;
        std::uint32_t code;
        const char* buttonText;
        std::uint32_t corner;
    };
    const Row rows[] = {
        {1, "back,x", true, SW_ONE, 0x100, 0x100100, "back,x", kBackground},
        {2, "back", false, 0, 0, 0, "", kBackground},
        {10, "cg_a,cg_c", true, SW_ONE, 0x200, 0x900010, "cg_a,cg_c", kBackground},
        {10, "cg_b,cg_d", false, 0, 0, 0, "", kLocked},
        {10, "cg_a,cg_b", true, SW_ONE, 0x200, 0x900010, "cg_a,cg_b", kPartial},
        {20, "scene1", true, SW_ONE, 0x300, 0x900110, "scene1", kBackground},
        {20, "scene2", false, 0, 0, 0, "", kLocked},
        {21, "scene2", false, 0, 0, 0, "", kBackground},
        {22, "scene1,scene1_play", true, SW_ONE, 0x300, 0x900110, "scene1_play", kBackground},
        {22, "scene2,scene2_play", false, 0, 0, 0, "", kLocked},
        {23, "scene1,庭の場面", true, SW_ONE, 0x310, 0x900110, "scene1,庭の場面", kBackground},
        {30, "bgm01", true, SW_GROUP, 0x400, 0x900210, "bgm01", kBackground},
        {31, "", true, SW_ONE, 0x410, 0x900215, "", kBackground},
        {99, "x", false, 0, 0, 0, "", kBackground},
    };
    const auto n = static_cast<std::uint16_t>(sizeof rows / sizeof rows[0]);
    Open(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(std::string("kind ") + std::to_string(r.kind) + " " + r.text);
        const auto left = static_cast<std::int16_t>((i % 6) * 130 + 10),
                   top = static_cast<std::int16_t>((i / 6) * 100 + 60);
        const std::int32_t before = e.m_buttonList.m_count;
        EXPECT_EQ(GalleryScreen::AddItem(e, r.kind, left, top, left + 120, top + 60, Sjis(r.text).c_str()),
                  i + 1 < n ? 1u : 0u);
        ASSERT_EQ(e.m_buttonList.m_count, before + (r.button ? 1 : 0));
        EXPECT_EQ(Page().m_firstRange.end, static_cast<std::uint32_t>(e.m_buttonList.m_count));
        EXPECT_EQ(SlotPixel(0, left + 5, top + 5), r.corner);
        if (!r.button) continue;
        const Button& b = ButtonAt(before);
        EXPECT_EQ(b.m_kind, r.buttonKind);
        EXPECT_EQ(b.m_group, r.group);
        EXPECT_EQ(b.m_id, r.code);
        EXPECT_EQ(b.m_tag, EXTRA_PAGE);
        EXPECT_EQ(b.m_parent, &Page().m_fade);
        EXPECT_EQ(std::string(b.m_text), Sjis(r.buttonText));
        EXPECT_EQ(b.PositionX(), left);
        EXPECT_EQ(b.m_hitRect.width, 120);
        EXPECT_EQ(b.m_sourceRect.y, top);
    }
    EXPECT_EQ(Gallery().m_cancelLabelSet, 1u);
    EXPECT_STREQ(Gallery().m_cancelLabel, "back");
    const std::int32_t music = e.m_buttonList.m_count - 2;
    EXPECT_EQ(ButtonAt(music).m_checked, 1) << "the music that plays, whatever its case";
    EXPECT_EQ(Gallery().m_musicButton, music);
    const std::int32_t count = e.m_buttonList.m_count;
    EXPECT_EQ(GalleryScreen::AddItem(e, 1, 0, 0, 10, 10, "back"), 0u);
    EXPECT_EQ(e.m_buttonList.m_count, count);
}

// A group of four names of which two are seen: the partial picture over the background
// and the three button pictures at the item's corner, the count " 2/ 4", and after the
// last item the CG percentage 60 in digits cut from the strip (the leading blank draws
// nothing).
TEST_F(GalleryTest, APartlySeenGroupAndThePercentage) {
    StartWaiting();
    Engine& e = *engine;
    Open(1);
    EXPECT_EQ(GalleryScreen::AddItem(e, 10, 200, 100, 320, 160, "cg_a,cg_b,cg_c,cg_d"), 0u);
    for (int slot : {0, 2198, 2199, 2200}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(SlotPixel(slot, 205, 105), kPartial);
        EXPECT_EQ(SlotPixel(slot, 195, 95), slot == 0 ? kBackground : 0x404040u);
    }
    EXPECT_EQ(Page().m_textUsed[0], 1u);
    const TextTexture& count = e.m_graphics.m_textSlots[35];
    EXPECT_EQ(count.m_red << 16 | count.m_green << 8 | count.m_blue, 0xFFFFFF) << "the hexadecimal colour";
    ExpectOnlyText(35, 16, 204, 104, " 2/ 4");
    EXPECT_EQ(SlotPixel(0, 605, 25), kBackground);
    EXPECT_EQ(SlotPixel(0, 615, 25), DigitColour(6));
    EXPECT_EQ(SlotPixel(0, 625, 25), DigitColour(0));
    EXPECT_EQ(SlotPixel(0, 635, 25), kBackground);
    EXPECT_FALSE(e.m_graphics.m_imageSlots[GALLERY_DIGITS_SLOT].Gpu()) << "the strip is given back";
}

// The viewer, step by step on the test clock: a click on the group zooms its first seen
// CG in; a click completes the zoom; the next click shows the next seen CG over the
// previous one, the unseen skipped; after the last a click zooms out back to the menu.
// A right click while a CG shows leaves the group at once.
TEST_F(GalleryTest, TheViewerStepsThroughTheSeenCgs) {
    StartWaiting();
    Engine& e = *engine;
    Open(1);
    GalleryScreen::AddItem(e, 10, 200, 100, 320, 160, "cg_a,cg_b,cg_c,cg_d");
    enum Action { kClickGroup, kClick, kRightClick, kWait };
    struct Step {
        Action action;
        std::uint32_t ms;
        std::uint16_t view;
        std::uint32_t cg;  // colour of the viewer's CG; 0: not shown
        bool previous;
    };
    const Step steps[] = {
        {kClickGroup, 10, GALLERY_VIEW_ZOOM_IN, kCgA, false},
        {kWait, 100, GALLERY_VIEW_ZOOM_IN, kCgA, false},
        {kClick, 10, GALLERY_VIEW_SHOWN, kCgA, false},
        {kWait, 40, GALLERY_VIEW_SHOWN, kCgA, false},
        {kClick, 10, GALLERY_VIEW_ZOOM_IN, kCgC, true},
        {kWait, 300, GALLERY_VIEW_SHOWN, kCgC, true},
        {kClick, 10, GALLERY_VIEW_ZOOM_OUT, kCgC, false},
        {kWait, 300, GALLERY_VIEW_MENU, 0, false},
        {kClickGroup, 10, GALLERY_VIEW_ZOOM_IN, kCgA, false},
        {kWait, 300, GALLERY_VIEW_SHOWN, kCgA, false},
        {kRightClick, 10, GALLERY_VIEW_NEXT, kCgA, false},
        {kWait, 10, GALLERY_VIEW_ZOOM_OUT, kCgA, false},
        {kWait, 300, GALLERY_VIEW_MENU, 0, false},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        g_input.mouseX = s.action == kClickGroup ? 250 : 400;
        g_input.mouseY = s.action == kClickGroup ? 130 : 300;
        if (s.action == kClickGroup || s.action == kClick)
            Press(s.ms / 2);
        else if (s.action == kRightClick)
            PressRight();
        else
            Frame(s.ms);
        EXPECT_EQ(Gallery().m_viewState, s.view);
        EXPECT_EQ(Page().m_spriteUsed[GALLERY_CG_SPRITE], s.cg != 0 ? 1u : 0u);
        EXPECT_EQ(Page().m_spriteUsed[GALLERY_PREVIOUS_SPRITE], s.previous ? 1u : 0u);
        if (s.cg) {
            EXPECT_EQ(SlotPixel(GALLERY_CG_SLOT, 10, 10), s.cg);
        }
        if (s.previous) {
            EXPECT_EQ(SlotPixel(GALLERY_DIGITS_SLOT, 10, 10), kCgA);
        }
        if (i == 1) {
            const GraphicElement& el = Page().m_sprites[GALLERY_CG_SPRITE].m_current;
            EXPECT_LT(el.m_alpha, 0.2f) << "fading in";
            EXPECT_GT(el.m_scale[0], 1.4f) << "from larger";
        }
    }
    EXPECT_EQ(Gallery().m_cgIndex, Gallery().m_cgCount);
    EXPECT_EQ(Page().m_state, PAGE_STATE_GALLERY);
}

// A CG of 1600 x 1200 on the 800 x 600 screen scrolls by the pointer near an edge,
// kept inside the screen; one no larger than the screen never moves.
TEST_F(GalleryTest, EdgeScrolling) {
    struct Row {
        std::int32_t position, pointer, size, minimum, want;
    };
    const Row rows[] = {
        {-100, 20, 800, -800, -80},   {-10, 20, 800, -800, 0},      {0, 20, 800, -800, 0},
        {0, 790, 800, -800, -45},     {-780, 790, 800, -800, -800}, {-300, 400, 800, -800, -300},
        {-300, 100, 800, -800, -300}, {-300, 700, 800, -800, -300}, {-300, 99, 800, -800, -300},
        {-300, 701, 800, -800, -300}, {-200, 10, 600, -600, -178},  {-200, 599, 600, -600, -249},
        {0, 10, 800, 0, 0},           {0, 790, 800, 100, 0},        {0, 790, 800, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GalleryScreen::EdgeScroll(r.position, r.pointer, r.size, r.minimum), r.want)
            << r.position << " " << r.pointer << " " << r.minimum;

    StartWaiting();
    Engine& e = *engine;
    Open(1);
    GalleryScreen::AddItem(e, 10, 200, 100, 320, 160, "cg_big");
    g_input.mouseX = 250;
    g_input.mouseY = 130;
    Press();
    Frame(300);
    ASSERT_EQ(Gallery().m_viewState, GALLERY_VIEW_SHOWN);
    EXPECT_EQ(Gallery().m_scrollMinX, -800);
    EXPECT_EQ(Gallery().m_scrollMinY, -600);
    const GraphicElement& cg = Page().m_sprites[GALLERY_CG_SPRITE].m_current;
    g_input.mouseX = 790;
    g_input.mouseY = 300;
    Frames(2);
    EXPECT_EQ(cg.m_position[0], -90.0f);
    EXPECT_EQ(cg.m_position[1], 0.0f);
    g_input.mouseX = 20;
    Frame();
    EXPECT_EQ(cg.m_position[0], -70.0f);
}

// Music items are radio buttons: a click plays the item's music and checks it alone; the
// stop item stops it and unchecks the playing one. A scene's description shows while the
// pointer is over its item.
TEST_F(GalleryTest, MusicRadioStopAndSceneDescription) {
    StartWaiting();
    WriteTone("mus/bgm01.snd");
    WriteTone("mus/bgm02.snd");
    Engine& e = *engine;
    ASSERT_EQ(e.PlayBgm("bgm01", 0, 100), 1u);
    Open(4);
    const std::int32_t first = e.m_buttonList.m_count;
    GalleryScreen::AddItem(e, 30, 100, 100, 200, 140, "bgm01");
    GalleryScreen::AddItem(e, 30, 100, 200, 200, 240, "bgm02");
    GalleryScreen::AddItem(e, 31, 100, 300, 200, 340, "");
    GalleryScreen::AddItem(e, 23, 400, 100, 500, 140, Sjis("scene1,庭の場面").c_str());
    EXPECT_EQ(ButtonAt(first).m_checked, 1);
    EXPECT_EQ(ButtonAt(first).m_state, BUTTON_PRESSED);
    ClickAt(150, 220);
    EXPECT_STREQ(e.m_channels[SOUND_CH_BGM].name, "bgm02");
    EXPECT_EQ(ButtonAt(first).m_checked, 0);
    EXPECT_EQ(ButtonAt(first + 1).m_checked, 1);
    EXPECT_EQ(Gallery().m_musicButton, first + 1);
    ClickAt(150, 320);
    EXPECT_EQ(e.m_channels[SOUND_CH_BGM].name[0], 0);
    EXPECT_EQ(ButtonAt(first + 1).m_checked, 0);
    EXPECT_EQ(ButtonAt(first + 1).m_currentSlot, static_cast<std::uint32_t>(GALLERY_BUTTON_SLOT));

    g_input.mouseX = 450;
    g_input.mouseY = 120;
    Frames(2);
    EXPECT_EQ(Page().m_textUsed[1], 1u);
    EXPECT_EQ(Gallery().m_shownTextButton, first + 3);
    ExpectOnlyText(36, 18, 50, 550, "庭の場面");
    g_input.mouseX = 700;
    Frame();
    EXPECT_EQ(Page().m_textUsed[1], 0u);
}

// The gallery's mode menu comes before its own buttons, has the scene-back button only
// while a replayed scene plays, and steps aside while the viewer shows.
TEST_F(GalleryTest, TheModeMenu) {
    WriteGrp("system/sys_mode_menu_base.grp", 800, 600);
    WriteGrp("system/sys_mode_menu_button.grp", 200, 60);
    StartGame("0:0 z\"待つ\"\n",
              "[MAPMENU]\r\nMODE_MENU_TYPE=1\r\nMMB_WIDTH=800\r\nMMB_HEIGHT=40\r\n"
              "MMB_AUTO=1,10,0,0,0,40,20\r\nMMB_SCENE_BACK=1,60,0,40,0,40,20\r\n");
    Engine& e = *engine;
    for (std::uint32_t replaying : {0u, 1u}) {
        SCOPED_TRACE(replaying);
        Gallery().m_replaySet = replaying;
        Open(1);
        const ModeMenu& m = Page().m_modeMenu;
        ASSERT_EQ(m.m_shown, 1u);
        EXPECT_EQ(m.m_buttonFirst, Page().m_savedButtonCount);
        EXPECT_EQ(m.m_buttonEnd - m.m_buttonFirst, 1 + replaying);
        EXPECT_EQ(Page().m_firstRange.first, m.m_buttonEnd);
        EXPECT_EQ(e.m_buttonList.m_buttons[m.m_buttonEnd - 1].m_id,
                  replaying ? UI_CODE_SCENE_BACK : 0x200102u);
        GalleryScreen::AddItem(e, 10, 200, 100, 320, 160, "cg_a");
        g_input.mouseX = 250;
        g_input.mouseY = 130;
        Press();
        EXPECT_EQ(m.m_shown, 0u) << "the viewer shows";
        Frame(300);
        PressRight();
        Frame(10);
        Frame(300);
        ASSERT_EQ(Gallery().m_viewState, GALLERY_VIEW_MENU);
        EXPECT_EQ(m.m_shown, 1u);
        SystemScreen::Close(e, &Page());
    }
}

// The replay record: set by a name, cleared only by the same name.
TEST_F(GalleryTest, ReplayMarker) {
    GalleryData g;
    struct Row {
        bool set;
        const char* name;
        std::uint32_t result, replaySet;
    };
    const Row rows[] = {
        {true, nullptr, 0, 0},   {true, "", 0, 0},        {true, "scene1", 1, 1},  {false, "", 0, 1},
        {false, "Scene1", 0, 1}, {false, "scene1", 1, 0}, {false, "scene1", 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.set ? g.SetMarker(r.name) : g.ClearMarker(r.name), r.result)
            << (r.name ? r.name : "null");
        EXPECT_EQ(g.m_replaySet, r.replaySet);
    }
    EXPECT_EQ(g.SetMarker("a_scene_name_much_longer_than_31_bytes"), 1u);
    EXPECT_EQ(std::strlen(g.m_replayScript), 31u);
}

// Starting over and loading a game replace the call stack a replayed scene would return
// through: the record of the replay goes, and with it the window's back button.
TEST_F(GalleryTest, StartingOverOrLoadingForgetsTheReplay) {
    for (int load : {0, 1}) {
        SCOPED_TRACE(load);
        StartGame("0:0 z\"待つ\"\n", "", "TWB_SCENE_BACK=1,0,570,10,0,0,24,24\r\n");
        Engine& e = *engine;
        ASSERT_EQ(SaveData::Write(e, 1), 1u);
        e.m_gallery.SetMarker("scene1");
        Frames(2);
        ButtonList& list = e.m_buttonList;
        auto backShown = [&list] {
            for (std::int32_t i = 0; i < list.InUse(); ++i)
                if (list.m_buttons[i].m_id == TWB_SCENE_BACK_ID)
                    return list.m_buttons[i].m_image.m_current.m_alpha > 0.5f;
            return false;
        };
        ASSERT_TRUE(backShown());
        // Rebuilt outside a replay, as at start-up before any message, it starts hidden.
        e.m_gallery.m_replaySet = 0;
        MessageWindow::LoadButtons(e);
        EXPECT_FALSE(backShown());
        e.m_gallery.SetMarker("scene1");
        MessageWindow::LoadButtons(e);
        ASSERT_TRUE(backShown());
        if (load)
            ASSERT_EQ(SaveData::Read(e, 1, e.m_textBox.m_windowButtonsWithBar), 1u);
        else
            ScriptInterpreter::RestartFromBeginning(e);
        EXPECT_EQ(Gallery().m_replaySet, 0u);
        EXPECT_STREQ(Gallery().m_replayScript, "");
        Frames(20);
        EXPECT_FALSE(backShown());
        TearDown();
        SetUp();
    }
}

// A group of more names than it has seen flags is cut to the flags.
TEST_F(GalleryTest, AGroupIsBoundedByItsSeenFlags) {
    StartWaiting();
    Engine& e = *engine;
    std::string list = "cg_a";
    for (int i = 1; i < 150; ++i) list += ",cg_b";
    list += ",cg_c";
    Open(1);
    GalleryScreen::AddItem(e, 10, 200, 100, 320, 160, list.c_str());
    ASSERT_EQ(GalleryScreen::OpenCgGroup(e, e.m_buttonList.m_count - 1), 1u);
    EXPECT_EQ(Gallery().m_cgCount, kGalleryGroupNames);
    ExpectOnlyText(35, 16, 204, 104, " 1/100");
}

// End to end: a script marks two CGs and a scene seen and opens the gallery; the group
// shows both CGs and a right click leaves them; the scene plays as a call with the
// window's scene-back button, which ends it back in the gallery; a right click leaves
// the gallery for its label.
TEST_F(GalleryTest, EndToEnd) {
    WriteScript("scene1", "0:0 z\"昔の場面\"\n0:0 z\"続き\"\n16:3\n");
    const std::string window = "TWB_SCENE_BACK=1,0,570,10,0,0,24,24\r\n";
    std::string system = kScreenTestSystem;
    WritePictures();
    WriteGrp("grp/cg_b.grp", 800, 600, 0xFF00AA00u);
    system.insert(system.find("[MESSAGE]"), window);
    Start(
        "80:4 u8 1 z\"cg_a\"\n"
        "80:4 u8 1 z\"cg_b\"\n"
        "80:4 u8 1 z\"scene1\"\n"
        "*gallery\n"
        "64:60 u16 0 u16 3 z\"gal_locked,gal_partial,gal_bg,gal_pressed\"\n"
        "64:70 u16 10 i16 100 100 300 200 z\"cg_a,cg_b\"\n"
        "64:70 u16 20 i16 100 300 300 400 z\"scene1\"\n"
        "64:70 u16 2 i16 0 0 0 0 z\"leave\"\n"
        "16:1 u8 1 u8 1 z\"gallery\"\n"
        "*leave\n"
        "0:0 z\"おわり\"\n",
        (system + kViewSection + "[END]\r\n").c_str());
    Engine& e = *engine;
    Frames(4);
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_EXTRA);
    ASSERT_EQ(Page().m_state, PAGE_STATE_GALLERY);
    EXPECT_EQ(e.m_script.m_resume, 0u) << "the last item yields";
    EXPECT_EQ(SlotPixel(0, 5, 5), kBackground);

    ClickAt(200, 150);
    EXPECT_EQ(SlotPixel(GALLERY_CG_SLOT, 10, 10), kCgA);
    Frames(10);
    ASSERT_EQ(Gallery().m_viewState, GALLERY_VIEW_SHOWN);
    Click();
    Frames(10);
    EXPECT_EQ(SlotPixel(GALLERY_CG_SLOT, 10, 10), 0x00AA00u);
    RightClick();
    Frames(10);
    ASSERT_EQ(Gallery().m_viewState, GALLERY_VIEW_MENU);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_EXTRA);

    ClickAt(200, 350);
    ASSERT_TRUE(ReachPage("　昔の場面"));
    EXPECT_EQ(Page().m_state, PAGE_STATE_FREE);
    EXPECT_EQ(Gallery().m_replaySet, 1u);
    EXPECT_STREQ(Gallery().m_replayScript, "scene1");
    Frames(10);
    ClickAt(20 + 570 + 12, 420 + 10 + 12);
    Frames(4);
    EXPECT_EQ(Gallery().m_replaySet, 0u);
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_EXTRA) << "back in the gallery";
    EXPECT_EQ(Page().m_state, PAGE_STATE_GALLERY);

    Frames(2);
    RightClick();
    EXPECT_TRUE(ReachPage("　おわり"));
    EXPECT_EQ(Page().m_state, PAGE_STATE_FREE);
}

}  // namespace
