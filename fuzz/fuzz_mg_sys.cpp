// Fuzz entry for the mini-game's definition: "_mg_sys" started by the mini-game at the
// input's first section over an Engine without a window (pictures missing, so a level
// picture's size is given to it as three sizes in turn), then stepped on the clock the
// entry moves: the wheel both ways with the pointer at each edge and in the middle,
// clicks, a right click, a held box, the time run out, and the end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "fuzz/fuzz_support.h"
#include "screens/mini_game.h"

namespace {

// One step of the game; false once it has ended.
bool Step(Engine& e, std::int32_t x, std::int32_t y, std::uint8_t left, std::int32_t wheel, std::uint32_t ms,
          std::uint8_t right = INPUT_UP) {
    e.m_frameTime += ms;
    g_input.mouseX = x;
    g_input.mouseY = y;
    g_input.buttons[MOUSE_LEFT].state = left;
    g_input.buttons[MOUSE_RIGHT].state = right;
    g_input.wheel = wheel;
    const bool on = e.MiniGameFrame(1) != 0;
    g_input.wheel = 0;
    g_input.buttons[MOUSE_RIGHT].state = INPUT_UP;
    if (!on) e.EndMiniGame();
    return on;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("script/_mg_sys.txt", data, size);
    // One Engine for the run, as in the configuration's entry.
    static Engine* engine = new Engine;
    Engine& e = *engine;
    const std::string section = fuzz::FirstSection(data, size, "greenhouse");
    const struct { std::int32_t width, height; } sizes[] = {{0, 0}, {800, 600}, {4096, 4096}};
    for (const auto& picture : sizes) {
        CopyCharsBounded(e.m_keyLines[4], sizeof e.m_keyLines[4], section.c_str());
        if (!e.StartMiniGame()) return 0;
        TheMiniGame()->SetBaseSize(picture.width, picture.height);
        const std::int32_t w = static_cast<std::int32_t>(e.m_gameSize.width),
                           h = static_cast<std::int32_t>(e.m_gameSize.height);
        bool on = true;
        for (std::int32_t wheel : {1, 1, 1, -1, 1, 1, 1, 1, -1, -1}) {
            for (const auto& at : {std::pair{0, 0}, std::pair{w - 1, h - 1}, std::pair{w / 2, h / 2}})
                on = on && Step(e, at.first, at.second, INPUT_UP, wheel, 40);
            on = on && Step(e, w / 3, h / 3, INPUT_PRESSED, 0, 40) && Step(e, w / 3, h / 3, INPUT_UP, 0, 40);
        }
        on = on && Step(e, w / 2, h / 2, INPUT_UP, 0, 40, INPUT_PRESSED);
        // A box held the game for a long time; then the time runs out and the end plays.
        if (on) TheMiniGame()->HoldClock(0xF0000000u);
        for (int i = 0; i < 40 && on; ++i)
            on = Step(e, w / 2, h / 2, i & 1 ? INPUT_PRESSED : INPUT_UP, 0, 30000);
        if (on) e.EndMiniGame();
    }
    return 0;
}
