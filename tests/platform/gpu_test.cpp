// The GL service itself: render targets, the opaque back buffer, the CPU copy shared
// with another thread, and a device on a real SDL window.
#include "platform/gpu.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/window.h"
#include "tests/common/test_support.h"

namespace {

// Pixels of a w x h target, y down, as clip space.
plat::Matrix PixelProjection(float w, float h) {
    // Vectors are rows, so the offsets sit in row 3. For w = 8, x = 0 becomes -1, 2 becomes -0.5
    // and 8 becomes 1. The minus on y turns the axis over: y = 0 is the top edge at 1 and y = h
    // the bottom at -1.
    plat::Matrix ortho;
    plat::MatrixIdentity(&ortho);
    ortho.m[0][0] = 2.0f / w;
    ortho.m[1][1] = -2.0f / h;
    ortho.m[3][0] = -1;
    ortho.m[3][1] = 1;
    return ortho;
}

// A device with a back buffer of w x h, on a window the service makes for it.
void MakeDevice(std::uint32_t w, std::uint32_t h, std::unique_ptr<plat::GpuObject>* object,
                std::unique_ptr<plat::GpuDevice>* device) {
    *object = plat::CreateGpuObject();
    ASSERT_NE(*object, nullptr);
    plat::GpuPresentParameters params;
    params.backBufferWidth = w;
    params.backBufferHeight = h;
    ASSERT_EQ((*object)->CreateDevice(plat::GPU_DEVTYPE_HAL, plat::kNoWindow, 0, &params, device),
              plat::GPU_OK);
}

class Gpu : public ::testing::Test {
protected:
    void SetUp() override {
        plat::GpuFaultInjection() = plat::GpuFaults{};
        MakeDevice(16, 8, &object, &device);
    }
    void TearDown() override { plat::GpuFaultInjection() = plat::GpuFaults{}; }

    // Pixels lie in memory as blue, green, red, alpha and are put together as 0xAARRGGBB, the form
    // the tests write colours in.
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
    // Choosing a target also sets the viewport to its full size: 8 wide here, and 16 again once
    // the back buffer is chosen below.
    EXPECT_EQ(device->Viewport().width, 8u);
    device->Clear(0x40102030);  // a target with alpha keeps the cleared alpha
    // With blending off the half alpha is stored as it is, not mixed with the cleared colour.
    device->SetBlend(false, plat::GPU_BLEND_ONE, plat::GPU_BLEND_ZERO);
    // A half-alpha red square from (2, 1) to (4, 3), no texture.
    plat::GpuVertex quad[4] = {{2, 1, 0, 0x80FF0000u, 0, 0},
                               {4, 1, 0, 0x80FF0000u, 0, 0},
                               {2, 3, 0, 0x80FF0000u, 0, 0},
                               {4, 3, 0, 0x80FF0000u, 0, 0}};
    // The projection is made for the 8 x 4 target, not for the back buffer, so vertex positions
    // are target pixels.
    device->SetTransform(plat::GPU_TS_PROJECTION, PixelProjection(8, 4));
    // No culling, so the winding of the strip does not matter.
    device->SetCullMode(plat::GPU_CULL_NONE);
    device->SetTexture(nullptr);
    ASSERT_EQ(device->DrawTriangleStrip(quad, 4), plat::GPU_OK);
    ASSERT_EQ(device->SetRenderTarget(nullptr), plat::GPU_OK);
    EXPECT_EQ(device->Viewport().width, 16u);

    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    // In these tests true is passed where the pixels are only read, and left out where they are
    // written.
    ASSERT_TRUE(target->Lock(&bits, &pitch, true));
    // Eight pixels of four bytes.
    EXPECT_EQ(pitch, 32u);
    // Captures bits and pitch by reference, so it also serves the second lock further down.
    auto at = [&](int x, int y) { return reinterpret_cast<std::uint32_t*>(bits + y * pitch)[x]; };
    EXPECT_EQ(at(0, 0), 0x40102030u);
    // Right and bottom edges are exclusive: the square from (2, 1) to (4, 3) covers columns 2 and
    // 3 and rows 1 and 2. The pixels at (4, 1) and (2, 3) therefore keep the clear.
    EXPECT_EQ(at(2, 1), 0x80FF0000u);  // row 1 from the top
    EXPECT_EQ(at(3, 2), 0x80FF0000u);
    EXPECT_EQ(at(4, 1), 0x40102030u);
    EXPECT_EQ(at(2, 3), 0x40102030u);
    ASSERT_TRUE(target->Unlock());

