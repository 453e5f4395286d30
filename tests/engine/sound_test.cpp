// Sound device, buffers, the music stream, the in-memory Ogg source and the sound
// manager, on the null audio system; fixtures are made here.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sound/memory_file.h"
#include "engine/sound/sound_buffer.h"
#include "engine/sound/sound_device.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/sound_stream.h"
#include "tests/common/allocation_probe.h"
#include "tests/engine/game_folder_fixture.h"
#include "tools/soundgen/sound_fixture.h"

namespace {

using testing_support::GameFolderFixture;

// Copies byte for byte, zeros included, so a fixture can be spliced with padding and passed to
// Write as one string.
std::string Str(const sndfix::Bytes& b) { return std::string(b.begin(), b.end()); }

// Reads four bytes with the lowest first. Each goes through uint8_t because a char of 0x80 or more
// may be negative and would spread ones over the higher bits when widened. The caller must leave
// at least four bytes from at.
std::uint32_t U32At(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8) |
           (static_cast<std::uint8_t>(s[at + 2]) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24);
}

// The counterpart of U32At: the lowest byte goes first. It overwrites in place and never grows the
// string, so at + 4 must lie within it.
void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// The Ogg stream with the granule position of its last page set to granule (its CRC
// made again): a file of more than one audio page that claims that many samples
// whatever it holds.
std::string WithLastGranule(std::string ogg, std::uint64_t granule) {
    // The last page runs from its capture pattern to the end of the string, so everything from
    // here on belongs to that one page.
    const std::size_t at = ogg.rfind("OggS");
    // The granule position is an eight-byte field at byte 6 of an Ogg page header, lowest byte
    // first.
    for (int i = 0; i < 8; ++i) ogg[at + 6 + i] = static_cast<char>(granule >> (8 * i));
    // The page checksum covers its own field at byte 22 as zeros, so the old value has to be
    // cleared before the loop runs. With it left in, the new checksum would be wrong and a decoder
    // would drop the page.
    PutU32(ogg, at + 22, 0);
    std::uint32_t crc = 0;
    for (std::size_t i = at; i < ogg.size(); ++i) {
        crc ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(ogg[i])) << 24;
        // Ogg's CRC works from the top bit down, starts at 0 and has no final inversion, so the
        // common reflected CRC-32 would not match here.
        for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    PutU32(ogg, at + 22, crc);
    return ogg;
}

// Frames that name themselves: left = frame & 0x7FFF, right = (frame >> 15) + 1, so
// silence (0, 0) never looks like data.
sndfix::Bytes CountingFrames(std::uint32_t frames) {
    // Two samples per frame, left and right interleaved. The cast comes before the doubling so the
    // product is made in size_t.
    std::vector<std::int16_t> s(static_cast<std::size_t>(frames) * 2);
    for (std::uint32_t f = 0; f < frames; ++f) {
        // The left value wraps every 32768 frames and the right one counts the wraps: frame 22050
        // is (22050, 1), frame 40000 is (7232, 2). A skipped or repeated stretch therefore shows
        // at its first frame.
        s[2 * f] = static_cast<std::int16_t>(f & 0x7FFF);
        s[2 * f + 1] = static_cast<std::int16_t>((f >> 15) + 1);
    }
    return sndfix::ToBytes(s);
}

// Base of the buffer, file and stream tests. The device is not opened by SetUp; each test calls
// OpenDevice, so a test can also look at objects that have no device. Virtual time moves only when
// a test advances audio, which makes cursor positions and output exact.
class SoundTest : public GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        // With capture on, the mixed frames are kept for audio.Output(), which the stream tests
        // compare sample by sample.
        audio.SetCapture(true);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of setup: the device goes first, then what the base
        // fixture set up.
        device.Release();
        GameFolderFixture::TearDown();
    }
    // A failed ASSERT in a helper leaves only the helper, so the calling test still runs on with
    // the failure recorded.
    void OpenDevice() { ASSERT_EQ(device.Init(plat::kNoWindow), 1); }

    // The bytes a buffer holds.
    std::string Contents(SoundBuffer& b) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        std::uint32_t n1 = 0, n2 = 0;
        // This lock takes the whole buffer from offset 0, so nothing wraps and the first region
        // holds all of it. A buffer that cannot be locked gives an empty string, which fails a
        // comparison with real data.
        if (!b.Lock(&p1, &n1, &p2, &n2)) return {};
        // The bytes are copied before Unlock, because the pointers are only good while the lock is
        // held.
        std::string s(static_cast<const char*>(p1), n1);
        b.Unlock(p1, n1, p2, n2);
        return s;
    }

    SoundDevice device;
};

// --- Device and buffers ---

TEST_F(SoundTest, DeviceOpensWithTheOutputFormatAndFailsQuietly) {
    OpenDevice();
    EXPECT_NE(device.m_device, nullptr);
    EXPECT_EQ(device.m_primaryFrequency, 44100u);
    EXPECT_EQ(device.m_primaryVolume, 0);
    device.Release();
    EXPECT_EQ(audio.Device(), nullptr);
    // Releasing a device that is already closed still reports 1, so teardown may release it again.
    EXPECT_EQ(device.Release(), 1);
    audio.FailOpen(true);
    // After a refused open the wrapper keeps a null device, and Create on it below answers 0.
    EXPECT_EQ(device.Init(plat::kNoWindow), 0);
    EXPECT_EQ(device.m_device, nullptr);
    SoundBuffer b;
    EXPECT_EQ(b.Create(&device, 0, 100, 1, 44100, 2, 16, 0), 0);
}

