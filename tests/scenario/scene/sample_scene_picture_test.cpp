// What the sample game puts on screen, frame by frame, read back and held against
// references: the garden fading in, its first page, every frame of the click-wait icon,
// a picture batch under way and the greenhouse opening through its rule mask of rings;
// and the names the first start's dialog takes, on the pages that follow. The game folder
// is the one the build assembles from demo/; the clock is the test's, so every frame
// falls at the same time in each run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "platform/dialog.h"
#include "platform/gpu.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/game_screen.h"
#include "scenario/script/script_interpreter.h"
#include "tests/common/reference_image.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

using testing_support::Sjis;
using testing_support::Utf8;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::string Reference(const std::string& name) {
    return std::string(BELMORAN_SOURCE_DIR) + "/tests/scenario/scene/reference/" + name;
}

struct Rect {
    int x, y, w, h;
};

// The fountain movie on the layer runs on its own thread: its rectangle is left out.
constexpr Rect kFountainMovie{256, 304, 288, 72};

class SampleScenePicture : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        // The references are of a first start.
        StartSampleGame();
    }
    void TearDown() override {
        ScriptRunFixture::TearDown();
        SetTheEngine(nullptr);
        plat::SetDialogs(nullptr);
    }

    // Frames until the opening movie plays, then a click skips it.
    void SkipOpening() {
        for (int i = 0; i < 50 && engine->m_uiSubMode != UI_SUBMODE_MOVIE; ++i) Frame();
        ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MOVIE);
        Frame();
        Click();
    }

    // Frames until the first page is wholly uncovered.
    bool ReachFirstPage() {
        for (int i = 0;
             i < 100 && !(engine->m_uiSubMode == UI_SUBMODE_MESSAGE && engine->m_textBox.PageComplete()); ++i)
            Frame();
        return PageText() == Sjis("　ベルモランの庭へようこそ。") && engine->m_textBox.PageComplete();
    }

    std::string Speaker() const { return engine->m_textBox.m_page.m_name; }

    // Press in one frame, release in the next: the frames fall where the references had them.
    void Click() {
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
        Frame();
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
        Frame();
    }

    // Clicks (a page not yet uncovered is completed first) until another page shows.
    bool NextPage() {
        const std::string before = PageText();
        for (int i = 0; i < 30; ++i) {
            for (int k = 0; k < 4; ++k) Frame();
            Click();
            if (PageText() != before && engine->m_uiSubMode == UI_SUBMODE_MESSAGE) return true;
        }
        return false;
    }

    // The back buffer, rows top-down, blue, green, red; the rectangle blanked.
    std::vector<std::uint8_t> Screen(Rect blank = {0, 0, 0, 0}) {
        std::vector<std::uint8_t> bgr(static_cast<std::size_t>(kWidth) * kHeight * 3);
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(bgr.data(), 0, 0, kWidth, kHeight), 1);
        for (int y = blank.y; y < blank.y + blank.h; ++y)
            for (int x = blank.x; x < blank.x + blank.w; ++x)
                for (int c = 0; c < 3; ++c) bgr[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c] = 0;
        return bgr;
    }

    // The whole picture at a quarter of its size, each pixel the mean of a 4 x 4 block:
    // small enough to keep, and still off where anything is missing or misplaced.
    std::string CompareWhole(const std::string& name, Rect blank = {0, 0, 0, 0}) {
        const std::vector<std::uint8_t> full = Screen(blank);
        const int w = kWidth / 4, h = kHeight / 4;
        std::vector<std::uint8_t> small(static_cast<std::size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 4; ++dy)
                        for (int dx = 0; dx < 4; ++dx)
                            sum += full[(static_cast<std::size_t>(y * 4 + dy) * kWidth + x * 4 + dx) * 3 + c];
                    small[(static_cast<std::size_t>(y) * w + x) * 3 + c] =
                        static_cast<std::uint8_t>(sum / 16);
                }
        return testing_support::CompareWithReference(Reference(name), w, h, small, 3);
    }

    static std::vector<std::uint8_t> CropOf(const std::vector<std::uint8_t>& full, Rect r) {
        std::vector<std::uint8_t> part;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                for (int c = 0; c < 3; ++c)
                    part.push_back(full[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c]);
        return part;
    }
    std::vector<std::uint8_t> Crop(Rect r) { return CropOf(Screen(), r); }

    // A rectangle at full size.
    std::string CompareRect(const std::string& name, Rect r) {
        return testing_support::CompareWithReference(Reference(name), r.w, r.h, Crop(r), 3);
    }
};

