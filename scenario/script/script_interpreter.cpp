/*
 * Executes the loaded script one record at a time: a step checks and marks the read bit at the
 * script position, fetches the record and passes it through a replaceable table to the handler of
 * its group. RunFrame repeats the step until a handler returns 0, then leaves the resume flag at 0
 * so that the script waits. Loading, returning and restarting change the same script program in
 * the Engine that the steps read. The text helper at the end stands apart from this and keeps no
 * state.
 */
#include "scenario/script/script_interpreter.h"

#include <cstring>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/resource/file_locator.h"
#include "engine/shell/main_window.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/script_program.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Filled by position, so the order must follow the struct's fields. The six handlers share one
// type, and a swapped pair would still compile.
const ScriptDispatchTable kDefaultDispatch = {
    ScriptInterpreter::ExecMessageCommand, ScriptInterpreter::ExecFlowCommand,
    ScriptInterpreter::ExecPictureCommand, ScriptInterpreter::ExecSoundCommand,
    ScriptInterpreter::ExecSystemCommand,  ScriptInterpreter::ExecVariableCommand,
    ScriptInterpreter::EndSkipMode,
};

const ScriptDispatchTable* g_dispatch = &kDefaultDispatch;

// One step; endReached tells the run that the end-of-script box was shown.
std::uint32_t StepCommand(Engine& e, bool* endReached) {
    ScriptProgram& p = e.m_script;
    ScriptVariables& v = e.m_vars;
    *endReached = false;
    p.m_currentRead = 1;
    // Tested before SetRead below marks the record; after it, every command would count as read
    // and skip mode would never end here.
    if (!v.IsRead(p.m_position.scriptNumber, p.m_position.pc)) {
        // A nonzero $sys[40] lets skip mode run on through unread commands; they still count as
        // unread for the handler.
        if (v.m_sys[40] == 0) g_dispatch->endSkip(e);
        p.m_currentRead = 0;
    }
    v.SetRead(p.m_position.scriptNumber, p.m_position.pc);
    ScriptCommand command;
    if (!p.FetchCurrent(&command, 1)) {
        EnsureCursorVisible();
        plat::MessageBox(e.m_window.m_window, "スクリプトの最終端に到達しました。\n先頭から開始します。",
                         "Script Error", MB_OK);
        // Rewinds the same script, not "start". The 1 returned means go on, so endReached is what
        // stops RunFrame from replaying the script within this frame.
        p.m_position.pc = 0;
        p.m_position.currentMessageRecord = 0;
        *endReached = true;
        return 1;
    }
    return ScriptInterpreter::Dispatch(e, command);
}

}  // namespace

const ScriptDispatchTable& DefaultScriptDispatch() { return kDefaultDispatch; }

// Keeps the pointer, not a copy: the table must outlive its use. g_dispatch is never null, so the
// steps call through it unchecked.
void SetScriptDispatch(const ScriptDispatchTable* table) { g_dispatch = table ? table : &kDefaultDispatch; }

