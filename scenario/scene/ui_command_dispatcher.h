#pragma once
// The one place where the game screen's buttons act: each frame it updates the live
// buttons of the button list with the mouse, plays their hover and click sounds on the
// system-sound channel, and performs the command code of the button pressed in this
// frame through a table keyed by the code. Main thread, inside GameScreen::Update.
#include <cstdint>

class Engine;

// Command codes of the message window's buttons.
constexpr std::uint32_t UI_CODE_SKIP = 0x200101;
constexpr std::uint32_t UI_CODE_AUTO = 0x200102;
constexpr std::uint32_t UI_CODE_VOICE = 0x200201;
constexpr std::uint32_t UI_CODE_CLOSE = 0x200204;
// Sound setting codes of the configuration screen (group g names the setting's group).
constexpr std::uint32_t UI_CODE_SOUND = 0x700501;
constexpr std::uint32_t UI_CODE_SOUND_VOLUME = 0x700502;
constexpr std::uint32_t UI_CODE_SOUND_HSE = 0x700503;
constexpr std::uint32_t UI_CODE_SOUND_CHECK = 0x700504;
constexpr std::uint32_t UI_CODE_VP_SOUND_DOWN = 0x700507;
constexpr std::uint32_t UI_CODE_VP_SOUND_DOWN_VOLUME = 0x700508;

// What the action of a pressed button is given.
struct UiClick {
    std::int32_t index = -1;       // in the button list
    std::int32_t radioIndex = -1;  // among its radio group, -1 for no radio button
    float sliderValue = 0.0f;      // 0..1 while a slider is dragged
    std::uint32_t dragged = 0;     // 1: a slider is dragged in this frame
};

namespace GameScreen {

// 1 when a button was pressed in this frame (whether or not its code has an action).
std::uint32_t DispatchUiCommand(Engine& e);

}  // namespace GameScreen
