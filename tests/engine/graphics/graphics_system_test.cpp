/*
 * Exercises GraphicsSystem, which owns the device together with numbered image slots, text slots
 * and render targets. The first tests cover number ranges, slot copies and the release of a target
 * in use. The recovery tests build a scene, make a present fail, and call CheckDeviceLost until
 * the scene is back, comparing pixels, sizes, formats and font settings with those taken before
 * the loss. Backups must be made before textures are released and stay until a new device can take
 * them. The last test runs the same recovery through Engine, from window set-up to shutdown.
 */
#include "engine/graphics/graphics_system.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "platform/debug.h"
#include "tests/engine/graphics/graphics_test_support.h"

namespace {

using testing_support::Sjis;

constexpr plat::WindowHandle kWindow = 7;  // text slots only keep it

class GraphicsSystemTest : public testing_support::GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        gs = std::make_unique<GraphicsSystem>();
    }
    void TearDown() override {
        // The system goes first, in the reverse order of SetUp, so that it never outlives what the
        // base fixture set up.
        gs.reset();
        // RecoveryTable leaves debug output quiet, and a failed assertion can leave any test
        // early, so the setting is put back here for the tests that follow.
        plat::SetDebugQuiet(false);
        GraphicsFixture::TearDown();
    }
    // Fills the whole texture, including the part outside the image, with values that vary by
    // position. The pixel at (0, 0) equals the seed, so different seeds always differ in at least
    // that pixel.
    static void Pattern(Texture& t, std::uint32_t seed) {
        LockedRect r;
        ASSERT_EQ(t.Lock(&r), 1);
        for (std::uint32_t y = 0; y < t.m_textureHeight; ++y)
            for (std::uint32_t x = 0; x < t.m_textureWidth; ++x)
                reinterpret_cast<std::uint32_t*>(r.bits + y * r.pitch)[x] =
                    (x * 2654435761u) ^ (y * 40503u) ^ seed;
        ASSERT_EQ(t.Unlock(), 1);
    }
    // Returns the image area only, packed at 4 bytes a pixel, so a 300 x 200 image gives 240000
    // bytes whatever its texture size. A failed copy gives an empty vector.
    static std::vector<std::uint8_t> Pixels(Texture& t) {
        std::unique_ptr<std::uint8_t[]> copy;
        if (!t.CopyPixels(&copy)) return {};
        return std::vector<std::uint8_t>(copy.get(), copy.get() + t.m_imageWidth * t.m_imageHeight * 4);
    }
    std::unique_ptr<GraphicsSystem> gs;
};

