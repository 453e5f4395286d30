// A picture, a voice, a sound or a piece of music that the game asks for by name and its
// folder has not got is named on stderr, once however often it is asked for again. The
// names the engine only tries (a face matched from a voice, a clothes variant, a voice
// in skip mode, a screen's or a button's own sound, a button picture no part draws from)
// write nothing, and neither does a whole play of the sample game.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/scene/game_screen.h"
#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "screens/save_screen.h"
#include "screens/system_screen.h"
#include "tests/scenario/scene/scene_fixture.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

using testing_support::SolidPicture;
using testing_support::TgaBytes;

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A "_system" with one speaker, アキ (voices AK...), the keys of a case added to its
// sections.
std::string System(const std::string& character, const std::string& system, const std::string& window,
                   const std::string& more = "") {
    return "[GAMESYSTEM]\r\n[CHARACTER]\r\nCHR_MAX=1\r\nCHR_PARAM_01=アキ,AK,100\r\n" + character +
           "[SYSTEM]\r\nSYS_DEF_SOUND_VOLUME=100,100,100,100\r\n" + system +
           testing_support::kMessageWindowSection + window + more + "[END]\r\n";
}

// The command asked for again and again, a frame or a click apart.
std::string Again(const std::string& command) {
    return "*again\n" + command + "80:40 u32 1\n16:1 u8 1 u8 1 z\"again\"\n";
}

class MissingFileReport : public testing_support::ScriptRunFixture {
protected:
    void Picture(const std::string& relative) {
        Write(relative, TgaBytes(SolidPicture(64, 32, 0xFF8080FFu)));
    }
    // Press in one frame, release over the next two, at a place of the game picture.
    void ClickAt(int x, int y, int button = MOUSE_LEFT) {
        g_input.mouseX = x;
        g_input.mouseY = y;
        g_input.buttons[button].event = BUTTON_EVENT_DOWN;
        Frame();
        g_input.buttons[button].event = BUTTON_EVENT_UP;
        Frames(2);
    }
    // A player who reads on: the movie and each page clicked on over the scene, a choice
    // taken, the mini-game's minute left to run out, the settings the script opens
    // closed with a right click.
    void ReadOn() {
        Engine& e = *engine;
        if (e.m_mode == MODE_MINIGAME) return Frame(2000);
        switch (e.m_uiSubMode) {
            case UI_SUBMODE_CHOICE:
                return ClickAt(400, 240);
            case UI_SUBMODE_CONFIG:
                Frames(15);
                return ClickAt(400, 300, MOUSE_RIGHT);
            default:
                Frames(4);
                return ClickAt(400, 150);
        }
    }
    // Reads on until the game shows the UI sub-mode; false when it does not.
    bool ReadOnUntil(std::uint16_t subMode, int steps = 200) {
        for (int i = 0; i < steps; ++i) {
            if (engine->m_mode == MODE_GAME && engine->m_uiSubMode == subMode) return true;
            ReadOn();
        }
        return false;
    }
};

