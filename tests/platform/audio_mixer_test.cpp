// The mixer behind the audio devices, driven on the null system's virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/event_group.h"

namespace {

// Drives the device interface directly. Play, Advance and Output run on the test's own thread:
// frames are mixed only inside Advance, so a count of frames fixes each cursor and sample. The
// audio member owns the device; the pointer is just a view of it.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = audio.Open(0);
        ASSERT_NE(device, nullptr);
        audio.SetCapture(true);
    }

    // Returns null when the device refuses the format. Notifications are allowed by default, and a
    // test that needs a buffer without them passes 0.
    plat::AudioBuffer* Make(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                            std::uint32_t bytes, std::uint32_t flags = plat::kAudioCtrlPositionNotify) {
        plat::AudioFormat f;
        f.channels = channels;
        f.bitsPerSample = bits;
        f.sampleRate = rate;
        return device->CreateBuffer(f, bytes, flags);
    }

    // Fills a 16-bit buffer with the given samples (interleaved as the buffer is).
    void Fill16(plat::AudioBuffer* b, const std::vector<std::int16_t>& samples) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        std::uint32_t n1 = 0, n2 = 0;
        // Locked from offset 0, so samples that fit the buffer come back as one region and only p1
        // needs filling. More samples than the buffer holds would fail the assertion.
        ASSERT_EQ(device->Lock(b, 0, static_cast<std::uint32_t>(samples.size() * 2), &p1, &n1, &p2, &n2),
                  plat::AudioResult::kOk);
        std::memcpy(p1, samples.data(), n1);
        device->Unlock(b, p1, n1, p2, n2);
    }

    // The output is stereo whatever the buffers are, so a mono buffer can be read on either
    // channel. Frames count from the last ClearOutput.
    std::int16_t Out(std::size_t frame, int channel) const { return audio.Output()[frame * 2 + channel]; }

    plat::NullAudio audio;
    plat::AudioDevice* device = nullptr;
};

TEST_F(MixerTest, NewBuffersAreSilentStoppedAndAtZero) {
    plat::AudioBuffer* b8 = Make(1, 8, 22050, 100);
    plat::AudioBuffer* b16 = Make(2, 16, 44100, 400);
    ASSERT_NE(b8, nullptr);
    ASSERT_NE(b16, nullptr);
    device->Play(b8, true);
    device->Play(b16, true);
    audio.Advance(300);
    // For the 8-bit buffer silence is the byte 128; memory filled with zeros would play as -32768.
    for (std::int16_t s : audio.Output()) ASSERT_EQ(s, 0);
    std::uint32_t play = 1;
    device->Stop(b8);
    device->SetPosition(b8, 0);
    device->GetPosition(b8, &play, nullptr);
    EXPECT_EQ(play, 0u);
}

// 600 bytes are a whole number of frames in each of these formats (6 bytes for 3 channels or 24
// bits, otherwise 4), so the size is never the reason for a refusal. The rates lie on either side
// of the range from 100 to 200000.
TEST_F(MixerTest, RefusesFormatsItCannotPlay) {
    EXPECT_EQ(Make(3, 16, 44100, 600), nullptr);
    EXPECT_EQ(Make(2, 24, 44100, 600), nullptr);
    EXPECT_EQ(Make(2, 16, 50, 600), nullptr);
    EXPECT_EQ(Make(2, 16, 300000, 600), nullptr);
    EXPECT_EQ(Make(2, 16, 44100, 0), nullptr);
    plat::AudioFormat adpcm;
    // Any format tag but the one for plain PCM is refused; the other fields keep their defaults.
    adpcm.formatTag = 2;
    EXPECT_EQ(device->CreateBuffer(adpcm, 100, 0), nullptr);
}

