// The mixer behind every audio device: buffers of PCM played at their own rate (linear
// interpolation when resampled) into a float accumulator, then clamped to 16 bits.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/audio.h"

namespace plat {

namespace {

// Mixes a device's playing buffers into 16-bit stereo and signals events as cursors reach marked
// frames. Callers change buffer state under the device's one mutex; Mix takes the same mutex,
// clears the accumulator, has MixBuffer add each playing buffer, then clamps the sum. MixBuffer
// cuts the block into spans that end at the next note or the buffer's end, so the sample loops
// need no notification checks. NullAudio drives the same mixer from its caller's thread. Cursors
// and steps are 32.32 fixed point, with kOne as one source frame.
constexpr std::uint64_t kOne = std::uint64_t{1} << 32;

// A notification with its byte offset turned into a source frame. The event group is borrowed:
// Fire uses the pointer later, so the group must live until the notes are replaced or the buffer
// is gone. Stop notes leave frame at 0, which nothing reads.
struct Note {
    std::uint32_t frame;
    EventGroup* events;
    int index;
};

}  // namespace

// All state of one sound, guarded by the device mutex. data keeps its size after CreateBuffer, so
// pointers handed out by Lock stay good until the buffer is destroyed.
struct AudioBuffer {
    std::vector<std::uint8_t> data;
    AudioFormat format;
    std::uint32_t blockAlign = 0;
    // Whole frames, at least 1. Bytes after the last whole frame are stored but never played.
    std::uint32_t frames = 0;
    std::uint32_t flags = 0;
    bool playing = false;
    bool looping = false;
    // Set by LoseBuffers and cleared by Restore; meanwhile Lock and Play answer kLost.
    bool lost = false;
    std::uint64_t pos = 0;  // source frames, 32.32 fixed point; always below frames
    std::int32_t volume = 0;
    std::int32_t pan = 0;
    std::uint32_t frequency = 0;  // 0: the format's own rate
    std::vector<Note> notes;      // sorted by frame
    std::vector<Note> stopNotes;
    // The gain of each side and the level it was worked out for: the power is dear at
    // every block, and levels seldom change.
    std::int32_t gainLevel[2] = {INT32_MIN, INT32_MIN};
    float gain[2] = {};
};

struct AudioDevice::State {
    mutable std::mutex mutex;
    // Owned: freed by DestroyBuffer, or by the device's destructor if still listed.
    std::vector<AudioBuffer*> buffers;
    std::vector<float> accum;
    std::int32_t primaryVolume = 0;
    // A paused output waits here for a buffer to start.
    std::condition_variable started;
    // Never goes back to false, so WaitForSound returns false from then on, even while a buffer
    // plays.
    bool waitsEnded = false;
    int waiting = 0;
    // The caller must hold the mutex.
    bool AnyPlaying() const {
        return std::any_of(buffers.begin(), buffers.end(), [](const AudioBuffer* b) { return b->playing; });
    }
};

namespace {

// Turns hundredths of a decibel into a linear factor: -2000 is -20 dB and gives 0.1, -600 gives
// about 0.5. The floor gives true silence, which lets MixBuffer skip the sample work; sums of
// volume, pan and master may lie below it.
float Gain(std::int32_t hundredthsDb) {
    if (hundredthsDb <= kAudioVolumeMin) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// The lowest level MixBuffer can ask for is -30000, so the INT32_MIN start value never matches and
// the first call works out the gain.
float CachedGain(AudioBuffer& b, int side, std::int32_t level) {
    if (b.gainLevel[side] != level) {
        b.gainLevel[side] = level;
        b.gain[side] = Gain(level);
    }
    return b.gain[side];
}

// Runs with the device mutex held, from Mix, Play or Stop. That mutex is not recursive, so code
// run by Signal must not call back into the device on this thread.
void Fire(const Note& n) {
    if (n.events) n.events->Signal(n.index);
}

void FireStop(AudioBuffer& b) {
    for (const Note& n : b.stopNotes) Fire(n);
}

// Notes with from < frame <= to.
void FireBetween(AudioBuffer& b, std::int64_t from, std::int64_t to) {
    for (const Note& n : b.notes)
        if (n.frame > from && n.frame <= to) Fire(n);
}

// Reads source frame i as a left and right float on the 16-bit scale; mono goes to both sides. The
// caller keeps i below the frame count, as nothing is checked here.
template <int Bytes, int Channels>
inline void ReadFrame(const std::uint8_t* d, std::uint32_t i, float* l, float* r) {
    const std::uint8_t* p = d + static_cast<std::size_t>(i) * Bytes * Channels;
    // Unsigned 8-bit has its silence at 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
    // 32512.
    if constexpr (Bytes == 1) {
        *l = static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
        *r = Channels == 2 ? static_cast<float>((static_cast<int>(p[1]) - 128) * 256) : *l;
    } else {
        *l = static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
        *r = Channels == 2 ? static_cast<float>(static_cast<std::int16_t>(p[2] | (p[3] << 8))) : *l;
    }
}

// Adds n output frames to out and leaves b.pos alone; MixBuffer moves the cursor afterwards, also
// for spans it does not mix. The caller picks n so that each position read lies below b.frames.
template <int Bytes, int Channels>
void MixSpan(const AudioBuffer& b, float* out, std::uint32_t n, std::uint64_t step, float gl, float gr) {
    const std::uint8_t* d = b.data.data();
    std::uint64_t pos = b.pos;
    // At the output rate with no fraction, each output frame is exactly one source frame. A cursor
    // left between frames by an earlier rate must still interpolate.
    if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
        std::uint32_t i = static_cast<std::uint32_t>(pos >> 32);
        for (std::uint32_t k = 0; k < n; ++k) {
            float l, r;
            ReadFrame<Bytes, Channels>(d, i + k, &l, &r);
            out[2 * k] += l * gl;
            out[2 * k + 1] += r * gr;
        }
        return;
    }
    const float scale = 1.0f / 4294967296.0f;
    for (std::uint32_t k = 0; k < n; ++k, pos += step) {
        std::uint32_t i = static_cast<std::uint32_t>(pos >> 32);
        std::uint32_t j = i + 1;
        // The last frame has no successor: a looping buffer blends into its first frame, a
        // one-shot one holds its last value.
        if (j >= b.frames) j = b.looping ? 0 : i;
        float frac = static_cast<float>(pos & 0xFFFFFFFFu) * scale;
        float l0, r0, l1, r1;
        ReadFrame<Bytes, Channels>(d, i, &l0, &r0);
        ReadFrame<Bytes, Channels>(d, j, &l1, &r1);
        out[2 * k] += (l0 + (l1 - l0) * frac) * gl;
        out[2 * k + 1] += (r0 + (r1 - r0) * frac) * gr;
    }
}

// Source frames per output frame: 22050 Hz gives half of kOne. The lowest rate allowed, 100 Hz,
// still gives a step above zero, which the division in MixBuffer needs.
std::uint64_t StepOf(const AudioBuffer& b) {
    std::uint64_t rate = b.frequency ? b.frequency : b.format.sampleRate;
    return (rate << 32) / kAudioOutputRate;
}

// Adds up to n output frames of one buffer and moves its cursor. If a one-shot buffer ends early,
// the rest of out keeps what the other buffers added.
void MixBuffer(AudioBuffer& b, float* out, std::uint32_t n, std::int32_t master) {
    const std::uint64_t step = StepOf(b);
    const std::int32_t v = b.volume + master;
    // Pan only lowers the far side: with pan 600 the left is 6 dB down and the right keeps its
    // level. Master and buffer volume add up because both are in decibels.
    const float gl = CachedGain(b, 0, v - std::max(b.pan, 0));
    const float gr = CachedGain(b, 1, v + std::min(b.pan, 0));
    // A silent buffer still advances and fires its notes; only the sample work is skipped.
    const bool audible = gl > 0.0f || gr > 0.0f;
    while (n > 0 && b.playing) {
        const std::uint32_t c = static_cast<std::uint32_t>(b.pos >> 32);
        std::uint32_t next = b.frames;
        // The notes are sorted, so the first one past the cursor is the nearest.
        for (const Note& note : b.notes) {
            if (note.frame > c) {
                next = std::min(next, note.frame);
                break;
            }
        }
        const std::uint64_t target = static_cast<std::uint64_t>(next) << 32;
        // Output frames needed to reach the target, rounded up. With step 1.5, cursor 0 and target
        // 4, k is 3: frames are read at 0, 1.5 and 3, and the cursor lands on 4.5. As next is
        // above c, k is at least 1 and the loop moves on.
        const std::uint64_t k = (target - b.pos + step - 1) / step;
        const std::uint32_t m = static_cast<std::uint32_t>(std::min<std::uint64_t>(k, n));
        if (audible) {
            // Bit depth gives 0 or 2 and stereo adds 1, so 8-bit stereo is 1 and 16-bit mono is 2.
            const int kind = (b.format.bitsPerSample == 8 ? 0 : 2) + (b.format.channels == 2 ? 1 : 0);
            switch (kind) {
                case 0:
                    MixSpan<1, 1>(b, out, m, step, gl, gr);
                    break;
                case 1:
                    MixSpan<1, 2>(b, out, m, step, gl, gr);
                    break;
                case 2:
                    MixSpan<2, 1>(b, out, m, step, gl, gr);
                    break;
                default:
                    MixSpan<2, 2>(b, out, m, step, gl, gr);
                    break;
            }
        }
        b.pos += m * step;
        out += 2 * static_cast<std::size_t>(m);
        n -= m;
        std::uint64_t c1 = b.pos >> 32;
        // The block ran out before the target, so no note was reached.
        if (c1 < next) continue;
        // A large step can pass several notes at once. Frame c is left out because it fired when
        // the cursor arrived or when Play started there.
        FireBetween(b, c, static_cast<std::int64_t>(c1));
        // Loops because a step can exceed a very short buffer: with 2 frames and a cursor at 4.5,
        // it wraps twice. Starting each pass from -1 includes notes on frame 0.
        while (c1 >= b.frames) {
            if (!b.looping) {
                b.playing = false;
                b.pos = 0;
                FireStop(b);
                return;
            }
            b.pos -= static_cast<std::uint64_t>(b.frames) << 32;
            c1 -= b.frames;
            FireBetween(b, -1, static_cast<std::int64_t>(c1));
        }
    }
}

// Guards what the mixer relies on: one of the four sample layouts in MixBuffer, and a rate that
// gives a usable step.
bool ValidFormat(const AudioFormat& f) {
    return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.sampleRate >= kAudioFrequencyMin &&
           f.sampleRate <= kAudioFrequencyMax;
}

}  // namespace

AudioDevice::AudioDevice() : m(std::make_unique<State>()) {}

// Takes no lock, so no other thread may still be using the device.
AudioDevice::~AudioDevice() {
    for (AudioBuffer* b : m->buffers) delete b;
}

AudioResult AudioDevice::SetPrimaryFormat(const AudioFormat& f) {
    if (f.formatTag != 1 || f.channels != 2 || f.sampleRate != kAudioOutputRate || f.bitsPerSample != 16)
        return AudioResult::kFailed;
    return AudioResult::kOk;
}

AudioResult AudioDevice::GetPrimary(std::int32_t* volume, std::int32_t* pan, std::uint32_t* frequency) const {
    std::lock_guard<std::mutex> hold(m->mutex);
    if (volume) *volume = m->primaryVolume;
    if (pan) *pan = 0;
    if (frequency) *frequency = kAudioOutputRate;
    return AudioResult::kOk;
}

AudioResult AudioDevice::SetPrimaryVolume(std::int32_t volume) {
    if (volume < kAudioVolumeMin || volume > kAudioVolumeMax) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    m->primaryVolume = volume;
    return AudioResult::kOk;
}

AudioBuffer* AudioDevice::CreateBuffer(const AudioFormat& format, std::uint32_t bytes, std::uint32_t flags) {
    if (!ValidFormat(format)) return nullptr;
    const std::uint32_t align = static_cast<std::uint32_t>(format.bitsPerSample / 8) * format.channels;
    // Guarantees at least one frame; SetPosition and the mixer count on it.
    if (bytes < align) return nullptr;
    auto* b = new AudioBuffer;
    // Silence is the middle value 0x80 in unsigned 8-bit and 0 in signed 16-bit.
    b->data.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
    b->format = format;
    b->blockAlign = align;
    b->frames = bytes / align;
    b->flags = flags;
    std::lock_guard<std::mutex> hold(m->mutex);
    m->buffers.push_back(b);
    return b;
}

void AudioDevice::DestroyBuffer(AudioBuffer* buffer) {
    if (!buffer) return;
    std::lock_guard<std::mutex> hold(m->mutex);
    // Looked up by address before any use, so a pointer not in the list is ignored.
    auto it = std::find(m->buffers.begin(), m->buffers.end(), buffer);
    if (it == m->buffers.end()) return;
    m->buffers.erase(it);
    delete buffer;
}

AudioResult AudioDevice::Lock(AudioBuffer* b, std::uint32_t offset, std::uint32_t bytes, void** part1,
                              std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2) {
    if (!b || !part1 || !bytes1) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    if (b->lost) return AudioResult::kLost;
    const std::uint32_t size = static_cast<std::uint32_t>(b->data.size());
    if (bytes == 0 || bytes > size || offset >= size) return AudioResult::kFailed;
    // In a 1000-byte buffer, 300 bytes from offset 900 give 100 bytes at 900 and 200 at the start.
    const std::uint32_t first = std::min(bytes, size - offset);
    *part1 = b->data.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = bytes > first ? b->data.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    // Without part2 the caller cannot receive the wrapped bytes, so the call fails.
    if (!part2 && bytes > first) return AudioResult::kFailed;
    return AudioResult::kOk;
}

// Lock keeps no record and the caller wrote straight into the buffer, so there is nothing to
// commit.
AudioResult AudioDevice::Unlock(AudioBuffer* b, void* part1, std::uint32_t, void*, std::uint32_t) {
    if (!b || !part1) return AudioResult::kFailed;
    return AudioResult::kOk;
}

// Data and cursor are kept; the buffer stays stopped until Play.
AudioResult AudioDevice::Restore(AudioBuffer* b) {
    if (!b) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    b->lost = false;
    return AudioResult::kOk;
}

AudioResult AudioDevice::Play(AudioBuffer* b, bool loop) {
    if (!b) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    if (b->lost) return AudioResult::kLost;
    b->looping = loop;
    // Play on a buffer already playing changes only the loop mode and fires nothing.
    if (!b->playing) {
        b->playing = true;
        const std::uint32_t c = static_cast<std::uint32_t>(b->pos >> 32);
        // The mixer fires only notes beyond its starting frame, so one exactly at the start has to
        // fire here.
        for (const Note& n : b->notes)
            if (n.frame == c) Fire(n);
        m->started.notify_all();
    }
    return AudioResult::kOk;
}

AudioResult AudioDevice::Stop(AudioBuffer* b) {
    if (!b) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    // Stopping a stopped buffer fires no second stop notification.
    if (b->playing) {
        b->playing = false;
        FireStop(*b);
    }
    return AudioResult::kOk;
}

bool AudioDevice::IsPlaying(AudioBuffer* b) const {
    if (!b) return false;
    std::lock_guard<std::mutex> hold(m->mutex);
    return b->playing;
}

AudioResult AudioDevice::SetPosition(AudioBuffer* b, std::uint32_t offset) {
    if (!b) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    if (offset >= b->data.size()) return AudioResult::kFailed;
    // Rounds down to a whole frame. The cap covers trailing bytes: 10 bytes of 16-bit stereo hold
    // 2 frames, and offset 9 would give frame 2, so it becomes 1. This keeps pos below frames.
    b->pos = static_cast<std::uint64_t>(std::min(offset / b->blockAlign, b->frames - 1)) << 32;
    return AudioResult::kOk;
}

AudioResult AudioDevice::GetPosition(AudioBuffer* b, std::uint32_t* play, std::uint32_t* write) const {
    if (!b) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    // Both cursors are the same, since the mixer reads the data only when Mix runs. The fraction
    // is dropped.
    const std::uint32_t p = static_cast<std::uint32_t>(b->pos >> 32) * b->blockAlign;
    if (play) *play = p;
    if (write) *write = p;
    return AudioResult::kOk;
}

AudioResult AudioDevice::SetVolume(AudioBuffer* b, std::int32_t volume) {
    if (!b || volume < kAudioVolumeMin || volume > kAudioVolumeMax) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    b->volume = volume;
    return AudioResult::kOk;
}

AudioResult AudioDevice::GetVolume(AudioBuffer* b, std::int32_t* volume) const {
    if (!b || !volume) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    *volume = b->volume;
    return AudioResult::kOk;
}

AudioResult AudioDevice::SetPan(AudioBuffer* b, std::int32_t pan) {
    if (!b || pan < kAudioPanLeft || pan > kAudioPanRight) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    b->pan = pan;
    return AudioResult::kOk;
}

AudioResult AudioDevice::GetPan(AudioBuffer* b, std::int32_t* pan) const {
    if (!b || !pan) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    *pan = b->pan;
    return AudioResult::kOk;
}

AudioResult AudioDevice::SetFrequency(AudioBuffer* b, std::uint32_t frequency) {
    if (!b) return AudioResult::kFailed;
    if (frequency != kAudioFrequencyOriginal &&
        (frequency < kAudioFrequencyMin || frequency > kAudioFrequencyMax))
        return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    // 0 is stored as it is; StepOf and GetFrequency then use the format's rate.
    b->frequency = frequency;
    return AudioResult::kOk;
}

AudioResult AudioDevice::GetFrequency(AudioBuffer* b, std::uint32_t* frequency) const {
    if (!b || !frequency) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    *frequency = b->frequency ? b->frequency : b->format.sampleRate;
    return AudioResult::kOk;
}

AudioResult AudioDevice::SetNotifications(AudioBuffer* b, const AudioNotify* list, int count) {
    if (!b || count < 0 || (count > 0 && !list)) return AudioResult::kFailed;
    std::lock_guard<std::mutex> hold(m->mutex);
    if (!(b->flags & kAudioCtrlPositionNotify) || b->playing) return AudioResult::kFailed;
    // Built aside and moved in at the end, so a bad offset leaves the old notes in place. A count
    // of 0 clears them.
    std::vector<Note> notes, stops;
    for (int i = 0; i < count; ++i) {
        const AudioNotify& n = list[i];
        if (n.offset == kAudioNotifyStop) {
            stops.push_back({0, n.events, n.index});
        } else if (n.offset < b->data.size()) {
            notes.push_back({n.offset / b->blockAlign, n.events, n.index});
        } else {
            return AudioResult::kFailed;
        }
    }
    // Stable, so notes on the same frame fire in the order of the caller's list.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note& x, const Note& y) { return x.frame < y.frame; });
    b->notes = std::move(notes);
    b->stopNotes = std::move(stops);
    return AudioResult::kOk;
}

void AudioDevice::Mix(std::int16_t* out, std::uint32_t frames) {
    if (!out || frames == 0) return;
    std::lock_guard<std::mutex> hold(m->mutex);
    std::vector<float>& acc = m->accum;
    acc.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (AudioBuffer* b : m->buffers)
        if (b->playing) MixBuffer(*b, acc.data(), frames, m->primaryVolume);
    // Rounds to nearest, ties to even, as nearbyint does, without its library call per
    // sample: adding 1.5 x 2^23 leaves no fraction bits, and the clamped range fits.
    constexpr float kRound = 12582912.0f;
    for (std::size_t i = 0; i < acc.size(); ++i) {
        // Clamped only after all buffers are summed, so loud sounds of opposite sign can cancel
        // first.
        const float s = std::clamp(acc[i], -32768.0f, 32767.0f);
        // The brackets matter: without the add and subtract, the cast would cut 2.7 to 2 instead
        // of rounding it to 3.
        out[i] = static_cast<std::int16_t>((s + kRound) - kRound);
    }
}

bool AudioDevice::WaitForSound(std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(m->mutex);
    const auto due = [this] { return m->waitsEnded || m->AnyPlaying(); };
    if (!due()) {
        ++m->waiting;
        // Releases the mutex while asleep. Play sets playing and notifies under that mutex, so a
        // start cannot slip between the check and the sleep.
        m->started.wait_for(hold, std::chrono::milliseconds(timeoutMs), due);
        --m->waiting;
    }
    return !m->waitsEnded && m->AnyPlaying();
}

void AudioDevice::EndWaits() {
    std::lock_guard<std::mutex> hold(m->mutex);
    m->waitsEnded = true;
    m->started.notify_all();
}

bool AudioDevice::OutputPaused() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    return m->waiting > 0;
}

