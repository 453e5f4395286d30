// Fuzz entry for the script-built menus and the mode menu bar: the input is a "_system"
// (its MAPMENU, VIEW and ALBUM keys) and, after a zero byte, a short script of the menu
// commands, each a selector byte, a length byte and that much payload: the picture and
// grid menus with their items, the gallery with its items and the album. Run over an
// Engine without a window; after every command that waits, a few frames of clicks go to
// each live button and to the bar's edge, and every page is closed at the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "fuzz/fuzz_support.h"
#include "scenario/scene/game_screen.h"
#include "scenario/script/script_interpreter.h"
#include "screens/system_screen.h"

namespace {

struct MenuCommand {
    std::uint16_t group, command;
};
constexpr MenuCommand kCommands[] = {{16, 41}, {16, 42}, {16, 50}, {16, 51},
                                     {16, 91}, {64, 60}, {64, 70}, {64, 63}};
constexpr int kMostCommands = 24;
constexpr int kMostClickedButtons = 12;

void Frame(Engine& e, std::int32_t x, std::int32_t y, std::uint8_t left) {
    e.m_frameTime += 40;
    g_input.mouseX = x;
    g_input.mouseY = y;
    g_input.buttons[MOUSE_LEFT].state = left;
    GameScreen::Update(e);
}

void ClickAt(Engine& e, std::int32_t x, std::int32_t y) {
    Frame(e, x, y, INPUT_UP);
    Frame(e, x, y, INPUT_PRESSED);
    Frame(e, x, y, INPUT_RELEASED);
    Frame(e, x, y, INPUT_UP);
}

// A button's centre from its data, kept near the screen (NaN and far-off positions).
std::int32_t Coordinate(float v) {
    if (!(v > 0.0f)) return 0;
    return v < 4096.0f ? static_cast<std::int32_t>(v) : 4096;
}

void ClickAround(Engine& e) {
    // The bar shows while the pointer is at its edge: each edge once.
    const std::int32_t w = e.m_gameSize.width, h = e.m_gameSize.height;
    for (const auto& at :
         {std::pair{w / 2, 1}, std::pair{w - 2, h / 2}, std::pair{w / 2, h - 2}, std::pair{1, h / 2}})
        Frame(e, at.first, at.second, INPUT_UP);
    const int count = e.m_buttonList.InUse();
    for (int i = 0; i < count && i < kMostClickedButtons && i < e.m_buttonList.InUse(); ++i) {
        const Button& b = e.m_buttonList.m_buttons[i];
        ClickAt(e,
                Coordinate(b.PositionX() + static_cast<float>(b.m_hitRect.x) +
                           static_cast<float>(b.m_hitRect.width) / 2),
                Coordinate(b.PositionY() + static_cast<float>(b.m_hitRect.y) +
                           static_cast<float>(b.m_hitRect.height) / 2));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* marker = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t systemSize = marker ? static_cast<std::size_t>(marker - data) : size;
    fuzz::WriteInput("script/_system.txt", data, systemSize);
    // One Engine for the run, as in the configuration's entry.
    static Engine* engine = new Engine;
    static auto command = std::make_unique<ScriptCommand>();
    Engine& e = *engine;
    e.m_charaParams = CharaParamTable();
    e.LoadConfig();
    // Saving allowed, so the bar's save buttons are built too.
    e.m_vars.m_sys[104] = 1;
    const std::uint8_t* p = marker ? marker + 1 : data + size;
    const std::uint8_t* end = data + size;
    for (int n = 0; n < kMostCommands && end - p >= 2; ++n) {
        const MenuCommand which = kCommands[p[0] % std::size(kCommands)];
        const std::size_t length = std::min<std::size_t>(p[1], static_cast<std::size_t>(end - p - 2));
        *command = ScriptCommand();
        command->group = which.group;
        command->command = which.command;
        command->length = static_cast<std::uint32_t>(length);
        std::memcpy(command->payload, p + 2, length);
        p += 2 + length;
        if (!ScriptInterpreter::Dispatch(e, *command)) ClickAround(e);
    }
    ClickAround(e);
    for (std::uint16_t page = CHOICE_PAGE; page < kSystemScreenPages; ++page)
        if (e.m_pages[page].m_state != PAGE_STATE_FREE) SystemScreen::Close(e, &e.m_pages[page]);
    e.m_buttonList.CutBack(0);
    e.m_uiSubMode = UI_SUBMODE_NONE;
    return 0;
}
