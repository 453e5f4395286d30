#include "screens/config_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scenario/scene/ui_command_dispatcher.h"
#include "tests/common/test_support.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace testing_support;

TEST(SettingTablesTest, FindGivesTheRowOfTheExactName) {
    struct Case {
        const char* name;
        std::uint16_t row;
        std::uint16_t id;
        std::uint32_t command;
        std::int16_t byte;
    } cases[] = {
        {"S_SCREEN", 0, 0x1, 0x700001, 0},           {"S_WS_MODE", 6, 0x7, 0x700006, 2},
        {"S_FONT_SELECT", 12, 0x202, 0x700211, -1},  {"S_READ_TEXT_COLOR", 17, 0x206, 0x700202, 29},
        {"S_SOUND_HSE02", 28, 0x505, 0x700503, 173}, {"S_SOUND_HSE", 29, 0x503, 0x700503, 170},
        {"S_E_SPOT_I", 35, 0x601, 0x700601, 110},    {"S_E_SPOT_E", 38, 0x604, 0x700601, 113},
        {"S_MES_CONFIRM", 39, 0x621, 0x700701, 120}, {"S_CHARASET", 40, 0x1001, 0x701001, -1},
        {"S_CHARASET10", 49, 0x100a, 0x701001, -1},  {"S_PHOTOFRAME", 50, 0x1101, 0x920005, 71},
        {"S_MG_SET01", 51, 0x2001, 0x10000001, 200}, {"S_END", 56, 0xf004, 0x2002ff, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SettingItemTable::Find(c.name), c.row);
        const SettingItem& item = SettingItemTable::Row(c.row);
        EXPECT_EQ(item.id, c.id);
        EXPECT_EQ(item.command, c.command);
        EXPECT_EQ(item.byte, c.byte);
    }
    for (const char* missing : {"S_SOUN", "s_screen", "S_SCREEN ", "", "SW_GROUP"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(SettingItemTable::Find(missing), kTableEnd);
    }
    EXPECT_EQ(SettingItemTable::Row(kTableEnd).id, kTableEnd) << "past the table: its end row";
    EXPECT_EQ(SwitchKindTable::Kind(SwitchKindTable::Find("SW_GROUP")), SW_GROUP);
    EXPECT_EQ(SwitchKindTable::Kind(SwitchKindTable::Find("SW_PUSH")), SW_PUSH);
    EXPECT_EQ(SwitchKindTable::Kind(SwitchKindTable::Find("SW_ONE")), SW_ONE);
    EXPECT_EQ(SwitchKindTable::Kind(SwitchKindTable::Find("SW_SLIDE")), SW_SLIDE);
    EXPECT_EQ(SwitchKindTable::Find("SW_TOGGLE"), kTableEnd);
}

// Two pages. Page 1: the text speed, the sound switches in four rows of two, three
// volume knobs on a 100-pixel track, the window colour's knobs on a 255-pixel one and
// the questions in two rows; an unknown item before them, and a part after a gap that
// is never read. Page 2: the characters' voice switches and knobs and the window sizes.
// On every page: the page buttons and the return button (a short line).
const char kConfigSections[] =
    "[SYSTEM]\r\n"
    "SYSTEM_PAGE_MAX=2\r\n"
    "SYSTEM_PARTS_0101=0,S_TEXTSPEED,SW_GROUP,100,50,0,0,40,20,3,3,1,50,0,40,0,0,0,0,0\r\n"
    "SYSTEM_PARTS_0102=0,S_SOUND,SW_GROUP,100,100,0,0,40,20,8,2,4,50,0,0,0,0,30,0,0\r\n"
    "SYSTEM_PARTS_0103=0,S_SOUND_VOLUME,SW_SLIDE,300,100,0,60,10,20,3,3,1,0,30,0,0,0,0,100,0\r\n"
    "SYSTEM_PARTS_0104=0,S_WINDOW_STAT,SW_SLIDE,500,100,0,60,10,20,4,4,1,0,30,0,0,0,0,255,0\r\n"
    "SYSTEM_PARTS_0105=0,S_NO_SUCH_ITEM,SW_GROUP,100,400,0,0,40,20,3,3,1,50,0,0,0,0,0,0,0\r\n"
    "SYSTEM_PARTS_0106=0,S_MES_CONFIRM,SW_GROUP,100,300,0,0,40,20,4,2,2,50,0,0,0,0,30,0,0\r\n"
    "SYSTEM_PARTS_0108=0,S_RCLICK,SW_GROUP,100,400,0,0,40,20,3,3,1,50,0,0,0,0,0,0,0\r\n"
    "SYSTEM_PARTS_0201=0,S_CHARASET,SW_PUSH,100,50,0,0,0,0,2,1,2,0,0,0,0,0,40,0,0\r\n"
    "SYSTEM_PARTS_0202=0,S_NS_MODE,SW_GROUP,100,200,0,0,40,20,3,3,1,50,0,0,0,0,0,0,0\r\n"
    "SYSTEM_PARTS_0203=0,S_WS_MODE,SW_GROUP,100,230,0,0,40,20,2,2,1,50,0,0,0,0,0,0,0\r\n"
    "SYSTEM_PARTS_9901=0,S_PAGE,SW_GROUP,100,550,0,100,40,20,2,2,1,50,0\r\n"
    "SYSTEM_PARTS_9902=0,S_GAME,SW_ONE,700,550,0,120,40,20\r\n"
    "[CHARACTER]\r\n"
    "CHR_MAX=2\r\n"
    "CHR_PARAM_01=アキ,AK,100\r\n"
    "CHR_PARAM_02=ミオ,MI,80\r\n"
    "PLAY_SWITCH=1,0,0,0,0,0,140,40,20,0,0,0,0,0,0,0,0\r\n"
    "PLAY_VOLUME=1,0,0,60,0,0,160,10,20,100,0\r\n";

constexpr char kTwoPages[] =
    "0:0 z\"一ページ目\"\n"
    "0:0 z\"二ページ目\"\n";

struct Shown {
    std::uint32_t code;
    std::uint16_t group;
    std::int32_t x, y;
    std::uint16_t kind;
    std::uint8_t checked;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << std::hex << "{0x" << s.code << ", 0x" << s.group << std::dec << ", " << s.x << ", " << s.y
              << ", 0x" << std::hex << s.kind << std::dec << ", " << int(s.checked) << "}";
}

class ConfigScreenTest : public ScreenFixture {
protected:
    // playSwitch: another PLAY_SWITCH value.
    void StartGame(const std::string& windowButtons = "", const char* playSwitch = nullptr,
                   const char* script = kTwoPages) {
        WriteGrp("system/sys_system_base_01.grp", 800, 600);
        WriteGrp("system/sys_system_base_02.grp", 800, 600);
        WriteGrp("system/sys_system_button_01.grp", 200, 200);
        std::string system = kScreenTestSystem;
        system.insert(system.find("[MESSAGE]"), windowButtons);
        std::string config = kConfigSections;
        if (playSwitch) {
            const std::size_t at = config.find("PLAY_SWITCH=") + 12;
            config.replace(at, config.find('\r', at) - at, playSwitch);
        }
        m_system = system + config + "[END]\r\n";
        Start(script, m_system.c_str());
        Frames(10);
        // The two pages' script waits at its first message.
        if (script == kTwoPages) {
            ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
        }
    }
    // Shutdown writes the system file; the next start reads it.
    void Restart() {
        engine->Shutdown();
        engine->m_graphics.Release(1);
        engine.reset();
        Start(kTwoPages, m_system.c_str());
        Frames(10);
    }
    std::vector<Shown> ButtonsShown() const {
        const SystemScreen& p = engine->m_pages[CONFIG_PAGE];
        std::vector<Shown> out;
        for (std::uint32_t i = p.m_savedButtonCount; i < p.m_firstRange.end; ++i) {
            const Button& b = engine->m_buttonList.m_buttons[i];
            out.push_back({b.m_id, b.m_group, static_cast<std::int32_t>(b.m_image.m_current.m_position[0]),
                           static_cast<std::int32_t>(b.m_image.m_current.m_position[1]), b.m_kind,
                           b.m_checked});
        }
        return out;
    }
    const Button& ButtonAt(int k) const {
        return engine->m_buttonList
            .m_buttons[engine->m_pages[CONFIG_PAGE].m_savedButtonCount + static_cast<std::uint32_t>(k)];
    }
    void OpenAndSettle() {
        ASSERT_EQ(ConfigScreen::Open(*engine, 0), 1u);
        ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
    }
    // Grabs the knob at (x, y), moves the pointer by dx and lets go.
    void DragKnob(int x, int y, int dx) {
        g_input.mouseX = x;
        g_input.mouseY = y;
        Frame();
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
        Frame();
        g_input.mouseX = x + dx;
        Frames(2);
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
        Frames(2);
    }

    std::string m_system;
};

constexpr std::uint32_t kTextSpeed = 0x700201;
constexpr std::uint32_t kSound = UI_CODE_SOUND, kVolume = UI_CODE_SOUND_VOLUME, kColour = UI_CODE_WINDOW_STAT;
constexpr std::uint32_t kConfirm = 0x700701, kPage = UI_CODE_PAGE, kGame = UI_CODE_GAME;

// The first page against the settings it opens with: the checked members, the knobs'
// places, the parts read until the first missing number and the shared parts after them.
TEST_F(ConfigScreenTest, PageIsBuiltFromTheSystemSection) {
    StartGame();
    Engine& e = *engine;
    std::uint8_t* sys = e.m_vars.m_sys;
    sys[20] = 1;
    e.SetSoundGroupOn(2, 0);
    e.m_channels[0].SetVolumePercent(40);
    e.m_channels[1].SetVolumePercent(100);
    e.m_channels[2].SetVolumePercent(0);
    const std::uint8_t colour[4] = {200, 17, 0, 255};
    std::memcpy(&sys[50], colour, 4);
    sys[120] = 1;
    sys[121] = 0;
    OpenAndSettle();
    const SystemScreen& p = e.m_pages[CONFIG_PAGE];
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CONFIG);
    EXPECT_EQ(p.m_pageCount, 2);
    EXPECT_EQ(p.m_shown, 1u);
    const std::vector<Shown> want = {
        {kTextSpeed, 1, 100, 50, SW_GROUP, 0},
        {kTextSpeed, 1, 150, 50, SW_GROUP, 1},
        {kTextSpeed, 1, 200, 50, SW_GROUP, 0},
        {kSound, 0x100, 100, 100, SW_GROUP, 0},
        {kSound, 0x100, 150, 100, SW_GROUP, 1},
        {kSound, 0x101, 100, 130, SW_GROUP, 0},
        {kSound, 0x101, 150, 130, SW_GROUP, 1},
        {kSound, 0x102, 100, 160, SW_GROUP, 1},  // switched off: the first
        {kSound, 0x102, 150, 160, SW_GROUP, 0},
        {kSound, 0x103, 100, 190, SW_GROUP, 0},
        {kSound, 0x103, 150, 190, SW_GROUP, 1},
        {kVolume, 0x200, 340, 100, SW_SLIDE, 0},
        {kVolume, 0x201, 400, 130, SW_SLIDE, 0},
        {kVolume, 0x202, 300, 160, SW_SLIDE, 0},
        {kColour, 0x700, 700, 100, SW_SLIDE, 0},
        {kColour, 0x701, 517, 130, SW_SLIDE, 0},
        {kColour, 0x702, 500, 160, SW_SLIDE, 0},
        {kColour, 0x703, 755, 190, SW_SLIDE, 0},
        {kConfirm, 0x800, 100, 300, SW_GROUP, 0},
        {kConfirm, 0x800, 150, 300, SW_GROUP, 1},
        {kConfirm, 0x801, 100, 330, SW_GROUP, 1},
        {kConfirm, 0x801, 150, 330, SW_GROUP, 0},
        {kPage, 1, 100, 550, SW_GROUP, 1},
        {kPage, 1, 150, 550, SW_GROUP, 0},
        {kGame, 2, 700, 550, SW_ONE, 0},
    };
    EXPECT_EQ(ButtonsShown(), want);
    EXPECT_EQ(sys[54], p.m_savedButtonCount + 14) << "the first colour knob";
    EXPECT_EQ(ButtonAt(12).m_dragRange.minX, 300);
    EXPECT_EQ(ButtonAt(12).m_dragRange.maxX, 400);
    EXPECT_EQ(ButtonAt(23).m_sourceRect.x, 40) << "page 2's button shows the second column";
    EXPECT_EQ(ButtonAt(3).m_tag, CONFIG_PAGE);
    EXPECT_EQ(ButtonAt(3).m_parent, &p.m_fade);
    EXPECT_STREQ(ButtonAt(3).m_clickSound, "sse_012");
    EXPECT_STREQ(ButtonAt(12).m_clickSound, "") << "knobs are silent";
}

