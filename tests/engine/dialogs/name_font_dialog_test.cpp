// The name-entry and font dialogs on the test dialog host: what the player types, picks
// and presses, and what the data objects keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dialogs/font_dialog.h"
#include "engine/dialogs/name_dialog.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "tests/common/test_support.h"

namespace {

using plat::DialogHandle;
using plat::MemoryDialogs;
using testing_support::Sjis;

// Plays a user through modal dialogs without a display: a script queued on the in-memory host runs
// inside the dialog's Show call, where it types, selects and presses by control number. The script
// checks the controls while the dialog is up, and the code after Show checks what the data object
// and output buffers kept. A script therefore has to be queued before its Show. Message boxes
// raised meanwhile are recorded by the platform fixture. The font name rules are also tested
// directly, with name, type and pitch as plain input.
const char* const kNameMessage = "名前が正しく設定されていません。\n全角４文字以内で設定してください。";

class DialogDataTest : public testing_support::PlatformFixture {
protected:
    // The base fixture comes first, so the platform services are in place before the dialog host
    // joins them; TearDown undoes this in reverse.
    void SetUp() override {
        PlatformFixture::SetUp();
        plat::SetDialogs(&dialogs);
    }
    void TearDown() override {
        // The host is a member of the fixture, so the global service must let go of it before the
        // fixture is destroyed.
        plat::SetDialogs(nullptr);
        PlatformFixture::TearDown();
    }
    // Comparing the whole list checks the number of boxes and their order as well as the wording.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& r : boxes.Records()) out.push_back(r.text);
        return out;
    }
    MemoryDialogs dialogs;
};

TEST_F(DialogDataTest, OneNameIsFourFullWidthCharactersOrTheDialogStaysOpen) {
    // The limit is on both count and width: "たかなし" is four full-width characters and passes,
    // "たかなしゆ" is five and fails. "アオイA" has four characters but one is half-width, and half-width
    // katakana fail in the same way.
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"アオイ", true}, {"たかなし", true}, {"たかなしゆ", false}, {"アオイA", false},
        {"ア1イ", false}, {"", false},        {"ｱｵｲ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // One fixture serves every case, so boxes left from an earlier rejected name would break
        // the count of exactly one below.
        boxes.Clear();
        NameDialog d;
        // The second argument is the current text and the third the default; here they are equal
        // because this test never presses the default button.
        d.SetEntry(0, Sjis("ユウ").c_str(), Sjis("ユウ").c_str());
        d.m_count = 1;
        bool stayedOpen = false;
        dialogs.QueueScript([&](MemoryDialogs& host, DialogHandle h) {
            EXPECT_EQ(host.GetText(h, 1002), Sjis("ユウ"));
            host.Type(h, 1002, Sjis(c.typed).c_str());
            host.Press(h, 1000);
            // Read inside the script, right after the press, because the handle is only meaningful
            // while Show is running.
            stayedOpen = host.IsOpen(h);
        });
        // The result is 1 for refused names too, so it does not tell whether a name was taken; the
        // stored text does.
        EXPECT_EQ(NameDialog::Show(0, plat::kNoWindow, NAME_DIALOG_ONE, &d), 1u);
        EXPECT_EQ(stayedOpen, !c.accepted);
        EXPECT_EQ(std::string(d.m_texts[0]), Sjis(c.accepted ? c.typed : "ユウ"));
        if (c.accepted) {
            EXPECT_TRUE(boxes.Records().empty());
        } else {
            ASSERT_EQ(boxes.Records().size(), 1u);
            EXPECT_EQ(boxes.Records()[0].text, Sjis(kNameMessage));
            EXPECT_EQ(boxes.Records()[0].caption, Sjis("確認"));
        }
    }
}