TEST_F(SoundTest, CreateSizesByBytesOrSeconds) {
    OpenDevice();
    SoundBuffer b;
    // The argument after the device picks the unit of the next one: 0 counts bytes, 1 counts
    // seconds.
    ASSERT_EQ(b.Create(&device, 0, 1000, 1, 22050, 1, 8, 0), 1);
    EXPECT_EQ(b.m_bytes, 1000u);
    EXPECT_EQ(b.m_bytesPerSample, 1);
    ASSERT_EQ(b.Create(&device, 1, 2, 1, 44100, 2, 16, 0), 1);
    // Two seconds * 44100 frames * 2 channels * 2 bytes = 352800.
    EXPECT_EQ(b.m_bytes, 352800u);
    EXPECT_EQ(audio.Device()->BufferCount(), 1u) << "the previous buffer was released";
    // Six channels are refused, though the size and rate are the same as in calls that work.
    EXPECT_EQ(b.Create(&device, 0, 1000, 1, 44100, 6, 16, 0), 0);
}

// Each control is kept twice: the value asked for, as given, and the value applied after clamping.
// SetVolume records both, while ApplyVolume is the step that sends a value to the device and skips
// it when it equals the applied one.
TEST_F(SoundTest, VolumePanAndFrequencyClamps) {
    OpenDevice();
    SoundBuffer b;
    EXPECT_EQ(b.ApplyVolume(-100), 0) << "no buffer";
    // Unlike ApplyVolume just above, SetVolume reports 1 even while there is no buffer.
    EXPECT_EQ(b.SetVolume(-100), 1);
    ASSERT_EQ(b.Create(&device, 0, 4000, 1, 44100, 2, 16, 0), 1);
    struct VolumeCase {
        std::int32_t asked, applied;
    } volumes[] = {{500, 0}, {-20000, -10000}, {-2500, -2500}, {0, 0}, {-10000, -10000}};
    for (const auto& c : volumes) {
        EXPECT_EQ(b.SetVolume(c.asked), 1);
        EXPECT_EQ(b.m_requestedVolume, c.asked);
        EXPECT_EQ(b.m_appliedVolume, c.applied) << c.asked;
        // Starts at 1, which is no valid volume, so a GetVolume that wrote nothing would fail the
        // check.
        std::int32_t v = 1;
        audio.Device()->GetVolume(b.m_buffer, &v);
        EXPECT_EQ(v, c.applied);
    }
    // A value equal to the applied one is not sent: change the device behind the
    // buffer's back and see it stay.
    b.SetVolume(-3000);
    audio.Device()->SetVolume(b.m_buffer, -700);
    EXPECT_EQ(b.ApplyVolume(-3000), 1);
    std::int32_t v = 0;
    audio.Device()->GetVolume(b.m_buffer, &v);
    EXPECT_EQ(v, -700);
    // One step away from the applied value is enough to be sent, so the device's -700 is now
    // replaced.
    EXPECT_EQ(b.ApplyVolume(-3001), 1);
    audio.Device()->GetVolume(b.m_buffer, &v);
    EXPECT_EQ(v, -3001);

    // Frequency 0 is not clamped up to 100: it goes through as 0, and the device then reports the
    // buffer's own 44100. Other values are held within 100 to 200000, so 50 becomes 100 and 300000
    // becomes 200000.
    struct FrequencyCase {
        std::uint32_t asked, applied, effective;
    } frequencies[] = {{50, 100, 100}, {0, 0, 44100}, {300000, 200000, 200000}, {22050, 22050, 22050}};
    for (const auto& c : frequencies) {
        EXPECT_EQ(b.SetFrequency(c.asked), 1);
        EXPECT_EQ(b.m_requestedFrequency, c.asked);
        EXPECT_EQ(b.m_appliedFrequency, c.applied) << c.asked;
        std::uint32_t f = 0;
        audio.Device()->GetFrequency(b.m_buffer, &f);
        EXPECT_EQ(f, c.effective);
    }
    // Pan is held within -10000 to 10000; the small value goes through unchanged.
    struct PanCase {
        std::int32_t asked, applied;
    } pans[] = {{-20000, -10000}, {20000, 10000}, {-300, -300}};
    for (const auto& c : pans) {
        EXPECT_EQ(b.SetPan(c.asked), 1);
        EXPECT_EQ(b.m_appliedPan, c.applied);
    }
}

TEST_F(SoundTest, LoadWavAtAnOffsetInsideABlob) {
    OpenDevice();
    std::vector<std::int16_t> samples;
    // A ramp from -1000 to 1093 in steps of 7: no two samples are equal, so data shifted by even
    // one sample would not compare equal.
    for (int i = 0; i < 300; ++i) samples.push_back(static_cast<std::int16_t>(i * 7 - 1000));
    const std::string data = Str(sndfix::ToBytes(samples));
    const std::string wav = Str(sndfix::Wav(sndfix::ToBytes(samples), 1, 22050, 16));
    // The padding on both sides differs from the sound, so a start that ignores the offset or a
    // read past the data chunk shows up in the contents.
    Write("se/blob.pac", std::string(123, 'x') + wav + std::string(50, 'y'));
    Write("se/a.wav", wav);
    SoundBuffer b;
    ASSERT_EQ(b.LoadWav(&device, "se/blob.pac", 123), 1);
    // 300 mono samples of 2 bytes.
    EXPECT_EQ(b.m_bytes, 600u);
    EXPECT_EQ(b.m_channels, 1);
    EXPECT_EQ(b.m_sampleRate, 22050u);
    EXPECT_EQ(b.m_bitsPerSample, 16);
    EXPECT_EQ(Contents(b), data);
    EXPECT_EQ(b.m_appliedFrequency, 22050u) << "controls are read back from the buffer";
    EXPECT_EQ(b.m_requestedVolume, 0);
    SoundBuffer loose;
    ASSERT_EQ(loose.LoadWav(&device, "se/a.wav", 0), 1);
    EXPECT_EQ(Contents(loose), data);
}

