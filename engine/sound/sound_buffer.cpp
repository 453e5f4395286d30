/*
 * Loads a WAV or Ogg Vorbis sound into one device buffer and steers its playback. Each loader
 * checks the sizes it is told, then goes through Create, Lock, a fill of the one or two locked
 * parts, Unlock and ReadBackControls, in that order. The lock state and the format live in the
 * object, so a new Create starts by releasing the old buffer. Methods report 1 or 0, and those
 * that need a buffer do nothing on the device without one.
 */
#include "engine/sound/sound_buffer.h"

#include <climits>
#include <cstring>
#include <memory>

#include "engine/base/byte_order.h"
#include "engine/sound/memory_file.h"
#include "engine/sound/sound_device.h"
#include "platform/files.h"
#include "platform/ogg_vorbis.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// 256 MiB of decoded samples: 25 minutes of 44.1 kHz stereo, far past any voice or effect.
constexpr std::uint32_t kMostOggBytes = 256u << 20;

// Reads the whole of n bytes, or fails.
bool ReadAll(plat::File& file, void* dest, std::uint32_t n) { return n == 0 || file.Read(dest, n) == n; }

// Fills [dest, dest + n) from the decoder; stops at the end of the stream or an error.
void Decode(plat::OggVorbisFile& ogg, std::uint8_t* dest, std::uint32_t n) {
    std::uint32_t got = 0;
    while (got < n) {
        const std::uint32_t want = n - got;
        // One read may return fewer bytes than asked, hence the loop. The 0, 2, 1 ask for
        // little-endian, 16-bit, signed samples, which must match the 16-bit format FillFromOgg
        // creates.
        const long r = ogg.Read(reinterpret_cast<char*>(dest + got),
                                want > INT_MAX ? INT_MAX : static_cast<int>(want), 0, 2, 1, nullptr);
        if (r <= 0) break;
        got += static_cast<std::uint32_t>(r);
    }
}

}  // namespace

SoundBuffer::~SoundBuffer() { Release(); }

// The old buffer is released before the new size is checked, so a refused size leaves the object
// empty, not holding the earlier sound.
int SoundBuffer::Create(SoundDevice* device, std::uint32_t sizeUnit, std::uint32_t size,
                        std::uint16_t formatTag, std::uint32_t sampleRate, std::uint16_t channels,
                        std::uint16_t bitsPerSample, std::uint32_t flags) {
    if (!device || !device->m_device) return 0;
    if (m_buffer) Release();
    // Bytes per sample frame. Two seconds of 16-bit stereo at 44100 Hz: 2 * 2 = 4 here, 176400 per
    // second, 352800 bytes in all. The products are 64-bit so that a size past 32 bits is seen and
    // refused below instead of wrapping to a small one.
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(bitsPerSample / 8) * channels;
    const std::uint64_t perSecond = static_cast<std::uint64_t>(blockAlign) * sampleRate;
    const std::uint64_t bytes = sizeUnit == 1 ? size * perSecond : size;
    if (bytes == 0 || bytes > 0xFFFFFFFFu) return 0;
    plat::AudioFormat format;
    format.formatTag = formatTag;
    format.channels = channels;
    format.sampleRate = sampleRate;
    format.bitsPerSample = bitsPerSample;
    plat::AudioBuffer* b = device->m_device->CreateBuffer(format, static_cast<std::uint32_t>(bytes),
                                                          flags ? flags : SOUND_BUFFER_DEFAULT_FLAGS);
    if (!b) return 0;
    // The inner device is kept as a plain pointer and used up to Release, so it must outlive this
    // buffer.
    m_device = device->m_device;
    m_buffer = b;
    m_bytes = static_cast<std::uint32_t>(bytes);
    m_channels = channels;
    m_sampleRate = sampleRate;
    m_bitsPerSample = bitsPerSample;
    m_bytesPerSample = static_cast<std::uint16_t>(bitsPerSample / 8);
    return 1;
}