    // The back buffer has no alpha: what is read, and what is copied from it, is opaque.
    device->Clear(0x00405060);
    EXPECT_EQ(BackBufferPixel(5, 5), 0xFF405060u);
    // The copy covers the whole 8 x 4 target, so the pixel at (2, 1), red until now, must take the
    // cleared colour.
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
    // The writer only fills the CPU copy through the lock; the drawing, and the upload it needs,
    // stay on the device's thread.
    std::thread writer([&] {
        std::uint8_t* bits = nullptr;
        std::uint32_t pitch = 0;
        ASSERT_TRUE(texture->Lock(&bits, &pitch));
        // A second lock is refused while the first is held. It must also leave bits alone, since
        // the loop below writes through it.
        EXPECT_FALSE(texture->Lock(&bits, &pitch));
        // Filled as one run of 16, which relies on rows of four pixels lying 16 bytes apart with
        // no gap.
        for (int i = 0; i < 16; ++i) reinterpret_cast<std::uint32_t*>(bits)[i] = 0xFF336699u;
        EXPECT_TRUE(texture->Unlock());
    });
    // The join orders the writes before the draw; without it the draw could meet a texture still
    // locked or half filled.
    writer.join();
    device->SetBlend(true, plat::GPU_BLEND_SRCALPHA, plat::GPU_BLEND_INVSRCALPHA);
    plat::Matrix identity;
    plat::MatrixIdentity(&identity);
    ASSERT_EQ(device->DrawSprite(texture.get(), plat::GpuRect{0, 0, 4, 4}, identity, 0xFFFFFFFFu),
              plat::GPU_OK);
    // (3, 3) is the last pixel the sprite covers and (4, 3) the first outside it, which still
    // shows an opaque black back buffer.
    EXPECT_EQ(BackBufferPixel(3, 3), 0xFF336699u);
    EXPECT_EQ(BackBufferPixel(4, 3), 0xFF000000u);
    // The sprite's colour modulates the texture.
    ASSERT_EQ(device->DrawSprite(texture.get(), plat::GpuRect{0, 0, 4, 4}, identity, 0xFF808080u),
              plat::GPU_OK);
    std::uint32_t p = BackBufferPixel(0, 0);
    // 0x80 of 0xFF is about a half: red 0x33 is 51 and gives about 25.6, against 51 / 2 = 25 in
    // whole numbers. The tolerance of 1 takes up the rounding.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x33 / 2, 1);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x99 / 2, 1);
}

TEST_F(Gpu, LostDeviceAndReset) {
    plat::GpuFaultInjection().presents = 1;
    EXPECT_EQ(device->Present(), plat::GPUERR_DEVICELOST);
    // The loss outlasts the present that met it; presenting works again after the successful Reset
    // at the end.
    EXPECT_EQ(device->Present(), plat::GPUERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), plat::GPUERR_DEVICENOTRESET);
    // Two states are told apart: in DEVICENOTRESET a Reset may go ahead, while in DEVICELOST it is
    // refused.
    plat::GpuFaultInjection().lostState = plat::GPUERR_DEVICELOST;
    EXPECT_EQ(device->TestCooperativeLevel(), plat::GPUERR_DEVICELOST);
    plat::GpuPresentParameters params;
    params.backBufferWidth = 32;
    params.backBufferHeight = 16;
    EXPECT_EQ(device->Reset(params), plat::GPUERR_DEVICELOST);  // not ready yet
    plat::GpuFaultInjection().lostState = plat::GPUERR_DEVICENOTRESET;
    // The same parameters that were refused a moment ago are accepted once the state allows it,
    // and the new size takes effect.
    ASSERT_EQ(device->Reset(params), plat::GPU_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), plat::GPU_OK);
    EXPECT_EQ(device->BackBufferWidth(), 32u);
    EXPECT_EQ(device->Present(), plat::GPU_OK);
}

// A frame is drawn again only where it differs from the last one; frames that add or
// take away draws still show exactly what they ask for.
TEST_F(Gpu, FramesWithDrawsAddedOrTakenAwayShowWhatTheyAskFor) {
    // The back buffer is enlarged to 64 x 32 so that three separate squares fit on one row.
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
    // Transform, culling, texture and blending are set once and must hold through all the frames
    // below, across each Clear and Present.
    device->SetTransform(plat::GPU_TS_PROJECTION, ortho);
    device->SetCullMode(plat::GPU_CULL_NONE);
    device->SetTexture(nullptr);
    device->SetBlend(false, plat::GPU_BLEND_ONE, plat::GPU_BLEND_ZERO);
    // Squares of 6 x 6 on one row, each of its own colour; where none is drawn the clear shows.
    struct Square {
        float x;
        std::uint32_t argb;
    };
    // The squares cover columns 4 to 9, 20 to 25 and 40 to 45, so none overlaps another and each
    // can be judged on its own.
    const Square red{4, 0xFFFF0000u}, blue{20, 0xFF0000FFu}, green{40, 0xFF00FF00u};
    struct Frame {
        const char* what;
        std::vector<Square> squares;
    };
    // The order matters, because each frame is compared with the one before it. Taking red away
    // moves blue from second draw to first, the repeated frame changes nothing, and the last frame
    // is a clear with no draws.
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
            // Strip order: top left, top right, bottom left, bottom right.
            const plat::GpuVertex quad[4] = {{q.x, 4, 0, q.argb, 0, 0},
                                             {q.x + 6, 4, 0, q.argb, 0, 0},
                                             {q.x, 10, 0, q.argb, 0, 0},
                                             {q.x + 6, 10, 0, q.argb, 0, 0}};
            ASSERT_EQ(device->DrawTriangleStrip(quad, 4), plat::GPU_OK);
        }
        ASSERT_EQ(device->Present(), plat::GPU_OK);
        // All three places are checked, drawn or not, so a square left over from an earlier frame
        // is caught.
        for (const Square& q : {red, blue, green}) {
            bool drawn = false;
            // A square is recognised by its x, which differs for each of the three.
            for (const Square& d : f.squares) drawn = drawn || d.x == q.x;
            // Column x + 3 and row 7 are the middle of a square that spans rows 4 to 9. The read
            // comes after Present, so the back buffer must still hold the frame.
            EXPECT_EQ(BackBufferPixel(static_cast<int>(q.x) + 3, 7), drawn ? q.argb : 0xFF202020u)
                << f.what << ", square at " << q.x;
        }
    }
}

