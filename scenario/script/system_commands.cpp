#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/dialogs/display_settings_dialog.h"
#include "scenario/message/confirm_box.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"
#include "screens/album_screen.h"
#include "screens/chara_view.h"
#include "screens/config_screen.h"
#include "screens/gallery_screen.h"
#include "screens/save_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// 64:42's operand equals 0: the forced auto that no click ends.
bool OperandIsZero(const Engine& e, const ScriptCommand& c) {
    return e.m_vars.Compare(0, c.payload[1], GetU16(c.payload + 2), OPERAND_LITERAL, 0) != 0;
}

void EndForcedAuto(Engine& e) {
    MessageTextBox& tb = e.m_textBox;
    tb.m_forcedAuto = 0;
    tb.m_forcedAutoSkippable = 0;
    e.m_buttonList.SetCheckedById(TWB_AUTO_ID, 0);
}

}  // namespace

namespace ScriptInterpreter {

std::uint32_t ExecSystemCommand(Engine& e, ScriptCommand c) {
    MessageTextBox& tb = e.m_textBox;
    std::uint8_t* sys = e.m_vars.m_sys;
    const std::uint8_t byte = c.payload[0];
    switch (c.command) {
        case 0:
            // The quit question; a box that cannot open answers no, and the script goes on.
            return e.m_confirmBox.Open(e, CONFIRM_QUIT, CONFIRM_YES_QUIT, 0) ? 0 : 1;
        case 20:
        case 21:
        case 22: {
            // A screen that does not open lets the script go on.
            static std::uint32_t (*const kOpen[3])(Engine&, std::uint32_t) = {
                SaveScreen::Open, LoadScreen::Open, ConfigScreen::Open};
            return kOpen[c.command - 20](e, 1) ? 0 : 1;
        }
        case 40:
            MessageWindow::SetSkipMode(e, byte ? 1 : 0);
            return 1;
        case 41:
            if (byte) {
                tb.m_forcedAuto = 1;
                e.m_buttonList.SetCheckedById(TWB_AUTO_ID, 1);
            } else {
                tb.m_autoMode = 0;
                EndForcedAuto(e);
            }
            return 1;
        case 42:
            if (byte == 0) {
                EndForcedAuto(e);
                return 1;
            }
            if (OperandIsZero(e, c))
                tb.m_forcedAuto = 1;
            else
                tb.m_forcedAutoSkippable = 1;
            e.m_buttonList.SetCheckedById(TWB_AUTO_ID, 1);
            return 1;
        case 43:
            sys[104] = byte ? 0 : 1;
            return 1;
        case 44:
            if ((byte == 1 && sys[42] != 0) || (byte == 2 && sys[43] != 0)) MessageWindow::SetSkipMode(e, 0);
            return 1;
        case 60: {
            // The gallery opens under a transition; its items follow.
            SceneLayer::SetGroupVisible(e, 0);
            TakeMessageRecord(e);
            char text[sizeof c.payload + 1];
            PayloadText(c, 4, text, sizeof text);
            char fields[4][kScreenPictureNameSize * 2];
            for (int i = 0; i < 4; ++i) GetField(text, i, ',', fields[i], sizeof fields[i]);
            std::uint32_t effect = GetU16(c.payload);
            char mask[sizeof fields[3]] = {};
            if (SplitHashField(effect, fields[3], sizeof fields[3], mask, sizeof mask) &&
                !e.LoadTransitionMask(mask))
                effect = 1;
            e.StartTransition(effect, 0);
            return GalleryScreen::Open(e, GetU16(c.payload + 2), fields[2], fields[2], fields[3], fields[3],
                                       fields[0], fields[1]);
        }
        case 70: {
            // An item that no gallery waits for is left out; yielding on it would leave
            // the script waiting with nothing to resume it.
            if (e.m_pages[EXTRA_PAGE].m_screenCounter == 0) return 1;
            char text[sizeof c.payload + 1];
            PayloadText(c, 10, text, sizeof text);
            return GalleryScreen::AddItem(e, GetU16(c.payload),
                                          static_cast<std::int16_t>(GetU16(c.payload + 2)),
                                          static_cast<std::int16_t>(GetU16(c.payload + 4)),
                                          static_cast<std::int16_t>(GetU16(c.payload + 6)),
                                          static_cast<std::int16_t>(GetU16(c.payload + 8)), text);
        }
        case 63: {
            // The record is this command: a game saved from the album's mode menu opens
            // the album again when it is loaded.
            char text[sizeof c.payload + 1];
            std::memcpy(text, c.payload, sizeof c.payload);
            text[sizeof c.payload] = 0;
            char background[kScreenPictureNameSize], buttons[kScreenPictureNameSize];
            GetField(text, 0, ',', background, sizeof background);
            GetField(text, 1, ',', buttons, sizeof buttons);
            SceneLayer::SetGroupVisible(e, 0);
            ScriptInterpreter::TakeMessageRecord(e);
            AlbumScreen::Open(e, background, buttons);
            return 0;
        }
        case 62:
            // A viewer that does not open lets the script go on.
            return CharaViewScreen::Open(e) ? 0 : 1;
        case 100:
        case 101: {
            const std::uint16_t slot = GetU16(c.payload);
            // Slot 0 holds the settings, not a game: reading it resumes nothing.
            bool done = false;
            if (c.command == 100)
                done = SaveData::Write(e, slot) != 0;
            else if (slot != SAVE_SLOT_SYSTEM)
                done = SaveData::Read(e, slot, tb.m_windowButtonsWithBar) != 0;
            // A failed save or load is told to the script, which can test it.
            sys[SYS_SAVE_RESULT] = done ? 1 : 0;
            // The save data names a file that cannot be written or is refused.
            if (!done)
                DebugPrintf("%s slot %u failed\n", c.command == 100 ? "saving" : "loading",
                            static_cast<unsigned>(slot));
            // A loaded game resumes by itself after its transition.
            return c.command == 101 && done ? 0 : 1;
        }
        case 102:
            // Written even where saving is not allowed.
            SaveData::AutoSave(e, 0);
            return 1;
        case 900:
            return DisplayWizard::Start(e) ? 0 : 1;
        default:
            return 0;
    }
}

}  // namespace ScriptInterpreter
