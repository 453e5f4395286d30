#pragma once
// An Engine on an 80 x 60 game screen with its window and a real GL device, and helpers
// that fill the transition's render targets with one colour and read back pixels of
// the back buffer.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "tests/scenario/scene/scene_fixture.h"

namespace testing_support {

constexpr int kSmallWidth = 80;
constexpr int kSmallHeight = 60;

// 0xRRGGBB of the back buffer.
inline std::uint32_t BackBufferPixel(Engine& engine, int x, int y) {
    std::uint8_t p[3] = {};
    EXPECT_EQ(engine.m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
    return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Each channel within tolerance of the expected one.
inline bool ColourNear(std::uint32_t got, std::uint32_t want, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

class SmallScreenFixture : public SceneFixture {
protected:
    void StartSmall() {
        Pack("srp.pac", {{"_system",
                          "[GAMESYSTEM]\r\n"
                          "DEF_WINDOW_WIDTH=80\r\n"
                          "DEF_WINDOW_HEIGHT=60\r\n"
                          "DEF_WINDOW_N_DEF_STAT=80,60\r\n"
                          "DEF_WINDOW_N_STAT00=80,60\r\n"
                          "[END]\r\n"}});
        StartEngine();
        ASSERT_EQ(engine->m_gameSize.width, kSmallWidth);
        ASSERT_EQ(engine->m_transition.m_captureWidth, kSmallWidth);
    }
    // Render target n in one opaque colour (0xRRGGBB).
    void FillTarget(int n, std::uint32_t rgb) {
        GraphicsSystem& g = engine->m_graphics;
        const RenderTexture& t = g.m_renderTargets[n];
        std::unique_ptr<std::uint8_t[]> px(
            new std::uint8_t[static_cast<std::size_t>(t.m_width) * t.m_height * 4]);
        for (std::size_t k = 0; k < static_cast<std::size_t>(t.m_width) * t.m_height; ++k) {
            px[k * 4] = static_cast<std::uint8_t>(rgb);
            px[k * 4 + 1] = static_cast<std::uint8_t>(rgb >> 8);
            px[k * 4 + 2] = static_cast<std::uint8_t>(rgb >> 16);
            px[k * 4 + 3] = 255;
        }
        ASSERT_EQ(g.m_renderTargets[n].WritePixels(g.m_device.Device(), px.get()), 1);
    }
    std::uint32_t BackPixel(int x, int y) { return BackBufferPixel(*engine, x, y); }
    static bool Near(std::uint32_t got, std::uint32_t want, int tolerance) {
        return ColourNear(got, want, tolerance);
    }
};

}  // namespace testing_support
