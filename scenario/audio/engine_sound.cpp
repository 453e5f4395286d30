// The game's sound rules: what each channel plays, at which volume, with its fades, the
// random sets, the effect categories and the ducking of effects under a voice.
#include <cstring>

#include "engine/base/random.h"
#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "platform/clock.h"
#include "scenario/audio/sound_channel.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// The category number doubles as an index into m_vars.m_sys, where a nonzero byte lets effects
// with this prefix be heard. 0 stays free to mean that a name has no category.
struct SeCategory {
    const char* prefix;
    std::uint32_t category;  // also its $sys byte
};

const SeCategory kSeCategories[] = {
    {"SEH_E", 170}, {"SEH_F", 171}, {"SEH_K", 172}, {"SEH_I", 173}, {"SEH_P", 174}, {"SEH_V", 175},
};
// Length of every prefix in the table. CheckSeCategory compares just this many characters, so
// "SEH_E01" matches "SEH_E"; a shorter prefix would also compare its terminator and miss longer
// names.
constexpr std::size_t kSeCategoryPrefix = 5;

// Where channels 1 to 5 play and which resource category they take their names from.
struct ChannelRoute {
    // Channel n plays in buffer n - 1. Music has -1 because it goes through the stream, so code
    // that handles channel 0 must branch to the stream calls before it uses this field.
    int buffer;
    std::uint32_t category;
};

const ChannelRoute kRoutes[kSoundChannels] = {
    {-1, RES_MUSIC}, {0, RES_VOICE}, {1, RES_SE}, {2, RES_SE}, {3, RES_SE}, {4, RES_SSE},
};

// Leaves out channel 0, whose route has no buffer, so a caller that passed this test may index
// kRoutes and use the buffer number directly.
bool IsBufferChannel(int channel) { return channel >= SOUND_CH_VOICE && channel < kSoundChannels; }

// Music is relative to the stored volume: 100 % is the stored volume itself.
std::int32_t MusicVolume(std::int32_t stored, std::int32_t percent) {
    // The marker 9999 must be caught before the formula, which would take it as a real percentage.
    // Other values scale the distance above -5000: stored -1000 at 50 % gives 4000 * 50 / 100 -
    // 5000 = -3000. The product is formed in 64 bits so that a large percent cannot overflow it.
    if (percent == kStoredVolumePercent || percent == 100) return stored;
    return static_cast<std::int32_t>((static_cast<std::int64_t>(stored) - kHalfVolume) * percent / 100 +
                                     kHalfVolume);
}

// Effects and voices played by PlaySound are absolute: p x p / 2 - 5000.
std::int32_t SoundVolume(std::int32_t stored, std::int32_t percent) {
    if (percent == kStoredVolumePercent) return stored;
    // The percent is applied twice, first to get the attenuation and then to scale its distance
    // above -5000. For 50 %, a is -2500 and the result 2500 * 50 / 100 - 5000 = -3750; for 100 %
    // it is 0.
    const std::int64_t a = kHalfVolume + 50 * static_cast<std::int64_t>(percent);
    if (percent == 100) return static_cast<std::int32_t>(a);
    return static_cast<std::int32_t>((a - kHalfVolume) * percent / 100 + kHalfVolume);
}

