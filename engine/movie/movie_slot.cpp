#include "engine/movie/movie_slot.h"

#include <cstring>

#include "platform/debug.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

MovieSlot::~MovieSlot() { Close(); }

int MovieSlot::Open(plat::GpuDevice* device, plat::AudioDevice* audio, const char* path, std::uint32_t offset,
                    std::uint32_t size) {
    Close();
    if (!path || !path[0]) return 0;
    // A cut path would name another file: refused instead.
    if (std::strlen(path) >= sizeof m_path) {
        plat::ReportFailure(path, "the movie's path is too long");
        return 0;
    }
    if (!m_graph.Create()) return 0;
    if (!m_graph.AddSource(path, offset, size)) {
        plat::ReportFailure(path, m_graph.m_error.c_str());
        Close();
        return 0;
    }
    auto renderer = std::make_unique<TextureRenderer>();
    renderer->SetDevice(device);
    TextureRenderer* r = renderer.get();
    if (!m_graph.AddRenderer(std::move(renderer))) {
        Close();
        return 0;
    }
    m_renderer = r;
    // A movie that cannot be connected is not reported as open.
    if (!m_graph.Build(audio)) {
        plat::ReportFailure(path, m_graph.m_error.c_str());
        Close();
        return 0;
    }
    std::memcpy(m_path, path, std::strlen(path) + 1);
    m_offset = offset;
    m_size = size;
    return 1;
}

int MovieSlot::Play(std::uint32_t loop, std::uint32_t skippable) { return m_graph.Run(loop, skippable); }

int MovieSlot::Stop() { return m_graph.Stop(); }

int MovieSlot::Poll(std::uint32_t skipRequest) {
    if (!m_renderer) return 0;
    m_renderer->UploadFrame();
    const int finished = m_graph.Poll(skipRequest);
    // A skip releases the graph, and the renderer with it.
    if (!m_graph.m_stream) m_renderer = nullptr;
    return finished;
}

int MovieSlot::Close() {
    m_graph.Stop();
    m_graph.Release();
    std::memset(m_path, 0, sizeof m_path);
    m_offset = m_size = 0;
    m_renderer = nullptr;
    return 1;
}
