#include <cstdio>
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "platform/debug.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"
#include "screens/button_menu.h"
#include "screens/ring_select.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Target kinds of jumps, calls and conditional jumps.
constexpr std::uint8_t TARGET_LABEL = 1;
constexpr std::uint8_t TARGET_SCRIPT = 2;

// false when the target label or script is missing: the position stays.
bool JumpTo(Engine& e, std::uint8_t fields, std::uint8_t kind, const char* text) {
    char target[1024];
    GetField(text, 0, ',', target, sizeof target);
    if (kind == TARGET_LABEL) return e.m_script.JumpToLabel(target) != 0;
    if (kind != TARGET_SCRIPT || !ScriptInterpreter::LoadScript(e, target)) return false;
    if (fields > 1) {
        char label[1024];
        GetField(text, 1, ',', label, sizeof label);
        // A missing label leaves the new script at record 0.
        e.m_script.JumpToLabel(label);
    }
    return true;
}

// The face goes once no character is on the scene; skip mode may stop at a choice; the
// game is auto-saved before it, then the menu opens (0: the script yields).
std::uint32_t OfferChoices(Engine& e, const ScriptCommand& c, std::uint32_t filter) {
    // 1.
    bool anyone = false;
    for (int k = 0; k < kSceneCharacters; ++k)
        if (e.m_layers[0].m_groups[kScenePictureGroups + k].GetFrontObject(0, 1)) anyone = true;
    if (!anyone) MessageWindow::ClearFace(e);
    // 2.
    if (e.m_vars.m_sys[41] == 1) MessageWindow::SetSkipMode(e, 0);
    // 3.
    ScriptInterpreter::TakeMessageRecord(e);
    // 4.
    SaveData::AutoSave(e, 1);
    // 5.
    char text[sizeof c.payload + 1];
    PayloadText(c, 3, text, sizeof text);
    return e.ShowChoices(c.payload[2], text, filter);
}

constexpr std::size_t kMenuFieldSize = 256;

struct MenuFields {
    char field[3][kMenuFieldSize] = {};
};

// The text at 4 of a menu command: its first n comma-separated fields.
MenuFields ReadMenuFields(const ScriptCommand& c, int n) {
    char text[sizeof c.payload + 1];
    PayloadText(c, 4, text, sizeof text);
    MenuFields m;
    for (int i = 0; i < n; ++i) GetField(text, i, ',', m.field[i], kMenuFieldSize);
    return m;
}

// Effect 0xFFFF takes the mask after "#" in the field (the field keeps the picture), or
// effect 1 when the mask cannot be loaded.
std::uint32_t MenuEffect(Engine& e, std::uint32_t effect, char* field) {
    char mask[kMenuFieldSize] = {};
    if (SplitHashField(effect, field, kMenuFieldSize, mask, sizeof mask) && !e.LoadTransitionMask(mask))
        effect = 1;
    return effect;
}

// 16:41 (with the mode menu) and 16:91: the picture menu over the menu picture, its
// items highlighted from the second picture.
std::uint32_t OpenPictureMenu(Engine& e, const ScriptCommand& c) {
    // 1.
    SceneLayer::SetGroupVisible(e, 0);
    // 2.
    ScriptInterpreter::TakeMessageRecord(e);
    // 3. and 4.
    MenuFields m = ReadMenuFields(c, 2);
    const std::uint32_t effect = MenuEffect(e, GetU16(c.payload), m.field[1]);
    // 5.
    e.StartTransition(effect, 0);
    // 6.
    ButtonMenu::Open(e, GetU16(c.payload + 2), m.field[0], m.field[0], m.field[1], m.field[1],
                     c.command == 41 ? 1 : 0);
    // 7.
    SaveData::AutoSave(e, 1);
    return 1;
}