// Parts whose indexes run past the six channels, the three volume slots, the characters
// read, the four colour knobs or the $sys bank build only the buttons that have an entry,
// and no setting byte but the knobs' index is written.
TEST_F(ConfigScreenTest, IndexesPastTheirTablesAreRefused) {
    StartGame();
    Engine& e = *engine;
    struct Case {
        const char* line;
        int buttons;
    } cases[] = {
        {"0,S_SOUND,SW_GROUP,0,0,0,0,10,10,8,1,8,0,0,0,0,0,10,0,0", 6},
        {"0,S_SOUND_VOLUME,SW_SLIDE,0,0,0,0,10,10,8,8,1,0,10,0,0,0,0,100,0", 6},
        {"0,S_VP_SOUND_DOWN,SW_GROUP,0,0,0,0,10,10,10,2,5,10,0,0,0,0,10,0,0", 6},
        {"0,S_VP_SOUND_DOWN_VOLUME,SW_SLIDE,0,0,0,0,10,10,5,5,1,0,10,0,0,0,0,100,0", 3},
        {"0,S_WINDOW_STAT,SW_SLIDE,0,0,0,0,10,10,6,6,1,0,10,0,0,0,0,255,0", 4},
        {"0,S_CHARASET02,SW_GROUP,0,0,0,0,10,10,4,4,1,10,0,0,0,0,0,0,0", 4},
        {"0,S_CHARASET04,SW_GROUP,0,0,0,0,10,10,4,4,1,10,0,0,0,0,0,0,0", 0},
        {"0,S_MES_CONFIRM,SW_GROUP,0,0,0,0,10,10,150,1,150,0,0,0,0,0,1,0,0", 136},
        {"0,S_E_SPOT_E,SW_GROUP,0,0,0,0,10,10,150,1,150,0,0,0,0,0,1,0,0", 143},
        {"0,S_SOUND_HSE,SW_PUSH,0,0,0,0,10,10,100,10,10,1,0,0,0,0,1,0,0", 86},
        {"0,S_SOUND_HSE02,SW_GROUP,0,0,0,0,10,10,100,1,100,0,0,0,0,0,1,0,0", 83},
        {"0,S_TEXTSPEED,SW_TOGGLE,0,0,0,0,10,10,3,3,1,10,0,0,0,0,0,0,0", 0},
        {"0,S_TEXTSPEED", 0},
    };
    // Two characters, each with a switch and a knob (the fixture's PLAY_ keys), and the
    // entry of the other voices after them: S_CHARASET02 reaches the second character and
    // that entry, S_CHARASET04 nothing.
    ButtonList& list = e.m_buttonList;
    const std::int32_t base = list.m_count;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        list.CutBack(base);
        std::uint8_t before[256];
        std::memcpy(before, e.m_vars.m_sys, sizeof before);
        EXPECT_EQ(ConfigScreen::AddPart(e, 1, c.line), 1u);
        EXPECT_EQ(list.m_count - base, c.buttons);
        before[54] = e.m_vars.m_sys[54];
        EXPECT_EQ(std::memcmp(before, e.m_vars.m_sys, sizeof before), 0);
        for (std::int32_t i = base; i < list.m_count; ++i) {
            const Button& b = list.m_buttons[i];
            if (b.m_id == UI_CODE_CHARA_VOICE || b.m_id == UI_CODE_CHARA_VOLUME) {
                EXPECT_TRUE((b.m_group & 0xFF) == 1 || (b.m_group & 0xFF) == 2)
                    << "the second character and the other voices only";
            }
        }
    }
}

