#include "screens/chara_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace testing_support;

// Aoi (a01) names her parts in her own order and has every list; Yu (b01) has no ups,
// no costumes and no expressions for his first pose.
const std::string kAoi =
    "[CHARA01]\r\n"
    "CharaName=a01\r\n"
    "CharaCostume=2\r\n"
    "CharaCostumeName=制服,私服\r\n"
    "CharaCostumeList=c1,c2\r\n"
    "CharaPose=2\r\n"
    "CharaPoseName=Standing,Waving\r\n"
    "CharaPoseList=p1,p2\r\n"
    "CharaUp=1\r\n"
    "CharaUpName=Near\r\n"
    "CharaUpList=u1\r\n"
    "CharaExpressionP01=2\r\n"
    "CharaExpressionNameP01=Smile,Angry\r\n"
    "CharaExpressionListP01=e01,e02\r\n"
    "CharaExpressionP02=5\r\n"
    "CharaExpressionNameP02=One,Two,Three,Four,Five\r\n"
    "CharaExpressionListP02=e01,e02,e03,e04,e05\r\n";
const std::string kYu =
    "[CHARA02]\r\n"
    "CharaName=b01\r\n"
    "CharaPose=2\r\n"
    "CharaPoseName=Sitting,Jumping\r\n"
    "CharaPoseList=q1,q2\r\n"
    "CharaExpressionP02=1\r\n"
    "CharaExpressionNameP02=Grin\r\n"
    "CharaExpressionListP02=f01\r\n";

std::string Definition(const std::string& fileList = "CharaName,CharaPose,CharaExpression",
                       const std::string& bgStat = "3", const std::string& charaStat = "2") {
    std::string d = "[CHARAVIEW]\r\n";
    if (!bgStat.empty()) d += "BGStat=" + bgStat + "\r\n";
    if (!charaStat.empty()) d += "CharaStat=" + charaStat + "\r\nCharaName=Aoi,Yu\r\n";
    d += "FontSize=20\r\n"
         "[BG]\r\n"
         "BG01=bg_a,Garden\r\n"
         "BG03=bg_c,Greenhouse\r\n"
         "BG04=bg_d,Gate\r\n";
    std::string aoi = kAoi;
    if (!fileList.empty()) aoi += "CharaFileList=" + fileList + "\r\n";
    return d + aoi + kYu;
}

class CharaViewDataTest : public GameFolderFixture {
protected:
    // The definition (UTF-8) stored in Shift-JIS; the definitions and the first character loaded.
    std::uint32_t Load(const std::string& definition) {
        Write("script/_charaview.txt", Sjis(definition.c_str()));
        data.Reset();
        data.m_ini.Open(Game("script/_charaview.txt").c_str(), 0);
        const std::uint32_t r = data.LoadDefinitions();
        if (r) data.LoadCharacter();
        return r;
    }
    std::vector<std::string> Fragments(int list) const {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < data.m_lists[list].m_count; ++i)
            out.push_back(data.m_lists[list].At(i)->fragment);
        return out;
    }
    std::string Composed() const {
        char name[kCharaViewFileNameSize] = "untouched";
        data.ComposeFileName(name, sizeof name);
        return name;
    }
    CharaViewData data;
};

