/*
 * Checks how a list of name=value file macros is read from game script text, looked up by name and
 * released. The fixture packs an archive whose middle entry holds the definitions, and a helper
 * finds that entry and passes its path, offset and size to the parser. Other tests parse loose
 * files with no size given, exercise a single entry's setter directly, or construct a whole
 * engine. The archive has to be packed before the engine is constructed, because the macros are
 * expected right after construction.
 */
#include "scenario/script/file_macro.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/resource/file_locator.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

using testing_support::GameFolderFixture;
using testing_support::Sjis;

// Puts a carriage return before each newline, so "a\n" becomes "a\r\n". Input that already has CR
// LF would end up with a doubled carriage return.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Without an [END]: the archive entry's own end must end the text.
const std::string kMacros =
    WithCrLf(Sjis("; file macros\n"
                  "fm_before=a/b\n"
                  "  [filemacro]  \n"
                  "FM_ROOM01 = bg_room/bg_room_desk\n"
                  "fm_x=a=b\n"
                  "fm_c=a ; comment\n"
                  "\tfm_d=b // comment\n"
                  "bg_room=x/y\n"
                  "fm_e=\n"
                  "=a/b\n"
                  "no equals sign\n"
                  "fm_name_too_long=a/b\n"
                  "fm_dup=first\n"
                  "fm_dup=second\n"
                  "fm_ア=kana\n"
                  "fm_日本=c/d\n"));

class FileMacroTest : public GameFolderFixture {
protected:
    void PackMacros() {
        // "_filemacro" sits between two entries, so it starts at a non-zero offset and has
        // macro-like lines right after its end.
        Pack("srp.pac", {{"_system", "[GAMESYSTEM]\r\n"},
                         {"_filemacro", kMacros},
                         {"_zafter", "fm_leak=a/b\r\n[END]\r\n"}});
    }
    // Returns 0 both when the entry isn't found and when the parse yields nothing, so callers
    // assert on 1. The size must be passed on: the definitions have no [END], and only the size
    // keeps the parser out of the next entry.
    std::uint32_t ParseFound(FileMacroList& list) {
        FileLocator locator;
        if (!locator.Find("_filemacro", RES_SCRIPT, 1)) return 0;
        EXPECT_GT(locator.m_resultOffset, 0u);
        return list.Parse(locator.m_resultPath, locator.m_resultOffset, locator.m_resultSize);
    }
};

TEST_F(FileMacroTest, ParsesItsArchiveEntryOnly) {
    PackMacros();
    FileMacroList list;
    ASSERT_EQ(ParseFound(list), 1u);
    // Indices 0 to 7: room01, c, d, the too-long name, dup twice, and the two kana and kanji
    // names. The lines for fm_x, fm_e and bg_room take no index, while the 16-character name still
    // uses up index 3. Reading on into the next entry would add fm_leak as a ninth.
    ASSERT_EQ(list.m_count, 8);
    struct Case {
        std::string name;
        std::int32_t index;
        const char* value;
    };
    // Index -1 marks a name that must not be found. Such rows carry a null value, which makes the
    // loop skip the value check.
    const Case cases[] = {
        {"fm_room01", 0, "bg_room/bg_room_desk"},
        {"Fm_ROOM01", 0, "bg_room/bg_room_desk"},
        {"fm_c", 1, "a"},
        {"fm_d", 2, "b"},
        {"fm_dup", 4, "first"},  // both stored; the first is found
        {Sjis("fm_ア"), 6, "kana"},
        {Sjis("fm_日本"), 7, "c/d"},
        {Sjis("fm_ャ"), -1, nullptr},  // differs from fm_ア only in a second byte
        {"fm_name_too_long", -1, nullptr},
        {"fm_x", -1, nullptr},
        {"fm_e", -1, nullptr},
        {"fm_before", -1, nullptr},
        {"fm_leak", -1, nullptr},
        {"bg_room", -1, nullptr},
        {"fm", -1, nullptr},
        {"", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.IndexOf(c.name.c_str()), c.index);
        if (c.value) {
            EXPECT_STREQ(list.ValueOf(c.index), c.value);
        }
    }
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_STREQ(list.ValueOf(3), "");  // the too-long name left an empty entry
    EXPECT_STREQ(list.m_entries[3].m_name, "");
    EXPECT_EQ(list.ValueOf(8), nullptr);
    EXPECT_EQ(list.ValueOf(-1), nullptr);
    // The second Shift-JIS byte of this kana is 0x41, the same as ASCII 'A', so changing case byte
    // by byte would corrupt the stored name.
    EXPECT_STREQ(list.m_entries[6].m_name, Sjis("fm_ア").c_str());
    EXPECT_EQ(list.m_entries[0].m_valueSize, 22u);  // 20 + 1, rounded up to even
    EXPECT_EQ(list.m_entries[4].m_valueSize, 6u);
    list.Clear();
    EXPECT_EQ(list.m_count, 0);
    EXPECT_EQ(list.IndexOf("fm_room01"), -1);
}

