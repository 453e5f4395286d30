/*
 * Collects mouse messages in the global g_input and turns them, with the polled keyboard, into key
 * and button states. The message handlers are registered as plain functions without an object, so
 * what they record is shared through g_input and g_mouseMapping. They only note events; Update
 * advances the states, one step per call, and reports whether any changed. Latch separately
 * derives the mouse movement since its previous call and ages the wheel, which IsWheel then reads.
 */
#include "engine/input/input.h"

#include <cstring>

#include "engine/shell/main_window.h"
#include "engine/shell/message_handler_table.h"
#include "platform/messages.h"
#include "platform/window.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

InputMouseMapping g_mouseMapping;
ProgramInput g_input;

namespace {

std::uint32_t LowWord(plat::LParam v) { return static_cast<std::uint32_t>(v) & 0xFFFF; }
std::uint32_t HighWord(plat::LParam v) { return (static_cast<std::uint32_t>(v) >> 16) & 0xFFFF; }

// (offset + client coordinate) x scale, truncated and taken as a signed 16-bit value.
std::int32_t ToGame(std::int16_t offset, std::uint32_t client, float scale) {
    // Client words arrive unsigned, so a captured drag 5 pixels left of the window reads as 65531.
    // At offset 0 and scale 1 the final 16-bit cast turns that back into -5.
    float v = (static_cast<float>(offset) + static_cast<float>(client)) * scale;
    // Out-of-range conversions are undefined; the 16-bit wrap below keeps the meaning.
    if (!(v > -2147483648.0f)) v = -2147483648.0f;
    // This bound is the largest float below 2^31; the largest 32-bit integer would itself round up
    // to 2^31 and not fit.
    if (!(v < 2147483520.0f)) v = 2147483520.0f;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(v));
}

void ButtonDown(MouseButtonId id, plat::WindowHandle window, plat::LParam lParam) {
    MouseButtonState& b = g_input.buttons[id];
    // A press while the state still runs is seen as a new press.
    if (b.state != INPUT_UP) b.state = INPUT_UP;
    b.event = BUTTON_EVENT_DOWN;
    b.pressUnseen = 1;
    // A new press drops a release still waiting from the previous click, so that release cannot
    // end this press.
    b.releaseQueued = 0;
    g_input.mouseEventPending = 1;
    const std::uint32_t x = LowWord(lParam), y = HighWord(lParam);
    // Capture keeps the release coming to this window when the button is let go outside it. While
    // the client size is 0, no press captures.
    if (x >= 1 && x <= g_mouseMapping.clientWidth && y >= 1 && y <= g_mouseMapping.clientHeight)
        plat::Windows().SetCapture(window);
}

// For a click that goes down and up between two updates, the first update gives INPUT_PRESSED, the
// second INPUT_RELEASED and the third INPUT_UP. Applying the release at once would overwrite the
// press event before Update saw it.
void ButtonUp(MouseButtonId id) {
    MouseButtonState& b = g_input.buttons[id];
    // The press is seen first; the release waits for the update after it.
    if (b.pressUnseen)
        b.releaseQueued = 1;
    else
        b.event = BUTTON_EVENT_UP;
    g_input.mouseEventPending = 1;
    plat::Windows().ReleaseCapture();
}

}  // namespace

Input::Input() {
    // -1 stands for no position yet; Latch tests for it before computing a movement.
    g_input.mouseX = g_input.mouseY = -1;
    for (MouseButtonState& b : g_input.buttons) b = MouseButtonState{};
    std::memset(g_input.keyboard, 0, sizeof g_input.keyboard);
    g_input.wheel = 0;
    g_input.wheelEvent = 0;
    g_input.mouseEventPending = 0;
    g_input.mouseInside = 0;
    g_mouseMapping.clientWidth = g_mouseMapping.clientHeight = 0;
    g_mouseMapping.offsetX = g_mouseMapping.offsetY = 0;
}

plat::LResult Input::OnMouseMove(plat::WindowHandle, plat::WParam, plat::LParam lParam) {
    g_input.mouseX = ToGame(g_mouseMapping.offsetX, LowWord(lParam), g_mouseMapping.scaleX);
    g_input.mouseY = ToGame(g_mouseMapping.offsetY, HighWord(lParam), g_mouseMapping.scaleY);
    g_input.mouseInside = 1;
    return 0;
}

plat::LResult Input::OnNcMouseMove(plat::WindowHandle, plat::WParam, plat::LParam) {
    // The cursor always shows over the frame, even while the game hides it.
    EnsureCursorVisible();
    // Only the flag changes; mouseX and mouseY keep the last position from the client area.
    g_input.mouseInside = 0;
    return 0;
}

plat::LResult Input::OnMouseWheel(plat::WindowHandle, plat::WParam wParam, plat::LParam) {
    // The high word is a signed distance. Only its sign is kept, so several turns before a Latch
    // count as one, in the direction of the last.
    const auto delta = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
    if (delta > 0)
        g_input.wheel = 1;
    else if (delta < 0)
        g_input.wheel = -1;
    g_input.wheelEvent = 1;
    return 0;
}