TEST_F(GraphicsSystemTest, NumbersOutOfRangeAndNoDeviceAreRefused) {
    const plat::GpuFormat f = plat::GPU_FMT_A8R8G8B8;
    const plat::GpuPool p = plat::GPU_POOL_MANAGED;
    // Builds the list of calls with the given numbers bound into them by value, while `gs` is
    // looked up when a call runs. The same list can thus be tried before and after Init.
    // CopyImageSlot appears twice so that the number is tested as source and as destination.
    auto draws = [&](int image, int text, int target) {
        return std::vector<std::function<int()>>{
            [=, this] {
                return gs->DrawImageSlot(image, 0, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 0, 0, 0, 9990, 9990);
            },
            [=, this] {
                return gs->DrawTextSlot(text, 0, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 0, 0, 0, 9990, 9990);
            },
            [=, this] {
                return gs->DrawRenderTarget(target, 0, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 0, 0, 0, 9990, 9990);
            },
            [=, this] { return gs->CreateImageSlot(image, 8, 8, f, p); },
            [=, this] { return gs->LoadImageSlot(image, "x.grp", 0, p); },
            [=, this] { return gs->CopyImageSlot(image, 0); },
            [=, this] { return gs->CopyImageSlot(0, image); },
            [=, this] { return gs->CreateTextSlot(text, 8, 8, f, p); },
            [=, this] { return gs->CreateRenderTarget(target, 8, 8, f); },
            [=, this] { return gs->BeginRenderTarget(target, 1); },
            [=, this] { return gs->EndRenderTarget(target); },
        };
    };
    // Without a device, valid numbers are refused too.
    for (auto& op : draws(1, 1, 2)) EXPECT_EQ(op(), 0);
    ASSERT_EQ(gs->Init(plat::kNoWindow, 0, 64, 64, 0), 1);
    // Slot 0 gets a texture so that a copy from it to a bad number can fail only because of that
    // number. The other three calls use the highest valid numbers: 4095, 99 and 9.
    ASSERT_EQ(gs->CreateImageSlot(0, 8, 8, f, p), 1);
    ASSERT_EQ(gs->CreateImageSlot(4095, 8, 8, f, p), 1);
    ASSERT_EQ(gs->CreateTextSlot(99, 8, 8, f, p), 1);
    ASSERT_EQ(gs->CreateRenderTarget(9, 8, 8, f), 1);
    // The value only selects the set of numbers: -1 tries one below each range, and 0 tries one
    // past its end, 4096, 100 and 10.
    for (int bad : {-1, 0}) {
        SCOPED_TRACE(bad);
        for (auto& op : draws(bad < 0 ? -1 : 4096, bad < 0 ? -1 : 100, bad < 0 ? -1 : 10)) EXPECT_EQ(op(), 0);
    }
    EXPECT_EQ(gs->ClearRenderTarget(10), 0);
    // The last valid numbers work.
    EXPECT_EQ(gs->DrawImageSlot(4095, 0, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 0, 0, 0, 9990, 9990), 1);
    EXPECT_EQ(gs->DrawTextSlot(99, 0, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 0, 0, 0, 9990, 9990), 1);
    EXPECT_EQ(gs->DrawRenderTarget(9, 0, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 0, 0, 0, 9990, 9990), 1);
    // An empty slot draws nothing.
    EXPECT_EQ(gs->DrawImageSlot(1, 0, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 0, 0, 0, 9990, 9990), 0);
    // Init made render targets 0 and 1 at its size.
    EXPECT_EQ(gs->m_renderTargets[0].m_width, 64u);
    EXPECT_NE(gs->m_renderTargets[1].Gpu(), nullptr);
    EXPECT_EQ(gs->m_renderTargets[2].Gpu(), nullptr);
}

TEST_F(GraphicsSystemTest, CopyImageSlot) {
    ASSERT_EQ(gs->Init(plat::kNoWindow, 0, 64, 64, 0), 1);
    const plat::GpuFormat f = plat::GPU_FMT_A8R8G8B8;
    ASSERT_EQ(gs->CreateImageSlot(10, 300, 200, f, plat::GPU_POOL_MANAGED), 1);  // 512 x 256
    Pattern(gs->m_imageSlots[10], 1);
    EXPECT_EQ(gs->CopyImageSlot(10, 10), 0);
    EXPECT_EQ(gs->CopyImageSlot(11, 12), 0);  // empty source

    // Into an empty slot: the destination's image is the whole source texture.
    ASSERT_EQ(gs->CopyImageSlot(10, 11), 1);
    // The texture size, 300 x 200 rounded up to powers of two, becomes the image size of the copy;
    // the source's own 300 x 200 is not carried over.
    EXPECT_EQ(gs->m_imageSlots[11].m_imageWidth, 512u);
    EXPECT_EQ(gs->m_imageSlots[11].m_imageHeight, 256u);
    Texture& a = gs->m_imageSlots[10];
    Texture& b = gs->m_imageSlots[11];
    LockedRect ra, rb;
    ASSERT_EQ(a.Lock(&ra), 1);
    ASSERT_EQ(b.Lock(&rb), 1);
    // One comparison over the whole block relies on both textures having a pitch of 512 * 4 = 2048
    // bytes, without gaps between rows.
    EXPECT_EQ(std::memcmp(ra.bits, rb.bits, 512 * 256 * 4), 0);
    // Both locks must be given back here, since a copy fails while either of its textures is
    // locked.
    a.Unlock();
    b.Unlock();

    // Into a slot of the same texture size: its texture and image size stay.
    ASSERT_EQ(gs->CreateImageSlot(12, 500, 130, f, plat::GPU_POOL_MANAGED), 1);
    plat::GpuTexture* kept = gs->m_imageSlots[12].Gpu();
    Pattern(gs->m_imageSlots[10], 2);
    ASSERT_EQ(gs->CopyImageSlot(10, 12), 1);
    EXPECT_EQ(gs->m_imageSlots[12].Gpu(), kept);
    EXPECT_EQ(gs->m_imageSlots[12].m_imageWidth, 500u);
    EXPECT_EQ(gs->m_imageSlots[12].m_imageHeight, 130u);
    // Slot 10 was refilled with seed 2, so its first byte is now 2; finding the same byte in slot
    // 12 shows that the contents were copied again.
    EXPECT_EQ(Pixels(gs->m_imageSlots[12])[0], Pixels(gs->m_imageSlots[10])[0]);
    // A size that differs makes a new texture.
    ASSERT_EQ(gs->CreateImageSlot(13, 8, 8, f, plat::GPU_POOL_MANAGED), 1);
    ASSERT_EQ(gs->CopyImageSlot(10, 13), 1);
    EXPECT_EQ(gs->m_imageSlots[13].m_textureWidth, 512u);

    // A lock that fails is a failed copy.
    LockedRect held;
    // The test's own lock makes the one inside CopyImageSlot fail, first on the source and then on
    // the destination. A copy that failed halfway has to release the lock it did get, or the final
    // copy would fail too.
    ASSERT_EQ(gs->m_imageSlots[10].Lock(&held), 1);
    EXPECT_EQ(gs->CopyImageSlot(10, 12), 0);
    gs->m_imageSlots[10].Unlock();
    ASSERT_EQ(gs->m_imageSlots[12].Lock(&held), 1);
    EXPECT_EQ(gs->CopyImageSlot(10, 12), 0);
    gs->m_imageSlots[12].Unlock();
    EXPECT_EQ(gs->CopyImageSlot(10, 12), 1);  // and nothing stays locked
}