// Takes the device's own values as both requested and applied. A volume, pan or frequency set
// before a load is therefore replaced by it; set them afterwards.
void SoundBuffer::ReadBackControls() {
    std::int32_t v = 0, p = 0;
    std::uint32_t f = 0;
    m_device->GetVolume(m_buffer, &v);
    m_device->GetPan(m_buffer, &p);
    m_device->GetFrequency(m_buffer, &f);
    m_requestedVolume = m_appliedVolume = v;
    m_requestedPan = m_appliedPan = p;
    m_requestedFrequency = m_appliedFrequency = f;
}

// The offset lets a WAV sit inside a larger file; the header's fields are read relative to it.
int SoundBuffer::LoadWav(SoundDevice* device, const char* path, std::uint32_t offset) {
    if (!path || !*path) return 0;
    std::unique_ptr<plat::File> file = plat::Files().Open(path, plat::FileMode::Read);
    if (!file) return 0;
    std::uint8_t h[44];
    if (!file->Seek(offset) || file->Read(h, sizeof h) != sizeof h) return 0;
    // Only the plain 44-byte layout is accepted, with the data chunk right at byte 36. A file with
    // another chunk in between is refused.
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0 ||
        std::memcmp(h + 12, "fmt ", 4) != 0 || std::memcmp(h + 36, "data", 4) != 0)
        return 0;
    const std::uint16_t formatTag = GetU16(h + 20);
    const std::uint16_t channels = GetU16(h + 22);
    const std::uint32_t rate = GetU32(h + 24);
    const std::uint16_t bits = GetU16(h + 34);
    const std::uint32_t dataSize = GetU32(h + 40);
    // The data must lie inside the file: a header that promises more is refused rather
    // than read short.
    const std::uint64_t length = file->Size();
    // With offset 100 and 1000 data bytes the file must hold at least 1144. The sum is 64-bit, so
    // a huge dataSize cannot wrap past the test.
    if (dataSize == 0 || static_cast<std::uint64_t>(offset) + 44 + dataSize > length) return 0;
    if (!Create(device, 0, dataSize, formatTag, rate, channels, bits, 0)) return 0;
    if (!Lock(0, dataSize)) return 0;
    // The header read left the file at the first data byte, and the second part continues where
    // the first ended.
    const bool ok =
        ReadAll(*file, m_lock1, m_lockBytes1) && (!m_lock2 || ReadAll(*file, m_lock2, m_lockBytes2));
    Unlock();
    if (!ok) return 0;
    ReadBackControls();
    return 1;
}

int SoundBuffer::FillFromOgg(SoundDevice* device, plat::OggVorbisFile& ogg) {
    int channels = 0;
    long rate = 0;
    if (!ogg.Info(&channels, &rate)) return 0;
    const double total = ogg.TimeTotal();
    // 2.0 is the bytes in a 16-bit sample: 1.5 seconds of mono at 22050 Hz gives 66150. The test
    // below is written as a negated >= so that a NaN length is refused too.
    const double bytes = 2.0 * channels * static_cast<double>(rate) * total;
    // The length is the stream's own claim: one past what any voice or effect decodes to
    // is refused before the buffer takes memory.
    if (!(bytes >= 1.0) || bytes > static_cast<double>(kMostOggBytes) || channels <= 0 || channels > 0xFFFF ||
        rate <= 0 || rate > 0x7FFFFFFF)
        return 0;
    const auto size = static_cast<std::uint32_t>(bytes);
    if (!Create(device, 0, size, 1, static_cast<std::uint32_t>(rate), static_cast<std::uint16_t>(channels),
                16, 0))
        return 0;
    if (!Lock(0, size)) return 0;
    Decode(ogg, static_cast<std::uint8_t*>(m_lock1), m_lockBytes1);
    // The decoder keeps its place, so this part carries on from the first.
    if (m_lock2) Decode(ogg, static_cast<std::uint8_t*>(m_lock2), m_lockBytes2);
    Unlock();
    ReadBackControls();
    return 1;
}