// The items built in rows check what is stored for each row: a category's radio
// position, or each button its own category byte; a volume slot's first button when it
// is off; an option's position only with radio buttons; the sound checks silent; the
// characters' voices as two radio buttons each.
TEST_F(ConfigScreenTest, RowItemsCheckWhatIsStoredForEachRow) {
    StartGame("", "1,0,1,0,0,0,140,20,20,30,0,20,0,0,0,0,0");
    Engine& e = *engine;
    std::uint8_t* sys = e.m_vars.m_sys;
    sys[170] = 1;
    sys[171] = 0;
    sys[173] = 0;
    sys[111] = 1;
    e.m_volumeSlots[0].SetActive(0);
    e.m_volumeSlots[1].SetActive(1);
    e.m_charaParams.SetVoiceOn(0, 0);
    struct Built {
        std::uint16_t group;
        std::uint16_t kind;
        std::uint8_t checked;
        bool operator==(const Built&) const = default;
    };
    struct Case {
        const char* line;
        std::vector<Built> built;
    } cases[] = {
        {"0,S_SOUND_HSE,SW_GROUP,0,0,0,0,10,10,4,2,2,10,0,0,0,0,10,0,0",
         {{0x300, SW_GROUP, 0}, {0x300, SW_GROUP, 1}, {0x301, SW_GROUP, 1}, {0x301, SW_GROUP, 0}}},
        {"0,S_SOUND_HSE02,SW_PUSH,0,0,0,0,10,10,3,3,1,10,0,0,0,0,0,0,0",
         {{0x303, SW_PUSH, 0}, {0x303, SW_PUSH, 1}, {0x303, SW_PUSH, 1}}},
        {"0,S_VP_SOUND_DOWN,SW_GROUP,0,0,0,0,10,10,4,2,2,10,0,0,0,0,10,0,0",
         {{0x110, SW_GROUP, 1}, {0x110, SW_GROUP, 0}, {0x111, SW_GROUP, 0}, {0x111, SW_GROUP, 1}}},
        {"0,S_E_SPOT_F,SW_GROUP,0,0,0,0,10,10,2,2,1,10,0,0,0,0,0,0,0",
         {{0x401, SW_GROUP, 0}, {0x401, SW_GROUP, 1}}},
        {"0,S_E_SPOT_F,SW_ONE,0,0,0,0,10,10,2,2,1,10,0,0,0,0,0,0,0",
         {{0x401, SW_GROUP, 0}, {0x401, SW_GROUP, 0}}},
        {"0,S_SOUND_CHECK,SW_ONE,0,0,0,0,10,10,3,3,1,10,0,0,0,0,0,0,0",
         {{0x3f0, SW_ONE, 0}, {0x3f1, SW_ONE, 0}, {0x3f2, SW_ONE, 0}}},
        {"0,S_CHARASET,SW_GROUP,0,0,0,0,0,0,2,1,2,0,0,0,0,0,40,0,0",
         {{0x600, SW_GROUP, 1},
          {0x600, SW_GROUP, 0},
          {0x601, SW_GROUP, 0},
          {0x601, SW_GROUP, 1},
          {0x500, SW_SLIDE, 0},
          {0x501, SW_SLIDE, 0}}},
    };
    ButtonList& list = e.m_buttonList;
    const std::int32_t base = list.m_count;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        list.CutBack(base);
        ConfigScreen::AddPart(e, 1, c.line);
        std::vector<Built> built;
        for (std::int32_t i = base; i < list.m_count; ++i) {
            const Button& b = list.m_buttons[i];
            built.push_back({b.m_group, b.m_kind, b.m_checked});
            if (b.m_group >= 0x3f0 && b.m_group <= 0x3f2) {
                EXPECT_STREQ(b.m_clickSound, "") << "the sound checks play only their own sound";
            }
        }
        EXPECT_TRUE(built == c.built);
    }
    // The second radio button of a character stands beside the first, with its own picture.
    const Button& second = list.m_buttons[base + 1];
    EXPECT_EQ(second.m_image.m_current.m_position[0], 30.0f);
    EXPECT_EQ(second.m_sourceRect.x, 20);
}

