/*
 * Runs one frame of the game screen: script, update, then draw. Update reduces the mouse, the keys
 * and the skip and auto modes to one advance flag, which goes to the handler of the current UI
 * sub-mode, the scene layers and the transition. That handler comes from a table that can be
 * swapped as a whole. Drawing goes from back to front: DrawScene leaves the scene in the back
 * buffer or in a capture, and Draw lays the transition, the windows and the screens over it. With
 * zoom on, what follows the scene is gathered in render target 3 and scaled at the end.
 */
#include "scenario/scene/game_screen.h"

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/shell/program.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/scene/slot_drawing.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "scenario/script/script_interpreter.h"
#include "screens/button_menu.h"
#include "screens/ring_select.h"

#include "engine/base/forbidden.h"

namespace {

void StepPage(Engine& e, std::uint16_t page, std::uint32_t advance) {
    e.m_pages[page].Step(e, advance, e.m_frameTime);
}

// RunSubModeHandler searches the entries by value, so their order is free. An entry left out would
// be filled with zeros, which reads as UI_SUBMODE_NONE with a null handler and runs nothing.
const GameScreenHandlers kDefaultHandlers = {
    GameScreen::DispatchUiCommand,
    {
        {UI_SUBMODE_MESSAGE, [](Engine& e, std::uint32_t advance) { MessageWindow::HandleInput(e, advance); }},
        {UI_SUBMODE_CHOICE, [](Engine& e, std::uint32_t advance) { e.UpdateChoices(advance); }},
        {UI_SUBMODE_BACKLOG, [](Engine& e, std::uint32_t advance) { StepPage(e, BACKLOG_PAGE, advance); }},
        {UI_SUBMODE_SAVE, [](Engine& e, std::uint32_t advance) { StepPage(e, SAVE_PAGE, advance); }},
        {UI_SUBMODE_LOAD, [](Engine& e, std::uint32_t advance) { StepPage(e, LOAD_PAGE, advance); }},
        {UI_SUBMODE_CONFIG, [](Engine& e, std::uint32_t advance) { StepPage(e, CONFIG_PAGE, advance); }},
        // Page 4's step, its mode menu's hover and the quick actions asked through it.
        {UI_SUBMODE_BUTTON_MENU,
         [](Engine& e, std::uint32_t advance) { ButtonMenu::Update(e, advance); }},
        {UI_SUBMODE_EXTRA,
         [](Engine& e, std::uint32_t advance) {
             StepPage(e, EXTRA_PAGE, advance);
             ModeMenu::UpdateHover(e, EXTRA_PAGE);
             ModeMenu::RunMessagePage(e, UI_SUBMODE_EXTRA);
         }},
        {UI_SUBMODE_RING, [](Engine& e, std::uint32_t) { RingSelect::Frame(e); }},
        {UI_SUBMODE_WAIT, [](Engine& e, std::uint32_t advance) { e.UpdateWait(e.m_frameTime, advance); }},
        {UI_SUBMODE_CONFIRM, [](Engine& e, std::uint32_t) { e.m_confirmBox.Update(e); }},
        {UI_SUBMODE_MOVIE, [](Engine& e, std::uint32_t advance) { e.UpdateMovie(advance); }},
    },
};

// Holds a table at all times, so the code below reads it without a null check.
const GameScreenHandlers* g_handlers = &kDefaultHandlers;

// The zoomed game picture: render target 3 scaled into the back buffer.
void PresentZoomed(Engine& e, std::uint32_t keepFullScreenSource = 0) {
    // Expects target 3 to be the one being drawn into: it is ended first and then serves as the
    // source picture.
    GraphicsSystem& g = e.m_graphics;
    const std::uint8_t* sys = e.m_vars.m_sys;
    g.EndRenderTarget(3);
    // A copy, so the zoom and the source size apply to this draw alone and do not build up in the
    // transition's object from frame to frame.
    GraphicElement el = e.m_transition.m_objects[0].m_current;
    el.m_scale[0] *= e.m_zoomX;
    el.m_scale[1] *= e.m_zoomY;
    const bool window = sys[0] == 0;
    const bool normal = sys[1] == 0, wide = sys[1] == 1;
    const RenderTexture& target = g.m_renderTargets[3];
    auto setSize = [&](std::uint32_t w, std::uint32_t h) {
        el.m_rect[RECT_WIDTH] = static_cast<std::int32_t>(w);
        el.m_rect[RECT_HEIGHT] = static_cast<std::int32_t>(h);
    };
    // Picks how much of target 3 is the source. With sys[0] at 0 it is the size of the matching
    // full-screen layout; otherwise the wide layout takes the whole target. The normal layout
    // takes the whole target only with sys[6] at 1, a horizontal offset and no request to keep the
    // source. In the remaining cases the rectangle stays as the transition has it.
    if (window && normal)
        setSize(e.m_normalFullScreen.size.width, e.m_normalFullScreen.size.height);
    else if (window && wide)
        setSize(e.m_wideFullScreen.size.width, e.m_wideFullScreen.size.height);
    else if (!window && wide)
        setSize(target.m_width, target.m_height);
    else if (!window && normal && sys[6] == 1 && e.m_drawOffsetX != 0 && !keepFullScreenSource)
        setSize(target.m_width, target.m_height);
    // Target 3 was filled with the draw offset in force. It is zero for this one draw so that it
    // cannot count twice, then put back for the next frame.
    const std::int32_t ox = e.m_drawOffsetX, oy = e.m_drawOffsetY;
    e.m_drawOffsetX = e.m_drawOffsetY = 0;
    DrawRenderTargetWithElement(e, 3, el, 0.0f, 0.0f);
    e.m_drawOffsetX = ox;
    e.m_drawOffsetY = oy;
}

}  // namespace

