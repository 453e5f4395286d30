#include "engine/core/engine.h"
#include "scenario/message/confirm_box.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"
#include "engine/base/forbidden.h"

namespace ScriptInterpreter {

std::uint32_t ExecSystemCommand(Engine& engine, ScriptCommand command) {
    switch (command.command) {
        case 0:
            // The quit question; a box that cannot open answers no, and the script goes on.
            return engine.m_confirmBox.Open(engine, CONFIRM_QUIT, CONFIRM_YES_QUIT, 0) ? 0 : 1;
        // The other system commands join here; until then they take the unknown-command result.
        default:
            return 0;
    }
}

}  // namespace ScriptInterpreter
