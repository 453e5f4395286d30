/*
 * Checks the SCT assembler: source lines become records of group, command and payload, records
 * become a binary file, and the file is decoded and dumped as text again. The in-memory tests
 * compare payload bytes and error texts exactly, and the last test repeats the path with the sct
 * program. Sources are UTF-8, while the texts in the payloads are Shift-JIS.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/test_support.h"
#include "tools/sct/sct_assembler.h"

using testing_support::Sjis;
using testing_support::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes SjisBytes(const char* utf8) {
    std::string s = Sjis(utf8);
    return Bytes(s.begin(), s.end());
}

// Each source is one line and must give exactly one record. A kind such as u8 stays in force for
// the values after it, and numbers are stored little-endian: f32 1.5 is 0x3FC00000, so 00 00 C0
// 3F. "@4" fills with zeros up to payload offset 4, z adds a closing zero byte, and comment signs
// inside quotes are text. A label becomes record 16:0 with its name as payload.
TEST(SctAssemblerTest, PayloadItems) {
    struct Case {
        const char* line;
        std::uint16_t group, command;
        Bytes payload;
    } cases[] = {
        {"0:0", 0, 0, {}},
        {"80:20 u16 7", 80, 20, {7, 0}},
        {"1:2 u8 1 255 0x10", 1, 2, {1, 255, 0x10}},
        {"1:2 i8 -1 127", 1, 2, {0xFF, 0x7F}},
        {"1:2 i16 -2 u32 0x01020304", 1, 2, {0xFE, 0xFF, 4, 3, 2, 1}},
        {"1:2 i32 -1", 1, 2, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"1:2 f32 1.5", 1, 2, {0, 0, 0xC0, 0x3F}},
        {"1:2 hex 01 ab FF", 1, 2, {1, 0xAB, 0xFF}},
        {"1:2 hex 0102 u8 3", 1, 2, {1, 2, 3}},
        {"1:2 u8 1 @4 u8 2", 1, 2, {1, 0, 0, 0, 2}},
        {"1:2 z\"ab\" z\"\"", 1, 2, {'a', 'b', 0, 0}},
        {"1:2 z\"a;b // c\"  ; a comment", 1, 2, {'a', ';', 'b', ' ', '/', '/', ' ', 'c', 0}},
        {"1:2 z\"q\\\"\\\\\\n\\t\\x81\"", 1, 2, {'q', '"', '\\', '\n', '\t', 0x81, 0}},
        {"  0x10:0x20 u8 1 // comment", 16, 32, {1}},
        {"*start", 16, 0, {'s', 't', 'a', 'r', 't', 0}},
    };
    for (const Case& c : cases) {
        std::vector<sct::Record> rs;
        std::string error;
        ASSERT_TRUE(sct::Assemble(c.line, &rs, &error)) << c.line << ": " << error;
        ASSERT_EQ(rs.size(), 1u) << c.line;
        EXPECT_EQ(rs[0].group, c.group) << c.line;
        EXPECT_EQ(rs[0].command, c.command) << c.line;
        EXPECT_EQ(rs[0].payload, c.payload) << c.line;
    }
}

// The byte-order mark and the comment line after it must give no record, so only the text and the
// label count.
TEST(SctAssemblerTest, TextsAreStoredAsShiftJis) {
    std::vector<sct::Record> rs;
    std::string error;
    ASSERT_TRUE(
        sct::Assemble("\xEF\xBB\xBF; a source with a byte-order mark\n"
                      "0:2 u16 1 z\"「こんにちは」\"\n"
                      "*章の始まり\n",
                      &rs, &error))
        << error;
    ASSERT_EQ(rs.size(), 2u);
    // The two bytes of "u16 1" come before the text.
    Bytes expected = {1, 0};
    Bytes text = SjisBytes("「こんにちは」");
    expected.insert(expected.end(), text.begin(), text.end());
    expected.push_back(0);
    EXPECT_EQ(rs[0].payload, expected);
    Bytes label = SjisBytes("章の始まり");
    label.push_back(0);
    EXPECT_EQ(rs[1].payload, label);
}

TEST(SctAssemblerTest, BadSourcesNameTheirLine) {
    struct Case {
        const char* source;
        const char* fragment;
    } cases[] = {
        {"0:0\nzz", "line 2:"},
        {"0:0 u8 256", "u8 range"},
        {"0:0 u8 -1", "u8 range"},
        {"0:0 i8 128", "i8 range"},
        {"0:0 u16 65536", "u16 range"},
        {"0:0 u8", "without a value"},
        {"0:0 u8 x", "bad u8 value"},
        {"0:0 f32 abc", "bad f32"},
        {"0:0 hex 123", "pairs"},
        {"0:0 hex zz", "bad hex"},
        {"0:0 z\"open", "closing quote"},
        {"0:0 z\"\\q\"", "unknown escape"},
        {"0:0 z\"\\x4\"", "two hex digits"},
        {"0:0 u32 1 @2", "before"},
        {"0:0 @5000", "past the payload"},
        {"0:0 @4096 u8 1", "at most 4096"},
        {"0:0 word", "unknown item"},
        {"70000:0", "GROUP:COMMAND"},
        {"* x", "label"},
        {"*a b", "label"},
        {"0:0 z\"\xF0\x9F\x98\x80\"", "Shift-JIS cannot hold"},
    };
    for (const Case& c : cases) {
        std::vector<sct::Record> rs;
        std::string error;
        EXPECT_FALSE(sct::Assemble(c.source, &rs, &error)) << c.source;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.source << " -> " << error;
        // rfind with position 0 looks at the start only, so this means "begins with".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
    // The largest payload is accepted.
    std::vector<sct::Record> rs;
    std::string error;
    // 4095 bytes of filling and one value make 4096, the limit; "@4096 u8 1" in the table above
    // would make 4097.
    EXPECT_TRUE(sct::Assemble("0:0 @4095 u8 1", &rs, &error)) << error;
}

TEST(SctAssemblerTest, EncodeDecodeAndDump) {
    std::vector<sct::Record> rs;
    std::string error;
    ASSERT_TRUE(sct::Assemble("*top\n0:0 z\"日本\"\n32:7 hex 00 ff\n", &rs, &error)) << error;
    // The file starts with a four-byte record count. Each record then has a two-byte length L,
    // group, command and payload, where L counts everything after itself: "top" with its zero byte
    // is 4, plus 2 for the group and 2 for the command, gives 8. So L is at offset 4, the group at
    // 6 and the payload at 10.
    Bytes file = sct::Encode(rs);
    // Group, command and L are plain; payload bytes are scrambled.
    EXPECT_EQ(file[0], 3);
    EXPECT_EQ(file[4], 8);
    EXPECT_EQ(file[6], 16);
    // 0x74 is 01110100 in binary; the three top bits move round to the bottom and give 10100011.
    EXPECT_EQ(file[10], 0xA3);  // 't' rotated left by 3

    std::vector<sct::Record> back;
    ASSERT_TRUE(sct::Decode(file.data(), file.size(), &back, &error)) << error;
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < rs.size(); ++i) {
        EXPECT_EQ(back[i].group, rs[i].group);
        EXPECT_EQ(back[i].command, rs[i].command);
        EXPECT_EQ(back[i].payload, rs[i].payload);
    }
    const std::string dump = sct::Dump(back);
    EXPECT_NE(dump.find("records: 3"), std::string::npos) << dump;
    EXPECT_NE(dump.find("16:0  L=8  74 6f 70 00  \"top\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"日本\""), std::string::npos) << dump;
    // The line break right after the bytes shows that this payload gets no quoted text.
    EXPECT_NE(dump.find("32:7  L=6  00 ff\n"), std::string::npos) << dump;

    // Decoding holds to the loader's rules.
    Bytes cut(file.begin(), file.end() - 1);
    EXPECT_FALSE(sct::Decode(cut.data(), cut.size(), &back, &error));
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;
    Bytes bad = file;
    // L can never be below 4, since it includes the group and the command.
    bad[4] = 3;
    EXPECT_FALSE(sct::Decode(bad.data(), bad.size(), &back, &error));
    EXPECT_NE(error.find("length 3"), std::string::npos) << error;
    Bytes many = file;
    // This sets the top byte of the count, making 0x10000003 records; the count has to be checked
    // against the file size, not believed.
    many[3] = 0x10;
    EXPECT_FALSE(sct::Decode(many.data(), many.size(), &back, &error));
    EXPECT_NE(error.find("cannot hold"), std::string::npos) << error;
}

TEST(SctAssemblerTest, CommandLine) {
    TempDir dir;
    const std::string tool = std::string(BELMORAN_BINARY_DIR) + "/bin/sct";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program reads it.
    std::ofstream(dir.File("in.txt")) << "*start\n80:20 u16 3\n";
    const std::string out = dir.File("out.sct");
    ASSERT_EQ(std::system((tool + " asm " + dir.File("in.txt") + " " + out).c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<sct::Record> rs;
    std::string error;
    ASSERT_TRUE(sct::Decode(bytes.data(), bytes.size(), &rs, &error)) << error;
    ASSERT_EQ(rs.size(), 2u);
    // Record 0 is the label. The parentheses keep the macro from splitting its argument at the
    // comma.
    EXPECT_EQ(rs[1].payload, (Bytes{3, 0}));

    const std::string listing = dir.File("dump.txt");
    ASSERT_EQ(std::system((tool + " dump " + out + " > " + listing).c_str()), 0);
    std::ifstream l(listing);
    std::string text((std::istreambuf_iterator<char>(l)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("80:20  L=6  03 00"), std::string::npos) << text;

    std::ofstream(dir.File("bad.txt")) << "0:0 u8 300\n";
    EXPECT_NE(std::system((tool + " asm " + dir.File("bad.txt") + " " + out + " 2>/dev/null").c_str()), 0);
    // Read as a binary file, the first four characters of the source are a record count far beyond
    // what its few bytes can hold.
    EXPECT_NE(std::system((tool + " dump " + dir.File("bad.txt") + " 2>/dev/null").c_str()), 0);
}

}  // namespace