// The next name of a channel's random set, copied into out; 0 for none. The draw always
// ends: when no entry can be taken the current name plays again. An empty entry (a list
// of fewer than three names) names nothing and counts as played, so a set of one name
// repeats it.
int PickRandomName(SoundChannel& ch, char (&out)[32]) {
    std::memset(out, 0, sizeof out);
    int count = ch.nameCount;
    if (count > kRandomSetNames) count = kRandomSetNames;
    if (count <= 0) return 0;
    auto takeable = [&](int i) {
        return ch.names[i][0] != 0 && ch.played[i] == 0 &&
               (ch.name[0] == 0 || std::strncmp(ch.names[i], ch.name, sizeof ch.name) != 0);
    };
    // The loop below draws until it hits a takeable entry, so it may only be entered when at least
    // one exists; otherwise it would spin forever.
    bool any = false;
    for (int i = 0; i < count; ++i) any = any || takeable(i);
    if (any) {
        for (;;) {
            const int i = NextRandom() % count;
            if (!takeable(i)) continue;
            ch.played[i] = 1;
            std::memcpy(out, ch.names[i], sizeof out);
            break;
        }
    } else {
        std::memcpy(out, ch.name, sizeof out);
    }
    // The flags are cleared as soon as the round is complete, not at the next draw. With A, B and
    // C, the draw of C clears all three; once C is the channel's current name, the name test in
    // takeable keeps it from also opening the next round.
    bool all = true;
    for (int i = 0; i < count; ++i) all = all && (ch.played[i] != 0 || ch.names[i][0] == 0);
    if (all) std::memset(ch.played, 0, sizeof ch.played);
    // The 32 bytes were copied whole, whatever they held, so the terminator is forced before the
    // caller reads the name as a string.
    out[sizeof out - 1] = 0;
    return out[0] != 0 ? 1 : 0;
}

}  // namespace

std::uint32_t Engine::InitBgmChannel(std::uint32_t setVolume) {
    const SoundBuffer& b = m_sound.m_stream.m_buffer;
    SoundChannel& ch = m_channels[SOUND_CH_BGM];
    if (setVolume) ch.storedVolume = ch.currentVolume = b.m_requestedVolume;
    // With the flag 0, SetStored takes only pan and frequency; the volume argument is ignored, and
    // a wanted volume was already copied above.
    ch.SetStored(0, 0, b.m_requestedPan, b.m_requestedFrequency);
    return 1;
}

// Returns 1 only when new music starts. The name checks and the lookup come before the channel is
// reset, so an empty, repeated or unknown name leaves the running music and its record alone.
std::uint32_t Engine::PlayBgm(const char* name, std::uint32_t fadeMs, std::int32_t percent) {
    SoundChannel& ch = m_channels[SOUND_CH_BGM];
    char wanted[32];
    if (!CopyResourceName(wanted, name) || wanted[0] == 0) return 0;
    // 1.
    if (std::strcmp(wanted, ch.name) == 0) return 0;
    // 2.
    if (!m_locator.FindAsked(wanted, RES_MUSIC, 1, LOOKUP_NAMED)) return 0;
    // 3.
    ch.Reset(1);
    ch.SetName(wanted);
    ch.SetMode(SOUND_MODE_MUSIC);
    // 4. Music that cannot be opened leaves the channel free, so the same name may be tried again.
    if (!m_sound.OpenStream(m_locator.m_resultPath, m_locator.m_resultOffset, m_locator.m_resultSlot)) {
        ch.Reset(1);
        return 0;
    }
    // 5.
    std::int32_t volume = MusicVolume(ch.storedVolume, percent);
    // Music that is switched off still plays, but silently, so SetSoundGroupOn can make it heard
    // again just by writing the stored volume to the stream.
    if (ch.enable == 0) {
        volume = kSilentVolume;
    } else if (fadeMs != 0) {
        // The fade is only requested here. UpdateSound runs it through Step with the frame time
        // and passes each new volume to the stream.
        ch.fade = SOUND_FADE_IN_REQUESTED;
        ch.fadeLength = fadeMs;
        volume = kHalfVolume;
    }
    // 6.
    m_sound.SetStreamVolume(volume);
    m_sound.SetStreamPan(ch.storedPan);
    m_sound.SetStreamFrequency(ch.storedFrequency);
    m_sound.PlayStream(1);
    return 1;
}

std::uint32_t Engine::StopBgm() {
    m_channels[SOUND_CH_BGM].Reset(1);
    m_sound.StopStream();
    return 1;
}

