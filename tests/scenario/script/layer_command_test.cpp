// Delayed layer commands: the stored record, applying one (animated only while
// character 0 is shown, whichever character it names), and the two queues firing on
// their clocks, on a voice and on a click while the script waits at a message.
#include "scenario/script/layer_command.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/debug.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/script_program.h"
#include "tests/scenario/scene/scene_fixture.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

using testing_support::SceneFixture;

// The record's 142 bytes in their stored order.
TEST(LayerCommandRecord, StoredFormAndReset) {
    LayerCommand c;
    EXPECT_STREQ(c.picture, "-");
    EXPECT_STREQ(c.face, "-");
    EXPECT_EQ(c.scale[2], 1.0f);
    EXPECT_EQ(c.alpha, 1.0f);
    EXPECT_EQ(c.fireOnClick, 1u);
    c.character = 0x01020304;
    std::snprintf(c.picture, sizeof c.picture, "ch_a");
    c.position[1] = 2.5f;
    c.durationMs = 700;
    c.selector = LAYER_COMMAND_QUEUE_B;
    c.delayMs = 0x0A0B0C0D;
    c.fireOnClick = 0;
    std::uint8_t bytes[kLayerCommandSize] = {};
    c.Write(bytes);
    EXPECT_EQ(bytes[2], 0x04);
    EXPECT_EQ(bytes[5], 0x01);
    EXPECT_EQ(bytes[6], 'c');
    EXPECT_EQ(bytes[48 + 3], 0x40);  // 2.5f = 0x40200000
    EXPECT_EQ(bytes[96], 700 & 0xFF);
    EXPECT_EQ(bytes[100], '-');
    EXPECT_EQ(bytes[133], 0x02);
    EXPECT_EQ(bytes[134], 0x0D);
    EXPECT_EQ(bytes[138], 0);
    const LayerCommand back = LayerCommand::Read(bytes);
    EXPECT_STREQ(back.picture, "ch_a");
    EXPECT_EQ(back.position[1], 2.5f);
    EXPECT_EQ(back.delayMs, 0x0A0B0C0Du);
    // Names that fill their field end inside it.
    std::memset(bytes + 6, 'x', 32);
    EXPECT_EQ(std::strlen(LayerCommand::Read(bytes).picture), 31u);
    c.Reset();
    EXPECT_EQ(c.character, 0u);
    EXPECT_STREQ(c.picture, "-");
}

class LayerCommandApplyTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        StartEngine();
        engine->m_frameTime = 1000;
    }
    void Show(int k, float x) {
        ASSERT_EQ(SceneLayer::SetObjectImage(*engine, "wh", 0, 5 + k, 0, RES_CHARACTER, 0, 0, 1, 0), 1u);
        SceneLayer::SetObjectPosition(*engine, 0, 5 + k, 0, x, 0, 0, 1);
    }
    // Moves character k to (30, 40) over 500 ms; the record's scale is 2 with its flag off.
    LayerCommand MoveTo(std::uint32_t k) {
        LayerCommand c;
        c.character = k;
        std::snprintf(c.picture, sizeof c.picture, "bu");
        c.positionFlag = 1;
        c.position[0] = 30;
        c.position[1] = 40;
        c.scale[0] = c.scale[1] = 2.0f;
        c.durationMs = 500;
        return c;
    }
    ImageSet& Group(int k) { return engine->m_layers[0].m_groups[5 + k]; }
};

TEST_F(LayerCommandApplyTest, AnimatedWhileCharacterZeroIsShown) {
    Show(0, 5);
    EXPECT_EQ(LayerCommand::Apply(*engine, 0, MoveTo(0), 0), 1u);
    const GraphicObject& o = Group(0).m_front[0];
    EXPECT_EQ(Group(0).Visible(0), 1u);
    EXPECT_EQ(o.m_current.m_position[0], 5.0f) << "the key starts from where it stands";
    ASSERT_EQ(o.m_keyCount, 1);
    EXPECT_EQ(o.m_keys[0].m_duration, 500u);
    EXPECT_EQ(o.m_keys[0].m_position[0], 30.0f);
    EXPECT_EQ(o.m_keys[0].m_scale[0], 1.0f) << "no scale without its flag";
    EXPECT_STREQ(engine->m_layers[0].m_entries[5][0].name, "bu");
    // Group(0).Update runs the key on the frame time.
    Group(0).Update(1250, 0);
    EXPECT_NEAR(o.m_current.m_position[0], 17.5f, 0.5f);
    Group(0).Update(1600, 0);
    EXPECT_EQ(o.m_current.m_position[0], 30.0f);

    // Instant: placed at once with every value of the record.
    EXPECT_EQ(LayerCommand::Apply(*engine, 0, MoveTo(0), 1), 1u);
    EXPECT_EQ(o.m_keyCount, 0);
    EXPECT_EQ(o.m_current.m_position[1], 40.0f);
    EXPECT_EQ(o.m_current.m_scale[0], 2.0f);
}

