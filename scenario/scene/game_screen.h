#pragma once
// The game screen, the Engine's normal mode (mode word 0x10): each frame runs the
// script, works out whether the player advanced, hands the input to whatever owns it
// now (the UI sub-mode), moves everything animated, then draws and presents. It has no
// object of its own: its state is Engine fields. Main thread only.
#include <cstdint>

class Engine;

// UI sub-mode values: which component takes the game screen's input.
constexpr std::uint16_t UI_SUBMODE_NONE = 0;
constexpr std::uint16_t UI_SUBMODE_MESSAGE = 0x100;
constexpr std::uint16_t UI_SUBMODE_CHOICE = 0x200;
constexpr std::uint16_t UI_SUBMODE_BACKLOG = 0x400;
constexpr std::uint16_t UI_SUBMODE_SAVE = 0x500;
constexpr std::uint16_t UI_SUBMODE_LOAD = 0x600;
constexpr std::uint16_t UI_SUBMODE_CONFIG = 0x700;
constexpr std::uint16_t UI_SUBMODE_BUTTON_MENU = 0x800;
constexpr std::uint16_t UI_SUBMODE_EXTRA = 0x900;
constexpr std::uint16_t UI_SUBMODE_RING = 0xA00;
constexpr std::uint16_t UI_SUBMODE_WAIT = 0xF000;
constexpr std::uint16_t UI_SUBMODE_CONFIRM = 0xF100;
constexpr std::uint16_t UI_SUBMODE_MOVIE = 0xF200;

// Command codes of the message window's SKIP and AUTO buttons.
constexpr std::uint32_t BUTTON_ID_SKIP = 0x200101;
constexpr std::uint32_t BUTTON_ID_AUTO = 0x200102;

using UiSubModeHandler = void (*)(Engine& engine, std::uint32_t advance);

struct UiSubModeEntry {
    std::uint16_t subMode;
    UiSubModeHandler handler;  // null: nothing runs
};

constexpr int kUiSubModeCount = 12;

// Who acts on the game screen's input: the UI command dispatcher (the clicked id, 0 for
// none) and the handler of each UI sub-mode. Each component puts its own entry in the
// default table as it joins; tests install their own.
struct GameScreenHandlers {
    std::uint32_t (*dispatchUiCommand)(Engine& engine);
    UiSubModeEntry subModes[kUiSubModeCount];
};

const GameScreenHandlers& DefaultGameScreenHandlers();
// Null restores the defaults.
void SetGameScreenHandlers(const GameScreenHandlers* handlers);

namespace GameScreen {

std::uint32_t Frame(Engine& e);
std::uint32_t Update(Engine& e);
// 1 while any picture of the four layers moves.
std::uint32_t UpdateSceneLayers(Engine& e, std::uint32_t force);
std::uint32_t Draw(Engine& e);
// 0 when the capture target cannot be selected or the draw type is neither 0 nor 1.
std::uint32_t DrawScene(Engine& e, std::uint32_t captureIndex);
// The handler of the current UI sub-mode; 0 when none runs.
std::uint32_t RunSubModeHandler(Engine& e, std::uint32_t advance);
// The zoomed picture of render target 3 presented into the back buffer
// (keepFullScreenSource: the source stays as it is in the normal layout's full screen).
// The mini-game presents through it too.
void PresentZoomedPicture(Engine& e, std::uint32_t keepFullScreenSource);

}  // namespace GameScreen

// Engine::PlayMovie, Engine::UpdateMovie, Engine::PlayLayerMovie and Engine::StopLayerMovie
// (scenario/scene/movie_commands.cpp) play the full-screen movie in UI_SUBMODE_MOVIE and
// the movie of a scene layer.
