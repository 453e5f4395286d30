// The Engine's sound rules on the null audio device: what each play operation starts, at
// which volume, the music's refusals, the effect categories, ducking and random sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"
#include "scenario/script/system_defaults.h"
#include "tests/engine/game_folder_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace {

using testing_support::Sjis;

// Runs a real Engine over a temporary game folder of short tones and reads back the volume and
// play state that each call leaves on the null device. Channel 0 is the music and uses the stream
// buffer; channel c from 1 to 5 uses buffer c - 1. Play calls act at once, while fades, ducking
// and the next sound of a random set need Update. Engine time and device time move separately:
// Update sets the first, audio.AdvanceMs plays the second, so a sound ends just when the device
// has been advanced past its length.
class SoundRulesTest : public testing_support::GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        // The speaker keys set the voice factors: AK speaks at 50 %, MI at 0 %, and ZZ is absent
        // on purpose so that its voice matches no key.
        Write(
            "script/_system.txt",
            "[GAMESYSTEM]\r\n[CHARACTER]\r\nCHR_MAX=2\r\nCHR_PARAM_01=Aki,AK,50\r\nCHR_PARAM_02=Mio,MI,0\r\n"
            "[SYSTEM]\r\nSYS_DEF_SOUND_VOLUME=80,70\r\n[END]\r\n");
        WriteTone("mus/bgm01.wav", 0.5);
        // There is no bgm02.wav, so this name can be found just by the engine's second file
        // pattern.
        WriteTone("mus/bgm02.snd", 0.5);
        WriteTone("voice/AK0001.wav", 0.1);
        WriteTone("voice/MI0001.wav", 0.1);
        WriteTone("voice/ZZ0001.wav", 0.1);
        WriteTone("sse/sse_990.wav", 0.1);
        // These last 0.1 s, which RandomRun's steps of 150 ms depend on.
        for (const char* se : {"se01", "se02", "se03", "SEH_K01"})
            WriteTone(std::string("se/") + se + ".wav", 0.1);
        engine = std::make_unique<Engine>();
        // The device must be ready before the music channel is set up; if this fails, GoogleTest
        // skips the test body.
        ASSERT_EQ(engine->m_sound.Init(plat::kNoWindow, 0), 1);
        engine->InitBgmChannel(0);
    }
    void TearDown() override {
        // The engine is destroyed first, so what it releases is gone before the base takes
        // anything down.
        engine.reset();
        GameFolderFixture::TearDown();
    }
    // Indexed by buffer, not by channel: Buffer(0) belongs to the voice, channel 1, and Buffer(2)
    // to channel 3.
    SoundBuffer& Buffer(int i) { return engine->m_sound.m_buffers[i]; }
    SoundBuffer& Stream() { return engine->m_sound.m_stream.m_buffer; }
    // A stopped or unloaded channel may hold no buffer, so the pointer is tested before the device
    // is asked.
    bool Playing(SoundBuffer& b) { return b.m_buffer && audio.Device()->IsPlaying(b.m_buffer); }
    SoundChannel& Channel(int i) { return engine->m_channels[i]; }
    // Sets the absolute frame time in milliseconds and runs one sound update; it does not advance
    // the playing sounds.
    void Update(std::uint32_t now) {
        engine->m_frameTime = now;
        engine->UpdateSound();
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(SoundRulesTest, PlayVolumesFollowThePercentRules) {
    struct Case {
        int channel;  // 0 music, else PlaySound's channel
        std::int32_t stored;
        // 9999 stands for no percentage given: the stored volume is used as it is.
        std::int32_t percent;
        // Music follows (stored + 5000) x percent / 100 - 5000: stored -1000 at 50 % gives 4000 x
        // 0.5 - 5000 = -3000. For an effect, 80 % gives 80 x 80 / 2 - 5000 = -1800.
        std::int32_t volume;
    } cases[] = {
        // Music is relative to the stored volume.
        {0, -1000, 50, -3000},
        {0, -1000, 100, -1000},
        {0, -1000, 9999, -1000},
        {0, -1000, 0, -5000},
        {0, 0, 50, -2500},
        // Effects are absolute: p x p / 2 - 5000, whatever is stored.
        {2, -1000, 50, -3750},
        {2, -2000, 50, -3750},
        {2, -1000, 9999, -1000},
        {2, -1000, 0, -5000},
        {2, -1000, 100, 0},
        {5, -700, 10, -4950},
        {1, -1000, 80, -1800},
    };
    for (const Case& c : cases) {
        Channel(c.channel).storedVolume = c.stored;
        if (c.channel == 0) {
            // The same piece is refused while its name is still on the channel, so each music row
            // has to stop it first.
            engine->StopBgm();
            ASSERT_EQ(engine->PlayBgm("bgm01", 0, c.percent), 1u);
            EXPECT_EQ(Stream().m_appliedVolume, c.volume) << c.percent;
            EXPECT_TRUE(Playing(Stream()));
        } else {
            // AK0001 through PlaySound does not get the speaker's 50 %: the row for channel 1
            // expects -1800, the plain effect formula.
            const char* name = c.channel == 5 ? "sse_990" : c.channel == 1 ? "AK0001" : "se01";
            ASSERT_EQ(engine->PlaySound(c.channel, name, 0, c.percent, SOUND_MODE_ONESHOT, 0), 1u) << name;
            SoundBuffer& b = Buffer(c.channel - 1);
            EXPECT_EQ(b.m_appliedVolume, c.volume) << c.channel << " " << c.percent;
            EXPECT_TRUE(Playing(b));
        }
    }
}

TEST_F(SoundRulesTest, VoicesTakeTheSpeakersFactorAndStartTheVoiceClock) {
    SoundChannel& v = Channel(SOUND_CH_VOICE);
    v.storedVolume = -1000;
    // A distinct time, so that the start time checked below can have come from nowhere but this
    // clock.
    clock.SetMs(4321);
    // AK speaks at 50 %: (stored + 5000) x 0.5 - 5000.
    ASSERT_EQ(engine->PlayVoice("AK0001", 0, 0), 1u);
    EXPECT_EQ(Buffer(0).m_appliedVolume, -3000);
    EXPECT_TRUE(Playing(Buffer(0)));
    EXPECT_STREQ(v.name, "AK0001");
    EXPECT_EQ(v.mode, SOUND_MODE_ONESHOT);
    EXPECT_EQ(engine->m_script.m_clockB.started, 1u);
    EXPECT_EQ(engine->m_script.m_clockB.startTime, 4321u);
    // No key matches: factor 1.
    ASSERT_EQ(engine->PlayVoice("ZZ0001", 0, 0), 1u);
    EXPECT_EQ(Buffer(0).m_appliedVolume, -1000);

    // A speaker at 0 %: loaded, not played, and still reported started.
    engine->StopVoiceNow();
    EXPECT_EQ(Buffer(0).m_buffer, nullptr);
    // Cleared by hand, so the check below shows that a voice loaded but not played leaves the
    // clock unstarted.
    engine->m_script.m_clockB.started = 0;
    EXPECT_EQ(engine->PlayVoice("MI0001", 0, 0), 1u);
    EXPECT_NE(Buffer(0).m_buffer, nullptr);
    EXPECT_FALSE(Playing(Buffer(0)));
    EXPECT_EQ(engine->m_script.m_clockB.started, 0u);
    // A system sound skips the speaker and the voice switch.
    v.enable = 0;
    // The second argument marks a system sound. It plays at the stored -1000 although the voice
    // channel is switched off.
    EXPECT_EQ(engine->PlayVoice("sse_990", 1, 0), 1u);
    EXPECT_TRUE(Playing(Buffer(0)));
    EXPECT_EQ(Buffer(0).m_appliedVolume, -1000);
    v.enable = 1;

    // Skip mode names the voice and plays nothing.
    engine->StopVoiceNow();
    engine->m_textBox.m_skipMode = 1;
    EXPECT_EQ(engine->PlayVoice("AK0001", 0, 0), 1u);
    EXPECT_STREQ(v.name, "AK0001");
    EXPECT_EQ(Buffer(0).m_buffer, nullptr);
    engine->m_textBox.m_skipMode = 0;

    // Not found, or a name too long for the channel: nothing changes.
    EXPECT_EQ(engine->PlayVoice("XX9999", 0, 0), 0u);
    // A name of 46 characters, refused as a whole and not cut to fit: the channel keeps the name
    // it had.
    EXPECT_EQ(engine->PlayVoice((std::string("AK0001") + std::string(40, '0')).c_str(), 0, 0), 0u);
    EXPECT_STREQ(v.name, "AK0001");
}

TEST_F(SoundRulesTest, TheSameMusicIsRefusedUntilStopped) {
    ASSERT_EQ(engine->PlayBgm("bgm01", 0, 100), 1u);
    EXPECT_EQ(Channel(0).mode, SOUND_MODE_MUSIC);
    // Refusal returns 0 and leaves the piece playing; it is not started over.
    EXPECT_EQ(engine->PlayBgm("bgm01", 0, 100), 0u);
    EXPECT_TRUE(Playing(Stream()));
    // Another piece replaces it; raw music opens through the second pattern.
    ASSERT_EQ(engine->PlayBgm("bgm02", 0, 100), 1u);
    EXPECT_EQ(engine->m_sound.m_stream.m_kind, 2);
    // Stopping clears the channel's name, and that is what lets the same piece start again below.
    EXPECT_EQ(engine->StopBgm(), 1u);
    EXPECT_FALSE(Playing(Stream()));
    EXPECT_STREQ(Channel(0).name, "");
    EXPECT_EQ(engine->PlayBgm("bgm02", 0, 100), 1u);
    EXPECT_EQ(engine->PlayBgm("missing", 0, 100), 0u);
    // A piece that is not found leaves the current one named on the channel.
    EXPECT_STREQ(Channel(0).name, "bgm02");
}

TEST_F(SoundRulesTest, MusicThatFailedToOpenCanBeTriedAgain) {
    Write("mus/broken.wav", "RIFF but nothing more of a header");
    EXPECT_EQ(engine->PlayBgm("broken", 0, 100), 0u);
    // The failed name must not stay on the channel, or the second try would be refused as the
    // music already playing.
    EXPECT_STREQ(Channel(0).name, "");
    EXPECT_EQ(Channel(0).mode, SOUND_MODE_IDLE);
    WriteTone("mus/broken.wav", 0.2);
    EXPECT_EQ(engine->PlayBgm("broken", 0, 100), 1u);
    EXPECT_TRUE(Playing(Stream()));
}

TEST_F(SoundRulesTest, MusicFadesInFromSilenceAndAZeroFadeOutSilencesAtOnce) {
    Channel(0).SetVolumePercent(100);
    ASSERT_EQ(engine->PlayBgm("bgm01", 1000, 100), 1u);
    EXPECT_EQ(Stream().m_appliedVolume, -5000);
    // The first update fixes the start of the fade, so no time has passed yet and the volume is at
    // silence.
    Update(2000);
    EXPECT_EQ(Stream().m_appliedVolume, -10000);
    // Half of the 1000 ms gives -10000 + 10000 x 0.5 = -5000, on the way to the stored volume of
    // 0.
    Update(2500);
    EXPECT_EQ(Stream().m_appliedVolume, -5000);
    Update(3001);
    EXPECT_EQ(Stream().m_appliedVolume, 0);
    EXPECT_EQ(engine->FadeOutBgm(0), 1u);
    Update(3040);
    EXPECT_EQ(Stream().m_appliedVolume, -10000);
    EXPECT_EQ(Channel(0).fade, SOUND_FADE_NONE);
    EXPECT_TRUE(Playing(Stream())) << "a faded-out piece goes on silently";
    EXPECT_EQ(Channel(0).mode, SOUND_MODE_MUSIC);
}

TEST_F(SoundRulesTest, CategoriesGateTheSecondEffectChannels) {
    for (int i = 170; i <= 175; ++i) engine->m_vars.m_sys[i] = 1;
    // The categories are switches in the system variables 170 to 175, and a channel's category is
    // the index of its switch. This one belongs to the SEH_K names.
    engine->m_vars.m_sys[172] = 0;
    Channel(3).storedVolume = -500;
    // On channel 3 an SEH_K sound is loaded and played silent, without its fade.
    ASSERT_EQ(engine->PlaySound(3, "SEH_K01", 500, 9999, SOUND_MODE_ONESHOT, 0), 1u);
    EXPECT_TRUE(Playing(Buffer(2)));
    EXPECT_EQ(Buffer(2).m_appliedVolume, -10000);
    EXPECT_EQ(Channel(3).category, 172u);
    EXPECT_EQ(Channel(3).fade, SOUND_FADE_NONE);
    EXPECT_EQ(engine->IsSoundCategoryOn(3), 0u);
    // Ducking leaves a gated channel alone.
    Update(100);
    EXPECT_EQ(Buffer(2).m_appliedVolume, -10000);
    // Channel 2 knows no categories.
    ASSERT_EQ(engine->PlaySound(2, "SEH_K01", 0, 9999, SOUND_MODE_ONESHOT, 0), 1u);
    // With category 0 nothing gates the channel, so 9999 gives it the plain stored volume.
    EXPECT_EQ(Channel(2).category, 0u);
    EXPECT_EQ(Buffer(1).m_appliedVolume, Channel(2).storedVolume);

    // Starts at a value the function does not produce, so the 0 expected for the lower-case name
    // must have been written by the call.
    std::uint32_t category = 99;
    EXPECT_EQ(engine->CheckSeCategory("SEH_V123", &category), 1u);
    EXPECT_EQ(category, 175u);
    // Matching depends on case: the lower-case name is accepted but belongs to no category. A bare
    // SEH_K with nothing after it is refused.
    EXPECT_EQ(engine->CheckSeCategory("seh_k01", &category), 1u);
    EXPECT_EQ(category, 0u);
    EXPECT_EQ(engine->CheckSeCategory("SEH_K", &category), 0u);

    // Switching the category on gives the playing sound its stored volume.
    engine->SetSeCategoryOn(2, 1);
    EXPECT_EQ(engine->m_vars.m_sys[172], 1);
    EXPECT_EQ(Buffer(2).m_appliedVolume, -500);
    engine->SetSeCategoryOn(2, 0);
    EXPECT_EQ(Buffer(2).m_appliedVolume, -10000);
    // A category read from a save file outside the bank is off, not read past it.
    Channel(4).category = 400;
    EXPECT_EQ(engine->IsSoundCategoryOn(4), 0u);
}

TEST_F(SoundRulesTest, EffectsDuckUnderAVoice) {
    // Slot i rules channel i + 2. Slot 0 is off, slot 1 ducks channel 3 to 30 % and slot 2
    // silences channel 4.
    engine->m_volumeSlots[0].SetActive(0);
    engine->m_volumeSlots[1].SetActive(1);
    engine->m_volumeSlots[1].SetVolumePercent(30);
    engine->m_volumeSlots[2].SetActive(1);
    engine->m_volumeSlots[2].SetVolumePercent(0);
    for (int c = 2; c <= 4; ++c) Channel(c).storedVolume = -1000;
    ASSERT_EQ(engine->PlaySound(2, "se01", 0, 50, SOUND_MODE_LOOP, 0), 1u);
    ASSERT_EQ(engine->PlaySound(3, "se02", 0, 9999, SOUND_MODE_LOOP, 0), 1u);
    ASSERT_EQ(engine->PlaySound(4, "se03", 0, 9999, SOUND_MODE_LOOP, 0), 1u);
    EXPECT_EQ(Buffer(1).m_appliedVolume, -3750);
    // No voice: the stored volume replaces the play percent from the next frame on.
    Update(100);
    EXPECT_EQ(Buffer(1).m_appliedVolume, -1000);
    ASSERT_EQ(engine->PlayVoice("ZZ0001", 0, 0), 1u);
    // 20 ms into a voice of 100 ms, so it is still sounding when the update looks.
    audio.AdvanceMs(20);
    Update(140);
    EXPECT_EQ(Buffer(1).m_appliedVolume, -1000) << "slot 0 inactive";
    // 30 % gives 30 x 50 - 5000 = -3500, whatever volume the channel has stored; 0 % goes all the
    // way to -10000.
    EXPECT_EQ(Buffer(2).m_appliedVolume, -3500);
    EXPECT_EQ(Buffer(3).m_appliedVolume, -10000);
    // The voice ends: the effects come back.
    audio.AdvanceMs(200);
    Update(180);
    EXPECT_EQ(Buffer(2).m_appliedVolume, -1000);
    EXPECT_EQ(Buffer(3).m_appliedVolume, -1000);
    // A switched-off channel is left alone.
    Channel(4).enable = 0;
    // This call counts buffers, so 3 is the buffer of channel 4.
    engine->m_sound.SetChannelVolume(3, -10000);
    engine->PlayVoice("ZZ0001", 0, 0);
    audio.AdvanceMs(20);
    Update(220);
    EXPECT_EQ(Buffer(3).m_appliedVolume, -10000);
}

// The names a random set plays on channel 2, each started once the last one ended.
std::vector<std::string> RandomRun(SoundRulesTest* t, Engine& e, plat::NullAudio& audio, const char* list,
                                   int picks) {
    std::vector<std::string> out;
    // The last argument 1 starts a new set from the list; the tests below pass 0 to take the next
    // name from the set already there.
    EXPECT_EQ(e.PlaySoundRandom(2, list, 1), 1u);
    out.push_back(e.m_channels[2].name);
    std::uint32_t now = 1000;
    while (static_cast<int>(out.size()) < picks) {
        audio.AdvanceMs(150);  // past the 0.1 s of each sound
        // The update is what notices the ended sound and picks the next name. It has to come after
        // the device has been advanced, or the old name would be read again.
        e.m_frameTime = now += 40;
        e.UpdateSound();
        out.push_back(e.m_channels[2].name);
    }
    (void)t;
    return out;
}

TEST_F(SoundRulesTest, ARandomSetPlaysEachNameOncePerCycle) {
    SeedRandom(7);
    const std::vector<std::string> run = RandomRun(this, *engine, audio, "se01,se02,se03", 12);
    // Twelve picks are four cycles of three; sorting removes the random order, so each cycle must
    // hold every name once.
    for (std::size_t cycle = 0; cycle < run.size(); cycle += 3) {
        std::vector<std::string> names(run.begin() + cycle, run.begin() + cycle + 3);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"se01", "se02", "se03"})) << cycle;
    }
    // Also covers the step from one cycle to the next, where the last name of the old cycle may
    // not open the new one.
    for (std::size_t i = 1; i < run.size(); ++i) EXPECT_NE(run[i], run[i - 1]) << i;
    EXPECT_EQ(Channel(2).mode, SOUND_MODE_RANDOM);
    // The same seed, the same order.
    engine->StopSound(2);
    // Seeded again just before the second run, so both runs draw the same numbers.
    SeedRandom(7);
    EXPECT_EQ(RandomRun(this, *engine, audio, "se01,se02,se03", 12), run);

    // One name plays again and again.
    engine->StopSound(2);
    const std::vector<std::string> one = RandomRun(this, *engine, audio, "se01", 4);
    EXPECT_EQ(one, (std::vector<std::string>(4, "se01")));
}

