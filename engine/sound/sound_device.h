#pragma once
// The sound device: the output opened on the game window with a 44100 Hz 16-bit stereo
// primary format. Main thread.
#include <cstdint>

#include "platform/types.h"

namespace plat {
class AudioDevice;
class AudioSystem;
}  // namespace plat

class SoundDevice {
public:
    SoundDevice() = default;
    virtual ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // 1 on success; 0 leaves nothing open.
    int Init(plat::WindowHandle window);
    // Safe to repeat. 1.
    int Release();

    plat::AudioDevice* m_device = nullptr;
    // The system that opened the device closes it.
    plat::AudioSystem* m_system = nullptr;
    std::uint32_t m_primary = 0;
    std::int32_t m_primaryVolume = 0;
    std::int32_t m_primaryPan = 0;
    std::uint32_t m_primaryFrequency = 0;
};
