#include "screens/button_menu.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/byte_order.h"
#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/resource/file_locator.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/mode_menu.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

constexpr std::int32_t kItemSoundPreset = 6;
constexpr std::uint16_t kOverlayGroup = 2048;
constexpr std::int32_t kOverlayWidth = 800;
constexpr std::int32_t kOverlayHeight = 600;
constexpr int kPictureFormat32 = 32;

// Screen values of page 4: whether an item became a button, and how many item commands
// have come since the menu opened.
constexpr int kAdded = 0;
constexpr int kItemIndex = 1;

SystemScreen& MenuPage(Engine& e) { return e.m_pages[BUTTON_MENU_PAGE]; }

// Items past the hundredth have no $map entry: they are counted and never offered.
std::uint8_t MapEntry(const Engine& e, std::uint32_t item) {
    return item < sizeof e.m_vars.m_map ? e.m_vars.m_map[item] : 0;
}

// A page that a load or a restart closed keeps its counter; no item is expected there.
bool ItemExpected(const SystemScreen& page) {
    return page.m_state != PAGE_STATE_FREE && page.m_screenCounter > 0;
}

SystemScreen& BeginMenu(Engine& e) {
    SystemScreen& page = MenuPage(e);
    // A menu still waiting for its items goes first, so that the new one closes back to
    // what was there before both, not to the old menu's sub-mode.
    if (page.m_state != PAGE_STATE_FREE) SystemScreen::Close(e, &page);
    // 1.
    page.BeginOpen(e, PAGE_SERVES_BUTTON_MENU, PAGE_STATE_BUTTON_MENU, PAGE_STATE_CLOSE);
    return page;
}

void CopyName(char (&out)[kScreenPictureNameSize], const char* name) {
    CopyCharsBounded(out, sizeof out, name ? name : "");
}

// The menu picture stays the scene's background after the menu.
void SetBackground(Engine& e, const char* base) {
    if (base && base[0] != '-') SceneLayer::SetObjectImage(e, base, 0, 0, 0, RES_PICTURE, 0, 0, 1, 0);
}

void SetSlots(const Engine& e, SystemScreen& page) {
    page.m_firstPictureSlot = BUTTON_MENU_FIRST_SLOT;
    page.m_buttonPictureSlot = BUTTON_MENU_BUTTON_SLOT;
    page.m_firstTextSlot = BUTTON_MENU_TEXT_SLOT;
    page.m_fade.SetSourceRect(0, 0, e.m_gameSize.width, e.m_gameSize.height);
    page.m_shown = 1;
}

// No fade, no sound: the menu takes the input at once and waits in state 384.
void TakeInput(Engine& e, SystemScreen& page) {
    page.m_savedUiSubMode = e.m_uiSubMode;
    page.m_savedPageWord = e.m_pageWord;
    page.m_state = PAGE_STATE_BUTTON_MENU;
    e.m_uiSubMode = UI_SUBMODE_BUTTON_MENU;
    e.m_pageWord = BUTTON_MENU_PAGE;
    MessageWindow::HideAll(e);
}

// One item button at the current slot of the list; 1 when it was built (the list may be
// full).
std::uint32_t AddItemButton(Engine& e, const SystemScreen& page, const ButtonMenuItemRect& r,
                            std::uint8_t layout, std::uint32_t item, const char* text) {
    ButtonList& list = e.m_buttonList;
    list.ResetCurrent();
    list.SetSounds(kItemSoundPreset, nullptr, nullptr, 0);
    list.Add(r.x, r.y, r.srcX, r.srcY, r.width, r.height, SW_ONE_TEXT, layout, HIT_RECT,
             page.m_buttonPictureSlot, static_cast<std::uint16_t>(item), UI_CODE_MENU_ITEM, BUTTON_MENU_PAGE,
             nullptr, 0);
    if (layout == STRIP_STEPS) list.SetStripStep(r.stepX, r.stepY, 0);
    return list.SetText(text ? text : "", 1);
}

