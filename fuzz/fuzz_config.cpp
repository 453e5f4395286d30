// Fuzz entry for the configuration: Engine::LoadConfig over a whole "_system" (with the
// name lists, file macros and character parameters it reads from it), in a game folder
// of its own.
#include <cstddef>
#include <cstdint>

#include "engine/core/engine.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("script/_system.txt", data, size);
    // One Engine for the run: making one per input (as at start-up) costs 20 ms. The
    // character table reads its lines once, so it starts over as in a new Engine.
    static Engine* engine = new Engine;
    engine->m_charaParams = CharaParamTable();
    engine->LoadConfig();
    return 0;
}
