/*
 * Runs small assembled scripts through ScriptInterpreter and checks what the text, setting, jump,
 * call and return commands leave behind. Script assembles a source into the game folder, Load
 * makes it the current script, and then Step carries out one command or Run goes on until one
 * yields. Step answers 1 when the script may go on in the same frame and 0 when it yields, as a
 * message does. Results are read from the text box, the script position and the call stack of a
 * single engine, so loops over cases reset what an earlier case may have changed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "scenario/script/script_interpreter.h"
#include "tests/engine/game_folder_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace {

using testing_support::Sjis;

// The order within a test is Script, Load, then Step or Run, because LoadScript finds the script
// by name in the game folder that Script writes to.
class CommandTest : public testing_support::GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        engine = std::make_unique<Engine>();
        // The voices of the text commands, which a page keeps only when they play (file
        // names are UTF-8 on disk); the last is what a too long name would be cut to.
        for (const char* voice : {"v002", "v003", "v9", "い", "v0123456789abcdefgh"})
            WriteTone(std::string("voice/") + voice + ".wav");
        engine->m_sound.Init(plat::kNoWindow, 0);
    }
    // The engine is destroyed first, while the base fixture's game folder is still set up.
    void TearDown() override {
        engine.reset();
        GameFolderFixture::TearDown();
    }
    // Assembles the source into script/NAME.sct of the game folder.
    void Script(const std::string& name, const std::string& source) {
        std::string error;
        std::vector<std::uint8_t> bytes = sct::AssembleToBytes(source, &error);
        // A failed ASSERT returns from this helper only. The calling test records the failure and
        // keeps running, and no script file is written for it.
        ASSERT_TRUE(error.empty()) << error;
        // The iterator range keeps zero bytes in the assembled script, where a C string
        // constructor would stop at the first one.
        Write("script/" + name + ".sct", std::string(bytes.begin(), bytes.end()));
    }
    void Load(const char* name) { ASSERT_EQ(ScriptInterpreter::LoadScript(*engine, name), 1u); }
    // Runs until a command yields.
    void Run() {
        // The resume flag is raised before each frame, so a second Run goes on past the message at
        // which the first one stopped.
        engine->m_script.m_resume = 1;
        ScriptInterpreter::RunFrame(*engine);
    }
    std::string Line(int i) const { return engine->m_textBox.m_page.m_text[i]; }
    std::string ScriptName() const { return engine->m_script.m_position.scriptName; }

    std::unique_ptr<Engine> engine;
};

// Commands 0 and 1 open the line with a full-width space, 2 and 3 put the speech in single corner
// brackets, 4 and 5 in double ones, and 6 and 7 in full-width parentheses. Fields are split at
// commas, so "abc,v002,zzz" gives the text abc and the voice v002, and zzz is dropped.
TEST_F(CommandTest, TextCommandsWrapSpeechCutAtCommasAndCarryTheVoice) {
    struct Case {
        const char* source;  // the command, run as record 2
        const char* line0;
        const char* name;
        // Expected voice, empty when the page keeps none. The name in the last row has 21
        // characters and a file exists for its first 19, so a name that was cut instead of refused
        // would show up here.
        const char* voice;
    } cases[] = {
        {"0:0 z\"abc,def\"", "　abc", "", ""},
        {"0:1 z\"abc,v002,zzz\"", "　abc", "", "v002"},
        {"0:2 z\"名前,こんにちは,v003\"", "「こんにちは」", "名前", "v003"},
        {"0:3 z\"名前,こんにちは\"", "「こんにちは」", "名前", ""},
        {"0:4 z\"名前,はい\"", "『はい』", "名前", ""},
        {"0:5 z\"名前,はい\"", "『はい』", "名前", ""},
        {"0:6 z\"名前,ふむ\"", "（ふむ）", "名前", ""},
        {"0:7 z\"名前,ふむ,v9\"", "（ふむ）", "名前", "v9"},
        // A comma in the speech ends it; what follows is taken as the voice.
        {"0:2 z\"名前,あ,い,う\"", "「あ」", "名前", "い"},
        {"0:2 z\"＄α,やあ\"", "「やあ」", "主人公", ""},
        // A voice name longer than the page's field names no voice.
        {"0:1 z\"abc,v0123456789abcdefghij\"", "　abc", "", ""},
    };
    // Name 0 is what ＄α in the name field turns into, which gives the expected 主人公 in that row.
    engine->m_textBox.SetDefaultName(0, Sjis("主人公").c_str(), 1);
    for (const Case& c : cases) {
        Script("t", std::string("*a\n*b\n") + c.source + "\n");
        Load("t");
        // The two labels take records 0 and 1, so the command under test is record 2, the number
        // currentMessageRecord must then hold. The sub mode is cleared as well, so that 0x100 can
        // only come from this row's command.
        engine->m_script.m_position.pc = 2;
        engine->m_uiSubMode = 0;
        EXPECT_EQ(ScriptInterpreter::Step(*engine), 0u) << c.source;
        EXPECT_EQ(engine->m_script.m_position.currentMessageRecord, 2u) << c.source;
        EXPECT_EQ(engine->m_uiSubMode, 0x100) << c.source;
        EXPECT_EQ(Line(0), Sjis(c.line0)) << c.source;
        EXPECT_EQ(std::string(engine->m_textBox.m_page.m_name), Sjis(c.name)) << c.source;
        EXPECT_EQ(std::string(engine->m_textBox.m_page.m_voice), Sjis(c.voice)) << c.source;
    }
}

TEST_F(CommandTest, AMessagePastItsLimitIsCutOnACharacter) {
    std::string text;
    for (int i = 0; i < 130; ++i) text += "あ";  // 260 bytes
    Script("t", "0:0 z\"" + text + "\"\n");
    Load("t");
    ScriptInterpreter::Step(*engine);
    // The text wraps over several lines, so matches are summed over all of them. Steps of two
    // bytes fit because the characters here are double-byte in Shift-JIS, and the full-width space
    // that opens the message is not counted.
    int count = 0;
    for (int i = 0; i < engine->m_textBox.m_lineCount; ++i)
        for (std::size_t at = 0; at + 1 < Line(i).size(); at += 2)
            if (Line(i).compare(at, 2, Sjis("あ")) == 0) ++count;
    // 127 characters are 254 bytes. The cut falls between characters, so no lone first byte of a
    // 128th is left at the end.
    EXPECT_EQ(count, 127);
}

TEST_F(CommandTest, SettingCommandsGoOnInTheSameFrame) {
    Script("t",
           "0:40 u8 255 128 0\n"
           "0:60 z\"fpic\"\n"
           "0:61 u8 0\n"
           "0:99 z\"unknown\"\n"
           "0:20 u8 1\n"
           "0:61 u8 7\n"
           "0:0 z\"end\"\n");
    Load("t");
    MessageTextBox& tb = engine->m_textBox;
    tb.SetDefaultName(0, "Alpha", 1);
    tb.SetDefaultName(1, "Beta", 1);
    // Differs from the default "Alpha" on purpose: a name entry that put the default back would be
    // seen in the check below.
    tb.SetName(0, "Changed");
    engine->m_vars.m_sys[15] = 1;
    engine->m_uiSubMode = 0;
    // The first five run in one frame; 0:61 with 7 too; the message yields.
    Script("u", "0:61 u8 0\n0:99\n");
    Run();
    // The three bytes are packed with the first one highest: 255, 128, 0 gives 0xFF8000.
    EXPECT_EQ(tb.m_textColour, 0xFF8000u);
    EXPECT_STREQ(tb.m_page.m_face, "fpic");
    // Without a display the name entry is cancelled: the names stay as they were.
    EXPECT_STREQ(tb.m_currentNames[0], "Changed");
    EXPECT_STREQ(tb.m_currentNames[1], "Beta");
    // Record 2 clears the flag and record 5 raises it again in the same frame. Its operand is 7,
    // yet 1 is stored.
    EXPECT_EQ(engine->m_vars.m_sys[15], 1);
    EXPECT_EQ(Line(0), Sjis("　end"));
    // The message is record 6, and pc already points past it when the script yields.
    EXPECT_EQ(engine->m_script.m_position.pc, 7u);

    // 0:61 with 0 clears the face flag; an unknown command goes on to the end of the script.
    Load("u");
    engine->m_script.m_position.pc = 0;
    EXPECT_EQ(ScriptInterpreter::Step(*engine), 1u);
    EXPECT_EQ(engine->m_vars.m_sys[15], 0);
    EXPECT_EQ(ScriptInterpreter::Step(*engine), 1u);
    // An empty face name is refused.
    Script("v", "0:60 z\"\"\n");
    Load("v");
    EXPECT_EQ(ScriptInterpreter::Step(*engine), 1u);
    EXPECT_EQ(tb.m_facePending, 0u);
}

TEST_F(CommandTest, CallIntoAnotherScriptsLabelAndReturn) {
    Script("main",
           "*top\n"
           "16:2 u8 2 u8 2 z\"sub,entry\"\n"
           "0:0 z\"back\"\n");
    Script("sub",
           "0:0 z\"start of sub\"\n"
           "*entry\n"
           "0:0 z\"in sub\"\n"
           "16:3\n");
    Load("main");
    Run();
    EXPECT_EQ(ScriptName(), "sub");
    EXPECT_EQ(Line(0), Sjis("　in sub"));
    ASSERT_EQ(engine->m_script.m_callDepth, 1);
    EXPECT_STREQ(engine->m_script.m_callStack[0].scriptName, "main");
    // The label is record 0 and the call record 1, so the frame holds 2, the record after the
    // call.
    EXPECT_EQ(engine->m_script.m_callStack[0].pc, 2u);
    // This frame takes the 16:3 in sub, pops the frame and goes on in main at record 2, whose
    // message ends the frame with pc at 3.
    Run();
    EXPECT_EQ(ScriptName(), "main");
    EXPECT_EQ(engine->m_script.m_callDepth, 0);
    EXPECT_EQ(Line(0), Sjis("　back"));
    EXPECT_EQ(engine->m_script.m_position.pc, 3u);
}

TEST_F(CommandTest, CallsThatGoNowhereKeepNoFrame) {
    Script("sub", "0:0 z\"start of sub\"\n*entry\n0:0 z\"in sub\"\n");
    Script("main",
           "16:2 u8 2 u8 2 z\"sub,nolabel\"\n"
           "0:0 z\"not reached\"\n");
    Load("main");
    Run();
    EXPECT_EQ(ScriptName(), "sub");
    EXPECT_EQ(Line(0), Sjis("　start of sub"));
    // The script exists and only its label is missing, so this still counts as a call: sub starts
    // at its top and the frame stays.
    EXPECT_EQ(engine->m_script.m_callDepth, 1);

    // A call to a missing script, or to a missing label, goes on after the call and keeps
    // no frame: the return after it finds an empty stack and the script goes on.
    for (const char* call : {"16:2 u8 2 u8 2 z\"nothere,entry\"\n", "16:2 u8 1 u8 1 z\"nolabel\"\n"}) {
        Script("main2", std::string(call) +
                            "0:0 z\"after\"\n"
                            "16:3\n"
                            "0:0 z\"end\"\n");
        // The case above leaves a frame behind. Without this reset the 16:3 would find it and
        // return instead of passing over an empty stack.
        engine->m_script.m_callDepth = 0;
        Load("main2");
        Run();
        EXPECT_EQ(ScriptName(), "main2") << call;
        EXPECT_EQ(Line(0), Sjis("　after")) << call;
        EXPECT_EQ(engine->m_script.m_callDepth, 0) << call;
        Run();
        EXPECT_EQ(ScriptName(), "main2") << call;
        EXPECT_EQ(Line(0), Sjis("　end")) << call;
    }
}

// The second byte picks the target: 1 a label of this script, 2 another script, while 3 jumps
// nowhere. With 2, a first byte of 1 leaves the label after the comma unused, so "other,there"
// starts other at its top. A missing script or local label lets the script go on with the next
// record.
TEST_F(CommandTest, JumpsWithinAndBetweenScripts) {
    Script("other", "0:0 z\"other start\"\n*there\n0:0 z\"other there\"\n");
    struct Case {
        const char* source;
        const char* script;
        const char* line0;
    } cases[] = {
        {"16:1 u8 1 u8 1 z\"lab\"\n0:0 z\"skipped\"\n*lab\n0:0 z\"at lab\"\n", "j", "　at lab"},
        {"16:1 u8 1 u8 1 z\"nolab\"\n0:0 z\"next\"\n", "j", "　next"},
        {"16:1 u8 2 u8 2 z\"other,there\"\n0:0 z\"next\"\n", "other", "　other there"},
        {"16:1 u8 1 u8 2 z\"other,there\"\n0:0 z\"next\"\n", "other", "　other start"},
        {"16:1 u8 2 u8 2 z\"other,nolab\"\n0:0 z\"next\"\n", "other", "　other start"},
        {"16:1 u8 2 u8 2 z\"nothere,there\"\n0:0 z\"next\"\n", "j", "　next"},
        {"16:1 u8 1 u8 3 z\"lab\"\n0:0 z\"next\"\n*lab\n0:0 z\"at lab\"\n", "j", "　next"},
    };
    for (const Case& c : cases) {
        Script("j", c.source);
        Load("j");
        Run();
        EXPECT_EQ(ScriptName(), c.script) << c.source;
        EXPECT_EQ(Line(0), Sjis(c.line0)) << c.source;
        // Unlike 16:2, a jump pushes no frame, even into another script.
        EXPECT_EQ(engine->m_script.m_callDepth, 0) << c.source;
    }
}

TEST_F(CommandTest, ConditionalJumpsAndReturns) {
    Script("cond",
           // $tmp[5] == 3: jump to yes
           "16:4 u8 0 u8 1 u8 0 u16 5 u16 3 u8 1 z\"yes\"\n"
           "0:0 z\"no\"\n"
           "*yes\n"
           "0:0 z\"yes\"\n");
    Script("lit",
           // a literal as operand A never holds
           "16:4 u8 0 u8 0 u8 0 u16 3 u16 3 u8 1 z\"yes\"\n"
           "0:0 z\"no\"\n"
           "*yes\n"
           "0:0 z\"yes\"\n");
    // This comparison holds for 4 against 3 but not for 3 against 3, and the last byte 2 makes the
    // name a script. With 4 the jump reaches cond, whose own test for 3 then fails in the same
    // frame, so the line is "no".
    Script("toscript", "16:4 u8 1 u8 1 u8 0 u16 5 u16 3 u8 2 z\"cond\"\n0:0 z\"stay\"\n");
    struct Case {
        const char* script;
        std::uint8_t tmp5;
        const char* endScript;
        const char* line0;
    } cases[] = {
        {"cond", 3, "cond", "　yes"},    {"cond", 4, "cond", "　no"},           {"lit", 3, "lit", "　no"},
        {"toscript", 4, "cond", "　no"}, {"toscript", 3, "toscript", "　stay"},
    };
    for (const Case& c : cases) {
        engine->m_vars.m_tmp[5] = c.tmp5;
        Load(c.script);
        Run();
        EXPECT_EQ(ScriptName(), c.endScript) << c.script << int(c.tmp5);
        EXPECT_EQ(Line(0), Sjis(c.line0)) << c.script << int(c.tmp5);
    }

    // 16:5 returns only when its comparison holds.
    Script("caller", "16:2 u8 2 u8 2 z\"callee\"\n0:0 z\"returned\"\n");
    Script("callee",
           "16:5 u8 2 u8 2 u8 0 u16 9 u16 1\n"  // $glo[9] > 1
           "0:0 z\"stayed\"\n");
    for (std::uint8_t glo : {std::uint8_t{1}, std::uint8_t{2}}) {
        engine->m_vars.m_glo[9] = glo;
        // The pass with 1 stays in callee and leaves its frame on the stack, so the depth is
        // cleared before the pass with 2.
        engine->m_script.m_callDepth = 0;
        Load("caller");
        Run();
        EXPECT_EQ(Line(0), Sjis(glo > 1 ? "　returned" : "　stayed")) << int(glo);
        EXPECT_EQ(engine->m_script.m_callDepth, glo > 1 ? 0 : 1) << int(glo);
    }
}

TEST_F(CommandTest, ACallPastTwentyDeepIsRefusedAloudAndStillJumps) {
    Script("deep", "16:2 u8 1 u8 1 z\"there\"\n0:0 z\"next\"\n*there\n0:0 z\"there\"\n");
    Load("deep");
    // The stack is made to look full without twenty real calls. The marked name in its last entry,
    // index 19, would be lost if the refused call wrote a frame there.
    engine->m_script.m_callDepth = ScriptProgram::CALL_STACK_DEPTH;
    std::snprintf(engine->m_script.m_callStack[19].scriptName, 128, "twentieth");
    testing::internal::CaptureStderr();
    Run();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("refused"), std::string::npos) << err;
    EXPECT_EQ(engine->m_script.m_callDepth, ScriptProgram::CALL_STACK_DEPTH);
    EXPECT_STREQ(engine->m_script.m_callStack[19].scriptName, "twentieth");
    EXPECT_EQ(Line(0), Sjis("　there"));
}

TEST_F(CommandTest, SkipModeStopsAtACommandNeverRunBefore) {
    Script("s", "0:40 u8 1 2 3\n0:40 u8 1 2 3\n");
    Load("s");
    engine->m_vars.m_sys[40] = 0;
    // Only record 0 is marked as read. The first Step therefore keeps skip mode, and the second,
    // on record 1, turns it off.
    engine->m_vars.SetRead(engine->m_script.m_position.scriptNumber, 0);
    engine->m_textBox.m_skipMode = 1;
    ScriptInterpreter::Step(*engine);
    EXPECT_EQ(engine->m_textBox.m_skipMode, 1u);
    ScriptInterpreter::Step(*engine);
    EXPECT_EQ(engine->m_textBox.m_skipMode, 0u);
}

// The 16:40 writes 1 to the whole map and the 16:99 after it also lets the frame go on, so a
// single Run reaches the message.
TEST_F(CommandTest, MapFillOpensEveryChoice) {
    Script("m", "16:40\n16:99\n0:0 z\"x\"\n");
    Load("m");
    Run();
    for (std::uint8_t b : engine->m_vars.m_map) ASSERT_EQ(b, 1);
    EXPECT_EQ(Line(0), Sjis("　x"));
}

}  // namespace
