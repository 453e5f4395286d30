/*
 * Lays out messages in a bare MessageTextBox, with no engine, and reads the page, the line widths
 * and the reveal state back from its public fields. The literals are UTF-8 while the box works in
 * CP932, so text is converted with Sjis on the way in and with Utf8 on the way out. Line breaks
 * and widths both follow from CP932 bytes: a half-width character is one byte, a full-width one
 * two. A message has to be set before RevealStep has anything to uncover; the step is then called
 * once per frame until it returns 1.
 */
#include "scenario/message/message_text_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/common/test_support.h"

namespace {

using testing_support::Sjis;
using testing_support::Utf8;

// Counts repetitions, not bytes: "あ" is three bytes in the UTF-8 literal and two once converted,
// so expected columns are reckoned as 2 * n. An n of 0 gives the empty string.
std::string Repeat(const char* utf8, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += utf8;
    return s;
}

// Lays out a UTF-8 text (converted to CP932) from a caller buffer.
void Show(MessageTextBox& box, const std::string& utf8, const char* voice = nullptr) {
    // SetMessage writes the player names into the buffer it is given, so the text goes into a
    // writable vector. The 64 extra zero bytes hold the terminator and leave room for the text to
    // grow.
    const std::string bytes = Sjis(utf8.c_str());
    std::vector<char> text(bytes.begin(), bytes.end());
    text.resize(bytes.size() + 64, 0);
    // A fatal failure here leaves Show but not the test that called it, so the checks after the
    // call still run.
    ASSERT_EQ(box.SetMessage(text.data(), text.size(), nullptr, 0, voice), 1);
}

std::vector<std::string> Lines(const MessageTextBox& box) {
    std::vector<std::string> lines;
    for (int i = 0; i < box.m_lineCount; ++i) lines.push_back(Utf8(box.m_page.m_text[i]));
    return lines;
}

// The default row is 2 head, 50 body, 2 tail and 2 bracket columns, 56 bytes together. The second
// half of the test rebuilds the table on the same box, so leftovers of an earlier pattern would
// show.
TEST(MessageTextBoxTest, DefaultColumnsAndState) {
    MessageTextBox box;
    std::vector<int> classes(box.m_columnClasses, box.m_columnClasses + kColumnClasses);
    std::vector<int> expected(kColumnClasses, COLUMN_PAST_END);
    // The limits are running sums: head 0 to 1, body 2 to 51, tail 52 to 53, bracket 54 to 55. The
    // columns from 56 on keep COLUMN_PAST_END.
    for (int c = 0; c < 56; ++c)
        expected[c] = c < 2 ? COLUMN_HEAD : c < 52 ? COLUMN_BODY : c < 54 ? COLUMN_TAIL : COLUMN_BRACKET;
    EXPECT_EQ(classes, expected);
    EXPECT_EQ(box.m_lineBytes, 56);
    EXPECT_EQ(std::string(box.m_fontFace), Sjis("ＭＳ ゴシック"));
    // A current line of -1 stands for a finished page, so a box that has had no message yet counts
    // as complete and RevealStep answers 1 at once.
    EXPECT_EQ(box.m_currentLine, -1);
    EXPECT_TRUE(box.PageComplete());
    EXPECT_EQ(box.RevealStep(0), 1);

    // Counts that sum past the row fill the 100 columns and no more.
    box.SetGlyphClassPattern(200, 2, 2, 2);
    // m_lineBytes keeps the plain sum, 200 + 2 + 2 + 2, even though the class table ends at column
    // 99. That last column still falls into the 200 body columns.
    EXPECT_EQ(box.m_lineBytes, 206);
    EXPECT_EQ(box.m_columnClasses[kColumnClasses - 1], COLUMN_BODY);
    box.SetGlyphClassPattern(3, 1, 1, 1);
    EXPECT_EQ(box.m_columnClasses[0], COLUMN_HEAD);
    EXPECT_EQ(box.m_columnClasses[3], COLUMN_BODY);
    EXPECT_EQ(box.m_columnClasses[4], COLUMN_TAIL);
    EXPECT_EQ(box.m_columnClasses[5], COLUMN_BRACKET);
    // The previous pattern had filled this column with body, so a new pattern must also reset what
    // lies beyond its own 6 columns.
    EXPECT_EQ(box.m_columnClasses[6], COLUMN_PAST_END);
}

TEST(MessageTextBoxTest, LayoutTable) {
    const std::string a25 = Repeat("あ", 25);  // after the 2-byte head: ends at column 52
    // The lines are compared whole, with their indent, so a row checks both where the text breaks
    // and what the box puts in front of it.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    // In the wrapping rows the indent or opening bracket takes 2 bytes and a25 takes 50, so the
    // next character meets column 52, the first tail column. A closing mark may stand there, an
    // ordinary character may not. With "。」" the line fills columns 52 to 55 and ends at exactly 56
    // bytes. The breaks are a backslash and the letter n as two characters, not a newline byte.
    const std::vector<Case> cases = {
        {"narration is indented", "あいう", {"　あいう"}},
        {"half-width narration gets one indent", "abc", {"　abc"}},
        {"speech opens without indent", "「あいう」", {"「あいう」"}},
        {"a leading full-width space is kept as the indent", "　あ", {"　あ"}},
        {"。 at the first tail column stays", a25 + "。", {"　" + a25 + "。"}},
        {"あ at the first tail column wraps", a25 + "あい", {"　" + a25, "　あい"}},
        {"closers hang into the bracket columns", "「" + a25 + "。」", {"「" + a25 + "。」"}},
        {"past the bracket columns everything wraps", "「" + a25 + "。」あ", {"「" + a25 + "。」", "　あ"}},
        {"。 at a bracket column wraps", a25 + "。。", {"　" + a25 + "。", "　。"}},
        {"an opener after a wrap is not indented", a25 + "「い」", {"　" + a25, "「い」"}},
        {"backslash n breaks", "あ\\nい", {"　あ", "　い"}},
        {"backslash n twice leaves an empty line", "あ\\n\\nい", {"　あ", "", "　い"}},
        {"a break at the end adds no line", "あ\\n", {"　あ"}},
        {"backslash and another letter are placed", "あ\\tい", {"　あ\\tい"}},
        {"< is skipped and the layout goes on", "あ<い<", {"　あい"}},
        {"a text of < alone ends with an empty line", "<<<", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageTextBox box;
        Show(box, c.text);
        EXPECT_EQ(Lines(box), c.lines);
        EXPECT_EQ(box.m_currentLine, 0);
        for (int i = 0; i < box.m_lineCount; ++i) {
            EXPECT_EQ(box.m_lineWidths[i].width, std::strlen(box.m_page.m_text[i]) * 12);
            EXPECT_EQ(box.m_lineWidths[i].shown, 0);
        }
    }
}

TEST(MessageTextBoxTest, LayoutIsCutAtTheBuffers) {
    // More than ten lines: the rest is cut.
    MessageTextBox box;
    Show(box, Repeat("あ\\n", 12) + "い");
    EXPECT_EQ(box.m_lineCount, kPageLines);
    EXPECT_EQ(Utf8(box.m_page.m_text[9]), "　あ");

    // A long text wraps by the columns into ten lines at most.
    Show(box, Repeat("あ", 300));
    // At 25 characters a line, 300 characters would need 12 lines. Ten are kept, so the last 50
    // characters are lost.
    EXPECT_EQ(box.m_lineCount, kPageLines);
    EXPECT_EQ(Utf8(box.m_page.m_text[9]), "　" + Repeat("あ", 25));

    // Counts that give 100-byte lines still leave each row 99 bytes and its terminator.
    box.SetGlyphClassPattern(98, 2, 0, 0);
    // The indent takes 2 bytes, so 97 letters fill the row to 99 and the other 53 move to the
    // second line, behind an indent of their own. Nothing is lost at the break.
    Show(box, std::string(150, 'a'));
    ASSERT_EQ(box.m_lineCount, 2);
    EXPECT_EQ(std::strlen(box.m_page.m_text[0]), 99u);
    EXPECT_EQ(Utf8(box.m_page.m_text[0]), "　" + std::string(97, 'a'));
    EXPECT_EQ(Utf8(box.m_page.m_text[1]), "　" + std::string(53, 'a'));
    // With double-byte text the 99-byte limit falls inside a character, which moves whole to the
    // next line: 48 + 12 makes the 60 characters given.
    Show(box, Repeat("あ", 60));
    EXPECT_EQ(Utf8(box.m_page.m_text[0]), "　" + Repeat("あ", 48));  // 98 bytes: the next one needs 100
    EXPECT_EQ(Utf8(box.m_page.m_text[1]), "　" + Repeat("あ", 12));

    // Columns that never place anything still end the walk.
    box.SetGlyphClassPattern(0, 0, 0, 0);
    // No column accepts a character here. What counts is that SetMessage returns; the line count
    // is only held to its upper bound.
    Show(box, "あいう");
    EXPECT_LE(box.m_lineCount, kPageLines);
    box.SetGlyphClassPattern(0, 0, 2, 0);
    // Without body columns there is no place for ordinary text, although the row is 2 bytes long.
    // Again the walk has to come to an end.
    Show(box, "あ");
    EXPECT_LE(box.m_lineCount, kPageLines);

    // A double-byte character cut in half at the end of the text is dropped.
    box.SetGlyphClassPattern(50, 2, 2, 2);
    // The added byte is the first half of a double-byte character and is followed directly by the
    // terminator. Reading its second half would step over the end of the text.
    char text[8] = {};
    std::snprintf(text, sizeof text, "%s\x82", Sjis("あ").c_str());
    ASSERT_EQ(box.SetMessage(text, sizeof text, nullptr, 0, nullptr), 1);
    EXPECT_EQ(Utf8(box.m_page.m_text[0]), "　あ");
}

// ＄α to ＄ε stand for the names 0 to 4. They are replaced in the caller's own text and name
// buffers, and the page gets the result. The voice name gains an "x" when the text, not just the
// speaker, uses a name that differs from its default.
TEST(MessageTextBoxTest, NamePlaceholders) {
    struct Case {
        const char* what;
        const char* firstName;  // current name 0; its default is 太郎
        const char* text;
        const char* name;
        const char* voice;
        const char* shownText;  // the caller's buffer after replacement; null: unchanged bytes
        const char* shownName;
        const char* pageVoice;
    };
    // Name 2 is given no default, so ＄γ vanishes and "＄βと＄γ" becomes "花子と". In the last row the
    // marker's bytes begin in the middle of a character, so the search has to advance by
    // characters, not by bytes.
    const std::vector<Case> cases = {
        {"changed name in the text marks the voice", "ジロー", "＄αは歩いた。", "", "v001",
         "ジローは歩いた。", "", "v001x"},
        {"unchanged name keeps the voice", "太郎", "＄αは歩いた。", "", "v001", "太郎は歩いた。", "", "v001"},
        {"a changed name only in the speaker keeps the voice", "ジロー", "「はい」", "＄α", "v002",
         "「はい」", "ジロー", "v002"},
        {"another marker does not use the changed name", "ジロー", "＄βと＄γ", "", "v003", "花子と", "",
         "v003"},
        {"every occurrence and every marker", "ジロー", "＄α＄α＄β＄δ＄ε", "＄β様", "",
         "ジロージロー花子ＤＥ", "花子様", ""},
        {"the text around a name stays whole", "ジロー", "　a ; b // c ＄α \t", "", "v4",
         "　a ; b // c ジロー \t", "", "v4x"},
        {"a marker inside a character is no marker", "ジロー", "\x81\x81\x90\x83\xBF", "", "v5", nullptr, "",
         "v5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageTextBox box;
        // The last argument 1 makes the default the current name as well. SetName therefore comes
        // after the defaults, and "太郎" set again still counts as unchanged.
        box.SetDefaultName(0, Sjis("太郎").c_str(), 1);
        box.SetDefaultName(1, Sjis("花子").c_str(), 1);
        box.SetDefaultName(3, Sjis("Ｄ").c_str(), 1);
        box.SetDefaultName(4, Sjis("Ｅ").c_str(), 1);
        box.SetName(0, Sjis(c.firstName).c_str());
        // A row without shownText already holds CP932 bytes. Converting it as if it were UTF-8
        // would destroy the byte sequence it is there to test.
        const bool rawBytes = c.shownText == nullptr;
        char text[256] = {};
        char name[64] = {};
        std::snprintf(text, sizeof text, "%s", rawBytes ? c.text : Sjis(c.text).c_str());
        std::snprintf(name, sizeof name, "%s", Sjis(c.name).c_str());
        const std::string before = text;
        ASSERT_EQ(box.SetMessage(text, sizeof text, name, sizeof name, c.voice), 1);
        if (rawBytes)
            EXPECT_EQ(std::string(text), before);
        else
            EXPECT_EQ(Utf8(text), c.shownText);
        EXPECT_EQ(Utf8(name), c.shownName);
        EXPECT_EQ(Utf8(box.m_page.m_name), c.shownName);
        EXPECT_STREQ(box.m_page.m_voice, c.pageVoice);
    }
}

TEST(MessageTextBoxTest, NamesAreCutAtTheBuffersAndLongVoicesRefused) {
    MessageTextBox box;
    box.SetDefaultName(0, Sjis("ＡＢＣＤＥＦＧＨ").c_str(), 1);  // 16 bytes: cut to 7 characters
    // The cut falls between characters: seven take 14 bytes, and a fifteenth would be half of the
    // eighth.
    EXPECT_EQ(Utf8(box.m_defaultNames[0]), "ＡＢＣＤＥＦＧ");
    EXPECT_EQ(Utf8(box.m_currentNames[0]), "ＡＢＣＤＥＦＧ");
    // The comparison with the default is made on the name as stored. Nine characters are cut to
    // the same seven, so the name does not count as changed.
    box.SetName(0, Sjis("ＡＢＣＤＥＦＧＨＩ").c_str());  // the cut name equals the default
    EXPECT_EQ(box.m_nameChanged[0], 0u);
    box.SetName(0, "Zed");
    EXPECT_EQ(box.m_nameChanged[0], 1u);

    // Replaced names longer than the caller's buffer: cut there on a character boundary.
    box.SetName(0, Sjis("ＺＹＸＷＶＵＴ").c_str());
    // The guard lies directly behind the 16-byte text, so a write past the given size would change
    // one of its 0x55 bytes.
    struct {
        char text[16];
        char guard[8];
    } buffer = {};
    std::memset(buffer.guard, 0x55, sizeof buffer.guard);
    // Three replaced names would need 42 bytes. The buffer has 15 before its terminator: one name
    // of 14 fits, and the spare byte stays unused instead of taking half a character.
    std::snprintf(buffer.text, sizeof buffer.text, "%s", Sjis("＄α＄α＄α").c_str());
    char name[60] = {};
    // Four names make 56 bytes and fit the caller's 60, while the page's own name field is
    // shorter. The two copies are thus cut separately, and only the page's loses characters.
    std::snprintf(name, sizeof name, "%s", Sjis("＄α＄α＄α＄α").c_str());
    const char* voice = "v0123456789abcdefg";  // 18 bytes: room for the "x"
    ASSERT_EQ(box.SetMessage(buffer.text, sizeof buffer.text, name, sizeof name, voice), 1);
    EXPECT_EQ(Utf8(buffer.text), "ＺＹＸＷＶＵＴ");
    for (char g : buffer.guard) EXPECT_EQ(g, 0x55);
    EXPECT_EQ(Utf8(name), Repeat("ＺＹＸＷＶＵＴ", 4));
    EXPECT_EQ(std::strlen(box.m_page.m_name), 38u);  // 39 bytes would split a character
    EXPECT_STREQ(box.m_page.m_voice, "v0123456789abcdefgx");

    // A voice name that does not fit its 19 bytes, "x" included, is no voice: cut, it
    // would name another file.
    const struct {
        // The "x" counts towards the limit only if a changed name is used. The same 19-byte voice
        // is refused with "＄α", where it would need 20, and kept with "text".
        const char* text;
        std::string voice;
        const char* pageVoice;
    } voices[] = {
        {"＄α", "v0123456789abcdefgh", ""},  // 19 bytes and the "x"
        {"＄α", std::string(63, 'v'), ""},
        {"text", "v0123456789abcdefgh", "v0123456789abcdefgh"},
        {"text", "v0123456789abcdefghi", ""},
    };
    for (const auto& v : voices) {
        char text2[32] = {};
        std::snprintf(text2, sizeof text2, "%s", Sjis(v.text).c_str());
        ASSERT_EQ(box.SetMessage(text2, sizeof text2, nullptr, 0, v.voice.c_str()), 1);
        EXPECT_STREQ(box.m_page.m_voice, v.pageVoice) << v.voice;
        // A refused voice does not refuse the message: the text is laid out all the same.
        EXPECT_GT(box.m_lineCount, 0);
    }
}

TEST(MessageTextBoxTest, SettersRefuseWhatTheyCannotHold) {
    MessageTextBox box;
    // With 0 as the last argument the current name is left alone, here empty.
    box.SetDefaultName(2, "Default", 0);
    EXPECT_STREQ(box.m_currentNames[2], "");
    // An index outside the table and an empty or null name are ignored. The loop below looks at
    // every slot, so a write to a wrong one would be noticed too.
    box.SetName(10, "Name");
    box.SetName(-1, "Name");
    box.SetName(2, "");
    box.SetName(2, nullptr);
    box.SetDefaultName(10, "Name", 1);
    for (int i = 0; i < kPlayerNames; ++i) {
        EXPECT_STREQ(box.m_currentNames[i], "");
        EXPECT_EQ(box.m_nameChanged[i], 0u);
    }
    // Both speeds are held to the range 0 to 9: -3 becomes 0 and 12 becomes 9.
    box.SetTextSpeed(-3);
    box.SetAutoSpeed(12);
    EXPECT_EQ(box.m_textSpeed, 0);
    EXPECT_EQ(box.m_autoSpeed, 9);
    box.SetTextSpeed(5);
    EXPECT_EQ(box.m_textSpeed, 5);

    EXPECT_EQ(box.SetPendingFace(nullptr), 0);
    EXPECT_EQ(box.SetPendingFace(""), 0);
    EXPECT_EQ(box.m_facePending, 0u);
    // 19 bytes are the longest face name that is taken.
    EXPECT_EQ(box.SetPendingFace("fchara_face_19bytes"), 1);
    EXPECT_EQ(box.m_facePending, 1u);
    EXPECT_STREQ(box.m_pendingFace, "fchara_face_19bytes");
    // One byte more is refused whole: the next message shows no face, never a cut name.
    EXPECT_EQ(box.SetPendingFace("fchara_face_20bytes_"), 0);
    // The flag stays set although the call returned 0, and the face accepted before is gone.
    EXPECT_EQ(box.m_facePending, 1u);
    EXPECT_STREQ(box.m_pendingFace, "");

    // Nothing to show changes nothing.
    Show(box, "あ");
    // A new page clears this flag, so its staying 1 shows that the empty calls returned before
    // touching anything.
    box.m_windowShown = 1;
    char empty[4] = {};
    EXPECT_EQ(box.SetMessage(empty, sizeof empty, empty, sizeof empty, ""), 0);
    EXPECT_EQ(box.SetMessage(nullptr, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(box.m_windowShown, 1u);
    EXPECT_EQ(Utf8(box.m_page.m_text[0]), "　あ");
}

TEST(MessageTextBoxTest, RevealAtSpeedZeroTakesOnePixelPerFrame) {
    MessageTextBox box;
    box.SetTextSpeed(0);
    Show(box, "「");  // one 24-pixel character
    ASSERT_EQ(box.m_lineWidths[0].width, 24);
    // A line is not finished when its last pixel shows: after frame 24 it is still the current
    // one. The next step would pass the width, and that step ends it, so 24 pixels take 25 steps.
    for (int frame = 1; frame <= 24; ++frame) {
        ASSERT_EQ(box.RevealStep(0), 0);
        EXPECT_EQ(box.m_currentShown, frame);
        EXPECT_EQ(box.m_currentLineHeight, 36);
    }
    EXPECT_EQ(box.m_currentLine, 0);
    EXPECT_EQ(box.RevealStep(0), 0);  // the completing step
    EXPECT_EQ(box.m_currentLine, -1);
    EXPECT_EQ(box.m_lineWidths[0].shown, 24);
    EXPECT_EQ(box.m_widestLine, 24);
    EXPECT_EQ(box.m_currentShown, 0);
    EXPECT_EQ(box.RevealStep(0), 1);
    EXPECT_EQ(box.RevealStep(1), 1);
}

TEST(MessageTextBoxTest, RevealMovesLineByLine) {
    MessageTextBox box;
    box.SetTextSpeed(8);  // 100 pixels per frame
    // With their indents the lines are 4 and 12 bytes, which gives 48 and 144 pixels.
    Show(box, "あ\\nいいいいい");
    ASSERT_EQ(box.m_lineWidths[0].width, 48);
    ASSERT_EQ(box.m_lineWidths[1].width, 144);
    EXPECT_EQ(box.RevealStep(0), 0);
    EXPECT_EQ(box.m_currentLine, 1);
    EXPECT_EQ(box.m_currentLineY, 36);
    EXPECT_EQ(box.m_widestLine, 48);
    EXPECT_EQ(box.RevealStep(0), 0);
    EXPECT_EQ(box.m_currentShown, 100);
    EXPECT_EQ(box.m_currentLine, 1);
    EXPECT_EQ(box.RevealStep(0), 0);
    EXPECT_EQ(box.m_currentLine, -1);
    EXPECT_EQ(box.m_widestLine, 144);
    EXPECT_EQ(box.RevealStep(0), 1);
}

TEST(MessageTextBoxTest, RevealAtSpeedNineOrFinishNowShowsThePage) {
    // The two ways to show a page at once: speed 9 with an ordinary step, and the slowest speed
    // with the finish-now argument.
    for (int speed : {9, 0}) {
        SCOPED_TRACE(speed);
        MessageTextBox box;
        box.SetTextSpeed(speed);
        Show(box, "あ\\nいいいいい\\nう");
        ASSERT_EQ(box.m_lineCount, 3);
        EXPECT_EQ(box.RevealStep(speed == 9 ? 0 : 1), 0);
        EXPECT_EQ(box.m_currentLine, -1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(box.m_lineWidths[i].shown, box.m_lineWidths[i].width);
        // The widest line is found even though the lines were not revealed one after another: the
        // middle one has 12 bytes, 144 pixels.
        EXPECT_EQ(box.m_widestLine, 144);
        EXPECT_EQ(box.RevealStep(0), 1);
    }
}

TEST(MessageTextBoxTest, PageWithoutTextCompletesOnTheFirstStep) {
    MessageTextBox box;
    box.SetTextSpeed(0);
    char name[16] = "Name";
    // A name or voice is enough for a page. It gets one line of width 0, so the reveal still takes
    // one step to finish and answers 1 only on the next.
    ASSERT_EQ(box.SetMessage(nullptr, 0, name, sizeof name, "v9"), 1);
    EXPECT_STREQ(box.m_page.m_name, "Name");
    EXPECT_STREQ(box.m_page.m_voice, "v9");
    EXPECT_EQ(box.m_lineCount, 1);
    EXPECT_EQ(box.m_currentLine, 0);
    EXPECT_EQ(box.m_lineWidths[0].width, 0);
    EXPECT_EQ(box.RevealStep(0), 0);
    EXPECT_EQ(box.m_currentLine, -1);
    EXPECT_EQ(box.RevealStep(0), 1);
}

TEST(MessageTextBoxTest, DamagedRevealStateFinishesThePage) {
    MessageTextBox box;
    Show(box, "あ");
    // The index lies beyond the ten rows of a page, so the step has to check it before it reads a
    // line's width.
    box.m_currentLine = 12;  // as a damaged stored state could hold
    EXPECT_EQ(box.RevealStep(0), 0);
    EXPECT_EQ(box.m_currentLine, -1);
    box.m_currentLine = 0;
    // Now the index is valid but the line count and the speed are out of range. Neither may carry
    // the step past its arrays, and the page ends at once.
    box.m_lineCount = 40;
    box.m_textSpeed = 200;
    EXPECT_EQ(box.RevealStep(0), 0);
    EXPECT_EQ(box.m_currentLine, -1);
}

TEST(MessageTextBoxTest, PageCopyAndClear) {
    MessageTextBox box;
    char name[16] = "Name";
    Show(box, "あ", "v1");
    std::snprintf(box.m_page.m_face, sizeof box.m_page.m_face, "fchar");
    std::memcpy(box.m_page.m_name, name, sizeof name);
    TextPage copy;
    copy.CopyFrom(box.m_page);
    // The comparison covers the whole object, the bytes behind each terminator included, so a copy
    // made string by string could fail it.
    EXPECT_EQ(std::memcmp(&copy, &box.m_page, sizeof copy), 0);
    box.m_windowShown = 1;
    box.Clear();
    EXPECT_EQ(box.m_windowShown, 0u);
    EXPECT_EQ(box.m_lineCount, 0);
    EXPECT_EQ(box.m_currentLine, -1);
    // A newly made page is the measure for a cleared one, again byte for byte.
    TextPage empty;
    EXPECT_EQ(std::memcmp(&empty, &box.m_page, sizeof empty), 0);
}

}  // namespace
