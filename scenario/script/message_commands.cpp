#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "scenario/message/message_window.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"
#include "screens/system_screen.h"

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

struct MessageFields {
    char text[kTextBuffer] = {};
    char name[kNameBuffer] = {};
    char voice[kNameBuffer] = {};
};

bool IsMessage(const ScriptCommand& c) { return c.group == 0 && c.command <= 7; }

// What a text command (0:0 to 0:7) shows: the text, in the brackets of its kind for
// speech, the speaker's name and the voice.
MessageFields MessageOf(const ScriptCommand& c) {
    char payload[sizeof c.payload + 1];
    PayloadText(c, 0, payload, sizeof payload);
    MessageFields m;
    if (c.command <= 1) {
        Field(payload, 0, kMessageBytes, m.text, sizeof m.text);
        if (c.command == 1) Field(payload, 1, kNameBytes, m.voice, sizeof m.voice);
        return m;
    }
    const char* const* pair = kBrackets[(c.command - 2) / 2];
    const std::size_t brackets = std::strlen(pair[0]) + std::strlen(pair[1]);
    char speech[kTextBuffer];
    Field(payload, 0, kNameBytes, m.name, sizeof m.name);
    Field(payload, 1, kMessageBytes - brackets, speech, sizeof speech);
    Field(payload, 2, kNameBytes, m.voice, sizeof m.voice);
    std::snprintf(m.text, sizeof m.text, "%s%s%s", pair[0], speech, pair[1]);
    return m;
}

// Commands that may stand between a message and the choices under it and leave the
// message on screen: conditions, sounds, variables and waits, settings, layer commands,
// the calendar and the gauge. Anything else (a label that a jump may reach, a jump, a
// call, a picture batch, a screen) may have put another page there, or none.
struct KeptText {
    std::uint16_t group;
    std::uint16_t first, last;
};

const KeptText kTextStays[] = {
    {0, 40, 40},    {0, 60, 61},    {16, 4, 5},     {16, 40, 40},   {32, 250, 250},
    {32, 500, 501}, {32, 510, 510}, {32, 900, 900}, {32, 990, 991}, {48, 0, 0xFFFF},
    {64, 40, 44},   {64, 100, 100}, {64, 102, 102}, {80, 0, 99},
};

bool TextStays(const ScriptCommand& c) {
    for (const KeptText& k : kTextStays)
        if (c.group == k.group && c.command >= k.first && c.command <= k.last) return true;
    return false;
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
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: {
            TakeMessageRecord(e);
            MessageFields m = MessageOf(c);
            MessageWindow::ShowMessage(e, m.text, sizeof m.text, m.name, sizeof m.name, m.voice);
            return 0;
        }
        case 20: {
            // Dialogs 103 and 104 exist for one and two names.
            const int n = c.payload[0] >= 1 ? 2 : 1;
            NameDialog& d = e.m_nameDialog;
            for (int i = 0; i < n; ++i) d.SetEntry(i, tb.m_currentNames[i], tb.m_defaultNames[i]);
            d.m_count = n;
            d.m_mode = 0;
            NameDialog::Show(e.m_instance, e.m_window.m_window, n == 2 ? NAME_DIALOG_TWO : NAME_DIALOG_ONE,
                             &d);
            for (int i = 0; i < n; ++i) tb.SetName(i, d.m_texts[i]);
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

bool RecordShowsChoices(const Engine& e, std::uint32_t record) {
    auto c = std::make_unique<ScriptCommand>();
    if (!e.m_script.GetCommand(static_cast<std::int32_t>(record), c.get())) return false;
    return c->group == 16 && (c->command == 20 || c->command == 22);
}

void ResumeAtChoices(Engine& e) {
    ScriptProgram& p = e.m_script;
    // In place at once, as the choices stood over it: a slide would still be running
    // when they show.
    MessageWindow::SetVisible(e, 1, 1);
    auto c = std::make_unique<ScriptCommand>();
    for (std::uint32_t i = p.m_position.pc; i-- > 0;) {
        if (!p.GetCommand(static_cast<std::int32_t>(i), c.get())) break;
        if (IsMessage(*c)) {
            // Drawn as the player read it: in the read colour when the setting asks.
            p.m_currentRead = e.m_vars.IsRead(p.m_position.scriptNumber, i);
            MessageFields m = MessageOf(*c);
            MessageWindow::ShowMessage(e, m.text, sizeof m.text, m.name, sizeof m.name, m.voice);
            e.m_textBox.RevealStep(1);
            e.m_pages[MESSAGE_PAGE].m_state = PAGE_STATE_COMPLETE;
            break;
        }
        if (!TextStays(*c)) break;
    }
    Step(e);
}

}  // namespace ScriptInterpreter
