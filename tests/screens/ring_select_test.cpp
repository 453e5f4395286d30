// The ring select menu: opened by 16:92 over a script on a test game folder, turned,
// entered and left on the test clock, and played end to end on the headless window.
#include "screens/ring_select.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "tests/common/test_support.h"
#include "tests/screens/screen_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace {

using namespace testing_support;

// The ring stands round (400, 300) with a radius of 200; the parts are 61 x 41, so their
// halves are 30 and 20. Buttons' picture: each part's strip of four rows 41 apart (the
// disabled face first), the end, turn and return buttons in a row below.
constexpr float kCentreX = 400, kCentreY = 300, kRadius = 200;
constexpr float kFrontX = kCentreX - 30, kFrontY = kCentreY - kRadius - 20;

const char kCommonKeys[] =
    "base=-\r\n"
    "base_parts=ring_parts\r\n"
    "button=ring_button\r\n"
    "graphic=ring_plate\r\n"
    "text=ring_text\r\n"
    "RingCenter=400,300,200\r\n"
    "GraphicPlate=40,60\r\n"
    "Text000=500,20\r\n"
    "Text001=500,80\r\n"
    "Text002=500,120\r\n"
    "Text003=500,160\r\n"
    "Text004=500,200\r\n"
    "select_end_button=700,540,0,200,80,30,0,0,ring_end\r\n"
    "left_rotate_button=20,540,80,200,40,30,0,0\r\n"
    "right_rotate_button=80,540,120,200,40,30,0,0\r\n"
    "return_button=140,540,160,200,40,30,0,0\r\n";

// A part line: type, its title picture, its enabling variable and its target fields.
std::string Part(const char* key, int type, const char* title, const char* variable, const char* target) {
    return std::string(key) + "=" + std::to_string(type) + ",0,0,61,41,0,41,0,0,200,100," + title + "," +
           variable + "," + target + "\r\n";
}

std::string SubMenu(const char* key, const char* title, const char* pictures = "ring_button,ring_plate,") {
    return Part(key, 0, title, "", pictures);
}

std::string Section(const char* name, const std::string& parts, const char* extra = "") {
    return std::string("[") + name + "]\r\n" + kCommonKeys + extra + parts;
}

// Five scenes on level 0; the fifth waits for $glo 10.
std::string FiveParts() {
    std::string s;
    for (int i = 1; i <= 5; ++i) {
        const std::string key = "ring_parts_" + std::to_string(i) + "000";
        const std::string scene = "scene_" + std::to_string(i);
        s += Part(key.c_str(), 1, "ring_title_1", i == 5 ? "$glo010" : "", scene.c_str());
    }
    return s;
}
constexpr std::uint32_t kDisabledPart = 4;

// A sub-menu of two scenes, a scene, and a sub-menu that holds nothing.
std::string MenuParts() {
    return SubMenu("ring_parts_1000", "ring_title_1", "ring_sub_button,ring_plate,") +
           Part("ring_parts_1100", 1, "ring_title_2", "", "scene_one") +
           Part("ring_parts_1200", 1, "ring_title_2", "", "scene_two_of_a_long_name") +
           Part("ring_parts_2000", 1, "ring_title_1", "", "scene_three") +
           SubMenu("ring_parts_3000", "ring_title_1");
}

// Sub-menus down to level 4, where two scenes stand; each level's titles are of their
// own width, so that a slot shows whose title it holds.
std::string DeepParts() {
    return SubMenu("ring_parts_1000", "ring_title_1") + SubMenu("ring_parts_1100", "ring_title_2") +
           SubMenu("ring_parts_1110", "ring_title_3") + SubMenu("ring_parts_1111", "ring_title_4") +
           Part("ring_parts_11111", 1, "ring_title_5", "", "scene_one") +
           Part("ring_parts_11112", 1, "ring_title_6", "", "scene_two_of_a_long_name");
}

constexpr std::uint32_t TitleWidth(int n) { return 100 + 10 * static_cast<std::uint32_t>(n); }

