/*
 * Gives out the process's movie system: the one set through SetMovies, or else one backed by a
 * module that is loaded at the first Open. Each stream the module opens is wrapped and counted,
 * and destroying the wrapper lowers the count, so the module stays mapped just while streams need
 * it. The module reaches files, clock, sleep and audio through the host object passed to its
 * entry.
 */
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/ffmpeg/movie_module.h"
#include "platform/modules.h"
#include "platform/movie.h"
#include "platform/thread.h"

namespace plat {
namespace {

// Keeps no state: each audio call goes to the device passed in, which must not be null.
class Host : public MovieModuleHost {
public:
    std::unique_ptr<File> OpenFile(const char* path) override { return Files().Open(path, FileMode::Read); }
    std::uint32_t NowMs() override { return TimeGetTime(); }
    void Sleep(std::uint32_t ms) override { ThreadSleep(ms); }
    AudioBuffer* CreateBuffer(AudioDevice* device, const AudioFormat& format, std::uint32_t bytes) override {
        return device->CreateBuffer(format, bytes, 0);
    }
    void DestroyBuffer(AudioDevice* device, AudioBuffer* buffer) override { device->DestroyBuffer(buffer); }
    AudioResult Play(AudioDevice* device, AudioBuffer* buffer, bool loop) override {
        return device->Play(buffer, loop);
    }
    AudioResult Stop(AudioDevice* device, AudioBuffer* buffer) override { return device->Stop(buffer); }
    AudioResult Lock(AudioDevice* device, AudioBuffer* buffer, std::uint32_t offset, std::uint32_t bytes,
                     void** part1, std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2) override {
        return device->Lock(buffer, offset, bytes, part1, bytes1, part2, bytes2);
    }
    AudioResult Unlock(AudioDevice* device, AudioBuffer* buffer, void* part1, std::uint32_t bytes1,
                       void* part2, std::uint32_t bytes2) override {
        return device->Unlock(buffer, part1, bytes1, part2, bytes2);
    }
    AudioResult GetPosition(AudioDevice* device, AudioBuffer* buffer, std::uint32_t* play,
                            std::uint32_t* write) override {
        return device->GetPosition(buffer, play, write);
    }
};

class ModuleMovies;

// A stream of the module: the last one closed unloads it.
class ModuleStream : public ForwardingMovieStream {
public:
    ModuleStream(std::unique_ptr<MovieStream> inner, ModuleMovies* owner)
        : ForwardingMovieStream(std::move(inner)), m_owner(owner) {}
    ~ModuleStream() override;

private:
    // Not owned; it must outlive the stream, whose destructor calls it.
    ModuleMovies* m_owner;
};

class ModuleMovies : public MovieSystem {
public:
    std::unique_ptr<MovieStream> Open(const MovieFile& file, std::string* why) override {
        if (!m_system) {
            const auto accept = [this](void* entry) {
                // The entry fills m_system and is given the address of m_host, so the host has to
                // live as long as the module.
                return reinterpret_cast<MovieModuleOpen>(entry)(kMovieModuleVersion, &m_host, &m_system);
            };
            m_module = OpenModule(kMovieModuleFile, kMovieModuleEntry, ModuleFolders(), accept, why);
            if (!m_module) {
                // A refused entry may have set this; null makes the next Open try loading again.
                m_system = nullptr;
                return nullptr;
            }
        }
        std::unique_ptr<MovieStream> inner = m_system->Open(file, why);
        if (!inner) {
            // Unloads a module loaded just for this file, but keeps it when other streams are
            // open.
            Release();
            return nullptr;
        }
        // Counted only after success. With two streams open, closing one leaves 1 and the module
        // stays; closing the other gives 0 and unloads it.
        ++m_open;
        return std::make_unique<ModuleStream>(std::move(inner), this);
    }

    void Closed() {
        --m_open;
        Release();
    }

private:
    // Unmaps FFmpeg and its libraries while no movie is open.
    void Release() {
        if (m_open > 0 || !m_module) return;
        m_system = nullptr;
        CloseModule(m_module);
        m_module = nullptr;
    }

    Host m_host;
    void* m_module = nullptr;
    MovieSystem* m_system = nullptr;
    int m_open = 0;
};

ModuleStream::~ModuleStream() {
    // The stream's code is the module's: it goes first.
    m_inner.reset();
    // May unmap the module. Left to the base class, m_inner would be destroyed after this call,
    // with its code gone.
    m_owner->Closed();
}

ModuleMovies g_moduleMovies;
MovieSystem* g_movies = nullptr;

}  // namespace

// Setting null brings the module-backed system back.
MovieSystem& Movies() { return g_movies ? *g_movies : g_moduleMovies; }
void SetMovies(MovieSystem* movies) { g_movies = movies; }

}  // namespace plat