// Each kind of control changes its setting through the dispatcher at once: a radio
// button the text speed, a knob the music's volume, a toggle a character's voice (on the
// second page, reached by its page button). A restart keeps all three, and the next
// opening shows them, on the first page again.
TEST_F(ConfigScreenTest, ClicksChangeSettingsAndARestartKeepsThem) {
    StartGame();
    Engine& e = *engine;
    e.m_channels[0].SetVolumePercent(40);
    OpenAndSettle();
    ClickAt(210, 60);
    EXPECT_EQ(e.m_vars.m_sys[20], 2);
    EXPECT_EQ(e.m_textBox.m_textSpeed, 2);
    DragKnob(345, 110, 35);
    EXPECT_EQ(e.m_vars.m_sys[155], 75);
    EXPECT_EQ(e.m_channels[0].GetVolumePercent(), 75);
    EXPECT_EQ(e.m_channels[0].storedVolume, -5000 + 50 * 75);

    ClickAt(160, 560);
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
    SystemScreen& p = e.m_pages[CONFIG_PAGE];
    EXPECT_EQ(p.m_page, 1);
    const std::vector<Shown> page2 = ButtonsShown();
    ASSERT_EQ(page2.size(), 12u);
    EXPECT_EQ(page2[0], (Shown{UI_CODE_CHARA_VOICE, 0x500, 100, 50, SW_PUSH, 1}));
    EXPECT_EQ(page2[1], (Shown{UI_CODE_CHARA_VOICE, 0x501, 100, 90, SW_PUSH, 1}));
    EXPECT_EQ(page2[2], (Shown{UI_CODE_CHARA_VOLUME, 0x500, 260, 50, SW_SLIDE, 0}));
    EXPECT_EQ(page2[3], (Shown{UI_CODE_CHARA_VOLUME, 0x501, 240, 90, SW_SLIDE, 0}));
    EXPECT_EQ(page2[4].kind, SW_GROUP) << "window sizes live in a window";
    EXPECT_EQ(page2[10], (Shown{kPage, 1, 150, 550, SW_GROUP, 1}));
    ClickAt(110, 60);
    EXPECT_EQ(e.m_charaParams.m_entries[0].voiceOn, 0u);
    RightClick();
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_FREE));
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);

    Restart();
    Engine& f = *engine;
    EXPECT_EQ(f.m_vars.m_sys[20], 2);
    EXPECT_EQ(f.m_textBox.m_textSpeed, 2);
    EXPECT_EQ(f.m_vars.m_sys[155], 75);
    EXPECT_EQ(f.m_channels[0].GetVolumePercent(), 75);
    EXPECT_EQ(f.m_charaParams.m_entries[0].voiceOn, 0u);
    EXPECT_EQ(f.m_charaParams.m_entries[1].percent, 80);
    OpenAndSettle();
    EXPECT_EQ(f.m_pages[CONFIG_PAGE].m_page, 0) << "every opening starts on the first page";
    EXPECT_EQ(ButtonAt(2).m_checked, 1u);
    EXPECT_EQ(ButtonAt(11).m_image.m_current.m_position[0], 375.0f);
}

