#pragma once
// Sound output: a device with a 44100 Hz 16-bit stereo output, and buffers of PCM that
// our own mixer plays into it with volume, pan, frequency, looping and position
// notifications. The real system runs the mixer in the SDL audio callback; the null
// system mixes only when a test advances its virtual clock, sample by sample if it wants.
// Both pause their output while no buffer plays.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/event_group.h"
#include "platform/types.h"

namespace plat {

constexpr std::uint32_t kAudioOutputRate = 44100;
// A notification offset that fires when the buffer stops.
constexpr std::uint32_t kAudioNotifyStop = 0xFFFFFFFFu;
// Buffer flag that allows notifications.
constexpr std::uint32_t kAudioCtrlPositionNotify = 0x100;

constexpr std::int32_t kAudioVolumeMin = -10000;
constexpr std::int32_t kAudioVolumeMax = 0;
constexpr std::int32_t kAudioPanLeft = -10000;
constexpr std::int32_t kAudioPanRight = 10000;
constexpr std::uint32_t kAudioFrequencyMin = 100;
constexpr std::uint32_t kAudioFrequencyMax = 200000;
// SetFrequency value that returns a buffer to its own rate.
constexpr std::uint32_t kAudioFrequencyOriginal = 0;

enum class AudioResult { kOk, kFailed, kLost };

struct AudioFormat {
    std::uint16_t formatTag = 1;  // PCM, the only kind accepted
    std::uint16_t channels = 2;   // 1 or 2
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;  // 8 (unsigned) or 16 (signed)
};

struct AudioNotify {
    std::uint32_t offset = 0;  // byte offset, or kAudioNotifyStop
    EventGroup* events = nullptr;
    int index = 0;
};

struct AudioBuffer;  // owned by its device

// Every method may be called from any thread: buffer state is guarded by one lock that
// the mixer holds only while it mixes one block, and that callers hold only for a state
// change. Lock hands out the buffer's own memory, which the caller fills without the lock.
class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The output format is fixed; only 44100 Hz 16-bit stereo PCM is accepted.
    AudioResult SetPrimaryFormat(const AudioFormat& format);
    // The master volume (hundredths of a decibel), pan and rate of the output.
    AudioResult GetPrimary(std::int32_t* volume, std::int32_t* pan, std::uint32_t* frequency) const;
    AudioResult SetPrimaryVolume(std::int32_t volume);

    // A zeroed, stopped buffer at position 0; nullptr for a format or size it cannot play.
    AudioBuffer* CreateBuffer(const AudioFormat& format, std::uint32_t bytes, std::uint32_t flags);
    void DestroyBuffer(AudioBuffer* buffer);

    // Two regions: from offset to the end and, when bytes wrap, from 0.
    AudioResult Lock(AudioBuffer* buffer, std::uint32_t offset, std::uint32_t bytes, void** part1,
                     std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2);
    AudioResult Unlock(AudioBuffer* buffer, void* part1, std::uint32_t bytes1, void* part2,
                       std::uint32_t bytes2);
    AudioResult Restore(AudioBuffer* buffer);

    // Plays from the current position; a one-shot buffer stops at its end with the cursor
    // back at 0. Stop keeps the position.
    AudioResult Play(AudioBuffer* buffer, bool loop);
    AudioResult Stop(AudioBuffer* buffer);
    bool IsPlaying(AudioBuffer* buffer) const;
    AudioResult SetPosition(AudioBuffer* buffer, std::uint32_t offset);
    AudioResult GetPosition(AudioBuffer* buffer, std::uint32_t* play, std::uint32_t* write) const;

    AudioResult SetVolume(AudioBuffer* buffer, std::int32_t volume);
    AudioResult GetVolume(AudioBuffer* buffer, std::int32_t* volume) const;
    AudioResult SetPan(AudioBuffer* buffer, std::int32_t pan);
    AudioResult GetPan(AudioBuffer* buffer, std::int32_t* pan) const;
    AudioResult SetFrequency(AudioBuffer* buffer, std::uint32_t frequency);
    AudioResult GetFrequency(AudioBuffer* buffer, std::uint32_t* frequency) const;

    // Each notification fires whenever the play cursor reaches or passes its offset, also
    // offset 0 when play starts there; stop notifications fire when the buffer stops.
    // Only on a stopped buffer made with kAudioCtrlPositionNotify.
    AudioResult SetNotifications(AudioBuffer* buffer, const AudioNotify* list, int count);

    // Output side (the audio thread, or whoever drives a null device): mixes frames of
    // interleaved stereo into out.
    void Mix(std::int16_t* out, std::uint32_t frames);
    // Output side: true at once while a buffer plays. Else the output pauses: the caller
    // sleeps until a buffer starts (true: the next Mix plays it from its first sample),
    // the time is up or EndWaits was called (false: nothing to mix).
    bool WaitForSound(std::uint32_t timeoutMs);
    // Ends every wait for sound, now and later (the output closes). Any thread.
    void EndWaits();
    // The output is paused in WaitForSound. Any thread.
    bool OutputPaused() const;

    // Test control: every buffer is lost (and stops) until restored.
    void LoseBuffers();
    std::size_t BufferCount() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    // Opens the output; nullptr when there is none. Main thread.
    virtual AudioDevice* Open(WindowHandle window) = 0;
    // Stops the output and frees the device and its buffers. Main thread.
    virtual void Close(AudioDevice* device) = 0;
};

// The process-wide audio system: SDL unless a test installed another. Main thread.
AudioSystem& Audio();
void SetAudio(AudioSystem* audio);

// Test audio system: nothing plays until Advance mixes on the caller's thread.
class NullAudio : public AudioSystem {
public:
    ~NullAudio() override;
    AudioDevice* Open(WindowHandle window) override;
    void Close(AudioDevice* device) override;

    // Moves the virtual clock on by frames output samples (1/44100 s each).
    void Advance(std::uint32_t frames);
    void AdvanceMs(std::uint32_t ms) {
        Advance(static_cast<std::uint32_t>(std::uint64_t{ms} * kAudioOutputRate / 1000));
    }
    // Keeps the mixed output (interleaved stereo) while on.
    void SetCapture(bool on) { m_capture = on; }
    const std::vector<std::int16_t>& Output() const { return m_output; }
    void ClearOutput() { m_output.clear(); }
    std::uint64_t FramesPlayed() const { return m_frames; }
    // Of those, the frames that passed while the output was paused, nothing playing.
    std::uint64_t FramesPaused() const { return m_pausedFrames; }
    void FailOpen(bool fail) { m_failOpen = fail; }
    AudioDevice* Device() const { return m_device; }

private:
    AudioDevice* m_device = nullptr;
    bool m_capture = false;
    bool m_failOpen = false;
    std::vector<std::int16_t> m_output;
    std::vector<std::int16_t> m_scratch;
    std::uint64_t m_frames = 0;
    std::uint64_t m_pausedFrames = 0;
};

}  // namespace plat
