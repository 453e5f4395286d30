#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "scenario/script/script_program.h"
#include "tests/common/test_support.h"
#include "tools/sct/sct_assembler.h"

using testing_support::Sjis;
using testing_support::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Asm(const char* source) {
    std::string error;
    Bytes b = sct::AssembleToBytes(source, &error);
    EXPECT_TRUE(error.empty()) << error;
    return b;
}

bool Load(ScriptProgram& p, const Bytes& b, const char* name = "test") {
    return p.LoadBytes(b.data(), b.size(), name) == 1;
}

void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A label record written by hand: 16:0 with the name.
sct::Record Label(const char* name) {
    sct::Record r;
    r.group = 16;
    r.command = 0;
    r.payload.assign(name, name + std::strlen(name) + 1);
    return r;
}

sct::Record Plain(std::uint16_t group, std::uint16_t command) {
    sct::Record r;
    r.group = group;
    r.command = command;
    return r;
}

TEST(ScriptProgramTest, AssembledScriptLoadsUnscrambledAndPadded) {
    ScriptProgram p;
    ASSERT_TRUE(Load(p,
                     Asm("*start\n"
                         "80:20 u16 7\n"
                         "0:0 z\"今日は晴れ\"\n"
                         "32:1 hex 01 02 03\n"
                         "0:40\n"),
                     "first"));
    EXPECT_EQ(p.RecordCount(), 5);
    EXPECT_STREQ(p.m_position.scriptName, "first");
    EXPECT_EQ(p.m_position.pc, 0u);
    EXPECT_EQ(p.m_position.scriptNumber, 7u);

    ScriptCommand c;
    ASSERT_EQ(p.GetCommand(0, &c), 1u);
    EXPECT_EQ(c.group, 16);
    EXPECT_EQ(c.command, 0);
    EXPECT_EQ(c.length, 10u);
    EXPECT_STREQ(reinterpret_cast<const char*>(c.payload), "start");

    ASSERT_EQ(p.GetCommand(2, &c), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.payload)), Sjis("今日は晴れ"));

    // An odd length (7): three payload bytes, then zeros; its block is 10 bytes long.
    ASSERT_EQ(p.GetCommand(3, &c), 1u);
    EXPECT_EQ(c.length, 7u);
    EXPECT_EQ(c.group, 32);
    EXPECT_EQ(c.command, 1);
    EXPECT_EQ(c.payload[0], 1);
    EXPECT_EQ(c.payload[1], 2);
    EXPECT_EQ(c.payload[2], 3);
    for (std::size_t i = 3; i < sizeof c.payload; ++i) ASSERT_EQ(c.payload[i], 0) << i;
    EXPECT_EQ(p.m_recordOffsets[4] - p.m_recordOffsets[3], 10u);

    // L = 4: an empty payload, all zero.
    ASSERT_EQ(p.GetCommand(4, &c), 1u);
    EXPECT_EQ(c.length, 4u);
    for (std::uint8_t b : c.payload) ASSERT_EQ(b, 0);

    EXPECT_EQ(p.GetCommand(5, &c), 0u);
    EXPECT_EQ(p.GetCommand(-1, &c), 0u);
}

// The scramble is frozen: files made by earlier builds must still load.
TEST(ScriptProgramTest, FrozenScrambleVector) {
    const Bytes file = {
        0x01, 0x00, 0x00, 0x00,              // one record
        0x08, 0x00, 0x00, 0x00, 0x00, 0x00,  // L = 8, 0:0
        0x0B, 0x13, 0x9B, 0x00,              // "abs" and its terminator, each rotated left by 3
    };
    sct::Record r;
    r.payload = {'a', 'b', 's', 0};
    EXPECT_EQ(sct::Encode({r}), file);

    ScriptProgram p;
    ASSERT_TRUE(Load(p, file));
    ScriptCommand c;
    ASSERT_EQ(p.GetCommand(0, &c), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(c.payload), "abs");

    std::uint8_t bytes[] = {0x0B, 0x9B, 0xFF, 0x01, 0x80};
    UnscrambleRecordBody(bytes, 5);
    EXPECT_EQ(bytes[0], 0x61);
    EXPECT_EQ(bytes[1], 0x73);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0x20);
    EXPECT_EQ(bytes[4], 0x10);
    UnscrambleRecordBody(bytes, 0);
    UnscrambleRecordBody(bytes, -1);
    EXPECT_EQ(bytes[0], 0x61);
}