void AudioDevice::LoseBuffers() {
    std::lock_guard<std::mutex> hold(m->mutex);
    for (AudioBuffer* b : m->buffers) {
        b->lost = true;
        b->playing = false;
    }
}

std::size_t AudioDevice::BufferCount() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    return m->buffers.size();
}

// The null system.

NullAudio::~NullAudio() { Close(m_device); }

// One device at a time: a second Open fails until Close.
AudioDevice* NullAudio::Open(WindowHandle) {
    if (m_failOpen || m_device) return nullptr;
    m_device = new AudioDevice;
    return m_device;
}

void NullAudio::Close(AudioDevice* device) {
    if (!device || device != m_device) return;
    delete m_device;
    m_device = nullptr;
}

void NullAudio::Advance(std::uint32_t frames) {
    // The clock also runs with no device open, but then nothing is captured or counted as paused.
    m_frames += frames;
    if (!m_device) return;
    constexpr std::uint32_t kBlock = 1024;
    m_scratch.resize(kBlock * 2);
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, kBlock);
        // A zero timeout makes this a plain query. It is asked once per block, so a sound ending
        // inside a block counts that whole block as not paused.
        if (m_device->WaitForSound(0)) {
            m_device->Mix(m_scratch.data(), n);
        } else {
            std::fill(m_scratch.begin(), m_scratch.end(), std::int16_t{0});
            m_pausedFrames += n;
        }
        // Only the first n frames belong to this block: 2500 frames go as 1024, 1024 and 452.
        if (m_capture) m_output.insert(m_output.end(), m_scratch.begin(), m_scratch.begin() + 2 * n);
        frames -= n;
    }
}

}  // namespace plat
