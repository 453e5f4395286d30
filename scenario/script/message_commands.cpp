#include <cstring>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "scenario/message/message_window.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Limits of the format: a message with its brackets, and a name or voice name.
constexpr std::size_t kMessageBytes = 255;
constexpr std::size_t kNameBytes = 63;
// Room for the name markers to grow into the player names.
constexpr std::size_t kTextBuffer = 1024;
constexpr std::size_t kNameBuffer = 256;

const char* const kBrackets[3][2] = {{"「", "」"}, {"『", "』"}, {"（", "）"}};

// Field index of the text, cut to limit bytes on a character boundary.
void Field(const char* text, int index, std::size_t limit, char* out, std::size_t outSize) {
    char field[4097];
    GetField(text, index, ',', field, sizeof field);
    CopyCharsBounded(out, limit + 1 < outSize ? limit + 1 : outSize, field);
}

}  // namespace

namespace ScriptInterpreter {

void TakeMessageRecord(Engine& e) {
    const std::uint32_t pc = e.m_script.m_position.pc;
    e.m_script.m_position.currentMessageRecord = pc > 0 ? pc - 1 : 0;
}

std::uint32_t ExecMessageCommand(Engine& e, ScriptCommand c) {
    MessageTextBox& tb = e.m_textBox;
    char payload[sizeof c.payload + 1];
    PayloadText(c, 0, payload, sizeof payload);
    switch (c.command) {
        case 0:
        case 1: {
            char text[kTextBuffer];
            char name[kNameBuffer] = {};
            char voice[kNameBuffer] = {};
            TakeMessageRecord(e);
            Field(payload, 0, kMessageBytes, text, sizeof text);
            if (c.command == 1) Field(payload, 1, kNameBytes, voice, sizeof voice);
            MessageWindow::ShowMessage(e, text, sizeof text, name, sizeof name, voice);
            return 0;
        }
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: {
            const char* const* pair = kBrackets[(c.command - 2) / 2];
            const std::size_t brackets = std::strlen(pair[0]) + std::strlen(pair[1]);
            char speech[kTextBuffer];
            char text[kTextBuffer];
            char name[kNameBuffer];
            char voice[kNameBuffer];
            TakeMessageRecord(e);
            Field(payload, 0, kNameBytes, name, sizeof name);
            Field(payload, 1, kMessageBytes - brackets, speech, sizeof speech);
            Field(payload, 2, kNameBytes, voice, sizeof voice);
            std::snprintf(text, sizeof text, "%s%s%s", pair[0], speech, pair[1]);
            MessageWindow::ShowMessage(e, text, sizeof text, name, sizeof name, voice);
            return 0;
        }
        case 20: {
            // Dialogs 103 and 104 exist for one and two names.
            const int n = c.payload[0] >= 1 ? 2 : 1;
            // NameDialog::SetEntry and NameDialog::Show join here with the name-entry dialog;
            // until then the names are the default ones.
            for (int i = 0; i < n; ++i) tb.SetName(i, tb.m_defaultNames[i]);
            return 1;
        }
        case 40:
            tb.m_textColour = (static_cast<std::uint32_t>(c.payload[0]) << 16) |
                              (static_cast<std::uint32_t>(c.payload[1]) << 8) | c.payload[2];
            return 1;
        case 60:
            MessageWindow::SetPendingFace(e, payload);
            return 1;
        case 61:
            e.m_vars.m_sys[15] = c.payload[0] != 0 ? 1 : 0;
            return 1;
        default:
            // Nothing would ever resume a script waiting here: go on.
            return 1;
    }
}

}  // namespace ScriptInterpreter