const char kVar[] =
    "[HSC]\r\n"
    "start\r\n"
    "scene_1\r\n"
    "scene_2\r\n"
    "scene_one\r\n"
    "scene_two_of_a_long_name\r\n"
    "scene_three\r\n"
    "[END]\r\n";

class RingSelectTest : public ScreenFixture {
protected:
    // The pictures of the ring, the name lists, and the definition when given; then a
    // script that opens the section with 16:92, and its first frame.
    void StartRing(const std::string& definition, const char* section, std::uint8_t effect,
                   const std::string& script = "", const std::string& system = "") {
        WriteGrp("chr/ring_button.grp", 240, 240);
        WriteGrp("chr/ring_sub_button.grp", 240, 240);
        WriteGrp("chr/ring_plate.grp", 400, 200, 0xFFFF0000u);
        WriteGrp("chr/ring_text.grp", 200, 30);
        WriteGrp("chr/ring_parts.grp", 64, 64);
        for (int n = 1; n <= 6; ++n)
            WriteGrp("chr/ring_title_" + std::to_string(n) + ".grp", TitleWidth(n), 60);
        Write("script/_var.txt", kVar);
        if (!definition.empty()) Write("script/_ring_select.txt", Sjis(definition.c_str()));
        const std::string source = script.empty() ? std::string("16:92 u16 0 u16 0 z\"") + section +
                                                        "\"\n0:0 z\"続き\"\n16:1 u8 1 u8 1 z\"end\"\n*end\n"
                                                  : script;
        Start(source, (std::string(kScreenTestSystem) + system + "[END]\r\n").c_str());
        engine->m_vars.m_sys[70] = effect;
        Frame();
    }
    // Lets the opening, or a level change, come to rest.
    void Settle() { Frames(30); }
    void WriteScript(const char* name, const std::string& source) {
        std::string error;
        const std::vector<std::uint8_t> bytes = sct::AssembleToBytes(source, &error);
        ASSERT_TRUE(error.empty()) << error;
        Write(std::string("script/") + name + ".sct", std::string(bytes.begin(), bytes.end()));
    }
    void PressKey(int key) {
        windows.SetKeyDown(key, true);
        Frame();
        windows.SetKeyDown(key, false);
        Frames(2);
    }
    // Clicks in the window until the page shown has gone.
    void AdvancePage() {
        const std::string shown = PageText();
        for (int i = 0; i < 4 && PageText() == shown && engine->m_uiSubMode == UI_SUBMODE_MESSAGE; ++i) {
            Frames(6);
            ClickAt(400, 500);
        }
    }
    RingData& Ring() { return engine->m_ring; }
    SystemScreen& Page() { return engine->m_pages[RING_PAGE]; }
    Button& PartButton(std::uint32_t k) {
        return engine->m_buttonList.m_buttons[Ring().m_firstPartButton + k];
    }
    const Button& LastButton() { return engine->m_buttonList.m_buttons[engine->m_buttonList.m_count - 1]; }
    std::uint32_t SlotWidth(int slot) const { return engine->m_graphics.m_imageSlots[slot].m_imageWidth; }
    void ExpectFrontAtTop(const char* label) {
        const GraphicElement& at = PartButton(Ring().m_front).m_image.m_current;
        EXPECT_NEAR(at.m_position[0], kFrontX, 0.01) << label;
        EXPECT_NEAR(at.m_position[1], kFrontY, 0.01) << label;
    }
};

