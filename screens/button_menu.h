#pragma once
// The menu a script builds item by item on system screen page 4 (UI sub-mode 0x800):
// the picture form (the menu picture becomes the background; a hovered item shows its
// rectangle of a highlighted picture) and the grid form (items take their looks from one
// strip picture and stand where the script puts them, at one of two places, or in the
// next cell of a grid record). $map decides which items are offered; the UI command
// dispatcher takes the pick and jumps to the item's label. Main thread only.
#include <cstddef>
#include <cstdint>

class Engine;

constexpr int kButtonMenuGrids = 20;  // numbered 1 to 20
constexpr int kButtonMenuGridRows = 10;
constexpr std::size_t kButtonMenuGridPictureSize = 32;

// The page's slots: the menu's own pictures, the mode menu's two at the end.
constexpr int BUTTON_MENU_FIRST_SLOT = 2168;
constexpr int BUTTON_MENU_BUTTON_SLOT = 2178;
constexpr int BUTTON_MENU_OVERLAY_SLOT = 2179;
constexpr int BUTTON_MENU_MODE_MENU_SLOT = 2186;
constexpr int BUTTON_MENU_TEXT_SLOT = 30;

// Sub-codes of the item command 16:51.
constexpr std::uint16_t BUTTON_MENU_ITEM_AT = 0x10;
constexpr std::uint16_t BUTTON_MENU_ITEM_IN_CELL = 0x20;
constexpr std::uint16_t BUTTON_MENU_ITEM_TWO_PLACES = 0x30;
constexpr std::uint16_t BUTTON_MENU_DEFINE_GRID = 0x1010;
constexpr std::uint16_t BUTTON_MENU_DEFINE_GRID_PICTURE = 0x1011;

// Cells counted row by row from the origin; a record holds at most ten rows.
struct ButtonMenuGrid {
    std::int16_t m_originX = 0;
    std::int16_t m_originY = 0;
    std::int16_t m_cellStepX = 0;
    std::int16_t m_cellStepY = 0;
    std::int16_t m_rowStepX = 0;
    std::int16_t m_rowStepY = 0;
    std::int16_t m_rowCount = 0;
    std::int16_t m_cellsPerRow[kButtonMenuGridRows] = {};
    std::int16_t m_nextCell = 0;
    std::uint32_t m_used = 0;  // a cell was taken while grid pictures were pending
    char m_picture[kButtonMenuGridPictureSize] = {};
};

struct ButtonMenuPlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// An item's rectangle on the screen, its first look in the strip and the strip's steps.
struct ButtonMenuItemRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t srcX = 0;
    std::int32_t srcY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int16_t stepX = 0;
    std::int16_t stepY = 0;
};

namespace ButtonMenu {

// Both give 1: the script goes on with the item commands. count is the number of item
// commands that follow.
std::uint32_t Open(Engine& e, std::uint32_t count, const char* base, const char* picture0,
                   const char* picture1, const char* picture2, std::uint32_t withModeMenu);
std::uint32_t OpenGrid(Engine& e, std::uint32_t count, const char* base, const char* buttonPicture,
                       const char* overlayPicture);
// 0 once the last expected item made the menu complete (the script waits for the pick),
// else 1. data are the payload bytes after the sub-code, size of them.
std::uint32_t AddTextItem(Engine& e, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                          const char* text);
std::uint32_t DefineItem(Engine& e, std::uint16_t subCode, const std::uint8_t* data, std::size_t size);
// rect null: the item is counted without a button (a grid record, or a place that
// names no cell or place).
std::uint32_t AddGridButton(Engine& e, std::uint16_t subCode, const ButtonMenuItemRect* rect,
                            const char* text);

// Where the next item of the record goes; the cell is taken (pending: grid pictures are
// waiting, so the record's picture will be laid over).
ButtonMenuPlace NextCell(ButtonMenuGrid& grid, std::uint32_t pending);

// UI sub-mode 0x800 in each frame: page 4's step, and the quick save or load that a mode
// menu button asked of the message page, run while the menu stays.
void Update(Engine& e, std::uint32_t advance);

}  // namespace ButtonMenu
