// Fuzz entry for the compiled-script loader: the bytes loaded from memory and from a
// file at an offset, then every record expanded, its payload read as text, and a label
// looked up.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "scenario/script/script_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto program = std::make_unique<ScriptProgram>();
    static auto command = std::make_unique<ScriptCommand>();
    const char* path = fuzz::WriteInput("script/fuzz.sct", data, size);
    program->LoadBytes(data, size, "fuzz");
    for (std::int32_t i = 0; i < program->RecordCount() && i < 4096; ++i) {
        program->GetCommand(i, command.get());
        char text[64];
        PayloadText(*command, i % 8, text, sizeof text);
    }
    program->FindLabel("top");
    program->JumpToLabel("aside");
    program->FetchCurrent(command.get(), 1);
    if (size > 4) program->Load(path, data[0] & 3, "fuzz");
    program->Free(1);
    return 0;
}
