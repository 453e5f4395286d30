/*
 * Carries one movie from opening to its end: Create, then AddSource and AddRenderer, then Build to
 * connect the two, then Run. Poll takes at most one stream event per call and turns it into a
 * rewind, a finish or nothing. Release drops the stream and renderer and clears the flags, so
 * Create can begin again.
 */
#include "engine/movie/movie_graph.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

MovieGraph::~MovieGraph() { Release(); }

int MovieGraph::Create() {
    Release();
    m_created = 1;
    return 1;
}

int MovieGraph::AddSource(const char* path, std::uint32_t offset, std::uint32_t size) {
    if (!m_created || !path) return 0;
    m_stream = plat::Movies().Open(plat::MovieFile{path, offset, size}, &m_error);
    return m_stream ? 1 : 0;
}

int MovieGraph::AddRenderer(std::unique_ptr<TextureRenderer> renderer) {
    // A refused renderer is destroyed with the parameter, so the caller must not keep a raw
    // pointer to it after a 0.
    if (!m_created || m_renderer || !renderer) return 0;
    m_renderer = std::move(renderer);
    return 1;
}

int MovieGraph::Build(plat::AudioDevice* audio) {
    // 1.
    if (!m_stream) return 0;
    // 2. and 3.
    if (m_renderer && !m_stream->ConnectVideo(m_renderer.get(), &m_error)) return 0;
    m_stream->ConnectAudio(audio);
    // 4.
    m_length = m_stream->Duration();
    // SeekTo reads -1 as an unknown length and then does not clamp: with length 5000 a seek to
    // 7000 goes to 5000, with -1 it stays 7000.
    if (m_length < 0) m_length = -1;
    return 1;
}

int MovieGraph::Run(std::uint32_t loop, std::uint32_t skippable) {
    if (!m_stream || !m_stream->Run()) return 0;
    m_loop = loop;
    m_skippable = skippable;
    m_playing = 1;
    return 1;
}

int MovieGraph::Stop() { return m_stream && m_stream->Stop() ? 1 : 0; }

int MovieGraph::SeekTo(std::int64_t position) {
    if (!m_stream) return 0;
    if (m_length >= 0 && position > m_length) position = m_length;
    return m_stream->Seek(position) ? 1 : 0;
}

int MovieGraph::Poll(std::uint32_t skipRequest) {
    // 1.
    if (!m_stream) return 0;
    // 2.
    if (m_skippable && skipRequest) {
        Release();
        return 1;
    }
    // 3.
    std::int32_t code = 0;
    if (!m_stream->GetEvent(&code, 1)) return 0;
    // 4.
    if (code != plat::MOVIE_EVENT_COMPLETE && code != plat::MOVIE_EVENT_END_OF_SEGMENT) return 0;
    if (!m_loop) {
        // The stream and renderer stay here, unlike after a skip.
        m_playing = 0;
        return 1;
    }
    SeekTo(0);
    return 0;
}

void MovieGraph::Release() {
    if (m_stream) m_stream->Stop();
    // The stream holds the renderer: it goes first.
    m_stream.reset();
    m_renderer.reset();
    m_created = 0;
    m_length = -1;
    m_loop = m_skippable = m_playing = 0;
}