TEST_F(SoundRulesTest, ARandomSetWithNothingToPickStillEnds) {
    // As a save file may leave it: every flag set, a count past the entries.
    SoundChannel& ch = Channel(2);
    ch.SetRandomSet("se01", "se01", "se01", 3);
    ch.nameCount = 200;
    for (std::uint32_t& p : ch.played) p = 1;
    ch.SetName("");
    // With all entries marked as played this call picks nothing and clears the marks, so the next
    // call finds a name.
    EXPECT_EQ(engine->PlaySoundRandom(2, nullptr, 0), 0u);
    EXPECT_EQ(ch.played[0], 0u) << "the full cycle is cleared";
    EXPECT_EQ(engine->PlaySoundRandom(2, nullptr, 0), 1u);
    // Every unplayed entry is the current name: it plays again.
    ch.nameCount = 3;
    // Two entries are free but carry the name already on the channel. Avoiding a repeat must give
    // way here, or no pick would be possible.
    ch.played[0] = ch.played[1] = 0;
    ch.played[2] = 1;
    EXPECT_EQ(engine->PlaySoundRandom(2, nullptr, 0), 1u);
    EXPECT_STREQ(ch.name, "se01");
    // An empty set picks nothing.
    EXPECT_EQ(engine->PlaySoundRandom(3, nullptr, 0), 0u);
}

