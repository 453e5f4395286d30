#include "scenario/scene/game_screen.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/script_interpreter.h"
#include "tests/scenario/scene/scene_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace {

using testing_support::SceneFixture;
using testing_support::SolidPicture;

// What the installed handlers saw.
struct Seen {
    std::vector<std::uint16_t> subModes;  // the sub-mode whose handler ran
    std::uint32_t advance = 0xFFFF;
    int dispatches = 0;
    std::uint32_t dispatchResult = 0;
};
Seen g_seen;

std::uint32_t RecordDispatch(Engine&) {
    ++g_seen.dispatches;
    return g_seen.dispatchResult;
}

void RecordHandler(Engine& e, std::uint32_t advance) {
    g_seen.subModes.push_back(e.m_uiSubMode);
    g_seen.advance = advance;
}

const GameScreenHandlers kRecording = {
    RecordDispatch,
    {{UI_SUBMODE_MESSAGE, RecordHandler},
     {UI_SUBMODE_CHOICE, RecordHandler},
     {UI_SUBMODE_BACKLOG, RecordHandler},
     {UI_SUBMODE_SAVE, RecordHandler},
     {UI_SUBMODE_LOAD, RecordHandler},
     {UI_SUBMODE_CONFIG, RecordHandler},
     {UI_SUBMODE_BUTTON_MENU, RecordHandler},
     {UI_SUBMODE_EXTRA, RecordHandler},
     {UI_SUBMODE_RING, RecordHandler},
     {UI_SUBMODE_WAIT, RecordHandler},
     {UI_SUBMODE_CONFIRM, RecordHandler},
     {UI_SUBMODE_MOVIE, RecordHandler}},
};

// No dispatcher and no handlers: only the game screen's own rules act.
const GameScreenHandlers kQuiet = {nullptr, {}};

class GameScreenTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        g_seen = Seen{};
        g_input = ProgramInput{};
    }
    void TearDown() override {
        SetGameScreenHandlers(nullptr);
        SetScriptDispatch(nullptr);
        g_input = ProgramInput{};
        SceneFixture::TearDown();
    }
    // An engine without a device: the update step needs none.
    void Bare() {
        engine = std::make_unique<Engine>();
        engine->m_script.m_resume = 0;
        engine->m_frameTime = 1000;
    }
    // Group 0 object 0 of the layer on its way to x = 100 over a second.
    void StartMotion(int layer) {
        ImageSet& set = engine->m_layers[layer].m_groups[0];
        set.SetVisible(0, 1);
        GraphicObject& o = set.m_front[0];
        o.SetTimeBase(engine->m_frameTime);
        o.BeginKey();
        o.SetKeyPosition(MOTION_LINEAR, 100, MOTION_LINEAR, 0, 0, 0);
        o.SetKeyDuration(1000);
        o.PushKey();
    }
    void AddButton(std::uint32_t id) {
        engine->m_buttonList.Add(0, 0, 0, 0, 4, 4, SW_PUSH, 0, 1, 0, 0, id, 0, nullptr, 1);
        engine->m_buttonList.SetCheckedById(id, 1);
    }
    std::uint8_t Checked(int index) { return engine->m_buttonList.m_buttons[index].m_checked; }
};

