#pragma once
// The bar of mode buttons that a script-opened screen shows at one edge while the
// pointer is over it. Each system screen page has one; the page's open builds it, its
// frame handler tests the hover, the page resets, draws and closes it. Main thread only.
#include <cstdint>

#include "engine/animation/graphic_object.h"

class Engine;

struct ModeMenuRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct ModeMenu {
    // 1 when the bar was built from section MAPMENU of "_system"; 0 with no bar and no
    // buttons (no edge type 1 to 4, or a picture missing). The base picture goes into
    // pictureSlot, the buttons' picture into the next slot.
    static std::uint32_t Build(Engine& e, std::uint16_t page, std::uint32_t pictureSlot);
    // Shows the bar while the pointer is inside its rectangle; 0 when it is not built.
    static std::uint32_t UpdateHover(Engine& e, std::uint16_t page);
    // The bar's quick save, quick load and return are the message page's to run, and only
    // the message window steps that page: a screen that keeps its bar runs them here,
    // while it stays open in the UI sub-mode it serves.
    static void RunMessagePage(Engine& e, std::uint16_t uiSubMode);
    // Where the bar's picture stands: its corner at its own edge.
    GraphicElement DrawElement() const;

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
