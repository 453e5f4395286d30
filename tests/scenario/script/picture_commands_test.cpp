// Group-32 picture commands: each payload form read at its offsets (the forms with the
// picture-effect byte shift everything after it), the scene it leaves, the calls into
// the components that are not part of the scene, and the picture-batch continuation.
#include "scenario/script/picture_commands.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/text_field.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"
#include "tests/scenario/scene/scene_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace {

using testing_support::SceneFixture;

// What the commands asked of the components outside the scene, in order.
std::string g_calls;
std::uint32_t g_started = 1;  // what the movie, flash and shake report

// The attribute makes the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it after the declarator of a definition.
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Calls are joined with "; " into one string, so a single comparison checks which calls were made,
// their arguments and their order. A note longer than 255 characters is cut by vsnprintf.
void Note(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (!g_calls.empty()) g_calls += "; ";
    g_calls += line;
}

// The entries are matched to the fields of PictureCommandHooks by position, so their order must
// follow the struct. The table has static storage because the fixture hands out its address. Only
// the movie, flash and shake entries report g_started; the others that return a value give a fixed
// one, apart from the mask, which depends on the name.
const PictureCommandHooks kRecording = {
    [](Engine&, std::uint32_t effect, std::uint32_t) -> std::uint32_t {
        // The effect is printed unsigned, so a command that passes -1 is noted as 4294967295, as
        // the 32:150 row expects.
        Note("transition %u", effect);
        return 0;
    },
    [](Engine&, const char* name) -> std::uint32_t {
        Note("mask %s", name);
        // Only the mask named "present" loads. Any other name reports 0, which makes the command
        // fall back to transition 1.
        return std::strcmp(name, "present") == 0 ? 1 : 0;
    },
    [](Engine&, const char* name, std::uint32_t kind, std::uint32_t index) -> std::uint32_t {
        Note("movie %s %u %u", name, kind, index);
        return g_started;
    },
    [](Engine&, int layer, const char* name, const char* second, std::uint32_t loop, std::uint32_t x,
       std::uint32_t y) -> std::uint32_t {
        Note("layer movie %d %s %s loop %u at %u,%u", layer, name, second, loop, x, y);
        return 1;
    },
    [](Engine&, int layer) -> std::uint32_t {
        Note("stop layer movie %d", layer);
        return 1;
    },
    [](Engine&, std::uint32_t additive, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint32_t t1,
       std::uint32_t t2, std::uint32_t t3) -> std::uint32_t {
        Note("flash %u %u,%u,%u %u %u %u", additive, r, g, b, t1, t2, t3);
        return g_started;
    },
    [](Engine&, std::uint32_t direction, std::uint32_t count) -> std::uint32_t {
        Note("shake %u %u", direction, count);
        return g_started;
    },
    [](Engine&, const char* name) -> std::uint32_t {
        Note("calendar %s", name);
        return 1;
    },
    [](Engine&, std::uint32_t now) -> std::uint32_t {
        // The time is the engine's frame time, which SetUp fixes at 1000, so the expected notes
        // can name it.
        Note("show calendar %u", now);
        return 1;
    },
    [](Engine&, std::uint32_t now) -> std::uint32_t {
        Note("hide calendar %u", now);
        return 1;
    },
    [](Engine&, std::uint32_t show, const char* name) -> std::uint32_t {
        Note("gauge %u %s", show, name);
        return 1;
    },
    [](Engine&, std::uint32_t ms) { Note("mask time %u", ms); },
    [](Engine&, std::uint32_t speed) { Note("mask speed %u", speed); },
};