// A draw placed billions of pixels out (a button rectangle of huge numbers from a
// definition) touches nothing on screen, and the frames around it still show what
// they ask for.
TEST_F(Gpu, DrawsFarOutsideTheBufferLeaveTheFrameAsAsked) {
    device->SetTransform(plat::GPU_TS_PROJECTION, PixelProjection(16, 8));
    device->SetCullMode(plat::GPU_CULL_NONE);
    device->SetTexture(nullptr);
    device->SetBlend(false, plat::GPU_BLEND_ONE, plat::GPU_BLEND_ZERO);
    const float far[] = {3e9f, -3e9f, 3e38f, -3e38f};
    for (int round = 0; round < 3; ++round) {
        for (float x : far) {
            SCOPED_TRACE(x);
            device->Clear(0xFF202020u);
            const std::uint32_t c = round == 1 ? 0xFF00FF00u : 0xFFFF0000u;
            const plat::GpuVertex square[4] = {
                {2, 2, 0, c, 0, 0}, {6, 2, 0, c, 0, 0}, {2, 6, 0, c, 0, 0}, {6, 6, 0, c, 0, 0}};
            const plat::GpuVertex outside[4] = {
                {x, 2, 0, c, 0, 0}, {x + 1e6f, 2, 0, c, 0, 0}, {x, x, 0, c, 0, 0}, {x + 1e6f, x, 0, c, 0, 0}};
            ASSERT_EQ(device->DrawTriangleStrip(square, 4), plat::GPU_OK);
            ASSERT_EQ(device->DrawTriangleStrip(outside, 4), plat::GPU_OK);
            ASSERT_EQ(device->Present(), plat::GPU_OK);
            EXPECT_EQ(BackBufferPixel(4, 4), c);
            EXPECT_EQ(BackBufferPixel(12, 4), 0xFF202020u);
        }
    }
}

// A picture of w x h within its texture, the rest one pad value: drawn scaled, turned
// and past its edges, from a texture stored in part and from one stored whole.
struct PaddedCase {
    const char* name;
    std::uint32_t textureW, textureH;
    // The picture sits in the top left corner and is no larger than the texture; 0 x 0 means pad
    // alone.
    std::uint32_t pictureW, pictureH;
    std::uint32_t pad;
    plat::GpuFormat format;
};

// Draws the same scene from a texture stored whole, as the reference, and from one stored in part,
// and compares the results.
class GpuStoredPart : public Gpu {
protected:
    void SetUp() override {
        // The base set-up has to come first, since it makes the device that is then resized to 96
        // x 96.
        Gpu::SetUp();
        plat::GpuPresentParameters params;
        params.backBufferWidth = 96;
        params.backBufferHeight = 96;
        ASSERT_EQ(device->Reset(params), plat::GPU_OK);
    }

    // A fixed pattern that can be worked out again when pixels are read back. Each fifth column is
    // opaque; elsewhere a hash with a non-zero top byte gets alpha of at least 0x40, and the rest
    // are clear but may keep a colour. At (1, 0) the hash is 0x0466F45D and the pixel 0x4466F45D.
    static std::uint32_t PictureAt(std::uint32_t x, std::uint32_t y) {
        const std::uint32_t h = (x * 73856093u) ^ (y * 19349663u);
        return (h & 0xFF000000u ? h | 0x40000000u : h) | (x % 5 == 0 ? 0xFF000000u : 0);
    }

    // Set storeWhole before calling this, since it decides how the new texture is stored.
    std::unique_ptr<plat::GpuTexture> MakeTexture(const PaddedCase& c) {
        std::unique_ptr<plat::GpuTexture> t;
        EXPECT_EQ(device->CreateTexture(c.textureW, c.textureH, 0, c.format, plat::GPU_POOL_MANAGED, &t),
                  plat::GPU_OK);
        std::uint8_t* bits = nullptr;
        std::uint32_t pitch = 0;
        EXPECT_TRUE(t->Lock(&bits, &pitch));
        // Writes every texel, pad included. The device is told only the texture's size, so it has
        // to find the extent of the picture from the pixels.
        for (std::uint32_t y = 0; y < c.textureH; ++y)
            for (std::uint32_t x = 0; x < c.textureW; ++x)
                reinterpret_cast<std::uint32_t*>(bits + y * pitch)[x] =
                    x < c.pictureW && y < c.pictureH ? PictureAt(x, y) : c.pad;
        EXPECT_TRUE(t->Unlock());
        return t;
    }