// One step of five parts is 72 degrees. With the option on, a turn takes 400 ms, and
// the keys cannot turn the ring again until it ends; with it off the parts stand at
// once. Only the part at the top takes clicks afterwards.
TEST_F(RingSelectTest, TurnsOneStepOfFiveParts) {
    StartRing(Section("RING", FiveParts()), "RING", 1);
    Settle();
    Engine& e = *engine;
    RingData& r = Ring();
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_RING);
    ASSERT_EQ(r.m_partCount, 5u);
    EXPECT_FLOAT_EQ(r.m_angleStep, 72.0f);
    struct Case {
        const char* label;
        std::uint8_t effect;
        bool forward;
        std::uint32_t front;
        float target;
    } cases[] = {
        {"forward", 1, true, 1, -72.0f},
        {"back", 1, false, 4, 72.0f},
        {"forward at once", 0, true, 1, -72.0f},
        {"back at once", 0, false, 4, 72.0f},
    };
    for (const Case& c : cases) {
        e.m_vars.m_sys[70] = c.effect;
        RingSelect::BuildLevel(e, 0);
        Frame();
        if (c.forward)
            RingSelect::RotateForward(e);
        else
            RingSelect::RotateBack(e);
        EXPECT_EQ(r.m_front, c.front) << c.label;
        EXPECT_FLOAT_EQ(r.m_angleTarget, c.target) << c.label;
        EXPECT_EQ(r.m_animating, c.effect) << c.label;
        if (c.effect) {
            Frame(200);
            EXPECT_NEAR(r.m_angle, c.target / 2, 0.01) << c.label;
            EXPECT_EQ(RingSelect::Turning(e), 1u) << c.label;
            PressKey(VK_LEFT);
            EXPECT_EQ(r.m_front, c.front) << c.label << ": a key while it turns";
            Frame(200);
            EXPECT_EQ(r.m_animating, 0u) << c.label;
        }
        EXPECT_FLOAT_EQ(r.m_angle, c.target) << c.label;
        ExpectFrontAtTop(c.label);
        EXPECT_NEAR(PartButton(c.front).m_image.m_current.m_alpha, 1.0f, 1e-6) << c.label;
        Frame();
        for (std::uint32_t k = 0; k < r.m_partCount; ++k) {
            const std::uint16_t kind = k == kDisabledPart ? BUTTON_INERT
                                       : k == c.front     ? SW_ONE_TEXT
                                                          : BUTTON_PICTURE;
            EXPECT_EQ(PartButton(k).m_kind, kind) << c.label << " part " << k;
        }
    }
    // The disabled part shows its first face and no plate, also at the top.
    ASSERT_EQ(r.m_front, kDisabledPart);
    EXPECT_EQ(PartButton(kDisabledPart).m_image.m_current.m_rect[RECT_Y], 0);
    EXPECT_EQ(PartButton(0).m_image.m_current.m_rect[RECT_Y], 41) << "an enabled part starts a step on";
    EXPECT_EQ(Page().m_sprites[RING_PLATE_SPRITE].m_current.m_rect[RECT_WIDTH], 0);
    // The keys and the wheel turn it too.
    e.m_vars.m_sys[70] = 0;
    RingSelect::BuildLevel(e, 0);
    PressKey(VK_LEFT);
    EXPECT_EQ(r.m_front, 1u);
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    EXPECT_EQ(r.m_front, 4u);
    TurnWheel(false);
    EXPECT_EQ(r.m_front, 0u);
}

// A level holds ten parts; the tenth's plate, title and seen state are its own.
TEST_F(RingSelectTest, TenPartsFillALevel) {
    std::string parts;
    for (int i = 1; i <= 10; ++i)
        parts += "ring_parts_" + std::to_string(i) + "000=1,0,0,61,41,0,41,0," + std::to_string(i) +
                 ",200,100,ring_title_" + std::to_string(i % 6 + 1) + ",,scene_" + std::to_string(i) + "\r\n";
    StartRing(Section("RING", parts), "RING", 0);
    Settle();
    Engine& e = *engine;
    RingData& r = Ring();
    ASSERT_EQ(r.m_partCount, 10u);
    EXPECT_FLOAT_EQ(r.m_angleStep, 36.0f);
    e.m_vars.SetSceneFlag("scene_2");
    RingSelect::BuildLevel(e, 0);
    EXPECT_EQ(r.m_seenState[1], RING_ALL_SEEN) << "part 2";
    RingSelect::RotateBack(e);
    ASSERT_EQ(r.m_front, 9u);
    EXPECT_EQ(r.m_plateRect[9].y, 10);
    EXPECT_STREQ(r.m_titleName[9], "ring_title_5");
    EXPECT_EQ(Page().m_sprites[RING_PLATE_SPRITE].m_current.m_rect[RECT_Y], 10);
    EXPECT_EQ(SlotWidth(RING_TITLE_SLOT), TitleWidth(5));
    ExpectFrontAtTop("the tenth part");
}

