/*
 * Feeds hand-made window messages and a simulated keyboard to the input code and checks the state
 * that each update leaves behind. Messages go through the handler table or straight to the static
 * handlers, which record into the global g_input. Update then turns the record into button and key
 * states, while Latch turns positions and wheel turns into per-frame values. Buttons and keys
 * share one code: 0 up, 1 just pressed, 2 held, 3 just released. The last test drives the same
 * handlers through Engine::Frame to see which input makes a frame due.
 */
#include "engine/input/input.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/shell/message_handler_table.h"
#include "platform/messages.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

// Must differ from plat::kNoWindow, because the capture test tells the two apart.
constexpr plat::WindowHandle kWindow = 7;

// Packs x into the low word and y into the high word, as mouse messages carry them. The masks keep
// a negative x from spilling into y: -3 becomes 0xFFFD.
plat::LParam Point(int x, int y) { return static_cast<plat::LParam>((y & 0xFFFF) << 16 | (x & 0xFFFF)); }
// The wheel distance travels in the high word, so -120 is sent as 0xFF88 there.
plat::WParam Wheel(int delta) { return static_cast<plat::WParam>((delta & 0xFFFF) << 16); }

class InputTest : public testing_support::PlatformFixture {
protected:
    // The client size and the mapping are not held by the Input object, so they are set again for
    // each test. A scale of 1 lets pixel distances through unchanged.
    void SetUp() override {
        PlatformFixture::SetUp();
        input = std::make_unique<Input>();
        Input::SetClientSize(800, 600);
        g_mouseMapping.scaleX = g_mouseMapping.scaleY = 1.0f;
    }
    // Dispatches through the handler table, as the main loop does.
    void Send(std::uint32_t message, plat::WParam w = 0, plat::LParam l = Point(10, 10)) {
        MessageHandler h = FindMessageHandler(message);
        // A fatal assertion returns from Send only, and the calling test runs on. Handlers must be
        // registered before the first Send, or the lookup finds nothing.
        ASSERT_NE(h, nullptr) << message;
        h(kWindow, w, l);
    }
    std::unique_ptr<Input> input;
};

// One step: messages that arrive, then one update; the state that update leaves.
struct Step {
    std::vector<std::uint32_t> messages;
    std::uint8_t state;
};

// Each case lists the state expected after every update. Several messages in one step check that a
// quick tap is spread over two updates, 1 and then 3, rather than lost.
TEST_F(InputTest, ButtonStatesOverEventSequences) {
    ASSERT_EQ(Input::RegisterMouseHandlers(), 1);
    struct Case {
        const char* label;
        MouseButtonId button;
        std::vector<Step> steps;
    } cases[] = {
        {"click seen before release",
         MOUSE_LEFT,
         {{{WM_LBUTTONDOWN}, 1}, {{}, 2}, {{}, 2}, {{WM_LBUTTONUP}, 3}, {{}, 0}, {{}, 0}}},
        // A tap keeps its order: pressed in the update that sees it, released in the next.
        {"down and up before one update",
         MOUSE_LEFT,
         {{{WM_LBUTTONDOWN, WM_LBUTTONUP}, 1}, {{}, 3}, {{}, 0}}},
        {"right tap", MOUSE_RIGHT, {{{WM_RBUTTONDOWN, WM_RBUTTONUP}, 1}, {{}, 3}, {{}, 0}}},
        {"middle tap", MOUSE_MIDDLE, {{{WM_MBUTTONDOWN, WM_MBUTTONUP}, 1}, {{}, 3}, {{}, 0}}},
        {"tap while held from before",
         MOUSE_LEFT,
         {{{WM_LBUTTONDOWN}, 1}, {{WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}, 1}, {{}, 3}, {{}, 0}}},
        {"down, up, down before one update",
         MOUSE_LEFT,
         {{{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}, 1}, {{}, 2}, {{WM_LBUTTONUP}, 3}, {{}, 0}}},
        {"second press while released",
         MOUSE_LEFT,
         {{{WM_LBUTTONDOWN}, 1}, {{WM_LBUTTONUP}, 3}, {{WM_LBUTTONDOWN}, 1}, {{WM_LBUTTONUP}, 3}, {{}, 0}}},
        {"right button", MOUSE_RIGHT, {{{WM_RBUTTONDOWN}, 1}, {{WM_RBUTTONUP}, 3}, {{}, 0}}},
        {"middle button", MOUSE_MIDDLE, {{{WM_MBUTTONDOWN}, 1}, {{}, 2}, {{WM_MBUTTONUP}, 3}, {{}, 0}}},
    };
    for (const Case& c : cases) {
        input = std::make_unique<Input>();
        Input::SetClientSize(800, 600);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            for (std::uint32_t m : c.steps[i].messages) Send(m);
            // Update must return 1 exactly when the state changes, so the old state is read first.
            // In "tap while held from before" the second step goes from 1 to 1, and the expected
            // result is 0 although messages arrived.
            const std::uint8_t before = g_input.buttons[c.button].state;
            const std::uint32_t changed = input->Update(1);
            EXPECT_EQ(g_input.buttons[c.button].state, c.steps[i].state) << c.label << " step " << i;
            EXPECT_EQ(changed, before != c.steps[i].state ? 1u : 0u) << c.label << " step " << i;
        }
    }
}