// The entry after the last character read belongs to every voice that matches no key:
// a grid one place longer than the characters builds its switch and knob, both change
// that entry through the dispatcher, and a restart keeps it.
TEST_F(ConfigScreenTest, TheOtherVoicesHaveASwitchAndAKnob) {
    StartGame();
    const std::string two = "S_CHARASET,SW_PUSH,100,50,0,0,0,0,2,1,2,";
    m_system.replace(m_system.find(two), two.size(), "S_CHARASET,SW_PUSH,100,50,0,0,0,0,3,1,3,");
    Restart();
    Engine& e = *engine;
    OpenAndSettle();
    ClickAt(160, 560);
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
    const std::vector<Shown> page2 = ButtonsShown();
    ASSERT_EQ(page2.size(), 14u);
    EXPECT_EQ(page2[2], (Shown{UI_CODE_CHARA_VOICE, 0x502, 100, 130, SW_PUSH, 1}));
    EXPECT_EQ(page2[5], (Shown{UI_CODE_CHARA_VOLUME, 0x502, 260, 130, SW_SLIDE, 0}));
    ClickAt(110, 140);
    DragKnob(265, 140, -50);
    const CharaParamTable& t = e.m_charaParams;
    float f = 0;
    EXPECT_EQ(t.GetByName("ZZ_001", &f), 0u) << "the other voices are off";
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(t.GetByName("AK_001", &f), 1u) << "the characters keep their own";
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_EQ(t.GetPercentByIndex(1), 80);
    RightClick();
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_FREE));

    Restart();
    EXPECT_EQ(engine->m_charaParams.GetByName("ZZ_001", &f), 0u);
    EXPECT_FLOAT_EQ(f, 0.5f);
}