    // Sprites minified, magnified over the picture's edge and turned; a strip whose
    // coordinates run past the texture on every side.
    void DrawAll(plat::GpuTexture* t) {
        // The render target test calls this while t is still the bound target, so the back buffer
        // is chosen before t is drawn from.
        device->SetRenderTarget(nullptr);
        device->Clear(0xFF336699u);
        device->SetBlend(true, plat::GPU_BLEND_SRCALPHA, plat::GPU_BLEND_INVSRCALPHA);
        const auto w = static_cast<std::int32_t>(t->Width()), h = static_cast<std::int32_t>(t->Height());
        plat::Matrix m, step;
        plat::MatrixScaling(&m, 0.37f, 0.41f, 1.0f);
        plat::MatrixTranslation(&step, 1.3f, 2.7f, 0.0f);
        // Row vectors apply the left matrix first: scale, then move. A 64 x 64 texture shrinks to
        // about 23.7 x 26.2 pixels.
        plat::MatrixMultiply(&m, &m, &step);
        device->DrawSprite(t, plat::GpuRect{0, 0, w, h}, m, 0xFFFFFFFFu);
        plat::MatrixScaling(&m, 3.3f, 2.9f, 1.0f);
        plat::MatrixRotationZ(&step, 0.3f);
        plat::MatrixMultiply(&m, &m, &step);
        plat::MatrixTranslation(&step, 40.25f, 30.6f, 0.0f);
        plat::MatrixMultiply(&m, &m, &step);
        const PaddedCase& c = *current;
        const auto px = static_cast<std::int32_t>(c.pictureW), py = static_cast<std::int32_t>(c.pictureH);
        // A source rectangle around the picture's far corner, so that filtering mixes picture and
        // pad. For 50 x 37 in 64 x 64 it runs from (44, 31) to (56, 43); the clamps keep it inside
        // the texture for an empty or a full picture.
        device->DrawSprite(
            t,
            plat::GpuRect{std::max(px - 6, 0), std::max(py - 6, 0), std::min(px + 6, w), std::min(py + 6, h)},
            m, 0xFFFFFFFFu);
        plat::Matrix identity;
        plat::MatrixIdentity(&identity);
        // With world and view at identity, the projection alone places the strip in pixels.
        device->SetTransform(plat::GPU_TS_WORLD, identity);
        device->SetTransform(plat::GPU_TS_VIEW, identity);
        device->SetTransform(plat::GPU_TS_PROJECTION, PixelProjection(96, 96));
        device->SetCullMode(plat::GPU_CULL_NONE);
        device->SetTexture(t);
        // Coordinates count over the full texture, not over what is stored: with 51 of 64 columns
        // stored, u = 0.5 must still mean column 32 and not 25.5.
        plat::GpuVertex quad[4] = {{50.3f, 45.1f, 0, 0xFFFFFFFFu, -0.2f, -0.15f},
                                   {95.0f, 48.0f, 0, 0xFFFFFFFFu, 1.3f, -0.15f},
                                   {47.0f, 95.0f, 0, 0xFFFFFFFFu, -0.2f, 1.25f},
                                   {93.7f, 94.2f, 0, 0xFFFFFFFFu, 1.3f, 1.25f}};
        device->DrawTriangleStrip(quad, 4);
    }

    std::vector<std::uint8_t> Drawn(plat::GpuTexture* t) {
        DrawAll(t);
        std::vector<std::uint8_t> pixels;
        std::uint32_t pitch = 0;
        EXPECT_EQ(device->ReadBackBuffer(&pixels, &pitch), plat::GPU_OK);
        return pixels;
    }

    // Most apart a channel is between the two pictures.
    static int Apart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int most = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            most = std::max(most, std::abs(a[i] - b[i]));
        return a.size() == b.size() ? most : 256;
    }

    // The case that t was made from; DrawAll reads the picture's size from it, so set it before
    // calling Drawn.
    const PaddedCase* current = nullptr;
};