TEST_F(MissingFileReport, WhatTheGameAsksForIsNamedOnceAndWhatTheEngineTriesNever) {
    const std::string configPage =
        "SYSTEM_PAGE_MAX=1\r\n"
        "SYSTEM_PARTS_0101=%d,S_TEXTSPEED,SW_GROUP,200,100,0,0,36,30,10,10,1,40,0,36,0,0,0,0,0\r\n";
    auto withPicture = [&](int picture) {
        std::string s = configPage;
        s.replace(s.find("%d"), 2, std::to_string(picture));
        return s;
    };
    // Opens the configuration screen twice (each opening builds its page) and closes it.
    auto openConfig = [](Engine& e) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(ConfigScreen::Open(e, 0), 1u);
            ConfigScreen::StartClose(e);
            SystemScreen::Close(e, &e.m_pages[CONFIG_PAGE]);
        }
    };
    struct Case {
        const char* label;
        std::string system;
        std::string source;
        std::function<void()> files;
        std::function<void(Engine&)> act;  // after the start, before the frames
        const char* line;                  // named once; null: no "not found" at all
        bool clicks = true;                // false: the frames run without input
        const char* face = nullptr;        // the face the page looked for
    } cases[] = {
        {"background", System("", "", ""), Again("32:2 u16 0 z\"bg_none\"\n"), nullptr, nullptr,
         "belmoran: bg_none: picture not found\n"},
        {"face the script names", System("", "", ""), Again("0:60 z\"f_none\"\n0:0 z\"顔のあるページ\"\n"),
         nullptr, nullptr, "belmoran: f_none: picture not found\n"},
        {"voice", System("", "", ""), Again("48:100 z\"AK_none\"\n"), nullptr, nullptr,
         "belmoran: AK_none: voice not found\n"},
        {"voice of a page", System("", "", ""), Again("0:2 z\"アキ,声のはずのページ,AK_gone\"\n"), nullptr,
         nullptr, "belmoran: AK_gone: voice not found\n"},
        {"sound effect", System("", "", ""), Again("48:200 u16 0 u16 100 z\"se_none\"\n"), nullptr, nullptr,
         "belmoran: se_none: sound not found\n"},
        {"random set", System("", "", ""), Again("48:203 z\"se_a,se_none,se_b\"\n"),
         [this] {
             WriteTone("se/se_a.wav", 0.05);
             WriteTone("se/se_b.wav", 0.05);
         },
         nullptr, "belmoran: se_none: sound not found\n"},
        {"music", System("", "", ""), Again("48:0 u16 0 u16 100 z\"bgm_none\"\n"), nullptr, nullptr,
         "belmoran: bgm_none: music not found\n"},
        {"button picture a part draws from", System("", withPicture(1), ""), Again("0:0 z\"設定\"\n"),
         [this] { Picture("system/sys_system_base_01.tga"); }, openConfig,
         "belmoran: sys_system_button_02: picture not found\n"},
        // Only tried:
        {"face matched from the voice", System("", "", "FACE_CMP_SIZE=2\r\n"),
         "32:101 u16 0 u8 0 u8 0 z\"ak_01\"\n" + Again("0:2 z\"アキ,やあ。,AK0001\"\n"),
         [this] {
             Picture("chr/ak_01.tga");
             WriteTone("voice/AK0001.wav", 0.05);
         },
         nullptr, nullptr, true, "fak_01"},
        {"voice in skip mode", System("", "", ""), Again("48:100 z\"AK_none\"\n"), nullptr,
         [](Engine& e) {
             e.m_textBox.m_skipMode = 1;
             e.m_vars.m_sys[40] = 1;  // skip what was never read too
         },
         nullptr, false},
        {"clothes variant", System("CHR_CLOTHES_CHANGE=1,1,a,b\r\n", "", ""),
         Again("32:101 u16 0 u8 0 u8 0 z\"ca_aki\"\n"), [this] { Picture("chr/ca_aki.tga"); },
         [](Engine& e) { e.m_vars.m_sys[14] = 2; }, nullptr},
        {"screen's sounds, button pictures no part draws from", System("", withPicture(0), ""),
         Again("0:0 z\"設定\"\n"),
         [this] {
             Picture("system/sys_system_base_01.tga");
             Picture("system/sys_system_button_01.tga");
         },
         openConfig, nullptr},
        {"choice's sounds",
         System("", "", "", "[SELECT]\r\nSELECT_WIDTH=400\r\nSELECT_HEIGHT=40\r\nSELECT_POSY=220\r\n"),
         "16:20 u16 0 u8 2 z\"x 1はい,yes 2いいえ,yes\"\n*yes\n0:0 z\"選んだ\"\n",
         [this] { Picture("system/sys_select.tga"); },
         [](Engine&) {
             g_input.mouseX = 400;
             g_input.mouseY = 240;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DropEngine();
        if (c.files) c.files();
        // What a test folder without the window's pictures says at the start is left out.
        Start(c.source, c.system.c_str());
        testing::internal::CaptureStderr();
        if (c.act) c.act(*engine);
        for (int i = 0; i < 30; ++i) c.clicks ? Click() : Frames(3);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.line) {
            EXPECT_EQ(Count(err, c.line), 1) << err;
            EXPECT_EQ(Count(err, " not found"), 1) << err;
        } else {
            EXPECT_EQ(Count(err, " not found"), 0) << err;
        }
        if (c.face) {
            EXPECT_STREQ(engine->m_textBox.m_page.m_face, c.face);
        }
    }
}