TEST_F(GraphicsSystemTest, ReleasingATargetInUseReturnsTheDeviceToTheBackBuffer) {
    ASSERT_EQ(gs->Init(plat::kNoWindow, 0, 64, 64, 0), 1);
    ASSERT_EQ(gs->CreateRenderTarget(3, 32, 32, plat::GPU_FMT_X8R8G8B8), 1);
    ASSERT_EQ(gs->BeginRenderTarget(3, 1), 1);
    // A refused begin must leave target 3 in use, because the next successful begin saves it as
    // the target to return to.
    ASSERT_EQ(gs->BeginRenderTarget(9, 1), 0);  // no texture
    ASSERT_EQ(gs->CreateRenderTarget(9, 16, 16, plat::GPU_FMT_A8R8G8B8), 1);
    ASSERT_EQ(gs->BeginRenderTarget(9, 1), 1);  // saved target 3
    // Target 3 goes while 9 would return to it; 9 then returns to the back buffer.
    ASSERT_EQ(gs->CreateRenderTarget(3, 32, 32, plat::GPU_FMT_X8R8G8B8), 1);
    EXPECT_EQ(gs->EndRenderTarget(9), 1);
    EXPECT_EQ(gs->m_device.Device()->RenderTarget(), nullptr);
    // Target 9 is left in use on purpose of the check below: ReleaseAll has to detach it from the
    // device before its texture goes.
    ASSERT_EQ(gs->BeginRenderTarget(9, 1), 1);
    gs->ReleaseAll();
    EXPECT_EQ(gs->m_device.Device()->RenderTarget(), nullptr);
    EXPECT_NE(gs->m_device.Device(), nullptr);  // ReleaseAll keeps the device
    EXPECT_EQ(gs->m_mesh.m_device, nullptr);
    EXPECT_EQ(gs->Release(0), 1);
    EXPECT_EQ(gs->m_device.Device(), nullptr);
}