// Every bad file differs from a good one in a single respect. The good one has a 44-byte header:
// 12 bytes of RIFF, 24 of "fmt " and 8 of "data", so the data size sits at byte 40 and the samples
// start at 44.
TEST_F(SoundTest, LoadWavRefusals) {
    OpenDevice();
    // 100 samples make 200 bytes of data, which is why a claimed 201 is already too long.
    const sndfix::Bytes pcm = sndfix::ToBytes(std::vector<std::int16_t>(100, 1234));
    const std::string wav = Str(sndfix::Wav(pcm, 2, 44100, 16));
    // A LIST chunk between "fmt " and "data".
    std::string list = wav.substr(0, 36) + "LIST" + std::string("\x04\0\0\0", 4) + "INFO" + wav.substr(36);
    std::string longer = wav;
    PutU32(longer, 40, 201);  // one byte more than the file holds
    std::string riff = wav;
    riff[0] = 'r';
    // A header alone, with a data size of 0 that agrees with it: the file is consistent but holds
    // no sound.
    std::string empty = wav.substr(0, 44);
    PutU32(empty, 40, 0);
    Write("se/list.wav", list);
    Write("se/long.wav", longer);
    Write("se/riff.wav", riff);
    Write("se/empty.wav", empty);
    // 30 bytes end inside the "fmt " chunk, before its fields are complete.
    Write("se/short.wav", wav.substr(0, 30));
    Write("se/good.wav", wav);
    // The good file at offset 1 is refused as well, since the header must start exactly at the
    // offset.
    struct Case {
        const char* path;
        std::uint32_t offset;
    } cases[] = {{"se/list.wav", 0},  {"se/long.wav", 0}, {"se/riff.wav", 0},    {"se/empty.wav", 0},
                 {"se/short.wav", 0}, {"se/good.wav", 1}, {"se/missing.wav", 0}, {"", 0}};
    SoundBuffer b;
    ASSERT_EQ(b.LoadWav(&device, "se/good.wav", 0), 1);
    // Kept as a pointer to compare: a load that released the old buffer before it had checked the
    // new file would change it.
    plat::AudioBuffer* before = b.m_buffer;
    for (const Case& c : cases) {
        EXPECT_EQ(b.LoadWav(&device, c.path, c.offset), 0) << c.path;
        EXPECT_EQ(b.m_buffer, before) << "the previous buffer stays: " << c.path;
    }
    EXPECT_EQ(b.LoadWav(&device, nullptr, 0), 0);
}

// The same Ogg data goes in by three ways, a loose file, a region of a blob and a whole file
// through the region call, and must decode to the same bytes each time.
TEST_F(SoundTest, OggFromAFileAndFromARegionOfABlob) {
    OpenDevice();
    const auto tone = sndfix::Tone(1.5, 44100, 1, 440.0);
    const std::string ogg = Str(sndfix::Ogg(tone, 1, 44100));
    ASSERT_FALSE(ogg.empty());
    Write("voice/a.ogg", ogg);
    Write("voice/voice.pac", std::string(777, '\0') + ogg + std::string(99, 'z'));
    SoundBuffer file;
    ASSERT_EQ(file.LoadOggFile(&device, "voice/a.ogg"), 1);
    // 1.5 s * 44100 samples * 2 bytes = 132300.
    EXPECT_EQ(file.m_bytes, 132300u);
    EXPECT_EQ(file.m_channels, 1);
    EXPECT_EQ(file.m_sampleRate, 44100u);
    EXPECT_EQ(file.m_bitsPerSample, 16);
    // The decoded tone is close to what was encoded.
    const std::string pcm = Contents(file);
    double error = 0, energy = 0;
    // The codec is lossy, so the error is summed over the inside of the tone and weighed against
    // its energy. The first 2000 samples and those from 60000 to 66149 are left out.
    for (std::size_t i = 2000; i < 60000; ++i) {
        // The two bytes are joined lowest first as unsigned values; the cast to int16_t then
        // brings back the sign.
        const auto got = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[2 * i]) |
                                                   (static_cast<std::uint8_t>(pcm[2 * i + 1]) << 8));
        error += std::pow(got - tone[i], 2);
        energy += std::pow(tone[i], 2);
    }
    EXPECT_LT(error / energy, 0.01);

    SoundBuffer region;
    ASSERT_EQ(region.LoadOggRegion(&device, "voice/voice.pac", 777, static_cast<std::uint32_t>(ogg.size())),
              1);
    EXPECT_EQ(region.m_bytes, 132300u);
    EXPECT_EQ(Contents(region), pcm);
    SoundBuffer whole;
    ASSERT_EQ(whole.LoadOggRegion(&device, "voice/a.ogg", 0, 0), 1) << "size 0: the whole file";
    EXPECT_EQ(Contents(whole), pcm);

    SoundBuffer bad;
    // The first 500 bytes of the blob are zero padding, so the region exists but holds no Ogg
    // stream.
    EXPECT_EQ(bad.LoadOggRegion(&device, "voice/voice.pac", 0, 500), 0);
    EXPECT_EQ(bad.LoadOggRegion(&device, "voice/voice.pac", 777, 1u << 30), 0) << "past the end of the file";
    Write("voice/junk.ogg", std::string(5000, 'j'));
    EXPECT_EQ(bad.LoadOggFile(&device, "voice/junk.ogg"), 0);
    EXPECT_EQ(bad.LoadOggFile(&device, "voice/none.ogg"), 0);
    // None of the four refused loads left a buffer behind.
    EXPECT_EQ(bad.m_buffer, nullptr);
}

