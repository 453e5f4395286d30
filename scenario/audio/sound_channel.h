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

// Step results: the low byte says what the channel holds, the flag that the current
// volume was recomputed by a fade.
constexpr std::uint32_t SOUND_STEP_IDLE = 0;
constexpr std::uint32_t SOUND_STEP_PLAYING = 1;
constexpr std::uint32_t SOUND_STEP_RANDOM = 17;
constexpr std::uint32_t SOUND_STEP_VOLUME = 0x100;

constexpr std::int32_t kSilentVolume = -10000;
constexpr std::int32_t kHalfVolume = -5000;
// A play percent that stands for the stored volume.
constexpr std::int32_t kStoredVolumePercent = 9999;

// Percent 0..100 as an attenuation: -5000 + 50 x p, and 0 % silent.
std::int32_t VolumeFromPercent(std::int32_t percent);
std::int32_t PercentFromVolume(std::int32_t volume);

// Copies a resource name into a 32-byte field; a name that does not fit leaves the field
// empty rather than cut into another file's name. 1 when it fit.
int CopyResourceName(char (&out)[32], const char* name);

class SoundChannel {
public:
    SoundChannel() = default;
    virtual ~SoundChannel() = default;

    // all: also the random set and its played flags. The current values take the stored ones.
    void Reset(std::uint32_t all);
    void SetVolumePercent(std::int32_t percent);
    std::int32_t GetVolumePercent() const;
    // The fade at time now (ms); see the SOUND_STEP_ values.
    std::uint32_t Step(std::uint32_t now);
    void SetName(const char* resourceName) { CopyResourceName(name, resourceName); }
    void SetMode(std::uint16_t m) { mode = m; }
    // Pan and frequency go into stored and current; the volume only when setVolume is set.
    void SetStored(std::uint32_t setVolume, std::int32_t volume, std::int32_t pan, std::uint32_t frequency);
    void SetRandomSet(const char* a, const char* b, const char* c, std::uint16_t count);
    // Entry i of the random set, or nullptr.
    const char* SetEntry(int i) const;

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

    void Reset() {
        active = 1;
        attenuation = 0;
    }
    void SetVolumePercent(std::int32_t percent) { attenuation = VolumeFromPercent(percent); }
    std::int32_t GetVolumePercent() const { return PercentFromVolume(attenuation); }
    void SetActive(std::uint32_t on) { active = on; }

    std::uint32_t active = 1;
    std::int32_t attenuation = 0;
};