// Changes only the channel record; the stream hears nothing of it until the next UpdateSound steps
// the fade.
std::uint32_t Engine::FadeOutBgm(std::uint32_t ms) {
    SoundChannel& ch = m_channels[SOUND_CH_BGM];
    ch.fade = SOUND_FADE_OUT_REQUESTED;
    ch.fadeLength = ms;
    return 1;
}

// The name is recorded before the skip test and before loading, and ApplyVoiceVolume later uses it
// to find the character's factor. In skip mode a voice that was found counts as played: the result
// is 1, though nothing is loaded.
std::uint32_t Engine::PlayVoice(const char* name, std::uint32_t systemSound, std::uint32_t loop,
                                std::uint32_t report) {
    SoundChannel& ch = m_channels[SOUND_CH_VOICE];
    char wanted[32];
    if (!CopyResourceName(wanted, name) || wanted[0] == 0) return 0;
    // 1. Skip mode plays no voice: one that is missing is named when it would be heard.
    if (m_textBox.m_skipMode) report = LOOKUP_TRY;
    if (!m_locator.FindAsked(wanted, systemSound ? RES_SSE : RES_VOICE, 1, report)) return 0;
    // 2.
    ch.Reset(1);
    ch.SetName(wanted);
    ch.SetMode(SOUND_MODE_ONESHOT);
    // 3.
    if (m_textBox.m_skipMode) return 1;
    // 4.
    if (!m_sound.LoadChannel(0, m_locator.m_resultPath, m_locator.m_resultOffset, m_locator.m_resultSize,
                             m_locator.m_resultSlot))
        return 0;
    // 5.
    float factor = 1.0f;
    // System sounds pass over both the voice switch and the character factor, and keep the factor
    // 1. Other voices that are switched off, unknown to m_charaParams or set to 0 return 1 with
    // the buffer loaded but not started. Factor 0 has to leave here, since the formula below would
    // turn it into -5000 rather than kSilentVolume.
    if (systemSound == 0) {
        if (ch.enable == 0) return 1;
        if (m_charaParams.GetByName(wanted, &factor) == 0 || factor == 0.0f) return 1;
    }
    // 6.
    const double volume = (static_cast<double>(ch.storedVolume) - kHalfVolume) * factor + kHalfVolume;
    m_sound.SetChannelVolume(0, static_cast<std::int32_t>(volume));
    m_sound.SetChannelPan(0, ch.storedPan);
    m_sound.SetChannelFrequency(0, ch.storedFrequency);
    m_sound.PlayChannel(0, loop);
    // 7. The layer commands that follow the voice count from here.
    m_script.m_clockB.startTime = plat::TimeGetTime();
    // Reached only when the voice was really started; the earlier returns leave this clock as it
    // was.
    m_script.m_clockB.started = 1;
    return 1;
}

std::uint32_t Engine::StopVoice() {
    m_channels[SOUND_CH_VOICE].Reset(1);
    m_sound.StopChannel(0);
    return 1;
}

std::uint32_t Engine::StopVoiceNow() {
    StopVoice();
    m_sound.ReleaseChannel(0);
    return 1;
}

