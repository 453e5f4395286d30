/*
 * Drives the script interpreter by frame, by step or by load, and checks the position, flags and
 * message boxes left behind. Short scripts are assembled from text, then loaded from memory or
 * written to the test's folder, loose or packed. A recording dispatch table takes the place of the
 * default handlers and notes its calls in one global recorder; the result it returns decides
 * whether a run goes on (nonzero) or yields (0). Table and recorder outlive a single test, so
 * set-up renews both and tear-down puts the default table back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "platform/messages.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"
#include "tests/common/test_support.h"
#include "tools/pac/pac_archive.h"
#include "tools/sct/sct_assembler.h"

using testing_support::PlatformFixture;
using testing_support::Sjis;

namespace {

// A snapshot taken while the handler runs. Position and read flag change with the next record, so
// a test could not read them back from the engine afterwards.
struct Call {
    std::uint16_t group;
    std::uint16_t command;
    std::uint32_t pc;  // pc when the handler ran (already past the command)
    // Nonzero when this record had already been executed before this call; the interpreter sets it
    // before it calls the handler.
    std::uint32_t currentRead;
};

// What the recording handlers saw, and the results they give: a command's result is
// its command number's lowest bit, unless the test sets a result of its own.
struct Recorder {
    std::vector<Call> calls;
    int endSkips = 0;
    int results = -1;  // -1: by command number
    Engine* engine = nullptr;
    // Jump back to record 0 after each command, so the script never yields.
    bool loop = false;
};
// Global because the dispatch table holds plain functions, which have no test object to write to.
Recorder g_rec;

// Serves all six groups. By default odd commands go on and even ones yield, so the numbers in a
// test script decide where a run stops: 0:1 returns 1, 32:4 returns 0.
std::uint32_t Record(Engine& e, ScriptCommand c) {
    g_rec.calls.push_back({c.group, c.command, e.m_script.m_position.pc, e.m_script.m_currentRead});
    // The snapshot above is taken before this jump, so the recorded pc still shows the record that
    // ran.
    if (g_rec.loop) e.m_script.m_position.pc = 0;
    if (g_rec.results >= 0) return static_cast<std::uint32_t>(g_rec.results);
    return c.command & 1u;
}

void RecordEndSkip(Engine&) { ++g_rec.endSkips; }

// One function for every command group, so only the group noted in the call tells them apart. The
// last entry is no command handler: it is called when skipping has to stop.
const ScriptDispatchTable kRecording = {Record, Record, Record, Record, Record, Record, RecordEndSkip};

// Gives each test a fresh engine with the recording handlers installed, on top of the test
// platform's clock and message boxes.
class InterpreterTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Built only after the platform fixture is up and destroyed before it goes down, so the
        // engine lives wholly within the platform's lifetime.
        engine = std::make_unique<Engine>();
        g_rec = Recorder{};
        g_rec.engine = engine.get();
        SetScriptDispatch(&kRecording);
    }
    void TearDown() override {
        // The table is global: left in place, it would send the commands of later tests to the
        // recorder.
        SetScriptDispatch(nullptr);
        engine.reset();
        PlatformFixture::TearDown();
    }
    // Loads from memory, past the search by name. A failed ASSERT in here leaves only this helper,
    // not the test that called it.
    void LoadScript(const char* source, const char* name = "test") {
        std::string error;
        std::vector<std::uint8_t> b = sct::AssembleToBytes(source, &error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_EQ(engine->m_script.LoadBytes(b.data(), b.size(), name), 1u);
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(InterpreterTest, RunGoesOnUntilACommandYields) {
    // Commands 1, 3 go on, 4 yields; 5 and 6 are for the next run.
    LoadScript("0:1\n16:3\n32:4\n48:5\n64:6\n");
    engine->m_script.m_position.pc = 0;
    clock.SetMs(5000);
    ASSERT_EQ(ScriptInterpreter::RunFrame(*engine), 1u);
    ASSERT_EQ(g_rec.calls.size(), 3u);
    EXPECT_EQ(g_rec.calls[0].group, 0);
    EXPECT_EQ(g_rec.calls[1].group, 16);
    EXPECT_EQ(g_rec.calls[2].group, 32);
    // The yielding command was record 2, and pc is already past it, so the next run starts at
    // record 3 (48:5).
    EXPECT_EQ(g_rec.calls[2].pc, 3u);
    EXPECT_EQ(engine->m_script.m_resume, 0u);
    // Holds the record at which the run began, not the last one executed: 0 here, and 3 for the
    // second run below.
    EXPECT_EQ(engine->m_script.m_position.currentMessageRecord, 0u);
    EXPECT_EQ(engine->m_script.m_clockA.started, 1u);
    // The test clock stands at 5000 ms during the run, and that is the start time clock A takes.
    EXPECT_EQ(engine->m_script.m_clockA.startTime, 5000u);

    // Waiting: nothing runs until something sets the resume flag.
    EXPECT_EQ(ScriptInterpreter::RunFrame(*engine), 0u);
    EXPECT_EQ(g_rec.calls.size(), 3u);

    engine->m_script.m_resume = 1;
    g_rec.calls.clear();
    ASSERT_EQ(ScriptInterpreter::RunFrame(*engine), 1u);
    EXPECT_EQ(engine->m_script.m_position.currentMessageRecord, 3u);
    ASSERT_EQ(g_rec.calls.size(), 2u);
    EXPECT_EQ(g_rec.calls[0].group, 48);
    EXPECT_EQ(g_rec.calls[1].group, 64);
    // 64:6 is the last record but yields, so the run ends before the interpreter meets the end of
    // the script and no box is due.
    EXPECT_TRUE(boxes.Records().empty());
}

// Both commands are odd, so nothing yields before the end of the script. Each frame then runs two
// commands and shows one box: 2 calls and 1 box after the first frame, 4 and 2 after the second.
TEST_F(InterpreterTest, EndOfScriptShowsTheBoxAndYieldsUntilTheNextFrame) {
    // The box is owned by the main window, so there has to be one before the run.
    ASSERT_EQ(engine->CreateMainWindow(0, 1, 0), 1u);
    LoadScript("0:1\n0:3\n");
    ASSERT_EQ(ScriptInterpreter::RunFrame(*engine), 1u);
    ASSERT_EQ(g_rec.calls.size(), 2u);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].text, Sjis("スクリプトの最終端に到達しました。\n先頭から開始します。"));
    EXPECT_EQ(boxes.Records()[0].caption, "Script Error");
    EXPECT_EQ(boxes.Records()[0].type, static_cast<std::uint32_t>(MB_OK));
    EXPECT_EQ(boxes.Records()[0].owner, engine->m_window.m_window);
    EXPECT_EQ(engine->m_script.m_position.pc, 0u);
    EXPECT_EQ(engine->m_script.m_position.currentMessageRecord, 0u);
    // The script is not reloaded, and record 0 runs in the next frame.
    EXPECT_EQ(engine->m_script.m_resume, 1u);
    ASSERT_EQ(ScriptInterpreter::RunFrame(*engine), 1u);
    ASSERT_EQ(g_rec.calls.size(), 4u);
    EXPECT_EQ(g_rec.calls[2].pc, 1u);
    EXPECT_EQ(boxes.Records().size(), 2u);
}

TEST_F(InterpreterTest, RunsNeverSpinInsideOneFrame) {
    // No script (an empty one is refused as it loads): one box per frame, then the
    // frame ends.
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_EQ(ScriptInterpreter::RunFrame(*engine), 1u);
        EXPECT_EQ(boxes.Records().size(), static_cast<std::size_t>(frame));
        EXPECT_EQ(engine->m_script.m_resume, 1u);
    }
    EXPECT_TRUE(g_rec.calls.empty());

    // A loop of commands that all go on is cut after a bounded number of them.
    LoadScript("80:1\n");
    boxes.Clear();
    g_rec.loop = true;
    ASSERT_EQ(ScriptInterpreter::RunFrame(*engine), 1u);
    EXPECT_EQ(g_rec.calls.size(), ScriptInterpreter::MAX_COMMANDS_PER_RUN);
    // A run that is cut keeps the resume flag set, unlike one that yields. The next frame
    // therefore goes on by itself, with a full allowance of commands again.
    EXPECT_EQ(engine->m_script.m_resume, 1u);
    EXPECT_TRUE(boxes.Records().empty());
    ASSERT_EQ(ScriptInterpreter::RunFrame(*engine), 1u);
    EXPECT_EQ(g_rec.calls.size(), 2 * ScriptInterpreter::MAX_COMMANDS_PER_RUN);
}

// Read flags are kept by script number and record. Each case executes record 1 of script 9 once,
// with or without its flag set beforehand. Only an unread record under setting 0 ends the
// skipping, and the record counts as read afterwards in all four cases.
TEST_F(InterpreterTest, ReadTextAndSkipBookkeeping) {
    struct Case {
        std::uint8_t skipSetting;  // $sys[40]
        bool readBefore;
        std::uint32_t currentRead;
        int endSkips;
    } cases[] = {
        {0, false, 0, 1},  // skip only read text: stops at a command never executed
        {0, true, 1, 0},
        {1, false, 0, 0},  // skip everything: goes on
        {1, true, 1, 0},
    };
    LoadScript("80:20 u16 9\n0:0\n");
    for (const Case& c : cases) {
        // Clears the read flag left by the case before; without this the third case would find
        // record 1 already read.
        engine->m_vars.ClearAll();
        engine->m_vars.m_sys[40] = c.skipSetting;
        engine->m_script.m_position.scriptNumber = 9;
        engine->m_script.m_position.pc = 1;
        if (c.readBefore) engine->m_vars.SetRead(9, 1);
        g_rec = Recorder{};
        EXPECT_EQ(ScriptInterpreter::Step(*engine), 0u);
        ASSERT_EQ(g_rec.calls.size(), 1u);
        EXPECT_EQ(g_rec.calls[0].currentRead, c.currentRead) << int(c.skipSetting) << c.readBefore;
        EXPECT_EQ(g_rec.endSkips, c.endSkips) << int(c.skipSetting) << c.readBefore;
        // The flag belongs to the record that was executed, not to the pc after it, and record 0,
        // which was passed over, stays unread.
        EXPECT_EQ(engine->m_vars.IsRead(9, 1), 1u);
        EXPECT_EQ(engine->m_vars.IsRead(9, 0), 0u);
    }
    // The second execution of a record counts as read.
    engine->m_script.m_position.pc = 1;
    ScriptInterpreter::Step(*engine);
    EXPECT_EQ(g_rec.calls.back().currentRead, 1u);
}

TEST_F(InterpreterTest, DispatchByGroup) {
    LoadScript("0:0\n16:0\n32:0\n48:0\n64:0\n80:0\n96:1\n1:1\n");
    const std::uint16_t handled[] = {0, 16, 32, 48, 64, 80};
    // There is no jump between the steps: each Step moves pc on by one, so the loop walks the
    // first six records and leaves pc at 96:1.
    for (std::uint16_t g : handled) {
        g_rec.calls.clear();
        ScriptInterpreter::Step(*engine);
        ASSERT_EQ(g_rec.calls.size(), 1u);
        EXPECT_EQ(g_rec.calls[0].group, g);
    }
    // Groups outside the table stop the run and reach no handler.
    g_rec.calls.clear();
    // From here a handler would return 1, so the 0 expected below can only come from the
    // interpreter itself. Group 1 matters as well: divided by 16 without remainder it gives 0, the
    // message group, yet it must not end up there.
    g_rec.results = 1;
    EXPECT_EQ(ScriptInterpreter::Step(*engine), 0u);
    EXPECT_EQ(ScriptInterpreter::Step(*engine), 0u);
    EXPECT_TRUE(g_rec.calls.empty());
}

TEST_F(InterpreterTest, CommandsWithoutTheirHandlerTakeTheUnknownResult) {
    // Dispatch has to go through the default table here. The recorder would answer 1 for 9999, an
    // odd number, and the system group expects 0.
    SetScriptDispatch(nullptr);
    const ScriptDispatchTable& d = DefaultScriptDispatch();
    struct Case {
        ScriptCommandHandler handler;
        std::uint16_t group;
        std::uint32_t result;
    } cases[] = {
        // An unknown message command goes on: nothing would resume a script waiting there.
        {d.messageCommand, 0, 1}, {d.flowCommand, 16, 1},   {d.pictureCommand, 32, 1},
        {d.soundCommand, 48, 1},  {d.systemCommand, 64, 0}, {d.variableCommand, 80, 1},
    };
    for (const Case& c : cases) {
        ScriptCommand cmd;
        cmd.group = c.group;
        cmd.command = 9999;
        EXPECT_EQ(c.handler(*engine, cmd), c.result) << c.group;
        // The same command through the group lookup must give what the handler gave when called
        // directly.
        EXPECT_EQ(ScriptInterpreter::Dispatch(*engine, cmd), c.result) << c.group;
    }
}

TEST_F(InterpreterTest, ReturnWithAnEmptyStackDoesNothing) {
    LoadScript("0:0\n");
    engine->m_script.m_position.pc = 1;
    EXPECT_EQ(ScriptInterpreter::Return(*engine), 0u);
    EXPECT_EQ(engine->m_script.m_position.pc, 1u);
}

// The text is split in place: it keeps the part before the first '#', and the mask takes the part
// up to the next '#', if there is one. Blanks around both parts are dropped, so " bg01 # m1 "
// gives "bg01" and "m1".
TEST(SplitHashFieldTest, SplitsPictureAndMaskOnlyForEffect0xFFFF) {
    struct Case {
        std::uint32_t effect;
        const char* text;
        std::uint32_t result;
        const char* picture;
        const char* mask;
    } cases[] = {
        {0xFFFF, "bg01#mask03", 1, "bg01", "mask03"},
        {0xFFFF, "bg01", 1, "bg01", ""},
        {0xFFFF, "bg01#m1#m2", 1, "bg01", "m1"},
        {0xFFFF, " bg01 # m1 ", 1, "bg01", "m1"},
        {0xFFFF, "#m1", 1, "", "m1"},
        {1, "bg01#mask03", 0, "bg01#mask03", "keep"},
    };
    for (const Case& c : cases) {
        // The mask starts as "keep" to tell two outcomes apart: with effect 0xFFFF and no '#' it
        // is emptied, with another effect it is left untouched.
        char text[32], mask[32] = "keep";
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(SplitHashField(c.effect, text, sizeof text, mask, sizeof mask), c.result) << c.text;
        EXPECT_STREQ(text, c.picture) << c.text;
        EXPECT_STREQ(mask, c.mask) << c.text;
    }
    // Both outputs are bounded by their buffers.
    char text[8] = "abc#def", mask[3] = "";
    EXPECT_EQ(SplitHashField(0xFFFF, text, sizeof text, mask, sizeof mask), 1u);
    EXPECT_STREQ(text, "abc");
    EXPECT_STREQ(mask, "de");
}

}  // namespace

namespace {

// Scripts found by name in the test's game folder, loose or in srp.pac.
class ScriptByNameTest : public InterpreterTest {
protected:
    // Returns a value, so it can only use EXPECT: the ASSERT macros need a void function. After an
    // error the test goes on with whatever bytes came back.
    std::vector<std::uint8_t> Assemble(const char* source) {
        std::string error;
        std::vector<std::uint8_t> b = sct::AssembleToBytes(source, &error);
        EXPECT_TRUE(error.empty()) << error;
        return b;
    }
    // Loose scripts lie in the script folder with the ending .sct, whereas Pack names its entries
    // without folder or ending.
    void WriteLoose(const std::string& name, const char* source) {
        std::filesystem::create_directories(temp->File("script"));
        ASSERT_TRUE(pac::WriteFile(temp->File("script/" + name + ".sct"), Assemble(source)));
    }
    void Pack(const std::vector<std::pair<std::string, const char*>>& scripts) {
        std::vector<pac::Entry> entries;
        for (const auto& [name, source] : scripts) entries.push_back({name, Assemble(source)});
        std::string error;
        ASSERT_TRUE(pac::Write(temp->File("srp.pac"), entries, &error)) << error;
    }
};

TEST_F(ScriptByNameTest, InitFailsWithItsBoxWhenStartIsMissing) {
    std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "no-start");
    EXPECT_EQ(engine->Init(0), 0u);
    ASSERT_FALSE(boxes.Records().empty());
    // Looks at the last box, since only the one that ends Init matters here; the check before it
    // keeps back() off an empty list.
    const auto& box = boxes.Records().back();
    EXPECT_EQ(box.text, Sjis("スクリプトの初期化に失敗しました"));
    EXPECT_EQ(box.caption, Sjis("エラー"));
    EXPECT_EQ(box.type, static_cast<std::uint32_t>(MB_OK));
    EXPECT_EQ(box.owner, engine->m_window.m_window);
    engine->Shutdown();
}

// A "start" without records fails as a missing one does, and no end-of-script box
// follows in every frame.
TEST_F(ScriptByNameTest, InitFailsWhenStartHasNoRecords) {
    WriteLoose("start", "");
    std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "empty-start");
    EXPECT_EQ(engine->Init(0), 0u);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].text, Sjis("スクリプトの初期化に失敗しました"));
    engine->Shutdown();
}

TEST_F(ScriptByNameTest, StartLoadsTheStartScriptAndMarksItsScene) {
    std::filesystem::create_directories(temp->File("script"));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // lists are read. Positions count within a section: in [HSC], "other" is 0 and "start" is 1,
    // and the name under [HCG] does not shift them.
    std::ofstream(temp->File("script/_var.txt")) << "[HCG]\ncg\n[HSC]\nother\nstart\n[END]\n";
    engine->m_vars.LoadNameLists();
    WriteLoose("start", "80:20 u16 1\n0:0\n");
    // Leftovers of an earlier script; Start has to clear both the position and the call stack.
    engine->m_script.m_position.pc = 5;
    engine->m_script.m_callDepth = 2;
    ASSERT_EQ(ScriptInterpreter::Start(*engine), 1u);
    EXPECT_STREQ(engine->m_script.m_position.scriptName, "start");
    EXPECT_EQ(engine->m_script.m_position.pc, 0u);
    // No command has run yet, and the recording handlers would not set a number anyway: it is
    // taken from the 80:20 record while the script loads.
    EXPECT_EQ(engine->m_script.m_position.scriptNumber, 1u);
    EXPECT_EQ(engine->m_script.m_callDepth, 0);
    EXPECT_EQ(engine->m_script.RecordCount(), 2);
    EXPECT_EQ(engine->m_vars.m_hsc[1], 1);
    EXPECT_EQ(engine->m_vars.m_hsc[0], 0);

    // Back to the title: the same script from its start, no screen left to own input.
    engine->m_script.m_position.pc = 1;
    engine->m_uiSubMode = 0x100;
    EXPECT_EQ(ScriptInterpreter::RestartFromBeginning(*engine), 1u);
    EXPECT_EQ(engine->m_script.m_position.pc, 0u);
    EXPECT_STREQ(engine->m_script.m_position.scriptName, "start");
    EXPECT_EQ(engine->m_uiSubMode, 0);
    EXPECT_EQ(engine->m_pageWord, 0);
}

TEST_F(ScriptByNameTest, LooseScriptsComeBeforeTheArchive) {
    Pack({{"start", "*packed\n"}, {"chapter1", "80:20 u16 11\n*ch1\n0:0\n"}});
    ASSERT_EQ(ScriptInterpreter::LoadScript(*engine, "chapter1"), 1u);
    EXPECT_EQ(engine->m_script.m_position.scriptNumber, 11u);
    // The labels tell which script or copy was loaded. This one follows a single record, so it is
    // found at record 1.
    EXPECT_EQ(engine->m_script.FindLabel("ch1"), 1);
    // chapter1 exists only in srp.pac, so the locator's result has to point inside the archive.
    EXPECT_NE(engine->m_locator.m_resultOffset, 0u);
    ASSERT_EQ(ScriptInterpreter::LoadScript(*engine, "start"), 1u);
    EXPECT_EQ(engine->m_script.FindLabel("packed"), 0);

    // The packed "start" is still there, so finding the label "loose" after the next load proves
    // that the loose file won.
    WriteLoose("start", "*loose\n");
    ASSERT_EQ(ScriptInterpreter::LoadScript(*engine, "start"), 1u);
    EXPECT_EQ(engine->m_script.FindLabel("loose"), 0);

    // A script that does not exist leaves the loaded one in place.
    EXPECT_EQ(ScriptInterpreter::ScriptExists(*engine, "nowhere"), 0u);
    EXPECT_EQ(ScriptInterpreter::LoadScript(*engine, "nowhere"), 0u);
    EXPECT_STREQ(engine->m_script.m_position.scriptName, "start");
    EXPECT_EQ(engine->m_script.FindLabel("loose"), 0);
}

TEST_F(ScriptByNameTest, ReturnReloadsTheCallerAndRestoresItsPosition) {
    WriteLoose("main", "80:20 u16 3\n0:0\n0:0\n0:0\n");
    WriteLoose("sub", "0:0\n");  // no number of its own
    ASSERT_EQ(ScriptInterpreter::LoadScript(*engine, "main"), 1u);
    engine->m_script.m_position.pc = 2;
    engine->m_script.m_position.currentMessageRecord = 1;
    // Saves the caller's name, pc 2 and message record 1. It must come before the load of "sub",
    // which replaces the current script.
    ASSERT_EQ(engine->m_script.PushFrame(), 1u);
    ASSERT_EQ(ScriptInterpreter::LoadScript(*engine, "sub"), 1u);
    // Set by hand because "sub" has no number record. It makes sure that the 3 seen after Return
    // belongs to "main" and is not left over from the callee.
    engine->m_script.m_position.scriptNumber = 8;

    ASSERT_EQ(ScriptInterpreter::Return(*engine), 1u);
    EXPECT_STREQ(engine->m_script.m_position.scriptName, "main");
    // Four records show that the script itself was loaded again, not just its name and position
    // put back.
    EXPECT_EQ(engine->m_script.RecordCount(), 4);
    EXPECT_EQ(engine->m_script.m_position.pc, 2u);
    EXPECT_EQ(engine->m_script.m_position.currentMessageRecord, 1u);
    EXPECT_EQ(engine->m_script.m_position.scriptNumber, 3u);
    EXPECT_EQ(engine->m_script.m_callDepth, 0);

    // A caller that can no longer be loaded: nothing is popped.
    ASSERT_EQ(engine->m_script.PushFrame(), 1u);
    ASSERT_EQ(ScriptInterpreter::LoadScript(*engine, "sub"), 1u);
    std::filesystem::remove(temp->File("script/main.sct"));
    EXPECT_EQ(ScriptInterpreter::Return(*engine), 0u);
    // The frame may be dropped only once the caller has loaded. Here the load fails, so the depth
    // stays 1 and "sub" remains the current script.
    EXPECT_EQ(engine->m_script.m_callDepth, 1);
    EXPECT_STREQ(engine->m_script.m_position.scriptName, "sub");
}

}  // namespace