// In full screen the window sizes do not react; in a wide window the wide size of
// $sys[2] is the checked one.
TEST_F(ConfigScreenTest, WindowSizesFollowTheScreenMode) {
    StartGame();
    Engine& e = *engine;
    e.m_vars.m_sys[0] = 1;
    e.m_vars.m_sys[1] = 1;
    e.m_vars.m_sys[2] = 1;
    OpenAndSettle();
    ClickAt(160, 560);
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
    const std::vector<Shown> page2 = ButtonsShown();
    ASSERT_EQ(page2.size(), 12u);
    for (int i = 4; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page2[static_cast<std::size_t>(i)].code, UI_CODE_SCREEN_SIZE);
        EXPECT_EQ(page2[static_cast<std::size_t>(i)].kind, BUTTON_INERT);
        EXPECT_EQ(page2[static_cast<std::size_t>(i)].checked, i == 8 ? 1 : 0);
    }
    const std::uint16_t sizeBefore = e.m_gameSize.width;
    ClickAt(110, 210);
    EXPECT_EQ(e.m_gameSize.width, sizeBefore);
}

// A page whose base picture is missing builds nothing and stays where it was; the screen
// still closes with a right click.
TEST_F(ConfigScreenTest, MissingBasePictureBuildsNothing) {
    StartGame();
    Engine& e = *engine;
    OpenAndSettle();
    const std::vector<Shown> first = ButtonsShown();
    EXPECT_EQ(ConfigScreen::BuildPage(e, 2), 0);
    EXPECT_EQ(ButtonsShown(), first);
    RightClick();
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_FREE));
    EXPECT_EQ(e.m_buttonList.m_count, static_cast<std::int32_t>(e.m_pages[CONFIG_PAGE].m_savedButtonCount));
}

