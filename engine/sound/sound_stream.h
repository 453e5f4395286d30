#pragma once
// Music streamed through a two-second buffer that the refill thread fills half by half,
// looping from the loop point or ending in silence; counts the time played in 100 ms steps.
// Main thread: Init, Release, Close, Open..., Play, Stop. Refill thread: ServiceEvent.
// The file and the read state are shared and guarded by m_fileLock.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/critical_section.h"
#include "engine/base/thread.h"
#include "engine/sound/sound_buffer.h"
#include "platform/event_group.h"
#include "platform/files.h"
#include "platform/ogg_vorbis.h"

class SoundDevice;

class SoundStream {
public:
    static constexpr std::uint32_t kBufferBytes = 352800;  // 2 s of 44100 Hz 16-bit stereo
    static constexpr std::uint32_t kHalfBytes = 176400;
    static constexpr std::uint32_t kStepBytes = 17640;  // 100 ms
    static constexpr int kEvents = 21;
    static constexpr int kEventStopped = 2;

    // End states.
    static constexpr std::uint32_t kLoop = 0;
    static constexpr std::uint32_t kOnce = 1;
    static constexpr std::uint32_t kEnded = 2;

    // Music kinds.
    static constexpr std::uint16_t kKindWav = 0;
    static constexpr std::uint16_t kKindRaw = 2;

    SoundStream() = default;
    virtual ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // startThread 0 leaves the refill to whoever calls ServiceEvent (tests drive it).
    int Init(SoundDevice* device, int startThread = 1);
    int Release();
    int Close();
    int OpenWav(const char* path, std::uint32_t offset);
    int OpenRaw(const char* path, std::uint32_t offset);
    int Play(std::uint32_t loop);
    int Stop();
    int Fill(int half);
    // One turn of the refill thread: waits up to timeoutMs for a notification and acts on
    // it. Returns the event index, or -1 when none came.
    int ServiceEvent(std::uint32_t timeoutMs);
    static std::uint32_t RefillRoutine(void* stream);

    std::unique_ptr<plat::File> m_file;  // null when closed
    plat::OggVorbisFile m_ogg;  // cleared with the file; no music kind decodes Ogg
    SoundBuffer m_buffer;
    plat::EventGroup m_events;
    Thread m_thread;
    std::atomic<std::uint32_t> m_running{0};
    std::uint32_t m_halfSize = 0;
    std::uint32_t m_dataStart = 0;
    std::uint32_t m_loopStart = 0;
    std::uint32_t m_dataSize = 0;
    std::int32_t m_remaining = 0;
    std::uint16_t m_kind = 0;
    // Read without a lock by the music wait.
    std::atomic<std::uint32_t> m_elapsed{0};
    std::uint32_t m_endState = 0;
    CriticalSection m_fileLock;
    // 1 from an open until the first Play.
    std::uint32_t m_unplayed = 0;

private:
    int Open(const char* path, std::uint32_t offset, std::uint16_t kind);
    std::uint32_t ReadData(std::uint8_t* dest, std::uint32_t count);
    void FillRegion(std::uint8_t* dest, std::uint32_t bytes);
    void ReadFile(std::uint8_t* dest, std::uint32_t bytes);
};
