#pragma once
// The save and load screens. Their start-up keys of section SAVE (the auto-save ring
// and the thumbnail size) are read with the configuration; each screen's slot layout
// (the selected slot and the delete mode that the slot buttons act on) is held by the
// Engine. The screens themselves join later. Main thread only.
#include <cstdint>

class Engine;

// One screen's slot list: where its slot buttons start, what the player picked, and the
// grids read from its section when it opens.
class SlotLayout {
public:
    SlotLayout() { Reset(); }
    virtual ~SlotLayout() = default;
    SlotLayout(const SlotLayout&) = delete;
    SlotLayout& operator=(const SlotLayout&) = delete;

    void Reset();

    std::uint32_t m_reserved = 0;
    std::uint32_t m_firstSlotButton = 0;
    std::uint32_t m_deleteMode = 0;
    std::uint32_t m_selectedSlot = 0;
    std::int16_t m_base[17] = {};
    std::int16_t m_caption[4] = {};
    std::int16_t m_thumbnail[2] = {};
    std::int16_t m_badge[6] = {};
};

namespace SaveScreen {

// SAVE_AUTO_POS, SAVE_COUNT_MAX, SAVE_PAGE_MAX and SAVE_THUM_SIZE, in this order.
void LoadLayoutKeys(Engine& engine);
// 1 when the screen opened; 0 while it cannot open (the caller's state goes on).
std::uint32_t Open(Engine& engine, std::uint32_t byScript);
// The slot of slot button index (from 1) on the page shown. 1.
std::uint32_t SelectSlot(Engine& engine, std::uint32_t index);

}  // namespace SaveScreen

namespace LoadScreen {

std::uint32_t Open(Engine& engine, std::uint32_t byScript);
std::uint32_t SelectSlot(Engine& engine, std::uint32_t index);

}  // namespace LoadScreen