// End to end: the message window's configuration button opens the screen, a click on a
// radio button changes the text speed, the return button closes it without turning the
// page, and the next click goes on to the next page. A right click opens it too.
TEST_F(ConfigScreenTest, OpenedFromTheMessageWindowAndBackToPlay) {
    StartGame("TWB_SYSTEM=1,0,480,10,0,0,24,24\r\n");
    Engine& e = *engine;
    ASSERT_EQ(e.m_textBox.m_windowSettled, 1u);
    const std::string first = PageText();
    ClickAt(510, 440);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CONFIG);
    EXPECT_EQ(e.m_pageWord, CONFIG_PAGE);
    EXPECT_EQ(e.m_textBox.m_windowShown, 0u);
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
    ClickAt(110, 60);
    EXPECT_EQ(e.m_vars.m_sys[20], 0);
    EXPECT_EQ(e.m_textBox.m_textSpeed, 0);
    ClickAt(710, 560);
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_FREE));
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(e.m_textBox.m_windowShown, 1u);
    EXPECT_EQ(PageText(), first);

    e.m_vars.m_sys[60] = 0;
    RightClick();
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CONFIG);
    EXPECT_EQ(e.m_textBox.m_windowShown, 0u) << "the right click does not bring the window back";
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
    RightClick();
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_FREE));
    EXPECT_EQ(PageText(), first);
    for (int i = 0; i < 4 && PageText() == first; ++i) ClickOn();
    EXPECT_EQ(PageText(), Sjis("　二ページ目"));
}

// Opened by the script, the screen keeps the script waiting; its close lets the script
// go on.
TEST_F(ConfigScreenTest, AScriptOpensItAndGoesOnWhenItCloses) {
    StartGame("", nullptr,
              "64:22\n"
              "0:0 z\"あとのページ\"\n");
    Engine& e = *engine;
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CONFIG);
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_CONFIG_IDLE));
    EXPECT_EQ(e.m_pages[CONFIG_PAGE].m_resumeOnClose, 1u);
    RightClick();
    ASSERT_TRUE(FramesUntil(CONFIG_PAGE, PAGE_STATE_FREE));
    EXPECT_TRUE(ReachPage("　あとのページ"));
}

}  // namespace
