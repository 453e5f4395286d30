#pragma once
// A texture the scene can be drawn into instead of the back buffer, with its own
// viewport over the top-left width x height area, and copies of the back buffer by one
// of two capture modes. Pixel buffers are 32-bit (blue, green, red, alpha), width
// pixels per row without gaps. The GPU service never tests depth, so a target needs no
// depth surface of its own. Main thread only. Results: 1 success, 0 failure.
#include <cstdint>
#include <memory>

#include "platform/gpu.h"

class RenderTexture {
public:
    RenderTexture();
    virtual ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Create(plat::GpuDevice* device, std::uint32_t width, std::uint32_t height, plat::GpuFormat format);
    // Releases the texture and what Begin saved; the sizes and the capture mode stay.
    void Release();
    // Zeroes every field.
    void Clear();
    int SetCaptureMode(std::uint32_t mode);
    int Begin(plat::GpuDevice* device, int clear);
    int End(plat::GpuDevice* device);
    int CaptureBackBuffer(plat::GpuDevice* device);
    // allocate 1: *out gets a new buffer; 0: *out holds one of width x height x 4 bytes.
    int ReadPixels(plat::GpuDevice* device, std::unique_ptr<std::uint8_t[]>* out, int allocate);
    int WritePixels(plat::GpuDevice* device, const std::uint8_t* pixels);
    // Alpha of pixel (x, y) := bytes[y x w + x] for x < w, y < h; colours stay.
    int WriteAlpha(plat::GpuDevice* device, const std::uint8_t* bytes, std::uint32_t w, std::uint32_t h);

    plat::GpuTexture* Gpu() const { return m_texture.get(); }

    std::unique_ptr<plat::GpuTexture> m_texture;
    plat::GpuViewport m_viewport{};
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_textureWidth = 0;
    std::uint32_t m_textureHeight = 0;
    plat::GpuFormat m_format = plat::GPU_FMT_UNKNOWN;
    std::uint32_t m_captureMode = 0;
    // What Begin found on the device; a null target is the back buffer.
    std::uint32_t m_saved = 0;
    plat::GpuTexture* m_savedTarget = nullptr;
    plat::GpuViewport m_savedViewport{};
};
