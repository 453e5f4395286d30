/*
 * Drives GraphicsDevice and Texture on the headless platform: failures while creating the device,
 * frame bracketing and device loss, the camera, and drawing that is read back as pixels. The
 * fixture supplies a device object but never creates it, so a test calls Create before it draws.
 * Faults go through the shared switches of plat::GpuFaultInjection(), which have to be set before
 * the call they should break and which the fixture clears around every test. Drawing tests follow
 * one path: fill a texture through its lock, draw it, copy a rectangle out with CaptureBackBuffer
 * and compare single pixels, in some tests also a reference image.
 */
#include "engine/graphics/graphics_device.h"

#include <cstring>
#include <functional>
#include <vector>

#include "engine/graphics/texture.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "tests/common/reference_image.h"
#include "tests/engine/graphics/graphics_test_support.h"

namespace {

using testing_support::Sjis;

struct Box {
    const char* text;
    const char* caption;
};

// One row of the failure table. fault sets switches before Create runs, result is what Create must
// return (1 with a device, 0 without), and boxes lists the expected message boxes in the order
// they appear.
struct FailureCase {
    const char* name;
    std::function<void(plat::GpuFaults&)> fault;
    int result;
    std::vector<Box> boxes;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of a dump of the object's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DeviceFailures : public testing_support::GraphicsFixture,
                       public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DeviceFailures, ShowTheirBoxesAndResults) {
    const FailureCase& c = GetParam();
    c.fault(plat::GpuFaultInjection());
    // The fixture starts the flag at 1, so without this line the check for a visible cursor would
    // pass even if Create never touched it.
    CursorFlag() = 0;  // the cursor is hidden, as in full screen
    EXPECT_EQ(device.Create(plat::kNoWindow, 0, 320, 240, 0), c.result);
    // Every box (and every fatal failure) comes after the cursor was made visible.
    if (!c.boxes.empty() || c.result == 0) {
        // The result is part of the condition because of CapsOther, which fails without any box
        // and still has to bring the cursor back.
        EXPECT_EQ(CursorFlag(), 1u);
    }
    // Fatal on a mismatch, since the loop below indexes the records by the expected count.
    ASSERT_EQ(boxes.Records().size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        EXPECT_EQ(boxes.Records()[i].text, Sjis(c.boxes[i].text));
        EXPECT_EQ(boxes.Records()[i].caption, Sjis(c.boxes[i].caption));
        EXPECT_EQ(boxes.Records()[i].type, static_cast<std::uint32_t>(MB_OK));
    }
    EXPECT_EQ(device.Device() != nullptr, c.result == 1);
    // The caps tell the largest texture the device makes.
    if (device.Device()) {
        EXPECT_EQ(device.m_caps.maxTextureWidth, device.Device()->MaxTextureSize());
        EXPECT_EQ(device.m_caps.maxTextureHeight, device.Device()->MaxTextureSize());
    }
}

// Rows with result 1 and a box are warnings: the box is shown and creation goes on. The
// deviceCreations rows count failing attempts: with 11 failures the twelfth attempt still
// succeeds, with 12 none is left and Create returns 0. Row names become test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceFailures,
    ::testing::Values(
        FailureCase{"NoObject",
                    [](plat::GpuFaults& f) { f.objectCreation = true; },
                    0,
                    {{"DirectXのオブジェクトの作成に失敗しました。", "エラー"}}},
        FailureCase{"CapsOutOfMemory",
                    [](plat::GpuFaults& f) { f.capsError = plat::GPUERR_OUTOFVIDEOMEMORY; },
                    0,
                    {{"DirectXのオブジェクトの取得に失敗しました。\nDirect3D "
                      "が処理を行うのに十分なディスプレイ メモリがありません。",
                      "エラー"}}},
        FailureCase{"CapsInvalidDevice",
                    [](plat::GpuFaults& f) { f.capsError = plat::GPUERR_INVALIDDEVICE; },
                    0,
                    {{"DirectXのオブジェクトの取得に失敗しました。\n要求されたデバイスの種類が無効です。",
                      "エラー"}}},
        FailureCase{
            "CapsInvalidCall",
            [](plat::GpuFaults& f) { f.capsError = plat::GPUERR_INVALIDCALL; },
            0,
            {{"DirectXのオブジェクトの取得に失敗しました。\nメソッドの呼び出しが無効です。", "エラー"}}},
        FailureCase{"CapsOther", [](plat::GpuFaults& f) { f.capsError = plat::GPUERR_FAIL; }, 0, {}},
        FailureCase{"DriverTexturesBelow2048",
                    [](plat::GpuFaults& f) { f.maxTextureSize = 1024; },
                    1,
                    {{"グラフィックボードの動作スペックを満たしておりません。\n画像表示に不具合が発生すること"
                      "があります。",
                      "初期化エラー"}}},
        FailureCase{"NoDisplayMode",
                    [](plat::GpuFaults& f) { f.displayMode = true; },
                    1,
                    {{"ディスプレイモードの取得に失敗しました。", "初期化エラー"}}},
        FailureCase{"FirstLadderFails", [](plat::GpuFaults& f) { f.deviceCreations = 6; }, 1, {}},
        FailureCase{"AllButLastFail", [](plat::GpuFaults& f) { f.deviceCreations = 11; }, 1, {}},
        FailureCase{"EveryCreationFails",
                    [](plat::GpuFaults& f) { f.deviceCreations = 12; },
                    0,
                    {{"DirectXのデバイスの作成に失敗しました。", "エラー"}}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

using Device = testing_support::GraphicsFixture;

TEST_F(Device, FallbackCreationUsesTheDisplayFormatWithoutDepth) {
    // Six failures use up the first set of attempts, so the parameters checked below are those of
    // the first fallback attempt.
    plat::GpuFaultInjection().deviceCreations = 6;
    ASSERT_EQ(device.Create(plat::kNoWindow, 0, 320, 240, 0), 1);
    EXPECT_EQ(device.m_presentParams.swapEffect, plat::GPU_SWAPEFFECT_DISCARD);
    EXPECT_EQ(device.m_presentParams.enableAutoDepthStencil, 0u);
    EXPECT_EQ(device.m_presentParams.backBufferFormat, device.m_displayMode.format);
}

TEST_F(Device, FrameBracketingAndLoss) {
    // Without a device.
    EXPECT_EQ(device.BeginScene(1), 0);
    // EndScene and Present return 1 without a device, so their result alone does not tell a caller
    // that a device exists; BeginScene and Clear return 0.
    EXPECT_EQ(device.EndScene(1), 1);
    EXPECT_EQ(device.Present(), 1);
    EXPECT_EQ(device.Clear(), 0);

    ASSERT_EQ(device.Create(plat::kNoWindow, 0, 320, 240, 0), 1);
    EXPECT_EQ(device.m_clearColor, 0xFF000000u);
    EXPECT_EQ(device.BeginScene(0), 1);
    EXPECT_EQ(device.m_inScene, 1u);
    // The device refuses a second begin; the bracket does not reopen.
    EXPECT_EQ(device.BeginScene(1), 1);
    // Begins are not counted: BeginScene returned 1 twice, yet a single EndScene closes the
    // bracket.
    EXPECT_EQ(device.EndScene(0), 1);
    EXPECT_EQ(device.m_inScene, 0u);
    EXPECT_EQ(device.BeginScene(1), 1);
    EXPECT_EQ(device.EndScene(1), 1);

    // One present fails, and EndScene(1) reports it because it also presents. That single failure
    // sets m_lost, after which the frame calls return 0 until a reset is accepted. Nothing clears
    // this switch by hand; the EndScene(1) at the end of the test succeeds because the one failure
    // is used up.
    plat::GpuFaultInjection().presents = 1;
    EXPECT_EQ(device.BeginScene(1), 1);
    EXPECT_EQ(device.EndScene(1), 0);
    EXPECT_EQ(device.m_lost, 1u);
    EXPECT_EQ(device.BeginScene(1), 0);
    EXPECT_EQ(device.EndScene(1), 0);
    EXPECT_EQ(device.EndScene(0), 0);
    EXPECT_EQ(device.Present(), 0);
    EXPECT_EQ(device.Device()->TestCooperativeLevel(), plat::GPUERR_DEVICENOTRESET);

    // A refused reset keeps the device; an accepted one releases everything.
    plat::SetDebugQuiet(true);
    plat::GpuFaultInjection().resetError = plat::GPUERR_NOTAVAILABLE;
    EXPECT_EQ(device.Reset(), 0);
    EXPECT_NE(device.Device(), nullptr);
    plat::GpuFaultInjection().resetError = plat::GPU_OK;
    EXPECT_EQ(device.Reset(), 1);
    // The checks since the output was silenced are EXPECTs, so a failing one cannot skip this
    // line.
    plat::SetDebugQuiet(false);
    EXPECT_EQ(device.Device(), nullptr);
    EXPECT_EQ(device.m_lost, 0u);
    // An accepted reset leaves Device() null, so the caller has to create the device again before
    // the next frame.
    ASSERT_EQ(device.Create(plat::kNoWindow, 0, 320, 240, 0), 1);
    EXPECT_EQ(device.BeginScene(1), 1);
    EXPECT_EQ(device.EndScene(1), 1);
}

TEST_F(Device, CameraShowsTheWorldScaleOfTheQuads) {
    ASSERT_EQ(device.Create(plat::kNoWindow, 0, 800, 600, 0), 1);
    std::uint32_t bits = 0x3A6D4700u;
    float factor;
    // Copying the bits yields exactly this float without the aliasing problem of a pointer cast.
    std::memcpy(&factor, &bits, sizeof factor);
    EXPECT_FLOAT_EQ(device.m_eye[2], 800 * factor);
    plat::Matrix vp;
    plat::MatrixMultiply(&vp, &device.m_view, &device.m_projection);
    // 0.001 world units per pixel at z = 0: half the height is 0.3 units.
    plat::Vector3 top = plat::TransformCoord(plat::Vector3{0.0f, 0.3f, 0.0f}, vp);
    // Half of 800 pixels at 0.001 is 0.4 units, which must land on the side edge of the view, at
    // distance 1 from the centre.
    plat::Vector3 right = plat::TransformCoord(plat::Vector3{0.4f, 0.0f, 0.0f}, vp);
    plat::Vector3 centre = plat::TransformCoord(plat::Vector3{0.0f, 0.0f, 0.0f}, vp);
    EXPECT_NEAR(top.y, 1.0f, 1e-3);
    // The sign is dropped because world +x runs to the left on the screen.
    // WorldQuadIsUprightAndUnmirrored relies on this: its texture's left edge ends up at x =
    // +0.032.
    EXPECT_NEAR(std::abs(right.x), 1.0f, 1e-3);
    EXPECT_NEAR(centre.x, 0.0f, 1e-6);
    // A depth strictly between 0 and 1 keeps quads at z = 0 inside the near and far planes.
    EXPECT_GT(centre.z, 0.0f);
    EXPECT_LT(centre.z, 1.0f);
}

// A texture in four quadrants: top-left red, top-right green, bottom-left blue,
// bottom-right white, with alpha a.
void FillQuadrants(Texture& t, std::uint8_t a) {
    LockedRect r;
    // A fatal failure here leaves only this helper; the calling test carries on.
    ASSERT_EQ(t.Lock(&r), 1);
    for (std::uint32_t y = 0; y < t.m_textureHeight; ++y)
        for (std::uint32_t x = 0; x < t.m_textureWidth; ++x) {
            bool right = x >= t.m_textureWidth / 2, bottom = y >= t.m_textureHeight / 2;
            std::uint32_t c = !bottom ? (!right ? 0xFF0000u : 0x00FF00u) : (!right ? 0x0000FFu : 0xFFFFFFu);
            // pitch counts bytes, so the row is found on the byte pointer first and only then
            // indexed as 32-bit pixels.
            reinterpret_cast<std::uint32_t*>(r.bits + y * r.pitch)[x] =
                static_cast<std::uint32_t>(a) << 24 | c;
        }
    ASSERT_EQ(t.Unlock(), 1);
}

TEST_F(Device, CaptureIsTopDownBgrOfWhatWasDrawn) {
    ASSERT_EQ(device.Create(plat::kNoWindow, 0, 32, 24, 0), 1);
    Texture t;
    ASSERT_EQ(t.Create(device.Device(), 8, 8, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    FillQuadrants(t, 255);
    ASSERT_EQ(device.BeginScene(1), 1);
    device.Device()->Clear(0xFF102030);
    plat::Matrix m;
    plat::MatrixTranslation(&m, 4, 2, 0);
    device.Sprite()->Draw(t.Gpu(), plat::GpuRect{0, 0, 8, 8}, m, 0xFFFFFFFF);
    // Half-transparent blend: the normal rule takes half of each.
    FillQuadrants(t, 128);
    // The texture was refilled after its first draw. The pixels checked at (4, 2) to (11, 9) must
    // still show the opaque colours, so a draw may not pick up later changes.
    plat::MatrixTranslation(&m, 20, 10, 0);
    device.Sprite()->Draw(t.Gpu(), plat::GpuRect{0, 0, 8, 8}, m, 0xFFFFFFFF);
    // Additive: the colour is added to the clear colour.
    device.SetBlendAdditive();
    // No single-pixel check below reads this sprite or the half-transparent one; only the
    // reference image covers the two blends.
    plat::MatrixTranslation(&m, 4, 14, 0);
    device.Sprite()->Draw(t.Gpu(), plat::GpuRect{0, 0, 8, 8}, m, 0xFFFFFFFF);
    device.SetBlendNormal();
    ASSERT_EQ(device.EndScene(1), 1);

    // Three bytes per pixel with no row padding. The 0xEE fill makes bytes the capture failed to
    // write stand out.
    std::vector<std::uint8_t> out(32 * 24 * 3, 0xEE);
    ASSERT_EQ(device.CaptureBackBuffer(out.data(), 0, 0, 32, 24), 1);
    auto px = [&](int x, int y) {
        const std::uint8_t* p = &out[(y * 32 + x) * 3];
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    EXPECT_EQ(px(0, 0), 0x102030u);
    EXPECT_EQ(px(4, 2), 0xFF0000u);  // top-left of the sprite, exactly at (4, 2)
    EXPECT_EQ(px(11, 2), 0x00FF00u);
    EXPECT_EQ(px(4, 9), 0x0000FFu);
    EXPECT_EQ(px(11, 9), 0xFFFFFFu);
    // The next three pixels lie just left of, above and diagonally past the sprite, so a shift by
    // one pixel or a blurred edge would show.
    EXPECT_EQ(px(3, 2), 0x102030u);
    EXPECT_EQ(px(4, 1), 0x102030u);
    EXPECT_EQ(px(12, 10), 0x102030u);
    EXPECT_EQ(
        testing_support::CompareWithReference(testing_support::ReferencePath("capture.ppm"), 32, 24, out, 2),
        "");

    // A sub-rectangle comes from the same rows.
    std::vector<std::uint8_t> part(8 * 2 * 3);
    // Row 9 is the sprite's last row. If the rows came bottom-up, the first byte would be 0x30,
    // the clear colour's blue from row 10.
    ASSERT_EQ(device.CaptureBackBuffer(part.data(), 4, 9, 8, 2), 1);
    EXPECT_EQ(part[0], 0xFF);  // blue of (4, 9)
    EXPECT_EQ(part[2], 0x00);
    // Rectangles outside the back buffer and a null output are refused.
    EXPECT_EQ(device.CaptureBackBuffer(nullptr, 0, 0, 1, 1), 0);
    // Columns 30 to 37 pass the width of 32; two lines below, rows 23 and 24 pass the height of
    // 24.
    EXPECT_EQ(device.CaptureBackBuffer(part.data(), 30, 0, 8, 2), 0);
    EXPECT_EQ(device.CaptureBackBuffer(part.data(), -1, 0, 8, 2), 0);
    EXPECT_EQ(device.CaptureBackBuffer(part.data(), 0, 23, 8, 2), 0);
    // The rectangle that follows is valid, so the 0 can only come from the failed read.
    plat::GpuFaultInjection().backBufferRead = true;
    EXPECT_EQ(device.CaptureBackBuffer(part.data(), 0, 0, 8, 2), 0);
}

TEST_F(Device, SixteenBitDesktopDropsTheLowBits) {
    plat::GpuFaultInjection().displayFormat = plat::GPU_FMT_R5G6B5;
    ASSERT_EQ(device.Create(plat::kNoWindow, 0, 8, 8, 0), 1);
    device.Device()->Clear(0xFF8F8F8F);
    std::uint8_t out[3];
    ASSERT_EQ(device.CaptureBackBuffer(out, 0, 0, 1, 1), 1);
    // 0x8F is 10001111. Blue and red keep five bits, 10001000 = 0x88, and green keeps six,
    // 10001100 = 0x8C. The dropped bits come back as zeros rather than as copies of the high bits.
    EXPECT_EQ(out[0], 0x88);
    EXPECT_EQ(out[1], 0x8C);
    EXPECT_EQ(out[2], 0x88);
}

TEST_F(Device, WorldQuadIsUprightAndUnmirrored) {
    ASSERT_EQ(device.Create(plat::kNoWindow, 0, 800, 600, 0), 1);
    Texture t;
    ASSERT_EQ(t.Create(device.Device(), 64, 64, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    FillQuadrants(t, 255);
    // The quad a picture draws with at the world origin: corners from its centre, turned
    // by 180 degrees about z, at the world scale of 0.001 per pixel.
    const float w = 64, h = 64, cx = 32, cy = 32;
    // The first vertex, (32, 32) with texture corner (1, 1), is turned to (-0.032, -0.032) in the
    // world. With +x running left, that is the bottom right on the screen, where the texture's
    // bottom right belongs.
    plat::GpuVertex v[4] = {{cx, h - cy, 0, 0xFFFFFFFF, 1, 1},
                            {cx - w, h - cy, 0, 0xFFFFFFFF, 0, 1},
                            {cx, -cy, 0, 0xFFFFFFFF, 1, 0},
                            {cx - w, -cy, 0, 0xFFFFFFFF, 0, 0}};
    plat::Matrix s, rz, world;
    plat::MatrixScaling(&s, 0.001f, 0.001f, 0.001f);
    plat::MatrixRotationZ(&rz, 180.0f * 0.017453292f);
    plat::MatrixMultiply(&world, &s, &rz);
    ASSERT_EQ(device.BeginScene(1), 1);
    device.Device()->SetTransform(plat::GPU_TS_WORLD, world);
    device.Device()->SetTexture(t.Gpu());
    device.Device()->DrawTriangleStrip(v, 4);
    ASSERT_EQ(device.EndScene(1), 1);
    std::vector<std::uint8_t> out(64 * 64 * 3);
    // The world origin is the screen centre (400, 300), and 64 pixels around it start at (368,
    // 268), so the quad fills the capture exactly.
    ASSERT_EQ(device.CaptureBackBuffer(out.data(), 368, 268, 64, 64), 1);
    auto px = [&](int x, int y) {
        const std::uint8_t* p = &out[(y * 64 + x) * 3];
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    // Samples sit in the middle of the quadrants, away from edges where neighbouring colours could
    // mix.
    EXPECT_EQ(px(16, 16), 0xFF0000u);
    EXPECT_EQ(px(48, 16), 0x00FF00u);
    EXPECT_EQ(px(16, 48), 0x0000FFu);
    EXPECT_EQ(px(48, 48), 0xFFFFFFu);
    EXPECT_EQ(testing_support::CompareWithReference(testing_support::ReferencePath("world_quad.ppm"), 64, 64,
                                                    out, 8),
              "");
}

TEST_F(Device, TexturesUploadChangesMadeThroughTheirLock) {
    ASSERT_EQ(device.Create(plat::kNoWindow, 0, 8, 8, 0), 1);
    Texture t;
    ASSERT_EQ(t.Create(device.Device(), 8, 8, plat::GPU_FMT_X8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    plat::Matrix identity;
    plat::MatrixIdentity(&identity);
    std::uint8_t out[3];
    // Both colours go through the same texture. If the second fill were not uploaded, the second
    // capture would still read 0x123456.
    for (std::uint32_t colour : {0x00123456u, 0x00ABCDEFu}) {
        // Alpha 0 in an X8 texture still draws opaque.
        ASSERT_EQ(t.Fill(static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                         static_cast<std::uint8_t>(colour), 0),
                  1);
        device.Sprite()->Draw(t.Gpu(), plat::GpuRect{0, 0, 8, 8}, identity, 0xFFFFFFFF);
        ASSERT_EQ(device.CaptureBackBuffer(out, 3, 3, 1, 1), 1);
        EXPECT_EQ(static_cast<std::uint32_t>(out[2]) << 16 | out[1] << 8 | out[0], colour);
    }
}

}  // namespace
