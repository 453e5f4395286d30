// The real audio system: the mixer runs in SDL's audio callback.
#include <cstring>
#include <map>

#include "platform/audio.h"
#include "platform/sdl/sdl_sys.h"

namespace plat {
namespace {

// While nothing plays, the audio thread sleeps in the callback instead of mixing silence
// at every period; a buffer that starts wakes it at once and is mixed from its first
// sample. It looks up once a second all the same, so that SDL's own hold on the device
// never waits long for it.
constexpr std::uint32_t kPausedLookMs = 1000;

void Callback(void* user, Uint8* stream, int len) {
    auto* device = static_cast<AudioDevice*>(user);
    if (!device->WaitForSound(kPausedLookMs)) {
        std::memset(stream, 0, static_cast<std::size_t>(len));
        return;
    }
    device->Mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::uint32_t>(len / 4));
}

class SdlAudio : public AudioSystem {
public:
    AudioDevice* Open(WindowHandle) override {
        // SDL counts these inits: a successful Open is balanced by the quit in Close, and a failed
        // device open undoes its own.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
        auto* device = new AudioDevice;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = static_cast<int>(kAudioOutputRate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = Callback;
        want.userdata = device;
        // No change allowed: SDL converts if the hardware wants another format.
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            delete device;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        m_open[device] = id;
        // SDL opens devices paused; this lets the callback start.
        SDL_PauseAudioDevice(id, 0);
        return device;
    }

    void Close(AudioDevice* device) override {
        auto it = m_open.find(device);
        if (it == m_open.end()) return;
        // A paused callback holds SDL's device lock, which the close takes.
        device->EndWaits();
        SDL_CloseAudioDevice(it->second);  // returns once the callback has finished
        m_open.erase(it);
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    std::map<AudioDevice*, SDL_AudioDeviceID> m_open;
};

SdlAudio g_sdlAudio;
AudioSystem* g_audio = nullptr;

}  // namespace

AudioSystem& Audio() { return g_audio ? *g_audio : g_sdlAudio; }
// The substitute is not owned, and null brings the SDL system back.
void SetAudio(AudioSystem* audio) { g_audio = audio; }

}  // namespace plat
