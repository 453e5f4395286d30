#include "scenario/audio/sound_channel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SoundChannelTest, PercentsAndAttenuations) {
    struct Case {
        std::int32_t percent;
        std::int32_t volume;
        std::int32_t back;  // GetVolumePercent of that volume
    } cases[] = {
        {0, -10000, 0}, {1, -4950, 1}, {50, -2500, 50}, {80, -1000, 80}, {100, 0, 100}, {150, 2500, 150},
    };
    for (const Case& c : cases) {
        SoundChannel ch;
        VolumeSlot slot;
        ch.SetVolumePercent(c.percent);
        slot.SetVolumePercent(c.percent);
        EXPECT_EQ(ch.storedVolume, c.volume) << c.percent;
        EXPECT_EQ(slot.attenuation, c.volume) << c.percent;
        EXPECT_EQ(ch.GetVolumePercent(), c.back) << c.percent;
        EXPECT_EQ(slot.GetVolumePercent(), c.back) << c.percent;
    }
    // Truncated toward zero on the way back.
    SoundChannel ch;
    ch.storedVolume = -4999;
    EXPECT_EQ(ch.GetVolumePercent(), 0);
    ch.storedVolume = -5049;
    EXPECT_EQ(ch.GetVolumePercent(), 0);
}

TEST(SoundChannelTest, FadesRunFromSilenceAndBackOnTheGivenTime) {
    SoundChannel ch;
    ch.SetMode(SOUND_MODE_ONESHOT);
    ch.fade = SOUND_FADE_IN_REQUESTED;
    ch.fadeLength = 1000;
    // The first step starts the fade at its own time.
    EXPECT_EQ(ch.Step(7000), SOUND_STEP_PLAYING + SOUND_STEP_VOLUME);
    EXPECT_EQ(ch.fade, SOUND_FADE_IN);
    EXPECT_EQ(ch.fadeStart, 7000u);
    EXPECT_EQ(ch.currentVolume, -10000);
    ch.Step(7500);
    EXPECT_EQ(ch.currentVolume, -5000);
    ch.Step(7999);
    EXPECT_EQ(ch.fade, SOUND_FADE_IN);
    ch.Step(8001);
    EXPECT_EQ(ch.fade, SOUND_FADE_NONE);
    EXPECT_EQ(ch.currentVolume, 0);
    EXPECT_EQ(ch.Step(8100), SOUND_STEP_PLAYING) << "no fade, no new volume";

    // Fading out a stored -2000: halfway is -6000; the sound stays at -10000 after.
    ch.storedVolume = -2000;
    ch.fade = SOUND_FADE_OUT_REQUESTED;
    ch.fadeLength = 400;
    ch.Step(100);
    ch.Step(300);
    EXPECT_EQ(ch.currentVolume, -6000);
    ch.Step(501);
    EXPECT_EQ(ch.currentVolume, -10000);
    EXPECT_EQ(ch.fade, SOUND_FADE_NONE);
    EXPECT_EQ(ch.mode, SOUND_MODE_ONESHOT);

    // A fade of no length is over in its first step, without a division by zero.
    ch.fade = SOUND_FADE_OUT_REQUESTED;
    ch.fadeLength = 0;
    EXPECT_EQ(ch.Step(600), SOUND_STEP_PLAYING + SOUND_STEP_VOLUME);
    EXPECT_EQ(ch.currentVolume, -10000);
    EXPECT_EQ(ch.fade, SOUND_FADE_NONE);
}

TEST(SoundChannelTest, StepResultsAndResets) {
    SoundChannel ch;
    EXPECT_EQ(ch.enable, 1u);
    EXPECT_EQ(ch.Step(0), SOUND_STEP_IDLE);
    ch.SetMode(SOUND_MODE_RANDOM);
    EXPECT_EQ(ch.Step(0), SOUND_STEP_RANDOM);
    ch.SetMode(SOUND_MODE_MUSIC);
    EXPECT_EQ(ch.Step(0), SOUND_STEP_PLAYING);

    ch.SetStored(1, -300, -200, 22050);
    ch.SetRandomSet("a", "b", "c", 3);
    ch.SetName("b");
    ch.played[1] = 1;
    ch.fade = SOUND_FADE_IN;
    ch.Reset(0);
    EXPECT_STREQ(ch.name, "");
    EXPECT_EQ(ch.mode, SOUND_MODE_IDLE);
    EXPECT_EQ(ch.fade, SOUND_FADE_NONE);
    EXPECT_EQ(ch.currentVolume, -300);
    EXPECT_EQ(ch.currentPan, -200);
    EXPECT_EQ(ch.currentFrequency, 22050u);
    EXPECT_EQ(ch.nameCount, 3) << "the random set survives Reset (0)";
    EXPECT_EQ(ch.played[1], 1u);
    EXPECT_STREQ(ch.SetEntry(2), "c");
    EXPECT_EQ(ch.SetEntry(3), nullptr);
    EXPECT_EQ(ch.SetEntry(-1), nullptr);
    ch.Reset(1);
    EXPECT_EQ(ch.nameCount, 0);
    EXPECT_EQ(ch.played[1], 0u);
    EXPECT_EQ(ch.SetEntry(0), nullptr);
    // A count from a save file past the five entries reaches no further.
    ch.nameCount = 40;
    EXPECT_NE(ch.SetEntry(4), nullptr);
    EXPECT_EQ(ch.SetEntry(5), nullptr);

    // A name that does not fit is not cut into another one.
    ch.SetName(std::string(32, 'n').c_str());
    EXPECT_STREQ(ch.name, "");
    ch.SetName(std::string(31, 'n').c_str());
    EXPECT_EQ(std::string(ch.name), std::string(31, 'n'));
}

}  // namespace