TEST_F(MixerTest, TwoBuffersMixAtTheirVolumesAndPans) {
    // Constant levels make the expected output a plain product of gains.
    plat::AudioBuffer* a = Make(1, 16, 44100, 2000);
    plat::AudioBuffer* b = Make(2, 16, 44100, 4000);
    Fill16(a, std::vector<std::int16_t>(1000, 10000));
    std::vector<std::int16_t> stereo;
    for (int i = 0; i < 1000; ++i) {
        stereo.push_back(8000);
        stereo.push_back(-4000);
    }
    Fill16(b, stereo);
    device->SetVolume(a, -600);  // 10^(-0.3)
    device->SetPan(a, 2000);     // right stays, left another -20 dB
    device->SetVolume(b, 0);
    // With b's right side silent, its -4000 must not show up in the sum.
    device->SetPan(b, -10000);  // right silent
    device->Play(a, true);
    device->Play(b, true);
    // Half of the 1000 frames, so no wrap comes into play.
    audio.Advance(500);
    // Levels are in hundredths of a decibel, so the gain is 10^(level / 2000), and volume and pan
    // add up: -600 and -2000 make -2600. That leaves about 501 of a's 10000, and 8501 with b; on
    // the right only the volume counts, giving about 5012.
    const double left = 10000 * std::pow(10.0, -2600 / 2000.0) + 8000;
    const double right = 10000 * std::pow(10.0, -600 / 2000.0);
    for (std::size_t i = 0; i < 500; ++i) {
        ASSERT_NEAR(Out(i, 0), left, 1.0) << i;
        ASSERT_NEAR(Out(i, 1), right, 1.0) << i;
    }
}

TEST_F(MixerTest, SilentVolumeAndClampedSum) {
    plat::AudioBuffer* a = Make(1, 16, 44100, 200);
    plat::AudioBuffer* b = Make(1, 16, 44100, 200);
    Fill16(a, std::vector<std::int16_t>(100, 30000));
    Fill16(b, std::vector<std::int16_t>(100, 30000));
    device->Play(a, true);
    device->Play(b, true);
    audio.Advance(10);
    // The sum of 60000 is held at the largest 16-bit value; without the clamp it would wrap to a
    // negative one.
    EXPECT_EQ(Out(5, 0), 32767);
    // The lowest volume is true silence. Taken as a plain gain of 10^-5, the two buffers would
    // still add up to 0.6, which could round to 1.
    device->SetVolume(a, -10000);
    device->SetVolume(b, -10000);
    audio.ClearOutput();
    audio.Advance(10);
    EXPECT_EQ(Out(5, 0), 0);
    EXPECT_EQ(Out(5, 1), 0);
}

// A byte becomes (byte - 128) * 256, so 255 gives 32512, 0 gives -32768 and 192 gives 16384. Both
// output channels are sampled, as the mono data goes to each.
TEST_F(MixerTest, EightBitUnsignedIsCentredAt128) {
    plat::AudioBuffer* b = Make(1, 8, 44100, 4);
    void* p1 = nullptr;
    std::uint32_t n1 = 0;
    device->Lock(b, 0, 4, &p1, &n1, nullptr, nullptr);
    const std::uint8_t bytes[4] = {128, 255, 0, 192};
    std::memcpy(p1, bytes, 4);
    device->Play(b, false);
    audio.Advance(4);
    EXPECT_EQ(Out(0, 0), 0);
    EXPECT_EQ(Out(1, 0), 127 * 256);
    EXPECT_EQ(Out(2, 1), -128 * 256);
    EXPECT_EQ(Out(3, 1), 64 * 256);
}

TEST_F(MixerTest, ResamplesByFrequencyWithLinearInterpolation) {
    // A ramp at 22050 Hz played at the output rate needs two output frames per source frame.
    plat::AudioBuffer* b = Make(1, 16, 22050, 200);
    std::vector<std::int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<std::int16_t>(i * 100);
    Fill16(b, ramp);
    device->Play(b, false);
    audio.Advance(20);
    // One source frame adds 100 and one output frame moves half a source frame, so each output
    // frame adds 50; the odd ones exist only through interpolation.
    for (int i = 0; i < 20; ++i) ASSERT_NEAR(Out(i, 0), i * 50, 1) << i;
    std::uint32_t play = 0;
    device->GetPosition(b, &play, nullptr);
    // 20 output frames use up 10 source frames, and positions are in bytes, 2 to a frame here.
    EXPECT_EQ(play, 10u * 2);
    // Frequency 0 is the buffer's own rate; other values play faster or slower.
    std::uint32_t f = 0;
    device->SetFrequency(b, 44100);
    device->GetFrequency(b, &f);
    EXPECT_EQ(f, 44100u);
    audio.ClearOutput();
    audio.Advance(2);
    // The cursor stood at source frame 10 and now moves a whole frame at a time, so the second
    // output frame is source frame 11.
    EXPECT_NEAR(Out(1, 0), 1100, 1);
    device->SetFrequency(b, 0);
    device->GetFrequency(b, &f);
    EXPECT_EQ(f, 22050u);
    // The device refuses values outside 100 to 200000 instead of clamping them, so that is up to
    // its caller.
    EXPECT_EQ(device->SetFrequency(b, 99), plat::AudioResult::kFailed);
    EXPECT_EQ(device->SetFrequency(b, 200001), plat::AudioResult::kFailed);
}

