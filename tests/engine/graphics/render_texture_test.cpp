#include "engine/graphics/render_texture.h"

#include <cstring>
#include <vector>

#include "engine/graphics/texture.h"
#include "tests/engine/graphics/graphics_test_support.h"

namespace {

class RenderTextureTest : public testing_support::GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        ASSERT_EQ(device.Create(plat::kNoWindow, 0, 800, 600, 0), 1);
        gpu = device.Device();
    }
    // Pixel (x, y) of the target's whole texture, as drawn.
    std::uint32_t At(RenderTexture& rt, std::uint32_t x, std::uint32_t y) {
        std::uint8_t* bits = nullptr;
        std::uint32_t pitch = 0;
        EXPECT_TRUE(rt.Gpu()->Lock(&bits, &pitch, true));
        std::uint32_t v = reinterpret_cast<std::uint32_t*>(bits + y * pitch)[x];
        rt.Gpu()->Unlock();
        return v;
    }
    std::uint32_t BackBuffer(int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    void White(Texture& t, std::uint32_t size) {
        ASSERT_EQ(t.Create(gpu, size, size, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
        ASSERT_EQ(t.Fill(255, 255, 255, 255), 1);
    }
    plat::GpuDevice* gpu = nullptr;
};

TEST_F(RenderTextureTest, CreateGivesAPowerOfTwoTextureAndAViewportOfTheSize) {
    RenderTexture rt;
    ASSERT_EQ(rt.Create(gpu, 800, 600, plat::GPU_FMT_A8R8G8B8), 1);
    EXPECT_EQ(rt.m_textureWidth, 1024u);
    EXPECT_EQ(rt.m_textureHeight, 1024u);
    EXPECT_EQ(rt.m_viewport.width, 800u);
    EXPECT_EQ(rt.m_viewport.height, 600u);
    EXPECT_TRUE(rt.Gpu()->IsRenderTarget());

    // Drawing into it covers only the top-left 800 x 600 area.
    Texture white;
    White(white, 1024);
    ASSERT_EQ(rt.Begin(gpu, 1), 1);
    EXPECT_EQ(gpu->Viewport().width, 800u);
    plat::Matrix identity;
    plat::MatrixIdentity(&identity);
    device.Sprite()->Draw(white.Gpu(), plat::GpuRect{0, 0, 1024, 1024}, identity, 0xFFFFFFFF);
    ASSERT_EQ(rt.End(gpu), 1);
    EXPECT_EQ(At(rt, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(rt, 799, 599), 0xFFFFFFFFu);
    EXPECT_EQ(At(rt, 800, 0), 0u);
    EXPECT_EQ(At(rt, 0, 600), 0u);

    // A failed creation leaves the record empty; everything on it then fails.
    plat::GpuFaultInjection().textureCreation = true;
    ASSERT_EQ(rt.SetCaptureMode(1), 1);
    EXPECT_EQ(rt.Create(gpu, 64, 64, plat::GPU_FMT_A8R8G8B8), 0);
    EXPECT_EQ(rt.Gpu(), nullptr);
    EXPECT_EQ(rt.m_width, 0u);
    EXPECT_EQ(rt.m_captureMode, 0u);
    std::unique_ptr<std::uint8_t[]> pixels;
    EXPECT_EQ(rt.Begin(gpu, 1), 0);
    EXPECT_EQ(rt.CaptureBackBuffer(gpu), 0);
    EXPECT_EQ(rt.ReadPixels(gpu, &pixels, 1), 0);
    std::uint8_t byte = 0;
    EXPECT_EQ(rt.WritePixels(gpu, &byte), 0);
    EXPECT_EQ(rt.WriteAlpha(gpu, &byte, 1, 1), 0);
}

TEST_F(RenderTextureTest, BeginAndEndNesting) {
    RenderTexture a, b;
    ASSERT_EQ(a.Create(gpu, 64, 32, plat::GPU_FMT_A8R8G8B8), 1);
    ASSERT_EQ(b.Create(gpu, 16, 16, plat::GPU_FMT_X8R8G8B8), 1);
    EXPECT_EQ(a.End(gpu), 0);  // nothing saved

    // Begin twice without End: End returns to the back buffer, not to the same texture.
    ASSERT_EQ(a.Begin(gpu, 0), 1);
    ASSERT_EQ(a.Begin(gpu, 0), 1);
    EXPECT_EQ(gpu->RenderTarget(), a.Gpu());
    EXPECT_EQ(a.End(gpu), 1);
    EXPECT_EQ(gpu->RenderTarget(), nullptr);
    EXPECT_EQ(gpu->Viewport().width, 800u);
    EXPECT_EQ(a.End(gpu), 0);

    // One target inside another returns to the outer one with its viewport.
    ASSERT_EQ(a.Begin(gpu, 1), 1);
    ASSERT_EQ(b.Begin(gpu, 1), 1);
    EXPECT_EQ(gpu->Viewport().width, 16u);
    ASSERT_EQ(b.End(gpu), 1);
    EXPECT_EQ(gpu->RenderTarget(), a.Gpu());
    EXPECT_EQ(gpu->Viewport().width, 64u);
    ASSERT_EQ(a.End(gpu), 1);
    EXPECT_EQ(gpu->RenderTarget(), nullptr);
    // Begin with clear 1 blanks the viewport to opaque black.
    EXPECT_EQ(At(a, 63, 31), 0xFF000000u);
    EXPECT_EQ(a.Begin(nullptr, 1), 0);
}

TEST_F(RenderTextureTest, CaptureModes) {
    RenderTexture rt;
    ASSERT_EQ(rt.Create(gpu, 800, 600, plat::GPU_FMT_A8R8G8B8), 1);
    EXPECT_EQ(rt.SetCaptureMode(2), 0);
    EXPECT_EQ(rt.m_captureMode, 0u);

    // Mode 0: the copy is opaque and the back buffer is blanked afterwards.
    gpu->Clear(0xFF336699);
    ASSERT_EQ(rt.CaptureBackBuffer(gpu), 1);
    EXPECT_EQ(At(rt, 0, 0), 0xFF336699u);
    EXPECT_EQ(At(rt, 799, 599), 0xFF336699u);
    EXPECT_EQ(At(rt, 800, 0), 0u);
    EXPECT_EQ(BackBuffer(10, 10), 0x000000u);

    // Mode 1: the same copy, the back buffer kept; the copy is reported as done.
    ASSERT_EQ(rt.SetCaptureMode(1), 1);
    EXPECT_EQ(rt.SetCaptureMode(7), 0);
    EXPECT_EQ(rt.m_captureMode, 1u);
    gpu->Clear(0xFF112233);
    ASSERT_EQ(rt.CaptureBackBuffer(gpu), 1);
    EXPECT_EQ(At(rt, 400, 300), 0xFF112233u);
    EXPECT_EQ(BackBuffer(10, 10), 0x112233u);
    EXPECT_EQ(rt.CaptureBackBuffer(nullptr), 0);
}

TEST_F(RenderTextureTest, ReadWriteAndAlpha) {
    RenderTexture rt;
    ASSERT_EQ(rt.Create(gpu, 6, 3, plat::GPU_FMT_A8R8G8B8), 1);
    ASSERT_EQ(rt.Begin(gpu, 1), 1);
    gpu->Clear(0x80402010);
    ASSERT_EQ(rt.End(gpu), 1);

    std::unique_ptr<std::uint8_t[]> first;
    ASSERT_EQ(rt.ReadPixels(gpu, &first, 1), 1);
    EXPECT_EQ(first[0], 0x10);
    EXPECT_EQ(first[3], 0x80);
    // Read then write is the identity, for the picture and the area outside it.
    ASSERT_EQ(rt.WritePixels(gpu, first.get()), 1);
    std::unique_ptr<std::uint8_t[]> second(new std::uint8_t[6 * 3 * 4]);
    ASSERT_EQ(rt.ReadPixels(gpu, &second, 0), 1);
    EXPECT_EQ(std::memcmp(first.get(), second.get(), 6 * 3 * 4), 0);
    EXPECT_EQ(At(rt, 7, 0), 0u);

    // A written pattern is what is read back and what is drawn from afterwards.
    std::vector<std::uint8_t> pattern(6 * 3 * 4);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(rt.WritePixels(gpu, pattern.data()), 1);
    ASSERT_EQ(rt.ReadPixels(gpu, &second, 0), 1);
    EXPECT_EQ(std::memcmp(pattern.data(), second.get(), pattern.size()), 0);
    std::unique_ptr<std::uint8_t[]> none;
    EXPECT_EQ(rt.ReadPixels(gpu, &none, 0), 0);  // no buffer given

    // All-zero alpha: transparent, colours kept; only the given w x h changes.
    std::vector<std::uint8_t> zeros(4 * 2, 0);
    ASSERT_EQ(rt.WriteAlpha(gpu, zeros.data(), 4, 2), 1);
    ASSERT_EQ(rt.ReadPixels(gpu, &second, 0), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            std::size_t i = (y * 6 + x) * 4;
            EXPECT_EQ(second[i], pattern[i]);
            EXPECT_EQ(second[i + 2], pattern[i + 2]);
            EXPECT_EQ(second[i + 3], x < 4 && y < 2 ? 0 : pattern[i + 3]) << x << "," << y;
        }
    // A mask larger than the texture is cut at its edge.
    std::vector<std::uint8_t> big(4096 * 8, 255);
    EXPECT_EQ(rt.WriteAlpha(gpu, big.data(), 4096, 8), 1);
}

}  // namespace