TEST(ScriptProgramTest, ScriptNumberComesFromTheFirstNumberRecordOnly) {
    ScriptProgram p;
    ASSERT_TRUE(Load(p, Asm("0:0 z\"a\"\n80:20 u16 12\n80:20 u16 99\n")));
    EXPECT_EQ(p.m_position.scriptNumber, 12u);
    // No number record: the number of the script loaded before stays.
    ASSERT_TRUE(Load(p, Asm("0:0 z\"b\"\n")));
    EXPECT_EQ(p.m_position.scriptNumber, 12u);
    // An empty number record reads its zero padding.
    ASSERT_TRUE(Load(p, Asm("80:20\n")));
    EXPECT_EQ(p.m_position.scriptNumber, 0u);
}

// A script without records is refused like a damaged one: the loaded script stays.
TEST(ScriptProgramTest, ScriptsWithoutRecordsAreRefused) {
    ScriptProgram p;
    ASSERT_TRUE(Load(p, Asm("*kept\n0:0\n"), "kept"));
    for (const Bytes& none : {Asm(""), Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0, 0, 0, 0x80}}) {
        EXPECT_FALSE(Load(p, none, "none"));
        EXPECT_EQ(p.RecordCount(), 2);
        EXPECT_STREQ(p.m_position.scriptName, "kept");
        EXPECT_EQ(p.FindLabel("kept"), 0);
    }
    // Nothing loaded: every fetch fails, and the fetch advances pc anyway.
    ScriptProgram empty;
    ScriptCommand c;
    EXPECT_EQ(empty.FetchCurrent(&c, 1), 0u);
    EXPECT_EQ(empty.m_position.pc, 1u);
    EXPECT_EQ(empty.FindLabel("x"), -1);
}

TEST(ScriptProgramTest, FindLabelLooksNearestFirst) {
    // Records: 0 A, 1 x, 2 B, 3 A, 4 x(pc), 5 B, 6 C, 7 x, 8 D.
    std::vector<sct::Record> rs = {Label("A"), Plain(0, 1), Label("B"),  Label("A"), Plain(0, 1),
                                   Label("B"), Label("C"),  Plain(0, 1), Label("D")};
    ScriptProgram p;
    ASSERT_TRUE(Load(p, sct::Encode(rs)));
    struct Case {
        std::uint32_t pc;
        const char* name;
        std::int32_t found;
    } cases[] = {
        {4, "A", 0},            // record 0 (cursor 0) before the duplicate at pc - 1
        {4, "B", 5},            // pass 0 sees 0, 3, 5: the one after pc wins over the one at 2
        {4, "C", 6},            // pass 1: 1, 2 (not C), 6
        {4, "D", 8},            // cursor 3 in pass 0
        {0, "B", 2},            // pc 0: cursor 1 is dropped at once, cursor 2 starts at 1
        {2, "B", 2},            // the record at pc is reached by cursor 0 (pass 2)
        {0xFFFFFFFFu, "D", 8},  // pc far past the end: only the two ends search
        {4, "E", -1},          {4, "", -1}, {4, "AB", -1},  // a label is matched whole, not by prefix
    };
    for (const Case& c : cases) {
        p.m_position.pc = c.pc;
        EXPECT_EQ(p.FindLabel(c.name), c.found) << c.pc << " " << c.name;
    }

    p.m_position.pc = 4;
    EXPECT_EQ(p.JumpToLabel("C"), 1u);
    EXPECT_EQ(p.m_position.pc, 6u);
    // A missing label, an empty or no name keep pc.
    EXPECT_EQ(p.JumpToLabel("missing"), 0u);
    EXPECT_EQ(p.JumpToLabel(""), 0u);
    EXPECT_EQ(p.JumpToLabel(nullptr), 0u);
    EXPECT_EQ(p.m_position.pc, 6u);
}

TEST(ScriptProgramTest, LabelPayloadOfFullLengthDoesNotReadPastItsBlock) {
    // A 4096-byte label without a terminator of its own: the block's padding ends it.
    sct::Record r = Plain(16, 0);
    r.payload.assign(4096, 'q');
    ScriptProgram p;
    ASSERT_TRUE(Load(p, sct::Encode({r})));
    std::string name(4096, 'q');
    EXPECT_EQ(p.FindLabel(name.c_str()), 0);
    EXPECT_EQ(p.FindLabel(std::string(4097, 'q').c_str()), -1);
}

