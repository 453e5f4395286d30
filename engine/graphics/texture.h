#pragma once
// A power-of-two texture holding a picture in its top-left corner, with in-place pixel
// operations. Pixels are 32-bit (bytes blue, green, red, alpha); row r of the picture
// starts at pixel r x textureWidth. Every pixel operation locks and unlocks by itself
// and clips to the texture. Main thread, except Lock/Unlock (any thread, one at a time).
// Results: 1 success, 0 failure.
#include <cstdint>
#include <memory>

#include "platform/gpu.h"

struct LockedRect {
    std::int32_t pitch = 0;
    std::uint8_t* bits = nullptr;
};

class Texture {
public:
    Texture();
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Create(plat::GpuDevice* device, std::uint32_t width, std::uint32_t height, plat::GpuFormat format,
               plat::GpuPool pool);
    int Load(plat::GpuDevice* device, const char* path, std::uint32_t offset, plat::GpuPool pool);
    int LoadGrp(plat::GpuDevice* device, const char* path, std::uint32_t offset);
    void Release();
    int Lock(LockedRect* out);
    int Unlock();

    int Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
    int FillRectRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int x, int y, int w, int h);
    int SetAlpha(std::uint8_t alpha);
    int ApplyEffect(std::uint32_t effect);
    int DilateAlpha(int mode, int radius);
    // A packed copy of the picture, imageWidth x imageHeight x 4 bytes.
    int CopyPixels(std::unique_ptr<std::uint8_t[]>* out);
    // countX x countY records of blue, green, red; out holds that many.
    int SampleGrid(std::uint8_t* out, int countX, int countY);
    // Nearest-neighbour scaled copy, trunc(imageWidth x scaleX) x trunc(imageHeight x scaleY)
    // pixels; 0 when a side would be longer than maxSide (the device's largest texture).
    int CopyScaled(std::unique_ptr<std::uint8_t[]>* out, float scaleX, float scaleY, std::uint32_t maxSide);
    int BlitWhole(int x, int y, int w, int h, const std::uint8_t* pixels, int format);
    int Blit(int dstX, int dstY, int srcX, int srcY, int w, int h, const std::uint8_t* pixels, int srcWidth,
             int format);

    plat::GpuTexture* Gpu() const { return m_texture.get(); }

    std::unique_ptr<plat::GpuTexture> m_texture;
    std::uint32_t m_imageWidth = 0;
    std::uint32_t m_imageHeight = 0;
    std::uint32_t m_textureWidth = 0;
    std::uint32_t m_textureHeight = 0;
    std::uint32_t m_locked = 0;
    std::uint32_t m_effect = 0;

protected:
    std::uint32_t* PixelRow(const LockedRect& rect, std::uint32_t row) const {
        return reinterpret_cast<std::uint32_t*>(rect.bits + static_cast<std::size_t>(row) * rect.pitch);
    }
};