// A tie goes to the even neighbour: 1.5 becomes 2, but 2.5 becomes 2 as well, and -0.5 becomes 0.
// The pairs at both ends of the 16-bit range also show that the mean is formed without overflow.
TEST_F(MixerTest, HalfwaySamplesRoundToEven) {
    // At half the output rate every second output frame lies exactly between two source
    // frames, so its value is their mean.
    const struct {
        std::int16_t a, b, mean;
    } cases[] = {
        {0, 1, 0},
        {1, 2, 2},
        {2, 3, 2},
        {0, -1, 0},
        {-1, -2, -2},
        {-2, -3, -2},
        {100, 200, 150},
        {32766, 32767, 32766},
        {-32768, -32767, -32768},
        {-32767, -32766, -32766},
    };
    std::vector<std::int16_t> frames;
    for (const auto& c : cases) {
        frames.push_back(c.a);
        frames.push_back(c.b);
    }
    plat::AudioBuffer* b = Make(1, 16, 22050, static_cast<std::uint32_t>(frames.size() * 2));
    Fill16(b, frames);
    device->Play(b, false);
    // The same product as in the buffer size, but here the 2 means two output frames per source
    // frame, not two bytes per sample.
    audio.Advance(static_cast<std::uint32_t>(frames.size() * 2));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Pair i starts at source frame 2 * i and so at output frame 4 * i. Frame 4 * i + 3 lies
        // between this pair and the next and is not checked.
        EXPECT_EQ(Out(4 * i, 0), cases[i].a) << i;
        EXPECT_EQ(Out(4 * i + 1, 0), cases[i].mean) << i;
        EXPECT_EQ(Out(4 * i + 2, 0), cases[i].b) << i;
    }
}

TEST_F(MixerTest, OneShotStopsAtItsEndWithTheCursorBackAtZero) {
    plat::AudioBuffer* b = Make(1, 16, 44100, 200);
    plat::EventGroup events;
    events.Create(1);
    plat::AudioNotify stop{plat::kAudioNotifyStop, &events, 0};
    ASSERT_EQ(device->SetNotifications(b, &stop, 1), plat::AudioResult::kOk);
    device->Play(b, false);
    // One frame short of the 100 in the buffer: the sound still plays and nothing has been
    // signalled.
    audio.Advance(99);
    EXPECT_TRUE(device->IsPlaying(b));
    EXPECT_FALSE(events.IsSignalled(0));
    audio.Advance(1);
    EXPECT_FALSE(device->IsPlaying(b));
    std::uint32_t play = 1;
    device->GetPosition(b, &play, nullptr);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(events.Wait(0), 0);
    // Stop keeps the position; a looping buffer goes round.
    device->Play(b, true);
    audio.Advance(150);
    device->Stop(b);
    // An explicit Stop signals the stop notification too, not only the end of a one-shot.
    EXPECT_EQ(events.Wait(0), 0);
    device->GetPosition(b, &play, nullptr);
    // 150 frames round a buffer of 100 leave the cursor at frame 50. Unlike the end of a one-shot,
    // Stop does not send it back to 0.
    EXPECT_EQ(play, 50u * 2);
    audio.Advance(10);
    device->GetPosition(b, &play, nullptr);
    EXPECT_EQ(play, 50u * 2);
}

