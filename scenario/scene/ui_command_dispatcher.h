#pragma once
// The one place where the game screen's buttons act: each frame it updates the live
// buttons of the button list with the mouse, plays their hover and click sounds on the
// system-sound channel, and performs the command code of the button pressed in this
// frame through a table keyed by the code. Main thread, inside GameScreen::Update.
#include <cstdint>

class Engine;

// Command codes of the message window's buttons, the mode menus and the page buttons.
constexpr std::uint32_t UI_CODE_SKIP = 0x200101;
constexpr std::uint32_t UI_CODE_AUTO = 0x200102;
constexpr std::uint32_t UI_CODE_JUMP = 0x200103;
constexpr std::uint32_t UI_CODE_RETURN = 0x200104;
constexpr std::uint32_t UI_CODE_VOICE = 0x200201;
constexpr std::uint32_t UI_CODE_QUICK_SAVE = 0x200202;
constexpr std::uint32_t UI_CODE_QUICK_LOAD = 0x200203;
constexpr std::uint32_t UI_CODE_CLOSE = 0x200204;
constexpr std::uint32_t UI_CODE_CAMERA = 0x200205;
constexpr std::uint32_t UI_CODE_SCENE_BACK = 0x2002fb;
constexpr std::uint32_t UI_CODE_PAGE = 0x2002fc;
constexpr std::uint32_t UI_CODE_GAME = 0x2002fd;
constexpr std::uint32_t UI_CODE_TITLE = 0x2002fe;
constexpr std::uint32_t UI_CODE_END = 0x2002ff;
constexpr std::uint32_t UI_CODE_SAVE = 0x200301;
constexpr std::uint32_t UI_CODE_LOAD = 0x200302;
constexpr std::uint32_t UI_CODE_BACKLOG = 0x200303;
constexpr std::uint32_t UI_CODE_SYSTEM = 0x200304;
constexpr std::uint32_t UI_CODE_MENU = 0x200305;
// Menus, the backlog and the slot lists.
constexpr std::uint32_t UI_CODE_MENU_ITEM = 0x100100;
constexpr std::uint32_t UI_CODE_BACKLOG_SCROLL = 0x300101;
constexpr std::uint32_t UI_CODE_BACKLOG_BAR = 0x300201;
constexpr std::uint32_t UI_CODE_BACKLOG_VOICE = 0x300301;
constexpr std::uint32_t UI_CODE_SAVE_SLOT = 0x400101;
constexpr std::uint32_t UI_CODE_SAVE_DELETE = 0x400501;
constexpr std::uint32_t UI_CODE_LOAD_SLOT = 0x500101;
constexpr std::uint32_t UI_CODE_LOAD_DELETE = 0x500501;
// Setting codes of the configuration screen (group g names the setting's group).
constexpr std::uint32_t UI_CODE_SCREEN = 0x700001;
constexpr std::uint32_t UI_CODE_SCREEN_SIZE = 0x700006;
constexpr std::uint32_t UI_CODE_WINDOW_STAT = 0x700231;
constexpr std::uint32_t UI_CODE_WINDOW_STAT_DEFAULT = 0x700232;
constexpr std::uint32_t UI_CODE_SOUND = 0x700501;
constexpr std::uint32_t UI_CODE_SOUND_VOLUME = 0x700502;
constexpr std::uint32_t UI_CODE_SOUND_HSE = 0x700503;
constexpr std::uint32_t UI_CODE_SOUND_CHECK = 0x700504;
constexpr std::uint32_t UI_CODE_VP_SOUND_DOWN = 0x700507;
constexpr std::uint32_t UI_CODE_VP_SOUND_DOWN_VOLUME = 0x700508;
constexpr std::uint32_t UI_CODE_CHARA_VOICE = 0x701001;
constexpr std::uint32_t UI_CODE_CHARA_VOLUME = 0x701002;
// The extras.
constexpr std::uint32_t UI_CODE_GALLERY_SCENE = 0x900110;
constexpr std::uint32_t UI_CODE_ALBUM_RETURN = 0x920001;
constexpr std::uint32_t UI_CODE_ALBUM_NEXT = 0x920002;
constexpr std::uint32_t UI_CODE_ALBUM_PREV = 0x920003;
constexpr std::uint32_t UI_CODE_RING_ITEM = 0xA00010;
constexpr std::uint32_t UI_CODE_RING_SCRIPT = 0xA00011;
constexpr std::uint32_t UI_CODE_RING_TURN_BACK = 0xA00020;
constexpr std::uint32_t UI_CODE_RING_TURN_FORWARD = 0xA00030;
constexpr std::uint32_t UI_CODE_RING_ENTER = 0xA00040;
constexpr std::uint32_t UI_CODE_RING_LEAVE = 0xA00050;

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
