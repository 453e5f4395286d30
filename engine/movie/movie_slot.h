#pragma once
// A movie shown inside the scene: its graph and the texture renderer that the graph
// feeds, and the file it was opened from (kept whole: a device change reopens it by
// that name). Main thread. Results: 1 success, 0 failure.
#include <cstdint>

#include "engine/movie/movie_graph.h"
#include "engine/movie/texture_renderer.h"
#include "platform/gpu.h"

class MovieSlot {
public:
    MovieSlot() = default;
    virtual ~MovieSlot();
    MovieSlot(const MovieSlot&) = delete;
    MovieSlot& operator=(const MovieSlot&) = delete;

    // The file (offset and size 0: the whole file). 0, with a line on stderr naming the
    // file and the reason, when the path does not fit the slot or the movie cannot be
    // opened or connected; the slot is then closed.
    int Open(plat::GpuDevice* device, plat::AudioDevice* audio, const char* path, std::uint32_t offset = 0,
             std::uint32_t size = 0);
    int Play(std::uint32_t loop, std::uint32_t skippable);
    int Stop();
    // 1 when the movie has finished.
    int Poll(std::uint32_t skipRequest);
    plat::GpuTexture* GetTexture() const { return m_renderer ? m_renderer->GetTexture() : nullptr; }
    int Close();

    char m_path[64] = {};
    std::uint32_t m_offset = 0;
    std::uint32_t m_size = 0;
    // Owned by the graph.
    TextureRenderer* m_renderer = nullptr;
    MovieGraph m_graph;
};