// A bad channel, name or lookup returns 0 with the channel untouched, but a failed load comes
// after the record already holds the new name. The record is reset with 0, which keeps the random
// set and its played flags; PlaySoundRandom depends on that, as it plays each drawn name through
// here.
std::uint32_t Engine::PlaySound(int channel, const char* name, std::uint32_t fadeMs, std::int32_t percent,
                                std::uint16_t mode, std::uint32_t alt, std::uint32_t report) {
    // 1.
    if (!IsBufferChannel(channel)) return 0;
    const int buffer = kRoutes[channel].buffer;
    // alt changes only where the name is looked up; buffer, record and volume stay those of the
    // channel.
    const std::uint32_t category = alt ? RES_SSE : kRoutes[channel].category;
    SoundChannel& ch = m_channels[channel];
    char wanted[32];
    if (!CopyResourceName(wanted, name) || wanted[0] == 0) return 0;
    // 2.
    const std::uint32_t loop = mode == SOUND_MODE_LOOP ? 1 : 0;
    if (!m_locator.FindAsked(wanted, category, 1, report)) return 0;
    // 3.
    ch.Reset(0);
    ch.SetName(wanted);
    ch.SetMode(mode);
    // 4.
    if (!m_sound.LoadChannel(buffer, m_locator.m_resultPath, m_locator.m_resultOffset, m_locator.m_resultSize,
                             m_locator.m_resultSlot))
        return 0;
    // 5.
    std::int32_t volume = SoundVolume(ch.storedVolume, percent);
    // 6-7.
    bool silent = ch.enable == 0;
    // Cleared first so that channels without categories do not keep an old number. CheckSeCategory
    // fills it in even when the category is off, which lets SetSeCategoryOn find the channel later
    // and raise its volume.
    ch.category = 0;
    if (channel == 3 || channel == 4) {
        if (!CheckSeCategory(wanted, &ch.category)) silent = true;
    }
    // A silenced sound is started all the same, so that switching it on can make it heard midway.
    // It gets no fade, because the fade steps would write audible volumes to the buffer.
    if (silent) {
        volume = kSilentVolume;
    } else if (fadeMs != 0) {
        // 8.
        ch.fade = SOUND_FADE_IN_REQUESTED;
        ch.fadeLength = fadeMs;
        volume = kHalfVolume;
    }
    // 9.
    m_sound.SetChannelVolume(buffer, volume);
    m_sound.SetChannelPan(buffer, ch.storedPan);
    m_sound.SetChannelFrequency(buffer, ch.storedFrequency);
    m_sound.PlayChannel(buffer, loop);
    return 1;
}

// With parse set the list replaces the channel's random set; without it the next name is drawn
// from the set already there, which is how UpdateSound continues the series.
std::uint32_t Engine::PlaySoundRandom(int channel, const char* list, std::uint32_t parse) {
    if (!IsBufferChannel(channel)) return 0;
    SoundChannel& ch = m_channels[channel];
    if (parse) {
        char fields[3][64];
        for (int i = 0; i < 3; ++i) GetField(list ? list : "", i, ',', fields[i], sizeof fields[i]);
        // The count is 3 even for a shorter list; PickRandomName passes over the empty entries.
        ch.SetRandomSet(fields[0], fields[1], fields[2], 3);
    }
    char name[32];
    if (!PickRandomName(ch, name)) return 0;
    return PlaySound(channel, name, 0, 100, SOUND_MODE_RANDOM, 0);
}

// Reset with 1 also drops the random set, so no further name is drawn after the stop.
std::uint32_t Engine::StopSound(int channel) {
    if (!IsBufferChannel(channel)) return 0;
    m_channels[channel].Reset(1);
    m_sound.StopChannel(kRoutes[channel].buffer);
    return 1;
}

// Answers 1 for a name without a category as well as for one whose category is on. The category is
// written out in either case: "SEH_K03" gives 172, and the result then depends on m_sys[172].
std::uint32_t Engine::CheckSeCategory(const char* name, std::uint32_t* outCategory) const {
    std::uint32_t category = 0;
    if (name != nullptr) {
        for (const SeCategory& c : kSeCategories)
            if (std::strncmp(name, c.prefix, kSeCategoryPrefix) == 0) category = c.category;
    }
    if (outCategory) *outCategory = category;
    if (category == 0) return 1;
    return m_vars.m_sys[category] != 0 ? 1 : 0;
}