// The decoded size comes from the stream's own claim of its length: above what any voice
// or effect reaches it is refused before the buffer takes memory; below, the samples
// that are there play and the rest is silence.
TEST_F(SoundTest, OggLengthsPastAnyRealSoundAreRefused) {
    OpenDevice();
    // Eight seconds of tone, so that the stream has more than one audio page, as WithLastGranule
    // needs.
    const std::string ogg = Str(sndfix::Ogg(sndfix::Tone(8.0, 44100, 1, 440.0), 1, 44100));
    ASSERT_FALSE(ogg.empty());
    // A day is 3810240000 samples, which still fits in 32 bits, but its 7620480000 bytes do not. A
    // size worked out in 32 bits would wrap to 3325512704, so the limit has to hold before such a
    // product is relied on.
    const struct {
        const char* name;
        std::uint64_t samples;
        int result;
    } cases[] = {
        {"a minute", 44100ull * 60, 1},
        {"over an hour", 44100ull * 60 * 64, 0},
        {"a day", 44100ull * 3600 * 24, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("voice/long.ogg", WithLastGranule(ogg, c.samples));
        // "head" is four bytes, hence the offset 4 below. Changing the granule leaves the length
        // as it was, so ogg.size() is still the size of the region.
        Write("voice/long.pac", "head" + WithLastGranule(ogg, c.samples));
        // Made after both files are written, so that the strings built for them stay out of what
        // the loads are measured by.
        testing_support::LargestAllocation largest;
        SoundBuffer file, region;
        EXPECT_EQ(file.LoadOggFile(&device, "voice/long.ogg"), c.result);
        EXPECT_EQ(region.LoadOggRegion(&device, "voice/long.pac", 4, static_cast<std::uint32_t>(ogg.size())),
                  c.result);
        if (c.result) {
            // A minute is 2646000 samples and so 5292000 bytes, although the file holds only eight
            // seconds of sound.
            EXPECT_EQ(file.m_bytes, c.samples * 2);
            EXPECT_EQ(region.m_bytes, c.samples * 2);
        } else {
            EXPECT_EQ(file.m_buffer, nullptr);
            EXPECT_EQ(region.m_buffer, nullptr);
            // 64 minutes would take 338688000 bytes; staying under 1 MiB shows that no buffer of
            // the claimed size was tried.
            EXPECT_LT(largest.Bytes(), std::size_t{1} << 20);
        }
    }
}

TEST_F(SoundTest, StereoOggAtAnotherRate) {
    OpenDevice();
    Write("se/s.ogg", Str(sndfix::Ogg(sndfix::Tone(0.5, 22050, 2, 300.0), 2, 22050)));
    SoundBuffer b;
    ASSERT_EQ(b.LoadOggFile(&device, "se/s.ogg"), 1);
    // 0.5 s * 22050 frames * 4 bytes per frame. That it equals the usual sample rate is chance.
    EXPECT_EQ(b.m_bytes, 44100u);
    EXPECT_EQ(b.m_channels, 2);
    EXPECT_EQ(b.m_sampleRate, 22050u);
}

TEST_F(SoundTest, IsIdleAndTheLevelAtThePlayCursor) {
    OpenDevice();
    std::vector<std::int16_t> ramp(1000);
    // Sample i is 3 * i, so the level names the frame the cursor stands on.
    for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<std::int16_t>(i * 3);
    Write("se/r.wav", Str(sndfix::Wav(sndfix::ToBytes(ramp), 1, 44100, 16)));
    SoundBuffer b;
    EXPECT_EQ(b.IsIdle(), 1) << "no buffer";
    ASSERT_EQ(b.LoadWav(&device, "se/r.wav", 0), 1);
    EXPECT_EQ(b.IsIdle(), 1) << "never played";
    b.Play(0);
    audio.Advance(400);
    EXPECT_EQ(b.IsIdle(), 0);
    // The cursor is 400 frames in, and sample 400 is 3 * 400.
    EXPECT_EQ(b.m_level, 1200);
    audio.Advance(600);
    EXPECT_EQ(b.IsIdle(), 1) << "stopped at its end, back at 0";
    EXPECT_EQ(b.m_level, 0);
    b.Play(1);
    audio.Advance(10);
    // Ten frames into a looping play, Rewind alone makes the buffer count as idle; no Stop is
    // needed first.
    EXPECT_EQ(b.Rewind(), 1);
    EXPECT_EQ(b.IsIdle(), 1);
}

TEST_F(SoundTest, LockRetriesOnceOnALostBuffer) {
    OpenDevice();
    SoundBuffer b;
    ASSERT_EQ(b.Create(&device, 0, 400, 1, 44100, 2, 16, 0), 1);
    audio.Device()->LoseBuffers();
    // The device refuses to lock a lost buffer until it is restored, so a 1 here means the wrapper
    // restored it and tried again without the caller's help.
    ASSERT_EQ(b.Lock(0, 400), 1);
    EXPECT_EQ(b.m_lockBytes1, 400u);
    EXPECT_EQ(b.Lock(0, 4), 0) << "already locked";
    EXPECT_EQ(b.Unlock(), 1);
    // Locks pair one to one: a second Unlock has nothing to undo and answers 0.
    EXPECT_EQ(b.Unlock(), 0);
    // 200 bytes from offset 300 of a 400-byte buffer run past its end: 100 bytes up to the end,
    // then 100 more from the start.
    ASSERT_EQ(b.Lock(300, 200), 1);
    EXPECT_EQ(b.m_lockBytes1, 100u);
    EXPECT_EQ(b.m_lockBytes2, 100u);
    // Released while still locked: the lock is forgotten along with the buffer, and the calls
    // below answer 0.
    EXPECT_EQ(b.Release(), 1);
    EXPECT_EQ(b.m_locked, 0u);
    EXPECT_EQ(b.Play(1), 0);
    EXPECT_EQ(b.Stop(), 0);
    EXPECT_EQ(b.Rewind(), 0);
}

// --- MemoryFile ---

TEST_F(SoundTest, MemoryFileCallbacks) {
    std::string hundred(100, '\0');
    // Byte i has the value i, so a byte that was read tells where it came from.
    for (int i = 0; i < 100; ++i) hundred[i] = static_cast<char>(i);
    Write("m.bin", hundred);
    MemoryFile m;
    EXPECT_EQ(m.Load("", 0, 0), 0);
    EXPECT_EQ(m.Load("none.bin", 0, 0), 0);
    // 50 bytes from offset 60 would end at 110 in a file of 100.
    EXPECT_EQ(m.Load("m.bin", 50, 60), 0) << "past the end";
    ASSERT_EQ(m.Load("m.bin", 0, 0), 1);
    EXPECT_EQ(m.m_size, 100u);
    EXPECT_EQ(m.m_position, 0);

    // The cases form a chain, each starting where the one before stopped, so their order matters.
    // A seek out of range fails but still moves to the nearer end: from 95, -200 gives -105, so
    // the result is -1 and the position 0. An unknown whence leaves the position alone, and the
    // end itself, 100, is a valid place.
    struct SeekCase {
        std::int64_t offset;
        int whence;
        int result;
        std::int32_t position;
    } seeks[] = {{10, 2, -1, 100}, {-10, 2, 0, 90}, {5, 1, 0, 95},    {-200, 1, -1, 0},
                 {40, 0, 0, 40},   {7, 3, -1, 40},  {100, 0, 0, 100}, {101, 0, -1, 100}};
    for (const auto& c : seeks) {
        EXPECT_EQ(MemoryFile::SeekCallback(&m, c.offset, c.whence), c.result) << c.offset << "/" << c.whence;
        EXPECT_EQ(MemoryFile::TellCallback(&m), c.position);
    }
    char out[64] = {};
    MemoryFile::SeekCallback(&m, 90, 0);
    EXPECT_EQ(MemoryFile::ReadCallback(out, 4, 5, &m), 2u) << "10 bytes left hold two 4-byte items";
    EXPECT_EQ(out[0], 90);
    // Only whole items are taken: two of 4 bytes move the position from 90 to 98, and the last two
    // bytes stay for a later read.
    EXPECT_EQ(m.m_position, 98);
    EXPECT_EQ(MemoryFile::ReadCallback(out, 0, 5, &m), 0u) << "item size 0";
    EXPECT_EQ(MemoryFile::ReadCallback(nullptr, 1, 5, &m), 0u);
    // A short read returns the items that were there; the next one, at the end, returns 0.
    EXPECT_EQ(MemoryFile::ReadCallback(out, 1, 64, &m), 2u);
    EXPECT_EQ(MemoryFile::ReadCallback(out, 1, 64, &m), 0u);
    EXPECT_EQ(MemoryFile::CloseCallback(nullptr), -1);
    EXPECT_EQ(MemoryFile::CloseCallback(&m), 0);
    EXPECT_EQ(m.m_data, nullptr);
    EXPECT_EQ(m.m_size, 0u);

    // The object can be loaded again after its close, and reading begins at the first byte of the
    // new region, which is byte 30 of the file.
    ASSERT_EQ(m.Load("m.bin", 20, 30), 1);
    EXPECT_EQ(m.m_size, 20u);
    MemoryFile::ReadCallback(out, 1, 1, &m);
    EXPECT_EQ(out[0], 30);
}

// --- The music stream ---

class StreamTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        OpenDevice();
        // The 0 asks for no thread; with one, it would compete with Drain for the same events.
        ASSERT_EQ(stream.Init(&device, 0), 1);
    }
    void TearDown() override {
        // The stream goes before the device, since its buffer was made on that device.
        stream.Release();
        SoundTest::TearDown();
    }
    // Plays ms of virtual time in 10 ms steps, refilling as the thread would.
    void Run(std::uint32_t ms) {
        // One step is 441 frames, far less than the one second that half the buffer holds, so a
        // half is refilled long before the cursor comes round to it again.
        for (std::uint32_t t = 0; t < ms; t += 10) {
            audio.AdvanceMs(10);
            while (stream.ServiceEvent(0) >= 0) {
            }
        }
    }
    void Drain() {
        // ServiceEvent(0) does not wait; a negative result means that no event is left.
        while (stream.ServiceEvent(0) >= 0) {
        }
    }

    SoundStream stream;
};