// Keys are polled instead of arriving as messages. An inactive window counts as a release: a held
// key goes to 3 or 0, and starts again at 1 if it is still down when the window becomes active.
TEST_F(InputTest, KeyStatesFollowTheKeyboard) {
    enum Key { kUp, kDown, kTap };  // kTap: down and up again before the update
    struct Case {
        const char* label;
        std::uint32_t key;
        std::vector<std::pair<Key, std::uint32_t>> steps;  // (key, window active)
        // Runs parallel to steps: states[i] is expected after steps[i], so both lists need the
        // same length.
        std::vector<std::uint8_t> states;
    } cases[] = {
        {"held", VK_RETURN, {{kDown, 1}, {kDown, 1}, {kDown, 1}, {kUp, 1}}, {1, 2, 2, 0}},
        {"tapped", VK_RETURN, {{kDown, 1}, {kUp, 1}, {kUp, 1}}, {1, 3, 0}},
        {"inactive window after a press", VK_RETURN, {{kDown, 1}, {kDown, 0}, {kDown, 0}}, {1, 3, 0}},
        {"inactive window while held",
         VK_RETURN,
         {{kDown, 1}, {kDown, 1}, {kDown, 0}, {kDown, 1}},
         {1, 2, 0, 1}},
        {"short Return between two updates", VK_RETURN, {{kTap, 1}, {kUp, 1}, {kUp, 1}}, {1, 3, 0}},
        {"short Space between two updates", VK_SPACE, {{kTap, 1}, {kUp, 1}}, {1, 3}},
        {"short Ctrl between two updates", VK_CONTROL, {{kTap, 1}, {kUp, 1}, {kUp, 1}}, {1, 3, 0}},
        {"tap while inactive", VK_RETURN, {{kTap, 0}, {kUp, 1}}, {0, 0}},
    };
    for (const Case& c : cases) {
        input = std::make_unique<Input>();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            windows.SetKeyDown(static_cast<int>(c.key), c.steps[i].first != kUp);
            // A tap is already up when Update runs, so only the press noted in between can yield
            // the expected 1.
            if (c.steps[i].first == kTap) windows.SetKeyDown(static_cast<int>(c.key), false);
            input->Update(c.steps[i].second);
            EXPECT_EQ(input->m_keys[c.key], c.states[i]) << c.label << " step " << i;
        }
        // The simulated keyboard outlives the Input of this case, so the key is let go before the
        // next one starts.
        windows.SetKeyDown(static_cast<int>(c.key), false);
    }
    // While inactive the snapshot reads all keys up.
    windows.SetKeyDown(VK_SPACE, true);
    input->Update(0);
    EXPECT_EQ(g_input.keyboard[VK_SPACE], 0);
    input->Update(1);
    EXPECT_EQ(g_input.keyboard[VK_SPACE], 0x80);
}

// No button message is sent here. The press has to come from the polled key state, and only once
// the window is active; after that it ages to held like a normal press.
TEST_F(InputTest, LeftPressThatBeganOutsideTheWindowIsSynthesised) {
    windows.SetKeyDown(VK_LBUTTON, true);
    input->Update(0);
    EXPECT_EQ(g_input.buttons[MOUSE_LEFT].state, 0);
    input->Update(1);
    EXPECT_EQ(g_input.buttons[MOUSE_LEFT].state, 1);
    EXPECT_EQ(g_input.buttons[MOUSE_LEFT].event, BUTTON_EVENT_DOWN);
    input->Update(1);
    EXPECT_EQ(g_input.buttons[MOUSE_LEFT].state, 2);
}

// One event stays pending through the first update and is cleared by the second. The third update
// checks that the value rests at 0.
TEST_F(InputTest, MouseEventKeepsFramesDueForTwoUpdates) {
    Input::OnLButtonDown(kWindow, 0, Point(5, 5));
    EXPECT_EQ(g_input.mouseEventPending, 1u);
    input->Update(1);
    EXPECT_EQ(g_input.mouseEventPending, 1u);
    input->Update(1);
    EXPECT_EQ(g_input.mouseEventPending, 0u);
    input->Update(1);
    EXPECT_EQ(g_input.mouseEventPending, 0u);
}