TEST_F(GpuStoredPart, DrawsAndReadsAsTheWholeTexture) {
    const PaddedCase cases[] = {
        {"800 x 600 shape in a power of two", 64, 64, 50, 37, 0, plat::GPU_FMT_A8R8G8B8},
        {"full width, padded height", 64, 32, 64, 20, 0, plat::GPU_FMT_A8R8G8B8},
        {"narrow, full height", 32, 64, 5, 64, 0, plat::GPU_FMT_A8R8G8B8},
        {"one pixel", 16, 16, 1, 1, 0, plat::GPU_FMT_A8R8G8B8},
        {"nothing but pad", 16, 16, 0, 0, 0, plat::GPU_FMT_A8R8G8B8},
        {"an opaque pad colour", 64, 64, 30, 41, 0xFF204080u, plat::GPU_FMT_A8R8G8B8},
        {"a clear pad colour on a picture without alpha", 64, 32, 40, 17, 0x00112233u,
         plat::GPU_FMT_X8R8G8B8},
        {"whole", 32, 32, 32, 32, 0, plat::GPU_FMT_A8R8G8B8},
    };
    for (const PaddedCase& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        // The reference is made and drawn first; the switch is then turned off so that the second
        // texture may be stored in part.
        plat::GpuFaultInjection().storeWhole = true;
        auto whole = MakeTexture(c);
        const std::vector<std::uint8_t> expected = Drawn(whole.get());
        plat::GpuFaultInjection().storeWhole = false;
        // Taken after the reference has been drawn, so its storage is already counted and the
        // difference below belongs to the second texture.
        const std::uint64_t before = plat::GpuTextureBytes();
        auto part = MakeTexture(c);
        EXPECT_EQ(Apart(Drawn(part.get()), expected), 0);
        // The picture and one texel of pad beyond it on each padded side.
        const std::uint64_t w = std::max(1u, std::min(c.textureW, c.pictureW + 1)),
                            h = std::max(1u, std::min(c.textureH, c.pictureH + 1));
        // For 50 x 37 in 64 x 64 this is 51 x 38 x 4 = 7752 bytes instead of 16384. A picture of
        // full width has no extra column, and an empty one keeps a single texel.
        EXPECT_EQ(plat::GpuTextureBytes() - before, w * h * 4);

        // A lock after the copy went sees the pad where the texture has no storage.
        std::uint8_t* bits = nullptr;
        std::uint32_t pitch = 0;
        ASSERT_TRUE(part->Lock(&bits, &pitch, true));
        bool same = true;
        for (std::uint32_t y = 0; y < c.textureH; ++y)
            for (std::uint32_t x = 0; x < c.textureW; ++x)
                same = same && reinterpret_cast<std::uint32_t*>(bits + y * pitch)[x] ==
                                   (x < c.pictureW && y < c.pictureH ? PictureAt(x, y) : c.pad);
        EXPECT_TRUE(same);
        ASSERT_TRUE(part->Unlock());

        // A pixel written far out in the padding makes the storage grow to hold it.
        for (auto* t : {whole.get(), part.get()}) {
            ASSERT_TRUE(t->Lock(&bits, &pitch));
            // In a 64 x 64 texture this is the pixel at (61, 62). Both textures get it, so the
            // whole one remains a valid reference; in the case without padding it replaces a
            // picture pixel.
            reinterpret_cast<std::uint32_t*>(bits + (c.textureH - 2) * pitch)[c.textureW - 3] = 0xC0F0E0D0u;
            ASSERT_TRUE(t->Unlock());
        }
        const std::vector<std::uint8_t> grown = Drawn(whole.get());
        // Shows that the new pixel is visible in the scene; otherwise the comparison below could
        // pass without the storage having grown.
        EXPECT_NE(Apart(grown, expected), 0);
        EXPECT_EQ(Apart(Drawn(part.get()), grown), 0);
    }
}

// A render target stored as far as it is drawn: what is drawn from it and what a lock
// reads are those of the whole target, whose undrawn part is transparent black.
TEST_F(GpuStoredPart, RenderTargetGrowsWithWhatIsDrawnIntoIt) {
    // 40 x 24 is the first viewport used below. Through current it makes DrawAll sample around the
    // edge of that area, from (34, 18) to (46, 30).
    const PaddedCase target{"target", 64, 64, 40, 24, 0, plat::GPU_FMT_A8R8G8B8};
    current = &target;
    std::vector<std::uint8_t> results[2];
    std::vector<std::uint32_t> reads[2];
    // The flag is also the index: entry 1 holds the results of the whole target and entry 0 those
    // of the one stored in part.
    for (int whole = 1; whole >= 0; --whole) {
        plat::GpuFaultInjection().storeWhole = whole != 0;
        std::unique_ptr<plat::GpuTexture> rt;
        ASSERT_EQ(device->CreateTexture(64, 64, plat::GPU_USAGE_RENDERTARGET, plat::GPU_FMT_A8R8G8B8,
                                        plat::GPU_POOL_DEFAULT, &rt),
                  plat::GPU_OK);
        // This picture fills its texture, so it has no padding to save in either pass.
        auto picture = MakeTexture(PaddedCase{"", 64, 64, 64, 64, 0, plat::GPU_FMT_A8R8G8B8});
        device->SetRenderTarget(rt.get());
        // The clear reaches only the viewport, which leaves the rest of the target undrawn.
        device->SetViewport(plat::GpuViewport{0, 0, 40, 24, 0.0f, 1.0f});
        device->Clear(0x80402010u);
        plat::Matrix m;
        plat::MatrixTranslation(&m, 5.5f, 3.25f, 0.0f);
        device->SetBlend(false, plat::GPU_BLEND_ONE, plat::GPU_BLEND_ZERO);
        device->DrawSprite(picture.get(), plat::GpuRect{0, 0, 20, 12}, m, 0xFFFFFFFFu);
        // Later a draw reaches further: the storage grows and keeps the first draws.
        device->SetViewport(plat::GpuViewport{0, 0, 64, 64, 0.0f, 1.0f});
        plat::MatrixTranslation(&m, 44.0f, 30.0f, 0.0f);
        // This sprite covers (44, 30) to (52, 38), wholly outside the first 40 x 24 area.
        device->DrawSprite(picture.get(), plat::GpuRect{0, 0, 8, 8}, m, 0xFFFFFFFFu);
        results[whole] = Drawn(rt.get());
        std::uint8_t* bits = nullptr;
        std::uint32_t pitch = 0;
        ASSERT_TRUE(rt->Lock(&bits, &pitch, true));
        const auto* p = reinterpret_cast<const std::uint32_t*>(bits);
        // Copied as one run, which relies on rows of 64 pixels lying 256 bytes apart.
        reads[whole].assign(p, p + 64 * 64);
        ASSERT_TRUE(rt->Unlock());
        if (!whole) {
            // The picture takes a full 16384 bytes and the limit is twice that, so the target
            // itself must use less than its whole size. The textures of the first pass are gone by
            // now.
            EXPECT_LT(plat::GpuTextureBytes(), 64u * 64 * 4 * 2);
        }
    }
    EXPECT_EQ(Apart(results[0], results[1]), 0);
    EXPECT_EQ(reads[0], reads[1]);
    // Fixed values, because two equal results could both be wrong: (0, 0) holds the clear, and row
    // 50, column 20 was never drawn.
    EXPECT_EQ(reads[0][0], 0x80402010u);
    EXPECT_EQ(reads[0][50 * 64 + 20], 0u);
}