TEST_F(SoundRulesTest, ChannelsAndGroupsOutsideTheirTablesChangeNothing) {
    // PlaySound takes channels 1 to 5; music on channel 0 has its own call and is refused here.
    for (int c : {-1, 0, 6, 9, 1000}) {
        EXPECT_EQ(engine->PlaySound(c, "se01", 0, 100, SOUND_MODE_ONESHOT, 0), 0u) << c;
        EXPECT_EQ(engine->PlaySoundRandom(c, "se01", 1), 0u) << c;
    }
    for (int c : {-1, 0, 6, 255}) EXPECT_EQ(engine->StopSound(c), 0u) << c;
    EXPECT_EQ(engine->IsSoundCategoryOn(6), 0u);
    std::uint8_t before[256];
    std::memcpy(before, engine->m_vars.m_sys, sizeof before);
    // Group 105 would land on 150 + 105 = 255, still inside the 256 bytes compared, so a stray
    // write there would show up below.
    for (int g : {-1, 4, 105, 255}) {
        engine->SetSoundGroupOn(g, 0);
        engine->SetSoundGroupVolume(g, 10);
        engine->SetDefaultSoundVolume(g, 10);
    }
    for (int g : {-1, 6, 90}) engine->SetSeCategoryOn(g, 0);
    EXPECT_EQ(std::memcmp(before, engine->m_vars.m_sys, sizeof before), 0);
    for (const SoundChannel& ch : engine->m_channels) EXPECT_EQ(ch.enable, 1u);

    // Group 3 is channels 3 and 4.
    engine->SetSoundGroupOn(3, 0);
    // The switch of a group is system variable 150 plus its number.
    EXPECT_EQ(engine->m_vars.m_sys[153], 0);
    EXPECT_EQ(Channel(3).enable, 0u);
    EXPECT_EQ(Channel(4).enable, 0u);
    EXPECT_EQ(Channel(2).enable, 1u);
    ASSERT_EQ(engine->PlaySound(4, "se01", 0, 100, SOUND_MODE_ONESHOT, 0), 1u);
    // A switched-off channel still accepts the sound and reports it started, but at silence.
    EXPECT_EQ(Buffer(3).m_appliedVolume, -10000);
}