// While nothing plays the output pauses (nothing is mixed); a sound started right after a
// pause, at any point of the output's block, plays from its first sample, and the output
// pauses again once it has ended.
TEST_F(MixerTest, TheOutputPausesWhileNothingPlaysAndTheNextSoundPlaysFromItsFirstSample) {
    plat::AudioBuffer* b = Make(2, 16, 44100, 300 * 4);
    std::vector<std::int16_t> samples;
    // The values run from 1000 to 5193, so none can be taken for silence, and at full volume and
    // the output's own rate they must come out unchanged.
    for (int i = 0; i < 600; ++i) samples.push_back(static_cast<std::int16_t>(1000 + i * 7));
    Fill16(b, samples);
    audio.Advance(3000);
    EXPECT_EQ(audio.FramesPaused(), 3000u);
    // Different leads start the sound at different points of the output's block, including one
    // frame past the previous start.
    for (std::uint32_t lead : {0u, 1u, 700u}) {
        SCOPED_TRACE(lead);
        audio.Advance(lead);
        // Read after the lead, which is itself paused time, so the next check sees only what
        // happens during the sound.
        const std::uint64_t paused = audio.FramesPaused();
        audio.ClearOutput();
        ASSERT_EQ(device->Play(b, false), plat::AudioResult::kOk);
        audio.Advance(300);
        EXPECT_EQ(audio.FramesPaused(), paused);
        ASSERT_EQ(audio.Output().size(), 600u);
        EXPECT_EQ(audio.Output(), samples);
        EXPECT_FALSE(device->IsPlaying(b));
        // The sound has ended, so every one of these frames must count as paused.
        audio.Advance(2048);
        EXPECT_EQ(audio.FramesPaused(), paused + 2048);
    }
}

// Offsets are in bytes with 4 to a frame, so 0, 200 and 396 are frames 0, 50 and 99. Each
// successful Wait uses up its event, which lets the next check tell a new signal from an old one.
TEST_F(MixerTest, NotificationsFireOnEveryReachOrPass) {
    plat::AudioBuffer* b = Make(2, 16, 44100, 400);  // 100 frames
    plat::EventGroup events;
    events.Create(3);
    plat::AudioNotify notes[3] = {{0, &events, 0}, {200, &events, 1}, {396, &events, 2}};
    ASSERT_EQ(device->SetNotifications(b, notes, 3), plat::AudioResult::kOk);
    device->Play(b, true);
    EXPECT_EQ(events.Wait(0), 0) << "offset 0 fires when play starts there";
    EXPECT_EQ(events.Wait(0), -1);
    audio.Advance(49);
    EXPECT_EQ(events.Wait(0), -1) << "offset 200 is frame 50: not reached after 49 frames";
    audio.Advance(1);
    EXPECT_EQ(events.Wait(0), 1) << "reached when the cursor gets there";
    audio.Advance(49);
    EXPECT_EQ(events.Wait(0), 2);
    audio.Advance(1);
    EXPECT_EQ(events.Wait(0), 0) << "the wrap reaches offset 0 again";
    // Played fast, a step over several notifications fires all of them.
    device->SetFrequency(b, 200000);
    // 30 * 200000 / 44100 is about 136, more than the 100 frames of the loop, so each offset is
    // passed at least once.
    audio.Advance(30);  // about 136 source frames
    EXPECT_TRUE(events.IsSignalled(0));
    EXPECT_TRUE(events.IsSignalled(1));
    EXPECT_TRUE(events.IsSignalled(2));
    // Notifications need the flag and a stopped buffer.
    EXPECT_EQ(device->SetNotifications(b, notes, 3), plat::AudioResult::kFailed);
    plat::AudioBuffer* plain = Make(2, 16, 44100, 400, 0);
    EXPECT_EQ(device->SetNotifications(plain, notes, 3), plat::AudioResult::kFailed);
    // The offset 400 is one past the last byte. The buffer is stopped first, so only the range can
    // be the reason for the refusal.
    plat::AudioNotify outside{400, &events, 0};
    device->Stop(b);
    EXPECT_EQ(device->SetNotifications(b, &outside, 1), plat::AudioResult::kFailed);
}