// A page that only waits: a background, a face, a small mark, and over both an icon that
// steps through the four cells of its strip. On a window that takes rectangles (kept in memory
// here), the icon's frames come back from the rectangles kept of them once each has been
// drawn; what the window shows is the same, frame for frame, as when every frame is
// drawn. A change to the face under the icon shows at once, and the frames kept from
// before it are not shown again.
class GpuKeptRectangles : public ::testing::Test {
public:
    void TearDown() override { plat::GpuFaultInjection() = plat::GpuFaults{}; }

    struct Change {
        const char* name;
        void (*apply)(GpuKeptRectangles& t);
    };

    // The state of the page; a change alters one thing of it.
    struct Page {
        plat::GpuTexture* face = nullptr;
        float faceX = 20;
        std::uint32_t faceArgb = 0xFFFFFFFFu;
        // Wholly under the icon.
        float markX = 26;
    };

    std::unique_ptr<plat::GpuTexture> Picture(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
        std::unique_ptr<plat::GpuTexture> t;
        EXPECT_EQ(device->CreateTexture(w, h, 0, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED, &t),
                  plat::GPU_OK);
        Paint(t.get(), seed);
        return t;
    }
    static void Paint(plat::GpuTexture* t, std::uint32_t seed) {
        std::uint8_t* bits = nullptr;
        std::uint32_t pitch = 0;
        ASSERT_TRUE(t->Lock(&bits, &pitch));
        for (std::uint32_t y = 0; y < t->Height(); ++y)
            for (std::uint32_t x = 0; x < t->Width(); ++x)
                reinterpret_cast<std::uint32_t*>(bits + y * pitch)[x] =
                    0xFF000000u | ((x * 37 + y * 11 + seed * 91) & 0xFF) << 16 |
                    ((x * 5 + seed * 53) & 0xFF) << 8 | ((y * 23 + seed) & 0xFF);
        ASSERT_TRUE(t->Unlock());
    }

    void Sprite(plat::GpuTexture* t, const plat::GpuRect& source, float x, float y, std::uint32_t argb) {
        plat::Matrix m;
        plat::MatrixTranslation(&m, x, y, 0.0f);
        ASSERT_EQ(device->DrawSprite(t, source, m, argb), plat::GPU_OK);
    }

    // One frame of the page with the icon at the cell; what the window shows after it.
    std::vector<std::uint8_t> Show(int cell) {
        device->SetRenderTarget(nullptr);
        device->Clear(0xFF000000u);
        device->SetBlend(true, plat::GPU_BLEND_SRCALPHA, plat::GPU_BLEND_INVSRCALPHA);
        Sprite(background.get(), plat::GpuRect{0, 0, 64, 48}, 0, 0, 0xFFFFFFFFu);
        Sprite(page.face, plat::GpuRect{0, 0, 16, 16}, page.faceX, 16, page.faceArgb);
        Sprite(mark.get(), plat::GpuRect{0, 0, 3, 3}, page.markX, 22, 0xFFFFFFFFu);
        Sprite(icon.get(), plat::GpuRect{cell * 8, 0, cell * 8 + 8, 8}, 24, 20, 0xC0FFFFFFu);
        EXPECT_EQ(device->Present(), plat::GPU_OK);
        std::vector<std::uint8_t> pixels;
        std::uint32_t pitch = 0;
        EXPECT_TRUE(plat::ReadShownWindow(device.get(), &pixels, &pitch));
        return pixels;
    }

