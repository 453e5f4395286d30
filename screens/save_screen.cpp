#include "screens/save_screen.h"

#include <cstdint>
#include <cstring>

#include "engine/base/forbidden.h"
#include "engine/base/text_field.h"
#include "engine/core/engine.h"

namespace {

// Slots per page are the page's screen counter; a page outside the list (a count of 0
// read from a damaged section) is the first, so no slot number goes below 1.
std::uint32_t SlotOnPage(const SystemScreen& page, std::uint32_t index) {
    const std::uint32_t p = page.m_page > 0 ? static_cast<std::uint32_t>(page.m_page) : 0;
    return p * page.m_screenCounter + index;
}

}  // namespace

void SlotLayout::Reset() {
    m_reserved = m_firstSlotButton = m_deleteMode = m_selectedSlot = 0;
    std::memset(m_base, 0, sizeof m_base);
    std::memset(m_caption, 0, sizeof m_caption);
    std::memset(m_thumbnail, 0, sizeof m_thumbnail);
    std::memset(m_badge, 0, sizeof m_badge);
}

namespace SaveScreen {

void LoadLayoutKeys(Engine& e) {
    const char* section = "SAVE";
    char value[1024] = {};
    e.m_vars.m_sys[105] = e.m_system.GetString(section, "SAVE_AUTO_POS", value, sizeof value) ? 1 : 0;
    std::int32_t count = 0, pages = 0;
    e.m_system.GetInt(section, "SAVE_COUNT_MAX", &count);
    e.m_system.GetInt(section, "SAVE_PAGE_MAX", &pages);
    // Numbers outside the slot range from a damaged definition make no usable ring.
    count = count < 0 ? 0 : (count > 999 ? 999 : count);
    pages = pages < 0 ? 0 : (pages > 999 ? 999 : pages);
    e.m_saveSlots.m_autoCount = static_cast<std::uint32_t>(count);
    e.m_saveSlots.m_autoBase = static_cast<std::uint32_t>(pages) * static_cast<std::uint32_t>(count);
    e.m_thumbnailWidth = e.m_wideMode ? 160 : 96;
    e.m_thumbnailHeight = 72;
    e.m_thumbnailScale = 0.13f;
    if (e.m_system.GetString(section, "SAVE_THUM_SIZE", value, sizeof value)) {
        std::uint16_t w = 0, h = 0;
        GetFieldU16(value, 0, ',', &w);
        GetFieldU16(value, 1, ',', &h);
        e.m_thumbnailWidth = w;
        e.m_thumbnailHeight = h;
        if (e.m_gameSize.width != 0) e.m_thumbnailScale = static_cast<float>(w) / e.m_gameSize.width + 0.005f;
    }
}

// The screen's pages, captions and thumbnails join with the save screen.
std::uint32_t Open(Engine&, std::uint32_t) { return 0; }

std::uint32_t SelectSlot(Engine& e, std::uint32_t index) {
    e.m_saveLayout.m_selectedSlot = SlotOnPage(e.m_pages[SAVE_PAGE], index);
    return 1;
}

}  // namespace SaveScreen

namespace LoadScreen {

// Joins with the load screen.
std::uint32_t Open(Engine&, std::uint32_t) { return 0; }

std::uint32_t SelectSlot(Engine& e, std::uint32_t index) {
    e.m_loadLayout.m_selectedSlot = SlotOnPage(e.m_pages[LOAD_PAGE], index);
    return 1;
}

}  // namespace LoadScreen
