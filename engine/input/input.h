#pragma once
// Per-frame input: a four-state machine per key and mouse button, the mouse position in
// game coordinates, its movement and the wheel of the frame. Mouse messages are
// recorded by the handlers as they arrive; Input::Update advances the states once per
// main-loop turn and Input::Latch fixes the per-frame mouse values once per frame.
// Main thread only.
#include <cstdint>

#include "platform/types.h"

// Key and button states.
constexpr std::uint8_t INPUT_UP = 0;
constexpr std::uint8_t INPUT_PRESSED = 1;  // first update down: a click
constexpr std::uint8_t INPUT_HELD = 2;
constexpr std::uint8_t INPUT_RELEASED = 3;

// Button events recorded by the handlers.
constexpr std::uint8_t BUTTON_EVENT_NONE = 0;
constexpr std::uint8_t BUTTON_EVENT_DOWN = 1;
constexpr std::uint8_t BUTTON_EVENT_UP = 2;

enum MouseButtonId { MOUSE_LEFT = 0, MOUSE_RIGHT = 1, MOUSE_MIDDLE = 2 };

struct MouseButtonState {
    std::uint8_t state = INPUT_UP;
    std::uint8_t event = BUTTON_EVENT_NONE;
    // A press that no update has seen yet, and a release that came before it was seen:
    // a tap whose press and release both arrive before one update still clicks.
    std::uint8_t pressUnseen = 0;
    std::uint8_t releaseQueued = 0;
};

// Program-wide mouse mapping from client pixels to game coordinates: written by
// Engine::CreateMainWindow and Engine::ChangeScreenMode, read by the mouse handlers.
// The client bounds (the game size) decide mouse capture.
struct InputMouseMapping {
    std::int16_t offsetX = 0;
    std::int16_t offsetY = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::uint32_t clientWidth = 0;
    std::uint32_t clientHeight = 0;
};

// The program-wide mouse and button variables that many components read.
struct ProgramInput {
    std::int32_t mouseX = -1;  // game coordinates; -1 until the first move
    std::int32_t mouseY = -1;
    MouseButtonState buttons[3];
    std::uint8_t keyboard[256] = {};  // last keyboard snapshot; all 0 while inactive
    std::int32_t wheel = 0;           // +1 away from the user, -1 towards, 0 none this frame
    std::uint32_t wheelEvent = 0;     // a wheel message came since the last latch
    std::uint32_t mouseEventPending = 0;
    std::uint32_t mouseInside = 0;  // 1 after a client move, 0 after a frame move
};

extern InputMouseMapping g_mouseMapping;
extern ProgramInput g_input;

class Input {
public:
    // Resets the program-wide variables (the mapping's scale stays).
    Input();
    virtual ~Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Message handlers; each returns 0.
    static plat::LResult OnMouseMove(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnNcMouseMove(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnMouseWheel(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnLButtonDown(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnLButtonUp(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnRButtonDown(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnRButtonUp(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnMButtonDown(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnMButtonUp(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
    // Registers the handlers above in the message-handler table, in the start-up order.
    static int RegisterMouseHandlers();

    static void SetClientSize(std::uint32_t width, std::uint32_t height);
    // 1 when any key or button state changed.
    std::uint32_t Update(std::uint32_t windowActive);
    std::uint32_t Latch();
    // direction 0: the wheel of this frame is +1; direction 1: it is -1.
    static std::uint32_t IsWheel(std::uint32_t direction);

    std::int32_t m_lastX = -1;
    std::int32_t m_lastY = -1;
    std::int32_t m_deltaX = 0;
    std::int32_t m_deltaY = 0;
    std::uint8_t m_keys[256] = {};
    std::uint32_t m_pendingLatch = 0;
};
