/*
 * Checks the readers of text definitions from the file level down to single fields. IniFile looks
 * up a key by section in a file or in a byte range of an archive, StringList loads the lines of a
 * section that a later header closes, and the text helpers split, trim, convert and copy the
 * pieces. The fixture tests write or pack their input first and then open it, while the
 * TextFieldTest cases work on strings in memory. Shared rules recur throughout: comments are cut,
 * blanks trimmed, output cut to its buffer, and Shift-JIS characters kept whole.
 */
#include <cstring>
#include <string>

#include "engine/base/path.h"
#include "engine/base/text_field.h"
#include "engine/resource/file_locator.h"
#include "engine/resource/ini_file.h"
#include "engine/resource/string_list.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

using testing_support::GameFolderFixture;
using testing_support::Sjis;

// Order matters in this text. KEY1 stands in two sections, ONLYLATER only in the second, [OPEN
// lacks its bracket, [LIST] is closed by [END], and [TAIL] is last so that no header follows it.
const char kFixture[] =
    "; a comment line\n"
    "[GAMESYSTEM]\n"
    "KEY1 = value ; comment\n"
    "KEY2=a=b\n"
    "KEY3=a//b\n"
    "// a whole comment\n"
    "EMPTYKEY\n"
    "\tTABBED\t=\t tabbed value \t\n"
    "HEX1=ff\n"
    "HEX2=0x10\n"
    "HEX3=\n"
    "HEX4=FG\n"
    "NUM=42\n"
    "NEG=-7\n"
    "BIG=99999999999\n"
    "FLAG=2\n"
    "ZERO=0\n"
    "  [ SPACED ]  \n"
    "S1=in spaced\n"
    "[OPEN\n"
    "O1=open header\n"
    "[LATER]\n"
    "KEY1=later\n"
    "ONLYLATER=x\n"
    "[LIST]\n"
    "line one\n"
    "   \n"
    "line three ; with comment\n"
    "[END]\n"
    "[TAIL]\n"
    "never loaded\n";

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

struct StringCase {
    const char* section;
    const char* key;
    int found;
    const char* value;
};

// KEY2=a=b yields "a" because a second "=" ends the value, and KEY3=a//b yields "a" because "//"
// starts a comment. EMPTYKEY has no "=" at all and still counts as found, with an empty value.
const StringCase kStringCases[] = {
    {"GAMESYSTEM", "KEY1", 1, "value"},
    {"GAMESYSTEM", "KEY2", 1, "a"},
    {"GAMESYSTEM", "KEY3", 1, "a"},
    {"GAMESYSTEM", "EMPTYKEY", 1, ""},
    {"GAMESYSTEM", "TABBED", 1, "tabbed value"},
    {"GAMESYSTEM", "ONLYLATER", 0, ""},  // the scan stops at the next header
    {"GAMESYSTEM", "MISSING", 0, ""},
    {"SPACED", "S1", 1, "in spaced"},
    {"OPEN", "O1", 1, "open header"},
    {"LATER", "KEY1", 1, "later"},
    {"gamesystem", "KEY1", 0, ""},  // names compare case-sensitively
    {"NOSECTION", "KEY1", 0, ""},
};

class DefinitionFileTest : public GameFolderFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(DefinitionFileTest, LookupsGiveTheSameResultsWithLfAndCrLf) {
    Write("_system.txt", GetParam() ? WithCrLf(kFixture) : std::string(kFixture));
    IniFile ini;
    ASSERT_EQ(ini.Open(Game("_system.txt").c_str(), 0), 1);
    for (const StringCase& c : kStringCases) {
        char out[64];
        // Filling the buffer with a visible letter makes a lookup that reports success without
        // writing fail the comparison, above all for EMPTYKEY, whose expected value is empty.
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(ini.GetString(c.section, c.key, out, sizeof out), c.found) << c.section << "/" << c.key;
        if (c.found) {
            EXPECT_STREQ(out, c.value) << c.section << "/" << c.key;
        }
    }

    struct HexCase {
        const char* key;
        std::uint32_t value;
    } hexCases[] = {{"HEX1", 255}, {"HEX2", 16}, {"HEX3", 0}, {"HEX4", 0xF0}};
    for (const HexCase& c : hexCases) {
        std::uint32_t v = 12345;
        EXPECT_EQ(ini.GetHex("GAMESYSTEM", c.key, &v), 1) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }

    std::int32_t i = 5;
    EXPECT_EQ(ini.GetInt("GAMESYSTEM", "NEG", &i), 1);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(ini.GetInt("GAMESYSTEM", "BIG", &i), 1);
    // A number past the signed 32-bit range stops at its upper limit instead of wrapping round.
    EXPECT_EQ(i, 2147483647);
    std::uint8_t u8 = 9;
    EXPECT_EQ(ini.GetU8("GAMESYSTEM", "NUM", &u8), 1);
    EXPECT_EQ(u8, 42);
    std::uint16_t u16 = 9;
    EXPECT_EQ(ini.GetU16("GAMESYSTEM", "NUM", &u16), 1);
    EXPECT_EQ(u16, 42);
    std::uint32_t flag = 7;
    EXPECT_EQ(ini.GetBool("GAMESYSTEM", "FLAG", &flag), 1);
    // FLAG=2 comes back as 1: a nonzero number is reduced to a plain 0 or 1.
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(ini.GetBool("GAMESYSTEM", "ZERO", &flag), 1);
    EXPECT_EQ(flag, 0u);
    // Missing keys leave targets untouched.
    flag = 7;
    EXPECT_EQ(ini.GetBool("GAMESYSTEM", "MISSING", &flag), 0);
    EXPECT_EQ(flag, 7u);

    // A value longer than the buffer is cut to fit.
    char small[4];
    // Four bytes hold three characters and the terminator, so "in spaced" becomes "in ", blank
    // included, since trimming does not run again after the cut. The call still reports success.
    EXPECT_EQ(ini.GetString("SPACED", "S1", small, sizeof small), 1);
    EXPECT_STREQ(small, "in ");