TEST(ScriptProgramTest, CallStackHoldsTwentyFrames) {
    ScriptProgram p;
    ASSERT_TRUE(Load(p, Asm("0:0\n0:0\n"), "main"));
    for (std::uint32_t i = 0; i < 20; ++i) {
        p.m_position.pc = i;
        p.m_position.currentMessageRecord = 100 + i;
        p.m_position.scriptNumber = 200 + i;
        ASSERT_EQ(p.PushFrame(), 1u) << i;
    }
    p.m_position.pc = 99;
    EXPECT_EQ(p.PushFrame(), 0u);
    EXPECT_EQ(p.m_callDepth, 20);

    ScriptPosition top;
    ASSERT_EQ(p.PeekFrame(&top), 1u);
    EXPECT_EQ(top.pc, 19u);
    EXPECT_EQ(p.m_callDepth, 20);
    EXPECT_EQ(p.m_position.pc, 99u);

    std::snprintf(p.m_position.scriptName, sizeof p.m_position.scriptName, "other");
    ASSERT_EQ(p.PopFrame(), 1u);
    EXPECT_STREQ(p.m_position.scriptName, "main");
    EXPECT_EQ(p.m_position.pc, 19u);
    EXPECT_EQ(p.m_position.currentMessageRecord, 119u);
    EXPECT_EQ(p.m_position.scriptNumber, 219u);
    EXPECT_EQ(p.m_callDepth, 19);

    while (p.m_callDepth > 0) ASSERT_EQ(p.PopFrame(), 1u);
    EXPECT_EQ(p.m_position.pc, 0u);
    EXPECT_EQ(p.PopFrame(), 0u);
    EXPECT_EQ(p.PeekFrame(&top), 0u);
}

TEST(ScriptProgramTest, MalformedFilesAreRefusedAndThePreviousScriptStays) {
    const Bytes good = sct::Encode({Plain(0, 1), Plain(0, 2)});
    auto withLength = [&](std::uint16_t length) {
        Bytes b = good;
        b[4] = static_cast<std::uint8_t>(length);
        b[5] = static_cast<std::uint8_t>(length >> 8);
        return b;
    };
    sct::Record big = Plain(0, 3);
    big.payload.assign(4097, 1);
    Bytes truncated = sct::Encode({Plain(0, 1), Label("abcdef")});
    truncated.resize(truncated.size() - 3);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"length 3", withLength(3)},
        {"length 0", withLength(0)},
        {"length 5000", withLength(5000)},
        {"payload of 4097", sct::Encode({big})},
        {"truncated record", truncated},
        {"cut inside a length", Bytes{2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4}},
        {"huge count", Bytes{0xFF, 0xFF, 0xFF, 0x7F, 4, 0, 0, 0, 0, 0}},
        {"count one too many",
         [&] {
             Bytes b = good;
             b[0] = 3;
             return b;
         }()},
        {"no count", Bytes{1, 0}},
    };

    ScriptProgram p;
    ASSERT_TRUE(Load(p, Asm("*keep\n80:20 u16 3\n0:0 z\"x\"\n"), "previous"));
    p.m_position.pc = 2;
    TempDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(p.LoadBytes(c.bytes.data(), c.bytes.size(), "bad"), 0u) << c.what;
        const std::string path = dir.File("bad.sct");
        WriteFile(path, c.bytes);
        EXPECT_EQ(p.Load(path.c_str(), 0, "bad"), 0u) << c.what;
        EXPECT_EQ(p.RecordCount(), 3) << c.what;
        EXPECT_STREQ(p.m_position.scriptName, "previous") << c.what;
        EXPECT_EQ(p.m_position.pc, 2u) << c.what;
        EXPECT_EQ(p.m_position.scriptNumber, 3u) << c.what;
        EXPECT_EQ(p.FindLabel("keep"), 0) << c.what;
    }
    // The largest valid record length loads.
    sct::Record full = Plain(0, 3);
    full.payload.assign(4096, 2);
    EXPECT_TRUE(Load(p, sct::Encode({full})));
}

TEST(ScriptProgramTest, LoadReadsAtTheOffsetOfAFile) {
    TempDir dir;
    Bytes file = {'P', 'A', 'C', 'K', 0, 0, 0};
    const Bytes script = Asm("*here\n80:20 u16 42\n");
    file.insert(file.end(), script.begin(), script.end());
    // Whatever follows the script in an archive is not read.
    file.insert(file.end(), {9, 9, 9});
    WriteFile(dir.File("srp.pac"), file);

    ScriptProgram p;
    p.m_position.currentMessageRecord = 5;
    p.m_callDepth = 1;
    ASSERT_EQ(p.Load(dir.File("srp.pac").c_str(), 7, "here"), 1u);
    EXPECT_EQ(p.RecordCount(), 2);
    EXPECT_EQ(p.m_position.scriptNumber, 42u);
    EXPECT_EQ(p.FindLabel("here"), 0);
    // Loading leaves the current message record and the call stack alone.
    EXPECT_EQ(p.m_position.currentMessageRecord, 5u);
    EXPECT_EQ(p.m_callDepth, 1);

    EXPECT_EQ(p.Load(dir.File("missing.sct").c_str(), 0, "x"), 0u);
    EXPECT_EQ(p.Load(dir.File("srp.pac").c_str(), 1000, "x"), 0u);
    EXPECT_EQ(p.Load(dir.Path().c_str(), 0, "x"), 0u);
    EXPECT_EQ(p.Load("", 0, "x"), 0u);
    EXPECT_EQ(p.Load(dir.File("srp.pac").c_str(), 7, ""), 0u);
    // A name that does not fit the position's 128 bytes is refused, not cut.
    EXPECT_EQ(p.Load(dir.File("srp.pac").c_str(), 7, std::string(128, 'n').c_str()), 0u);
    EXPECT_EQ(p.Load(dir.File("srp.pac").c_str(), 7, std::string(127, 'n').c_str()), 1u);
}