TEST_F(StreamTest, InitBuildsTheTwoSecondBufferAndItsNotifications) {
    // Two seconds of 44100 Hz stereo at 16 bits; each half is one second, or 44100 frames.
    EXPECT_EQ(stream.m_buffer.m_bytes, 352800u);
    EXPECT_EQ(stream.m_halfSize, 176400u);
    EXPECT_EQ(stream.m_events.Count(), 21);
    EXPECT_EQ(stream.m_buffer.m_sampleRate, 44100u);
    EXPECT_EQ(stream.m_buffer.m_appliedFrequency, 44100u);
    EXPECT_EQ(stream.Fill(0), 0) << "no file";
    // A thread of its own starts and stops.
    SoundStream threaded;
    // With 1 the stream starts a thread, and Release must have ended it by the time it returns.
    ASSERT_EQ(threaded.Init(&device, 1), 1);
    EXPECT_TRUE(threaded.m_thread.Running());
    EXPECT_EQ(threaded.Release(), 1);
    EXPECT_FALSE(threaded.m_thread.Running());
}

// Each case plays six seconds, three times round the buffer, and compares every frame with a
// model. A half holds 44100 frames, so the cases lie below, at and above that size. With 250
// frames a single refill has to go round the data many times, or pad the rest with silence.
TEST_F(StreamTest, RawMusicLoopsFromTheLoopPointOrEndsInSilence) {
    struct Case {
        const char* name;
        std::uint32_t frames, loopFrame, loop;
    } cases[] = {
        {"one buffer, loop from one second", 88200, 44100, 1},
        {"one buffer, once", 88200, 44100, 0},
        {"shorter than a half, loop from the start", 250, 0, 1},
        {"shorter than a half, loop inside", 250, 100, 1},
        {"shorter than a half, once", 250, 0, 0},
        {"exactly a half, once", 44100, 0, 0},
        {"exactly a half, loop from the start", 44100, 0, 1},
        {"loop point off the halves", 70000, 12345, 1},
        {"loop point past the data: from the start", 50000, 60000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loop points in the file count bytes, four to a frame. The 17 bytes in front make the
        // stream work from an offset.
        Write("mus/m.pac",
              std::string(17, 'q') + Str(sndfix::RawMusic(CountingFrames(c.frames), c.loopFrame * 4)));
        ASSERT_EQ(stream.OpenRaw("mus/m.pac", 17), 1);
        EXPECT_EQ(stream.m_kind, SoundStream::kKindRaw);
        // 17 bytes of padding and the 9-byte header of the raw format.
        EXPECT_EQ(stream.m_dataStart, 26u);
        EXPECT_EQ(stream.m_dataSize, c.frames * 4);
        // The stream and the captured output are shared by all the cases, so the frames of the
        // last one have to go.
        audio.ClearOutput();
        ASSERT_EQ(stream.Play(c.loop), 1);
        // Reaching offset 0 signals as soon as play starts, so that step is serviced before any
        // time passes. With the 60 that follow up to six seconds it makes 61 steps of 100 ms, the
        // 6100 checked below.
        Drain();
        Run(6000);
        const std::vector<std::int16_t>& out = audio.Output();
        ASSERT_EQ(out.size(), 6u * 44100 * 2);
        // A loop point at or past the end of the data counts as 0.
        const std::uint32_t loopFrame = c.loopFrame < c.frames ? c.loopFrame : 0;
        std::uint32_t bad = 0;
        for (std::uint32_t t = 0; t < 6 * 44100; ++t) {
            std::int16_t l = 0, r = 0;
            if (t < c.frames || c.loop) {
                // The first pass plays straight through and later ones cover only the part from
                // the loop point. With 250 frames and a loop at 100, t = 399 is frame 249 and t =
                // 400 is frame 100 again.
                const std::uint32_t f =
                    t < c.frames ? t : loopFrame + (t - c.frames) % (c.frames - loopFrame);
                l = static_cast<std::int16_t>(f & 0x7FFF);
                r = static_cast<std::int16_t>((f >> 15) + 1);
            }
            if (out[2 * t] != l || out[2 * t + 1] != r) {
                // Only the first wrong frame is printed; the others are just counted, as one slip
                // would otherwise report up to 264600 of them.
                if (bad++ == 0) ADD_FAILURE() << "frame " << t << ": " << out[2 * t] << "," << out[2 * t + 1];
            }
        }
        EXPECT_EQ(bad, 0u);
        // 100 ms steps started, the one at 6 s included; silence counts too.
        EXPECT_EQ(stream.m_elapsed.load(), 6100u);
        EXPECT_EQ(stream.m_endState, c.loop ? SoundStream::kLoop : SoundStream::kEnded);
        EXPECT_EQ(stream.Stop(), 1);
        EXPECT_EQ(stream.Close(), 1);
        EXPECT_EQ(stream.m_file, nullptr);
        // Stop keeps the elapsed time, and it is Close that sets it back to 0, ready for the next
        // case.
        EXPECT_EQ(stream.m_elapsed.load(), 0u);
    }
}

TEST_F(StreamTest, StopKeepsThePlaceAndPlayGoesOn) {
    Write("mus/a.snd", Str(sndfix::RawMusic(CountingFrames(88200), 0)));
    ASSERT_EQ(stream.OpenRaw("mus/a.snd", 0), 1);
    stream.Play(1);
    Drain();
    Run(500);
    stream.Stop();
    // Events signalled before or by the stop are used up first, so the elapsed time read next is
    // final.
    Drain();
    const std::uint32_t elapsed = stream.m_elapsed.load();
    Run(300);
    EXPECT_EQ(stream.m_elapsed.load(), elapsed);
    audio.ClearOutput();
    stream.Play(1);
    Drain();
    audio.Advance(1);
    // 500 ms are 22050 frames, so the first frame after the pause must be number 22050: nothing is
    // skipped or played twice.
    EXPECT_EQ(audio.Output()[0], static_cast<std::int16_t>(22050 & 0x7FFF));
}

TEST_F(StreamTest, WavMusicLoopsFromItsStart) {
    const std::string wav = Str(sndfix::Wav(CountingFrames(30000), 2, 44100, 16));
    Write("mus/w.pac", std::string(5, 'w') + wav);
    ASSERT_EQ(stream.OpenWav("mus/w.pac", 5), 1);
    EXPECT_EQ(stream.m_kind, SoundStream::kKindWav);
    // Offset 5 plus the 44-byte WAV header.
    EXPECT_EQ(stream.m_dataStart, 49u);
    EXPECT_EQ(stream.m_loopStart, 0u);
    stream.Play(1);
    Drain();
    Run(1000);
    const auto& out = audio.Output();
    EXPECT_EQ(out[2 * 29999], static_cast<std::int16_t>(29999 & 0x7FFF));
    // The 30000 frames are shorter than half the buffer, so this seam lies inside one refill and
    // not at a border between halves.
    EXPECT_EQ(out[2 * 30000], 0);
    EXPECT_EQ(out[2 * 30000 + 1], 1) << "frame 0 again";
    EXPECT_EQ(out[2 * 30001], 1);
}

TEST_F(StreamTest, UntrustedHeaders) {
    std::string wav = Str(sndfix::Wav(CountingFrames(100), 2, 44100, 16));
    // Even a LIST chunk with no content is refused, because "data" has to follow "fmt " directly.
    std::string list = wav.substr(0, 36) + "LIST" + std::string("\0\0\0\0", 4) + wav.substr(36);
    Write("mus/list.wav", list);
    EXPECT_EQ(stream.OpenWav("mus/list.wav", 0), 0);
    EXPECT_EQ(stream.m_file, nullptr) << "the file is closed";
    std::string empty = Str(sndfix::RawMusic({}, 0));
    Write("mus/empty.snd", empty);
    EXPECT_EQ(stream.OpenRaw("mus/empty.snd", 0), 0);
    EXPECT_EQ(stream.m_file, nullptr);
    // Three bytes are less than the 9-byte header.
    Write("mus/short.snd", std::string("\0\0\0", 3));
    EXPECT_EQ(stream.OpenRaw("mus/short.snd", 0), 0);
    EXPECT_EQ(stream.OpenRaw("mus/none.snd", 0), 0);

    // A data size beyond the file ends where the file does.
    std::string big = Str(sndfix::RawMusic(CountingFrames(1000), 0));
    // The data size is at byte 5 of the raw header. The stream cuts the claim down to the 4000
    // bytes the file has left, and loops at that point.
    PutU32(big, 5, 0xFFFFFFF0u);
    Write("mus/big.snd", big);
    ASSERT_EQ(stream.OpenRaw("mus/big.snd", 0), 1);
    EXPECT_EQ(stream.m_dataSize, 4000u);
    stream.Play(1);
    Drain();
    Run(100);
    // The right channel is 1 in frame 0 and 0 in silence, so this tells a loop from padding.
    EXPECT_EQ(audio.Output()[2 * 1000 + 1], 1) << "looped to frame 0 after the file's 1000 frames";
    EXPECT_EQ(U32At(big, 1), 0u);
}

// --- The sound manager ---

class ManagerTest : public GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        audio.SetCapture(true);
    }
    void TearDown() override {
        manager.Release();
        GameFolderFixture::TearDown();
    }
    SoundManager manager;
};

