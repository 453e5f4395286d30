#include "scenario/script/script_interpreter.h"

#include "scenario/script/script_program.h"
#include "engine/base/forbidden.h"

namespace ScriptInterpreter {

std::uint32_t ExecSoundCommand(Engine& engine, ScriptCommand command) {
    (void)engine;
    (void)command;
    // The sound commands (group 48) join here; until then every command takes the unknown-command result.
    return 1;
}

}  // namespace ScriptInterpreter