TEST_F(SampleScenePicture, FramesMatchTheirReferences) {
    // The opening movie: a click skips it.
    for (int i = 0; i < 50 && engine->m_uiSubMode != UI_SUBMODE_MOVIE; ++i) Frame();
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MOVIE);
    Frame();
    Click();

    // The garden fades in over 500 ms: the frame 240 ms into the fade.
    for (int i = 0; i < 20 && !engine->m_transition.m_running; ++i) Frame();
    ASSERT_TRUE(engine->m_transition.m_running);
    for (int i = 0; i < 6; ++i) Frame();
    ASSERT_TRUE(engine->m_transition.m_running);
    EXPECT_EQ(CompareWhole("garden_fading_in.ppm"), "");

    // The first page, wholly uncovered.
    for (int i = 0;
         i < 100 && !(engine->m_uiSubMode == UI_SUBMODE_MESSAGE && engine->m_textBox.PageComplete()); ++i)
        Frame();
    ASSERT_EQ(PageText(), Sjis("　ベルモランの庭へようこそ。"));
    ASSERT_TRUE(engine->m_textBox.PageComplete());
    Frame();
    EXPECT_EQ(CompareWhole("first_page.ppm"), "");

    // The click-wait icon at the right end of the text, clear of the buttons below it,
    // steps through its four frames, each unlike the one before.
    const Rect icon{740, 530, 32, 32};
    std::vector<std::uint8_t> previous;
    for (int i = 0; i < 4; ++i) {
        Frame(150);
        EXPECT_EQ(CompareRect("click_wait_" + std::to_string(i) + ".ppm", icon), "") << "frame " << i;
        const std::vector<std::uint8_t> now = Crop(icon);
        EXPECT_NE(now, previous) << "frame " << i;
        previous = now;
    }

    // Through the gate and into the meeting: Aoi walks in with her first line, in one
    // picture batch; the frame 400 ms into her 800 ms walk.
    ASSERT_TRUE(NextPage());
    ASSERT_TRUE(NextPage());
    ASSERT_TRUE(NextPage());
    ASSERT_TRUE(NextPage());
    ASSERT_EQ(PageText(), Sjis("「いらっしゃい。この庭を見に来たの？」"));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(CompareWhole("picture_batch.ppm", kFountainMovie), "");
}

// The game on a window that takes rectangles (its pixels kept in memory, as the X server
// keeps them): what the window shows is read back, not the back buffer.
class SampleSceneOnTheWindow : public SampleScenePicture {
protected:
    void SetUp() override {
        plat::GpuFaultInjection() = plat::GpuFaults{};
        plat::GpuFaultInjection().windowInMemory = true;
        SampleScenePicture::SetUp();
    }
    void TearDown() override {
        SampleScenePicture::TearDown();
        plat::GpuFaultInjection() = plat::GpuFaults{};
    }

    // The window, rows top-down, blue, green, red.
    std::vector<std::uint8_t> Shown() {
        std::vector<std::uint8_t> pixels;
        std::uint32_t pitch = 0;
        EXPECT_TRUE(plat::ReadShownWindow(engine->m_graphics.m_device.Device(), &pixels, &pitch));
        EXPECT_EQ(pitch, static_cast<std::uint32_t>(kWidth) * 4);
        std::vector<std::uint8_t> bgr;
        bgr.reserve(static_cast<std::size_t>(kWidth) * kHeight * 3);
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            bgr.insert(bgr.end(), &pixels[i], &pixels[i + 3]);
        return bgr;
    }

    // Where two pictures differ: the count of pixels and the first of them.
    static std::string Apart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        if (a.size() != b.size()) return "sizes differ";
        std::size_t n = 0, first = 0;
        for (std::size_t i = 0; i < a.size(); i += 3)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
                if (!n) first = i / 3;
                ++n;
            }
        if (!n) return "";
        return std::to_string(n) + " pixels, the first at " + std::to_string(first % kWidth) + ", " +
               std::to_string(first / kWidth);
    }

    // One step of the click-wait icon; what the window shows then.
    std::vector<std::uint8_t> IconStep() {
        Frame(150);
        return Shown();
    }

    // Paints a rectangle of an image slot's picture opaque red.
    void TextureSlotRed(int slot, int x, int y, int w, int h) {
        Texture& t = engine->m_graphics.m_imageSlots[slot];
        LockedRect r;
        ASSERT_EQ(t.Lock(&r), 1);
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) {
                std::uint8_t* p = r.bits + row * r.pitch + col * 4;
                p[0] = 0;
                p[1] = 0;
                p[2] = 255;
                p[3] = 255;
            }
        ASSERT_EQ(t.Unlock(), 1);
    }

    int Run() const { return plat::GpuFaultInjection().framesRun; }
    int FromKept() const { return plat::GpuFaultInjection().framesFromKept; }
};