TEST_F(ManagerTest, InitFailureLeavesEverythingSilent) {
    audio.FailOpen(true);
    EXPECT_EQ(manager.Init(plat::kNoWindow, 0), 0);
    // A valid file, so the missing device is the only reason for the load to fail.
    Write("se/a.wav", Str(sndfix::Wav(sndfix::ToBytes({1, 2, 3, 4}), 1, 44100, 16)));
    EXPECT_EQ(manager.LoadChannel(0, "se/a.wav", 0, 0, 0), 0);
    EXPECT_EQ(manager.PlayChannel(0, 0), 0);
    EXPECT_EQ(manager.IsChannelIdle(0), 1);
    EXPECT_EQ(manager.PlayStream(1), 0);
    EXPECT_EQ(manager.SetStreamVolume(-100), 0);
}

// LoadChannel takes the offset, the size and then a kind: 0 is a WAV, 1 a loose Ogg and 5 an Ogg
// inside a blob. An unknown kind still reports 1, so success alone does not prove that a sound was
// loaded.
TEST_F(ManagerTest, ChannelKindsAndRanges) {
    ASSERT_EQ(manager.Init(plat::kNoWindow, 0), 1);
    for (int i = 0; i < SoundManager::kChannels; ++i) EXPECT_EQ(manager.m_channels[i], &manager.m_buffers[i]);
    const auto tone = sndfix::Tone(0.25, 44100, 1, 500.0);
    const std::string ogg = Str(sndfix::Ogg(tone, 1, 44100));
    Write("se/a.wav", Str(sndfix::Wav(sndfix::ToBytes(tone), 1, 44100, 16)));
    Write("se/a.ogg", ogg);
    Write("se/se.pac", std::string(40, 'p') + ogg);
    EXPECT_EQ(manager.IsChannelIdle(2), 1) << "never loaded";
    EXPECT_EQ(manager.LoadChannel(0, "se/a.wav", 0, 0, 0), 1);
    // 0.25 s * 44100 samples * 2 bytes = 22050; the Ogg versions of the tone must decode to the
    // same size.
    EXPECT_EQ(manager.m_buffers[0].m_bytes, 22050u);
    EXPECT_EQ(manager.LoadChannel(1, "se/a.ogg", 999, 5, 1), 1) << "offset and size unused for a loose Ogg";
    EXPECT_EQ(manager.m_buffers[1].m_bytes, 22050u);
    EXPECT_EQ(manager.LoadChannel(2, "se/se.pac", 40, static_cast<std::uint32_t>(ogg.size()), 5), 1);
    EXPECT_EQ(manager.m_buffers[2].m_bytes, 22050u);
    plat::AudioBuffer* before = manager.m_buffers[2].m_buffer;
    EXPECT_EQ(manager.LoadChannel(2, "se/a.wav", 0, 0, 9), 1) << "kind 9 loads nothing";
    EXPECT_EQ(manager.m_buffers[2].m_buffer, before);
    EXPECT_EQ(manager.LoadChannel(3, "se/missing.wav", 0, 0, 0), 0);
    EXPECT_EQ(manager.LoadChannel(5, "se/a.wav", 0, 0, 0), 0) << "no channel 5";
    EXPECT_EQ(manager.LoadChannel(-1, "se/a.wav", 0, 0, 0), 0);

    // The manager applies values without changing the requested ones.
    EXPECT_EQ(manager.SetChannelVolume(0, 400), 1);
    EXPECT_EQ(manager.m_buffers[0].m_appliedVolume, 0);
    EXPECT_EQ(manager.SetChannelVolume(0, -1500), 1);
    EXPECT_EQ(manager.m_buffers[0].m_appliedVolume, -1500);
    EXPECT_EQ(manager.m_buffers[0].m_requestedVolume, 0);
    EXPECT_EQ(manager.SetChannelPan(0, 99999), 1);
    EXPECT_EQ(manager.m_buffers[0].m_appliedPan, 10000);
    EXPECT_EQ(manager.SetChannelFrequency(0, 1), 1);
    EXPECT_EQ(manager.m_buffers[0].m_appliedFrequency, 100u);
    EXPECT_EQ(manager.SetChannelVolume(7, 0), 0);

    EXPECT_EQ(manager.PlayChannel(1, 0), 1);
    // 100 of the tone's 11025 frames, so the channel is still busy.
    audio.Advance(100);
    EXPECT_EQ(manager.IsChannelIdle(1), 0);
    EXPECT_EQ(manager.StopChannel(1), 1);
    EXPECT_EQ(manager.ReleaseChannel(1), 1);
    // A released channel is idle again but cannot be played until it is loaded.
    EXPECT_EQ(manager.IsChannelIdle(1), 1);
    EXPECT_EQ(manager.PlayChannel(1, 0), 0);
}

