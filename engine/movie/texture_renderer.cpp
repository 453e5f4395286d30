/*
 * Turns decoded 24-bit, bottom-up video frames into 32-bit, top-down pixels and hands them to the
 * drawing side through a one-frame mailbox. DoRenderSample fills the system-memory texture and
 * then raises m_frameReady; UploadFrame takes the flag down and copies that texture into the drawn
 * one. SetDevice has to come before SetMediaType, since the textures are created on the stored
 * device and changing the device drops them.
 */
#include "engine/movie/texture_renderer.h"

#include <cstring>

#include "platform/window.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// The largest side a movie may have; the textures are at most twice as large.
constexpr std::int32_t kMaxVideoSide = 4096;

// Gives 1024 for 640, 4096 for 4096, and 1 for anything below 2. The callers' sizes are at most
// kMaxVideoSide, so the shift cannot overflow.
std::int32_t PowerOfTwoAtLeast(std::int32_t n) {
    std::int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

bool ClearTexture(plat::GpuTexture* texture) {
    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    if (!texture->Lock(&bits, &pitch)) return false;
    std::memset(bits, 0, static_cast<std::size_t>(pitch) * texture->Height());
    texture->Unlock();
    return true;
}

}  // namespace

TextureRenderer::~TextureRenderer() { ReleaseTextures(); }

std::int32_t TextureRenderer::CheckMediaType(const plat::VideoFormat& format) const {
    if (format.width <= 0 || format.height == 0 || format.width > kMaxVideoSide ||
        format.height > kMaxVideoSide || format.height < -kMaxVideoSide)
        return MOVIE_E_INVALIDARG;
    if (format.layout != plat::VideoLayout::kRgb24) return MOVIE_E_FAIL;
    return MOVIE_S_OK;
}

std::int32_t TextureRenderer::SetMediaType(const plat::VideoFormat& format) {
    if (CheckMediaType(format) != MOVIE_S_OK) return MOVIE_E_FAIL;
    m_videoWidth = format.width;
    // The format check has already bounded the height on both sides, so the negation cannot
    // overflow.
    m_videoHeight = format.height < 0 ? -format.height : format.height;
    m_stride = static_cast<std::int32_t>(plat::Rgb24Stride(m_videoWidth));
    m_textureWidth = PowerOfTwoAtLeast(m_videoWidth);
    m_textureHeight = PowerOfTwoAtLeast(m_videoHeight);
    return CreateTextures() ? MOVIE_S_OK : MOVIE_E_FAIL;
}

int TextureRenderer::CreateTextures() {
    m_frameLock.Enter();
    // A frame still waiting belongs to the old textures. If the flag stayed up, the next
    // UploadFrame would copy the freshly cleared texture and count it as a picture.
    m_frameReady = 0;
    m_frameLock.Leave();
    m_textureLock.Enter();
    int ok = 0;
    m_systemTexture.reset();
    m_defaultTexture.reset();
    m_uploaded = 0;
    if (m_device) {
        const auto w = static_cast<std::uint32_t>(m_textureWidth),
                   h = static_cast<std::uint32_t>(m_textureHeight);
        if (m_device->CreateTexture(w, h, 0, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_SYSTEMMEM,
                                    &m_systemTexture) == plat::GPU_OK &&
            m_device->CreateTexture(w, h, 0, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_DEFAULT,
                                    &m_defaultTexture) == plat::GPU_OK &&
            ClearTexture(m_systemTexture.get()) && ClearTexture(m_defaultTexture.get()))
            ok = 1;
        // Both textures exist or neither does: a failure half-way also gives up the one already
        // made.
        if (!ok) {
            m_systemTexture.reset();
            m_defaultTexture.reset();
        }
    }
    m_textureLock.Leave();
    return ok;
}