// A bad given name keeps the family name from being taken too; Escape then leaves both.
TEST_F(DialogDataTest, TwoNamesWithOneInvalidThenEscapeChangeNothing) {
    NameDialog d;
    d.SetEntry(0, Sjis("高梨").c_str(), Sjis("高梨").c_str());
    d.SetEntry(1, Sjis("ユウ").c_str(), Sjis("ユウ").c_str());
    d.m_count = 2;
    dialogs.QueueScript([&](MemoryDialogs& host, DialogHandle h) {
        host.Type(h, 1002, Sjis("青山").c_str());
        // Two half-width letters make the second field invalid while the first, "青山", would be
        // accepted alone.
        host.Type(h, 1003, "Yu");
        host.Press(h, 1000);
        EXPECT_TRUE(host.IsOpen(h));
        // Checked before Escape: it shows that the refused press stored nothing, rather than that
        // cancelling restored an old value.
        EXPECT_EQ(std::string(d.m_texts[0]), Sjis("高梨"));
        host.Press(h, IDCANCEL);
        EXPECT_FALSE(host.IsOpen(h));
    });
    NameDialog::Show(0, plat::kNoWindow, NAME_DIALOG_TWO, &d);
    EXPECT_EQ(std::string(d.m_texts[0]), Sjis("高梨"));
    EXPECT_EQ(std::string(d.m_texts[1]), Sjis("ユウ"));
    // One box in total: the refused press raised it and Escape added none.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Sjis(kNameMessage)});
}

TEST_F(DialogDataTest, DefaultButtonAndAnEntryCountCutToTheDialog) {
    NameDialog d;
    d.SetEntry(0, Sjis("アオイ").c_str(), Sjis("ユウ").c_str());
    d.SetEntry(1, Sjis("ミオ").c_str(), Sjis("ミオ").c_str());
    // Index 10 is out of range and is refused with 0.
    EXPECT_EQ(d.SetEntry(10, "x", "y"), 0u);
    // Five entries are more than the one-name dialog has fields for; Show brings the count down to
    // 1.
    d.m_count = 5;
    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle h) {
        // Button 1001 puts the default "ユウ" into the field in place of "アオイ", and button 1000 then
        // stores it.
        host.Press(h, 1001);
        EXPECT_EQ(host.GetText(h, 1002), Sjis("ユウ"));
        host.Press(h, 1000);
    });
    NameDialog::Show(0, plat::kNoWindow, NAME_DIALOG_ONE, &d);
    EXPECT_EQ(d.m_count, 1);
    EXPECT_EQ(std::string(d.m_texts[0]), Sjis("ユウ"));
    // The entry beyond the cut count keeps its text.
    EXPECT_EQ(std::string(d.m_texts[1]), Sjis("ミオ"));
}

TEST_F(DialogDataTest, NoDisplayCancelsTheNameDialog) {
    dialogs.SetCanShow(false);
    NameDialog d;
    // Text and default differ, so the check below can tell a cancelled dialog from one that fell
    // back to the default.
    d.SetEntry(0, Sjis("アオイ").c_str(), Sjis("ユウ").c_str());
    d.m_count = 1;
    NameDialog::Show(0, plat::kNoWindow, NAME_DIALOG_ONE, &d);
    EXPECT_EQ(std::string(d.m_texts[0]), Sjis("アオイ"));
}

