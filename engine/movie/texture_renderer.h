#pragma once
// The video sink of the movies shown on layers: the decode thread writes each frame into
// a system-memory texture, and the main thread copies the newest one into the texture
// that is drawn. Two locks: the frame lock guards the frame-ready flag, the texture lock
// the device and both textures; they are never held together. A frame that arrives
// before the previous one was uploaded is dropped, so the decode thread never waits.
#include <cstdint>
#include <memory>

#include "engine/base/critical_section.h"
#include "platform/gpu.h"
#include "platform/movie.h"

// Results of the media-type and sample operations.
constexpr std::int32_t MOVIE_S_OK = 0;
constexpr std::int32_t MOVIE_E_FAIL = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t MOVIE_E_INVALIDARG = static_cast<std::int32_t>(0x80070057u);

class TextureRenderer : public plat::VideoSink {
public:
    TextureRenderer() = default;
    ~TextureRenderer() override;
    TextureRenderer(const TextureRenderer&) = delete;
    TextureRenderer& operator=(const TextureRenderer&) = delete;

    // Only 24-bit frames of a sensible size are taken.
    std::int32_t CheckMediaType(const plat::VideoFormat& format) const;
    // Main thread: sizes, then the two textures.
    std::int32_t SetMediaType(const plat::VideoFormat& format);
    int CreateTextures();
    // Decode thread.
    std::int32_t DoRenderSample(const std::uint8_t* data, std::size_t bytes);
    // Main thread: 1 when a new frame reached the drawn texture.
    int UploadFrame();
    // Main thread.
    void SetDevice(plat::GpuDevice* device);
    void ReleaseTextures();
    // The drawn texture once a frame has reached it, else null. Main thread.
    plat::GpuTexture* GetTexture() const { return m_uploaded ? m_defaultTexture.get() : nullptr; }

    bool CheckFormat(const plat::VideoFormat& format) override {
        return CheckMediaType(format) == MOVIE_S_OK;
    }
    bool SetFormat(const plat::VideoFormat& format) override { return SetMediaType(format) == MOVIE_S_OK; }
    bool RenderFrame(const std::uint8_t* data, std::size_t bytes) override {
        return DoRenderSample(data, bytes) == MOVIE_S_OK;
    }

    plat::GpuDevice* m_device = nullptr;
    std::unique_ptr<plat::GpuTexture> m_systemTexture;
    std::unique_ptr<plat::GpuTexture> m_defaultTexture;
    CriticalSection m_textureLock;
    CriticalSection m_frameLock;
    std::int32_t m_videoWidth = 0;
    std::int32_t m_videoHeight = 0;
    std::int32_t m_stride = 0;
    std::int32_t m_textureWidth = 256;
    std::int32_t m_textureHeight = 256;
    std::uint32_t m_frameReady = 0;
    std::uint32_t m_uploaded = 0;
    // Frames the decode thread delivered while one was still waiting.
    std::uint32_t m_dropped = 0;
    // Each frame that becomes ready wakes the main loop (the full-screen player shows
    // frames as they come; the layers take theirs at the game's frames).
    bool m_wakeOnFrame = false;
};
