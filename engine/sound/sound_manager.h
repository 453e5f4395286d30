#pragma once
// The Engine's sound component: the device, the music stream and five channels. Paths,
// offsets and sizes come from the resource locator; kind is its match slot (0 and 1 the
// loose-file patterns, 2 to 7 the archives). Main thread.
#include <cstdint>

#include "engine/sound/sound_buffer.h"
#include "engine/sound/sound_device.h"
#include "engine/sound/sound_stream.h"
#include "platform/types.h"

class SoundManager {
public:
    static constexpr int kChannels = 5;

    SoundManager();
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // startStreamThread 0: the music refill is driven through m_stream.ServiceEvent.
    int Init(plat::WindowHandle window, int startStreamThread = 1);
    // Safe to repeat.
    int Release();

    int OpenStream(const char* path, std::uint32_t offset, std::uint32_t kind);
    int PlayStream(std::uint32_t loop);
    int StopStream();
    int SetStreamVolume(std::int32_t volume);
    int SetStreamPan(std::int32_t pan);
    int SetStreamFrequency(std::uint32_t frequency);

    int LoadChannel(int channel, const char* path, std::uint32_t offset, std::uint32_t size, std::uint32_t kind);
    int ReleaseChannel(int channel);
    int PlayChannel(int channel, std::uint32_t loop);
    int StopChannel(int channel);
    int SetChannelVolume(int channel, std::int32_t volume);
    int SetChannelPan(int channel, std::int32_t pan);
    int SetChannelFrequency(int channel, std::uint32_t frequency);
    int IsChannelIdle(int channel);

    SoundDevice m_device;
    SoundStream m_stream;
    SoundBuffer m_buffers[kChannels];
    SoundBuffer* m_channels[kChannels];

private:
    // nullptr for a channel outside 0..4.
    SoundBuffer* Channel(int channel) const;
};
