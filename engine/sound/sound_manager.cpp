/*
 * Puts numbered sound channels and one music stream behind a single interface on a shared device.
 * Init opens the device before handing it to the stream; after that, channel calls go through
 * Channel, which checks the index, and stream calls go straight to m_stream. Load and open
 * failures are reported here, together with the path.
 */
#include "engine/sound/sound_manager.h"

#include "platform/debug.h"

#include "engine/base/forbidden.h"

SoundManager::SoundManager() {
    // The pointers refer to this object's own array, so m_channels owns nothing.
    for (int i = 0; i < kChannels; ++i) m_channels[i] = &m_buffers[i];
}

SoundManager::~SoundManager() { Release(); }

int SoundManager::Init(plat::WindowHandle window, int startStreamThread) {
    if (!m_device.Init(window)) return 0;
    m_stream.Init(&m_device, startStreamThread);  // without a stream the music stays silent
    for (SoundBuffer& b : m_buffers) b.Release();
    return 1;
}

int SoundManager::Release() {
    // Buffers are destroyed through the device they were created on, so the device is closed last.
    for (SoundBuffer& b : m_buffers) b.Release();
    m_stream.Release();
    m_device.Release();
    return 1;
}

SoundBuffer* SoundManager::Channel(int channel) const {
    if (channel < 0 || channel >= kChannels) return nullptr;
    return m_channels[channel];
}

// Kind 0 selects WAV and 1 to 7 the raw opener, which gets the same offset.
int SoundManager::OpenStream(const char* path, std::uint32_t offset, std::uint32_t kind) {
    int opened = 1;
    if (kind == 0)
        opened = m_stream.OpenWav(path, offset);
    else if (kind <= 7)
        opened = m_stream.OpenRaw(path, offset);
    if (!opened) plat::ReportFailure(path, "the music cannot be opened or decoded");
    return opened;
}

int SoundManager::PlayStream(std::uint32_t loop) { return m_stream.Play(loop); }

int SoundManager::StopStream() { return m_stream.Stop(); }

// Goes to ApplyVolume rather than SetVolume, so the buffer's requested volume stays as it was;
// pan, frequency and the channel setters do likewise.
int SoundManager::SetStreamVolume(std::int32_t volume) { return m_stream.m_buffer.ApplyVolume(volume); }

int SoundManager::SetStreamPan(std::int32_t pan) { return m_stream.m_buffer.ApplyPan(pan); }

int SoundManager::SetStreamFrequency(std::uint32_t frequency) { return m_stream.m_buffer.ApplyFrequency(frequency); }

int SoundManager::LoadChannel(int channel, const char* path, std::uint32_t offset, std::uint32_t size,
                              std::uint32_t kind) {
    SoundBuffer* b = Channel(channel);
    if (!b) return 0;
    int loaded = 1;
    // WAV takes its length from the header and ignores size; kind 1 reads a whole Ogg file and
    // ignores offset too; kinds 2 to 7 use both to cut a region out of a larger file.
    if (kind == 0)
        loaded = b->LoadWav(&m_device, path, offset);
    else if (kind == 1)
        loaded = b->LoadOggFile(&m_device, path);
    else if (kind <= 7)
        loaded = b->LoadOggRegion(&m_device, path, offset, size);
    if (!loaded) plat::ReportFailure(path, "the sound cannot be loaded or decoded");
    return loaded;
}

int SoundManager::ReleaseChannel(int channel) {
    SoundBuffer* b = Channel(channel);
    return b ? b->Release() : 0;
}

int SoundManager::PlayChannel(int channel, std::uint32_t loop) {
    SoundBuffer* b = Channel(channel);
    return b ? b->Play(loop) : 0;
}

int SoundManager::StopChannel(int channel) {
    SoundBuffer* b = Channel(channel);
    return b ? b->Stop() : 0;
}

int SoundManager::SetChannelVolume(int channel, std::int32_t volume) {
    SoundBuffer* b = Channel(channel);
    return b ? b->ApplyVolume(volume) : 0;
}

int SoundManager::SetChannelPan(int channel, std::int32_t pan) {
    SoundBuffer* b = Channel(channel);
    return b ? b->ApplyPan(pan) : 0;
}

int SoundManager::SetChannelFrequency(int channel, std::uint32_t frequency) {
    SoundBuffer* b = Channel(channel);
    return b ? b->ApplyFrequency(frequency) : 0;
}

int SoundManager::IsChannelIdle(int channel) {
    SoundBuffer* b = Channel(channel);
    // An index out of range counts as idle, unlike the other channel calls, which return 0 for it.
    return b ? b->IsIdle() : 1;
}
