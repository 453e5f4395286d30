// The GL service itself: render targets, the opaque back buffer, the CPU copy shared
// with another thread, and a device on a real SDL window.
#include "platform/gpu.h"

#include <thread>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/window.h"
#include "tests/common/test_support.h"

namespace {

class Gpu : public ::testing::Test {
protected:
    void SetUp() override {
        plat::GpuFaultInjection() = plat::GpuFaults{};
        object = plat::CreateGpuObject();
        ASSERT_NE(object, nullptr);
        plat::GpuPresentParameters params;
        params.backBufferWidth = 16;
        params.backBufferHeight = 8;
        ASSERT_EQ(object->CreateDevice(plat::GPU_DEVTYPE_HAL, plat::kNoWindow, 0, &params, &device),
                  plat::GPU_OK);
    }
    void TearDown() override { plat::GpuFaultInjection() = plat::GpuFaults{}; }

    std::uint32_t BackBufferPixel(int x, int y) {
        std::vector<std::uint8_t> pixels;
        std::uint32_t pitch = 0;
        EXPECT_EQ(device->ReadBackBuffer(&pixels, &pitch), plat::GPU_OK);
        const std::uint8_t* p = &pixels[y * pitch + x * 4];
        return static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    }

    std::unique_ptr<plat::GpuObject> object;
    std::unique_ptr<plat::GpuDevice> device;
};

TEST_F(Gpu, RenderTargetsDrawAndReadBack) {
    std::unique_ptr<plat::GpuTexture> target;
    ASSERT_EQ(device->CreateTexture(8, 4, plat::GPU_USAGE_RENDERTARGET, plat::GPU_FMT_A8R8G8B8,
                                    plat::GPU_POOL_DEFAULT, &target),
              plat::GPU_OK);
    // A render target must live in the default pool.
    std::unique_ptr<plat::GpuTexture> refused;
    EXPECT_NE(device->CreateTexture(8, 4, plat::GPU_USAGE_RENDERTARGET, plat::GPU_FMT_A8R8G8B8,
                                    plat::GPU_POOL_MANAGED, &refused),
              plat::GPU_OK);
    ASSERT_EQ(device->SetRenderTarget(target.get()), plat::GPU_OK);
    EXPECT_EQ(device->Viewport().width, 8u);
    device->Clear(0x40102030);  // a target with alpha keeps the cleared alpha
    device->SetBlend(false, plat::GPU_BLEND_ONE, plat::GPU_BLEND_ZERO);
    // A half-alpha red square from (2, 1) to (4, 3), no texture.
    plat::GpuVertex quad[4] = {{2, 1, 0, 0x80FF0000u, 0, 0},
                               {4, 1, 0, 0x80FF0000u, 0, 0},
                               {2, 3, 0, 0x80FF0000u, 0, 0},
                               {4, 3, 0, 0x80FF0000u, 0, 0}};
    plat::Matrix ortho;
    plat::MatrixIdentity(&ortho);
    ortho.m[0][0] = 2.0f / 8;
    ortho.m[1][1] = -2.0f / 4;
    ortho.m[3][0] = -1;
    ortho.m[3][1] = 1;
    device->SetTransform(plat::GPU_TS_PROJECTION, ortho);
    device->SetCullMode(plat::GPU_CULL_NONE);
    device->SetTexture(nullptr);
    ASSERT_EQ(device->DrawTriangleStrip(quad, 4), plat::GPU_OK);
    ASSERT_EQ(device->SetRenderTarget(nullptr), plat::GPU_OK);
    EXPECT_EQ(device->Viewport().width, 16u);

    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    ASSERT_TRUE(target->Lock(&bits, &pitch, true));
    EXPECT_EQ(pitch, 32u);
    auto at = [&](int x, int y) { return reinterpret_cast<std::uint32_t*>(bits + y * pitch)[x]; };
    EXPECT_EQ(at(0, 0), 0x40102030u);
    EXPECT_EQ(at(2, 1), 0x80FF0000u);  // row 1 from the top
    EXPECT_EQ(at(3, 2), 0x80FF0000u);
    EXPECT_EQ(at(4, 1), 0x40102030u);
    EXPECT_EQ(at(2, 3), 0x40102030u);
    ASSERT_TRUE(target->Unlock());

    // The back buffer has no alpha: what is read, and what is copied from it, is opaque.
    device->Clear(0x00405060);
    EXPECT_EQ(BackBufferPixel(5, 5), 0xFF405060u);
    ASSERT_EQ(device->StretchBackBuffer(plat::GpuRect{0, 0, 8, 4}, target.get(), plat::GpuRect{0, 0, 8, 4}),
              plat::GPU_OK);
    ASSERT_TRUE(target->Lock(&bits, &pitch, true));
    EXPECT_EQ(at(2, 1), 0xFF405060u);
    ASSERT_TRUE(target->Unlock());
}

TEST_F(Gpu, CopyWrittenOnAnotherThreadIsUploaded) {
    std::unique_ptr<plat::GpuTexture> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 0, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED, &texture),
              plat::GPU_OK);
    std::thread writer([&] {
        std::uint8_t* bits = nullptr;
        std::uint32_t pitch = 0;
        ASSERT_TRUE(texture->Lock(&bits, &pitch));
        EXPECT_FALSE(texture->Lock(&bits, &pitch));
        for (int i = 0; i < 16; ++i) reinterpret_cast<std::uint32_t*>(bits)[i] = 0xFF336699u;
        EXPECT_TRUE(texture->Unlock());
    });
    writer.join();
    device->SetBlend(true, plat::GPU_BLEND_SRCALPHA, plat::GPU_BLEND_INVSRCALPHA);
    plat::Matrix identity;
    plat::MatrixIdentity(&identity);
    ASSERT_EQ(device->DrawSprite(texture.get(), plat::GpuRect{0, 0, 4, 4}, identity, 0xFFFFFFFFu),
              plat::GPU_OK);
    EXPECT_EQ(BackBufferPixel(3, 3), 0xFF336699u);
    EXPECT_EQ(BackBufferPixel(4, 3), 0xFF000000u);
    // The sprite's colour modulates the texture.
    ASSERT_EQ(device->DrawSprite(texture.get(), plat::GpuRect{0, 0, 4, 4}, identity, 0xFF808080u),
              plat::GPU_OK);
    std::uint32_t p = BackBufferPixel(0, 0);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x33 / 2, 1);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x99 / 2, 1);
}

