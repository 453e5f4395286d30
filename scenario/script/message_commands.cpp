#include "scenario/script/script_interpreter.h"

#include "scenario/script/script_program.h"
#include "engine/base/forbidden.h"

namespace ScriptInterpreter {

std::uint32_t ExecMessageCommand(Engine& engine, ScriptCommand command) {
    (void)engine;
    (void)command;
    // The message commands (group 0) join here; until then every command takes the unknown-command result.
    return 0;
}

}  // namespace ScriptInterpreter