// The decoder reads from the open file while FillFromOgg runs, so the file is declared first and
// outlives it.
int SoundBuffer::LoadOggFile(SoundDevice* device, const char* path) {
    if (!path || !*path) return 0;
    std::unique_ptr<plat::File> file = plat::Files().Open(path, plat::FileMode::Read);
    if (!file) return 0;
    plat::OggVorbisFile ogg;
    if (ogg.Open(file.get()) != 0) return 0;
    const int r = FillFromOgg(device, ogg);
    ogg.Clear();
    return r;
}

int SoundBuffer::LoadOggRegion(SoundDevice* device, const char* path, std::uint32_t offset,
                               std::uint32_t size) {
    MemoryFile memory;
    if (!memory.Load(path, size, offset)) return 0;
    plat::OggVorbisFile ogg;
    if (ogg.OpenCallbacks(&memory, MemoryFile::Callbacks()) != 0) {
        // The close callback is counted on only after a successful open, so this path frees the
        // copy itself.
        memory.Free();
        return 0;
    }
    const int r = FillFromOgg(device, ogg);
    ogg.Clear();  // frees the memory copy through the close callback
    return r;
}

// Locks a range into the object's own fields. They hold one range only, so a second call before
// Unlock is refused.
int SoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes) {
    if (!m_buffer || m_locked) return 0;
    plat::AudioResult r =
        m_device->Lock(m_buffer, offset, bytes, &m_lock1, &m_lockBytes1, &m_lock2, &m_lockBytes2);
    // A lost buffer is restored and the lock tried once more; a second failure is final.
    if (r == plat::AudioResult::kLost) {
        m_device->Restore(m_buffer);
        r = m_device->Lock(m_buffer, offset, bytes, &m_lock1, &m_lockBytes1, &m_lock2, &m_lockBytes2);
    }
    if (r != plat::AudioResult::kOk) {
        m_lock1 = m_lock2 = nullptr;
        m_lockBytes1 = m_lockBytes2 = 0;
        return 0;
    }
    m_locked = 1;
    return 1;
}

// Leaves m_locked and the stored parts untouched, so it must be paired with the Unlock that takes
// the same four values, not with the one without arguments.
int SoundBuffer::Lock(void** part1, std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2) {
    if (!m_buffer) return 0;
    plat::AudioResult r = m_device->Lock(m_buffer, 0, m_bytes, part1, bytes1, part2, bytes2);
    if (r == plat::AudioResult::kLost) {
        m_device->Restore(m_buffer);
        r = m_device->Lock(m_buffer, 0, m_bytes, part1, bytes1, part2, bytes2);
    }
    return r == plat::AudioResult::kOk ? 1 : 0;
}

int SoundBuffer::Unlock() {
    if (!m_buffer || !m_locked) return 0;
    if (m_device->Unlock(m_buffer, m_lock1, m_lockBytes1, m_lock2, m_lockBytes2) != plat::AudioResult::kOk)
        return 0;
    // Cleared only on success: after a failed unlock the object still counts as locked and Release
    // tries again.
    m_locked = 0;
    return 1;
}

int SoundBuffer::Unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2) {
    if (!m_buffer) return 0;
    return m_device->Unlock(m_buffer, part1, bytes1, part2, bytes2) == plat::AudioResult::kOk ? 1 : 0;
}

int SoundBuffer::Play(std::uint32_t loop) {
    if (!m_buffer) return 0;
    return m_device->Play(m_buffer, loop != 0) == plat::AudioResult::kOk ? 1 : 0;
}

int SoundBuffer::Stop() {
    if (!m_buffer) return 0;
    return m_device->Stop(m_buffer) == plat::AudioResult::kOk ? 1 : 0;
}

int SoundBuffer::Rewind() {
    if (!m_buffer) return 0;
    m_device->Stop(m_buffer);
    return m_device->SetPosition(m_buffer, 0) == plat::AudioResult::kOk ? 1 : 0;
}

// Keeps the value as asked, unclamped, and returns 1 even when the device did not take it.
// ApplyVolume changes only the applied value, so the request survives it. Pan and frequency work
// the same way.
int SoundBuffer::SetVolume(std::int32_t volume) {
    m_requestedVolume = volume;
    ApplyVolume(volume);
    return 1;
}

int SoundBuffer::SetPan(std::int32_t pan) {
    m_requestedPan = pan;
    ApplyPan(pan);
    return 1;
}

