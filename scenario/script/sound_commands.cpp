/*
 * Turns the sound commands of a script into calls on Engine for music, voice and effects. Each
 * command decodes its own payload: a name that follows the two 16-bit numbers starts at byte 4,
 * while text without them starts at byte 0. All paths return 1, so the script goes on at once and
 * an unknown number is passed over.
 */
#include "engine/base/byte_order.h"
#include "engine/core/engine.h"
#include "scenario/audio/sound_channel.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// A sound name of the payload; one longer than its 31 characters names no sound.
void Name(const ScriptCommand& c, std::size_t offset, char (&out)[32]) {
    char text[sizeof c.payload + 1];
    PayloadText(c, offset, text, sizeof text);
    CopyResourceName(out, text);
}

}  // namespace

namespace ScriptInterpreter {

std::uint32_t ExecSoundCommand(Engine& e, ScriptCommand c) {
    char name[32];
    // Meaningful only for commands that carry these numbers; for 100 the same bytes are the start
    // of the voice name.
    const std::uint16_t fadeMs = GetU16(c.payload);
    const std::uint16_t percent = GetU16(c.payload + 2);
    switch (c.command) {
        case 0:
            Name(c, 4, name);
            e.PlayBgm(name, fadeMs, percent);
            return 1;
        case 1:
            e.StopBgm();
            return 1;
        case 2:
            e.FadeOutBgm(fadeMs);
            return 1;
        case 100:
            Name(c, 0, name);
            e.PlayVoice(name, 0, 0);
            return 1;
        case 101:
            e.StopVoice();
            return 1;
        default:
            break;
    }
    // The effect families: 2xx, 3xx and 4xx on channels 2, 3 and 4.
    const int channel = c.command / 100;
    // The hundreds pick the channel and the rest the action: 301 loops a sound on channel 3, 402
    // stops channel 4.
    if (channel < SOUND_CH_SE_FIRST || channel > SOUND_CH_SE_LAST) return 1;
    switch (c.command % 100) {
        case 4:
            // Action 4 is action 0 made conditional: it plays only while $sys byte 11 is nonzero.
            if (e.m_vars.m_sys[11] == 0) return 1;
            [[fallthrough]];
        case 0:
        case 1:
            Name(c, 4, name);
            e.PlaySound(channel, name, fadeMs, percent,
                        c.command % 100 == 1 ? SOUND_MODE_LOOP : SOUND_MODE_ONESHOT, 0);
            return 1;
        case 2:
            e.StopSound(channel);
            return 1;
        case 3: {
            char text[sizeof c.payload + 1];
            PayloadText(c, 0, text, sizeof text);
            e.PlaySoundRandom(channel, text, 1);
            return 1;
        }
        default:
            return 1;
    }
}

}  // namespace ScriptInterpreter
