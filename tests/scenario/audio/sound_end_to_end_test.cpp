// Sound end to end: the Engine runs an assembled start script headless; music fades in
// under the scene on the test clock, an effect plays, and a page's voice starts on the
// null audio device and ends with the click that completes the page.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

using testing_support::Sjis;

class EngineSoundEndToEndTest : public testing_support::ScriptRunFixture {
protected:
    void Start(const std::string& source) {
        ScriptRunFixture::Start(source, testing_support::kSpeakerSystem.c_str());
    }
    SoundBuffer& Buffer(int i) { return engine->m_sound.m_buffers[i]; }
    bool Playing(SoundBuffer& b) { return b.m_buffer && audio.Device()->IsPlaying(b.m_buffer); }
};

TEST_F(EngineSoundEndToEndTest, MusicUnderTheSceneAndAVoiceThatEndsWithTheClick) {
    WriteTone("mus/bgm01.wav", 3.0);
    WriteTone("se/se01.wav", 0.5);
    WriteTone("voice/AK0001.wav", 2.0);
    Start(
        "48:0 u16 1000 u16 100 z\"bgm01\"\n"
        "48:200 u16 0 u16 9999 z\"se01\"\n"
        "0:1 z\"声のあるページ,AK0001\"\n"
        "0:0 z\"声のないページ\"\n"
        "0:1 z\"見つからない声,AK0002\"\n");
    const MessageTextBox& tb = engine->m_textBox;
    SoundBuffer& stream = engine->m_sound.m_stream.m_buffer;
    Frame();
    ASSERT_EQ(engine->m_uiSubMode, 0x100);
    EXPECT_TRUE(Playing(stream));
    EXPECT_EQ(stream.m_appliedVolume, -10000) << "the fade starts from silence";
    EXPECT_TRUE(Playing(Buffer(1)));
    EXPECT_EQ(Buffer(1).m_appliedVolume, 0);
    // The page's voice plays on buffer 0, and the voice button may show.
    EXPECT_TRUE(Playing(Buffer(0)));
    EXPECT_EQ(tb.m_voicePresent, 1u);
    EXPECT_STREQ(engine->m_channels[SOUND_CH_VOICE].name, "AK0001");
    audio.AdvanceMs(30);
    std::uint32_t play = 0, write = 0;
    ASSERT_EQ(audio.Device()->GetPosition(Buffer(0).m_buffer, &play, &write), plat::AudioResult::kOk);
    EXPECT_GT(play, 0u);

    // Halfway through the fade on the test clock.
    for (int i = 0; i < 10; ++i) Frame(50);
    EXPECT_EQ(stream.m_appliedVolume, -5000);
    for (int i = 0; i < 11; ++i) Frame(50);
    EXPECT_EQ(stream.m_appliedVolume, 0);
    EXPECT_EQ(engine->m_channels[SOUND_CH_BGM].fade, SOUND_FADE_NONE);

    // With the voice cut on, the click that completes the page ends the voice.
    EXPECT_TRUE(Playing(Buffer(0)));
    Click();
    EXPECT_TRUE(tb.PageComplete());
    EXPECT_EQ(Buffer(0).m_buffer, nullptr);
    Click();
    Frame();
    EXPECT_EQ(std::string(tb.m_page.m_text[0]), Sjis("　声のないページ"));
    EXPECT_EQ(tb.m_voicePresent, 0u);
    // A voice that cannot be found drops from its page.
    Click();
    Click();
    Frame();
    EXPECT_EQ(std::string(tb.m_page.m_text[0]), Sjis("　見つからない声"));
    EXPECT_STREQ(tb.m_page.m_voice, "");
    EXPECT_EQ(tb.m_voicePresent, 0u);
    EXPECT_TRUE(Playing(stream)) << "the music goes on under the scene";
}

}  // namespace