plat::LResult Input::OnLButtonDown(plat::WindowHandle w, plat::WParam, plat::LParam l) {
    return ButtonDown(MOUSE_LEFT, w, l), 0;
}
plat::LResult Input::OnLButtonUp(plat::WindowHandle, plat::WParam, plat::LParam) {
    return ButtonUp(MOUSE_LEFT), 0;
}
plat::LResult Input::OnRButtonDown(plat::WindowHandle w, plat::WParam, plat::LParam l) {
    return ButtonDown(MOUSE_RIGHT, w, l), 0;
}
plat::LResult Input::OnRButtonUp(plat::WindowHandle, plat::WParam, plat::LParam) {
    return ButtonUp(MOUSE_RIGHT), 0;
}
plat::LResult Input::OnMButtonDown(plat::WindowHandle w, plat::WParam, plat::LParam l) {
    return ButtonDown(MOUSE_MIDDLE, w, l), 0;
}
plat::LResult Input::OnMButtonUp(plat::WindowHandle, plat::WParam, plat::LParam) {
    return ButtonUp(MOUSE_MIDDLE), 0;
}

int Input::RegisterMouseHandlers() {
    // A failed registration clears the result but does not stop the later ones.
    int ok = 1;
    ok &= RegisterMessageHandler(WM_MOUSEMOVE, OnMouseMove);
    ok &= RegisterMessageHandler(WM_NCMOUSEMOVE, OnNcMouseMove);
    ok &= RegisterMessageHandler(WM_MOUSEWHEEL, OnMouseWheel);
    ok &= RegisterMessageHandler(WM_LBUTTONDOWN, OnLButtonDown);
    ok &= RegisterMessageHandler(WM_LBUTTONUP, OnLButtonUp);
    ok &= RegisterMessageHandler(WM_RBUTTONDOWN, OnRButtonDown);
    ok &= RegisterMessageHandler(WM_RBUTTONUP, OnRButtonUp);
    ok &= RegisterMessageHandler(WM_MBUTTONDOWN, OnMButtonDown);
    ok &= RegisterMessageHandler(WM_MBUTTONUP, OnMButtonUp);
    return ok;
}

// Within this code the size only decides whether a press captures the mouse; the scales are not
// recomputed here.
void Input::SetClientSize(std::uint32_t width, std::uint32_t height) {
    g_mouseMapping.clientWidth = width;
    g_mouseMapping.clientHeight = height;
}

std::uint32_t Input::Update(std::uint32_t windowActive) {
    // 1.
    std::uint32_t changed = 0;
    // 2. A left press that began outside the window still counts.
    MouseButtonState& left = g_input.buttons[MOUSE_LEFT];
    // The high bit means the button is down now. Requiring no current event keeps a running press
    // or release from being restarted.
    if (windowActive == 1 && (plat::Windows().GetAsyncKeyState(VK_LBUTTON) & 0x8000) &&
        left.event == BUTTON_EVENT_NONE) {
        if (left.state != INPUT_UP) left.state = INPUT_UP;
        left.event = BUTTON_EVENT_DOWN;
    }
    // 3.
    for (MouseButtonState& b : g_input.buttons) {
        const std::uint8_t before = b.state;
        if (b.event == BUTTON_EVENT_DOWN) {
            // The down event stays set until a release, so INPUT_PRESSED lasts one update and
            // later ones give INPUT_HELD.
            b.state = b.state == INPUT_UP ? INPUT_PRESSED : INPUT_HELD;
        } else if (b.event == BUTTON_EVENT_UP) {
            if (b.state == INPUT_RELEASED) {
                b.state = INPUT_UP;
                b.event = BUTTON_EVENT_NONE;
            } else {
                b.state = INPUT_RELEASED;
            }
        }
        if (b.state != before) changed = 1;
        // This must follow the state step: the press has now been seen, so a queued release may
        // become the event for the next update.
        b.pressUnseen = 0;
        if (b.releaseQueued) {
            b.releaseQueued = 0;
            b.event = BUTTON_EVENT_UP;
        }
    }
    // 4.
    plat::Windows().GetKeyboardState(g_input.keyboard);
    // The snapshot is blanked while the window is inactive, so keys still held down then count as
    // up.
    if (windowActive == 0) std::memset(g_input.keyboard, 0, sizeof g_input.keyboard);
    // 5.
    for (int k = 0; k < 256; ++k) {
        const std::uint8_t before = m_keys[k];
        if (g_input.keyboard[k] & 0x80)
            m_keys[k] = before == INPUT_UP ? INPUT_PRESSED : INPUT_HELD;
        else
            m_keys[k] = before == INPUT_PRESSED ? INPUT_RELEASED : INPUT_UP;
        if (m_keys[k] != before) changed = 1;
    }
    // 6. A mouse event keeps frames due for this update and the next.
    if (m_pendingLatch == 1) {
        m_pendingLatch = 0;
        g_input.mouseEventPending = 0;
    } else if (g_input.mouseEventPending == 1) {
        m_pendingLatch = 1;
    }
    return changed;
}

std::uint32_t Input::Latch() {
    // If the previous Latch stored -1, the movement is 0, so the mouse first appearing at x 300
    // does not count as a jump of 301.
    if (m_lastX != -1 && m_lastY != -1) {
        m_deltaX = g_input.mouseX - m_lastX;
        m_deltaY = g_input.mouseY - m_lastY;
    } else {
        m_deltaX = m_deltaY = 0;
    }
    m_lastX = g_input.mouseX;
    m_lastY = g_input.mouseY;
    // The first Latch after a wheel message keeps the direction and clears the event; the next one
    // without a new message clears the direction. IsWheel can thus report a turn between the two.
    if (g_input.wheelEvent == 0) g_input.wheel = 0;
    g_input.wheelEvent = 0;
    return 1;
}

std::uint32_t Input::IsWheel(std::uint32_t direction) {
    // Direction 0 asks for a positive wheel distance, which is a turn away from the user, and 1
    // for a negative one; other values give 0.
    if (direction == 0) return g_input.wheel == 1 ? 1 : 0;
    if (direction == 1) return g_input.wheel == -1 ? 1 : 0;
    return 0;
}
