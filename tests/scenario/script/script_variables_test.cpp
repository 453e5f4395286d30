/*
 * Pins down the byte banks that script operands address, the read-text bitmap, the string
 * registers and the name lists. A kind and an index select one byte for Set, Get, Apply and
 * Compare, which share the banks, so the tests mix direct writes to the arrays with calls. Names
 * add a step: LoadNameLists reads them from the game folder, and a name's position in its list
 * becomes the index of its flag in $cgv or $hsc.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scenario/script/script_variables.h"
#include "tests/common/test_support.h"
#include "tests/engine/game_folder_fixture.h"

using testing_support::Sjis;

namespace {

class VariablesTest : public ::testing::Test {
protected:
    // Kept on the heap: the read-text bitmap alone takes 2000 * 4096 / 8 = 1,024,000 bytes, as
    // much as some whole stacks.
    std::unique_ptr<ScriptVariables> v = std::make_unique<ScriptVariables>();
};

TEST_F(VariablesTest, OperandBounds) {
    struct Case {
        std::uint32_t kind;
        std::int32_t lastIndex;  // the highest index that reads and writes
    } cases[] = {
        {OPERAND_TMP, 255}, {OPERAND_GLO, 255},  {OPERAND_MAP, 99},   {OPERAND_STA, 255},
        {OPERAND_SYS, 255}, {OPERAND_HSC, 1999}, {OPERAND_CGV, 1999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v->Set(c.kind, c.lastIndex, 7), 1u) << c.kind;
        // Get reports failure as -1, a value that no bank byte can hold, so it can't be mistaken
        // for stored data.
        EXPECT_EQ(v->Get(c.kind, c.lastIndex), 7) << c.kind;
        EXPECT_EQ(v->Set(c.kind, c.lastIndex + 1, 7), 0u) << c.kind;
        EXPECT_EQ(v->Get(c.kind, c.lastIndex + 1), -1) << c.kind;
        EXPECT_EQ(v->Set(c.kind, -1, 7), 0u) << c.kind;
        EXPECT_EQ(v->Get(c.kind, -1), -1) << c.kind;
    }
    // $cgv as an operand stops at 1999, though the bank holds 3000.
    v->m_cgv[2500] = 1;
    EXPECT_EQ(v->Get(OPERAND_CGV, 2500), -1);
    // Literals read as themselves and cannot be written; unknown kinds read -1.
    EXPECT_EQ(v->Get(OPERAND_LITERAL, 65535), 65535);
    EXPECT_EQ(v->Set(OPERAND_LITERAL, 3, 1), 0u);
    EXPECT_EQ(v->Get(8, 0), -1);
    EXPECT_EQ(v->Set(8, 0, 1), 0u);
    // Stored values are clamped to a byte.
    v->Set(OPERAND_TMP, 0, 300);
    // 300 must not wrap to its low byte, 44; in the same way -4 must become 0 and not 252.
    EXPECT_EQ(v->m_tmp[0], 255);
    v->Set(OPERAND_TMP, 0, -4);
    EXPECT_EQ(v->m_tmp[0], 0);
    // Each kind writes its own bank.
    v->Set(OPERAND_GLO, 3, 11);
    v->Set(OPERAND_STA, 3, 12);
    v->Set(OPERAND_SYS, 3, 13);
    EXPECT_EQ(v->m_glo[3], 11);
    EXPECT_EQ(v->m_sta[3], 12);
    EXPECT_EQ(v->m_sys[3], 13);
}

// Codes 0 to 5 assign, add, subtract, multiply, divide and take the remainder, with A as both
// first input and destination. Results are clamped to a byte: 200 + 100 stores 255, 5 - 10 stores
// 0. A zero divisor stores 0 and still returns 1, and code 6 returns 1 with A unchanged.
TEST_F(VariablesTest, ArithmeticSaturatesAndRefusesBadOperands) {
    struct Case {
        std::uint32_t op;
        std::int32_t a, b;
        std::uint32_t result;
        std::int32_t stored;
    } cases[] = {
        {0, 9, 42, 1, 42}, {1, 200, 100, 1, 255}, {2, 5, 10, 1, 0},  {3, 20, 20, 1, 255},
        {3, 7, 6, 1, 42},  {4, 100, 7, 1, 14},    {4, 100, 0, 1, 0}, {5, 100, 7, 1, 2},
        {5, 100, 0, 1, 0}, {6, 100, 7, 1, 100},
    };
    for (const Case& c : cases) {
        v->m_glo[1] = static_cast<std::uint8_t>(c.a);
        EXPECT_EQ(v->Apply(c.op, OPERAND_GLO, 1, OPERAND_LITERAL, c.b), c.result) << c.op << " " << c.a;
        EXPECT_EQ(v->m_glo[1], c.stored) << c.op << " " << c.a << " " << c.b;
    }
    // B from a bank.
    v->m_glo[1] = 10;
    v->m_map[2] = 3;
    EXPECT_EQ(v->Apply(2, OPERAND_GLO, 1, OPERAND_MAP, 2), 1u);
    EXPECT_EQ(v->m_glo[1], 7);
    // Refusals change nothing.
    EXPECT_EQ(v->Apply(0, OPERAND_LITERAL, 1, OPERAND_LITERAL, 5), 0u);
    // Index 100 is one past the end of $map; as B or as A it makes Apply return 0 with nothing
    // stored.
    EXPECT_EQ(v->Apply(0, OPERAND_GLO, 1, OPERAND_MAP, 100), 0u);
    EXPECT_EQ(v->Apply(0, OPERAND_MAP, 100, OPERAND_LITERAL, 1), 0u);
    EXPECT_EQ(v->m_glo[1], 7);
}

// With A = 5, codes 0 to 5 test equal, not equal, greater, less, greater or equal, and less or
// equal; code 6 is false even for equal values.
TEST_F(VariablesTest, Comparisons) {
    v->m_tmp[0] = 5;
    struct Case {
        std::uint32_t op;
        std::int32_t b;
        std::uint32_t result;
    } cases[] = {
        {0, 5, 1}, {0, 6, 0}, {1, 6, 1}, {1, 5, 0}, {2, 4, 1}, {2, 5, 0}, {3, 6, 1},
        {3, 5, 0}, {4, 5, 1}, {4, 6, 0}, {5, 5, 1}, {5, 4, 0}, {6, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v->Compare(c.op, OPERAND_TMP, 0, OPERAND_LITERAL, c.b), c.result) << c.op << " " << c.b;
    // A literal cannot be the first operand, even when equal; out of range is false.
    EXPECT_EQ(v->Compare(0, OPERAND_LITERAL, 5, OPERAND_TMP, 0), 0u);
    // Not-equal is the telling code here: if the failed read's -1 were compared as a number, 5 !=
    // -1 would be true.
    EXPECT_EQ(v->Compare(1, OPERAND_TMP, 0, OPERAND_MAP, 100), 0u);
    EXPECT_EQ(v->Compare(1, OPERAND_CGV, 2500, OPERAND_LITERAL, 1), 0u);
}

TEST_F(VariablesTest, GetByName) {
    v->m_map[5] = 8;
    v->m_map[12] = 9;
    v->m_cgv[999] = 3;
    v->m_sys[255] = 4;
    v->m_hsc[7] = 6;
    struct Case {
        const char* name;
        std::int32_t value;
    } cases[] = {
        {"$map012", 9},  {"$MAP005", 8},  {"$Map005", 8},  {"$cgv999", 3},   {"$sys255", 4}, {"$hsc007", 6},
        {"$tmp000", 0},  {"$map100", -1}, {"$sys256", -1}, {"$cgv2500", -1}, {"$map12", -1}, {"map0012", -1},
        {"$xyz001", -1}, {"$map-01", -1}, {"$map 12", 9},  {"", -1},
    };
    // A name has seven characters: '$', three letters in either case, three digits. "$map12" and
    // "$cgv2500" have the wrong length, "map0012" lacks the '$'. A space in the number is
    // accepted, so "$map 12" reads index 12, but a minus sign is not.
    for (const Case& c : cases) EXPECT_EQ(v->GetByName(c.name), c.value) << c.name;
    EXPECT_EQ(v->GetByName(nullptr), -1);
}

TEST_F(VariablesTest, ClearingAndFlags) {
    EXPECT_EQ(v->m_sys[7], 1);
    v->m_tmp[1] = v->m_glo[2] = v->m_map[3] = v->m_sta[4] = 1;
    // After mode 1 the whole $map bank reads 1, not just index 3 set above. Mode 2 zeroes the
    // bytes set in $tmp, $glo and $map but keeps the one in $sta.
    v->ClearBanks(1);
    for (std::uint8_t b : v->m_map) ASSERT_EQ(b, 1);
    v->ClearBanks(3);
    EXPECT_EQ(v->m_tmp[1], 1);
    v->ClearBanks(2);
    EXPECT_EQ(v->m_tmp[1], 0);
    EXPECT_EQ(v->m_glo[2], 0);
    EXPECT_EQ(v->m_map[3], 0);
    EXPECT_EQ(v->m_sta[4], 1);

    v->UnlockAll();
    EXPECT_EQ(v->m_cgv[2999], 1);
    EXPECT_EQ(v->m_hsc[1999], 1);
    v->LockAll();
    EXPECT_EQ(v->m_cgv[0], 0);
    EXPECT_EQ(v->m_hsc[0], 0);

    // Zeroed first to show that ClearAll puts a 1 back here, while the $sta byte and the read bit
    // go to 0.
    v->m_sys[7] = 0;
    v->SetRead(3, 3);
    v->ClearAll();
    EXPECT_EQ(v->m_sys[7], 1);
    EXPECT_EQ(v->IsRead(3, 3), 0u);
    EXPECT_EQ(v->m_sta[4], 0);
}

// A text's bit number is script * 4096 + record, counted from the lowest bit of each byte. Script
// 1999, record 4095 is bit 8,191,999: byte 1,023,999, bit 7, hence 0x80 in the last byte. Script
// 5, record 4096 gives 24,576, the same bit as script 6, record 0. The limit therefore applies to
// the combined number, not to the record alone.
TEST_F(VariablesTest, ReadTextBitsStayInsideTheBitmap) {
    v->SetRead(0, 0);
    v->SetRead(1999, 4095);
    EXPECT_EQ(v->IsRead(0, 0), 1u);
    EXPECT_EQ(v->IsRead(0, 1), 0u);
    EXPECT_EQ(v->IsRead(1999, 4095), 1u);
    EXPECT_EQ(v->m_readText[0], 1);
    EXPECT_EQ(v->m_readText[sizeof v->m_readText - 1], 0x80);
    // Records past 4096 share the next script's row, as the format has it.
    v->SetRead(5, 4096);
    EXPECT_EQ(v->IsRead(6, 0), 1u);
    // Outside the bitmap: unread, and never written.
    v->SetRead(1999, 4096);
    v->SetRead(2000, 0);
    v->SetRead(0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(v->IsRead(1999, 4096), 0u);
    EXPECT_EQ(v->IsRead(2000, 0), 0u);
}

TEST_F(VariablesTest, StringRegisters) {
    v->SetString(0, "first");
    v->SetString(1, Sjis("二番目").c_str());
    v->SetString(2, "ignored");
    EXPECT_STREQ(v->m_stringRegister[0], "first");
    EXPECT_EQ(std::string(v->m_stringRegister[1]), Sjis("二番目"));
    // Longer texts are cut to 63 bytes, never in the middle of a character.
    std::string kana;
    for (int i = 0; i < 40; ++i) kana += "あ";
    v->SetString(0, ("a" + Sjis(kana.c_str())).c_str());
    // A kana takes two bytes in Shift-JIS, so 'a' and 31 of them fill all 63 bytes. Without the
    // 'a', byte 63 would be the first half of the 32nd kana, and the cut falls at 62.
    EXPECT_EQ(std::string(v->m_stringRegister[0]).size(), 63u);
    v->SetString(0, Sjis(kana.c_str()).c_str());
    EXPECT_EQ(std::string(v->m_stringRegister[0]).size(), 62u);
    v->SetString(0, std::string(100, 'y').c_str());
    EXPECT_EQ(std::string(v->m_stringRegister[0]), std::string(63, 'y'));
}

}  // namespace

namespace {

// "_var" in a test game folder.
class NameListTest : public testing_support::GameFolderFixture {
protected:
    void WriteVar(const std::string& text) { Write("script/_var.txt", text); }
    std::unique_ptr<ScriptVariables> v = std::make_unique<ScriptVariables>();
};

TEST_F(NameListTest, FlagsByName) {
    WriteVar("[HCG]\r\ncg_a\r\ncg_b\r\ncg_c\r\n[HSC]\r\nscene_1\r\nscene_2\r\n[END]\r\n");
    v->LoadNameLists();
    EXPECT_EQ(v->CgPercent(), 0);
    EXPECT_EQ(v->SetCgFlag("cg_b"), 1u);
    EXPECT_EQ(v->m_cgv[1], 1);
    EXPECT_EQ(v->IsCgSeen("cg_b"), 1u);
    EXPECT_EQ(v->IsCgSeen("cg_a"), 0u);
    EXPECT_EQ(v->CgPercent(), 33);
    // Names match exactly and case-sensitively; unlisted names change nothing.
    EXPECT_EQ(v->SetCgFlag("CG_A"), 0u);
    // A CG name is looked up in the [HCG] list alone, so a name listed under [HSC] counts as
    // unlisted here.
    EXPECT_EQ(v->SetCgFlag("scene_1"), 0u);
    EXPECT_EQ(v->IsCgSeen("nothing"), 0u);
    EXPECT_EQ(v->ClearCgFlag("cg_b"), 1u);
    EXPECT_EQ(v->m_cgv[1], 0);

    EXPECT_EQ(v->SetSceneFlag("scene_2"), 1u);
    EXPECT_EQ(v->m_hsc[1], 1);
    EXPECT_EQ(v->IsSceneSeen("scene_2"), 1u);
    EXPECT_EQ(v->ClearSceneFlag("scene_2"), 1u);
    EXPECT_EQ(v->IsSceneSeen("scene_2"), 0u);
    EXPECT_EQ(v->SetSceneFlag("cg_a"), 0u);

    // ClearAll keeps the lists; FreeNameLists empties them.
    v->ClearAll();
    EXPECT_EQ(v->SetCgFlag("cg_c"), 1u);
    v->FreeNameLists();
    EXPECT_EQ(v->SetCgFlag("cg_c"), 0u);
    // An empty list gives 0 percent, so the count of zero must not become a divisor.
    EXPECT_EQ(v->CgPercent(), 0);
}

TEST_F(NameListTest, MissingVarLeavesTheListsEmpty) {
    v->LoadNameLists();
    EXPECT_EQ(v->SetCgFlag("cg_a"), 0u);
    EXPECT_EQ(v->SetSceneFlag("start"), 0u);
    EXPECT_EQ(v->CgPercent(), 0);
}

TEST_F(NameListTest, ListsLongerThanTheirBanksAreCut) {
    std::string text = "[HCG]\n";
    for (int i = 0; i < 3001; ++i) text += "cg" + std::to_string(i) + "\n";
    text += "[HSC]\n";
    for (int i = 0; i < 2001; ++i) text += "sc" + std::to_string(i) + "\n";
    text += "[END]\n";
    WriteVar(text);
    v->LoadNameLists();
    EXPECT_EQ(v->SetSceneFlag("sc1999"), 1u);
    EXPECT_EQ(v->SetSceneFlag("sc2000"), 0u);
    EXPECT_EQ(v->SetCgFlag("cg2999"), 1u);
    EXPECT_EQ(v->SetCgFlag("cg3000"), 0u);
    EXPECT_EQ(v->IsCgSeen("cg3000"), 0u);
    // $cgv follows $hsc: a write past $hsc would have landed in $cgv 0.
    EXPECT_EQ(v->m_cgv[0], 0);
    // Has to follow the check of $cgv 0, because it sets that byte too. The 100 shows that the
    // percentage counts the 3000 names kept, not the 3001 in the file.
    v->UnlockAll();
    EXPECT_EQ(v->CgPercent(), 100);
}

}  // namespace