std::uint32_t Engine::IsSoundCategoryOn(int channel) const {
    if (channel < 0 || channel >= kSoundChannels) return 0;
    const std::uint32_t category = m_channels[channel].category;
    // A category read from a save file may lie outside the settings bank.
    if (category == 0) return 1;
    // The settings are single bytes, so sizeof is also the number of entries.
    if (category >= sizeof m_vars.m_sys) return 0;
    return m_vars.m_sys[category] != 0 ? 1 : 0;
}

std::uint32_t Engine::UpdateSound() {
    const std::uint32_t now = m_frameTime;
    // 1.
    SoundChannel& bgm = m_channels[SOUND_CH_BGM];
    if (bgm.Step(now) & SOUND_STEP_VOLUME) m_sound.SetStreamVolume(bgm.currentVolume);
    // 2.
    for (int c = SOUND_CH_SE_FIRST; c <= SOUND_CH_SYSTEM; ++c) {
        SoundChannel& ch = m_channels[c];
        const int buffer = kRoutes[c].buffer;
        const std::uint32_t step = ch.Step(now);
        // The state is in the low byte and the volume flag above it, hence the mask: 17 + 0x100 is
        // 273, and 273 & 0xFF is 17 again. The next name waits until the buffer is idle, so it
        // does not cut off the one still sounding.
        if ((step & 0xFF) == SOUND_STEP_RANDOM && m_sound.IsChannelIdle(buffer))
            PlaySoundRandom(c, nullptr, 0);
        if (step & SOUND_STEP_VOLUME) m_sound.SetChannelVolume(buffer, ch.currentVolume);
    }
    // 3. While a voice sounds the effects take their volume slot's attenuation.
    const bool voice = m_sound.IsChannelIdle(0) == 0;
    for (int c = SOUND_CH_SE_FIRST; c <= SOUND_CH_SE_LAST; ++c) {
        const SoundChannel& ch = m_channels[c];
        // Channels that are switched off are passed over, since writing either volume below would
        // make them audible again.
        if (ch.enable == 0 || !IsSoundCategoryOn(c)) continue;
        const VolumeSlot& slot = m_volumeSlots[c - SOUND_CH_SE_FIRST];
        // This is evaluated on every update, so the stored volume returns by itself once the voice
        // buffer is idle. Channels 2, 3 and 4 use slots 0, 1 and 2.
        const std::int32_t volume = voice && slot.active ? slot.attenuation : ch.storedVolume;
        m_sound.SetChannelVolume(kRoutes[c].buffer, volume);
    }
    // 4.
    SoundChannel& v = m_channels[SOUND_CH_VOICE];
    if (v.Step(now) & SOUND_STEP_VOLUME) m_sound.SetChannelVolume(0, v.currentVolume);
    return 1;
}

namespace {

// The channels of a sound group: the group's own and the one that shares its setting.
int GroupChannels(int group, int out[2]) {
    switch (group) {
        case 0:
        case 1:
            out[0] = group;
            return 1;
        case 2:
            out[0] = 2;
            out[1] = SOUND_CH_SYSTEM;
            return 2;
        case 3:
            out[0] = 3;
            out[1] = 4;
            return 2;
        // An unknown group leaves out unwritten; the callers return on 0 before they read it or
        // use the group as an index.
        default:
            return 0;
    }
}

}  // namespace

void Engine::SetDefaultSoundVolume(int group, std::int32_t percent) {
    int channels[2];
    const int n = GroupChannels(group, channels);
    if (n == 0) return;
    for (int i = 0; i < n; ++i) {
        SoundChannel& ch = m_channels[channels[i]];
        ch.SetVolumePercent(percent);
        if (channels[i] == SOUND_CH_BGM)
            m_sound.SetStreamVolume(ch.storedVolume);
        else
            m_sound.SetChannelVolume(kRoutes[channels[i]].buffer, ch.storedVolume);
    }
    if (group == 2) {
        m_volumeSlots[0].SetActive(0);
        m_volumeSlots[0].SetVolumePercent(percent);
    } else if (group == 3) {
        // The percent argument does not reach these slots. Under a voice channel 3 drops to 30 %,
        // which is -5000 + 50 * 30 = -3500, and channel 4 falls silent, while slot 0 above is made
        // inactive so that channel 2 keeps its stored volume.
        m_volumeSlots[1].SetActive(1);
        m_volumeSlots[1].SetVolumePercent(30);
        m_volumeSlots[2].SetActive(1);
        m_volumeSlots[2].SetVolumePercent(0);
    }
}