TEST_F(FileMacroTest, EndLineAndMissingOrEmptyTexts) {
    // Bare newlines and a lower-case [end] are accepted too.
    Write("fm.txt", "[FILEMACRO]\nfm_a=x\n[end]\nfm_b=y\n");
    FileMacroList list;
    ASSERT_EQ(list.Parse(Game("fm.txt").c_str(), 0), 1u);
    EXPECT_EQ(list.m_count, 1);
    EXPECT_EQ(list.IndexOf("fm_b"), -1);

    // Only fm_b and fm_a precede the section and fm_c follows its end, so the section is found but
    // holds nothing, which counts as failure.
    Write("none.txt", "fm_a=x\n[OTHER]\nfm_b=y\n[FILEMACRO]\n[END]\nfm_c=z\n");
    FileMacroList empty;
    EXPECT_EQ(empty.Parse(Game("none.txt").c_str(), 0), 0u);
    EXPECT_EQ(empty.m_count, 0);
    EXPECT_TRUE(empty.m_entries.empty());
    EXPECT_EQ(empty.Parse(Game("missing.txt").c_str(), 0), 0u);
    EXPECT_EQ(empty.Parse("", 0), 0u);
    EXPECT_EQ(empty.Parse(nullptr, 0), 0u);
    // An offset past the end reads nothing.
    EXPECT_EQ(empty.Parse(Game("fm.txt").c_str(), 100000), 0u);
}

TEST_F(FileMacroTest, RestOfAnOverlongLineIsNotALine) {
    // The first 1023 bytes are a comment; a macro-looking tail must not become a macro.
    const std::string text = "[FILEMACRO]\n; " + std::string(1021, 'c') + "fm_tail=z\nfm_ok=y\n";
    // The comment fills 2 + 1021 = 1023 bytes, so fm_tail starts exactly where a 1023-byte read
    // would break off. The next real line must still be parsed, as index 0.
    Write("long.txt", text);
    FileMacroList list;
    ASSERT_EQ(list.Parse(Game("long.txt").c_str(), 0), 1u);
    EXPECT_EQ(list.m_count, 1);
    EXPECT_EQ(list.IndexOf("fm_tail"), -1);
    EXPECT_EQ(list.IndexOf("fm_ok"), 0);
}

// One entry is reused throughout, so each refused call also shows that the earlier name and value
// survive.
TEST(FileMacroEntryTest, SetRules) {
    FileMacro m;
    EXPECT_EQ(m.Set("fm_a", "v"), 1u);
    EXPECT_EQ(m.Set("", "w"), 0u);
    EXPECT_EQ(m.Set(nullptr, "w"), 0u);
    EXPECT_EQ(m.Set("fm_b", ""), 0u);
    EXPECT_EQ(m.Set("fm_b", nullptr), 0u);
    EXPECT_EQ(m.Set("fm_0123456789abc", "w"), 0u);  // 16 characters
    EXPECT_STREQ(m.m_name, "fm_a");                 // unchanged by every refusal
    EXPECT_STREQ(m.Value(), "v");
    EXPECT_EQ(m.Set("fm_0123456789ab", "longer value"), 1u);  // 15 characters fit
    EXPECT_STREQ(m.m_name, "fm_0123456789ab");
    // 12 characters plus the terminator make 13, rounded up to 14.
    EXPECT_EQ(m.m_valueSize, 14u);
    m.FreeValue();
    EXPECT_STREQ(m.Value(), "");
    EXPECT_EQ(m.m_valueSize, 0u);
    m.Clear();
    EXPECT_STREQ(m.m_name, "");
}

TEST_F(FileMacroTest, EngineLoadsThemWithItsConfiguration) {
    PackMacros();
    auto engine = std::make_unique<Engine>();
    EXPECT_EQ(engine->m_fileMacros.m_count, 8);
    EXPECT_EQ(engine->m_fileMacros.IndexOf("fm_room01"), 0);
    EXPECT_EQ(engine->m_buttonList.m_count, 0);
    EXPECT_EQ(engine->m_buttonList.m_clickedIndex, -1);
    // Shutdown empties the list while the engine object still exists, so the count can be read
    // afterwards.
    engine->Shutdown();
    EXPECT_EQ(engine->m_fileMacros.m_count, 0);
}

// With nothing packed, construction still succeeds and lookups simply miss.
TEST_F(FileMacroTest, NoDefinitionNoMacros) {
    auto engine = std::make_unique<Engine>();
    EXPECT_EQ(engine->m_fileMacros.m_count, 0);
    EXPECT_EQ(engine->m_fileMacros.IndexOf("fm_room01"), -1);
}

}  // namespace