// Part k stands at angle + k x step on the circle, 0 degrees at the top and clockwise,
// less its halves cut to whole pixels; it takes the ring's alpha.
TEST_F(RingSelectTest, PlacesThePartsOnTheCircle) {
    StartRing(Section("RING", FiveParts()), "RING", 0);
    Settle();
    RingData& r = Ring();
    struct Case {
        float angle, radius;
        std::uint32_t part;
        float x, y;
    } cases[] = {
        {0, 200, 0, 370, 80},    {0, 200, 1, 370 + 190.2113f, 280 - 61.8034f},
        {-72, 200, 1, 370, 80},  {90, 100, 0, 470, 280},
        {180, 100, 0, 370, 380}, {-144, 200, 2, 370, 80},
        {0, 0, 3, 370, 280},
    };
    for (const Case& c : cases) {
        r.m_angle = c.angle;
        r.m_radiusNow = c.radius;
        r.m_alpha = 0.5f;
        RingSelect::PlaceParts(*engine);
        const GraphicElement& at = PartButton(c.part).m_image.m_current;
        EXPECT_NEAR(at.m_position[0], c.x, 0.01) << c.angle << " part " << c.part;
        EXPECT_NEAR(at.m_position[1], c.y, 0.01) << c.angle << " part " << c.part;
        EXPECT_FLOAT_EQ(at.m_alpha, 0.5f);
    }
}

// A centre and radius beyond every range saturate: the parts stand at finite places,
// the ring turns, and its buttons are made at the ends of the int range.
TEST_F(RingSelectTest, ACentreBeyondTheRangesSaturates) {
    for (const char* centre : {"1e300,-1e300,1e300", "3e9,-3e9,-1e300", "nan,inf,-inf"}) {
        SCOPED_TRACE(centre);
        std::string section = Section("RING", FiveParts());
        section.replace(section.find("RingCenter=400,300,200"), 22, std::string("RingCenter=") + centre);
        StartRing(section, "RING", 0);
        Settle();
        ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_RING);
        RingSelect::RotateForward(*engine);
        Frames(3);
        for (std::uint32_t k = 0; k < Ring().m_partCount; ++k) {
            const GraphicElement& at = PartButton(k).m_image.m_current;
            EXPECT_TRUE(std::isfinite(at.m_position[0]) && std::isfinite(at.m_position[1])) << "part " << k;
        }
        TearDown();
        SetUp();
    }
}

