#pragma once
// One movie on the platform's movie service: the source, the video sink it renders into
// and the sound it plays through the mixer, with looping and skipping. Main thread.
// Results: 1 success, 0 failure.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/movie/texture_renderer.h"
#include "platform/movie.h"

namespace plat {
class AudioDevice;
}

class MovieGraph {
public:
    MovieGraph() = default;
    virtual ~MovieGraph();
    MovieGraph(const MovieGraph&) = delete;
    MovieGraph& operator=(const MovieGraph&) = delete;

    int Create();
    // 0 and the reason in m_error when the file cannot be opened as a movie.
    int AddSource(const char* path, std::uint32_t offset, std::uint32_t size);
    // Refused when a renderer is already set.
    int AddRenderer(std::unique_ptr<TextureRenderer> renderer);
    // Video into the renderer (failure: 0 and m_error), sound into the device when there
    // is one (movies without sound, or without a device, play silent).
    int Build(plat::AudioDevice* audio);
    int Run(std::uint32_t loop, std::uint32_t skippable);
    int Stop();
    int SeekTo(std::int64_t position);
    // 1 when the movie has finished: skipped (then released) or ended without loop.
    int Poll(std::uint32_t skipRequest);
    void Release();

    std::unique_ptr<plat::MovieStream> m_stream;
    std::unique_ptr<TextureRenderer> m_renderer;
    std::uint32_t m_created = 0;
    std::int64_t m_length = -1;
    std::uint32_t m_loop = 0;
    std::uint32_t m_skippable = 0;
    std::uint32_t m_playing = 0;
    std::string m_error;
};
