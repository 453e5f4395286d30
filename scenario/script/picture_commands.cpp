#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

using PictureHandler = std::uint32_t (*)(Engine& e, const ScriptCommand& c);

// Texts of a payload are taken whole: a cut movie name would name another file.
constexpr std::size_t kPayloadTextBytes = sizeof(ScriptCommand::payload) + 1;

// 300: full-screen movie; the script waits for its end when it started.
std::uint32_t FullScreenMovie(Engine& e, const ScriptCommand& c) {
    char name[kPayloadTextBytes];
    PayloadText(c, 3, name, sizeof name);
    return e.PlayMovie(name, c.payload[0], GetU16(c.payload + 1)) ? 0 : 1;
}

// 310: movie on the picture layer; field 1 of the list is a second name that is not read.
std::uint32_t LayerMovie(Engine& e, const ScriptCommand& c) {
    char list[kPayloadTextBytes];
    char name[kPayloadTextBytes];
    char second[kPayloadTextBytes];
    PayloadText(c, 5, list, sizeof list);
    GetField(list, 0, ',', name, sizeof name);
    GetField(list, 1, ',', second, sizeof second);
    e.PlayLayerMovie(static_cast<int>(e.m_script.m_pictureLayer), name, second, c.payload[4],
                     GetU16(c.payload), GetU16(c.payload + 2));
    return 1;
}

// 311: stop the layer's movie.
std::uint32_t StopMovie(Engine& e, const ScriptCommand&) {
    e.StopLayerMovie(static_cast<int>(e.m_script.m_pictureLayer));
    return 1;
}

struct PictureEntry {
    std::uint16_t command;
    PictureHandler handler;
};

// The other picture commands join this table.
const PictureEntry kPictureCommands[] = {
    {300, FullScreenMovie},
    {310, LayerMovie},
    {311, StopMovie},
};

}  // namespace

namespace ScriptInterpreter {

std::uint32_t ExecPictureCommand(Engine& engine, ScriptCommand command) {
    for (const PictureEntry& entry : kPictureCommands)
        if (entry.command == command.command) return entry.handler(engine, command);
    // A command number not in the table does nothing.
    return 1;
}

}  // namespace ScriptInterpreter