    // The list section keeps every line, trimmed, empty ones included.
    Write("script/_list.txt", GetParam() ? WithCrLf(kFixture) : std::string(kFixture));
    StringList list;
    // The list is given by its bare name, and the loader itself finds script/_list.txt.
    ASSERT_EQ(list.LoadSection("_list", "LIST"), 1);
    ASSERT_EQ(list.m_count, 3);
    char line[1024];
    EXPECT_EQ(list.Get(0, line), 1);
    EXPECT_STREQ(line, "line one");
    EXPECT_EQ(list.Get(1, line), 1);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(list.Get(2, line), 1);
    EXPECT_STREQ(line, "line three");
    EXPECT_EQ(list.Get(3, line), 0);
    EXPECT_EQ(list.Get(-1, line), 0);
    EXPECT_EQ(list.IndexOf("line three"), 2);
    EXPECT_EQ(list.IndexOf("nothing"), -1);
    // The last section of a file has no closing header: nothing is loaded.
    EXPECT_EQ(list.LoadSection("_list", "TAIL"), 0);
    // A failed load also drops the three lines loaded before, so the list is empty and not stale.
    EXPECT_EQ(list.m_count, 0);
    EXPECT_EQ(list.IndexOf("never loaded"), -1);
    EXPECT_EQ(list.LoadSection("_missing", "LIST"), 0);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, DefinitionFileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CrLf" : "Lf"; });

TEST_F(GameFolderFixture, MissingFileOpensNothing) {
    IniFile ini;
    EXPECT_EQ(ini.Open(Game("nothing.txt").c_str(), 0), 0);
    EXPECT_EQ(ini.Open("", 0), 0);
}

// A text inside an archive ends with its entry; the scan never runs into the next one.
TEST_F(GameFolderFixture, ArchiveEntryIsReadWithinItsOwnBounds) {
    // Were the scan to run past the first entry, B=2 would pass for another GAMESYSTEM key and
    // [OTHER] for a section of the same text. Both lookups below must therefore fail.
    Pack("srp.pac", {{"_system", "[GAMESYSTEM]\nA=1\n"}, {"_next", "B=2\n[OTHER]\nC=3\n"}});
    FileLocator locator;
    ASSERT_EQ(locator.Find("_system", RES_SCRIPT, 1), 1u);
    IniFile ini;
    // The locator's path, offset and size go on together; the size is what bounds the scan inside
    // the archive.
    ASSERT_EQ(ini.Open(locator.m_resultPath, locator.m_resultOffset, locator.m_resultSize), 1);
    char out[16];
    EXPECT_EQ(ini.GetString("GAMESYSTEM", "A", out, sizeof out), 1);
    EXPECT_STREQ(out, "1");
    EXPECT_EQ(ini.GetString("GAMESYSTEM", "B", out, sizeof out), 0);
    EXPECT_EQ(ini.GetString("OTHER", "C", out, sizeof out), 0);

    // A list section inside an archive needs its closing header inside the entry too.
    Pack("srp_2.pac", {{"_rows", "[ROWS]\nr1\nr2\n"}, {"_after", "[END]\n"}});
    StringList list;
    // The only [END] lies in the neighbouring entry, so ROWS counts as unclosed and nothing is
    // loaded.
    EXPECT_EQ(list.LoadSection("_rows", "ROWS"), 0);
}

// "ゾ" is 0x83 0x5D: its second byte is "]", which must not end a header name.
TEST_F(GameFolderFixture, HeaderNamesEndOnCharacterBoundaries) {
    Write("script/_names.txt", Sjis("[ゾンビ]\nK=whole\n[ゾ]\nK=short\n[ゾゾ\nK=open\n"
                                    "[LIST]\nゾ\n[END]\n[ゾ一覧]\na\nb\n[END]\n"));
    IniFile ini;
    ASSERT_EQ(ini.Open(Game("script/_names.txt").c_str(), 0), 1);
    // A search by single bytes would end "[ゾンビ]" after 0x83, which is why the lone byte "\x83"
    // must not be found as a section. "ゾン" must fail too, since a name has to match whole and not
    // just by its beginning. "[ゾゾ" has no bracket, so its name runs to the end of the line.
    const struct {
        std::string section;
        const char* value;  // null: not found
    } cases[] = {
        {Sjis("ゾンビ"), "whole"}, {Sjis("ゾ"), "short"},   {Sjis("ゾゾ"), "open"},
        {"\x83", nullptr},         {Sjis("ゾン"), nullptr},
    };
    for (const auto& k : cases) {
        char out[16] = {};
        EXPECT_EQ(ini.GetString(k.section.c_str(), "K", out, sizeof out), k.value ? 1 : 0) << k.section;
        if (k.value) {
            EXPECT_STREQ(out, k.value) << k.section;
        }
    }
    StringList list;
    ASSERT_EQ(list.LoadSection("_names", Sjis("ゾ一覧").c_str()), 1);
    EXPECT_EQ(list.m_count, 2);
}

// A line longer than the read buffer is cut; its rest is never read as a line of its own.
TEST_F(GameFolderFixture, LongLinesDoNotSplitIntoFalseLines) {
    // "LONG=" and 1018 letters make 5 + 1018 = 1023 bytes before "[OTHER]". A reader that took the
    // line in pieces of 1023 bytes would meet "[OTHER]" at the start of a piece and mistake it for
    // a header; KEY would then move to the wrong section.
    std::string longValue(1018, 'x');
    std::string text = "[GAMESYSTEM]\nLONG=" + longValue + "[OTHER]\nKEY=v\n[LIST]\n" +
                       std::string(300, 'y') + "[END]\nshort\n[END]\n";
    Write("script/_long.txt", text);
    IniFile ini;
    ASSERT_EQ(ini.Open(Game("script/_long.txt").c_str(), 0), 1);
    char out[2048];
    EXPECT_EQ(ini.GetString("GAMESYSTEM", "KEY", out, sizeof out), 1);
    EXPECT_STREQ(out, "v");
    EXPECT_EQ(ini.GetString("OTHER", "KEY", out, sizeof out), 0);
    StringList list;
    // "[END]" closes the list only where it begins a line. After 300 letters it is part of the
    // text, so the first entry is 305 characters long and the section goes on to the real [END].
    ASSERT_EQ(list.LoadSection("_long", "LIST"), 1);
    ASSERT_EQ(list.m_count, 2);
    char line[1024];
    list.Get(0, line);
    EXPECT_EQ(std::string(line), std::string(300, 'y') + "[END]");
    list.Get(1, line);
    EXPECT_STREQ(line, "short");
}

struct FieldCase {
    const char* text;
    int index;
    const char* separator;  // one byte: GetField; longer: GetFieldByString
    int result;
    const char* out;
};

// The two splitters differ when the separator is absent: GetField returns the whole text as field
// 0, while GetFieldByString reports failure. An empty field between two separators is a success
// with empty text, so the result is needed to tell it from a missing field.
const FieldCase kFieldCases[] = {
    {"a, b ,c", 0, ",", 1, "a"},      {"a, b ,c", 1, ",", 1, "b"},   {"a, b ,c", 2, ",", 1, "c"},
    {"a, b ,c", 3, ",", 0, ""},       {"10,20,30", 2, ",", 1, "30"}, {"10,20,30", 3, ",", 0, ""},
    {"whole", 0, ",", 1, "whole"},    {"whole", 1, ",", 0, ""},      {",,x", 1, ",", 1, ""},
    {"k = v ; note", 1, "=", 1, "v"}, {"abc", 0, "//", 0, ""},       {"a##b## c ", 1, "##", 1, "b"},
    {"a##b## c ", 2, "##", 1, "c"},   {"a##b## c ", 3, "##", 0, ""}, {"####", 1, "##", 1, ""},
};

TEST(TextFieldTest, GetFieldTable) {
    for (const FieldCase& c : kFieldCases) {
        char out[32];
        // Failing rows expect an empty string, so the fill also proves that the output is written
        // when no field is found.
        std::memset(out, 'z', sizeof out);
        int r = std::strlen(c.separator) == 1
                    ? GetField(c.text, c.index, c.separator[0], out, sizeof out)
                    : GetFieldByString(c.text, c.index, c.separator, out, sizeof out);
        EXPECT_EQ(r, c.result) << c.text << " #" << c.index;
        EXPECT_STREQ(out, c.out) << c.text << " #" << c.index;
    }
    // Fields are cut to the output buffer.
    char small[3];
    EXPECT_EQ(GetField("abcdef,g", 0, ',', small, sizeof small), 1);
    EXPECT_STREQ(small, "ab");
}

// Decimal and hex input both stop at 2147483647, so 0xFFFFFFFF does not keep its bits. A minus
// sign is honoured and stored in unsigned form: -5 becomes 4294967296 - 5 = 0xFFFFFFFB. Text
// without digits gives 0 and still succeeds; only a null text fails and leaves the target alone.
TEST(TextFieldTest, NumbersTable) {
    struct Case {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        {"0x1F", 31},
        {"0X1f", 31},
        {"0xFFFFFFFF", 2147483647},
        {"12abc", 12},
        {"99999999999", 2147483647},
        {"-5", 0xFFFFFFFBu},
        {"", 0},
        {"0x", 0},
        {"  7", 7},
    };
    for (const auto& c : cases) {
        std::uint32_t v = 1;
        EXPECT_EQ(ParseNumber(c.text, &v), 1) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    std::uint32_t v = 3;
    EXPECT_EQ(ParseNumber(nullptr, &v), 0);
    EXPECT_EQ(v, 3u);

    const char* row = "0x10, 300 ,-2, 1.5";
    std::uint32_t n = 0;
    EXPECT_EQ(GetFieldNumber(row, 0, ',', &n), 1);
    EXPECT_EQ(n, 16u);
    std::uint8_t u8 = 0;
    EXPECT_EQ(GetFieldU8(row, 1, ',', &u8), 1);
    // Narrow targets keep the low bits without clamping: 300 becomes 300 - 256 = 44, and -2 in 16
    // bits becomes 0xFFFE.
    EXPECT_EQ(u8, 300 & 0xFF);
    std::uint16_t u16 = 0;
    EXPECT_EQ(GetFieldU16(row, 2, ',', &u16), 1);
    EXPECT_EQ(u16, 0xFFFE);
    std::int32_t i = 0;
    EXPECT_EQ(GetFieldInt(row, 2, ',', &i), 1);
    EXPECT_EQ(i, -2);
    float f = 0;
    EXPECT_EQ(GetFieldFloat(row, 3, ',', &f), 1);
    EXPECT_FLOAT_EQ(f, 1.5f);
    f = 9;
    // The row has fields 0 to 3, so index 4 is missing and the target keeps its 9.
    EXPECT_EQ(GetFieldFloat(row, 4, ',', &f), 0);
    EXPECT_FLOAT_EQ(f, 9.0f);
}

TEST(TextFieldTest, ShiftJisHelpers) {
    const std::string a = Sjis("あ");
    char out[4];
    // The result is the length of the first character in bytes, 2 for a double-byte one.
    EXPECT_EQ(CopyFirstChar((a + "x").c_str(), out, sizeof out), 2);
    EXPECT_EQ(std::string(out), a);
    EXPECT_EQ(CopyFirstChar("xy", out, sizeof out), 1);
    EXPECT_STREQ(out, "x");
    EXPECT_EQ(CopyFirstChar("", out, sizeof out), 0);
    // A lead byte at the very end is a single byte.
    EXPECT_EQ(CopyFirstChar(a.substr(0, 1).c_str(), nullptr, 0), 1);

    // Bounded copies never split a double-byte character.
    const std::string name = Sjis("あいう");
    // Six bytes leave five for text. Two characters use 4, and a third would need 6, so one byte
    // stays unused. With "a" in front, 1 + 4 = 5 fills the space exactly.
    char cut[6];
    CopyCharsBounded(cut, sizeof cut, name.c_str());
    EXPECT_EQ(std::string(cut), Sjis("あい"));
    CopyCharsBounded(cut, sizeof cut, ("a" + name).c_str());
    EXPECT_EQ(std::string(cut), "a" + Sjis("あい"));

    EXPECT_EQ(CountChar("a,b,,c", ','), 3);
    // Matches do not overlap: the scan goes on after each hit, so "aaaa" holds 2 and not 3. An
    // empty pattern counts as 0 and not as a match at each position.
    EXPECT_EQ(CountSubstrings("aaaa", "aa"), 2);
    EXPECT_EQ(CountSubstrings("aaaa", ""), 0);
    std::uint32_t offsets[4];
    // The text has matches at offsets 0, 3 and 6, and the limit of 6 shuts out the last. The final
    // argument is the capacity of the array, which also stops the search once it is full.
    EXPECT_EQ(FindAllSubstrings("xx-xx-xx", "xx", 6, offsets, 4), 2);
    EXPECT_EQ(offsets[0], 0u);
    EXPECT_EQ(offsets[1], 3u);
    EXPECT_EQ(FindAllSubstrings("xx-xx-xx", "xx", 100, offsets, 1), 1);
    EXPECT_EQ(FindAllSubstrings("", "xx", 100, offsets, 4), 0);
}

TEST(TextFieldTest, ReplaceSeparatorIsBounded) {
    char text[64] = "A##B## C";
    // The result only says whether something was replaced, here 1 for two separators. The blank
    // before "C" goes too, because the pieces are trimmed before they are joined.
    EXPECT_EQ(ReplaceSeparator(text, sizeof text, "##", "name"), 1);
    EXPECT_STREQ(text, "AnameBnameC");
    char none[8] = "plain";
    EXPECT_EQ(ReplaceSeparator(none, sizeof none, "##", "name"), 0);
    EXPECT_STREQ(none, "plain");
    char small[8] = "A##B";
    EXPECT_EQ(ReplaceSeparator(small, sizeof small, "##", "longname"), 1);
    // "AlongnameB" needs 10 characters, but 8 bytes hold 7 and the terminator, so even the
    // inserted word is cut.
    EXPECT_STREQ(small, "Alongna");
}

TEST(TextFieldTest, TrimLineAndSplitPath) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"  a b \t", "a b"}, {"x;y//z", "x"}, {"x//y;z", "x"},
                 {"v\r\n", "v"},      {"\t", ""},      {"a\rb", "a"}};
    for (const auto& c : cases) {
        char line[32];
        // TrimLine edits its argument in place, so each literal is copied into a writable buffer
        // first.
        std::snprintf(line, sizeof line, "%s", c.in);
        TrimLine(line);
        EXPECT_STREQ(line, c.out) << c.in;
    }
    char folder[64];
    SplitPath("a/b\\c.txt", folder, sizeof folder, 0, nullptr, nullptr);
    // Either slash counts, and the folder keeps the last one. A path without a slash is returned
    // whole, as the "plain" case shows.
    EXPECT_STREQ(folder, "a/b\\");
    SplitPath("plain", folder, sizeof folder, 0, nullptr, nullptr);
    EXPECT_STREQ(folder, "plain");
    // "ソ" ends in byte 0x5C, which is no separator there.
    const std::string so = "dir/" + Sjis("ソ") + "x";
    SplitPath(so.c_str(), folder, sizeof folder, 0, nullptr, nullptr);
    EXPECT_STREQ(folder, "dir/");
    EXPECT_EQ(AbsInt(-5), 5);
    EXPECT_EQ(SquareInt(-4), 16);
    EXPECT_NEAR(DegToRad(180.0f), 3.14159265, 1e-6);
    // The expected 5.0 equals 30 / (10 - 4).
    EXPECT_DOUBLE_EQ(RatioOfDifference(10, 4, 30), 5.0);
}

}  // namespace
