#pragma once
// The save and load screens: one screen with two sets of values (section, pictures,
// slots, sounds and codes). Each shows pages of slot buttons with captions taken from
// the slot files' headers and, when configured, thumbnails; page buttons, an optional
// page of the auto-save ring and a delete toggle. The slot actions themselves are the
// dispatcher's and the page's step machine's. Their start-up keys of section SAVE (the
// auto-save ring and the thumbnail size) are read with the configuration; each screen's
// slot layout is held by the Engine. Main thread only.
#include <cstddef>
#include <cstdint>

class Engine;

// Grid fields of a line of 17 values.
enum GridField {
    GRID_X,
    GRID_Y,
    GRID_SRC_X,
    GRID_SRC_Y,
    GRID_WIDTH,
    GRID_HEIGHT,
    GRID_COUNT,
    GRID_PER_ROW,
    GRID_ROWS,
    GRID_STEP_X,
    GRID_STEP_Y,
    GRID_SRC_STEP_X,
    GRID_SRC_STEP_Y,
    GRID_ROW_X,
    GRID_ROW_Y,
    GRID_ROW_SRC_X,
    GRID_ROW_SRC_Y,
    GRID_FIELDS
};

struct GridCell {
    std::int32_t x, y, srcX, srcY;
};

// The cells of a grid in order; at most max of them, and none for a row limit of 0.
int GridCells(const std::int32_t grid[GRID_FIELDS], GridCell* out, int max);

// The last slot a list shows: 998 is the temporary return point, 999 the quick save.
constexpr std::uint32_t kLastListSlot = 997;

struct SlotListSize {
    std::int32_t pages = 0;  // the normal pages, without the auto page
    std::uint32_t perPage = 0;
};

// The pages and the slots per page that a section asks for, cut so that no slot of the
// list lies above kLastListSlot, nor one of the auto-save ring's page that follows the
// last page (shown as the auto page, when there is one).
SlotListSize BoundSlotList(std::int32_t pages, std::int32_t perPage);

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

constexpr int kCaptionLines = 3;
constexpr int kCaptionRowSize = 100;
// The header strings shown in a caption are cut to this many bytes.
constexpr std::size_t kCaptionStringMax = 63;

// Caption styles (low byte of the type word).
constexpr int CAPTION_ONE_LINE = 0;
constexpr int CAPTION_THREE_LINES = 1;

struct SlotCaption {
    char lines[kCaptionLines][kCaptionRowSize] = {};
    int count = 0;
};

// The caption of slot n from the first size bytes of its file (null: no file). A file
// too short for the date and both strings is captioned as missing. 1 when the header
// was read, 0 when the slot is captioned as missing.
std::uint32_t FormatSlotCaption(std::uint32_t slot, int style, bool saveScreen, const std::uint8_t* header,
                                std::size_t size, SlotCaption* out);

namespace SaveScreen {

// SAVE_AUTO_POS, SAVE_COUNT_MAX, SAVE_PAGE_MAX and SAVE_THUM_SIZE, in this order.
void LoadLayoutKeys(Engine& engine);
// byScript: 1 when a script opened it (the close resumes it). 1.
std::uint32_t Open(Engine& engine, std::uint32_t byScript);
// Slot buttons, captions, thumbnails and the badge of the page.
void BuildList(Engine& engine, std::int32_t page);
// The slot of slot button index (from 1) on the page shown. 1.
std::uint32_t SelectSlot(Engine& engine, std::uint32_t index);
std::uint32_t StartClose(Engine& engine);

}  // namespace SaveScreen

namespace LoadScreen {

std::uint32_t Open(Engine& engine, std::uint32_t byScript);
void BuildList(Engine& engine, std::int32_t page);
std::uint32_t SelectSlot(Engine& engine, std::uint32_t index);
std::uint32_t StartClose(Engine& engine);

}  // namespace LoadScreen