    // Three rounds of the icon, the change, nearly two rounds more: the window after each
    // frame, the presents that ran GL and those shown from kept rectangles in each stretch,
    // and the back buffer at the end.
    struct Played {
        std::vector<std::vector<std::uint8_t>> shown;
        int runBefore = 0, runAtChange = 0, runAfter = 0, keptBefore = 0, keptAfter = 0;
        // The back buffer at the end, which is what the window shows.
        std::vector<std::uint8_t> back;
    };
    Played Play(bool keep, const Change& change) {
        plat::GpuFaultInjection() = plat::GpuFaults{};
        plat::GpuFaultInjection().windowInMemory = true;
        plat::GpuFaultInjection().keepNoRectangles = !keep;
        Played p;
        MakeDevice(64, 48, &object, &device);
        if (!device) return p;
        background = Picture(64, 64, 1);
        face = Picture(16, 16, 2);
        otherFace = Picture(16, 16, 3);
        icon = Picture(32, 8, 4);
        mark = Picture(4, 4, 5);
        page = Page{face.get()};
        plat::GpuFaults& counts = plat::GpuFaultInjection();
        for (int i = 0; i < 12; ++i) p.shown.push_back(Show(i % 4));
        p.runBefore = counts.framesRun;
        p.keptBefore = counts.framesFromKept;
        change.apply(*this);
        p.shown.push_back(Show(0));
        p.runAtChange = counts.framesRun - p.runBefore;
        for (int i = 1; i < 7; ++i) p.shown.push_back(Show(i % 4));
        p.runAfter = counts.framesRun - p.runBefore - p.runAtChange;
        p.keptAfter = counts.framesFromKept - p.keptBefore;
        std::uint32_t pitch = 0;
        EXPECT_EQ(device->ReadBackBuffer(&p.back, &pitch), plat::GPU_OK);
        mark.reset();
        icon.reset();
        otherFace.reset();
        face.reset();
        background.reset();
        device.reset();
        object.reset();
        return p;
    }

    std::unique_ptr<plat::GpuObject> object;
    std::unique_ptr<plat::GpuDevice> device;
    std::unique_ptr<plat::GpuTexture> background, face, otherFace, icon, mark;
    Page page;
};