// A region that runs past the end goes on from the start: 700 bytes from 600 are 400 and then 300.
// It may be as long as the buffer but no longer, the offset must lie below the size, and a length
// of 0 is refused.
TEST_F(MixerTest, LockWrapsIntoTwoRegions) {
    plat::AudioBuffer* b = Make(2, 16, 44100, 1000);
    struct Case {
        std::uint32_t offset, bytes;
        plat::AudioResult result;
        std::uint32_t first, second;
    } cases[] = {
        {0, 1000, plat::AudioResult::kOk, 1000, 0},   {600, 400, plat::AudioResult::kOk, 400, 0},
        {600, 700, plat::AudioResult::kOk, 400, 300}, {999, 1000, plat::AudioResult::kOk, 1, 999},
        {0, 1001, plat::AudioResult::kFailed, 0, 0},  {1000, 4, plat::AudioResult::kFailed, 0, 0},
        {0, 0, plat::AudioResult::kFailed, 0, 0},
    };
    void* base = nullptr;
    std::uint32_t all = 0;
    // Locking from offset 0 yields the address of the buffer itself, against which the regions
    // below are measured.
    device->Lock(b, 0, 1000, &base, &all, nullptr, nullptr);
    for (const Case& c : cases) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        std::uint32_t n1 = 0, n2 = 0;
        EXPECT_EQ(device->Lock(b, c.offset, c.bytes, &p1, &n1, &p2, &n2), c.result)
            << c.offset << "+" << c.bytes;
        if (c.result != plat::AudioResult::kOk) continue;
        EXPECT_EQ(p1, static_cast<std::uint8_t*>(base) + c.offset);
        EXPECT_EQ(n1, c.first);
        EXPECT_EQ(n2, c.second);
        // The second region always begins at the start of the buffer, and is null when nothing
        // wraps.
        EXPECT_EQ(p2, c.second ? base : nullptr);
    }
}

TEST_F(MixerTest, LostBuffersFailUntilRestored) {
    plat::AudioBuffer* b = Make(2, 16, 44100, 400);
    device->Play(b, true);
    device->LoseBuffers();
    // Losing the buffers also stops them. Until Restore, Lock and Play answer kLost, which is
    // distinct from kFailed and tells the caller that a retry can work.
    EXPECT_FALSE(device->IsPlaying(b));
    void* p1 = nullptr;
    std::uint32_t n1 = 0;
    EXPECT_EQ(device->Lock(b, 0, 4, &p1, &n1, nullptr, nullptr), plat::AudioResult::kLost);
    EXPECT_EQ(device->Play(b, true), plat::AudioResult::kLost);
    device->Restore(b);
    EXPECT_EQ(device->Lock(b, 0, 4, &p1, &n1, nullptr, nullptr), plat::AudioResult::kOk);
}

// The device rejects values out of range and keeps the old ones: after two refused volumes it
// still reports 0. The clamping that callers of SoundBuffer see happens above this layer.
TEST_F(MixerTest, ControlRanges) {
    plat::AudioBuffer* b = Make(2, 16, 44100, 400);
    EXPECT_EQ(device->SetVolume(b, 1), plat::AudioResult::kFailed);
    EXPECT_EQ(device->SetVolume(b, -10001), plat::AudioResult::kFailed);
    EXPECT_EQ(device->SetPan(b, 10001), plat::AudioResult::kFailed);
    EXPECT_EQ(device->SetPan(b, -10000), plat::AudioResult::kOk);
    std::int32_t v = 1, p = 0;
    device->GetVolume(b, &v);
    device->GetPan(b, &p);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(p, -10000);
    std::int32_t pv = 1, pp = 1;
    std::uint32_t pf = 0;
    device->GetPrimary(&pv, &pp, &pf);
    EXPECT_EQ(pv, 0);
    EXPECT_EQ(pf, 44100u);
}