// While the first page waits, the icon's four frames come back every 600 ms over a page
// that does not change: once each has been drawn, the window gets it from the rectangle
// kept of it, without drawing, and shows what drawing it shows, pixel for pixel. A
// change to a picture under the icon shows at once, and the frames kept before it are
// not shown again.
TEST_F(SampleSceneOnTheWindow, IconFramesFromKeptRectanglesShowWhatDrawingThemShows) {
    // Drawn every time, up to the page and through the icon's frames: the window shows the
    // back buffer and the references of the icon's frames.
    plat::GpuFaultInjection().keepNoRectangles = true;
    SkipOpening();
    ASSERT_TRUE(ReachFirstPage());
    Frame();
    const Rect icon{740, 530, 32, 32};
    std::vector<std::uint8_t> drawn[4];
    for (int i = 0; i < 4; ++i) {
        drawn[i] = IconStep();
        EXPECT_EQ(Apart(drawn[i], Screen()), "") << "frame " << i;
        EXPECT_EQ(testing_support::CompareWithReference(Reference("click_wait_" + std::to_string(i) + ".ppm"),
                                                        icon.w, icon.h, CropOf(drawn[i], icon), 3),
                  "")
            << "frame " << i;
    }
    plat::GpuFaultInjection().keepNoRectangles = false;
    // Drawn once more to be kept, then shown from what was kept.
    for (int cycle = 0; cycle < 3; ++cycle) {
        const int run = Run(), kept = FromKept();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Apart(IconStep(), drawn[i]), "") << "cycle " << cycle << ", frame " << i;
        EXPECT_EQ(Run() - run, cycle == 0 ? 4 : 0) << "cycle " << cycle;
        EXPECT_EQ(FromKept() - kept, cycle == 0 ? 0 : 4) << "cycle " << cycle;
    }
    // The back buffer, which is not drawn meanwhile, is brought up to the window for a read.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Apart(IconStep(), drawn[i]), "") << "frame " << i;
        EXPECT_EQ(Apart(Screen(), drawn[i]), "") << "frame " << i;
    }

    // The window's frame under the icon turns red: the next frame of the icon is drawn and
    // shows it, and so do the frames after it, which nothing kept holds yet.
    TextureSlotRed(WINDOW_FRAME_SLOT, 700, 100, 60, 40);
    const Rect around{725, 525, 70, 40};
    std::vector<std::uint8_t> red[4];
    for (int i = 0; i < 4; ++i) {
        const int run = Run();
        red[i] = IconStep();
        EXPECT_EQ(Run() - run, 1) << "frame " << i;
        EXPECT_EQ(Apart(red[i], Screen()), "") << "frame " << i;
        EXPECT_NE(CropOf(red[i], around), CropOf(drawn[i], around)) << "frame " << i;
    }
    // Once the new frames are kept, they come from there, as they were drawn.
    for (int cycle = 0; cycle < 2; ++cycle) {
        const int run = Run();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Apart(IconStep(), red[i]), "") << "cycle " << cycle << ", frame " << i;
        if (cycle == 1) {
            EXPECT_EQ(Run() - run, 0);
        }
    }
}

// The first start asks for the protagonist's family and given name: his lines go under
// the given name, he tells both, and Aoi keeps her own name.
TEST_F(SampleScenePicture, TheNamesOfTheDialogAreTheProtagonists) {
    plat::MemoryDialogs dialogs;
    plat::SetDialogs(&dialogs);
    SetTheEngine(engine.get());
    dialogs.QueueScript([](plat::MemoryDialogs& host, plat::DialogHandle h) {
        EXPECT_EQ(host.DialogId(h), 104) << "family and given name";
        EXPECT_EQ(host.GetText(h, 1002), Sjis("春野"));
        EXPECT_EQ(host.GetText(h, 1003), Sjis("ユウ"));
        host.Type(h, 1002, Sjis("森野").c_str());
        host.Type(h, 1003, Sjis("ハル").c_str());
        host.Press(h, 1000);
    });
    SkipOpening();
    ASSERT_TRUE(ReachFirstPage());
    EXPECT_EQ(dialogs.Opened().size(), 1u);
    ASSERT_TRUE(NextPage());
    ASSERT_TRUE(NextPage());
    EXPECT_EQ(Speaker(), Sjis("ハル"));
    EXPECT_EQ(PageText().rfind(Sjis("「ここが噂の庭か"), 0), 0u) << Utf8(PageText());
    ASSERT_TRUE(NextPage());
    ASSERT_TRUE(NextPage());
    EXPECT_EQ(Speaker(), Sjis("アオイ"));
    EXPECT_EQ(PageText(), Sjis("「いらっしゃい。この庭を見に来たの？」"));
    ASSERT_TRUE(NextPage());
    EXPECT_EQ(Speaker(), Sjis("ハル"));
    EXPECT_EQ(PageText(), Sjis("「ああ。森野ハルっていうんだ。案内してもらえるかな。」"));
    ASSERT_TRUE(NextPage());
    ASSERT_TRUE(NextPage());
    EXPECT_EQ(Speaker(), Sjis("アオイ"));
    EXPECT_EQ(PageText(), Sjis("「わたしはアオイ。よろしくね、森野くん。」"));
}