// Whether the player advanced: a click, Return in its first frame, Control in any
// frame of its press, or skip mode; never with a click a button took, never while the
// script forces auto mode.
TEST_F(GameScreenTest, AdvanceRules) {
    testing_support::WriteStartScript(temp->Path());
    struct Row {
        const char* name;
        std::uint16_t subMode;
        std::uint8_t left, ret, ctrl;
        std::uint32_t skip, forcedSkippable, forced;
        std::uint32_t dispatch;
        std::uint32_t advance;  // seen by the handler; 0xFFFF: no handler ran
        std::uint32_t skipAfter, forcedAfter, resume;
        int dispatches;
    } rows[] = {
        {"nothing", 0x100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"click", 0x100, INPUT_PRESSED, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {"held button", 0x100, INPUT_HELD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"released button", 0x100, INPUT_RELEASED, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"click on a button", 0x100, INPUT_PRESSED, 0, 0, 0, 0, 0, 0x300001, 0, 0, 0, 0, 1},
        {"no sub-mode: no dispatcher, no handler", 0, INPUT_PRESSED, 0, 0, 0, 0, 0, 5, 0xFFFF, 0, 0, 0, 0},
        {"unknown sub-mode", 0x300, INPUT_PRESSED, 0, 0, 0, 0, 0, 0, 0xFFFF, 0, 0, 0, 1},
        {"Return pressed", 0x100, 0, INPUT_PRESSED, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {"Return held", 0x100, 0, INPUT_HELD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"Control pressed", 0x100, 0, 0, INPUT_PRESSED, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {"Control held", 0x100, 0, 0, INPUT_HELD, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {"Control released", 0x100, 0, 0, INPUT_RELEASED, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {"Control over a button click", 0x100, INPUT_PRESSED, 0, INPUT_HELD, 0, 0, 0, 7, 1, 0, 0, 0, 1},
        {"skip alone", 0x100, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1},
        {"skip and a click", 0x100, INPUT_PRESSED, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
        {"skip and a button click", 0x100, INPUT_PRESSED, 0, 0, 1, 0, 0, 9, 1, 1, 0, 0, 1},
        {"forced auto, skippable, no click", 0x100, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1},
        {"forced auto, skippable, click", 0x100, INPUT_PRESSED, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1},
        {"forced auto, skippable, Return", 0x100, 0, INPUT_PRESSED, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1},
        {"both forced autos, click", 0x100, INPUT_PRESSED, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1},
        {"forced auto, not skippable, click", 0x100, INPUT_PRESSED, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1},
        {"forced auto, not skippable, skip", 0x100, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1},
        {"forced auto, not skippable, Control", 0x100, 0, 0, INPUT_HELD, 0, 0, 1, 0, 1, 0, 1, 0, 1},
        {"wait", UI_SUBMODE_WAIT, INPUT_PRESSED, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {"movie", UI_SUBMODE_MOVIE, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1},
    };
    SetGameScreenHandlers(&kRecording);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Bare();
        AddButton(BUTTON_ID_SKIP);
        AddButton(BUTTON_ID_AUTO);
        std::snprintf(engine->m_script.m_position.scriptName, sizeof engine->m_script.m_position.scriptName,
                      "start");
        ASSERT_EQ(engine->m_script.PushFrame(), 1u);
        g_seen = Seen{};
        g_seen.dispatchResult = r.dispatch;
        engine->m_uiSubMode = r.subMode;
        g_input.buttons[MOUSE_LEFT].state = r.left;
        engine->m_input.m_keys[VK_RETURN] = r.ret;
        engine->m_input.m_keys[VK_CONTROL] = r.ctrl;
        MessageTextBox& box = engine->m_textBox;
        box.m_skipMode = r.skip;
        box.m_forcedAutoSkippable = r.forcedSkippable;
        box.m_forcedAuto = r.forced;

        EXPECT_EQ(GameScreen::Update(*engine), 1u);
        EXPECT_EQ(g_seen.advance, r.advance);
        EXPECT_EQ(g_seen.subModes.size(), r.advance == 0xFFFF ? 0u : 1u);
        EXPECT_EQ(g_seen.dispatches, r.dispatches);
        EXPECT_EQ(engine->m_buttonList.m_handled, r.dispatches ? r.dispatch : 0u);
        EXPECT_EQ(box.m_skipMode, r.skipAfter);
        EXPECT_EQ(Checked(0), r.skip ? r.skipAfter : 1u);  // SKIP shows skip mode
        EXPECT_EQ(box.m_forcedAutoSkippable, r.forcedSkippable ? r.forcedAfter : 0u);
        EXPECT_EQ(box.m_forcedAuto, r.forced && !r.resume ? 1u : 0u);
        EXPECT_EQ(engine->m_script.m_resume, r.resume);
        // Ending the skippable forced auto releases AUTO and returns from the script call.
        EXPECT_EQ(Checked(1), r.resume ? 0u : 1u);
        EXPECT_EQ(engine->m_script.m_callDepth, r.resume ? 0 : 1);
        engine.reset();
    }
}

// The window's close request asks through the confirmation box and ends skip mode.
TEST_F(GameScreenTest, CloseRequestEndsSkipMode) {
    Bare();
    AddButton(BUTTON_ID_SKIP);
    engine->m_textBox.m_skipMode = 1;
    engine->m_closeRequested = 1;
    GameScreen::Update(*engine);
    EXPECT_EQ(engine->m_closeRequested, 0u);
    EXPECT_EQ(engine->m_textBox.m_skipMode, 0u);
    EXPECT_EQ(Checked(0), 0u);
}

// A pending picture batch resumes the script in the frame in which the whole scene is at
// rest, never while the confirmation box is open.
TEST_F(GameScreenTest, PictureBatchResume) {
    struct Row {
        const char* name;
        std::uint32_t pending;
        std::uint16_t subMode;
        int movingLayer;  // -1: at rest
        std::uint8_t left;
        std::uint32_t resume, pendingAfter;
    } rows[] = {
        {"at rest", 1, 0x100, -1, 0, 1, 0},
        {"no sub-mode", 1, 0, -1, 0, 1, 0},
        {"confirmation box open", 1, UI_SUBMODE_CONFIRM, -1, 0, 0, 1},
        {"a picture moves", 1, 0x100, 0, 0, 0, 1},
        {"a picture of layer 3 moves", 1, 0x100, 3, 0, 0, 1},
        {"a click finishes the motion", 1, 0x100, 0, INPUT_PRESSED, 1, 0},
        {"a click under the box", 1, UI_SUBMODE_CONFIRM, 0, INPUT_PRESSED, 0, 1},
        {"nothing pending", 0, 0x100, -1, 0, 0, 0},
    };
    SetGameScreenHandlers(&kQuiet);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Bare();
        if (r.movingLayer >= 0) StartMotion(r.movingLayer);
        engine->m_pictureBatchPending = r.pending;
        engine->m_uiSubMode = r.subMode;
        g_input.buttons[MOUSE_LEFT].state = r.left;
        GameScreen::Update(*engine);
        EXPECT_EQ(engine->m_script.m_resume, r.resume);
        EXPECT_EQ(engine->m_pictureBatchPending, r.pendingAfter);
        engine.reset();
    }

    // Under the box the batch waits, also once the scene is at rest; the frame after
    // the box has closed resumes it.
    Bare();
    StartMotion(0);
    engine->m_pictureBatchPending = 1;
    engine->m_uiSubMode = UI_SUBMODE_CONFIRM;
    GameScreen::Update(*engine);
    engine->m_frameTime = 2500;
    GameScreen::Update(*engine);
    EXPECT_EQ(engine->m_script.m_resume, 0u);
    engine->m_uiSubMode = 0x100;
    GameScreen::Update(*engine);
    EXPECT_EQ(engine->m_script.m_resume, 1u);
    EXPECT_EQ(engine->m_pictureBatchPending, 0u);
}

// A changed cell-animation frame loads its picture into the object's slot, by the
// group's category, and leaves position and hidden objects alone.
TEST_F(GameScreenTest, SceneLayersFollowCellAnimation) {
    WriteGrp("chr/cf01.grp", SolidPicture(10, 4, 0xFF0000FFu));
    WriteGrp("chr/cf02.grp", SolidPicture(20, 4, 0xFF0000FFu));
    WriteGrp("chr/cf03.grp", SolidPicture(30, 4, 0xFF0000FFu));
    WriteGrp("grp/cf02.grp", SolidPicture(21, 4, 0xFF0000FFu));
    WriteGrp("grp/cf01.grp", SolidPicture(11, 4, 0xFF0000FFu));
    StartEngine();
    Engine& e = *engine;
    e.m_frameTime = 1000;
    for (int group : {14, 0}) {
        SCOPED_TRACE(group);
        const std::uint32_t category = group == 0 ? 1 : 2;
        ImageSet& set = e.m_layers[0].m_groups[group];
        for (int o : {0, 1}) {
            ASSERT_EQ(SceneLayer::SetObjectImage(e, "cf01", 0, group, o, category, 0, 0, 1, 0), 1u);
            SceneLayer::SetObjectCellAnimation(e, 0, group, o, "cf%02d", 1, 3, 3, 1, 0, 100);
            SceneLayer::StartObjectCellAnimation(e, 0, group, o, 0);
        }
        set.m_front[0].SetPosition(40, 50, 0);
        set.SetVisible(1, 0);  // object 1 waits hidden
        e.m_frameTime = 1101;
        EXPECT_EQ(GameScreen::UpdateSceneLayers(e, 0), 0u);  // a frame change is not motion
        const int slot = SceneImageSlot(0, group, 0);
        EXPECT_EQ(e.m_graphics.m_imageSlots[slot].m_imageWidth, group == 0 ? 21u : 20u);
        EXPECT_STREQ(e.m_layers[0].m_entries[group][0].name, "cf02");
        EXPECT_EQ(set.m_front[0].m_current.m_position[0], 40.0f);
        EXPECT_EQ(set.m_front[0].m_current.m_rect[RECT_WIDTH], group == 0 ? 21 : 20);
        EXPECT_EQ(set.TakeChanged(0, 0), 0u);
        EXPECT_EQ(set.Visible(1), 0u);
        EXPECT_STREQ(e.m_layers[0].m_entries[group][1].name, "cf01");
        e.m_frameTime = 1000;
    }
}

// The scene goes into the back buffer or into the capture target by the draw type;
// left in the back buffer it is drawn at the draw offset, captured it is drawn at the
// origin.
TEST_F(GameScreenTest, DrawSceneByDrawType) {
    StartEngine();
    Engine& e = *engine;
    ASSERT_EQ(SceneLayer::SetObjectImage(e, "rd", 0, 0, 0, 1, 0, 0, 1, 0), 1u);
    e.m_layers[0].m_groups[0].m_front[0].SetSourceRect(0, 0, 20, 20);
    GraphicsSystem& g = e.m_graphics;
    auto backBuffer = [&](int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(g.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    auto target = [&](int n, int x, int y) {
        std::unique_ptr<std::uint8_t[]> px;
        EXPECT_EQ(g.m_renderTargets[n].ReadPixels(g.m_device.Device(), &px, 1), 1);
        const std::uint8_t* p = px.get() + (y * g.m_renderTargets[n].m_width + x) * 4;
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    struct Row {
        const char* name;
        std::uint32_t drawType;
        std::uint8_t transitions;
        std::uint32_t capture;
        std::uint32_t result;
        std::uint32_t atOrigin, atOffset;  // back buffer (5, 5) and (45, 15)
        int target;                        // where the scene went at the origin, -1 none
    } rows[] = {
        {"type 0, transitions off", 0, 0, 0, 1, 0, 0xFF0000, -1},
        {"type 0, transitions on", 0, 1, 1, 1, 0, 0, 1},
        {"type 1", 1, 0, 0, 1, 0, 0, 0},
        {"type 1, transitions on", 1, 1, 1, 1, 0, 0, 1},
        {"type 1, no such target", 1, 0, 2, 0, 0, 0, -1},
        {"type 2", 2, 1, 0, 0, 0, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g.ClearRenderTarget(0);
        g.ClearRenderTarget(1);
        e.m_drawType = r.drawType;
        e.m_vars.m_sys[10] = r.transitions;
        e.m_drawOffsetX = 40;
        e.m_drawOffsetY = 10;
        ASSERT_EQ(g.m_device.BeginScene(1), 1);
        EXPECT_EQ(GameScreen::DrawScene(e, r.capture), r.result);
        EXPECT_EQ(backBuffer(5, 5), r.atOrigin);
        EXPECT_EQ(backBuffer(45, 15), r.atOffset);
        for (int n : {0, 1}) {
            EXPECT_EQ(target(n, 5, 5), n == r.target ? 0xFF0000u : 0u) << n;
            EXPECT_EQ(target(n, 45, 15), 0u) << n;
        }
        EXPECT_EQ(e.m_drawOffsetX, 40);
        EXPECT_EQ(e.m_drawOffsetY, 10);
        g.m_device.EndScene(0);
    }
}

// The frame shows the scene in every draw type: through the capture, placed at the draw
// offset, when transitions are on or the scene is drawn into the capture.
TEST_F(GameScreenTest, DrawShowsTheCapturedScene) {
    StartEngine();
    Engine& e = *engine;
    ASSERT_EQ(SceneLayer::SetObjectImage(e, "rd", 0, 0, 0, 1, 0, 0, 1, 0), 1u);
    GraphicsSystem& g = e.m_graphics;
    auto backBuffer = [&](int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(g.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    struct Row {
        std::uint32_t drawType;
        std::uint8_t transitions;
    } rows[] = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.drawType) + " " + std::to_string(r.transitions));
        e.m_drawType = r.drawType;
        e.m_vars.m_sys[10] = r.transitions;
        e.m_drawOffsetX = 40;
        e.m_drawOffsetY = 10;
        EXPECT_EQ(GameScreen::Draw(e), 1u);
        EXPECT_EQ(backBuffer(45, 15), 0xFF0000u);
        EXPECT_EQ(backBuffer(799, 599), 0xFF0000u);
        EXPECT_EQ(backBuffer(5, 5), 0u);
    }
}

// A frame whose present fails recovers the device in the same frame, slots kept.
TEST_F(GameScreenTest, DrawRecoversALostDevice) {
    StartEngine();
    Engine& e = *engine;
    ASSERT_EQ(SceneLayer::SetObjectImage(e, "gr", 0, 0, 0, 1, 0, 0, 1, 0), 1u);
    plat::GpuFaultInjection().presents = 1;
    EXPECT_EQ(GameScreen::Draw(e), 1u);
    ASSERT_NE(e.m_graphics.m_device.Device(), nullptr);
    EXPECT_EQ(e.m_graphics.m_device.m_lost, 0u);
    EXPECT_EQ(e.m_graphics.m_imageBackup, nullptr);
    EXPECT_EQ(e.m_graphics.m_imageSlots[0].m_imageWidth, 800u);
    EXPECT_EQ(SlotPixel(0, 3, 3), 0xFF00FF00u);
    EXPECT_EQ(e.m_textBox.m_decorationRedraw, 0u);  // drawn once, at arrangement 0
    // The next frame presents.
    EXPECT_EQ(GameScreen::Draw(e), 1u);
    EXPECT_EQ(e.m_graphics.m_device.m_lost, 0u);
}

// With the zoom on, the frame's pictures go into render target 3, which is then drawn
// into the back buffer; the draw offset survives the call.
TEST_F(GameScreenTest, ZoomedFrameGoesThroughTargetThree) {
    StartEngine();
    Engine& e = *engine;
    GraphicsSystem& g = e.m_graphics;
    auto targetThree = [&] {
        std::unique_ptr<std::uint8_t[]> px;
        EXPECT_EQ(g.m_renderTargets[3].ReadPixels(g.m_device.Device(), &px, 1), 1);
        return static_cast<std::uint32_t>(px[2]) << 16 | px[1] << 8 | px[0];
    };
    ASSERT_EQ(g.CreateImageSlot(5, 8, 8, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    g.m_imageSlots[5].Fill(0, 0, 255, 255);
    e.m_presentAfterDraw = 0;
    e.m_drawOffsetX = 100;
    e.m_vars.m_sys[0] = 1;  // full screen, wide: the source is target 3's size
    e.m_vars.m_sys[1] = 1;
    e.m_zoomX = e.m_zoomY = 2.0f;
    for (std::uint32_t zoom : {0u, 1u}) {
        SCOPED_TRACE(zoom);
        ASSERT_EQ(g.BeginRenderTarget(3, 1), 1);
        g.DrawImageSlot(5, 0, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 0, 0, 0, 9990, 9990);
        ASSERT_EQ(g.EndRenderTarget(3), 1);
        ASSERT_EQ(targetThree(), 0x0000FFu);
        e.m_zoom = zoom;
        EXPECT_EQ(GameScreen::Draw(e), 1u);
        EXPECT_EQ(targetThree(), zoom ? 0u : 0x0000FFu);
        EXPECT_EQ(g.m_device.Device()->RenderTarget(), nullptr);
        EXPECT_EQ(e.m_drawOffsetX, 100);
    }
}

// The mode word 0x10 runs the game screen: the script first, then the update that
// sees what the script set, then the draw.
TEST_F(GameScreenTest, EngineFrameRunsTheGameScreen) {
    Bare();
    std::string error;
    std::vector<std::uint8_t> script = sct::AssembleToBytes("0:2\n0:2\n", &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(engine->m_script.LoadBytes(script.data(), script.size(), "test"), 1u);
    static const ScriptDispatchTable kToChoices = {[](Engine& e, ScriptCommand) -> std::uint32_t {
                                                       e.m_uiSubMode = UI_SUBMODE_CHOICE;
                                                       return 0;
                                                   },
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   [](Engine&) {}};
    SetScriptDispatch(&kToChoices);
    SetGameScreenHandlers(&kRecording);
    engine->m_script.m_resume = 1;
    engine->m_textBox.m_skipMode = 1;  // the frame is due at once
    EXPECT_EQ(engine->Frame(), 1u);
    ASSERT_EQ(g_seen.subModes.size(), 1u);
    EXPECT_EQ(g_seen.subModes[0], UI_SUBMODE_CHOICE);
    EXPECT_EQ(g_seen.advance, 1u);  // skip mode

    // Another mode word runs no game screen.
    engine->m_mode = MODE_MINIGAME;
    engine->m_closeRequested = 1;
    EXPECT_EQ(engine->Frame(), 1u);
    EXPECT_EQ(g_seen.subModes.size(), 1u);
    EXPECT_EQ(engine->m_closeRequested, 1u);
    engine->m_mode = MODE_GAME;
    EXPECT_EQ(engine->Frame(), 1u);
    EXPECT_EQ(engine->m_closeRequested, 0u);
}

// Back to the title: the "start" script from record 0 over a black background, the
// characters, face, window and buttons of the scene gone, and the script waiting for
// the scene to come to rest.
TEST_F(GameScreenTest, RestartFromBeginningClearsTheScene) {
    std::string error;
    std::vector<std::uint8_t> script = sct::AssembleToBytes("0:0 z\"title\"\n0:0 z\"more\"\n", &error);
    ASSERT_TRUE(error.empty()) << error;
    Write("script/start.sct", std::string(script.begin(), script.end()));
    Write("script/_system.txt",
          "[MESSAGEWINDOW]\nTEXT_BUTTON_TYPE=2\nTWM_WIDTH=100\nTWM_HEIGHT=20\n"
          "TWB_AUTO=1,0,10,10,0,0,16,16\nTWB_SKIP=1,1,30,0,16,0,16,16\n[END]\n");
    WriteGrp("grp/bl.grp", SolidPicture(8, 8, 0xFF000000));
    WriteGrp("grp/bg.grp", SolidPicture(8, 8, 0xFFFFFFFF));
    WriteGrp("chr/hero.grp", SolidPicture(4, 4, 0xFF00FF00));
    StartEngine();
    Engine& e = *engine;
    MessageWindow::LoadImages(e);
    ASSERT_EQ(ScriptInterpreter::Start(e), 1u);
    ASSERT_EQ(e.m_textBox.m_windowButtonsWithBar, 2);

    // A scene in play: background, a character, a face, an open screen's buttons, the
    // window and its bar shown, a page in use.
    ASSERT_EQ(SceneLayer::SetObjectImage(e, "bg", 0, 0, 0, RES_PICTURE, 0, 0, 1, 0), 1u);
    ASSERT_EQ(SceneLayer::SetObjectImage(e, "hero", 0, 5, 0, RES_CHARACTER, 0, 0, 1, 0), 1u);
    ASSERT_EQ(LoadImageToSlot(e, "hero", FACE_SLOT, RES_CHARACTER), 1u);
    e.m_textBox.SetPendingFace("fhero");
    e.m_buttonList.m_count = 7;
    MessageWindow::SetVisible(e, 1, 1);
    MessageWindow::SetButtonBarVisible(e, 1, 1);
    e.m_pages[3].m_state = PAGE_STATE_SHOWN;
    e.m_script.m_position.pc = 2;
    e.m_uiSubMode = UI_SUBMODE_MESSAGE;

    EXPECT_EQ(ScriptInterpreter::RestartFromBeginning(e), 1u);
    EXPECT_STREQ(e.m_script.m_position.scriptName, "start");
    EXPECT_EQ(e.m_script.m_position.pc, 0u);
    EXPECT_STREQ(e.m_layers[0].m_entries[0][0].name, "bl");
    EXPECT_EQ(SlotPixel(SceneImageSlot(0, 0, 0), 1, 1), 0xFF000000u);
    EXPECT_EQ(e.m_layers[0].m_groups[5].Visible(0), 0u);
    EXPECT_EQ(e.m_graphics.m_imageSlots[FACE_SLOT].Gpu(), nullptr);
    EXPECT_EQ(e.m_textBox.m_facePending, 0u);
    EXPECT_EQ(e.m_buttonList.m_count, 2);
    EXPECT_EQ(e.m_textBox.m_windowShown, 0u);
    EXPECT_EQ(e.m_textBox.m_barTarget, 0u);
    EXPECT_EQ(e.m_pages[3].m_state, PAGE_STATE_FREE);
    EXPECT_EQ(e.m_uiSubMode, 0);
    EXPECT_EQ(e.m_pageWord, 0);
    EXPECT_EQ(e.m_pictureBatchPending, 1u);
}

}  // namespace