// The sample game played through as a new player meets it: the story with its movie,
// voiced pages, mini-game, choices and the settings its script opens; the backlog in
// both modes, the save and load screens; then every item of the extras menu. It asks for
// faces it has not got, button pictures of the settings that no part draws from, and
// characters of the viewer in combinations it has not got: none of these is named.
TEST_F(MissingFileReport, APlayOfTheSampleGameNamesNothingAsMissing) {
    testing::internal::CaptureStderr();
    StartSampleGame();
    Engine& e = *engine;
    // Into the meeting by the fountain, where Aoi's pages are voiced.
    for (int i = 0; i < 12; ++i) ReadOn();
    ASSERT_TRUE(ReadOnUntil(UI_SUBMODE_MESSAGE));
    // The screens of the window's buttons, each closed with a right click.
    struct Screen {
        const char* name;
        std::function<std::uint32_t(Engine&)> open;
        std::uint16_t subMode;
    } screens[] = {
        {"backlog", [](Engine& x) { return BacklogScreen::Open(x, 0); }, UI_SUBMODE_BACKLOG},
        {"backlog's record mode", [](Engine& x) { return BacklogScreen::Open(x, 1); }, UI_SUBMODE_BACKLOG},
        {"save", [](Engine& x) { return SaveScreen::Open(x, 0); }, UI_SUBMODE_SAVE},
        {"load", [](Engine& x) { return LoadScreen::Open(x, 0); }, UI_SUBMODE_LOAD},
        {"settings", [](Engine& x) { return ConfigScreen::Open(x, 0); }, UI_SUBMODE_CONFIG},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(s.open(e), 1u);
        Frames(20);
        EXPECT_EQ(e.m_uiSubMode, s.subMode);
        ClickAt(400, 300, MOUSE_RIGHT);
        Frames(20);
        EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    }
    // The rest of the story, to the menu over a picture; おまけを見る leads to the extras.
    ASSERT_TRUE(ReadOnUntil(UI_SUBMODE_BUTTON_MENU, 400));
    Frames(20);
    ClickAt(400, 250);
    // Each extra, and back to the menu: a click on its cell, then its own way out.
    struct Extra {
        const char* name;
        int x, y;               // its cell
        std::uint16_t subMode;  // the screen it opens
        int leaveX, leaveY;     // its way back: a button, or a right click where x is -1
    } extras[] = {
        {"settings", 170, 230, UI_SUBMODE_CONFIG, -1, 0},
        {"gallery", 400, 230, UI_SUBMODE_EXTRA, -1, 0},
        {"album", 630, 230, UI_SUBMODE_EXTRA, 730, 518},
        {"character viewer", 170, 330, UI_SUBMODE_EXTRA, 732, 564},
        {"ring", 400, 330, UI_SUBMODE_RING, 720, 518},
    };
    for (const Extra& x : extras) {
        SCOPED_TRACE(x.name);
        ASSERT_TRUE(ReadOnUntil(UI_SUBMODE_BUTTON_MENU));
        Frames(20);
        ClickAt(x.x, x.y);
        ASSERT_TRUE(ReadOnUntil(x.subMode));
        Frames(20);
        if (std::string(x.name) == "character viewer") {
            // Every choice stepped on: background, character, costume twice each, then
            // the second pose in close-up, which has no picture, and the faces.
            for (int row : {0, 0, 1, 1, 2, 2, 3, 4, 5, 5}) {
                ClickAt(784, 56 + 50 * row);
                Frames(4);
            }
        }
        if (x.leaveX < 0)
            ClickAt(400, 300, MOUSE_RIGHT);
        else
            ClickAt(x.leaveX, x.leaveY);
        Frames(20);
    }
    // もどる: back to the garden, whose last page comes before the script's quit question.
    ASSERT_TRUE(ReadOnUntil(UI_SUBMODE_BUTTON_MENU));
    Frames(20);
    ClickAt(630, 330);
    ASSERT_TRUE(ReadOnUntil(UI_SUBMODE_CONFIRM));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(err, " not found"), 0) << err;
}

}  // namespace
