/*
 * Opens the audio output for a window, asks for its primary format and reads back the primary
 * volume, pan and frequency.
 */
#include "engine/sound/sound_device.h"

#include "platform/audio.h"
#include "engine/base/forbidden.h"

SoundDevice::~SoundDevice() { Release(); }

int SoundDevice::Init(plat::WindowHandle window) {
    // Closing first keeps a second Init from losing the device already open.
    Release();
    plat::AudioSystem& audio = plat::Audio();
    m_device = audio.Open(window);
    if (!m_device) return 0;
    m_system = &audio;
    m_primary = 1;
    plat::AudioFormat format;
    format.formatTag = 1;
    format.channels = 2;
    format.sampleRate = 44100;
    format.bitsPerSample = 16;
    m_device->SetPrimaryFormat(format);  // the output keeps its own format either way
    m_device->GetPrimary(&m_primaryVolume, &m_primaryPan, &m_primaryFrequency);
    return 1;
}

int SoundDevice::Release() {
    m_primary = 0;
    // Both pointers are cleared after closing, so a repeated Release does not close twice.
    if (m_device && m_system) m_system->Close(m_device);
    m_device = nullptr;
    m_system = nullptr;
    return 1;
}