// A sub-menu counts the scenes under it and how many of them were seen; its title
// shows the top row for none (and for every part in OmakeMode), the middle for some and
// the bottom for all. A scene's name is read whole, however long.
TEST_F(RingSelectTest, CountsTheScenesSeenUnderASubMenu) {
    StartRing(Section("RING", MenuParts()) + Section("OMAKE", MenuParts(), "OmakeMode=1\r\n"), "RING", 0);
    Settle();
    Engine& e = *engine;
    struct Case {
        const char* label;
        const char* section;
        std::vector<const char*> seen;
        std::int32_t total, seenCount, state;
    } cases[] = {
        {"none seen", "RING", {}, 2, 0, RING_NOTHING_SEEN},
        {"one of two", "RING", {"scene_one"}, 2, 1, RING_PARTLY_SEEN},
        {"the long name", "RING", {"scene_two_of_a_long_name"}, 2, 1, RING_PARTLY_SEEN},
        {"both", "RING", {"scene_one", "scene_two_of_a_long_name"}, 2, 2, RING_ALL_SEEN},
        {"both, OmakeMode", "OMAKE", {"scene_one", "scene_two_of_a_long_name"}, 2, 2, RING_NOTHING_SEEN},
    };
    for (const Case& c : cases) {
        e.m_vars.LockAll();
        for (const char* name : c.seen) ASSERT_TRUE(e.m_vars.SetSceneFlag(name)) << name;
        SystemScreen::Close(e, &Page());
        ASSERT_EQ(RingSelect::Open(e, c.section, 0), 1u) << c.label;
        std::int32_t total = 0, seen = 0;
        EXPECT_EQ(Ring().CountSeen(e.m_vars, &total, &seen, 0, 1, 0, 0, 0), 0) << c.label;
        EXPECT_EQ(total, c.total) << c.label;
        EXPECT_EQ(seen, c.seenCount) << c.label;
        EXPECT_EQ(Ring().m_seenState[0], c.state) << c.label;
        EXPECT_EQ(Page().m_sprites[RING_TITLE_SPRITE].m_current.m_rect[RECT_Y], 20 * c.state) << c.label;
    }
    // A scene on its own is all seen or nothing.
    SystemScreen::Close(e, &Page());
    ASSERT_EQ(RingSelect::Open(e, "RING", 0), 1u);
    EXPECT_EQ(Ring().m_seenState[1], RING_NOTHING_SEEN);
    e.m_vars.SetSceneFlag("scene_three");
    RingSelect::BuildLevel(e, 0);
    EXPECT_EQ(Ring().m_seenState[1], RING_ALL_SEEN);
}

// Entering the front sub-menu shrinks the level into the centre over 400 ms, then the
// sub-level grows out of it with a return button; clicks wait meanwhile. Returning
// restores the level above and its pictures.
TEST_F(RingSelectTest, EntersAndLeavesALevelOnTheClock) {
    StartRing(Section("RING", MenuParts()), "RING", 1);
    Settle();
    Engine& e = *engine;
    RingData& r = Ring();
    ASSERT_EQ(r.m_partCount, 3u);
    ASSERT_NE(LastButton().m_id, UI_CODE_RING_LEAVE) << "no return button on level 0";

    ClickAt(400, 100);  // the front part: press and two frames of 40 ms
    EXPECT_EQ(r.m_depth, 1u);
    EXPECT_EQ(r.m_path[0], 1u);
    EXPECT_EQ(r.m_levelState, RING_CLOSING_LEVEL);
    EXPECT_NEAR(r.m_radiusNow, kRadius * (1 - 80.0f / 400), 0.01) << "shrinking";
    EXPECT_EQ(RingSelect::Turning(e), 1u);
    const GraphicElement& shrinking = PartButton(0).m_image.m_current;
    ClickAt(static_cast<int>(shrinking.m_position[0]) + 5, static_cast<int>(shrinking.m_position[1]) + 5);
    EXPECT_EQ(r.m_depth, 1u) << "clicks wait for the animation";
    Frame(280);
    ASSERT_EQ(r.m_animating, 0u);
    EXPECT_FLOAT_EQ(r.m_radiusNow, 0.0f);
    Frame();
    EXPECT_EQ(r.m_levelState, RING_IDLE);
    EXPECT_EQ(r.m_partCount, 2u);
    EXPECT_EQ(PartButton(1).m_kind, BUTTON_PICTURE) << "from the next frame only the front takes clicks";
    EXPECT_EQ(LastButton().m_id, UI_CODE_RING_LEAVE);
    EXPECT_STREQ(Page().m_buttonPictures[2], "ring_sub_button");
    Frame(200);
    EXPECT_NEAR(r.m_radiusNow, kRadius / 2, 0.01) << "growing";
    Frame(200);
    EXPECT_FLOAT_EQ(r.m_radiusNow, kRadius);
    ExpectFrontAtTop("the sub-level");

    // A turn after the growth keeps the parts on the circle and in sight.
    RingSelect::RotateForward(e);
    Frame(200);
    EXPECT_FLOAT_EQ(r.m_radiusNow, kRadius);
    EXPECT_FLOAT_EQ(r.m_alpha, 1.0f);
    Frame(240);

    ClickAt(150, 550);  // return
    EXPECT_EQ(r.m_depth, 0u);
    EXPECT_EQ(r.m_path[0], 0u);
    EXPECT_STREQ(Page().m_buttonPictures[2], "ring_button");
    Settle();
    EXPECT_EQ(r.m_partCount, 3u);
    EXPECT_NE(LastButton().m_id, UI_CODE_RING_LEAVE);
    EXPECT_EQ(RingSelect::LeaveLevel(e), 1u);
    EXPECT_EQ(r.m_levelState, RING_IDLE) << "level 0 is not left";
}

