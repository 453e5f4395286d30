#pragma once
// One buffer of PCM on the sound device, filled from WAV or Ogg Vorbis data, with
// volume, pan and frequency clamped before they reach the device. Main thread, except
// the music stream's buffer, whose refill thread locks and fills it under the stream's lock.
#include <cstdint>

#include "platform/audio.h"

class SoundDevice;
namespace plat {
class OggVorbisFile;
}

// Default buffer flags: static, with frequency, pan and volume control, global focus.
constexpr std::uint32_t SOUND_BUFFER_DEFAULT_FLAGS = 0x480E2;

class SoundBuffer {
public:
    SoundBuffer() = default;
    virtual ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // sizeUnit 0: size in bytes; 1: in seconds of the format. flags 0: the default flags.
    int Create(SoundDevice* device, std::uint32_t sizeUnit, std::uint32_t size, std::uint16_t formatTag,
               std::uint32_t sampleRate, std::uint16_t channels, std::uint16_t bitsPerSample,
               std::uint32_t flags);
    int LoadWav(SoundDevice* device, const char* path, std::uint32_t offset);
    // Ogg Vorbis decoded whole: 0 when the stream claims more than 256 MiB of samples.
    int LoadOggFile(SoundDevice* device, const char* path);
    int LoadOggRegion(SoundDevice* device, const char* path, std::uint32_t offset, std::uint32_t size);

    int Lock(std::uint32_t offset, std::uint32_t bytes);
    // The whole buffer from 0 into the caller's fields.
    int Lock(void** part1, std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2);
    int Unlock();
    int Unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2);

    int Play(std::uint32_t loop);
    int Stop();
    int Rewind();
    int SetVolume(std::int32_t volume);
    int SetPan(std::int32_t pan);
    int SetFrequency(std::uint32_t frequency);
    int ApplyVolume(std::int32_t volume);
    int ApplyPan(std::int32_t pan);
    int ApplyFrequency(std::uint32_t frequency);
    std::int32_t SampleAt(std::uint32_t offset);
    int IsIdle();
    int Release();

    // The position notifications of a buffer made with kAudioCtrlPositionNotify.
    int SetNotifications(const plat::AudioNotify* list, int count);

    plat::AudioDevice* m_device = nullptr;
    plat::AudioBuffer* m_buffer = nullptr;
    std::int32_t m_appliedVolume = 0;
    std::int32_t m_appliedPan = 0;
    std::uint32_t m_appliedFrequency = 0;
    std::int32_t m_requestedVolume = 0;
    std::int32_t m_requestedPan = 0;
    std::uint32_t m_requestedFrequency = 0;
    std::uint32_t m_bytes = 0;
    std::uint16_t m_channels = 0;
    std::uint32_t m_sampleRate = 0;
    std::uint16_t m_bitsPerSample = 0;
    std::uint16_t m_bytesPerSample = 0;
    std::uint32_t m_locked = 0;
    std::int32_t m_level = 0;
    void* m_lock1 = nullptr;
    std::uint32_t m_lockBytes1 = 0;
    void* m_lock2 = nullptr;
    std::uint32_t m_lockBytes2 = 0;

private:
    int FillFromOgg(SoundDevice* device, plat::OggVorbisFile& ogg);
    void ReadBackControls();
};