std::int32_t TextureRenderer::DoRenderSample(const std::uint8_t* data, std::size_t bytes) {
    // 1.
    if (!data) return MOVIE_E_FAIL;
    // 2.
    m_frameLock.Enter();
    const bool waiting = m_frameReady != 0;
    if (waiting) ++m_dropped;
    m_frameLock.Leave();
    // A dropped frame counts as success, so the caller sees no error when drawing falls behind.
    if (waiting) return MOVIE_S_OK;
    // 3. Sizes from the decoder are checked against the texture before anything is copied.
    if (m_videoWidth <= 0 || m_videoHeight <= 0 ||
        bytes < static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(m_videoHeight))
        return MOVIE_E_FAIL;
    m_textureLock.Enter();
    std::int32_t result = MOVIE_E_FAIL;
    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    plat::GpuTexture* t = m_systemTexture.get();
    if (t && t->Width() >= static_cast<std::uint32_t>(m_videoWidth) &&
        t->Height() >= static_cast<std::uint32_t>(m_videoHeight) && t->Lock(&bits, &pitch)) {
        // Sets the alpha bytes to opaque, because the loop below writes three of each pixel's four
        // bytes.
        std::memset(bits, 0xFF, static_cast<std::size_t>(m_videoHeight) * pitch);
        // Rows arrive bottom-up: the last source row is the top of the picture.
        for (std::int32_t y = 0; y < m_videoHeight; ++y) {
            // With a height of 480, row 0 of the texture comes from source row 479 and row 479
            // from source row 0.
            const std::uint8_t* src = data + static_cast<std::size_t>(m_videoHeight - 1 - y) * m_stride;
            std::uint8_t* dst = bits + static_cast<std::size_t>(y) * pitch;
            for (std::int32_t x = 0; x < m_videoWidth; ++x) {
                dst[x * 4 + 0] = src[x * 3 + 0];
                dst[x * 4 + 1] = src[x * 3 + 1];
                dst[x * 4 + 2] = src[x * 3 + 2];
            }
        }
        t->Unlock();
        result = MOVIE_S_OK;
    }
    m_textureLock.Leave();
    if (result != MOVIE_S_OK) return result;
    // 4.
    m_frameLock.Enter();
    // Raised only once the pixels are complete and the texture lock is free, so UploadFrame cannot
    // take a half-written frame for a ready one.
    m_frameReady = 1;
    m_frameLock.Leave();
    if (m_wakeOnFrame) plat::WakeMessageWait();
    return MOVIE_S_OK;
}

int TextureRenderer::UploadFrame() {
    m_frameLock.Enter();
    const bool ready = m_frameReady != 0;
    // Taken down before the copy, so the decode thread may already write the next frame; the
    // texture lock keeps that write and the copy apart.
    m_frameReady = 0;
    m_frameLock.Leave();
    if (!ready) return 0;
    m_textureLock.Enter();
    plat::GpuTexture* from = m_systemTexture.get();
    plat::GpuTexture* to = m_defaultTexture.get();
    if (from && to) {
        std::uint8_t *src = nullptr, *dst = nullptr;
        std::uint32_t srcPitch = 0, dstPitch = 0;
        if (from->Lock(&src, &srcPitch, true)) {
            if (to->Lock(&dst, &dstPitch)) {
                std::memcpy(dst, src, static_cast<std::size_t>(srcPitch) * from->Height());
                to->Unlock();
                // From here on GetTexture hands out the drawn texture; until then it gives null,
                // so the cleared texture is not shown.
                m_uploaded = 1;
            }
            from->Unlock();
        }
    }
    m_textureLock.Leave();
    return 1;
}

void TextureRenderer::SetDevice(plat::GpuDevice* device) {
    ReleaseTextures();
    m_textureLock.Enter();
    m_device = device;
    m_textureLock.Leave();
}

void TextureRenderer::ReleaseTextures() {
    m_frameLock.Enter();
    m_frameReady = 0;
    m_frameLock.Leave();
    m_textureLock.Enter();
    // The device is forgotten along with its textures, so CreateTextures fails until SetDevice
    // supplies one.
    m_device = nullptr;
    m_systemTexture.reset();
    m_defaultTexture.reset();
    m_uploaded = 0;
    m_textureLock.Leave();
}