int SoundBuffer::SetFrequency(std::uint32_t frequency) {
    m_requestedFrequency = frequency;
    ApplyFrequency(frequency);
    return 1;
}

int SoundBuffer::ApplyVolume(std::int32_t volume) {
    if (!m_buffer) return 0;
    if (volume > 0) volume = 0;
    if (volume < -10000) volume = -10000;
    // Compared after clamping: at -10000 already, a request for -12000 makes no device call.
    if (volume == m_appliedVolume) return 1;
    if (m_device->SetVolume(m_buffer, volume) != plat::AudioResult::kOk) return 0;
    m_appliedVolume = volume;
    return 1;
}

int SoundBuffer::ApplyPan(std::int32_t pan) {
    if (!m_buffer) return 0;
    if (pan < -10000) pan = -10000;
    if (pan > 10000) pan = 10000;
    if (m_device->SetPan(m_buffer, pan) != plat::AudioResult::kOk) return 0;
    m_appliedPan = pan;
    return 1;
}

int SoundBuffer::ApplyFrequency(std::uint32_t frequency) {
    if (!m_buffer) return 0;
    // Zero goes to the device as it is; other values are held to 100..200000, so 50 becomes 100.
    if (frequency != 0) {
        if (frequency < 100) frequency = 100;
        if (frequency > 200000) frequency = 200000;
    }
    if (m_device->SetFrequency(m_buffer, frequency) != plat::AudioResult::kOk) return 0;
    m_appliedFrequency = frequency;
    return 1;
}

// The offset is in bytes. Local pointers keep this lock apart from the stored one. A failed lock,
// another sample size or an offset outside the first part gives 0.
std::int32_t SoundBuffer::SampleAt(std::uint32_t offset) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (!Lock(&p1, &n1, &p2, &n2)) return 0;
    std::int32_t value = 0;
    const auto* d = static_cast<const std::uint8_t*>(p1);
    // The offset < n1 test must come before the subtraction, which is unsigned and would wrap.
    // With n1 = 1000, offset 999 has one byte left and yields 0 for 16-bit samples.
    if (m_bytesPerSample == 1 && offset < n1) {
        value = static_cast<std::int8_t>(d[offset]);
    } else if (m_bytesPerSample == 2 && offset < n1 && n1 - offset >= 2) {
        value = static_cast<std::int16_t>(GetU16(d + offset));
    }
    Unlock(p1, n1, p2, n2);
    return value;
}

// Judges by the play position alone, and as a side effect refreshes m_level with the raw sample
// there, locking the buffer to read it.
int SoundBuffer::IsIdle() {
    m_level = 0;
    if (!m_buffer) return 1;
    std::uint32_t play = 0, write = 0;
    m_device->GetPosition(m_buffer, &play, &write);
    m_level = SampleAt(play);
    return play == 0 ? 1 : 0;
}

// Unlocks first, while the buffer and device pointers still stand, then resets every field. A
// repeated call finds nothing to destroy and still returns 1.
int SoundBuffer::Release() {
    if (m_locked) Unlock();
    if (m_buffer && m_device) m_device->DestroyBuffer(m_buffer);
    m_device = nullptr;
    m_buffer = nullptr;
    m_appliedVolume = m_appliedPan = 0;
    m_appliedFrequency = 0;
    m_requestedVolume = m_requestedPan = 0;
    m_requestedFrequency = 0;
    m_bytes = 0;
    m_channels = 0;
    m_sampleRate = 0;
    m_bitsPerSample = m_bytesPerSample = 0;
    m_locked = 0;
    m_level = 0;
    m_lock1 = m_lock2 = nullptr;
    m_lockBytes1 = m_lockBytes2 = 0;
    return 1;
}

// The loaders create with the default flags, so a buffer for notifications comes from a direct
// Create call with its own flags.
int SoundBuffer::SetNotifications(const plat::AudioNotify* list, int count) {
    if (!m_buffer) return 0;
    return m_device->SetNotifications(m_buffer, list, count) == plat::AudioResult::kOk ? 1 : 0;
}