TEST_F(SoundRulesTest, SystemDefaultsSetEveryChannelsVolume) {
    // 80,70: the missing fields repeat the last one.
    ASSERT_EQ(LoadSystemDefaults(*engine), 1u);
    const std::uint8_t* sys = engine->m_vars.m_sys;
    // Variables 155 to 158 hold the percentages of groups 0 to 3, with the music first.
    EXPECT_EQ(sys[155], 80);
    EXPECT_EQ(sys[156], 70);
    EXPECT_EQ(sys[157], 70);
    EXPECT_EQ(sys[158], 70);
    // Stored volume is percent x 50 - 5000: 80 % gives -1000 for the music and 70 % gives -1500
    // for the rest.
    const std::int32_t stored[6] = {-1000, -1500, -1500, -1500, -1500, -1500};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Channel(c).storedVolume, stored[c]) << c;
    EXPECT_EQ(engine->m_volumeSlots[0].active, 0u);
    EXPECT_EQ(engine->m_volumeSlots[0].attenuation, -1500);
    EXPECT_EQ(engine->m_volumeSlots[1].active, 1u);
    // The ducking slots get their own defaults: -3500 is 30 %, and the -10000 below is 0 %.
    EXPECT_EQ(engine->m_volumeSlots[1].attenuation, -3500);
    EXPECT_EQ(engine->m_volumeSlots[2].active, 1u);
    EXPECT_EQ(engine->m_volumeSlots[2].attenuation, -10000);
    for (int i = 170; i <= 175; ++i) EXPECT_EQ(sys[i], 1) << i;
}

