#pragma once
// Runs the loaded compiled script inside the game screen's frame: one run of commands
// per frame while the resume flag is set, until a command yields. The operations work
// on the Engine's script program and variables. Main thread only.
#include <cstddef>
#include <cstdint>

class Engine;
struct ScriptCommand;

// Handler results: 1 go on in this frame, 0 stop until something sets the resume flag.
using ScriptCommandHandler = std::uint32_t (*)(Engine& engine, ScriptCommand command);

// Where each group's commands go, and what happens when skip mode meets a command never
// executed before. Tests install their own table; the game uses the defaults.
struct ScriptDispatchTable {
    ScriptCommandHandler messageCommand;   // group 0
    ScriptCommandHandler flowCommand;      // group 16
    ScriptCommandHandler pictureCommand;   // group 32
    ScriptCommandHandler soundCommand;     // group 48
    ScriptCommandHandler systemCommand;    // group 64
    ScriptCommandHandler variableCommand;  // group 80
    void (*endSkip)(Engine& engine);
};

const ScriptDispatchTable& DefaultScriptDispatch();
// Null restores the defaults.
void SetScriptDispatch(const ScriptDispatchTable* table);

namespace ScriptInterpreter {

// A run that never yields is cut here and goes on in the next frame.
constexpr std::uint32_t MAX_COMMANDS_PER_RUN = 4096;

std::uint32_t Start(Engine& engine);
std::uint32_t Release(Engine& engine);
std::uint32_t ScriptExists(Engine& engine, const char* name);
std::uint32_t LoadScript(Engine& engine, const char* name);
std::uint32_t Return(Engine& engine);
std::uint32_t RestartFromBeginning(Engine& engine);
std::uint32_t RunFrame(Engine& engine);
std::uint32_t Step(Engine& engine);
std::uint32_t Dispatch(Engine& engine, const ScriptCommand& command);
// Fires the due delayed layer commands of both queues; leftPressed is 1 when the left
// button went down in this frame. 1.
std::uint32_t RunLayerCommands(Engine& engine, std::uint32_t now, std::uint32_t leftPressed);

// The group handlers, each with the commands of its own component.
std::uint32_t ExecMessageCommand(Engine& engine, ScriptCommand command);
std::uint32_t ExecFlowCommand(Engine& engine, ScriptCommand command);
std::uint32_t ExecPictureCommand(Engine& engine, ScriptCommand command);
std::uint32_t ExecSoundCommand(Engine& engine, ScriptCommand command);
std::uint32_t ExecSystemCommand(Engine& engine, ScriptCommand command);
std::uint32_t ExecVariableCommand(Engine& engine, ScriptCommand command);
// Skip mode stops at a command never executed before ($sys[40] = 0).
void EndSkipMode(Engine& engine);
// The command being executed becomes the current message record, so that a game saved
// now restarts with it.
void TakeMessageRecord(Engine& engine);
// Whether the record of the loaded script offers choices (16:20, 16:22).
bool RecordShowsChoices(const Engine& engine, std::uint32_t record);
// A game loaded at its choices (pc at their record): the window stands in place with
// the message that stood under the choices, whole, as the player left it, when only
// commands that leave the window's text alone stand between the two; then the choices
// run again at once.
void ResumeAtChoices(Engine& engine);

}  // namespace ScriptInterpreter

// Effect 0xFFFF names a picture and a mask joined by "#": splits them (1); any other
// effect leaves both texts alone (0).
std::uint32_t SplitHashField(std::uint32_t effect, char* text, std::size_t textSize, char* mask,
                             std::size_t maskSize);