TEST_F(Gpu, LostDeviceAndReset) {
    plat::GpuFaultInjection().presents = 1;
    EXPECT_EQ(device->Present(), plat::GPUERR_DEVICELOST);
    EXPECT_EQ(device->Present(), plat::GPUERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), plat::GPUERR_DEVICENOTRESET);
    plat::GpuFaultInjection().lostState = plat::GPUERR_DEVICELOST;
    EXPECT_EQ(device->TestCooperativeLevel(), plat::GPUERR_DEVICELOST);
    plat::GpuPresentParameters params;
    params.backBufferWidth = 32;
    params.backBufferHeight = 16;
    EXPECT_EQ(device->Reset(params), plat::GPUERR_DEVICELOST);  // not ready yet
    plat::GpuFaultInjection().lostState = plat::GPUERR_DEVICENOTRESET;
    ASSERT_EQ(device->Reset(params), plat::GPU_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), plat::GPU_OK);
    EXPECT_EQ(device->BackBufferWidth(), 32u);
    EXPECT_EQ(device->Present(), plat::GPU_OK);
}

// A frame is drawn again only where it differs from the last one; frames that add or
// take away draws still show exactly what they ask for.
TEST_F(Gpu, FramesWithDrawsAddedOrTakenAwayShowWhatTheyAskFor) {
    plat::GpuPresentParameters params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 32;
    ASSERT_EQ(device->Reset(params), plat::GPU_OK);
    plat::Matrix ortho;
    plat::MatrixIdentity(&ortho);
    ortho.m[0][0] = 2.0f / 64;
    ortho.m[1][1] = -2.0f / 32;
    ortho.m[3][0] = -1;
    ortho.m[3][1] = 1;
    device->SetTransform(plat::GPU_TS_PROJECTION, ortho);
    device->SetCullMode(plat::GPU_CULL_NONE);
    device->SetTexture(nullptr);
    device->SetBlend(false, plat::GPU_BLEND_ONE, plat::GPU_BLEND_ZERO);
    // Squares of 6 x 6 on one row, each of its own colour; where none is drawn the clear shows.
    struct Square {
        float x;
        std::uint32_t argb;
    };
    const Square red{4, 0xFFFF0000u}, blue{20, 0xFF0000FFu}, green{40, 0xFF00FF00u};
    struct Frame {
        const char* what;
        std::vector<Square> squares;
    };
    const Frame frames[] = {
        {"first", {red, green}},
        {"one added between", {red, blue, green}},
        {"the last taken away", {red, blue}},
        {"the first taken away", {blue}},
        {"two added after", {blue, red, green}},
        {"the same again", {blue, red, green}},
        {"all taken away", {}},
    };
    for (const Frame& f : frames) {
        device->Clear(0xFF202020u);
        for (const Square& q : f.squares) {
            const plat::GpuVertex quad[4] = {{q.x, 4, 0, q.argb, 0, 0},
                                             {q.x + 6, 4, 0, q.argb, 0, 0},
                                             {q.x, 10, 0, q.argb, 0, 0},
                                             {q.x + 6, 10, 0, q.argb, 0, 0}};
            ASSERT_EQ(device->DrawTriangleStrip(quad, 4), plat::GPU_OK);
        }
        ASSERT_EQ(device->Present(), plat::GPU_OK);
        for (const Square& q : {red, blue, green}) {
            bool drawn = false;
            for (const Square& d : f.squares) drawn = drawn || d.x == q.x;
            EXPECT_EQ(BackBufferPixel(static_cast<int>(q.x) + 3, 7), drawn ? q.argb : 0xFF202020u)
                << f.what << ", square at " << q.x;
        }
    }
}

plat::LResult Procedure(plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

TEST(GpuOnWindow, PresentsIntoARealSdlWindow) {
    testing_support::TempDir dir;
    plat::SetInstanceLockFolder(dir.Path());
    plat::WindowSystem& windows = plat::Windows();
    ASSERT_TRUE(windows.RegisterClass("gpu-test", Procedure, 0));
    plat::WindowHandle window = windows.CreateWindow("gpu-test", "gpu", 0, 0, 0, 64, 48);
    ASSERT_NE(window, plat::kNoWindow);
    {
        auto object = plat::CreateGpuObject();
        ASSERT_NE(object, nullptr);
        plat::GpuPresentParameters params;
        params.backBufferWidth = 32;
        params.backBufferHeight = 24;
        std::unique_ptr<plat::GpuDevice> device;
        ASSERT_EQ(object->CreateDevice(plat::GPU_DEVTYPE_HAL, window, 0, &params, &device), plat::GPU_OK);
        device->Clear(0xFF00FF00u);
        EXPECT_EQ(device->Present(), plat::GPU_OK);
    }
    EXPECT_TRUE(windows.DestroyWindow(window));
    plat::SetInstanceLockFolder("");
}

}  // namespace