// Counts the item; true when it was the last one expected.
bool CountItem(Engine& e, SystemScreen& page) {
    page.m_firstRange.end = static_cast<std::uint32_t>(e.m_buttonList.InUse());
    ++page.m_screenValues[kItemIndex];
    --page.m_screenCounter;
    return page.m_screenCounter == 0;
}

// The pictures of the grid records that took a cell, blended onto the background's
// pixels; the background's name stays, so loading it again brings the plain picture.
void LayGridPictures(Engine& e) {
    if (!e.m_gridPicturesPending) return;
    GraphicsSystem& g = e.m_graphics;
    Texture& scratch = g.m_imageSlots[COMPOSITE_SCRATCH_SLOT];
    Texture& background = g.m_imageSlots[0];
    for (const ButtonMenuGrid& grid : e.m_buttonMenuGrids) {
        if (!grid.m_used || grid.m_picture[0] == 0) continue;
        if (!LoadImageToSlot(e, grid.m_picture, COMPOSITE_SCRATCH_SLOT, RES_CHARACTER)) continue;
        std::unique_ptr<std::uint8_t[]> pixels;
        if (!scratch.CopyPixels(&pixels)) continue;
        background.BlitWhole(0, 0, static_cast<int>(scratch.m_imageWidth),
                             static_cast<int>(scratch.m_imageHeight), pixels.get(), kPictureFormat32);
    }
    e.m_gridPicturesPending = 0;
}