// Fixed-width Japanese outline faces are offered, by fontconfig's spacing where it is
// known; vertical faces and proportional variants are not, also by their names.
TEST(FontNames, ListedFonts) {
    constexpr std::uint32_t TT = plat::TRUETYPE_FONTTYPE;
    // With UNKNOWN the name alone has to decide; FIXED and VARIABLE stand for a spacing that was
    // reported.
    constexpr std::uint32_t FIXED = plat::FIXED_PITCH, VARIABLE = plat::VARIABLE_PITCH,
                            UNKNOWN = plat::DEFAULT_PITCH;
    struct Case {
        const char* name;
        std::uint32_t type;
        std::uint32_t pitch;
        std::uint32_t listed;
    } cases[] = {
        {"ＭＳ ゴシック", TT, UNKNOWN, 1},
        {"ＭＳ Ｐゴシック", TT, UNKNOWN, 0},
        {"@ＭＳ ゴシック", TT, UNKNOWN, 0},
        {"ＭＳ ゴシック", plat::RASTER_FONTTYPE, FIXED, 0},
        {"ＨＧ創英角ＰＯＰ体", TT, UNKNOWN, 1},
        {"ＤＦＰ極太ＰＲＯ", TT, UNKNOWN, 1},
        // The IPA faces under both their names, and their proportional variants.
        {"IPAGothic", TT, FIXED, 1},
        {"IPAゴシック", TT, FIXED, 1},
        {"IPAMincho", TT, UNKNOWN, 1},
        {"IPAPGothic", TT, UNKNOWN, 0},
        {"IPA Pゴシック", TT, UNKNOWN, 0},
        {"@IPAGothic", TT, FIXED, 0},
        // Fontconfig's spacing: a proportional face is not offered whatever its name.
        {"IPAGothic", TT, VARIABLE, 0},
        {"IPAexGothic", TT, VARIABLE, 0},
        {"Droid Sans Fallback", TT, VARIABLE, 0},
        {"Noto Sans Mono CJK JP", TT, FIXED, 1},
        {"Noto Sans CJK JP", TT, VARIABLE, 0},
        // A Latin "P" of its own marks a proportional variant; inside a word or a run of
        // capitals it does not.
        {"MS PGothic", TT, UNKNOWN, 0},
        {"TakaoPGothic", TT, UNKNOWN, 0},
        {"VL PGothic", TT, UNKNOWN, 0},
        {"Migu 1P", TT, UNKNOWN, 0},
        {"UmePlus P Gothic", TT, UNKNOWN, 0},
        {"UmePlus Gothic", TT, UNKNOWN, 1},
        {"VL Gothic", TT, UNKNOWN, 1},
        {"HG POP Mono", TT, UNKNOWN, 1},
        {"Kozuka PRO", TT, FIXED, 1},
        // Letters count only where a character begins: "ケ" is 83 50 (a "P" as its trail
        // byte), "モo" holds 82 6F, the bytes of "Ｐ".
        {"ケイ明朝", TT, UNKNOWN, 1},
        {"モono", TT, UNKNOWN, 1},
        {"ＰＯＰゴシック", TT, UNKNOWN, 1},
    };
    for (const Case& c : cases) {
        // The pitch is part of the trace because a name can appear twice with opposite results:
        // "IPAGothic" is listed as FIXED and refused as VARIABLE.
        SCOPED_TRACE(testing::Message() << c.name << " pitch " << c.pitch);
        EXPECT_EQ(IsListedFontName(Sjis(c.name).c_str(), c.type, c.pitch), c.listed);
    }
}

TEST_F(DialogDataTest, FontListKeepsTheListedFamiliesInOrder) {
    FontList list;
    // A fill that keeps nothing returns 0 and leaves the list empty.
    EXPECT_EQ(list.Fill({{Sjis("ＭＳ Ｐゴシック"), plat::TRUETYPE_FONTTYPE}}), 0u);
    EXPECT_EQ(list.m_count, 0u);
    // The return value is a success flag, not a count: it is 1 although two of the four families
    // are kept. Families given without a pitch are judged by name.
    ASSERT_EQ(list.Fill({{"VL Gothic", plat::TRUETYPE_FONTTYPE},
                         {"VL PGothic", plat::TRUETYPE_FONTTYPE},
                         {"Droid Sans Fallback", plat::TRUETYPE_FONTTYPE, plat::VARIABLE_PITCH},
                         {Sjis("ＭＳ ゴシック"), plat::TRUETYPE_FONTTYPE}}),
              1u);
    ASSERT_EQ(list.m_names.size(), 2u);
    EXPECT_EQ(list.m_names[0].m_name, "VL Gothic");
    EXPECT_EQ(list.m_names[1].m_name, Sjis("ＭＳ ゴシック"));
    // The installed families come through the same rules, in Shift-JIS: with the IPA
    // Gothic faces installed (as the build installs them), the fixed one is offered once,
    // under its Japanese name, and its proportional variant is not.
    std::vector<std::string> installed;
    for (const plat::FontFamily& f : plat::EnumerateJapaneseFonts()) {
        EXPECT_FALSE(f.name.empty());
        EXPECT_TRUE(f.type == plat::TRUETYPE_FONTTYPE || f.type == plat::RASTER_FONTTYPE);
        // Enumeration has to settle on fixed or variable for each family; an unknown pitch is not
        // accepted here.
        EXPECT_TRUE(f.pitch == plat::FIXED_PITCH || f.pitch == plat::VARIABLE_PITCH);
        installed.push_back(f.name);
    }
    const auto has = [&](const char* name) {
        return std::find(installed.begin(), installed.end(), Sjis(name)) != installed.end();
    };
    // Depends on the machine's fonts: unless both faces are installed, this part is skipped and
    // the test still passes.
    if (has("IPAゴシック") && has("IPA Pゴシック")) {
        ASSERT_EQ(list.Enumerate(plat::kNoWindow), 1u);
        std::vector<std::string> offered;
        for (const FontName& f : list.m_names) offered.push_back(f.m_name);
        const auto offers = [&](const char* name) {
            // Counting, rather than searching, also catches a face offered twice.
            return std::count(offered.begin(), offered.end(), Sjis(name));
        };
        EXPECT_EQ(offers("IPAゴシック"), 1);
        EXPECT_EQ(offers("IPAGothic"), 0);
        EXPECT_EQ(offers("IPAPGothic"), 0);
        EXPECT_EQ(offers("IPA Pゴシック"), 0);
    }
}