TEST(NullAudioTest, OneDeviceAndAFailureSwitch) {
    plat::NullAudio audio;
    plat::AudioDevice* d = audio.Open(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(audio.Device(), d);
    audio.Close(d);
    EXPECT_EQ(audio.Device(), nullptr);
    audio.FailOpen(true);
    EXPECT_EQ(audio.Open(0), nullptr);
}

// A group holds 1 to 64 events. Wait returns the lowest one signalled and clears it, whatever the
// order of the signals, so 3 comes before 20. An event is a flag and not a counter: signalling 3
// twice gives a single wake.
TEST(EventGroupTest, AutoResetLowestFirst) {
    plat::EventGroup g;
    ASSERT_FALSE(g.Create(0));
    ASSERT_FALSE(g.Create(65));
    ASSERT_TRUE(g.Create(21));
    EXPECT_EQ(g.Wait(0), plat::EventGroup::kTimeout);
    g.Signal(20);
    g.Signal(3);
    g.Signal(3);
    g.Signal(21);  // outside: ignored
    EXPECT_EQ(g.Wait(0), 3);
    EXPECT_EQ(g.Wait(0), 20);
    EXPECT_EQ(g.Wait(0), plat::EventGroup::kTimeout);
    g.Destroy();
    // After Destroy a signal has nowhere to go and Wait just times out.
    g.Signal(0);
    EXPECT_EQ(g.Wait(0), plat::EventGroup::kTimeout);
}

}  // namespace

namespace {

// The real system on SDL's dummy driver: it opens, plays and closes without a sound card.
TEST(SdlAudioTest, OpensPlaysAndClosesOnTheDummyDriver) {
    // The last argument 0 leaves a driver that is already set in the environment alone.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Null puts the real system back in place of any test double, so plat::Audio() below is the
    // SDL one.
    plat::SetAudio(nullptr);
    plat::AudioDevice* device = plat::Audio().Open(0);
    ASSERT_NE(device, nullptr);
    plat::AudioFormat f;
    plat::AudioBuffer* b = device->CreateBuffer(f, 44100 * 4, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(device->Play(b, true), plat::AudioResult::kOk);
    EXPECT_EQ(device->Stop(b), plat::AudioResult::kOk);
    plat::Audio().Close(device);
}

// On SDL's dummy driver the audio thread pauses while nothing plays, is woken by the next
// sound, which plays to its end, and pauses again.
TEST(SdlAudioTest, TheOutputThreadPausesWhileNothingPlaysAndWakesForTheNextSound) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    plat::SetAudio(nullptr);
    plat::AudioDevice* device = plat::Audio().Open(0);
    ASSERT_NE(device, nullptr);
    // The audio thread runs on its own: its state is looked at for a bounded while.
    const auto paused = [device] {
        // Up to 5000 sleeps of 1 ms, so a pause that never comes fails the test after about five
        // seconds or a little more instead of hanging it.
        for (int i = 0; i < 5000 && !device->OutputPaused(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return device->OutputPaused();
    };
    plat::AudioFormat f;
    plat::AudioBuffer* b = device->CreateBuffer(f, 4410 * 4, plat::kAudioCtrlPositionNotify);
    ASSERT_NE(b, nullptr);
    plat::EventGroup events;
    ASSERT_TRUE(events.Create(2));
    // Offset 4 is the second frame, so this event needs the audio thread to have moved the cursor;
    // an offset of 0 would be reached just by starting to play.
    const plat::AudioNotify notes[2] = {{4, &events, 0}, {plat::kAudioNotifyStop, &events, 1}};
    ASSERT_EQ(device->SetNotifications(b, notes, 2), plat::AudioResult::kOk);
    // Going round again shows that the output can pause and wake more than once. The one-shot
    // leaves its cursor at 0, so every round passes offset 4 again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(paused());
        ASSERT_EQ(device->Play(b, false), plat::AudioResult::kOk);
        // Its second frame is reached, then its end.
        EXPECT_EQ(events.Wait(5000), 0);
        // Wait hands out the lowest event first, so the order 0 then 1 holds even if the sound has
        // ended before the first Wait looks.
        EXPECT_EQ(events.Wait(5000), 1);
    }
    EXPECT_TRUE(paused());
    plat::Audio().Close(device);
}

}  // namespace