// 16:42: the grid menu; a background of "-" keeps the scene as it is, without a
// transition.
std::uint32_t OpenGridMenu(Engine& e, const ScriptCommand& c) {
    ScriptInterpreter::TakeMessageRecord(e);
    MenuFields m = ReadMenuFields(c, 3);
    const std::uint32_t effect = MenuEffect(e, GetU16(c.payload), m.field[2]);
    if (m.field[0][0] != '-') {
        SceneLayer::SetGroupVisible(e, 0);
        e.StartTransition(effect, 0);
    }
    ButtonMenu::OpenGrid(e, GetU16(c.payload + 2), m.field[0], m.field[1], m.field[2]);
    SaveData::AutoSave(e, 1);
    return 1;
}

std::int16_t S16(const ScriptCommand& c, std::size_t offset) {
    return static_cast<std::int16_t>(GetU16(c.payload + offset));
}

// 16:92: the characters go, the ring opens under a transition (a mask that cannot load
// falls back to effect 1) and the game is auto-saved. 0 (the script yields until a pick
// closes the ring) when it opened; without its definition the script goes on.
std::uint32_t OpenRingSelect(Engine& e, const ScriptCommand& c) {
    SceneLayer::SetGroupVisible(e, 0);
    ScriptInterpreter::TakeMessageRecord(e);
    MenuFields m = ReadMenuFields(c, 1);
    e.StartTransition(MenuEffect(e, GetU16(c.payload), m.field[0]), 0);
    const std::uint32_t opened = RingSelect::Open(e, m.field[0], GetU16(c.payload + 2));
    SaveData::AutoSave(e, 1);
    return opened ? 0 : 1;
}

}  // namespace

namespace ScriptInterpreter {

std::uint32_t ExecFlowCommand(Engine& e, ScriptCommand c) {
    char text[sizeof c.payload + 1];
    switch (c.command) {
        case 1:
        case 2: {
            PayloadText(c, 2, text, sizeof text);
            const bool pushed = c.command == 2 && e.m_script.PushFrame();
            if (c.command == 2 && !pushed) {
                char why[sizeof text + 128];
                std::snprintf(why, sizeof why,
                              "the call to %s is refused: %d calls deep already, its return goes back to the "
                              "last saved",
                              text, ScriptProgram::CALL_STACK_DEPTH);
                plat::ReportFailure(e.m_script.m_position.scriptName, why);
            }
            // A call that goes nowhere keeps no frame, else every such call would leave
            // one behind for a later return. The position has not moved, so popping the
            // frame only takes it off.
            if (!JumpTo(e, c.payload[0], c.payload[1], text) && pushed) e.m_script.PopFrame();
            return 1;
        }
        case 3:
            // A scene replayed from the gallery ends here.
            e.m_gallery.ClearMarker(e.m_script.m_position.scriptName);
            Return(e);
            return 1;
        case 4:
        case 5: {
            const bool holds = e.m_vars.Compare(c.payload[0], c.payload[1], GetU16(c.payload + 3), c.payload[2],
                                                GetU16(c.payload + 5)) != 0;
            if (!holds) return 1;
            if (c.command == 5) {
                Return(e);
                return 1;
            }
            PayloadText(c, 8, text, sizeof text);
            if (c.payload[7] == TARGET_LABEL)
                e.m_script.JumpToLabel(text);
            else if (c.payload[7] == TARGET_SCRIPT)
                LoadScript(e, text);
            return 1;
        }
        case 20:
        case 22:
            return OfferChoices(e, c, c.command == 22 ? 1 : 0);
        case 40:
            e.m_vars.ClearBanks(1);
            return 1;
        case 41:
        case 91:
            return OpenPictureMenu(e, c);
        case 42:
            return OpenGridMenu(e, c);
        case 50:
            PayloadText(c, 8, text, sizeof text);
            return ButtonMenu::AddTextItem(e, S16(c, 0), S16(c, 2), S16(c, 4), S16(c, 6), text);
        case 51:
            return ButtonMenu::DefineItem(e, GetU16(c.payload), c.payload + 2, sizeof c.payload - 2);
        case 92:
            return OpenRingSelect(e, c);
        default:
            return 1;
    }
}

}  // namespace ScriptInterpreter