// Here the last argument is the kind: 0 opens a WAV and 1 and 3 raw music, the latter tried at an
// offset. As with channels, an unknown kind reports 1 and leaves the open stream as it was.
TEST_F(ManagerTest, StreamKinds) {
    ASSERT_EQ(manager.Init(plat::kNoWindow, 0), 1);
    Write("mus/a.wav", Str(sndfix::Wav(CountingFrames(1000), 2, 44100, 16)));
    Write("mus/a.snd", Str(sndfix::RawMusic(CountingFrames(1000), 40)));
    Write("mus/bgm.pac", std::string(8, 'b') + Str(sndfix::RawMusic(CountingFrames(1000), 0)));
    EXPECT_EQ(manager.OpenStream("mus/a.wav", 0, 0), 1);
    EXPECT_EQ(manager.m_stream.m_kind, SoundStream::kKindWav);
    EXPECT_EQ(manager.OpenStream("mus/a.snd", 0, 1), 1);
    EXPECT_EQ(manager.m_stream.m_kind, SoundStream::kKindRaw);
    // In bytes, so this is frame 10.
    EXPECT_EQ(manager.m_stream.m_loopStart, 40u);
    EXPECT_EQ(manager.OpenStream("mus/bgm.pac", 8, 3), 1);
    // 8 bytes in front and the 9-byte raw header.
    EXPECT_EQ(manager.m_stream.m_dataStart, 17u);
    EXPECT_EQ(manager.OpenStream("mus/a.wav", 0, 8), 1) << "kind 8 opens nothing";
    EXPECT_EQ(manager.m_stream.m_dataStart, 17u);
    EXPECT_EQ(manager.OpenStream("mus/none.snd", 0, 2), 0);
    EXPECT_EQ(manager.SetStreamVolume(-20000), 1);
    EXPECT_EQ(manager.m_stream.m_buffer.m_appliedVolume, -10000);
    EXPECT_EQ(manager.SetStreamPan(-20000), 1);
    EXPECT_EQ(manager.m_stream.m_buffer.m_appliedPan, -10000);
    EXPECT_EQ(manager.SetStreamFrequency(0), 1);
    EXPECT_EQ(manager.m_stream.m_buffer.m_appliedFrequency, 0u);
    EXPECT_EQ(manager.PlayStream(1), 1);
    EXPECT_EQ(manager.StopStream(), 1);
    EXPECT_EQ(manager.Release(), 1);
    EXPECT_EQ(audio.Device(), nullptr);
    EXPECT_EQ(manager.Release(), 1) << "safe to repeat";
}

}  // namespace