// A sub-menu that holds nothing opens a level of no parts: only its return button, and
// turning it does nothing.
TEST_F(RingSelectTest, ALevelWithoutPartsTurnsNowhere) {
    StartRing(Section("RING", MenuParts()), "RING", 0);
    Settle();
    Engine& e = *engine;
    RingData& r = Ring();
    PressKey(VK_RIGHT);  // the empty sub-menu comes to the top
    ASSERT_EQ(r.m_front, 2u);
    ClickAt(400, 100);
    Settle();
    ASSERT_EQ(r.m_depth, 1u);
    EXPECT_EQ(r.m_partCount, 0u);
    EXPECT_FLOAT_EQ(r.m_angleStep, 0.0f);
    EXPECT_EQ(LastButton().m_id, UI_CODE_RING_LEAVE);
    EXPECT_EQ(r.m_firstPartButton + 1, static_cast<std::uint32_t>(e.m_buttonList.m_count));
    EXPECT_EQ(r.RotateForward(1, e.m_frameTime, 1), 0u);
    EXPECT_EQ(r.RotateBack(1, e.m_frameTime, 1), 0u);
    PressKey(VK_LEFT);
    TurnWheel(true);
    EXPECT_EQ(r.m_front, 0u);
    EXPECT_EQ(r.m_animating, 0u);
    EXPECT_EQ(Page().m_sprites[RING_PLATE_SPRITE].m_current.m_rect[RECT_WIDTH], 0) << "no plate";
    ClickAt(150, 550);
    Settle();
    EXPECT_EQ(r.m_depth, 0u);
    EXPECT_EQ(r.m_partCount, 3u);
}

// The titles of level 4 have a slot and a sprite of their own, so the title turned away
// at level 4 leaves them, and level 3's title in the trail, as they were.
TEST_F(RingSelectTest, TheDeepestLevelKeepsItsOwnTitleSlot) {
    StartRing(Section("RING", DeepParts()), "RING", 1);
    Settle();
    Engine& e = *engine;
    RingData& r = Ring();
    for (int level = 1; level <= 4; ++level) {
        RingSelect::EnterLevel(e, "ring_button,ring_plate,");
        Settle();
        ASSERT_EQ(r.m_depth, static_cast<std::uint32_t>(level));
    }
    EXPECT_EQ(RingSelect::EnterLevel(e, "ring_button,ring_plate,"), 1u);
    EXPECT_EQ(r.m_depth, 4u) << "no level below 4";
    EXPECT_EQ(r.m_levelState, RING_IDLE);
    ASSERT_EQ(r.m_partCount, 2u);
    EXPECT_EQ(SlotWidth(RING_TITLE_SLOT + 3), TitleWidth(4));
    EXPECT_EQ(SlotWidth(RING_DEEPEST_SLOT), TitleWidth(5));
    EXPECT_STREQ(Page().m_buttonPictures[9], "ring_title_5");
    const GraphicElement& deepest = Page().m_sprites[RING_DEEPEST_SPRITE].m_current;
    EXPECT_FLOAT_EQ(deepest.m_position[0], 500.0f);
    EXPECT_FLOAT_EQ(deepest.m_position[1], 240.0f) << "one step of the trail past level 3's";
    EXPECT_EQ(deepest.m_rect[RECT_WIDTH], static_cast<std::int32_t>(TitleWidth(5)));

    RingSelect::RotateForward(e);
    Settle();
    EXPECT_EQ(SlotWidth(RING_TURNING_SLOT), TitleWidth(5)) << "turned away";
    EXPECT_EQ(SlotWidth(RING_DEEPEST_SLOT), TitleWidth(6));
    EXPECT_EQ(SlotWidth(RING_TITLE_SLOT + 3), TitleWidth(4));
    const GraphicElement& away = Page().m_sprites[RING_TURNING_SPRITE].m_current;
    EXPECT_FLOAT_EQ(away.m_position[1], 240.0f);
    EXPECT_FLOAT_EQ(away.m_rotation[0], 90.0f);
    EXPECT_EQ(Page().m_sprites[RING_TITLE_SPRITE + 3].m_current.m_rect[RECT_WIDTH],
              static_cast<std::int32_t>(TitleWidth(4)));
}

