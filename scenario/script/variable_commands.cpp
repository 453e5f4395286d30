#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "scenario/effects/wait_controller.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// The wait each of the wait commands starts.
struct WaitCommand {
    std::uint16_t command;
    std::uint32_t kind;
};

const WaitCommand kWaitCommands[] = {
    {40, WAIT_TIME_OR_ADVANCE},
    {41, WAIT_TIME},
    {42, WAIT_MUSIC},
    {50, WAIT_SOUND_FIRST},
    {51, WAIT_SOUND_FIRST + 1},
    {52, WAIT_SOUND_FIRST + 2},
    {53, WAIT_SOUND_LAST},
    {55, WAIT_ADVANCE},
    {60, WAIT_MOVIE_OR_ADVANCE},
    {61, WAIT_MOVIE},
};

// Operator, kinds and indexes of an arithmetic or comparison at the offset.
struct Operation {
    std::uint8_t op;
    std::uint8_t kindA;
    std::uint8_t kindB;
    std::uint16_t indexA;
    std::uint16_t indexB;
};

Operation OperationAt(const ScriptCommand& c, std::size_t at) {
    const std::uint8_t* p = c.payload + at;
    return {p[0], p[1], p[2], GetU16(p + 3), GetU16(p + 5)};
}

std::uint32_t WaitKindOfCommand(std::uint16_t command) {
    for (const WaitCommand& w : kWaitCommands)
        if (w.command == command) return w.kind;
    return WAIT_NONE;
}

}  // namespace

namespace ScriptInterpreter {

std::uint32_t ExecVariableCommand(Engine& e, ScriptCommand c) {
    ScriptVariables& v = e.m_vars;
    char text[sizeof c.payload + 1];
    switch (c.command) {
        case 0:
            v.ClearBanks(2);
            return 1;
        case 1: {
            const Operation a = OperationAt(c, 0);
            v.Apply(a.op, a.kindA, a.indexA, a.kindB, a.indexB);
            return 1;
        }
        case 2: {
            const Operation test = OperationAt(c, 0);
            const Operation a = OperationAt(c, 7);
            if (v.Compare(test.op, test.kindA, test.indexA, test.kindB, test.indexB))
                v.Apply(a.op, a.kindA, a.indexA, a.kindB, a.indexB);
            return 1;
        }
        case 3:
            if (c.payload[0])
                v.UnlockAll();
            else
                v.LockAll();
            return 1;
        case 4:
            PayloadText(c, 1, text, sizeof text);
            // A name in both lists names only its CG.
            if (c.payload[0]) {
                if (!v.SetCgFlag(text)) v.SetSceneFlag(text);
            } else if (!v.ClearCgFlag(text)) {
                v.ClearSceneFlag(text);
            }
            return 1;
        case 20:
            e.m_script.m_position.scriptNumber = GetU16(c.payload);
            return 1;
        case 21:
        case 22:
            PayloadText(c, 0, text, sizeof text);
            v.SetString(c.command - 21u, text);
            return 1;
        case 30: {
            // Only the low 8 bits are kept: N above 256 wraps.
            const std::uint16_t n = GetU16(c.payload);
            v.m_glo[0] = 0;
            if (n > 0) v.m_glo[0] = static_cast<std::uint8_t>(NextRandom() % n);
            return 1;
        }
        case 100: {
            // The mini-game reads its section name from custom line 4. A name too long
            // for the line stays out whole rather than cut into another section's name.
            char* line = e.m_keyLines[4];
            std::memset(line, 0, sizeof e.m_keyLines[4]);
            PayloadText(c, 0, text, sizeof text);
            if (std::strlen(text) < sizeof e.m_keyLines[4]) std::memcpy(line, text, std::strlen(text));
            // The game's end resumes the script. A game that cannot start leaves nothing
            // to do that: the script goes on at once with the result 0.
            if (e.StartMiniGame()) return 0;
            v.m_glo[0] = 0;
            return 1;
        }
        default: {
            const std::uint32_t kind = WaitKindOfCommand(c.command);
            if (kind == WAIT_NONE) return 1;
            e.StartWait(kind, GetU32(c.payload));
            return 0;
        }
    }
}

}  // namespace ScriptInterpreter
