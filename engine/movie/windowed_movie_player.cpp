#include "engine/movie/windowed_movie_player.h"

#include <cstring>

#include "engine/graphics/graphics_device.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/matrix.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

constexpr std::uint32_t kRepaintMs = 500;
// The longest path the desktop media interfaces take.
constexpr std::size_t kMaxMoviePath = 260;

}  // namespace

WindowedMoviePlayer::~WindowedMoviePlayer() { Close(); }

int WindowedMoviePlayer::Create(plat::WindowHandle owner) {
    Close();
    m_created = 1;
    m_owner = owner;
    m_repaints = 0;
    m_framesShown = 0;
    return 1;
}

int WindowedMoviePlayer::Load(const char* path, std::uint32_t offset, std::uint32_t size) {
    if (!m_created || !path || !path[0]) return 0;
    if (std::strlen(path) >= kMaxMoviePath) {
        plat::ReportFailure(path, "the movie's path is too long");
        return 0;
    }
    Stop();
    m_stream.reset();
    m_renderer.reset();
    std::string why;
    std::unique_ptr<plat::MovieStream> stream =
        plat::Movies().Open(plat::MovieFile{path, offset, size}, &why);
    auto renderer = std::make_unique<TextureRenderer>();
    renderer->SetDevice(m_device ? m_device->Device() : nullptr);
    // Each frame is shown when it comes, not at the game's next frame.
    renderer->m_wakeOnFrame = true;
    m_deviceGeneration = m_device ? m_device->m_generation : 0;
    if (stream && stream->HasVideo()) {
        if (!stream->ConnectVideo(renderer.get(), &why)) stream.reset();
        if (stream) stream->ConnectAudio(m_audio);
    } else if (stream && !stream->ConnectAudio(m_audio)) {
        // Sound alone plays over a black screen; without a way to play it there is nothing.
        why = m_audio ? "no video, and the sound cannot be played" : "no video, and no sound device";
        stream.reset();
    }
    if (!stream) {
        plat::ReportFailure(path, why.c_str());
        return 0;
    }
    m_stream = std::move(stream);
    m_renderer = std::move(renderer);
    return 1;
}

int WindowedMoviePlayer::Open(plat::WindowHandle owner, const char* path, std::uint32_t offset,
                              std::uint32_t size) {
    if (!Create(owner)) return 0;
    return Load(path, offset, size);
}

int WindowedMoviePlayer::Play(std::uint32_t skippable, std::uint32_t loop) {
    if (!m_stream) return 0;
    m_stream->Seek(0);
    if (!m_stream->Run()) return 0;
    m_loop = loop;
    m_skippable = skippable;
    m_playing = 1;
    m_lastRepaint = plat::TimeGetTime();
    // The film takes the screen at once, black until its first frame (or throughout, for
    // sound alone).
    Show();
    return 1;
}

int WindowedMoviePlayer::Stop() {
    if (!m_stream || !m_stream->Stop()) return 0;
    m_loop = m_skippable = m_playing = 0;
    return 1;
}

void WindowedMoviePlayer::Close() {
    Stop();
    // The stream feeds the renderer: it goes first.
    m_stream.reset();
    m_renderer.reset();
    m_created = 0;
    // Stop returns early when there is no stream or it fails to stop, so the flag is cleared here
    // as well.
    m_playing = 0;
}

int WindowedMoviePlayer::Poll(std::uint32_t skipRequest) {
    // 1.
    if (!m_stream) return 0;
    // 2.
    if (m_skippable && skipRequest) {
        Close();
        return 1;
    }
    // 3. A new frame is shown at once; the tick shows the last one again.
    ShowArrivedFrame();
    const std::uint32_t now = plat::TimeGetTime();
    if (m_playing && m_owner != plat::kNoWindow && now - m_lastRepaint > kRepaintMs) {
        Show();
        ++m_repaints;
        m_lastRepaint = now;
    }
    // 4.
    std::int32_t code = 0;
    if (!m_stream->GetEvent(&code, 1)) return 0;
    // 5.
    if (code != plat::MOVIE_EVENT_COMPLETE && code != plat::MOVIE_EVENT_END_OF_SEGMENT) return 0;
    if (m_loop) {
        const std::uint32_t loop = m_loop, skippable = m_skippable;
        Play(skippable, loop);
        return 0;
    }
    Close();
    return 1;
}

int WindowedMoviePlayer::ShowArrivedFrame() {
    if (!m_stream || !m_renderer) return 0;
    FollowDevice();
    if (!m_renderer->UploadFrame()) return 0;
    Show();
    ++m_framesShown;
    return 1;
}

void WindowedMoviePlayer::FollowDevice() {
    // A device made again while the movie plays (a screen-mode change, a recovery) gets
    // textures of its own; the frames after it show again.
    if (!m_renderer || !m_device || m_deviceGeneration == m_device->m_generation) return;
    // Stored before the textures are made, so a failure is not retried on every Poll but waits for
    // the next generation.
    m_deviceGeneration = m_device->m_generation;
    m_renderer->SetDevice(m_device->Device());
    // SetDevice has dropped the textures; the sizes kept in the renderer make them again. If no
    // format was ever set they are 0, and the call is refused.
    m_renderer->SetMediaType(
        {plat::VideoLayout::kRgb24, m_renderer->m_videoWidth, m_renderer->m_videoHeight});
}

void WindowedMoviePlayer::Show() {
    if (!m_device || !m_device->Device()) return;
    plat::GpuDevice* d = m_device->Device();
    plat::GpuTexture* t = m_renderer ? m_renderer->GetTexture() : nullptr;
    const bool frame = t && m_renderer->m_videoWidth > 0 && m_renderer->m_videoHeight > 0;
    // A frame covers the whole picture: only a screen without one is cleared (black).
    if (!m_device->BeginScene(frame ? 0 : 1)) return;
    if (frame) {
        // The picture fills the whole back buffer, as the video window filled the client area.
        plat::Matrix scale;
        plat::MatrixScaling(&scale, static_cast<float>(d->BackBufferWidth()) / m_renderer->m_videoWidth,
                            static_cast<float>(d->BackBufferHeight()) / m_renderer->m_videoHeight, 1.0f);
        const plat::GpuRect source{0, 0, m_renderer->m_videoWidth, m_renderer->m_videoHeight};
        d->SetBlend(false, plat::GPU_BLEND_ONE, plat::GPU_BLEND_ZERO);
        d->DrawSprite(t, source, scale, 0xFFFFFFFF);
        m_device->SetBlendNormal();
    }
    m_device->EndScene(1);
}