// The decorations move on the ring's own timer, 30 ticks a second: a scrolling one goes
// left by its speed and comes back in at 1280 once wholly past the left edge, a spinning
// one turns by its speed. With the option off the scrolling ones wait at 1280.
TEST_F(RingSelectTest, DecorationsMoveOnTheirTimer) {
    const char decorations[] =
        "parts001=10,4,0,0,20,20,0,1,5\r\n"
        "parts002=100,100,0,0,40,40,1,2,3\r\n"
        "parts003=300,50,0,0,40,40,0,0,3\r\n";
    StartRing(Section("RING", FiveParts(), decorations), "RING", 1);
    RingData& r = Ring();
    const GraphicElement& scroll = r.m_decorations[0];
    const GraphicElement& spin = r.m_decorations[1];
    const GraphicElement& still = r.m_decorations[2];
    EXPECT_FLOAT_EQ(spin.m_position[0], 80.0f) << "centred";
    EXPECT_FLOAT_EQ(spin.m_position[1], 80.0f);
    Frame(100);
    const float ticks = spin.m_rotation[2] / 3;
    EXPECT_GE(ticks, 2.0f);
    EXPECT_LE(ticks, 4.0f);
    EXPECT_FLOAT_EQ(scroll.m_position[0], 10 - 5 * ticks);
    Frames(5);  // 200 ms more: at least seven ticks in all, past -20
    EXPECT_GT(scroll.m_position[0], 1200.0f) << "came back in on the right";
    EXPECT_FLOAT_EQ(still.m_position[0], 300.0f);
    EXPECT_FLOAT_EQ(still.m_rotation[2], 0.0f);

    engine->m_vars.m_sys[70] = 0;
    const float turned = spin.m_rotation[2];
    Frames(5);
    EXPECT_FLOAT_EQ(scroll.m_position[0], RING_DECORATION_PARK_X);
    EXPECT_FLOAT_EQ(spin.m_rotation[2], turned);
}

