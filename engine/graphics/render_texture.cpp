/*
 * Redirects drawing into an offscreen texture and back again, and moves pixels between that
 * texture, plain memory and the back buffer. Create makes the texture, Begin puts it on the device
 * while keeping the earlier target and viewport, and End puts those back. The saved state lives in
 * the object, so a Begin and its End belong on the same object and device. The pixel methods copy
 * between a Lock and an Unlock and clip to the real texture size, which can be larger than the
 * picture.
 */
#include "engine/graphics/render_texture.h"

#include <cstring>

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Doubles from 1 until v is reached: 0 gives 1, 640 gives 1024 and 1024 stays. The stop at
// 0x80000000 keeps the shift from wrapping to 0 and looping forever.
std::uint32_t PowerOfTwo(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

}  // namespace

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() { Release(); }

// Forgets the saved target without setting it on the device. End returns 0 after this, so an open
// Begin has to be ended first.
void RenderTexture::Release() {
    m_saved = 0;
    m_savedTarget = nullptr;
    m_texture.reset();
}

void RenderTexture::Clear() {
    m_texture.reset();
    m_viewport = {};
    m_width = m_height = m_textureWidth = m_textureHeight = 0;
    m_format = plat::GPU_FMT_UNKNOWN;
    m_captureMode = 0;
    m_saved = 0;
    m_savedTarget = nullptr;
    m_savedViewport = {};
}

int RenderTexture::Create(plat::GpuDevice* device, std::uint32_t width, std::uint32_t height,
                          plat::GpuFormat format) {
    Release();
    std::uint32_t tw = PowerOfTwo(width), th = PowerOfTwo(height);
    if (!device ||
        device->CreateTexture(tw, th, plat::GPU_USAGE_RENDERTARGET, format, plat::GPU_POOL_DEFAULT,
                              &m_texture) != plat::GPU_OK ||
        !m_texture) {
        // Release keeps the sizes of an earlier texture, so Clear has to follow it. The capture
        // mode goes back to 0 as well.
        Release();
        Clear();
        return 0;
    }
    m_textureWidth = m_texture->Width();
    m_textureHeight = m_texture->Height();
    m_width = width;
    m_height = height;
    m_format = format;
    // Covers the picture and not the padding: 640 x 480 asks for a 1024 x 512 texture but draws
    // into its top-left 640 x 480.
    m_viewport = plat::GpuViewport{0, 0, width, height, 0.0f, 1.0f};
    return 1;
}

int RenderTexture::SetCaptureMode(std::uint32_t mode) {
    if (mode > 1) return 0;
    m_captureMode = mode;
    return 1;
}

int RenderTexture::Begin(plat::GpuDevice* device, int clear) {
    // A Begin without its End is closed first, so End always returns to what was
    // there before the first Begin.
    End(device);
    if (!device || !m_texture) return 0;
    // Read before the switch, after which the device would report this texture. The members are
    // set once the switch has worked, so a failed Begin leaves End nothing to restore.
    plat::GpuTexture* previous = device->RenderTarget();
    plat::GpuViewport previousViewport = device->Viewport();
    if (device->SetRenderTarget(m_texture.get()) != plat::GPU_OK) return 0;
    m_saved = 1;
    m_savedTarget = previous;
    m_savedViewport = previousViewport;
    device->SetViewport(m_viewport);
    // Just the value 1 clears, to opaque black; other values keep what the texture held.
    if (clear == 1) device->Clear(0xFF000000);
    // The state of device creation: normal blending, counter-clockwise culling.
    device->SetBlend(true, plat::GPU_BLEND_SRCALPHA, plat::GPU_BLEND_INVSRCALPHA);
    device->SetCullMode(plat::GPU_CULL_CCW);
    return 1;
}

int RenderTexture::End(plat::GpuDevice* device) {
    if (!m_saved || !device) return 0;
    device->SetRenderTarget(m_savedTarget);
    device->SetViewport(m_savedViewport);
    m_saved = 0;
    m_savedTarget = nullptr;
    return 1;
}

int RenderTexture::CaptureBackBuffer(plat::GpuDevice* device) {
    if (!device || !m_texture) return 0;
    plat::GpuRect rect{0, 0, static_cast<std::int32_t>(m_width), static_cast<std::int32_t>(m_height)};
    if (device->StretchBackBuffer(rect, m_texture.get(), rect) != plat::GPU_OK) return 0;
    // Mode 0 also blanks the current target; mode 1 leaves it. Both report the copy.
    if (m_captureMode == 0) device->Clear(0xFF000000);
    return 1;
}

int RenderTexture::ReadPixels(plat::GpuDevice* device, std::unique_ptr<std::uint8_t[]>* out, int allocate) {
    if (!device || !m_texture || !out) return 0;
    if (!allocate && !*out) return 0;
    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    if (!m_texture->Lock(&bits, &pitch, true)) return 0;
    // Allocated after the lock has succeeded, so a failed call leaves the caller's old buffer in
    // place.
    if (allocate) out->reset(new std::uint8_t[static_cast<std::size_t>(m_width) * m_height * 4]);
    const std::uint32_t rows = m_height < m_textureHeight ? m_height : m_textureHeight;
    const std::uint32_t cols = m_width < m_textureWidth ? m_width : m_textureWidth;
    // Buffer rows are packed while texture rows lie pitch bytes apart: at width 640, row 2 starts
    // at byte 5120 of the buffer and at 2 x pitch in the texture.
    for (std::uint32_t y = 0; y < rows; ++y)
        std::memcpy(out->get() + static_cast<std::size_t>(y) * m_width * 4,
                    bits + static_cast<std::size_t>(y) * pitch, static_cast<std::size_t>(cols) * 4);
    m_texture->Unlock();
    return 1;
}

int RenderTexture::WritePixels(plat::GpuDevice* device, const std::uint8_t* pixels) {
    if (!device || !m_texture || !pixels) return 0;
    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    // The lock brings the drawn pixels in first, so the area outside width x height keeps them.
    if (!m_texture->Lock(&bits, &pitch, false)) return 0;
    const std::uint32_t rows = m_height < m_textureHeight ? m_height : m_textureHeight;
    const std::uint32_t cols = m_width < m_textureWidth ? m_width : m_textureWidth;
    for (std::uint32_t y = 0; y < rows; ++y)
        std::memcpy(bits + static_cast<std::size_t>(y) * pitch,
                    pixels + static_cast<std::size_t>(y) * m_width * 4, static_cast<std::size_t>(cols) * 4);
    m_texture->Unlock();
    return 1;
}

int RenderTexture::WriteAlpha(plat::GpuDevice* device, const std::uint8_t* bytes, std::uint32_t w,
                              std::uint32_t h) {
    if (!device || !m_texture || !bytes) return 0;
    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    if (!m_texture->Lock(&bits, &pitch, false)) return 0;
    // Clipped to the texture and not to the picture, so the padding can be written too. The source
    // still advances by the full w per row when columns are cut off.
    const std::uint32_t rows = h < m_textureHeight ? h : m_textureHeight;
    const std::uint32_t cols = w < m_textureWidth ? w : m_textureWidth;
    for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < cols; ++x)
            bits[static_cast<std::size_t>(y) * pitch + x * 4 + 3] =
                bytes[static_cast<std::size_t>(y) * w + x];
    m_texture->Unlock();
    return 1;
}