// Only character 0's visibility chooses the path, whatever the command's character.
TEST_F(LayerCommandApplyTest, CharacterZeroDecidesThePath) {
    // Character 0 hidden: character 3, shown, is placed at once with the record's scale.
    Show(3, 5);
    LayerCommand::Apply(*engine, 0, MoveTo(3), 0);
    EXPECT_EQ(Group(3).m_front[0].m_keyCount, 0);
    EXPECT_EQ(Group(3).m_front[0].m_current.m_position[0], 30.0f);
    EXPECT_EQ(Group(3).m_front[0].m_current.m_scale[0], 2.0f);
    // A hidden character is placed at once and shown.
    LayerCommand::Apply(*engine, 0, MoveTo(4), 0);
    EXPECT_EQ(Group(4).Visible(0), 1u);
    EXPECT_EQ(Group(4).m_front[0].m_current.m_position[1], 40.0f);
    // Character 0 shown: the hidden character 5 takes the animated path and stays hidden.
    Show(0, 0);
    LayerCommand::Apply(*engine, 0, MoveTo(5), 0);
    EXPECT_EQ(Group(5).Visible(0), 0u);
    EXPECT_STREQ(engine->m_layers[0].m_entries[10][0].name, "bu");
}

// A character above 9 touches no group; the face still changes, and "-" keeps it.
TEST_F(LayerCommandApplyTest, FaceAndCharactersOutsideTheGroups) {
    LayerCommand c = MoveTo(12);
    std::snprintf(c.face, sizeof c.face, "rd");
    EXPECT_EQ(LayerCommand::Apply(*engine, 0, c, 1), 1u);
    for (int g = 0; g < kSceneGroups; ++g) EXPECT_EQ(engine->m_layers[0].m_groups[g].Visible(0), 0u) << g;
    const Texture& face = engine->m_graphics.m_imageSlots[FACE_SLOT];
    ASSERT_NE(face.Gpu(), nullptr);
    const plat::GpuTexture* before = face.Gpu();
    std::snprintf(c.face, sizeof c.face, "-");
    LayerCommand::Apply(*engine, 0, c, 1);
    EXPECT_EQ(face.Gpu(), before);
}

// Faces load by their whole name, up to the 31 bytes of a layer command's field. A face
// that cannot be kept where it is held (a layer command's without its end, one picked
// from the voice or named by the script past the 19 bytes a message keeps) is no face,
// named on stderr, and never the picture whose name is its cut start.
TEST_F(LayerCommandApplyTest, FaceNamesLoadWholeOrNotAtAll) {
    const char kWhole23[] = "fhero_smile_close_up_01";
    const char kFull32[] = "fhero_smile_close_up_01_and_more";
    ASSERT_EQ(std::strlen(kWhole23), 23u);
    ASSERT_EQ(std::strlen(kFull32), 32u);
    // Each picture's width tells which one the face slot holds.
    WriteTga(std::string("chr/") + kWhole23 + ".tga", testing_support::SolidPicture(23, 2, 0xFFFFFFFF));
    WriteTga("chr/fhero_smile_close_u.tga", testing_support::SolidPicture(19, 2, 0xFFFFFFFF));
    WriteTga("chr/fhero_smile_close_up_01_and_mor.tga", testing_support::SolidPicture(31, 2, 0xFFFFFFFF));
    WriteTga("chr/hero_smile_close_up.tga", testing_support::SolidPicture(40, 40, 0xFFFFFFFF));
    Engine& e = *engine;
    const Texture& face = e.m_graphics.m_imageSlots[FACE_SLOT];
    std::string debug;
    plat::SetDebugRecord(&debug);

    // A layer command's face, as it stands in the payload.
    const auto layerFace = [&](const char* name, std::size_t bytes) {
        LayerCommand c = MoveTo(12);
        std::uint8_t record[kLayerCommandSize] = {};
        c.Write(record);
        std::memset(record + 100, 0, 32);
        std::memcpy(record + 100, name, bytes);
        LayerCommand::Apply(e, 0, LayerCommand::Read(record), 1);
    };
    layerFace(kWhole23, sizeof kWhole23);
    EXPECT_EQ(face.m_imageWidth, 23u) << "loaded by its whole name";
    EXPECT_EQ(debug.find("fhero"), std::string::npos);

    layerFace(kFull32, 32);
    EXPECT_EQ(face.Gpu(), nullptr) << "32 bytes without an end: no face";
    EXPECT_NE(debug.find(kFull32), std::string::npos);

    // Picked from the voice: "f" and the picture's 19 bytes make 20.
    MessageTextBox& tb = e.m_textBox;
    ASSERT_EQ(SceneLayer::SetObjectImage(e, "hero_smile_close_up", 0, 5, 0, RES_CHARACTER, 0, 0, 1, 0), 1u);
    tb.m_faceCompareLength = 4;
    layerFace(kWhole23, sizeof kWhole23);
    debug.clear();
    EXPECT_EQ(MessageWindow::PickFaceForSpeaker(e, "hero_001"), 0u);
    MessageWindow::SetFaceImage(e, tb.m_page.m_face, sizeof tb.m_page.m_face, kWhole23);
    EXPECT_STREQ(tb.m_page.m_face, "");
    EXPECT_EQ(face.Gpu(), nullptr);
    EXPECT_NE(debug.find("fhero_smile_close_up"), std::string::npos);

    // Named by the script for the next message.
    layerFace(kWhole23, sizeof kWhole23);
    debug.clear();
    EXPECT_EQ(MessageWindow::SetPendingFace(e, "fhero_smile_close_up"), 0u);
    MessageWindow::PickFaceForSpeaker(e, "hero_001");
    MessageWindow::SetFaceImage(e, tb.m_page.m_face, sizeof tb.m_page.m_face, kWhole23);
    EXPECT_STREQ(tb.m_page.m_face, "") << "the pending face wins, and it is none";
    EXPECT_EQ(face.Gpu(), nullptr);
    EXPECT_NE(debug.find("fhero_smile_close_up"), std::string::npos);
    plat::SetDebugRecord(nullptr);
}