// The scene a recovery must bring back: pictures, an opaque picture whose alpha bytes
// are 0, a text slot, and the four render targets of the window set-up at a back
// buffer (960 x 600) that differs from the game size (800 x 600).
class RecoveryTest : public GraphicsSystemTest {
protected:
    void Build() {
        ASSERT_EQ(gs->Init(plat::kNoWindow, 0, 960, 600, 0), 1);
        // Init has already made targets 0 and 1 at 960 x 600. Making them again at 800 x 600 gives
        // them a size that a recovery cannot get by running Init alone.
        ASSERT_EQ(gs->CreateRenderTarget(0, 800, 600, plat::GPU_FMT_A8R8G8B8), 1);
        ASSERT_EQ(gs->CreateRenderTarget(1, 800, 600, plat::GPU_FMT_A8R8G8B8), 1);
        ASSERT_EQ(gs->CreateRenderTarget(3, 960, 600, plat::GPU_FMT_X8R8G8B8), 1);
        ASSERT_EQ(gs->CreateRenderTarget(9, 960, 600, plat::GPU_FMT_A8R8G8B8), 1);
        ASSERT_EQ(gs->CreateImageSlot(3, 300, 200, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
        Pattern(gs->m_imageSlots[3], 3);
        ASSERT_EQ(gs->CreateImageSlot(4095, 64, 64, plat::GPU_FMT_X8R8G8B8, plat::GPU_POOL_MANAGED), 1);
        ASSERT_EQ(gs->m_imageSlots[4095].Fill(0x12, 0x34, 0x56, 0), 1);
        ASSERT_EQ(gs->m_textSlots[7].Setup(kWindow, "Face Seven", 20, 0, 0), 1);
        ASSERT_EQ(gs->CreateTextSlot(7, 100, 30, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
        Pattern(gs->m_textSlots[7], 7);
        // These copies are taken while the device still works; ExpectRestored compares the
        // recovered slots with them.
        image = Pixels(gs->m_imageSlots[3]);
        opaque = Pixels(gs->m_imageSlots[4095]);
        text = Pixels(gs->m_textSlots[7]);
    }
    void LoseTheDevice() {
        // One failing present is enough: EndScene(1) runs into it, returns 0 and marks the device
        // as lost.
        plat::GpuFaultInjection().presents = 1;
        ASSERT_EQ(gs->m_device.BeginScene(1), 1);
        ASSERT_EQ(gs->m_device.EndScene(1), 0);
    }
    // Returns 1 only when a recovery was completed; 0 covers a healthy device, one that is not
    // ready and a failed attempt. The size passed here is 800 x 600, yet the restored back buffer
    // must be 960 x 600, so the recovery cannot simply use these arguments for it.
    int Check() { return gs->CheckDeviceLost(kWindow, 0, 800, 600, 0); }
    void ExpectRestored() {
        ASSERT_NE(gs->m_device.Device(), nullptr);
        EXPECT_EQ(gs->m_device.Device()->BackBufferWidth(), 960u);
        EXPECT_EQ(gs->m_device.Device()->BackBufferHeight(), 600u);
        EXPECT_EQ(gs->m_imageBackup, nullptr);
        EXPECT_EQ(gs->RecoveryPending(), 0);
        // The image size must come back as 300 x 200 and not as the 512 x 256 of the texture,
        // which a plain slot copy would give.
        EXPECT_EQ(gs->m_imageSlots[3].m_imageWidth, 300u);
        EXPECT_EQ(gs->m_imageSlots[3].m_imageHeight, 200u);
        EXPECT_EQ(Pixels(gs->m_imageSlots[3]), image);
        EXPECT_EQ(Pixels(gs->m_imageSlots[4095]), opaque);
        // With alpha bytes of 0, this picture would turn invisible under normal blending if it
        // came back in a format with alpha, so the format matters as much as the pixels.
        EXPECT_EQ(gs->m_imageSlots[4095].Gpu()->Format(), plat::GPU_FMT_X8R8G8B8);
        // Slots and targets that were empty before the loss must stay empty; the same is checked
        // for target 2 below.
        EXPECT_EQ(gs->m_imageSlots[5].Gpu(), nullptr);
        EXPECT_EQ(Pixels(gs->m_textSlots[7]), text);
        EXPECT_STREQ(gs->m_textSlots[7].m_face, "Face Seven");
        EXPECT_EQ(gs->m_textSlots[7].m_size, 20u);
        EXPECT_EQ(gs->m_textSlots[7].m_window, kWindow);
        struct Target {
            int n;
            std::uint32_t w, h;
            plat::GpuFormat f;
        };
        for (Target t :
             {Target{0, 800, 600, plat::GPU_FMT_A8R8G8B8}, Target{1, 800, 600, plat::GPU_FMT_A8R8G8B8},
              Target{3, 960, 600, plat::GPU_FMT_X8R8G8B8}, Target{9, 960, 600, plat::GPU_FMT_A8R8G8B8}}) {
            ASSERT_NE(gs->m_renderTargets[t.n].Gpu(), nullptr) << t.n;
            EXPECT_EQ(gs->m_renderTargets[t.n].m_width, t.w) << t.n;
            EXPECT_EQ(gs->m_renderTargets[t.n].m_height, t.h) << t.n;
            EXPECT_EQ(gs->m_renderTargets[t.n].Gpu()->Format(), t.f) << t.n;
        }
        EXPECT_EQ(gs->m_renderTargets[2].Gpu(), nullptr);
        // Drawing works again.
        EXPECT_EQ(gs->m_device.BeginScene(1), 1);
        EXPECT_EQ(gs->DrawImageSlot(3, 0, 0, 0, 512, 256, 0, 0, 300, 200, 1, 1, 1, 0, 0, 0, 9990, 9990), 1);
        EXPECT_EQ(gs->m_device.EndScene(1), 1);
    }
    std::vector<std::uint8_t> image, opaque, text;
};

TEST_F(RecoveryTest, ADeviceNotYetReadyWaitsASecondAndTouchesNothing) {
    Build();
    // While the device reports this state it cannot be reset yet, so Check may only wait and must
    // not back up or release anything.
    plat::GpuFaultInjection().lostState = plat::GPUERR_DEVICELOST;
    LoseTheDevice();
    plat::GpuTexture* before = gs->m_imageSlots[3].Gpu();
    const std::uint32_t start = clock.NowMs();
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(clock.NowMs() - start, 1000u);
    EXPECT_EQ(gs->m_imageSlots[3].Gpu(), before);
    EXPECT_EQ(gs->m_imageBackup, nullptr);
    EXPECT_EQ(Pixels(gs->m_imageSlots[3]), image);
    // A healthy device is left alone.
    plat::GpuFaultInjection().lostState = plat::GPU_OK;
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(gs->m_imageSlots[3].Gpu(), before);
}

TEST_F(RecoveryTest, RecoveryTable) {
    struct Case {
        const char* name;
        int failedResets;
        bool creationFails;
    } cases[] = {
        {"the first reset succeeds", 0, false},
        {"two failed resets keep the first backup", 2, false},
        {"no new device after the reset: tried again later", 0, true},
        {"a failed reset, then no new device", 1, true},
    };
    plat::SetDebugQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new system, and the boxes are cleared so that the count at the
        // end belongs to this case alone.
        gs = std::make_unique<GraphicsSystem>();
        boxes.Clear();
        Build();
        LoseTheDevice();
        const SlotBackup* first = nullptr;
        for (int r = 0; r < c.failedResets; ++r) {
            plat::GpuFaultInjection().resetError = plat::GPUERR_NOTAVAILABLE;
            EXPECT_EQ(Check(), 0);
            ASSERT_NE(gs->m_imageBackup, nullptr);
            if (!first) first = gs->m_imageBackup.get();
            // The first attempt moves the pictures into the backup and empties the slots. A second
            // backup taken now would hold nothing, so later attempts must keep the first one,
            // which is checked by its address.
            EXPECT_EQ(gs->m_imageBackup.get(), first);
            EXPECT_EQ(gs->m_imageSlots[3].Gpu(), nullptr);  // released for the reset
            EXPECT_NE(gs->m_device.Device(), nullptr);
        }
        plat::GpuFaultInjection().resetError = plat::GPU_OK;
        if (c.creationFails) {
            // The reset is accepted and releases the device, then all 12 creation attempts fail.
            // The system is left with a backup but no device, and RecoveryPending reports that.
            plat::GpuFaultInjection().deviceCreations = 12;
            EXPECT_EQ(Check(), 0);
            EXPECT_EQ(gs->m_device.Device(), nullptr);
            EXPECT_EQ(gs->RecoveryPending(), 1);
            ASSERT_EQ(boxes.Records().size(), 1u);
            EXPECT_EQ(boxes.Records()[0].text, Sjis("DirectXのデバイスの作成に失敗しました。"));
            if (first) {
                EXPECT_EQ(gs->m_imageBackup.get(), first);
            }
            EXPECT_EQ(gs->DrawImageSlot(3, 0, 0, 0, 512, 256, 0, 0, 300, 200, 1, 1, 1, 0, 0, 0, 9990, 9990),
                      0);
            plat::GpuFaultInjection().deviceCreations = 0;
            // The next attempt waits a second after the failed one.
            clock.Advance(999);
            // 999 ms is one short of the wait, so nothing may be tried yet. This early call must
            // not start the wait again either, since 1 ms more has to be enough.
            EXPECT_EQ(Check(), 0);
            EXPECT_EQ(gs->m_device.Device(), nullptr);
            clock.Advance(1);
        }
        EXPECT_EQ(Check(), 1);
        ExpectRestored();
        // A failed creation shows its box once; the early call and the successful retry must add
        // none.
        EXPECT_EQ(boxes.Records().size(), c.creationFails ? 1u : 0u);
    }
}

// The Engine builds its device and targets in the window set-up, keeps the slots
// across a screen-mode rebuild, retries a waiting recovery in its frame and releases
// the device at shutdown.
TEST_F(GraphicsSystemTest, EngineWindowSetUp) {
    auto engine = std::make_unique<Engine>();
    // The engine is reached through a global pointer, which has to be set before the window is
    // created and cleared at the end, before the local owner destroys the engine.
    SetTheEngine(engine.get());
    std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "graphics");
    GraphicsSystem& g = engine->m_graphics;
    ASSERT_EQ(engine->CreateMainWindow(0, 1, 0), 1u);
    ASSERT_NE(g.m_device.Device(), nullptr);
    EXPECT_EQ(g.m_device.Device()->BackBufferWidth(), 800u);
    // Targets 0 and 1 keep the game size of 800 x 600 in each mode, while 3 and 9 follow the back
    // buffer, whose size is passed in.
    auto expectTargets = [&](std::uint32_t bw, std::uint32_t bh) {
        EXPECT_EQ(g.m_renderTargets[0].m_width, 800u);
        EXPECT_EQ(g.m_renderTargets[1].m_height, 600u);
        EXPECT_EQ(g.m_renderTargets[3].m_width, bw);
        EXPECT_EQ(g.m_renderTargets[3].m_height, bh);
        EXPECT_EQ(g.m_renderTargets[3].Gpu()->Format(), plat::GPU_FMT_X8R8G8B8);
        EXPECT_EQ(g.m_renderTargets[9].m_width, bw);
        EXPECT_EQ(g.m_renderTargets[9].Gpu()->Format(), plat::GPU_FMT_A8R8G8B8);
        EXPECT_EQ(g.m_renderTargets[2].Gpu(), nullptr);
    };
    expectTargets(800, 600);
    ASSERT_EQ(g.CreateImageSlot(5, 40, 30, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    Pattern(g.m_imageSlots[5], 5);
    const std::vector<std::uint8_t> pixels = Pixels(g.m_imageSlots[5]);

    // The same mode without force changes nothing; force rebuilds with the slots kept.
    plat::GpuDevice* first = g.m_device.Device();
    // A return of 0 means that nothing was rebuilt, so the device pointer must be the same. After
    // a forced rebuild only the contents are compared, because the device may be a new one.
    EXPECT_EQ(engine->CreateMainWindow(0, 0, 0), 0u);
    EXPECT_EQ(g.m_device.Device(), first);
    ASSERT_EQ(engine->CreateMainWindow(0, 0, 1), 1u);
    EXPECT_EQ(Pixels(g.m_imageSlots[5]), pixels);
    EXPECT_EQ(g.m_imageBackup, nullptr);
    // The wide layout rebuilds at its base size.
    ASSERT_EQ(engine->ChangeScreenMode(1, 0), 1u);
    EXPECT_EQ(g.m_device.Device()->BackBufferWidth(), 960u);
    EXPECT_EQ(g.m_device.Device()->BackBufferHeight(), 540u);
    expectTargets(960, 540);
    EXPECT_EQ(Pixels(g.m_imageSlots[5]), pixels);

    // A recovery waiting for its device is finished by the next frame.
    g.BackupSlots();
    g.Release(0);
    ASSERT_EQ(g.RecoveryPending(), 1);
    engine->m_frameTimer.Start(30);
    // The clock moves past one frame interval, 1000 / 30 = 33.3 ms, so that the next call to Frame
    // has a frame due.
    clock.Advance(34);
    EXPECT_EQ(engine->Frame(), 1u);
    ASSERT_NE(g.m_device.Device(), nullptr);
    EXPECT_EQ(g.m_device.Device()->BackBufferWidth(), 960u);
    EXPECT_EQ(Pixels(g.m_imageSlots[5]), pixels);
    expectTargets(960, 540);

    EXPECT_EQ(engine->Shutdown(), 1u);
    EXPECT_EQ(g.m_device.Device(), nullptr);
    SetTheEngine(nullptr);
}

}  // namespace
