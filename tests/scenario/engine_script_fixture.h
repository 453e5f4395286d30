#pragma once
// An Engine started headless on a test game folder with an assembled start script,
// driven frame by frame on the test clock.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/shell/message_handler_table.h"
#include "tests/engine/game_folder_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace testing_support {

class EngineScriptFixture : public GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        ClearMessageHandlers();
        g_windowActive = 1;
        g_input = ProgramInput{};
    }
    void TearDown() override {
        if (engine) engine->m_graphics.Release(1);
        engine.reset();
        ClearMessageHandlers();
        g_input = ProgramInput{};
        GameFolderFixture::TearDown();
    }
    // Assembles the source into script/start.sct and initialises an Engine.
    void StartEngine(const std::string& source, const char* windowClass) {
        std::string error;
        std::vector<std::uint8_t> bytes = sct::AssembleToBytes(source, &error);
        ASSERT_TRUE(error.empty()) << error;
        Write("script/start.sct", std::string(bytes.begin(), bytes.end()));
        engine = std::make_unique<Engine>();
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "%s", windowClass);
        ASSERT_EQ(engine->Init(0), 1u);
    }
    // One due frame, 40 ms after the last.
    void Frame() {
        clock.Advance(40);
        engine->Frame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Press in one frame, release over the next two.
    void Click() {
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
        Frame();
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
        Frames(2);
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace testing_support