// One record in the assembler's syntax as the handler receives it.
ScriptCommand Command(const char* source) {
    // A source must assemble to exactly one record. Otherwise a default command is returned, and
    // the checks on the result or the scene are left to show it.
    std::vector<sct::Record> records;
    std::string error;
    EXPECT_TRUE(sct::Assemble(source, &records, &error)) << error;
    ScriptCommand c;
    if (records.size() != 1) return c;
    c.group = records[0].group;
    c.command = records[0].command;
    // The length counts four bytes beyond the payload, so a command without operands, such as
    // 32:311, has length 4.
    c.length = static_cast<std::uint32_t>(records[0].payload.size() + 4);
    // The data pointer of an empty vector may be null, and memcpy must not be given a null pointer
    // even for zero bytes.
    if (!records[0].payload.empty())
        std::memcpy(c.payload, records[0].payload.data(), records[0].payload.size());
    return c;
}

// Runs single picture commands against a real scene while the recording hooks stand in for the
// other components. A test compares two strings, the scene from Describe and the notes in g_calls.
class PictureCommandTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The hooks are global state, so they are installed before the engine starts and taken out
        // again in TearDown. Passing nullptr puts the built-in ones back.
        SetPictureCommandHooks(&kRecording);
        g_calls.clear();
        g_started = 1;
        StartEngine();
        engine->m_frameTime = 1000;
    }
    void TearDown() override {
        SetPictureCommandHooks(nullptr);
        SceneFixture::TearDown();
    }
    // Every group of layer 0 emptied and hidden.
    void ClearScene() {
        // Rows of a table share one engine, so visibility, objects and slot entries are all
        // cleared; otherwise a picture or a key from the row before could pass for this row's
        // result. The notes go last, to drop whatever the clearing itself noted.
        SceneLayer& l = engine->m_layers[0];
        for (int g = 0; g < kSceneGroups; ++g) {
            l.m_groups[g].SetAllVisible(0, VISIBLE_SET_ALL);
            for (int o = 0; o < kImageSetHalf; ++o) l.m_groups[g].m_front[o].Reset(1);
            for (SceneSlotEntry& entry : l.m_entries[g]) entry.Clear();
        }
        g_calls.clear();
    }
    // Character k shown with a picture at (5, 6).
    void ShowCharacter(int k) {
        // Character groups follow the five picture groups: character 3 is group 8.
        const int g = kScenePictureGroups + k;
        ASSERT_EQ(SceneLayer::SetObjectImage(*engine, "wh", 0, g, 0, RES_CHARACTER, 0, 0, 1, 0), 1u);
        SceneLayer::SetObjectPosition(*engine, 0, g, 0, 5, 6, 0, 1);
        g_calls.clear();
    }
    // Calls the handler directly, without a script position moving on. The result is the handler's
    // own: 1 lets the script go on and 0 makes it yield.
    std::uint32_t Run(const char* source) {
        return ScriptInterpreter::ExecPictureCommand(*engine, Command(source));
    }
    // Object 0 of the group: picture and effect, start values, and its key.
    std::string Describe(int g) {
        SceneLayer& l = engine->m_layers[0];
        // Visibility is tested first, so a hidden group reads as "hidden" even when its slot still
        // names a picture.
        if (!l.m_groups[g].Visible(0)) return "hidden";
        const GraphicObject& o = l.m_groups[g].m_front[0];
        const GraphicElement& c = o.m_current;
        char out[512];
        int n = std::snprintf(out, sizeof out, "%s fx%u at %g,%g scale %g,%g alpha %g",
                              l.m_entries[g][0].name, l.m_entries[g][0].effect, c.m_position[0],
                              c.m_position[1], c.m_scale[0], c.m_scale[1], c.m_alpha);
        // The part after the semicolon appears only while a key is waiting. A row without it
        // therefore also checks that the picture was placed at once, with no animation.
        if (o.m_keyCount > 0) {
            const GraphicElement& k = o.m_keys[0];
            std::snprintf(out + n, sizeof out - static_cast<std::size_t>(n),
                          "; %u ms to %g,%g scale %g,%g alpha %g", k.m_duration, k.m_position[0],
                          k.m_position[1], k.m_scale[0], k.m_scale[1], k.m_alpha);
        }
        return out;
    }
};