const GameScreenHandlers& DefaultGameScreenHandlers() { return kDefaultHandlers; }

// The pointer is kept, not a copy of the table, so a custom table has to live until another call
// replaces it.
void SetGameScreenHandlers(const GameScreenHandlers* handlers) {
    g_handlers = handlers ? handlers : &kDefaultHandlers;
}

namespace GameScreen {

// The script runs first, so a sub-mode that it switches to already gets this frame's input. While
// the full-screen movie plays, no scene is begun or presented here.
std::uint32_t Frame(Engine& e) {
    // 1.
    ScriptInterpreter::RunFrame(e);
    // 2.
    Update(e);
    // 3. The full-screen movie draws itself.
    if (!e.m_moviePlayer.m_playing) Draw(e);
    // 4.
    return 1;
}

// The steps on the advance flag depend on their order: a later one overrides an earlier one. A
// click can be cancelled by a button or by forced auto, and skip mode or a key can still set the
// flag afterwards.
std::uint32_t Update(Engine& e) {
    MessageTextBox& box = e.m_textBox;
    ButtonList& buttons = e.m_buttonList;
    // 1.
    if (e.m_closeRequested) {
        // Without its pictures the box cannot ask; the shell's quit question does, so the
        // close button always works. A box already open keeps its question.
        if (!e.m_confirmBox.Open(e, CONFIRM_QUIT, CONFIRM_YES_QUIT, 1) && !e.m_confirmBox.m_open) AskQuit(e);
        // Skip mode would otherwise run on behind the question. Clearing the request makes each
        // one ask once.
        box.m_skipMode = 0;
        buttons.SetCheckedById(BUTTON_ID_SKIP, 0);
        e.m_closeRequested = 0;
    }
    // 2.
    std::uint32_t advance = g_input.buttons[MOUSE_LEFT].state == INPUT_PRESSED ? 1 : 0;
    // 3. A click on a button never also advances.
    buttons.m_handled = 0;
    if (e.m_uiSubMode != UI_SUBMODE_NONE && g_handlers->dispatchUiCommand) {
        buttons.m_handled = g_handlers->dispatchUiCommand(e);
        if (buttons.m_handled) advance = 0;
    }
    // 4.
    if (box.m_forcedAutoSkippable) {
        // The click that breaks off forced auto is used up by doing so. Because m_forcedAuto is
        // already 0 when step 5 tests it, the flag has to be cleared here as well.
        if (advance == 1) {
            box.m_forcedAuto = 0;
            box.m_forcedAutoSkippable = 0;
            buttons.SetCheckedById(BUTTON_ID_AUTO, 0);
            ScriptInterpreter::Return(e);
            e.m_script.m_resume = 1;
        }
        advance = 0;
    }
    // 5.
    if (box.m_forcedAuto) advance = 0;
    // 6. Skip mode advances in every frame; a click ends it and still advances once.
    if (box.m_skipMode) {
        // A click that a button or forced auto has used up arrives as 0, so it does not end skip
        // mode.
        if (advance == 1) {
            box.m_skipMode = 0;
            buttons.SetCheckedById(BUTTON_ID_SKIP, 0);
        } else {
            advance = 1;
        }
    }
    // 7.
    if (e.m_input.m_keys[VK_RETURN] == INPUT_PRESSED) advance = 1;
    if (e.m_input.m_keys[VK_CONTROL] != INPUT_UP) advance = 1;
    // 8.
    RunSubModeHandler(e, advance);
    // 9.
    e.UpdateCalendar(e.m_frameTime);
    e.UpdateEcstacyNavi(e.m_frameTime);
    e.m_confirmBox.UpdateAnimation(e.m_frameTime);
    e.m_graphics.PollMovies(0);
    // The same flag serves as the force argument, so an advance also reaches pictures that are
    // still moving.
    const std::uint32_t moving = UpdateSceneLayers(e, advance);
    e.m_effect.Update(e.m_frameTime, box.m_skipMode);
    const std::uint32_t running = e.m_transition.Update(e.m_frameTime, advance);
    // 10. A picture batch resumes once the scene is at rest, never under the confirmation box.
    if (running == 0 && e.m_pictureBatchPending && e.m_uiSubMode != UI_SUBMODE_CONFIRM && moving == 0) {
        // Clearing the pending flag together with the resume wakes the script once per batch.
        e.m_script.m_resume = 1;
        e.m_pictureBatchPending = 0;
    }
    // 11.
    e.UpdateSound();
    return 1;
}

// Returns straight after the call, so a handler that changes m_uiSubMode does not cause a second
// one to run in the same frame.
std::uint32_t RunSubModeHandler(Engine& e, std::uint32_t advance) {
    for (const UiSubModeEntry& entry : g_handlers->subModes) {
        if (entry.subMode != e.m_uiSubMode) continue;
        if (!entry.handler) return 0;
        entry.handler(e, advance);
        return 1;
    }
    return 0;
}

// Moves each image set and loads the pictures that its cell animation has switched to. Only
// UPDATE_MOVING counts towards the result; a set that reports a changed frame does not.
std::uint32_t UpdateSceneLayers(Engine& e, std::uint32_t force) {
    std::uint32_t moving = 0;
    for (int layer = 0; layer < kSceneLayers; ++layer) {
        for (int group = 0; group < kSceneGroups; ++group) {
            ImageSet& set = e.m_layers[layer].m_groups[group];
            const std::uint32_t u = set.Update(e.m_frameTime, force);
            if (u == UPDATE_MOVING) moving = 1;
            if (u != UPDATE_FRAME_CHANGED) continue;
            const std::uint32_t category = group < kScenePictureGroups ? RES_PICTURE : RES_CHARACTER;
            for (int i = 0; i < kImageSetObjects; ++i) {
                if (!set.TakeChanged(i, 1)) continue;
                const char* frame = set.GetCurrentFrameName(i);
                if (!frame || frame[0] == 0) continue;
                // The frame name lives in the object, which the load may reset.
                char name[kFrameNameSize];
                CopyCharsBounded(name, sizeof name, frame);
                // keepState is 1, so the object is not reset and the animation that named this
                // frame can go on.
                SceneLayer::SetObjectImage(e, name, layer, group, i, category, 0, 1, 1, 0);
            }
        }
    }
    return moving;
}

std::uint32_t DrawScene(Engine& e, std::uint32_t captureIndex) {
    GraphicsSystem& g = e.m_graphics;
    const std::uint8_t transitions = e.m_vars.m_sys[10];
    // 1. The scene is drawn at the origin of its target, and the transition places the
    //    capture at the draw offset. Left in the back buffer (draw type 0 without
    //    transitions) nothing would move it, so it is drawn at the offset itself.
    const std::int32_t ox = e.m_drawOffsetX, oy = e.m_drawOffsetY;
    // Example: draw type 0 with sys[10] at 0 keeps an offset of 160, while draw type 1 draws at 0
    // and leaves the 160 to the transition.
    const bool inPlace = e.m_drawType == 0 && transitions == 0;
    if (!inPlace) e.m_drawOffsetX = e.m_drawOffsetY = 0;
    // 2.
    std::uint32_t result = 0;
    if (e.m_drawType == 0) {
        SceneLayer::Draw(e, 0);
        e.m_effect.Draw(e);
        if (transitions != 0) {
            if (captureIndex < static_cast<std::uint32_t>(RENDER_TARGET_COUNT))
                g.m_renderTargets[captureIndex].CaptureBackBuffer(g.m_device.Device());
            // The capture now holds the scene, and Draw calls DrawTransition under the same
            // condition to bring it back. Without the clear, the uncaptured scene would remain
            // underneath.
            g.m_device.Clear();
        }
        result = 1;
    } else if (e.m_drawType == 1) {
        if (g.BeginRenderTarget(static_cast<int>(captureIndex), 1)) {
            SceneLayer::Draw(e, 0);
            e.m_effect.Draw(e);
            g.EndRenderTarget(static_cast<int>(captureIndex));
            result = 1;
        }
    }
    // 3.
    e.m_drawOffsetX = ox;
    // Every path has to pass here, including a failed BeginRenderTarget, or the offset would stay
    // 0 for the rest of the frame.
    e.m_drawOffsetY = oy;
    return result;
}

// DrawScene comes before target 3 is begun because it may open a target of its own. If target 3
// cannot be begun, zoomed stays false and the frame goes unscaled into the back buffer. A failed
// EndScene leads to the check for a lost device.
std::uint32_t Draw(Engine& e) {
    GraphicsSystem& g = e.m_graphics;
    const std::uint8_t* sys = e.m_vars.m_sys;
    // 1.
    g.m_device.BeginScene(1);
    // 2.
    DrawScene(e, e.m_transition.m_captureIndex);
    // 3.
    e.m_textBox.m_decorationRedraw = 1;
    // 4.
    const bool zoomed = e.m_zoom && g.BeginRenderTarget(3, 1);
    // 5.
    if (sys[6] == 0) MessageWindow::DrawDecoration(e, 0);
    // 6.
    if (e.m_drawType == 1 || (e.m_drawType == 0 && sys[10] != 0)) e.DrawTransition();
    // 7.
    if (sys[6] == 1) {
        // With sys[6] at 1 the decoration lies over the transition; with 0 it was drawn before it
        // and lies underneath.
        MessageWindow::DrawDecoration(e, 0);
        MessageWindow::DrawDecoration(e, 2);
    }
    // 8.
    e.DrawCalendar();
    // 9.
    MessageWindow::Draw(e);
    // 10.
    MessageWindow::DrawDecoration(e, 1);
    // 11.
    e.DrawSystemScreens();
    // 12.
    e.m_confirmBox.Draw(e);
    // 13.
    if (e.m_zoom && zoomed) PresentZoomed(e);
    // 14.
    if (!g.m_device.EndScene(static_cast<int>(e.m_presentAfterDraw)))
        g.CheckDeviceLost(e.m_window.m_window, e.m_instance, e.m_gameSize.width, e.m_gameSize.height, sys[0]);
    // 15.
    return 1;
}

// The caller must have begun render target 3, which is ended in here.
void PresentZoomedPicture(Engine& e, std::uint32_t keepFullScreenSource) {
    ::PresentZoomed(e, keepFullScreenSource);
}

}  // namespace GameScreen
