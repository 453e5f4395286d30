#include "scenario/script/script_interpreter.h"

#include "scenario/script/script_program.h"
#include "engine/base/forbidden.h"

namespace ScriptInterpreter {

std::uint32_t ExecPictureCommand(Engine& engine, ScriptCommand command) {
    (void)engine;
    (void)command;
    // The picture commands (group 32) join here; until then every command takes the unknown-command result.
    return 1;
}

}  // namespace ScriptInterpreter
