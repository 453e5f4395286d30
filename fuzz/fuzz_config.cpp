// Fuzz entry for the configuration: Engine::LoadConfig over a whole "_system" (with the
// name lists, file macros and character parameters it reads from it), in a game folder
// of its own, with the sizes it keeps checked; then the configuration screen's part lines
// of its first page.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/engine.h"
#include "fuzz/fuzz_support.h"
#include "screens/config_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("script/_system.txt", data, size);
    // One Engine for the run: making one per input (as at start-up) costs 20 ms. The
    // character table reads its lines once, so it starts over as in a new Engine.
    static Engine* engine = new Engine;
    engine->m_charaParams = CharaParamTable();
    engine->LoadConfig();
    // Every save writes a thumbnail of this size, taken from the game picture.
    if (engine->m_thumbnailWidth > engine->m_gameSize.width ||
        engine->m_thumbnailHeight > engine->m_gameSize.height)
        std::abort();
    engine->m_buttonList.CutBack(0);
    for (int n = 1; n <= 99; ++n) {
        char key[32], line[1024];
        std::snprintf(key, sizeof key, "SYSTEM_PARTS_01%02d", n);
        if (!engine->m_system.GetString("SYSTEM", key, line, sizeof line)) break;
        ConfigScreen::AddPart(*engine, static_cast<std::uint32_t>(n), line);
    }
    return 0;
}