// Against the 800 by 600 client size, the edges 800 and 600 count as inside but 0 does not. The
// press itself is recorded in either case.
TEST_F(InputTest, CaptureOnlyForPressesInsideTheClientBounds) {
    struct Case {
        int x, y;
        bool capture;
    } cases[] = {{0, 5, false},   {1, 1, true},  {800, 600, true},
                 {801, 5, false}, {5, 0, false}, {5, 601, false}};
    for (const Case& c : cases) {
        // Drops the capture of the case before, which would otherwise hide a press that takes
        // none.
        windows.ReleaseCapture();
        Input::OnRButtonDown(kWindow, 0, Point(c.x, c.y));
        EXPECT_EQ(windows.Capture(), c.capture ? kWindow : plat::kNoWindow) << c.x << "," << c.y;
        EXPECT_EQ(g_input.buttons[MOUSE_RIGHT].event, BUTTON_EVENT_DOWN);
    }
    Input::OnRButtonUp(kWindow, 0, Point(1, 1));
    EXPECT_EQ(windows.Capture(), plat::kNoWindow);
}

TEST_F(InputTest, MouseMappingMovementAndWheel) {
    EXPECT_EQ(g_input.mouseX, -1);
    EXPECT_EQ(g_input.mouseY, -1);
    input->Latch();
    EXPECT_EQ(input->m_deltaX, 0);
    EXPECT_EQ(input->m_deltaY, 0);

    g_mouseMapping.offsetX = -10;
    g_mouseMapping.offsetY = -20;
    g_mouseMapping.scaleX = g_mouseMapping.scaleY = 0.5f;
    Input::OnMouseMove(kWindow, 0, Point(110, 220));
    // The offset is added before scaling: (110 - 10) * 0.5 = 50 and (220 - 20) * 0.5 = 100.
    EXPECT_EQ(g_input.mouseX, 50);
    EXPECT_EQ(g_input.mouseY, 100);
    EXPECT_EQ(g_input.mouseInside, 1u);
    input->Latch();  // the first latch with a position still reports no movement
    EXPECT_EQ(input->m_deltaX, 0);
    Input::OnMouseMove(kWindow, 0, Point(130, 200));
    input->Latch();
    // Movement is measured in mapped units. The new position is (60, 90), against (50, 100) at the
    // last latch.
    EXPECT_EQ(input->m_deltaX, 10);
    EXPECT_EQ(input->m_deltaY, -10);
    // Client coordinates are taken unsigned: a point left of the client area wraps as a
    // 16-bit value.
    g_mouseMapping.offsetX = 0;
    g_mouseMapping.scaleX = 1.0f;
    Input::OnMouseMove(kWindow, 0, Point(-3, 0));
    EXPECT_EQ(g_input.mouseX, -3);
    Input::OnNcMouseMove(kWindow, 0, 0);
    EXPECT_EQ(g_input.mouseInside, 0u);

    // Two turns in one frame are one step; the value lasts exactly one frame.
    Input::OnMouseWheel(kWindow, Wheel(120), 0);
    Input::OnMouseWheel(kWindow, Wheel(240), 0);
    input->Latch();
    EXPECT_EQ(g_input.wheel, 1);
    // IsWheel takes 0 for a positive turn and 1 for a negative one.
    EXPECT_EQ(Input::IsWheel(0), 1u);
    EXPECT_EQ(Input::IsWheel(1), 0u);
    input->Latch();
    EXPECT_EQ(g_input.wheel, 0);
    EXPECT_EQ(Input::IsWheel(0), 0u);
    Input::OnMouseWheel(kWindow, Wheel(-120), 0);
    input->Latch();
    EXPECT_EQ(Input::IsWheel(1), 1u);
}

class EngineFrameInputTest : public testing_support::GameFolderFixture {};

// The clock stands still for the first four frames, so the two due frames after the press come
// from the mouse event alone.
TEST_F(EngineFrameInputTest, MouseEventsMakeFramesDue) {
    auto engine = std::make_unique<Engine>();
    ASSERT_EQ(Input::RegisterMouseHandlers(), 1);
    engine->m_frameTimer.Start(30);
    EXPECT_EQ(engine->Frame(), 0u);
    Input::OnLButtonDown(kWindow, 0, Point(5, 5));
    EXPECT_EQ(engine->Frame(), 1u);  // the press changes the state
    EXPECT_EQ(engine->Frame(), 1u);  // held: 1 -> 2
    EXPECT_EQ(engine->Frame(), 0u);
    // Both messages are sent before the clock moves, so the single timed frame has to pick up the
    // wheel turn and the new position together.
    Input::OnMouseWheel(kWindow, Wheel(120), 0);
    Input::OnMouseMove(kWindow, 0, Point(40, 30));
    clock.Advance(34);
    EXPECT_EQ(engine->Frame(), 1u);  // the timer ticked
    EXPECT_EQ(g_input.wheel, 1);
    EXPECT_EQ(engine->m_input.m_lastX, 40);
}

}  // namespace