// The background keys are taken in number order past the missing numbers, and the
// search ends when the announced count cannot be found.
TEST_F(CharaViewDataTest, BackgroundKeysSkipMissingNumbersAndTheSearchEnds) {
    const struct {
        const char* bgStat;
        std::vector<std::string> fragments;
    } cases[] = {
        {"3", {"bg_a", "bg_c", "bg_d"}},
        {"2", {"bg_a", "bg_c"}},
        {"9", {"bg_a", "bg_c", "bg_d"}},
        {"0", {}},
        {"-4", {}},
        {"2000000000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bgStat);
        ASSERT_EQ(Load(Definition("", c.bgStat)), 1u);
        EXPECT_EQ(Fragments(CV_BACKGROUND), c.fragments);
    }
    ASSERT_EQ(Load(Definition()), 1u);
    char name[kNameListNameSize];
    ASSERT_EQ(data.GetName(CV_BACKGROUND, name, sizeof name), 1u);
    EXPECT_STREQ(name, "Garden");
    EXPECT_EQ(Fragments(CV_CHARACTER), (std::vector<std::string>{"a01", "b01"}));
    EXPECT_EQ(data.m_fontSize, 20);
}

// Without characters the viewer has nothing to show: the definition is refused and the
// lists are left empty.
TEST_F(CharaViewDataTest, DefinitionsWithoutCharactersAreRefused) {
    const struct {
        const char* what;
        std::string definition;
    } cases[] = {
        {"no BGStat", Definition("", "")},
        {"no CharaStat", Definition("", "3", "")},
        {"no characters", Definition("", "3", "0")},
        {"too many characters", Definition("", "3", "5000")},
        {"no CharaName", "[CHARAVIEW]\r\nBGStat=1\r\nCharaStat=2\r\n[BG]\r\nBG01=bg_a,Garden\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.definition), 0u);
        EXPECT_EQ(data.m_lists[CV_CHARACTER].m_count, 0);
    }
}

// The picture name follows the character's part order; names outside the part table add
// nothing, and a name longer than its buffer is refused.
TEST_F(CharaViewDataTest, FileNameFollowsThePartOrder) {
    const std::string ten = [] {
        std::string s = "CharaExpression";
        for (int i = 0; i < 9; ++i) s += ",CharaExpression";
        return s;
    }();
    const struct {
        const char* what;
        std::string fileList;
        std::int32_t pose, expression;
        const char* name;
        std::int32_t partCount;
    } cases[] = {
        {"the three named parts", "CharaName,CharaPose,CharaExpression", 1, 4, "a01p2e05", 3},
        {"no list: all five in table order", "", 0, 0, "a01c1p1u1e01", 5},
        {"case ignored", "charaexpression, CHARANAME", 0, 1, "e02a01", 2},
        {"a name outside the table", "CharaName,Hair,CharaExpression", 0, 0, "a01e01", 3},
        {"eleven fields keep ten", ten + ",CharaName", 0, 0, "e01e01e01e01e01e01e01e01e01e01", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Load(Definition(c.fileList)), 1u);
        data.m_index[CV_POSE] = c.pose;
        data.LoadExpressions();
        data.m_index[CV_EXPRESSION] = c.expression;
        EXPECT_EQ(Composed(), c.name);
        EXPECT_EQ(data.m_partCount, c.partCount);
    }
    // Ten three-byte fragments fit; fourteen-byte ones would not.
    ASSERT_EQ(Load(Definition(ten)), 1u);
    data.m_lists[CV_EXPRESSION].SetFragment(0, "abcdefghijklmnopq");
    EXPECT_STREQ(data.m_lists[CV_EXPRESSION].At(0)->fragment, "abcdefghijklmn");
    EXPECT_EQ(Composed(), "untouched");
    char small[9] = "x";
    ASSERT_EQ(Load(Definition()), 1u);
    EXPECT_EQ(data.ComposeFileName(small, 4), 0u) << "a01p1e01 does not fit in 4 bytes";
    EXPECT_EQ(data.ComposeFileName(small, 8), 0u) << "nor without room for its end";
    EXPECT_STREQ(small, "x");
    EXPECT_EQ(data.ComposeFileName(small, sizeof small), 1u);
    EXPECT_STREQ(small, "a01p1e01");
}

// A character whose keys are missing gets empty lists, never the former character's
// fragments; stepping wraps and puts the parts back to their first entries.
TEST_F(CharaViewDataTest, CharacterChangeEmptiesTheListsTheCharacterLacks) {
    ASSERT_EQ(Load(Definition("")), 1u);
    data.m_index[CV_COSTUME] = 1;
    data.m_hidden = 1;
    data.m_heldCode = 2;
    data.m_centreNext = 0;
    EXPECT_EQ(data.StepCharacter(1), 1u);
    EXPECT_EQ(data.m_index[CV_CHARACTER], 1);
    EXPECT_EQ(data.m_index[CV_COSTUME], 0);
    EXPECT_EQ(Fragments(CV_COSTUME), std::vector<std::string>{});
    EXPECT_EQ(Fragments(CV_UP), std::vector<std::string>{});
    EXPECT_EQ(Fragments(CV_EXPRESSION), std::vector<std::string>{});
    EXPECT_EQ(Fragments(CV_POSE), (std::vector<std::string>{"q1", "q2"}));
    EXPECT_EQ(Composed(), "untouched") << "no costume: no picture";
    EXPECT_EQ(data.m_hidden, 0u);
    EXPECT_EQ(data.m_heldCode, 0u);
    EXPECT_EQ(data.m_centreNext, 1u);
    // The second pose has expressions of its own.
    EXPECT_EQ(data.StepPose(1), 1u);
    EXPECT_EQ(Fragments(CV_EXPRESSION), std::vector<std::string>{"f01"});
    // Forward from the last character is the first again, with all of her lists.
    EXPECT_EQ(data.StepCharacter(1), 1u);
    EXPECT_EQ(data.m_index[CV_CHARACTER], 0);
    EXPECT_EQ(Fragments(CV_UP), std::vector<std::string>{"u1"});
    EXPECT_EQ(data.StepCharacter(-1), 1u);
    EXPECT_EQ(data.m_index[CV_CHARACTER], 1);
    EXPECT_EQ(data.StepUp(1), 0u) << "an empty list does not step";
    EXPECT_EQ(data.StepCostume(0), 0u);
}

// A pose with fewer expressions brings the expression back into its list.
TEST_F(CharaViewDataTest, PoseStepKeepsTheExpressionInItsList) {
    ASSERT_EQ(Load(Definition()), 1u);
    EXPECT_EQ(data.StepPose(1), 1u);
    EXPECT_EQ(data.m_lists[CV_EXPRESSION].m_count, 5);
    data.m_index[CV_EXPRESSION] = 4;
    EXPECT_EQ(data.StepPose(1), 1u);
    EXPECT_EQ(data.m_index[CV_POSE], 0);
    EXPECT_EQ(data.m_lists[CV_EXPRESSION].m_count, 2);
    EXPECT_EQ(data.m_index[CV_EXPRESSION], 0);
    EXPECT_EQ(data.StepExpression(-1), 1u);
    EXPECT_EQ(data.m_index[CV_EXPRESSION], 1);
}

// Names keep their first 40 bytes and fragments their first 14, never half a character.
TEST(NameListTest, TextsAreCutToTheirFields) {
    NameList list;
    EXPECT_EQ(list.Alloc(0), 0u);
    EXPECT_EQ(list.SetName(0, "x"), 0u);
    EXPECT_EQ(list.Load(2, "", "a,b"), 0u);
    const std::string wide = Sjis("あいうえおかきくけこさしすせそたちつてとな");  // 42 bytes
    const std::string names = std::string(45, 'n') + "," + wide + ",x" + wide;
    ASSERT_EQ(list.Load(4, names.c_str(), "f1,f2,0123456789abcdef"), 1u);
    EXPECT_EQ(std::string(list.At(0)->name), std::string(40, 'n'));
    EXPECT_EQ(std::string(list.At(1)->name), wide.substr(0, 40));
    EXPECT_EQ(std::string(list.At(2)->name), "x" + wide.substr(0, 38));
    EXPECT_STREQ(list.At(2)->fragment, "0123456789abcd");
    EXPECT_STREQ(list.At(3)->name, "") << "a list with fewer names than entries";
    EXPECT_EQ(list.At(4), nullptr);
    EXPECT_EQ(list.SetFragment(4, "x"), 0u);
    EXPECT_EQ(list.SetFragment(-1, "x"), 0u);
}

// The viewer's buttons: a row of three lists at the foot, the command buttons at the top.
const std::string kLayout =
    "[CHARAVIEW]\r\n"
    "BGStat=3,20,540,0,0,200,30,0,0,0,-40,0,40,30,30,170,0,30,0\r\n"
    "CharaStat=2,300,540,0,0,200,30,0,0,0,-40,0,40,30,30,170,0,30,0\r\n"
    "B_Hide=620,20,0,80,60,30\r\n"
    "B_End=700,20,60,80,60,30\r\n"
    "B_MoveX=20,20,0,110,30,30,40,0,30,0\r\n"
    "B_Scale=120,20,0,140,30,30,40,0,30,0\r\n"
    "B_Init=220,20,0,170,30,30\r\n"
    "CharaName=Aoi,Yu\r\n"
    "[BG]\r\n"
    "BG01=bg_a,Garden\r\n"
    "BG02=bg_b,Pond\r\n"
    "BG03=bg_c,Gate\r\n"
    "[CHARA01]\r\n"
    "CharaName=a01\r\n"
    "CharaFileList=CharaName,CharaPose,CharaExpression\r\n"
    "CharaCostume=1\r\n"
    "CharaCostumeName=Uniform\r\n"
    "CharaCostumeList=c1\r\n"
    "CharaPose=3,580,540,0,0,200,30,0,0,0,-40,0,40,30,30,170,0,30,0\r\n"
    "CharaPoseName=Standing,Waving,Sitting\r\n"
    "CharaPoseList=p1,p2,p3\r\n"
    "CharaExpression=1,580,480,0,0,200,30,0,0,0,-40,0,40,30,30,170,0,30,0\r\n"
    "CharaExpressionP01=2\r\n"
    "CharaExpressionNameP01=Smile,Angry\r\n"
    "CharaExpressionListP01=e01,e02\r\n"
    "CharaExpressionP02=2\r\n"
    "CharaExpressionNameP02=Smile,Angry\r\n"
    "CharaExpressionListP02=e01,e02\r\n"
    "CharaExpressionP03=1\r\n"
    "CharaExpressionNameP03=Calm\r\n"
    "CharaExpressionListP03=e01\r\n"
    "[CHARA02]\r\n"
    "CharaName=b01\r\n"
    "CharaFileList=CharaName,CharaExpression\r\n"
    "CharaCostume=1\r\n"
    "CharaCostumeName=Coat\r\n"
    "CharaCostumeList=k1\r\n"
    "CharaExpressionP01=1\r\n"
    "CharaExpressionNameP01=Grin\r\n"
    "CharaExpressionListP01=e01\r\n";

// Arrows of a list key at (x, 540): previous at (x + 15, 515), next at (x + 185, 515).
constexpr int kArrowY = 515;
constexpr int kExpressionArrowY = 455;

constexpr std::uint32_t kRed = 0xFFE02020u, kGreen = 0xFF20C020u, kBlue = 0xFF2040E0u;

class CharaViewScreenTest : public ScreenFixture {
protected:
    // pictures: (name, colour) of the character pictures that exist, 200 x 500.
    void StartGame(const std::string& script,
                   const std::vector<std::pair<std::string, std::uint32_t>>& pictures,
                   bool definition = true) {
        if (definition) Write("script/_charaview.txt", Sjis(kLayout.c_str()));
        for (const auto& p : pictures) WriteGrp("chr/" + p.first + ".grp", 200, 500, p.second);
        WriteGrp("grp/bg_a.grp", 800, 600, 0xFF808080u);
        WriteGrp("grp/bg_b.grp", 800, 600, 0xFF404040u);
        WriteGrp("system/sys_charaview_button.grp", 200, 200);
        Start(script, (kScreenTestSystem + "[END]\r\n").c_str());
    }
    void OpenViewer(const std::vector<std::pair<std::string, std::uint32_t>>& pictures) {
        StartGame("0:0 z\"最初\"\n", pictures);
        Frames(10);
        ASSERT_EQ(CharaViewScreen::Open(*engine), 1u);
        Frames(2);
        ASSERT_EQ(engine->m_pages[EXTRA_PAGE].m_state, PAGE_STATE_CHARA_VIEW);
    }
    CharaViewData& Data() { return engine->m_charaView; }
    std::string Shown() const { return engine->m_pages[EXTRA_PAGE].m_buttonPictures[0]; }
    const GraphicElement& Sprite() const { return engine->m_pages[EXTRA_PAGE].m_sprites[0].m_current; }
    std::uint32_t Pixel(int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
};

// A picture that cannot be found sends pose, expression, costume and up back to their
// first entries one at a time; when none exists at all the refresh still ends.
TEST_F(CharaViewScreenTest, RefreshFallsBackAndEnds) {
    OpenViewer({{"a01p1e01", kRed}});
    CharaViewData& d = Data();
    EXPECT_EQ(Shown(), "a01p1e01");
    EXPECT_FLOAT_EQ(Sprite().m_position[0], 300.0f) << "centred";
    EXPECT_FLOAT_EQ(Sprite().m_position[1], -100.0f);
    EXPECT_EQ(engine->m_pages[EXTRA_PAGE].m_textUsed[0], 1u);
    d.m_index[CV_POSE] = 1;
    d.m_index[CV_EXPRESSION] = 1;
    EXPECT_EQ(CharaViewScreen::Refresh(*engine), 1u);
    EXPECT_EQ(d.m_index[CV_POSE], 0);
    EXPECT_EQ(d.m_index[CV_EXPRESSION], 0);
    EXPECT_EQ(Shown(), "a01p1e01");
    // Yu has no picture at all.
    EXPECT_EQ(d.StepCharacter(1), 1u);
    EXPECT_EQ(CharaViewScreen::Refresh(*engine), 1u);
    EXPECT_EQ(Shown(), "b01e01");
    EXPECT_EQ(CharaViewScreen::PictureExists(*engine), 0u);
    EXPECT_EQ(CharaViewScreen::Refresh(*engine), 1u) << "unchanged: at once";
}

// The pose search skips poses without a picture and ends after one turn when none has one.
TEST_F(CharaViewScreenTest, PoseSearchSkipsMissingPicturesAndEnds) {
    OpenViewer({{"a01p1e01", kRed}, {"a01p3e01", kGreen}});
    CharaViewData& d = Data();
    EXPECT_EQ(CharaViewScreen::HandleButton(*engine, UI_CODE_CV_POSE, 1), 1u);
    EXPECT_EQ(d.m_index[CV_POSE], 2);
    EXPECT_EQ(Shown(), "a01p3e01");
    EXPECT_EQ(CharaViewScreen::HandleButton(*engine, UI_CODE_CV_POSE, 0), 1u);
    EXPECT_EQ(d.m_index[CV_POSE], 0) << "backwards past the second pose";
    // No pose of this character has a picture: the search turns once and stops.
    d.m_lists[CV_CHARACTER].SetFragment(0, "zz");
    EXPECT_EQ(CharaViewScreen::HandleButton(*engine, UI_CODE_CV_POSE, 1), 1u);
    EXPECT_EQ(d.m_index[CV_POSE], 0);
    EXPECT_EQ(Shown(), "zzp1e01");
    // Yu has no poses: nothing to search.
    d.StepCharacter(1);
    EXPECT_EQ(CharaViewScreen::HandleButton(*engine, UI_CODE_CV_POSE, 1), 1u);
    EXPECT_EQ(d.m_index[CV_POSE], 0);
    EXPECT_EQ(CharaViewScreen::HandleButton(*engine, 0x910999, 0), 0u);
}

// Held buttons move by 4 pixels and scale by 0.02 a frame within their limits; the
// frame in which the button is seen up still moves, then the hold ends.
TEST_F(CharaViewScreenTest, HeldMovesAndScalesStayWithinTheirLimits) {
    OpenViewer({{"a01p1e01", kRed}});
    CharaViewData& d = Data();
    GraphicObject& sprite = engine->m_pages[EXTRA_PAGE].m_sprites[0];
    const struct {
        const char* what;
        std::uint32_t code;
        float x, y, scale;  // at the start
        int frames;
        float wantX, wantY, wantScale;
    } cases[] = {
        {"ten frames right", 2, 0, 0, 1.0f, 10, 40, 0, 1.0f},
        {"ten frames up", 11, 0, 0, 1.0f, 10, 0, -40, 1.0f},
        {"right edge at scale 1", 2, 798, 0, 1.0f, 3, 800, 0, 1.0f},
        {"left edge at scale 1", 1, -798, 0, 1.0f, 3, -800, 0, 1.0f},
        {"bottom edge at scale 1", 12, 0, 598, 1.0f, 3, 0, 600, 1.0f},
        // Above scale 1 the limit grows by two thirds of the scaled picture: 200 x 2.
        {"right edge at scale 2", 2, 1060, 0, 2.0f, 3, 800 + 400 * 0.6666667f, 0, 2.0f},
        {"up to 2.0", 22, 0, 0, 1.99f, 1, 0, 0, 2.0f},
        {"down to 0.25", 21, 0, 0, 0.26f, 1, 0, 0, 0.25f},
        {"down from 1", 21, 0, 0, 1.0f, 5, 0, 0, 0.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sprite.SetPosition(c.x, c.y, 0);
        sprite.SetScale(c.scale, c.scale, 1.0f);
        d.m_heldCode = c.code;
        g_input.buttons[MOUSE_LEFT].state = INPUT_HELD;
        for (int i = 0; i < c.frames; ++i) CharaViewScreen::StepView(*engine, 0);
        EXPECT_NEAR(Sprite().m_position[0], c.wantX, 1e-3);
        EXPECT_NEAR(Sprite().m_position[1], c.wantY, 1e-3);
        EXPECT_NEAR(Sprite().m_scale[0], c.wantScale, 1e-5);
        EXPECT_FLOAT_EQ(Sprite().m_scale[1], Sprite().m_scale[0]);
        EXPECT_EQ(d.m_heldCode, c.code);
    }
    sprite.SetPosition(0, 0, 0);
    d.m_heldCode = 2;
    g_input.buttons[MOUSE_LEFT].state = INPUT_UP;
    CharaViewScreen::StepView(*engine, 0);
    CharaViewScreen::StepView(*engine, 0);
    EXPECT_FLOAT_EQ(Sprite().m_position[0], 4.0f);
    EXPECT_EQ(d.m_heldCode, 0u);
    // The initial position: back to scale 1, centred.
    sprite.SetScale(1.5f, 1.5f, 1.0f);
    CharaViewScreen::HandleButton(*engine, UI_CODE_CV_INIT, 0);
    EXPECT_FLOAT_EQ(Sprite().m_scale[0], 1.0f);
    EXPECT_FLOAT_EQ(Sprite().m_position[0], 300.0f);
    EXPECT_FLOAT_EQ(Sprite().m_position[1], -100.0f);
}

// 64:62 on the headless window: the viewer opens over the script, an arrow changes the
// picture, hiding takes the controls away until a click that presses nothing, and the
// end button returns to the script.
TEST_F(CharaViewScreenTest, ScriptOpensTheViewerAndItsEndButtonReturns) {
    StartGame("0:0 z\"最初\"\n64:62\n0:0 z\"戻りました\"\n",
              {{"a01p1e01", kRed}, {"a01p1e02", kGreen}, {"b01e01", kBlue}});
    Engine& e = *engine;
    ASSERT_TRUE(ReachPage("　最初"));
    // The first click uncovers the page, the next one goes on.
    for (int i = 0; i < 3 && e.m_uiSubMode != UI_SUBMODE_EXTRA; ++i) ClickOn();
    Frames(2);
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_EXTRA);
    ASSERT_EQ(e.m_pages[EXTRA_PAGE].m_state, PAGE_STATE_CHARA_VIEW);
    EXPECT_EQ(Pixel(400, 300), kRed);
    EXPECT_EQ(Pixel(100, 300), 0xFF808080u) << "the first background";
    // The expression's next arrow.
    ClickAt(580 + 185, kExpressionArrowY);
    EXPECT_EQ(Shown(), "a01p1e02");
    EXPECT_EQ(Pixel(400, 300), kGreen);
    // The background's next arrow; its second picture is there, the third is not.
    ClickAt(20 + 185, kArrowY);
    EXPECT_EQ(Pixel(100, 300), 0xFF404040u);
    // Hidden, a click on the character's arrow only brings the controls back.
    ClickAt(650, 35);
    EXPECT_EQ(Data().m_hidden, 1u);
    EXPECT_EQ(e.m_pages[EXTRA_PAGE].m_drawButtons, 0u);
    ClickAt(300 + 185, kArrowY);
    EXPECT_EQ(Data().m_hidden, 0u);
    EXPECT_EQ(e.m_pages[EXTRA_PAGE].m_drawButtons, 1u);
    EXPECT_EQ(e.m_pages[EXTRA_PAGE].m_textUsed[0], 1u);
    EXPECT_EQ(Data().m_index[CV_CHARACTER], 0);
    // Now the character's arrow steps to Yu, re-centred.
    ClickAt(300 + 185, kArrowY);
    EXPECT_EQ(Shown(), "b01e01");
    EXPECT_EQ(Pixel(400, 300), kBlue);
    // Held down for ten frames, the move-right button moves the picture 4 pixels in each
    // of them, in the frame of the release and in the frame in which it is seen up.
    const float x = Sprite().m_position[0];
    g_input.mouseX = 75;
    g_input.mouseY = 35;
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
    Frames(10);
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
    Frames(3);
    EXPECT_FLOAT_EQ(Sprite().m_position[0], x + 48);
    EXPECT_EQ(Data().m_heldCode, 0u);
    // The end button closes the viewer and the script goes on.
    ClickAt(730, 35);
    EXPECT_TRUE(ReachPage("　戻りました"));
    EXPECT_EQ(e.m_pages[EXTRA_PAGE].m_state, PAGE_STATE_FREE);
    EXPECT_EQ(e.m_buttonList.m_count, e.m_pages[EXTRA_PAGE].m_savedButtonCount);
}

// Opened over an empty button list (a message window without buttons), the viewer's
// buttons are its list's first ones; they are drawn as well as they work.
TEST_F(CharaViewScreenTest, ButtonsAreDrawnOverAnEmptyList) {
    OpenViewer({{"a01p1e01", kRed}});
    Engine& e = *engine;
    const SystemScreen& p = e.m_pages[EXTRA_PAGE];
    ASSERT_EQ(p.m_savedButtonCount, 0u) << "the window has no buttons";
    ASSERT_EQ(p.m_secondRange.first, 0u);
    ASSERT_GT(p.m_secondRange.end, 0u);
    Frame();
    EXPECT_EQ(Pixel(650, 35), 0xFF304060u) << "the hide button";
    EXPECT_EQ(Pixel(20 + 15 + 5, kArrowY), 0xFF304060u) << "the background's previous arrow";
    EXPECT_EQ(Pixel(560, 35), 0xFF808080u) << "the background between them";
    // Hidden, they are not drawn; a click brings them back.
    ClickAt(650, 35);
    Frame();
    EXPECT_EQ(Pixel(650, 35), 0xFF808080u);
    ClickAt(450, 300);
    Frame();
    EXPECT_EQ(Pixel(650, 35), 0xFF304060u);
}

// Without its definition the viewer does not open and the script goes on at once.
TEST_F(CharaViewScreenTest, MissingDefinitionLetsTheScriptGoOn) {
    StartGame("64:62\n0:0 z\"次のページ\"\n", {}, false);
    EXPECT_TRUE(ReachPage("　次のページ", 20));
    EXPECT_EQ(engine->m_pages[EXTRA_PAGE].m_state, PAGE_STATE_FREE);
}

}  // namespace