// One row per payload form. The hiding backgrounds (0, 1, 4, ...) read as the form 2
// higher; the character shown before each row tells whether the characters were hidden.
TEST_F(PictureCommandTest, DecoderTable) {
    // Every row starts from an emptied scene with character 3 alone on it, as "wh" at 5,6. The
    // operands are chosen to differ from each other, so a field read at a wrong offset changes the
    // scene or the notes.
    struct Row {
        const char* source;
        // Group to describe: 0 is the background and 5 + k is character k, so "u8 4" in a
        // character row is seen in group 9.
        int group;
        // Scales are given in hundredths and alphas in thousandths: 50 60 150 200 become 0.5,0.6
        // and 1.5,2, and 250 750 become 0.25 and 0.75. The position 40000 must be read unsigned
        // and -10 signed. Without a position of its own, character 1 stands at x -200 and
        // character 2 at 200. 32:104 fades in from alpha 0 to 1, and 32:105 fades out from 1 to 0.
        const char* scene;
        const char* calls;
        // Judged by character 3 in group 8. It is true for the forms that also clear the
        // characters, and these are the rows that yield with 0.
        bool charactersHidden;
        std::uint32_t result;  // the next record reads as 0:0
    } rows[] = {
        {"32:2 u16 3 z\"rd\"", 0, "rd fx0 at 0,0 scale 1,1 alpha 1", "transition 3; stop layer movie 0",
         false, 1},
        {"32:0 u16 3 z\"rd\"", 0, "rd fx0 at 0,0 scale 1,1 alpha 1", "transition 3; stop layer movie 0", true,
         0},
        {"32:3 u16 4 u8 2 z\"rd\"", 0, "rd fx2 at 0,0 scale 1,1 alpha 1", "transition 4; stop layer movie 0",
         false, 1},
        {"32:1 u16 4 u8 2 z\"rd\"", 0, "rd fx2 at 0,0 scale 1,1 alpha 1", "transition 4; stop layer movie 0",
         true, 0},
        {"32:6 u16 0 u16 40000 20 z\"rd\"", 0, "rd fx0 at 40000,20 scale 1,1 alpha 1",
         "transition 0; stop layer movie 0", false, 1},
        {"32:7 u16 0 u8 1 u16 10 20 z\"rd\"", 0, "rd fx1 at 10,20 scale 1,1 alpha 1",
         "transition 0; stop layer movie 0", false, 1},
        {"32:4 u16 0 u16 10 20 z\"rd\"", 0, "rd fx0 at 10,20 scale 1,1 alpha 1",
         "transition 0; stop layer movie 0", true, 0},
        {"32:10 u16 0 i16 -10 20 30 40 u16 500 z\"rd\"", 0,
         "rd fx0 at -10,20 scale 1,1 alpha 1; 500 ms to 30,40 "
         "scale 1,1 alpha 1",
         "transition 0; stop layer movie 0", false, 1},
        {"32:11 u16 0 u8 3 i16 -10 20 30 40 u16 500 z\"rd\"", 0,
         "rd fx3 at -10,20 scale 1,1 alpha 1; 500 ms to 30,40 scale 1,1 alpha 1",
         "transition 0; stop layer movie 0", false, 1},
        {"32:9 u16 0 u8 3 i16 -10 20 30 40 u16 500 z\"rd\"", 0,
         "rd fx3 at -10,20 scale 1,1 alpha 1; 500 ms to 30,40 scale 1,1 alpha 1",
         "transition 0; stop layer movie 0", true, 0},
        {"32:14 u16 0 u8 9 i16 1 2 3 4 50 60 150 200 u16 700 z\"rd\"", 0,
         "rd fx0 at 1,2 scale 0.5,0.6 alpha 1; 700 ms to 3,4 scale 1.5,2 alpha 1",
         "transition 0; stop layer movie 0", false, 1},
        {"32:15 u16 0 u8 2 u8 9 i16 1 2 3 4 50 60 150 200 u16 700 z\"rd\"", 0,
         "rd fx2 at 1,2 scale 0.5,0.6 alpha 1; 700 ms to 3,4 scale 1.5,2 alpha 1",
         "transition 0; stop layer movie 0", false, 1},
        {"32:12 u16 0 u8 9 i16 1 2 3 4 50 60 150 200 u16 700 z\"rd\"", 0,
         "rd fx0 at 1,2 scale 0.5,0.6 alpha 1; 700 ms to 3,4 scale 1.5,2 alpha 1",
         "transition 0; stop layer movie 0", true, 0},
        // Characters: group 5 + k; no layer movie is stopped.
        {"32:100 u16 2 u8 1 u8 1 z\"bu\"", 6, "bu fx0 at -200,0 scale 1,1 alpha 1", "transition 2", false, 1},
        {"32:100 u16 2 u8 0 u8 3 z\"bu\"", 8, "hidden", "transition 2", false, 1},
        {"32:101 u16 0 u8 3 u8 2 z\"bu\"", 7, "bu fx3 at 200,0 scale 1,1 alpha 1", "transition 0", false, 1},
        {"32:102 u16 0 u8 4 i16 1 2 3 4 u16 300 z\"bu\"", 9,
         "bu fx0 at 1,2 scale 1,1 alpha 1; 300 ms to 3,4 scale 1,1 alpha 1", "transition 0", false, 1},
        {"32:103 u16 0 u8 1 u8 4 i16 1 2 3 4 u16 300 z\"bu\"", 9,
         "bu fx1 at 1,2 scale 1,1 alpha 1; 300 ms to 3,4 scale 1,1 alpha 1", "transition 0", false, 1},
        {"32:104 u16 0 u8 4 i16 1 2 3 4 u16 300 z\"bu\"", 9,
         "bu fx0 at 1,2 scale 1,1 alpha 0; 300 ms to 3,4 scale 1,1 alpha 1", "transition 0", false, 1},
        {"32:105 u16 0 u8 4 i16 1 2 3 4 u16 300 z\"bu\"", 9,
         "bu fx0 at 1,2 scale 1,1 alpha 1; 300 ms to 3,4 scale 1,1 alpha 0", "transition 0", false, 1},
        {"32:106 u16 0 u8 4 u8 9 i16 1 2 3 4 50 60 150 200 u16 700 z\"bu\"", 9,
         "bu fx0 at 1,2 scale 0.5,0.6 alpha 1; 700 ms to 3,4 scale 1.5,2 alpha 1", "transition 0", false, 1},
        {"32:107 u16 0 u8 2 u8 4 u8 9 i16 1 2 3 4 50 60 150 200 u16 700 z\"bu\"", 9,
         "bu fx2 at 1,2 scale 0.5,0.6 alpha 1; 700 ms to 3,4 scale 1.5,2 alpha 1", "transition 0", false, 1},
        // A change of expression keeps where the character stands.
        {"32:108 u16 0 u8 3 z\"bu\"", 8, "bu fx0 at 5,6 scale 1,1 alpha 1", "transition 0", false, 1},
        {"32:110 u16 0 u8 4 u8 9 i16 1 2 3 4 50 60 150 200 250 750 u16 700 z\"bu\"", 9,
         "bu fx0 at 1,2 scale 0.5,0.6 alpha 0.25; 700 ms to 3,4 scale 1.5,2 alpha 0.75", "transition 0",
         false, 1},
        // A character above 9 changes nothing, but its transition starts.
        {"32:101 u16 6 u8 0 u8 12 z\"bu\"", 8, "wh fx0 at 5,6 scale 1,1 alpha 1", "transition 6", false, 1},
        {"32:150", 0, "hidden", "transition 4294967295", false, 1},
        // A name with a mask: the mask loads, or effect 1 replaces the mask form.
        {"32:2 u16 0xFFFF z\"rd#present\"", 0, "rd fx0 at 0,0 scale 1,1 alpha 1",
         "mask present; transition 65535; stop layer movie 0", false, 1},
        {"32:2 u16 0xFFFF z\"rd#absent\"", 0, "rd fx0 at 0,0 scale 1,1 alpha 1",
         "mask absent; transition 1; stop layer movie 0", false, 1},
        // Without the mask form "#" is part of the name: no such picture.
        {"32:2 u16 5 z\"rd#present\"", 0, "hidden", "transition 5; stop layer movie 0", false, 1},
        {"32:109 u16 0 u8 3 z\"bu\"", 8, "wh fx0 at 5,6 scale 1,1 alpha 1", "", false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        ClearScene();
        ShowCharacter(3);
        EXPECT_EQ(Run(r.source), r.result);
        EXPECT_EQ(Describe(r.group), r.scene);
        EXPECT_EQ(g_calls, r.calls);
        // When the row describes group 8 itself, its scene string already says whether character 3
        // is still shown.
        if (r.group != 8) {
            EXPECT_EQ(Describe(8) == "hidden", r.charactersHidden);
        }
    }
}

// The commands that reach other components: their fields and their results.
TEST_F(PictureCommandTest, ComponentCommands) {
    struct Row {
        const char* source;
        // 32:401 flashes only when this is set: with 0 it calls nothing and the script goes on.
        // 32:400 flashes without regard to it.
        std::uint8_t finishEffect;  // $sys[11]
        // What the movie, flash and shake hooks report. The result is the opposite: 1, started,
        // makes the command yield with 0, and 0 lets the script go on with 1.
        std::uint32_t started;
        // 32:310 splits "clip,other" at the comma into two names. 32:501 loads the calendar before
        // showing it when its byte is 1, and with 0 only hides it, leaving the name unused.
        const char* calls;
        std::uint32_t result;
    } rows[] = {
        {"32:300 u8 2 u16 5 z\"op\"", 0, 1, "movie op 2 5", 0},
        {"32:300 u8 2 u16 5 z\"op\"", 0, 0, "movie op 2 5", 1},
        {"32:310 u16 30 40 u8 1 z\"clip,other\"", 0, 1, "layer movie 0 clip other loop 1 at 30,40", 1},
        {"32:311", 0, 1, "stop layer movie 0", 1},
        {"32:400 u8 10 20 30 1 u16 100 200 300", 0, 1, "flash 1 10,20,30 100 200 300", 0},
        {"32:400 u8 10 20 30 0 u16 100 200 300", 0, 0, "flash 0 10,20,30 100 200 300", 1},
        {"32:401 u8 10 20 30 0 u16 100 200 300", 1, 1, "flash 0 10,20,30 100 200 300", 0},
        {"32:401 u8 10 20 30 0 u16 100 200 300", 0, 1, "", 1},
        {"32:410 u8 5 2", 0, 1, "shake 5 2", 0},
        {"32:410 u8 5 2", 0, 0, "shake 5 2", 1},
        {"32:500 z\"spring\"", 0, 1, "calendar spring", 1},
        {"32:501 u8 1 z\"spring\"", 0, 1, "calendar spring; show calendar 1000", 1},
        {"32:501 u8 0 z\"spring\"", 0, 1, "hide calendar 1000", 1},
        {"32:510 u8 1 z\"heart\"", 0, 1, "gauge 1 heart", 1},
        {"32:990 u32 1500", 0, 1, "mask time 1500", 1},
        {"32:991 u32 40", 0, 1, "mask speed 40", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        g_calls.clear();
        // Must be set before Run, because the hooks read it at the moment they are called.
        g_started = r.started;
        engine->m_vars.m_sys[11] = r.finishEffect;
        EXPECT_EQ(Run(r.source), r.result);
        EXPECT_EQ(g_calls, r.calls);
    }
    // A movie that is not there, and a flash or a shake in skip mode, let the script go on;
    // out of skip mode the flash and the shake make it wait for their ends.
    SetPictureCommandHooks(nullptr);
    engine->m_textBox.m_skipMode = 1;
    for (const char* source : {"32:300 u8 0 u16 0 z\"op\"", "32:400 u8 1 1 1 0 u16 1 1 1", "32:410 u8 1 1"})
        EXPECT_EQ(Run(source), 1u) << source;
    engine->m_textBox.m_skipMode = 0;
    EXPECT_EQ(Run("32:410 u8 1 1"), 0u);
    EXPECT_EQ(engine->m_wait.m_kind, 14u);
}

TEST_F(PictureCommandTest, DrawOrder) {
    // The ten operand bytes are stored in the order they come, each widened to one entry of layer
    // 0's draw order.
    EXPECT_EQ(Run("32:900 u8 0 1 2 3 4 5 6 7 8 9"), 1u);
    for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(engine->m_layers[0].m_drawOrder[i], i);
}

// The cell-animation pattern is script data: only a plain integer conversion is taken.
TEST_F(PictureCommandTest, CellAnimationTakesOnlyASafePattern) {
    // A character is put on screen first so that the check further down can tell that the command
    // hides it.
    ShowCharacter(0);
    ASSERT_EQ(SceneLayer::SetObjectImage(*engine, "rd", 0, 0, 0, RES_PICTURE, 0, 0, 1, 0), 1u);
    g_calls.clear();
    // "@6" places the pattern at payload offset 6, after the byte, the u16 and padding. Frame
    // numbers start at 1, so the twenty frames run from rain01 in entry 0 to rain20 in entry 19,
    // each lasting 120 ms.
    EXPECT_EQ(Run("32:50 u8 0 u16 120 @6 z\"rain%02d\""), 0u);
    const GraphicObject& bg = engine->m_layers[0].m_groups[0].m_front[0];
    EXPECT_STREQ(bg.m_frames[0].m_name, "rain01");
    EXPECT_STREQ(bg.m_frames[19].m_name, "rain20");
    EXPECT_EQ(bg.m_frames[0].m_duration, 120u);
    EXPECT_EQ(g_calls, "transition 4294967295");
    EXPECT_EQ(Describe(kScenePictureGroups), "hidden");
    // The pattern is filled with one integer. "%s" would take that number for a pointer, and
    // "%d%d%n" asks for arguments that are not passed. Such a pattern still yields with 0, but the
    // frames keep the names they had.
    for (const char* pattern : {"32:50 u8 0 u16 120 @6 z\"rain%s\"", "32:50 u8 0 u16 120 @6 z\"%d%d%n\""}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(Run(pattern), 0u);
        EXPECT_STREQ(bg.m_frames[0].m_name, "rain01");
    }
}

// 200 places pictures at the offsets (two: left and right); 202 changes pictures and,
// with "/", y and scale where the character stands; 203 keeps "-" and leaves out an
// empty field. Counts above ten stop at the ten character groups.
TEST_F(PictureCommandTest, CharacterLists) {
    // The place for character 0, x 0 and y 7. It is used when three pictures are listed and not
    // when there are two.
    engine->m_script.m_charaOffsets[0] = {0, 7};
    // Names are taken from after the first comma. With a count of two they go to characters 1 and
    // 2, left and right, and character 0 stays hidden.
    Run("32:200 u16 8 u8 2 z\",rd,bu\"");
    EXPECT_EQ(g_calls, "transition 8");
    EXPECT_EQ(Describe(5), "hidden");
    EXPECT_EQ(Describe(6), "rd fx0 at -200,0 scale 1,1 alpha 1");
    EXPECT_EQ(Describe(7), "bu fx0 at 200,0 scale 1,1 alpha 1");

    ClearScene();
    ShowCharacter(3);
    // The "x" before the first comma is not used as a picture: the count of three covers rd, bu
    // and gr, which go to characters 0, 1 and 2.
    Run("32:200 u16 0 u8 3 z\"x,rd,bu,gr\"");
    EXPECT_EQ(Describe(5), "rd fx0 at 0,7 scale 1,1 alpha 1");
    EXPECT_EQ(Describe(6), "bu fx0 at -200,0 scale 1,1 alpha 1");
    EXPECT_EQ(Describe(7), "gr fx0 at 200,0 scale 1,1 alpha 1");
    EXPECT_EQ(Describe(8), "hidden") << "the other characters are hidden";

    ClearScene();
    // The count of 200 and the twelve names both exceed the ten character groups. All ten are
    // filled and the rest is left out.
    EXPECT_EQ(Run("32:200 u16 0 u8 200 z\",rd,rd,rd,rd,rd,rd,rd,rd,rd,rd,rd,rd\""), 1u);
    for (int g = 5; g < kSceneGroups; ++g) EXPECT_NE(Describe(g), "hidden") << g;

    ClearScene();
    ShowCharacter(0);
    // An alpha other than 1 shows whether a change of picture keeps it.
    SceneLayer::SetObjectAlpha(*engine, 0, 5, 0, 0.5f, 1);
    // In "bu/40/1.5/2" the parts after the name are y, x scale and y scale. Character 0 takes y 40
    // and scale 1.5,2 while its x of 5 and alpha of 0.5 stay.
    EXPECT_EQ(Run("32:202 u16 0 u8 3 z\",bu/40/1.5/2,gr,rd/30\""), 1u);
    EXPECT_EQ(Describe(5), "bu fx0 at 5,40 scale 1.5,2 alpha 0.5");
    // Without "/" the picture gets scale 1,1 where no character stood. It also leaves the carried
    // scales alone, so rd after it still receives the 1.5,2 given for bu.
    EXPECT_EQ(Describe(6), "gr fx0 at 0,0 scale 1,1 alpha 1");
    // The scales the field leaves out are those of the character before.
    EXPECT_EQ(Describe(7), "rd fx0 at 0,30 scale 1.5,2 alpha 1");

    ClearScene();
    ShowCharacter(0);
    SceneLayer::SetObjectScale(*engine, 0, 5, 0, 0.5f, 0.5f, 1, 1);
    SceneLayer::SetObjectAlpha(*engine, 0, 5, 0, 0.25f, 1);
    // The "-" keeps the picture, y, scale and alpha, but x moves to the character's place in a
    // list of three: from 5,6 to 0,6, not to the 0,7 set above. The empty field leaves character 1
    // hidden, and bu stands at 200 with its own y and scale.
    EXPECT_EQ(Run("32:203 u16 0 u8 3 z\",-,,bu/0/1.0/1.0\""), 0u);
    EXPECT_EQ(Describe(5), "wh fx0 at 0,6 scale 0.5,0.5 alpha 0.25");
    EXPECT_EQ(Describe(6), "hidden");
    EXPECT_EQ(Describe(7), "bu fx0 at 200,0 scale 1,1 alpha 1");
}

// 32:250: selector 0 applies at once, 0x100 and 0x200 queue, anything else does nothing.
TEST_F(PictureCommandTest, DelayedLayerCommandSelector) {
    // The "@" offsets are those of the stored record: position flag at 40, scale at 76, alpha at
    // 92, face at 100 and selector at 132. The duration at 96 is not given. Only the selector
    // varies between runs, filled in through "%s".
    const char* form =
        "32:250 u16 0 u32 1 z\"rd\" @40 u32 1 f32 11 12 0 @76 f32 1 1 1 @92 f32 1 @100 z\"-\" @132 u16 %s "
        "u32 0 1";
    auto run = [&](const char* selector) {
        char source[256];
        std::snprintf(source, sizeof source, form, selector);
        return Run(source);
    };
    EXPECT_EQ(run("0x300"), 1u);
    EXPECT_EQ(Describe(6), "hidden");
    // The sum covers both queues, so 0x300 is shown to have reached neither.
    EXPECT_EQ(engine->m_script.m_countA + engine->m_script.m_countB, 0);
    run("0x100");
    run("0x200");
    EXPECT_EQ(engine->m_script.m_countA, 1);
    EXPECT_EQ(engine->m_script.m_countB, 1);
    // The queue holds the decoded command, ready to be applied later. Until then the scene is
    // unchanged, as the next check shows.
    EXPECT_EQ(engine->m_script.m_queueA[0].command.position[0], 11.0f);
    EXPECT_EQ(Describe(6), "hidden");
    EXPECT_EQ(run("0"), 1u);
    EXPECT_EQ(Describe(6), "rd fx0 at 11,12 scale 1,1 alpha 1");
}

// Whether the next record joins the batch, by the command that ends in the check.
TEST_F(PictureCommandTest, CheckPictureBatchTable) {
    struct Row {
        // The command that has just run. Commands 0, 13 and 50 end the batch whatever follows: 13
        // refuses 32:100, which 3 accepts.
        std::uint32_t command;
        // What may follow depends on the command: 32:107 joins after 6 and after 101, but 32:108
        // after neither, and 80:40 joins after 110 but not after 2. Having no next record counts
        // as joining.
        const char* next;  // the record at pc; null for none
        // 1 when the next record joins, so the script goes on in the same frame, and 0 when the
        // batch ends here and is marked as pending.
        std::uint32_t result;
        bool windowHidden;
    } rows[] = {
        {0, "0:0", 0, true},       {13, "32:100", 0, true},   {50, "0:0", 0, true},
        {2, "0:7", 1, false},      {2, "0:8", 0, false},      {2, nullptr, 1, false},
        {3, "32:100", 1, false},   {6, "32:107", 1, false},   {7, "32:108", 0, false},
        {10, "32:110", 1, false},  {11, "32:150", 1, false},  {14, "32:200", 1, false},
        {15, "32:202", 0, false},  {2, "80:40", 0, false},    {2, "16:0", 0, false},
        {100, "0:60", 1, false},   {101, "32:107", 1, false}, {102, "32:108", 0, false},
        {108, "32:150", 1, false}, {110, "80:40", 1, false},  {150, "80:41", 1, false},
        {104, "80:42", 0, false},  {105, "32:200", 0, false}, {106, "48:100", 0, false},
        {200, "0:40", 1, false},   {202, "0:1", 1, false},    {200, "32:200", 0, false},
        {203, "0:0", 0, false},    {250, "0:0", 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.command) + " then " + (r.next ? r.next : "nothing"));
        // Record 0 is only a filler, so that pc 1 names the record under test. When next is null,
        // pc 1 lies just past the end of the script.
        std::vector<std::uint8_t> bytes =
            sct::AssembleToBytes(std::string("16:0 z\"here\"\n") + (r.next ? r.next : ""));
        ASSERT_EQ(engine->m_script.LoadBytes(bytes.data(), bytes.size(), "batch"), 1u);
        engine->m_script.m_position.pc = 1;
        // Cleared for each row, so that a pending mark can only come from this call. It must turn
        // out as the opposite of the result.
        engine->m_pictureBatchPending = 0;
        MessageTextBox& tb = engine->m_textBox;
        tb.m_windowShown = 0;
        // The window picture starts opaque, so an alpha of 0 afterwards proves that the call hid
        // it. The shown flag starts at 0 and has to stay there in either case.
        tb.m_windowPicture.SetAlphaValue(1.0f);
        EXPECT_EQ(engine->CheckPictureBatch(r.command), r.result);
        EXPECT_EQ(engine->m_pictureBatchPending, r.result ? 0u : 1u);
        EXPECT_EQ(tb.m_windowPicture.m_current.m_alpha == 0.0f, r.windowHidden);
        EXPECT_EQ(tb.m_windowShown, 0u);
    }
}

}  // namespace
