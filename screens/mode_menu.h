#pragma once
// The bar of mode buttons that a script-opened screen shows at one edge while the
// pointer is over it. Each system screen page has one; the page resets and closes it,
// and draws it while it is shown and visible. Building and the hover test join with the
// mode menu screens. Main thread only.
#include <cstdint>

#include "engine/animation/graphic_object.h"

struct ModeMenuRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct ModeMenu {
    // Everything a page's reset clears; the picture slot and the button range stay.
    void Clear() {
        m_shown = 0;
        m_sprite.Reset(1);
        m_edgeType = 0;
        m_x = m_y = m_width = m_height = 0;
        m_hoverRect = ModeMenuRect{};
    }

    std::uint32_t m_shown = 0;  // built: hover-tested and drawn
    GraphicObject m_sprite;     // the bar; parent of its buttons
    std::uint16_t m_edgeType = 0;
    std::uint32_t m_visible = 0;  // the pointer is inside the hover rectangle
    std::uint16_t m_x = 0;
    std::uint16_t m_y = 0;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    ModeMenuRect m_hoverRect;
    std::uint32_t m_pictureSlot = 0;  // the buttons' picture is in the next slot
    std::uint32_t m_buttonFirst = 0;
    std::uint32_t m_buttonEnd = 0;
};
