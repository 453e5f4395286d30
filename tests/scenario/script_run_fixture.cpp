/*
 * Drives an Engine frame by frame for script tests. Start and StartSampleGame first fill the game
 * folder, then create and initialise the Engine; Click, ReachPage and ClickOn all move time on
 * through Frame. The input state and message handlers are globals, so both SetUp and DropEngine
 * clear them to keep one Engine's leftovers from the next.
 */
#include "tests/scenario/script_run_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/shell/message_handler_table.h"
#include "scenario/scene/game_screen.h"
#include "tools/sct/sct_assembler.h"

namespace testing_support {

void ScriptRunFixture::SetUp() {
    GameFolderFixture::SetUp();
    ClearMessageHandlers();
    g_windowActive = 1;
    g_input = ProgramInput{};
}

void ScriptRunFixture::TearDown() {
    // The Engine must go before the base class tears down the folder it ran on.
    DropEngine();
    GameFolderFixture::TearDown();
}

void ScriptRunFixture::DropEngine() {
    // Null when no Engine was started or it was already dropped; a repeated call then only clears
    // the globals.
    if (engine) {
        engine->m_sound.Release();
        engine->m_graphics.Release(1);
    }
    engine.reset();
    ClearMessageHandlers();
    g_input = ProgramInput{};
}

void ScriptRunFixture::StartSampleGame() {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(BELMORAN_BINARY_DIR) + "/demo/game")) {
        const std::string name = entry.path().filename().string();
        // Compares top-level names only; a nested folder called save would still be copied.
        if (name == "save" || name == "photo") continue;
        std::filesystem::copy(
            entry.path(), std::filesystem::path(temp->Path()) / name,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    engine = std::make_unique<Engine>();
    ASSERT_EQ(engine->Init(0), 1u);
}

void ScriptRunFixture::Start(const std::string& source, const char* system) {
    std::string error;
    std::vector<std::uint8_t> bytes = sct::AssembleToBytes(source, &error);
    ASSERT_TRUE(error.empty()) << error;
    Write("script/start.sct", std::string(bytes.begin(), bytes.end()));
    Pack("srp.pac", {{"_system", Sjis(system)}});
    engine = std::make_unique<Engine>();
    std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "script-run");
    ASSERT_EQ(engine->Init(0), 1u);
}

void ScriptRunFixture::Frame(std::uint32_t ms) {
    clock.Advance(ms);
    engine->Frame();
}

void ScriptRunFixture::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

void ScriptRunFixture::Click() {
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
    Frame();
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
    Frames(2);
}

std::string ScriptRunFixture::PageText() const { return engine->m_textBox.m_page.m_text[0]; }

bool ScriptRunFixture::ReachPage(const char* utf8, int frames) {
    const std::string want = Sjis(utf8);
    // Looks once more than it runs frames: with frames = 2 it checks, steps, checks, steps,
    // checks. With 0 it only looks.
    for (int i = 0; i <= frames; ++i) {
        if (PageText() == want && engine->m_uiSubMode == UI_SUBMODE_MESSAGE) return true;
        if (i < frames) Frame();
    }
    return false;
}

void ScriptRunFixture::ClickOn() {
    // Six frames of 40 ms give the page 240 ms before the press.
    Frames(6);
    Click();
}

}  // namespace testing_support
