/*
 * Turns volume percentages into attenuations and works out one channel's momentary volume while a
 * fade runs. Stored values are the settings and survive Reset; current values start from them. A
 * fade is first requested through the fade field, then Step starts its clock, recomputes
 * currentVolume from storedVolume and signals this with SOUND_STEP_VOLUME.
 */
#include "scenario/audio/sound_channel.h"

#include <cstring>

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

std::int32_t VolumeFromPercent(std::int32_t percent) {
    if (percent == 0) return kSilentVolume;
    // 100 % gives 0 and 1 % gives -4950, so 0 % is a jump down to -10000 and not the end of this
    // line.
    return kHalfVolume + 50 * percent;
}

std::int32_t PercentFromVolume(std::int32_t volume) {
    if (volume == kSilentVolume) return 0;
    return (volume - kHalfVolume) / 50;
}

int CopyResourceName(char (&out)[32], const char* name) {
    std::memset(out, 0, sizeof out);
    if (name == nullptr) return 1;
    // A name of 31 characters still fits, its terminator coming from the memset above; at 32 the
    // field stays empty.
    const std::size_t n = strnlen(name, sizeof out);
    if (n >= sizeof out) return 0;
    std::memcpy(out, name, n);
    return 1;
}

void SoundChannel::Reset(std::uint32_t all) {
    std::memset(name, 0, sizeof name);
    mode = SOUND_MODE_IDLE;
    if (all) {
        std::memset(names, 0, sizeof names);
        nameCount = 0;
        std::memset(played, 0, sizeof played);
    }
    currentVolume = storedVolume;
    currentPan = storedPan;
    currentFrequency = storedFrequency;
    fade = SOUND_FADE_NONE;
    fadeStart = 0;
    fadeLength = 0;
}

void SoundChannel::SetVolumePercent(std::int32_t percent) { storedVolume = VolumeFromPercent(percent); }

std::int32_t SoundChannel::GetVolumePercent() const { return PercentFromVolume(storedVolume); }

std::uint32_t SoundChannel::Step(std::uint32_t now) {
    // 1.
    std::uint32_t result = SOUND_STEP_PLAYING;
    if (mode == SOUND_MODE_IDLE) result = SOUND_STEP_IDLE;
    if (mode == SOUND_MODE_RANDOM) result = SOUND_STEP_RANDOM;
    // 2.
    if (fade == SOUND_FADE_IN_REQUESTED) {
        fade = SOUND_FADE_IN;
        fadeStart = now;
    } else if (fade == SOUND_FADE_OUT_REQUESTED) {
        fade = SOUND_FADE_OUT;
        fadeStart = now;
    }
    if (fade != SOUND_FADE_IN && fade != SOUND_FADE_OUT) return result;
    // 3. A fade of no length is over at once.
    double t = 1.0;
    if (fadeLength != 0) t = static_cast<double>(now - fadeStart) / static_cast<double>(fadeLength);
    const bool fadingIn = fade == SOUND_FADE_IN;
    if (fadeLength == 0 || t > 1.0) {
        t = 1.0;
        // This last step still reports a volume, so the end value goes out; the next call returns
        // before the fade arithmetic.
        fade = SOUND_FADE_NONE;
    }
    // 4.
    const double range = static_cast<double>(storedVolume) - kSilentVolume;
    // A stored volume of -2000, a quarter through a fade-out, gives 8000 x 0.75 - 10000 = -4000.
    const double share = fadingIn ? t : 1.0 - t;
    currentVolume = static_cast<std::int32_t>(range * share) + kSilentVolume;
    return result + SOUND_STEP_VOLUME;
}

void SoundChannel::SetStored(std::uint32_t setVolume, std::int32_t volume, std::int32_t pan,
                             std::uint32_t frequency) {
    if (setVolume) storedVolume = currentVolume = volume;
    storedPan = currentPan = pan;
    storedFrequency = currentFrequency = frequency;
}

void SoundChannel::SetRandomSet(const char* a, const char* b, const char* c, std::uint16_t count) {
    CopyResourceName(names[0], a);
    CopyResourceName(names[1], b);
    CopyResourceName(names[2], c);
    nameCount = count;
}

const char* SoundChannel::SetEntry(int i) const {
    // SetRandomSet stores its count unchecked, so the array size is tested besides nameCount.
    if (i < 0 || i >= nameCount || i >= kRandomSetNames) return nullptr;
    return names[i];
}