// The payload after the sub-code: u16 values and texts, read only inside its size.
class ItemData {
public:
    ItemData(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}
    std::uint16_t Value(std::size_t i) const { return 2 * i + 2 <= m_size ? GetU16(m_data + 2 * i) : 0; }
    std::int16_t Signed(std::size_t i) const { return static_cast<std::int16_t>(Value(i)); }
    // The text from a byte offset to its zero (or the end of the data), cut to out.
    void Text(std::size_t offset, char* out, std::size_t outSize) const {
        out[0] = 0;
        if (offset >= m_size) return;
        const char* from = reinterpret_cast<const char*>(m_data + offset);
        const std::string whole(from, strnlen(from, m_size - offset));
        CopyCharsBounded(out, outSize, whole.c_str());
    }
    // Source rectangle and strip steps from value first on.
    void Strip(std::size_t first, ButtonMenuItemRect* r) const {
        r->srcX = Value(first);
        r->srcY = Value(first + 1);
        r->width = Value(first + 2);
        r->height = Value(first + 3);
        r->stepX = Signed(first + 4);
        r->stepY = Signed(first + 5);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// A record number outside 1 to 20 defines nothing.
void DefineGrid(Engine& e, std::uint16_t subCode, const ItemData& d) {
    const std::uint16_t number = d.Value(0);
    if (number < 1 || number > kButtonMenuGrids) return;
    ButtonMenuGrid& g = e.m_buttonMenuGrids[number - 1];
    g = ButtonMenuGrid{};
    g.m_originX = d.Signed(1);
    g.m_originY = d.Signed(2);
    g.m_cellStepX = d.Signed(3);
    g.m_cellStepY = d.Signed(4);
    g.m_rowStepX = d.Signed(5);
    g.m_rowStepY = d.Signed(6);
    // A record holds ten rows; more are cut, a negative count is none.
    std::int16_t rows = d.Signed(7);
    if (rows < 0) rows = 0;
    if (rows > kButtonMenuGridRows) rows = kButtonMenuGridRows;
    g.m_rowCount = rows;
    for (int i = 0; i < rows; ++i) g.m_cellsPerRow[i] = d.Signed(8 + static_cast<std::size_t>(i));
    if (subCode != BUTTON_MENU_DEFINE_GRID_PICTURE) return;
    d.Text(36, g.m_picture, sizeof g.m_picture);
    e.m_gridPicturesPending = 1;
}

}  // namespace

namespace ButtonMenu {

std::uint32_t Open(Engine& e, std::uint32_t count, const char* base, const char* picture0,
                   const char* picture1, const char* picture2, std::uint32_t withModeMenu) {
    // 1.
    SystemScreen& page = BeginMenu(e);
    // 2.
    if (withModeMenu) ModeMenu::Build(e, BUTTON_MENU_PAGE, BUTTON_MENU_MODE_MENU_SLOT);
    // 3.
    page.m_firstRange.first = static_cast<std::uint32_t>(e.m_buttonList.InUse());
    page.m_screenCounter = count;
    // 4.
    CopyName(page.m_basePicture, base);
    CopyName(page.m_buttonPictures[0], picture0);
    CopyName(page.m_buttonPictures[1], picture1);
    CopyName(page.m_buttonPictures[2], picture2);
    // 5.
    SetBackground(e, base);
    // 6.
    LoadImageToSlot(e, page.m_buttonPictures[0], BUTTON_MENU_BUTTON_SLOT, RES_PICTURE);
    LoadImageToSlot(e, page.m_buttonPictures[1], BUTTON_MENU_BUTTON_SLOT + 1, RES_PICTURE);
    LoadImageToSlot(e, page.m_buttonPictures[2], BUTTON_MENU_BUTTON_SLOT + 2, RES_PICTURE);
    // 7.
    SetSlots(e, page);
    // 8.
    TakeInput(e, page);
    return 1;
}

std::uint32_t OpenGrid(Engine& e, std::uint32_t count, const char* base, const char* buttonPicture,
                       const char* overlayPicture) {
    // 1.
    SystemScreen& page = BeginMenu(e);
    // 2.
    e.m_gridPicturesPending = 0;
    for (ButtonMenuGrid& g : e.m_buttonMenuGrids) g = ButtonMenuGrid{};
    // 3.
    ModeMenu::Build(e, BUTTON_MENU_PAGE, BUTTON_MENU_MODE_MENU_SLOT);
    // 4.
    ButtonList& list = e.m_buttonList;
    page.m_firstRange.first = static_cast<std::uint32_t>(list.InUse());
    page.m_screenCounter = count;
    CopyName(page.m_basePicture, base);
    CopyName(page.m_buttonPictures[0], buttonPicture);
    // 5.
    SetBackground(e, base);
    // 6.
    LoadImageToSlot(e, page.m_buttonPictures[0], BUTTON_MENU_BUTTON_SLOT, RES_CHARACTER);
    e.m_graphics.m_imageSlots[BUTTON_MENU_OVERLAY_SLOT].Release();
    if (overlayPicture && overlayPicture[0] != 0 && overlayPicture[0] != '-')
        LoadImageToSlot(e, overlayPicture, BUTTON_MENU_OVERLAY_SLOT, RES_CHARACTER);
    // 7.
    SetSlots(e, page);
    // 8. Inert and first in the range: drawn over the background, under every item.
    list.ResetCurrent();
    list.Add(0, 0, 0, 0, kOverlayWidth, kOverlayHeight, BUTTON_INERT, STRIP_SLOTS, HIT_NONE,
             BUTTON_MENU_OVERLAY_SLOT, kOverlayGroup, 0, BUTTON_MENU_PAGE, nullptr, 1);
    page.m_firstRange.end = static_cast<std::uint32_t>(list.InUse());
    // 9.
    TakeInput(e, page);
    return 1;
}

std::uint32_t AddTextItem(Engine& e, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                          const char* text) {
    SystemScreen& page = MenuPage(e);
    // 1.
    if (!ItemExpected(page)) return 1;
    // 2.
    const std::uint32_t item = page.m_screenValues[kItemIndex];
    if (MapEntry(e, item) != 0) {
        const ButtonMenuItemRect r{x, y, x, y, width, height, 0, 0};
        if (AddItemButton(e, page, r, STRIP_SLOTS, item, text)) page.m_screenValues[kAdded] = 1;
    }
    // 3. and 4.
    if (!CountItem(e, page)) return 1;
    if (page.m_screenValues[kAdded]) return 0;
    SystemScreen::Close(e, &page);
    return 1;
}

std::uint32_t DefineItem(Engine& e, std::uint16_t subCode, const std::uint8_t* data, std::size_t size) {
    SystemScreen& page = MenuPage(e);
    if (!ItemExpected(page)) return 1;
    const std::uint32_t item = page.m_screenValues[kItemIndex];
    const std::uint8_t c = MapEntry(e, item);
    const ItemData d(data, size);
    ButtonMenuItemRect r;
    char text[kButtonTextSize] = {};
    // A place that names no cell or place gives no button; the item still counts.
    bool placed = true;
    switch (subCode) {
        case BUTTON_MENU_ITEM_AT:
            r.x = d.Value(0);
            r.y = d.Value(1);
            d.Strip(2, &r);
            d.Text(16, text, sizeof text);
            break;
        case BUTTON_MENU_ITEM_TWO_PLACES:
            placed = c == 1 || c == 2;
            r.x = d.Value(c == 2 ? 2 : 0);
            r.y = d.Value(c == 2 ? 3 : 1);
            d.Strip(4, &r);
            d.Text(20, text, sizeof text);
            break;
        case BUTTON_MENU_ITEM_IN_CELL:
            placed = c >= 1 && c <= kButtonMenuGrids;
            if (placed) {
                const ButtonMenuPlace p = NextCell(e.m_buttonMenuGrids[c - 1], e.m_gridPicturesPending);
                r.x = p.x;
                r.y = p.y;
            }
            d.Strip(0, &r);
            d.Text(12, text, sizeof text);
            break;
        case BUTTON_MENU_DEFINE_GRID:
        case BUTTON_MENU_DEFINE_GRID_PICTURE:
            DefineGrid(e, subCode, d);
            if (item < sizeof e.m_vars.m_map) e.m_vars.m_map[item] = 1;
            placed = false;
            break;
        default:
            return 1;
    }
    return AddGridButton(e, subCode, placed ? &r : nullptr, text);
}

std::uint32_t AddGridButton(Engine& e, std::uint16_t subCode, const ButtonMenuItemRect* rect,
                            const char* text) {
    SystemScreen& page = MenuPage(e);
    // 1.
    if (!ItemExpected(page)) return 1;
    // 2.
    const std::uint32_t item = page.m_screenValues[kItemIndex];
    const bool item16 = subCode == BUTTON_MENU_ITEM_AT || subCode == BUTTON_MENU_ITEM_IN_CELL ||
                        subCode == BUTTON_MENU_ITEM_TWO_PLACES;
    if (rect && item16 && MapEntry(e, item) != 0 && AddItemButton(e, page, *rect, STRIP_STEPS, item, text))
        page.m_screenValues[kAdded] = 1;
    // 3. and 4.
    if (!CountItem(e, page)) return 1;
    if (!page.m_screenValues[kAdded]) {
        SystemScreen::Close(e, &page);
        return 1;
    }
    // 5.
    LayGridPictures(e);
    return 0;
}

ButtonMenuPlace NextCell(ButtonMenuGrid& g, std::uint32_t pending) {
    ButtonMenuPlace p{g.m_originX, g.m_originY};
    std::int32_t rows = g.m_rowCount;
    if (rows > kButtonMenuGridRows) rows = kButtonMenuGridRows;
    auto place = [&](std::int32_t row, std::int32_t cell) {
        p.x = g.m_originX + row * g.m_rowStepX + cell * g.m_cellStepX;
        p.y = g.m_originY + row * g.m_rowStepY + cell * g.m_cellStepY;
    };
    std::int32_t n = 0;
    bool found = false;
    for (std::int32_t i = 0; i < rows && !found; ++i) {
        for (std::int32_t j = 0; j < g.m_cellsPerRow[i]; ++j, ++n) {
            if (n != g.m_nextCell) continue;
            place(i, j);
            ++g.m_nextCell;
            found = true;
            break;
        }
    }
    // All cells taken: just past the last cell of the last row, and it stays there.
    if (!found && rows > 0) place(rows - 1, g.m_cellsPerRow[rows - 1]);
    if (pending) g.m_used = 1;
    return p;
}

void Update(Engine& e, std::uint32_t advance) {
    MenuPage(e).Step(e, advance, e.m_frameTime);
    ModeMenu::UpdateHover(e, BUTTON_MENU_PAGE);
    ModeMenu::RunMessagePage(e, UI_SUBMODE_BUTTON_MENU);
}

}  // namespace ButtonMenu
