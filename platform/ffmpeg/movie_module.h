#pragma once
// The FFmpeg movie decoder lives in a module of its own (belmoran_ffmpeg.so): the program
// loads it to open a movie and unloads it once the last movie is closed, so FFmpeg and
// the many libraries it links are mapped only while a movie plays. This is what the two
// hand each other; the program's clock, files and mixer are reached through the host.
#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/movie.h"

namespace plat {

constexpr int kMovieModuleVersion = 2;
constexpr const char* kMovieModuleFile = "belmoran_ffmpeg.so";
constexpr const char* kMovieModuleEntry = "belmoran_ffmpeg_open";

class MovieModuleHost {
public:
    virtual std::unique_ptr<File> OpenFile(const char* path) = 0;
    // The installed clock, in ms.
    virtual std::uint32_t NowMs() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    virtual AudioBuffer* CreateBuffer(AudioDevice* device, const AudioFormat& format,
                                      std::uint32_t bytes) = 0;
    virtual void DestroyBuffer(AudioDevice* device, AudioBuffer* buffer) = 0;
    virtual AudioResult Play(AudioDevice* device, AudioBuffer* buffer, bool loop) = 0;
    virtual AudioResult Stop(AudioDevice* device, AudioBuffer* buffer) = 0;
    virtual AudioResult Lock(AudioDevice* device, AudioBuffer* buffer, std::uint32_t offset,
                             std::uint32_t bytes, void** part1, std::uint32_t* bytes1, void** part2,
                             std::uint32_t* bytes2) = 0;
    virtual AudioResult Unlock(AudioDevice* device, AudioBuffer* buffer, void* part1, std::uint32_t bytes1,
                               void* part2, std::uint32_t bytes2) = 0;
    virtual AudioResult GetPosition(AudioDevice* device, AudioBuffer* buffer, std::uint32_t* play,
                                    std::uint32_t* write) = 0;

protected:
    ~MovieModuleHost() = default;
};

// False when the module was built for another version.
using MovieModuleOpen = bool (*)(int version, MovieModuleHost* host, MovieSystem** out);

}  // namespace plat