class FontDialogTest : public DialogDataTest {
protected:
    void SetUp() override {
        DialogDataTest::SetUp();
        std::snprintf(face, sizeof face, "TakaoGothic");
        std::snprintf(second, sizeof second, "TakaoGothic");
        // Filling the list by hand fixes the indexes the scripts use, 0 for TakaoGothic and 1 for
        // VL Gothic, whatever fonts are installed.
        font.m_list.Fill({{"TakaoGothic", plat::TRUETYPE_FONTTYPE}, {"VL Gothic", plat::TRUETYPE_FONTTYPE}});
    }
    FontDialog font;
    char face[64] = {};
    char second[64] = {};
};

TEST_F(FontDialogTest, TheFaceInUseAndANewSizeChangeOnlyTheSize) {
    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle h) {
        EXPECT_EQ(host.GetText(h, 1046), "TakaoGothic");
        EXPECT_EQ(host.ItemCount(h, 1045), 2);
        EXPECT_EQ(host.ItemText(h, 1045, host.Selection(h, 1045)), "TakaoGothic");
        // Thirteen sizes run from 20 to 32, so item i is size 20 + i: the starting 24 is item 4,
        // and item 8 selected below gives 28.
        ASSERT_EQ(host.ItemCount(h, 1048), 13);
        EXPECT_EQ(host.ItemText(h, 1048, 0), "20");
        EXPECT_EQ(host.ItemText(h, 1048, 12), "32");
        EXPECT_EQ(host.ItemText(h, 1048, host.Selection(h, 1048)), "24");
        host.SelectItem(h, 1048, 8);
        host.Press(h, IDOK);
    });
    EXPECT_EQ(font.Show(0, plat::kNoWindow, face, second, sizeof face, 24), static_cast<std::uint32_t>(IDOK));
    // A new size alone counts as a change, even with the same face.
    EXPECT_EQ(font.m_changed, 1u);
    EXPECT_EQ(font.m_size, 28u);
    EXPECT_STREQ(face, "TakaoGothic");
}

TEST_F(FontDialogTest, ANewFaceReachesBothOutputsAndCancelChangesNothing) {
    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle h) {
        host.SelectItem(h, 1045, 1);
        // Selecting in the list updates the face field at once, before OK.
        EXPECT_EQ(host.GetText(h, 1046), "VL Gothic");
        host.Press(h, IDOK);
    });
    font.Show(0, plat::kNoWindow, face, second, sizeof face, 24);
    EXPECT_EQ(font.m_changed, 1u);
    EXPECT_EQ(font.m_size, 24u);
    EXPECT_STREQ(face, "VL Gothic");
    // Both buffers receive the new face; the one size passed to Show covers both, as they are
    // equally long.
    EXPECT_STREQ(second, "VL Gothic");

    // The second run starts from VL Gothic and selects the other face and size 20, so a cancel
    // that stored anything would show in the face.
    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle h) {
        host.SelectItem(h, 1045, 0);
        host.SelectItem(h, 1048, 0);
        host.Press(h, IDCANCEL);
    });
    font.Show(0, plat::kNoWindow, face, second, sizeof face, 24);
    // The flag describes the latest Show: it was 1 after the first run and must be cleared by the
    // cancelled one.
    EXPECT_EQ(font.m_changed, 0u);
    EXPECT_STREQ(face, "VL Gothic");
}

// With no face to offer, "設定" still sets the size.
TEST_F(FontDialogTest, AnEmptyListStillSetsTheSize) {
    // Drops the two faces filled in by SetUp.
    font.m_list.Free();
    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle h) {
        host.SelectItem(h, 1048, 0);
        host.Press(h, IDOK);
        EXPECT_FALSE(host.IsOpen(h));
    });
    font.Show(0, plat::kNoWindow, face, second, sizeof face, 24);
    // Item 0 is size 20, replacing the 24 passed in, while the face buffer keeps its old name.
    EXPECT_EQ(font.m_size, 20u);
    EXPECT_STREQ(face, "TakaoGothic");
}

}  // namespace