TEST_F(GpuKeptRectangles, AChangeUnderTheIconShowsAtOnceAndEveryFrameIsAsDrawn) {
    const Change changes[] = {
        {"another face", [](GpuKeptRectangles& t) { t.page.face = t.otherFace.get(); }},
        {"the face's pixels are written", [](GpuKeptRectangles& t) { Paint(t.face.get(), 7); }},
        {"the face moves a pixel", [](GpuKeptRectangles& t) { t.page.faceX += 1; }},
        {"the face fades a little", [](GpuKeptRectangles& t) { t.page.faceArgb = 0xF0FFFFFFu; }},
        {"the mark under the icon is written", [](GpuKeptRectangles& t) { Paint(t.mark.get(), 8); }},
        {"the mark under the icon moves a pixel", [](GpuKeptRectangles& t) { t.page.markX += 1; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const Played drawn = Play(false, c);
        const Played kept = Play(true, c);
        ASSERT_EQ(kept.shown.size(), drawn.shown.size());
        for (std::size_t i = 0; i < drawn.shown.size(); ++i)
            EXPECT_EQ(kept.shown[i], drawn.shown[i]) << "frame " << i;
        // The change shows: the frame after it differs from that cell's frame before it.
        EXPECT_NE(drawn.shown[12], drawn.shown[8]);
        EXPECT_EQ(drawn.keptBefore + drawn.keptAfter, 0);
        // Kept: the first frame is drawn whole and the rest of the first round within the
        // icon's rectangle, which is kept; so is the first cell once more, and from then on
        // the frames come from what was kept. The change is drawn, and so is the rest of the
        // round after it; then that round comes from what was kept of it.
        EXPECT_EQ(kept.runBefore, 5);
        EXPECT_EQ(kept.keptBefore, 7);
        EXPECT_EQ(kept.runAtChange, 1);
        EXPECT_EQ(kept.runAfter, 3);
        EXPECT_EQ(kept.keptAfter, 3);
        // The back buffer was last drawn for the round before, and is brought up to the
        // window when read.
        EXPECT_EQ(kept.back, drawn.back);
        EXPECT_EQ(kept.back, kept.shown.back());
    }
}

plat::LResult Procedure(plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

// A device on a real SDL window, destroyed before its window.
class GpuOnWindow : public ::testing::Test {
protected:
    void Open(int width, int height, std::uint32_t backWidth, std::uint32_t backHeight) {
        plat::SetInstanceLockFolder(dir.Path());
        ASSERT_TRUE(plat::Windows().RegisterClass("gpu-test", Procedure, 0));
        window = plat::Windows().CreateWindow("gpu-test", "gpu", 0, 0, 0, width, height);
        ASSERT_NE(window, plat::kNoWindow);
        object = plat::CreateGpuObject();
        ASSERT_NE(object, nullptr);
        plat::GpuPresentParameters params;
        params.backBufferWidth = backWidth;
        params.backBufferHeight = backHeight;
        ASSERT_EQ(object->CreateDevice(plat::GPU_DEVTYPE_HAL, window, 0, &params, &device), plat::GPU_OK);
    }
    void TearDown() override {
        // Released by hand, since the members would otherwise live on past the DestroyWindow
        // below. The device goes first, then its object, then the window.
        device.reset();
        object.reset();
        // The handle is still kNoWindow if Open stopped before making a window.
        if (window != plat::kNoWindow) {
            EXPECT_TRUE(plat::Windows().DestroyWindow(window));
        }
        plat::SetInstanceLockFolder("");
    }

    // Declared first and so destroyed last: the folder exists for as long as the window and the
    // device do.
    testing_support::TempDir dir;
    plat::WindowHandle window = plat::kNoWindow;
    std::unique_ptr<plat::GpuObject> object;
    std::unique_ptr<plat::GpuDevice> device;
};

TEST_F(GpuOnWindow, PresentsIntoARealSdlWindow) {
    // The window is twice the size of the back buffer in each direction, so this present is not a
    // copy pixel for pixel.
    Open(64, 48, 32, 24);
    device->Clear(0xFF00FF00u);
    EXPECT_EQ(device->Present(), plat::GPU_OK);
}

// The window is read back after each present and must match the back buffer pixel for
// pixel, the right way up: a frame of one colour and one with a picture and clears.
TEST_F(GpuOnWindow, TheWindowShowsTheBackBufferPixelForPixel) {
    // Equal sizes, so each window pixel has exactly one back buffer pixel to match.
    Open(32, 24, 32, 24);
    // A picture whose every pixel differs, so that a turn or a shift shows.
    std::unique_ptr<plat::GpuTexture> picture;
    ASSERT_EQ(device->CreateTexture(8, 8, 0, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED, &picture),
              plat::GPU_OK);
    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    ASSERT_TRUE(picture->Lock(&bits, &pitch));
    // Red grows by 30 a column and green by 30 a row, up to 210, which still fits a byte. Pixel
    // (0, 0) is 0xFF000040, the top left colour expected of the second frame.
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            reinterpret_cast<std::uint32_t*>(bits + y * pitch)[x] =
                0xFF000000u | (x * 30) << 16 | (y * 30) << 8 | 0x40;
    ASSERT_TRUE(picture->Unlock());

    struct Frame {
        const char* name;
        bool picture;
        std::uint32_t topLeft;  // the window's top left pixel
    };
    const Frame frames[] = {
        {"one colour", false, 0xFF2040C0u},
        {"a picture and clears", true, 0xFF000040u},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        // Clear fills only the viewport, and a frame with a picture leaves it at 5 x 7, so the
        // full size is set again for each frame.
        device->SetViewport(plat::GpuViewport{0, 0, 32, 24});
        device->Clear(0xFF2040C0u);
        if (f.picture) {
            plat::Matrix identity;
            plat::MatrixIdentity(&identity);
            device->SetBlend(false, plat::GPU_BLEND_ONE, plat::GPU_BLEND_ZERO);
            ASSERT_EQ(device->DrawSprite(picture.get(), plat::GpuRect{0, 0, 8, 8}, identity, 0xFFFFFFFFu),
                      plat::GPU_OK);
            // This block covers rows 10 to 16 of 24. Upside down it would land on rows 7 to 13, so
            // a flip shows here as well as in the picture.
            device->SetViewport(plat::GpuViewport{20, 10, 5, 7});
            device->Clear(0xFFE0E000u);
        }
        ASSERT_EQ(device->Present(), plat::GPU_OK);
        std::vector<std::uint8_t> back, shown;
        std::uint32_t backPitch = 0, shownPitch = 0;
        ASSERT_EQ(device->ReadBackBuffer(&back, &backPitch), plat::GPU_OK);
        ASSERT_TRUE(plat::ReadShownWindow(device.get(), &shown, &shownPitch));
        // Pitch and size must agree first, because the loop compares the two buffers at the same
        // byte offsets.
        ASSERT_EQ(shownPitch, backPitch);
        ASSERT_EQ(shown.size(), back.size());
        int differing = 0;
        // The mask leaves alpha out, so only the colours have to match.
        for (std::size_t i = 0; i < back.size(); i += 4)
            if ((reinterpret_cast<const std::uint32_t*>(&back[i])[0] & 0xFFFFFF) !=
                (reinterpret_cast<const std::uint32_t*>(&shown[i])[0] & 0xFFFFFF))
                ++differing;
        EXPECT_EQ(differing, 0);
        // The two buffers could agree and both be upside down; a known colour at the top left
        // corner settles which way up they are.
        EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(shown.data())[0] & 0xFFFFFF, f.topLeft & 0xFFFFFF);
    }
}

}  // namespace