namespace ScriptInterpreter {

std::uint32_t Start(Engine& e) {
    e.m_script.Reset();
    return LoadScript(e, "start");
}

std::uint32_t Release(Engine& e) {
    e.m_script.Free(1);
    return 1;
}

std::uint32_t ScriptExists(Engine& e, const char* name) { return e.m_locator.Find(name, RES_SCRIPT, 1); }

std::uint32_t LoadScript(Engine& e, const char* name) {
    if (!ScriptExists(e, name)) return plat::ReportFailure(name, "script not found"), 0;
    e.m_vars.SetSceneFlag(name);
    // Uses the path and offset that the lookup in ScriptExists left in the locator; another lookup
    // in between would replace them.
    if (e.m_script.Load(e.m_locator.m_resultPath, e.m_locator.m_resultOffset, name)) return 1;
    plat::ReportFailure(e.m_locator.m_resultPath, "the script cannot be loaded (damaged or empty)");
    return 0;
}

std::uint32_t Return(Engine& e) {
    ScriptPosition frame;
    if (!e.m_script.PeekFrame(&frame)) return 0;
    if (!LoadScript(e, frame.scriptName)) return 0;
    // Popped only after the load succeeded, so a failed return leaves the frame on the stack.
    e.m_script.PopFrame();
    return 1;
}

std::uint32_t RestartFromBeginning(Engine& e) {
    // 1.
    SystemScreen::CloseAll(e);
    // 2.
    Release(e);
    Start(e);
    e.m_gallery.ForgetReplay();
    // 3. The title replaces the background, and a movie on the layer goes with the
    //    background it played on, as a background command stops it.
    e.StopLayerMovie(0);
    SceneLayer::SetObjectImage(e, "bl", 0, 0, 0, RES_PICTURE, 0, 0, 1, 0);
    // 4.
    e.m_uiSubMode = 0;
    e.m_pageWord = 0;
    // 5.
    SceneLayer::SetGroupVisible(e, 0);
    // 6.
    e.StartTransition(20, 0);
    // 7.
    e.m_pictureBatchPending = 1;
    // 8.
    e.m_calendar.Clear();
    // 9.
    e.TickTransition();
    MessageWindow::ClearFace(e);
    // 10.
    e.m_buttonList.CutBack(e.m_textBox.m_windowButtonsWithBar);
    // 11.
    MessageWindow::HideAll(e);
    // 12. The return point belongs to the play-through that ends here.
    SaveData::TempSave(e, 1);
    return 1;
}

std::uint32_t RunFrame(Engine& e) {
    ScriptProgram& p = e.m_script;
    // 1. Also while the script waits.
    RunLayerCommands(e, e.m_frameTime, g_input.buttons[MOUSE_LEFT].state == INPUT_PRESSED ? 1 : 0);
    if (p.m_resume == 0) return 0;
    p.m_position.currentMessageRecord = p.m_position.pc;
    // Comes after RunLayerCommands, so commands already due still fire; the rest are dropped
    // before this run queues its own.
    p.ClearQueues();
    // A run ends when a command yields; it is cut after the end-of-script box or after
    // MAX_COMMANDS_PER_RUN commands, and then goes on in the next frame.
    bool cut = false;
    for (std::uint32_t n = 1;; ++n) {
        bool endReached = false;
        if (StepCommand(e, &endReached) == 0) break;
        if (endReached || n >= MAX_COMMANDS_PER_RUN) {
            cut = true;
            break;
        }
    }
    // Overwrites whatever a handler did to the flag during the run; only a value set after this
    // line reaches the next frame.
    p.m_resume = cut ? 1 : 0;
    // 7.
    e.TickTransition();
    // Queue A's delays count from the end of the run, not from the frame's start.
    p.m_clockA.startTime = plat::TimeGetTime();
    p.m_clockA.started = 1;
    return 1;
}

std::uint32_t Step(Engine& e) {
    bool endReached = false;
    return StepCommand(e, &endReached);
}

std::uint32_t Dispatch(Engine& e, const ScriptCommand& command) {
    switch (command.group) {
        case 0:
            return g_dispatch->messageCommand(e, command);
        case 16:
            return g_dispatch->flowCommand(e, command);
        case 32:
            return g_dispatch->pictureCommand(e, command);
        case 48:
            return g_dispatch->soundCommand(e, command);
        case 64:
            return g_dispatch->systemCommand(e, command);
        case 80:
            return g_dispatch->variableCommand(e, command);
        // An unknown group yields like a wait, so the script stands still until something sets the
        // resume flag.
        default:
            return 0;
    }
}

void EndSkipMode(Engine& e) {
    e.m_textBox.m_skipMode = 0;
    e.m_buttonList.SetCheckedById(0x200101, 0);
}

}  // namespace ScriptInterpreter

// With effect 0xFFFF, "room#blind" leaves "room" in text and puts "blind" in mask. A null mask is
// allowed: the text is still cut at the "#".
std::uint32_t SplitHashField(std::uint32_t effect, char* text, std::size_t textSize, char* mask,
                             std::size_t maskSize) {
    if (effect != 0xFFFF || text == nullptr || textSize == 0) return 0;
    // GetField writes its result into text, so both fields are read from this copy; otherwise the
    // mask would be gone after the first call. Input past 1023 bytes is dropped.
    char work[1024];
    std::size_t n = strnlen(text, textSize);
    if (n > sizeof work - 1) n = sizeof work - 1;
    std::memcpy(work, text, n);
    work[n] = '\0';
    GetField(work, 0, '#', text, textSize);
    if (mask != nullptr && maskSize > 0) GetField(work, 1, '#', mask, maskSize);
    return 1;
}
