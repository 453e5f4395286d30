#pragma once
// What each of the six sound channels plays, at which stored volume, and its running
// fade; and the volumes that the effect channels take while a voice sounds. The Engine
// holds them; the game plays sound only through them. Main thread.
#include <cstdint>

constexpr int kSoundChannels = 6;
constexpr int kVolumeSlots = 3;
constexpr int kRandomSetNames = 5;

// Channel numbers.
constexpr int SOUND_CH_BGM = 0;
constexpr int SOUND_CH_VOICE = 1;
constexpr int SOUND_CH_SE_FIRST = 2;
constexpr int SOUND_CH_SE_LAST = 4;
constexpr int SOUND_CH_SYSTEM = 5;

// Channel modes.
constexpr std::uint16_t SOUND_MODE_IDLE = 0;
constexpr std::uint16_t SOUND_MODE_ONESHOT = 1;
constexpr std::uint16_t SOUND_MODE_LOOP = 2;
constexpr std::uint16_t SOUND_MODE_RANDOM = 3;
constexpr std::uint16_t SOUND_MODE_MUSIC = 4;

// Fade states.
constexpr std::uint16_t SOUND_FADE_NONE = 0;
constexpr std::uint16_t SOUND_FADE_IN = 1;
constexpr std::uint16_t SOUND_FADE_IN_REQUESTED = 2;
constexpr std::uint16_t SOUND_FADE_OUT = 3;
constexpr std::uint16_t SOUND_FADE_OUT_REQUESTED = 4;

class SoundChannel {
public:
    SoundChannel() = default;
    virtual ~SoundChannel() = default;

    char name[32] = {};
    char names[kRandomSetNames][32] = {};
    std::uint32_t enable = 1;
    std::uint16_t mode = SOUND_MODE_IDLE;
    std::uint16_t nameCount = 0;
    std::int32_t storedVolume = 0;
    std::int32_t storedPan = 0;
    std::uint32_t storedFrequency = 0;
    std::uint16_t fade = SOUND_FADE_NONE;
    std::int32_t currentVolume = 0;
    std::int32_t currentPan = 0;
    std::uint32_t currentFrequency = 0;
    std::uint32_t fadeStart = 0;
    std::uint32_t fadeLength = 0;
    std::uint32_t category = 0;
    std::uint32_t played[kRandomSetNames] = {};
};

class VolumeSlot {
public:
    VolumeSlot() = default;
    virtual ~VolumeSlot() = default;

    std::uint32_t active = 1;
    std::int32_t attenuation = 0;
};