class LayerCommandQueueTest : public testing_support::ScriptRunFixture {
protected:
    void Start(const std::string& source) {
        ScriptRunFixture::Start(source, testing_support::kSpeakerSystem.c_str());
    }
    // 32:250 putting character 1 at (11, 12) at once, on a queue.
    static std::string Queued(const char* selector, std::uint32_t delay, std::uint32_t fireOnClick) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "32:250 u16 0 u32 1 z\"rd\" @40 u32 1 f32 11 12 0 @76 f32 1 1 1 @92 f32 1 u32 0 z\"-\" "
                      "@132 u16 %s u32 %u u32 %u\n",
                      selector, delay, fireOnClick);
        return line;
    }
    bool Fired() {
        const ImageSet& set = engine->m_layers[0].m_groups[6];
        return set.Visible(0) && set.m_front[0].m_current.m_position[0] == 11.0f;
    }
};

TEST_F(LayerCommandQueueTest, QueueAFiresInTheFirstFrameAfterItsDelay) {
    Start(Queued("0x100", 500, 1) + "0:0 z\"一\"\n0:0 z\"二\"\n");
    Frame();
    ASSERT_EQ(engine->m_uiSubMode, 0x100);
    ASSERT_EQ(engine->m_script.m_countA, 1);
    EXPECT_EQ(engine->m_script.m_clockA.startTime, engine->m_frameTime);
    Frame(460);
    EXPECT_FALSE(Fired());
    Frame(40);
    EXPECT_FALSE(Fired()) << "500 ms is not past the delay";
    Frame(40);
    EXPECT_TRUE(Fired());
    EXPECT_EQ(engine->m_script.m_queueA[0].pending, 0u);
}

TEST_F(LayerCommandQueueTest, AClickFiresAtOnce) {
    Start(Queued("0x100", 5000, 1) + "0:0 z\"一\"\n");
    Frame();
    Click();
    EXPECT_TRUE(Fired());
}

TEST_F(LayerCommandQueueTest, FireOnClickZeroIgnoresClicks) {
    Start(Queued("0x100", 500, 0) + "0:0 z\"一\"\n");
    Frame();
    Click();
    EXPECT_FALSE(Fired());
    Frame(400);
    EXPECT_TRUE(Fired()) << "it still fires on its delay";
}

TEST_F(LayerCommandQueueTest, AResumeDropsTheCommandsNotFired) {
    Start(Queued("0x100", 5000, 0) + "0:0 z\"一\"\n0:0 z\"二\"\n");
    Frame();
    Frame(1000);
    Click();
    Click();
    Frame();
    ASSERT_EQ(std::string(engine->m_textBox.m_page.m_text[0]), testing_support::Sjis("　二"));
    EXPECT_EQ(engine->m_script.m_countA, 0);
    Frame(6000);
    EXPECT_FALSE(Fired());
}

// Queue B counts from the start of a voice; without one only a click fires it.
TEST_F(LayerCommandQueueTest, QueueBFollowsTheVoice) {
    WriteTone("voice/AK0001.wav", 1.0);
    Start(Queued("0x200", 100, 1) + "0:1 z\"声,AK0001\"\n");
    Frame();
    ASSERT_EQ(engine->m_script.m_clockB.started, 1u);
    Frame(80);
    EXPECT_FALSE(Fired());
    Frame(40);
    EXPECT_TRUE(Fired());
}

TEST_F(LayerCommandQueueTest, QueueBWithoutAVoiceFiresOnlyOnAClick) {
    Start(Queued("0x200", 100, 1) + "0:0 z\"声なし\"\n");
    Frame();
    Frame(3000);
    EXPECT_FALSE(Fired());
    Click();
    EXPECT_TRUE(Fired());
}

}  // namespace
