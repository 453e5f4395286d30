// What the sample game puts on screen, frame by frame, read back and held against
// references: the garden fading in, its first page, every frame of the click-wait icon
// and a picture batch under way. The game folder is the one the build assembles from
// demo/; the clock is the test's, so every frame falls at the same time in each run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/game_screen.h"
#include "tests/common/reference_image.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

using testing_support::Sjis;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::string Reference(const std::string& name) {
    return std::string(BELMORAN_SOURCE_DIR) + "/tests/scenario/scene/reference/" + name;
}

struct Rect {
    int x, y, w, h;
};

class SampleScenePicture : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        // What a play of the built game leaves (settings, saves, photos) stays behind: the
        // references are of a first start.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(BELMORAN_BINARY_DIR) + "/demo/game")) {
            const std::string name = entry.path().filename().string();
            if (name == "save" || name == "photo") continue;
            std::filesystem::copy(entry.path(), std::filesystem::path(temp->Path()) / name,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        engine = std::make_unique<Engine>();
        ASSERT_EQ(engine->Init(0), 1u);
    }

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

    std::vector<std::uint8_t> Crop(Rect r) {
        const std::vector<std::uint8_t> full = Screen();
        std::vector<std::uint8_t> part;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                for (int c = 0; c < 3; ++c)
                    part.push_back(full[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c]);
        return part;
    }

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

    // The click-wait icon at the foot of the window steps through its four frames, each
    // unlike the one before.
    const Rect icon{732, 552, 32, 32};
    std::vector<std::uint8_t> previous;
    for (int i = 0; i < 4; ++i) {
        Frame(150);
        EXPECT_EQ(CompareRect("click_wait_" + std::to_string(i) + ".ppm", icon), "") << "frame " << i;
        const std::vector<std::uint8_t> now = Crop(icon);
        EXPECT_NE(now, previous) << "frame " << i;
        previous = now;
    }

    // Through the gate and into the meeting: Aoi walks in with her first line, in one
    // picture batch; the frame 400 ms into her 800 ms walk. The fountain movie on the
    // layer runs on its own thread, so its rectangle is left out.
    ASSERT_TRUE(NextPage());
    ASSERT_TRUE(NextPage());
    ASSERT_TRUE(NextPage());
    ASSERT_TRUE(NextPage());
    ASSERT_EQ(PageText(), Sjis("「いらっしゃい。この庭を見に来たの？」"));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(CompareWhole("picture_batch.ppm", Rect{300, 260, 200, 160}), "");
}

}  // namespace