void Engine::SetSoundGroupOn(int group, std::uint32_t on) {
    int channels[2];
    const int n = GroupChannels(group, channels);
    if (n == 0) return;
    // Reduced to 0 or 1 before the cast to a byte, which would turn a value such as 256 into 0.
    // The group is 0 to 3 here, so bytes 150 to 153 are written.
    on = on ? 1 : 0;
    m_vars.m_sys[150 + group] = static_cast<std::uint8_t>(on);
    for (int i = 0; i < n; ++i) {
        const int c = channels[i];
        SoundChannel& ch = m_channels[c];
        ch.enable = on;
        const std::int32_t volume = on ? ch.storedVolume : kSilentVolume;
        // In group 3 a channel whose own category is off is left alone; otherwise switching the
        // group on would make it heard against that setting.
        if (c == SOUND_CH_BGM)
            m_sound.SetStreamVolume(volume);
        else if (group != 3 || IsSoundCategoryOn(c))
            m_sound.SetChannelVolume(kRoutes[c].buffer, volume);
    }
}

void Engine::SetSoundGroupVolume(int group, std::int32_t percent) {
    int channels[2];
    const int n = GroupChannels(group, channels);
    if (n == 0) return;
    m_vars.m_sys[155 + group] = static_cast<std::uint8_t>(percent);
    for (int i = 0; i < n; ++i) m_channels[channels[i]].SetVolumePercent(percent);
    // One channel answers for the whole group because SetSoundGroupOn switches its channels
    // together. While the group is off the new volume is only stored, and is applied when the
    // group is switched on.
    if (m_channels[group].enable == 0) return;
    if (group == 1) {
        ApplyVoiceVolume();
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int c = channels[i];
        if (c == SOUND_CH_BGM)
            m_sound.SetStreamVolume(m_channels[c].storedVolume);
        else if (group != 3 || IsSoundCategoryOn(c))
            m_sound.SetChannelVolume(kRoutes[c].buffer, m_channels[c].storedVolume);
    }
}

// Gives the voice buffer the stored volume scaled for the character that the current voice name
// belongs to. When no parameters are found for that name, the buffer keeps its volume.
void Engine::ApplyVoiceVolume() {
    const SoundChannel& voice = m_channels[SOUND_CH_VOICE];
    float factor = 0;
    if (m_charaParams.GetByName(voice.name, &factor))
        m_sound.SetChannelVolume(0, m_charaParams.ScaleVolume(voice.name, voice.storedVolume, -kHalfVolume));
}

void Engine::SetSeCategoryOn(int group, std::uint32_t on) {
    // Here the group is an index into kSeCategories, not one of the groups of GroupChannels: 2
    // means "SEH_K", category 172.
    if (group < 0 || group >= static_cast<int>(sizeof kSeCategories / sizeof kSeCategories[0])) return;
    const std::uint32_t category = kSeCategories[group].category;
    m_vars.m_sys[category] = static_cast<std::uint8_t>(on);
    // Channels 3 and 4 are switched together, so channel 3 stands for both. When they are off only
    // the setting is kept, and the buffers stay silent.
    if (m_channels[3].enable == 0) return;
    for (int c = 3; c <= 4; ++c) {
        const SoundChannel& ch = m_channels[c];
        if (ch.category != category) continue;
        m_sound.SetChannelVolume(kRoutes[c].buffer, on ? ch.storedVolume : kSilentVolume);
    }
}