// The mode menu stands between the page's saved count and its own buttons and shows with
// the pointer over it. The states that the bar's buttons and the box write into the page
// end the game, go back to the title, or close the ring and let the script go on.
TEST_F(RingSelectTest, PageStatesOfTheModeMenuAndTheBox) {
    WriteGrp("system/sys_mode_menu_base.grp", 800, 40);
    WriteGrp("system/sys_mode_menu_button.grp", 200, 60);
    StartRing(Section("RING", FiveParts()), "RING", 0, "",
              "[MAPMENU]\r\nMODE_MENU_TYPE=3\r\nMMB_WIDTH=800\r\nMMB_HEIGHT=40\r\n"
              "MMB_AUTO=1,10,570,0,0,40,20\r\n");
    Settle();
    Engine& e = *engine;
    SystemScreen& page = Page();
    const ModeMenu& bar = page.m_modeMenu;
    ASSERT_EQ(bar.m_shown, 1u);
    EXPECT_EQ(bar.m_buttonFirst, page.m_savedButtonCount);
    EXPECT_EQ(bar.m_buttonEnd, page.m_firstRange.first);
    g_input.mouseX = 400;
    g_input.mouseY = 580;
    Frame();
    EXPECT_EQ(bar.m_visible, 1u);
    g_input.mouseY = 300;
    Frame();
    EXPECT_EQ(bar.m_visible, 0u);

    struct Case {
        const char* label;
        std::uint16_t state;
        std::uint16_t after;  // the page's state after the frame
        std::uint32_t running, restarted;
    } cases[] = {
        {"end the game", PAGE_STATE_QUIT, PAGE_STATE_QUIT, 0, 0},
        {"to the title", PAGE_STATE_TITLE, PAGE_STATE_FREE, 1, 1},
        {"close to the title", PAGE_STATE_CLOSE_TO_TITLE, PAGE_STATE_FREE, 1, 1},
        {"close", PAGE_STATE_CLOSE, PAGE_STATE_FREE, 1, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_RING) << c.label;
        e.m_script.m_resume = 0;
        page.m_state = c.state;
        Frame();
        EXPECT_EQ(page.m_state, c.after) << c.label;
        EXPECT_EQ(e.m_running, c.running) << c.label;
        EXPECT_EQ(e.m_script.m_position.pc == 0, c.restarted == 1) << c.label;
        e.m_running = 1;
        if (c.state == PAGE_STATE_QUIT) page.m_state = PAGE_STATE_REBUILT;
        Settle();
    }
    EXPECT_TRUE(ReachPage("　続き")) << "the closed ring lets the script go on";
}

// Without the definition file, or without the section the script names, 16:92 shows
// nothing and the script goes on.
TEST_F(RingSelectTest, ScriptGoesOnWithoutItsMenu) {
    StartRing("", "", 1,
              "16:92 u16 0 u16 0 z\"RING\"\n0:0 z\"続き\"\n16:92 u16 0 u16 0 z\"NONE\"\n0:0 z\"その先\"\n"
              "*end\n16:1 u8 1 u8 1 z\"end\"\n");
    EXPECT_TRUE(ReachPage("　続き")) << "no definition file";
    EXPECT_EQ(Page().m_state, PAGE_STATE_FREE);
    Write("script/_ring_select.txt", Sjis(Section("RING", FiveParts()).c_str()));
    AdvancePage();
    EXPECT_TRUE(ReachPage("　その先")) << "no such section";
    EXPECT_EQ(Page().m_state, PAGE_STATE_FREE);
}

// 16:92 opens the ring on the headless window with its plate drawn; the left arrow turns
// the next scene to the top; clicking it plays that scene, which returns to the script,
// whose ring then shows the scene seen; the end button jumps to its label.
TEST_F(RingSelectTest, EndToEndOpensTurnsPlaysAndEnds) {
    WriteScript("scene_2", "0:0 z\"二つめの場面\"\n16:3\n");
    StartRing(Section("RING", FiveParts()), "RING", 1,
              "*top\n16:92 u16 0 u16 0 z\"RING\"\n16:1 u8 1 u8 1 z\"top\"\n*ring_end\n0:0 z\"おしまい\"\n"
              "16:1 u8 1 u8 1 z\"ring_end\"\n");
    Settle();
    Engine& e = *engine;
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_RING);
    EXPECT_EQ(Pixel(100, 100), 0xFF0000u) << "the front part's plate";

    PressKey(VK_LEFT);
    Settle();
    ASSERT_EQ(Ring().m_front, 1u);
    EXPECT_EQ(std::string(PartButton(1).m_text), "scene_2");
    EXPECT_EQ(Ring().m_seenState[1], RING_NOTHING_SEEN);

    ClickAt(400, 100);
    ASSERT_TRUE(ReachPage("　二つめの場面"));
    EXPECT_EQ(Page().m_state, PAGE_STATE_FREE);
    AdvancePage();
    Frames(3);
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_RING) << "the script opened the ring again";
    Settle();
    EXPECT_EQ(Ring().m_seenState[1], RING_ALL_SEEN);

    ClickAt(720, 550);
    ASSERT_TRUE(ReachPage("　おしまい"));
    EXPECT_EQ(Page().m_state, PAGE_STATE_FREE);
}

}  // namespace