// The greenhouse opens through the rule mask of rings round the fountain: each ring's
// edge sweeps outwards, opaque inside it, untouched outside, with a soft band between.
TEST_F(SampleScenePicture, TheGreenhouseOpensThroughRings) {
    SkipOpening();
    ASSERT_TRUE(ReachFirstPage());
    ScreenTransition& t = engine->m_transition;
    const auto masking = [&t] { return t.m_running && t.m_phase == TRANSITION_PHASE_MASK; };
    for (int i = 0; i < 60 && !masking(); ++i) {
        for (int k = 0; k < 4 && !masking(); ++k) Frame();
        if (!masking()) Click();
    }
    ASSERT_TRUE(masking());
    // 6 ms between the levels' starts and 200 ms for each to fade in.
    const TransitionMask& m = t.m_mask;
    ASSERT_EQ(m.m_speed, 6);
    ASSERT_EQ(m.m_rampTime, 200u);
    ASSERT_EQ(m.m_totalTime, 6u * static_cast<std::uint32_t>(m.m_levelCount) + 200u);
    for (int i = 0; i < 60 && m.m_elapsed < 700; ++i) Frame();
    ASSERT_TRUE(masking());
    ASSERT_GE(m.m_elapsed, 700u);
    ASSERT_LT(m.m_elapsed, 740u);

    // Along a line from the fountain to the right edge: every ring is open at its inner
    // edge and shut at its outer one, and few pixels are on their way.
    const std::uint8_t* out = m.m_output.data();
    int open = 0, shut = 0, between = 0, edges = 0;
    std::uint8_t last = 255;
    for (int x = 400; x < 800; ++x) {
        const std::uint8_t a = out[340 * kWidth + x];
        (a == 255 ? open : a == 0 ? shut : between) += 1;
        if (last == 0 && a == 255) ++edges;
        last = a;
    }
    EXPECT_GT(open, 100);
    EXPECT_GT(shut, 100);
    EXPECT_LT(between, 100) << "not a cross-fade";
    EXPECT_GE(edges, 4) << "one edge per ring";
    EXPECT_EQ(CompareWhole("ring_mask_wipe.ppm", kFountainMovie), "");
}

// Skip mode, switched on with the window's SKIP button and skipping all text, runs the
// scene back from the greenhouse to the choices and stops there: the choices are not
// skipped past, and the button shows its released picture again, as it did before.
TEST_F(SampleScenePicture, SkipModeStopsAtTheChoicesAndReleasesItsButton) {
    SkipOpening();
    ASSERT_TRUE(ReachFirstPage());
    Frames(4);
    const Rect skipButton{322, 432, 62, 22};
    const std::vector<std::uint8_t> released = Crop(skipButton);
    Engine& e = *engine;
    e.m_vars.m_sys[40] = 1;  // skip what was never read too
    g_input.mouseX = skipButton.x + 20;
    g_input.mouseY = skipButton.y + 10;
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
    Frame();
    ASSERT_EQ(e.m_textBox.m_skipMode, 1u);
    // From the way back out of the greenhouse.
    ASSERT_EQ(ScriptInterpreter::LoadScript(e, "garden"), 1u);
    ASSERT_EQ(e.m_script.JumpToLabel("after"), 1u);
    g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
    g_input.mouseX = 400;
    g_input.mouseY = 200;
    for (int i = 0; i < 400 && e.m_uiSubMode != UI_SUBMODE_CHOICE; ++i) Frame();
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_CHOICE);
    Frames(10);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_CHOICE) << "the choices wait";
    EXPECT_EQ(e.m_textBox.m_skipMode, 0u);
    for (std::int32_t i = 0; i < e.m_buttonList.InUse(); ++i) {
        const Button& b = e.m_buttonList.m_buttons[i];
        if (b.m_id == BUTTON_ID_SKIP) {
            EXPECT_EQ(b.m_checked, 0u) << "button " << i;
        }
    }
    EXPECT_TRUE(Crop(skipButton) == released) << "the SKIP button's released picture";
}

}  // namespace