TEST_F(SoundRulesTest, SoundCommandsReachTheirChannels) {
    std::string error;
    std::vector<sct::Record> records;
    // Each line is group:command followed by its payload, and becomes one record; the checks below
    // refer to the records by position.
    ASSERT_TRUE(
        sct::Assemble("48:0 u16 0 u16 100 z\"bgm01\"\n"
                      "48:201 u16 0 u16 9999 z\"se01\"\n"
                      "48:303 z\"se02,se03\"\n"
                      "48:404 u16 0 u16 100 z\"se03\"\n"
                      "48:100 z\"ZZ0001\"\n"
                      "48:903 z\"se01\"\n"
                      "48:200 u16 0 u16 100 z\"se01xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"\n"
                      "48:2 u16 250\n",
                      &records, &error))
        << error;
    // Copies one record into a command, as the script would deliver it, and runs it directly
    // without an interpreter loop.
    auto run = [&](std::size_t i) {
        ScriptCommand c;
        c.group = records[i].group;
        c.command = records[i].command;
        std::copy(records[i].payload.begin(), records[i].payload.end(), c.payload);
        return ScriptInterpreter::ExecSoundCommand(*engine, c);
    };
    engine->m_vars.m_sys[11] = 0;
    // Each command returns 1, even the one with the overlong name and the one whose effect is
    // switched off.
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(run(i), 1u) << i;
    EXPECT_STREQ(Channel(0).name, "bgm01");
    EXPECT_STREQ(Channel(2).name, "se01") << "the overlong name named nothing";
    EXPECT_EQ(Channel(2).mode, SOUND_MODE_LOOP);
    EXPECT_EQ(Channel(3).mode, SOUND_MODE_RANDOM);
    // The count is 3 although the list gives two names.
    EXPECT_EQ(Channel(3).nameCount, 3);
    EXPECT_STREQ(Channel(4).name, "") << "the finish effect is off";
    EXPECT_STREQ(Channel(1).name, "ZZ0001");
    // The last command has just requested the fade; no update has run yet, so it is still waiting
    // to start.
    EXPECT_EQ(Channel(0).fade, SOUND_FADE_OUT_REQUESTED);
    EXPECT_EQ(Channel(0).fadeLength, 250u);
    engine->m_vars.m_sys[11] = 1;
    // Record 3 is the 48:404 line, run again now that variable 11 allows the effect.
    EXPECT_EQ(run(3), 1u);
    EXPECT_STREQ(Channel(4).name, "se03");
}

}  // namespace
