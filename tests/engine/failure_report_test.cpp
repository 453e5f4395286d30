// Every failure that the game shows in a box or passes over also leaves one line on
// stderr naming the file and the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/shell/message_handler_table.h"
#include "engine/shell/program.h"
#include "platform/debug.h"
#include "platform/gpu.h"
#include "platform/messages.h"
#include "scenario/script/script_interpreter.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

using testing_support::Sjis;

// Holds one Engine at a time and installs it as the global one. A test that builds several has to
// take each down itself before the next Run, because TearDown sees only the last.
class FailureReportTest : public testing_support::GameFolderFixture {
protected:
    // The graphics are released while the Engine still exists, and the base class comes last,
    // after everything that uses the game folder is gone. The pointer is null here when a test has
    // already reset it.
    void TearDown() override {
        if (engine) engine->m_graphics.Release(1);
        engine.reset();
        SetTheEngine(nullptr);
        ClearMessageHandlers();
        GameFolderFixture::TearDown();
    }
    // Builds the Engine and runs what the case does, returning what went to stderr.
    std::string Run(const std::function<void()>& act) {
        // The capture starts before construction because the constructor already reports failures,
        // such as a save folder that cannot be made.
        testing::internal::CaptureStderr();
        engine = std::make_unique<Engine>();
        SetTheEngine(engine.get());
        // Without a system definition the constructor leaves this name empty, so a fixed one is
        // put in before the case runs.
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "report");
        act();
        return testing::internal::GetCapturedStderr();
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(FailureReportTest, AStartWithoutSystemOrScriptSaysWhyAndFails) {
    int status = 0;
    const std::string err = Run([&] { status = ProgramMain(*engine); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("belmoran: _system: missing or unreadable"), std::string::npos) << err;
    // The file macros are optional: no line about them.
    EXPECT_EQ(err.find("_filemacro"), std::string::npos) << err;
    EXPECT_NE(err.find("belmoran: start: script not found"), std::string::npos) << err;
    // The box keeps its text.
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_EQ(boxes.Records().back().text, Sjis("スクリプトの初期化に失敗しました"));
}

TEST_F(FailureReportTest, DamagedFilesAreNamedWithTheReason) {
    testing_support::WriteStartScript(temp->Path());
    Write("grp/broken.grp", "not a picture at all, only text");
    Write("se/broken.wav", "RIFF....WAVEfmt garbage");
    Write("mask/broken.grp", "not a mask either");
    Write("script/damaged.sct", std::string("\xff\xff\xff\x7f\x01\x02", 6));
    struct Case {
        const char* label;
        std::function<void(Engine&)> act;
        // A path is given only by its end, as the temporary folder before it differs from run to
        // run.
        std::string line;
    } cases[] = {
        {"picture",
         [&](Engine& e) {
             e.m_graphics.LoadImageSlot(7, Game("grp/broken.grp").c_str(), 0, plat::GPU_POOL_MANAGED);
         },
         "/grp/broken.grp: the picture cannot be loaded or decoded"},
        {"sound", [&](Engine& e) { e.m_sound.LoadChannel(0, Game("se/broken.wav").c_str(), 0, 0, 0); },
         "/se/broken.wav: the sound cannot be loaded or decoded"},
        {"script", [&](Engine& e) { ScriptInterpreter::LoadScript(e, "damaged"); },
         "damaged.sct: the script cannot be loaded"},
        {"definition file", [&](Engine& e) { e.m_system.Open(Game("script/_none").c_str(), 0, 0); },
         "/script/_none: cannot be opened"},
        {"missing rule mask", [&](Engine& e) { e.LoadTransitionMask("mask_none"); },
         "mask_none: rule mask not found"},
        {"damaged rule mask", [&](Engine& e) { e.LoadTransitionMask("broken"); },
         "mask/broken.grp: the rule mask cannot be read"},
    };
    for (const Case& c : cases) {
        const std::string err = Run([&] {
            // A failed ASSERT leaves only this lambda, so Run still ends its capture and the
            // teardown below still happens.
            ASSERT_EQ(engine->Init(0), 1u);
            // Throws away what construction and Init wrote and starts afresh, so that the text
            // begins with the line of the case itself. The old capture has to end first, since
            // googletest allows one stderr capture at a time.
            testing::internal::GetCapturedStderr();
            testing::internal::CaptureStderr();
            c.act(*engine);
        });
        EXPECT_NE(err.find(c.line), std::string::npos) << c.label << ": " << err;
        EXPECT_EQ(err.find("belmoran: "), 0u) << c.label << ": " << err;
        // Run builds the new Engine before its assignment would destroy the old one, so without
        // this reset two would exist at once.
        engine->m_graphics.Release(1);
        engine.reset();
        ClearMessageHandlers();
    }
}

// The developer's lines (here the device's reset failure) reach stderr only when the
// player asks for them; the line that names a failed file is written all the same.
TEST_F(FailureReportTest, DeveloperLinesOnlyWhenAskedAndFailedFilesAlways) {
    testing_support::WriteStartScript(temp->Path());
    Write("grp/broken.grp", "not a picture at all, only text");
    struct Case {
        const char* value;  // of BELMORAN_DEBUG; null: not set
        // Whether the device's line is expected. An empty value and "0" count as not asked, the
        // same as no variable.
        bool written;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}};
    for (const Case& c : cases) {
        if (c.value)
            setenv(plat::kDebugVariable, c.value, 1);
        else
            unsetenv(plat::kDebugVariable);
        const std::string err = Run([&] {
            ASSERT_EQ(engine->Init(0), 1u);
            engine->m_graphics.LoadImageSlot(7, Game("grp/broken.grp").c_str(), 0, plat::GPU_POOL_MANAGED);
            // Makes the next Reset fail with this error. It is put back to GPU_OK within the same
            // case, so the fault does not reach later device calls.
            plat::GpuFaultInjection().resetError = plat::GPUERR_NOTAVAILABLE;
            EXPECT_EQ(engine->m_graphics.m_device.Reset(), 0);
            plat::GpuFaultInjection().resetError = plat::GPU_OK;
        });
        const char* value = c.value ? c.value : "(not set)";
        EXPECT_NE(err.find("/grp/broken.grp: the picture cannot be loaded"), std::string::npos) << value;
        // Comparing two truth values checks both directions: the line has to be there for "1" and
        // absent otherwise.
        EXPECT_EQ(err.find("リセット失敗 (D3DERR_NOTAVAILABLE)") != std::string::npos, c.written)
            << value << ": " << err;
        engine->m_graphics.Release(1);
        engine.reset();
        ClearMessageHandlers();
    }
    // The last case leaves the variable at "1", which would turn on developer lines for later
    // tests in the same process.
    unsetenv(plat::kDebugVariable);
}

TEST_F(FailureReportTest, ASaveFolderThatCannotBeMadeIsNamed) {
    Write("save", "a file where the folder should be");
    // Nothing is left to do in the case: the constructor tries to make the folder and meets a
    // plain file of that name.
    const std::string err = Run([] {});
    EXPECT_NE(err.find("belmoran: save/: the save folder cannot be made"), std::string::npos) << err;
}

}  // namespace