TEST(ScriptProgramTest, ConstructionResetAndFree) {
    auto p = std::make_unique<ScriptProgram>();
    EXPECT_EQ(p->m_resume, 1u);
    EXPECT_EQ(p->m_charaOffsets[1].x, -200);
    EXPECT_EQ(p->m_charaOffsets[2].x, 200);
    EXPECT_EQ(p->m_charaOffsets[0].x, 0);
    EXPECT_EQ(p->RecordCount(), 0);

    // Free of an empty program does nothing at all, not even the reset.
    p->m_callDepth = 3;
    p->Free(1);
    EXPECT_EQ(p->m_callDepth, 3);

    ASSERT_TRUE(Load(*p, Asm("0:0\n"), "s"));
    p->m_resume = 0;
    p->m_currentRead = 1;
    p->m_charaOffsets[1].x = -150;
    p->Free(0);
    EXPECT_EQ(p->m_callDepth, 3);
    EXPECT_FALSE(p->HasRecords());

    ASSERT_TRUE(Load(*p, Asm("0:0\n"), "s"));
    p->Free(1);
    EXPECT_EQ(p->RecordCount(), 0);
    EXPECT_EQ(p->m_callDepth, 0);
    EXPECT_EQ(p->m_currentRead, 0u);
    EXPECT_STREQ(p->m_position.scriptName, "");
    // Reset keeps the resume flag and the character positions.
    EXPECT_EQ(p->m_resume, 0u);
    EXPECT_EQ(p->m_charaOffsets[1].x, -150);
}

}  // namespace

namespace {

// Damaged files never crash the loader: every mutation is refused or loads a script
// whose records all expand.
TEST(ScriptProgramTest, MutatedFilesLoadOrAreRefused) {
    std::string error;
    const Bytes base = sct::AssembleToBytes(
        "*a\n80:20 u16 4\n0:0 z\"text\"\n32:250 u32 1 z\"pic\" @40 u32 1 f32 1.5\n16:1 u8 1 u8 1 z\"a\"\n",
        &error);
    ASSERT_TRUE(error.empty()) << error;
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b = base;
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < edits; ++i) {
            switch (next() % 3) {
                case 0:
                    b[next() % b.size()] = static_cast<std::uint8_t>(next());
                    break;
                case 1:
                    b.resize(next() % (b.size() + 1));
                    break;
                default:
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(next() % (b.size() + 1)),
                             static_cast<std::uint8_t>(next()));
            }
            if (b.empty()) break;
        }
        ScriptProgram p;
        if (!p.LoadBytes(b.data(), b.size(), "m")) continue;
        ++loaded;
        ScriptCommand c;
        for (std::int32_t i = 0; i < p.RecordCount(); ++i) ASSERT_EQ(p.GetCommand(i, &c), 1u);
        p.FindLabel("a");
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace

namespace {

TEST(ScriptProgramTest, LayerCommandQueuesFillToTheirSizeAndClearToDefaults) {
    auto p = std::make_unique<ScriptProgram>();
    LayerCommand c;
    c.character = 3;
    std::strcpy(c.picture, "girl_b");
    for (int i = 0; i < 25; ++i) {
        p->QueueLayerCommandA(c);
        p->QueueLayerCommandB(c);
    }
    EXPECT_EQ(p->m_countA, ScriptProgram::QUEUE_A_SLOTS);
    EXPECT_EQ(p->m_countB, ScriptProgram::QUEUE_B_SLOTS);
    EXPECT_EQ(p->m_queueA[19].pending, 1u);
    EXPECT_STREQ(p->m_queueB[9].command.picture, "girl_b");
    p->m_clockA = {1, 500};
    p->ClearQueues();
    EXPECT_EQ(p->m_countA, 0);
    EXPECT_EQ(p->m_countB, 0);
    EXPECT_EQ(p->m_clockA.started, 0u);
    const LayerCommand& reset = p->m_queueA[0].command;
    EXPECT_EQ(p->m_queueA[0].pending, 0u);
    EXPECT_STREQ(reset.picture, "-");
    EXPECT_STREQ(reset.face, "-");
    EXPECT_EQ(reset.character, 0u);
    EXPECT_EQ(reset.scale[1], 1.0f);
    EXPECT_EQ(reset.alpha, 1.0f);
    EXPECT_EQ(reset.fireOnClick, 1u);
}

}  // namespace
