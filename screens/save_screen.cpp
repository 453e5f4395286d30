#include "screens/save_screen.h"

#include <cstdint>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/base/forbidden.h"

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

}  // namespace SaveScreen
