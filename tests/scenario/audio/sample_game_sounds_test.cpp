// Every sound the sample game asks for is part of it: the screens' opening and closing
// sounds, the sounds of every button, and whatever its scripts and definitions name. A
// sound that is not found plays nothing, and the screens' and buttons' own sounds are
// only tried, without a word on stderr, so the game folder the build assembles is
// checked here.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/resource/file_locator.h"
#include "scenario/audio/sound_channel.h"
#include "scenario/scene/button.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"
#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "screens/mini_game.h"
#include "screens/save_screen.h"
#include "screens/system_screen.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

class SampleGameSounds : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        StartSampleGame();
    }
    bool Found(const char* name, std::uint32_t category) {
        return engine->m_locator.Find(name, category, 0) == 1;
    }
    // The channel's sound, which it names only once the sound was found.
    std::string Playing(int channel) const { return engine->m_channels[channel].name; }
    void Silence(int channel) { engine->m_channels[channel].name[0] = 0; }
};

// Each screen the player opens plays its opening sound, and its closing fade its closing
// sound, on the channel of the screens' sounds.
TEST_F(SampleGameSounds, EachScreenPlaysItsOpeningAndClosingSound) {
    Engine& e = *engine;
    struct Case {
        const char* screen;
        std::function<std::uint32_t(Engine&)> open, close;
        int page;
        const char* opening;
        const char* closing;
    } cases[] = {
        {"configuration", [](Engine& x) { return ConfigScreen::Open(x, 0); }, ConfigScreen::StartClose,
         CONFIG_PAGE, "sse_011", "sse_012"},
        {"save", [](Engine& x) { return SaveScreen::Open(x, 0); }, SaveScreen::StartClose, SAVE_PAGE,
         "sse_021", "sse_022"},
        {"load", [](Engine& x) { return LoadScreen::Open(x, 0); }, LoadScreen::StartClose, LOAD_PAGE,
         "sse_031", "sse_032"},
        {"backlog", [](Engine& x) { return BacklogScreen::Open(x, 0); }, BacklogScreen::StartClose,
         BACKLOG_PAGE, "sse_041", "sse_042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Silence(SOUND_CH_SYSTEM);
        ASSERT_EQ(c.open(e), 1u);
        EXPECT_EQ(Playing(SOUND_CH_SYSTEM), c.opening);
        Silence(SOUND_CH_SYSTEM);
        c.close(e);
        EXPECT_EQ(Playing(SOUND_CH_SYSTEM), c.closing);
        SystemScreen::Close(e, &e.m_pages[c.page]);
    }
}

// The sounds that buttons take (every preset: the window's and the mode menu's buttons,
// the screens', the choices', the menus' and the ring's) and the camera's.
TEST_F(SampleGameSounds, EveryButtonSoundAndTheCamerasAreInTheGame) {
    std::vector<std::string> names{"sse_900"};
    for (int preset = 0; preset <= 6; ++preset) {
        Button b;
        b.SetSoundPreset(preset);
        names.push_back(b.m_hoverSound);
        names.push_back(b.m_clickSound);
    }
    for (const std::string& name : names) EXPECT_TRUE(Found(name.c_str(), RES_SSE)) << name;
}

// What the scripts play (music, voices, effects, the voices of their messages, the
// gallery's music items) and the voices of the mini-game they start, from its definition.
TEST_F(SampleGameSounds, EverySoundTheScriptsAndDefinitionsNameIsInTheGame) {
    Engine& e = *engine;
    e.m_vars.m_sys[11] = 1;  // the effects played only with the finish effect on
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Game("script"))) {
        if (entry.path().extension() != ".sct") continue;
        const std::string script = entry.path().stem().string();
        ASSERT_EQ(ScriptInterpreter::LoadScript(e, script.c_str()), 1u) << script;
        for (std::int32_t i = 0; i < e.m_script.RecordCount(); ++i) {
            ScriptCommand c;
            ASSERT_EQ(e.m_script.GetCommand(i, &c), 1u);
            SCOPED_TRACE(script + " record " + std::to_string(i) + " " + std::to_string(c.group) + ":" +
                         std::to_string(c.command));
            char text[sizeof c.payload + 1];
            if (c.group == 48) {
                const int family = c.command / 100, kind = c.command % 100;
                int channel = -1;
                if (c.command == 0) channel = SOUND_CH_BGM;
                if (c.command == 100) channel = SOUND_CH_VOICE;
                if (family >= SOUND_CH_SE_FIRST && family <= SOUND_CH_SE_LAST && (kind <= 1 || kind == 4))
                    channel = family;
                if (family >= SOUND_CH_SE_FIRST && family <= SOUND_CH_SE_LAST && kind == 3)
                    ADD_FAILURE() << "a random set: its names are not checked here";
                if (channel < 0) continue;
                Silence(channel);
                ScriptInterpreter::ExecSoundCommand(e, c);
                EXPECT_NE(Playing(channel), "") << "not found";
                ++checked;
            } else if (c.group == 0 && c.command >= 1 && c.command <= 7) {
                // A narration's voice is its second field, a speech's its third.
                PayloadText(c, 0, text, sizeof text);
                char voice[256] = {};
                GetField(text, c.command == 1 ? 1 : 2, ',', voice, sizeof voice);
                if (!voice[0]) continue;
                EXPECT_TRUE(Found(voice, RES_VOICE)) << voice;
                ++checked;
            } else if (c.group == 80 && c.command == 100) {
                // The mini-game the command starts: the voices of its levels, its ends and
                // its finds.
                ASSERT_EQ(ScriptInterpreter::ExecVariableCommand(e, c), 0u) << "the game starts";
                MiniGame* game = TheMiniGame();
                ASSERT_NE(game, nullptr);
                std::vector<std::string> voices;
                for (const auto& v : game->m_levelVoices) voices.emplace_back(v);
                for (const auto& v : game->m_endVoices) voices.emplace_back(v);
                for (int level = 0; level < kMiniGameLevels; ++level) {
                    game->LoadHitAreas(e, level);
                    for (int k = 0; k < game->m_hitAreaCount; ++k)
                        voices.emplace_back(game->m_hitAreas[k].voice);
                }
                e.EndMiniGame();
                for (const std::string& v : voices) {
                    if (v.empty()) continue;
                    EXPECT_TRUE(Found(v.c_str(), RES_VOICE)) << v;
                    ++checked;
                }
            } else if (c.group == 64 && c.command == 70 && GetU16(c.payload) == 30) {
                // A gallery item of kind 30 plays the music its text names.
                PayloadText(c, 10, text, sizeof text);
                EXPECT_TRUE(Found(text, RES_MUSIC)) << text;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 20) << "the scripts and the mini-game name their sounds";
}

}  // namespace
