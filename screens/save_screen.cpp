/*
 * Runs the save and the load screen with one body of code: a constant record holds what differs
 * between them, and the functions of SaveScreen and LoadScreen pass their own record on. Opening
 * reads the layout from the system definition, prepares pictures and text, adds the fixed buttons
 * (pages, auto-save page, delete), notes where the slot buttons will begin and builds the slot
 * list. The list can then be rebuilt for another page, because it first cuts the buttons back to
 * that note. LoadLayoutKeys works out where the auto-save ring lies, and the list uses this to
 * refuse saves there. Both screens share m_saveSlots, so they also share the last page shown.
 */
#include "screens/save_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "platform/file_io.h"
#include "scenario/save/save_data.h"
#include "scenario/save/save_format.h"
#include "scenario/scene/button_list.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// What tells the two screens apart.
struct SlotScreenKind {
    const char* section;
    // KeyName puts this before the bare key: "SAVE_" and "BASE_POS" give "SAVE_BASE_POS", so the
    // code below names a key once for both screens.
    const char* prefix;  // of every key
    std::uint16_t page;
    std::uint16_t subCommand;
    const char* basePicture;
    const char* buttonPicture;
    int firstTextSlot;
    // Handed to SetSounds for the buttons that can be pressed; the badge passes -1 instead and
    // gets no sounds.
    int soundPreset;
    const char* openSound;
    const char* closeSound;
    std::uint32_t slotCode;
    std::uint32_t deleteCode;
    // Decides two things: which slots take a click (see BuildSlotList) and which separators the
    // one-line caption uses.
    bool saving;
    // A pointer to member, so the constant records need no engine; `e.*k.layout` yields the layout
    // of the screen in question.
    SlotLayout Engine::*layout;
};

// The values are matched to the fields by position alone: a field added to the struct needs its
// value at the same place in both records.
const SlotScreenKind kSaveKind = {"SAVE",
                                  "SAVE_",
                                  SAVE_PAGE,
                                  PAGE_SERVES_SAVE,
                                  "sys_save_base",
                                  "sys_save_button",
                                  10,
                                  2,
                                  "sse_021",
                                  "sse_022",
                                  UI_CODE_SAVE_SLOT,
                                  UI_CODE_SAVE_DELETE,
                                  true,
                                  &Engine::m_saveLayout};
const SlotScreenKind kLoadKind = {"LOAD",
                                  "LOAD_",
                                  LOAD_PAGE,
                                  PAGE_SERVES_LOAD,
                                  "sys_load_base",
                                  "sys_load_button",
                                  15,
                                  3,
                                  "sse_031",
                                  "sse_032",
                                  UI_CODE_LOAD_SLOT,
                                  UI_CODE_LOAD_DELETE,
                                  false,
                                  &Engine::m_loadLayout};

// Both screens use these same three picture slots; only the text slot differs between them.
constexpr int kBasePictureSlot = 2128;
constexpr int kButtonPictureSlot = 2138;
constexpr int kThumbnailSlot = 2139;
// Shared by the numbered page buttons and the auto-save page button, so one SelectRadio call with
// a page number covers them all.
constexpr std::uint16_t PAGE_BUTTON_GROUP = 257;
// The size of the cell buffers and the limit given to GridCells, so a large count in the
// definition cannot run past the buffer.
constexpr int kMaxGridCells = kMaxButtons;
// Header bytes up to the end of the two strings: the date (8 x u16) and 2 x 64 bytes.
constexpr std::size_t kHeaderTimeSize = 16;
constexpr std::size_t kHeaderStringSize = 64;
// 16 + 2 * 64 = 144 bytes. A header with fewer is captioned like an empty slot.
constexpr std::size_t kHeaderCaptionBytes = kHeaderTimeSize + 2 * kHeaderStringSize;
const char kCaptionFace[] = "ＭＳ ゴシック";

// Slots per page are the page's screen counter; a page outside the list (a count of 0
// read from a damaged section) is the first, so no slot number goes below 1.
std::uint32_t SlotOnPage(const SystemScreen& page, std::uint32_t index) {
    // The index counts from 1: on page 2 with 10 slots per page, index 3 is slot 2 * 10 + 3 = 23.
    const std::uint32_t p = page.m_page > 0 ? static_cast<std::uint32_t>(page.m_page) : 0;
    return p * page.m_screenCounter + index;
}

// A row cut inside a two-byte character loses the lone lead byte.
void DropCutCharacter(char* text) {
    // The walk has to begin at the start of the text: in Shift-JIS a second byte can have the
    // value of a lead byte, so the last byte alone does not tell whether a character was cut. For
    // 82 A0 82 00 the first pair is stepped over, then the lone 82 is replaced by the end.
    std::size_t i = 0;
    while (text[i] != 0) {
        if (IsSjisLeadByte(static_cast<unsigned char>(text[i]))) {
            // Tested before stepping by two, otherwise a lone lead byte would carry the walk past
            // the terminator.
            if (text[i + 1] == 0) {
                text[i] = 0;
                return;
            }
            i += 2;
        } else {
            ++i;
        }
    }
}

// A header string: at most kCaptionStringMax bytes, whether or not the file ends it.
void HeaderString(const std::uint8_t* field, char out[kCaptionStringMax + 1]) {
    const char* text = reinterpret_cast<const char*>(field);
    // The length is bounded because a full field has no terminator; out gets its own. The bound
    // can fall inside a two-byte character, hence the last step.
    const std::size_t n = strnlen(text, kCaptionStringMax);
    std::memcpy(out, text, n);
    out[n] = 0;
    DropCutCharacter(out);
}

// Low byte first, whatever the alignment or the byte order of the machine: E8 07 is 0x07E8, 2024.
std::uint16_t U16At(const std::uint8_t* p, std::size_t offset) {
    return static_cast<std::uint16_t>(p[offset] | (p[offset + 1] << 8));
}

std::string KeyName(const SlotScreenKind& k, const char* key) { return std::string(k.prefix) + key; }

// Up to n comma-separated numbers of the key; 0 when the key is missing.
bool ReadFields(Engine& e, const SlotScreenKind& k, const char* key, std::int32_t* out, int n) {
    char value[1024] = {};
    // Leaves out untouched when the key is missing, so the caller can keep its values or skip the
    // button.
    if (!e.m_system.GetString(k.section, KeyName(k, key).c_str(), value, sizeof value)) return false;
    for (int i = 0; i < n; ++i) {
        // Cleared first, so a field that GetFieldInt does not write counts as 0 and not as what
        // the caller had there.
        out[i] = 0;
        GetFieldInt(value, i, ',', &out[i]);
    }
    return true;
}

// N comes from the array itself, so the number of fields read always fits the layout member. A
// missing key leaves the member as it was.
template <int N>
void ReadLayoutFields(Engine& e, const SlotScreenKind& k, const char* key, std::int16_t (&out)[N]) {
    std::int32_t v[N] = {};
    if (!ReadFields(e, k, key, v, N)) return;
    for (int i = 0; i < N; ++i) out[i] = static_cast<std::int16_t>(v[i]);
}

// Adds one button of this screen's page, drawn from the shared button picture. A negative
// soundPreset skips SetSounds and turns the last argument of Add to 1.
void AddButton(Engine& e, SystemScreen& p, const SlotScreenKind& k, std::int32_t x, std::int32_t y,
               std::int32_t srcX, std::int32_t srcY, std::int32_t w, std::int32_t h, std::uint16_t kind,
               std::uint8_t hit, std::uint16_t group, std::uint32_t code, int soundPreset) {
    ButtonList& list = e.m_buttonList;
    list.ResetCurrent();
    list.Add(x, y, srcX, srcY, w, h, kind, STRIP_VERTICAL, hit, kButtonPictureSlot, group, code, k.page,
             &p.m_fade, soundPreset < 0 ? 1 : 0);
    if (soundPreset >= 0) list.SetSounds(soundPreset, "", "", 1);
}

// A slot of the auto-save ring: the next auto-save writes over it without a question.
bool IsAutoSaveSlot(const Engine& e, std::uint32_t n) {
    const SaveSlotState& st = e.m_saveSlots;
    // The base is the last normal slot, so it is excluded: base 100 and count 10 make 101 to 110
    // the ring. A count of 0 gives no ring.
    return n > st.m_autoBase && n <= st.m_autoBase + st.m_autoCount;
}

// Widens the 16-bit layout numbers to the form GridCells takes, which the page buttons' grid is
// read into directly.
void BaseGrid(const SlotLayout& l, std::int32_t out[GRID_FIELDS]) {
    for (int i = 0; i < GRID_FIELDS; ++i) out[i] = l.m_base[i];
}

// Shows one page of slots. It relies on OpenSlotScreen having set the layout, the slots per page,
// the text and thumbnail slots and m_firstSlotButton; after that it can be called again for each
// change of page.
void BuildSlotList(Engine& e, const SlotScreenKind& k, std::int32_t pageNumber) {
    SystemScreen& p = e.m_pages[k.page];
    SlotLayout& l = e.*k.layout;
    ButtonList& list = e.m_buttonList;
    GraphicsSystem& g = e.m_graphics;
    // 1.
    const std::uint32_t page = pageNumber > 0 ? static_cast<std::uint32_t>(pageNumber) : 0;
    // The number of the first slot shown, counted from 1: page 2 with 10 per page starts at 21.
    std::uint32_t n = page * p.m_screenCounter + 1;
    // Drops the slot buttons and the badge of the page shown before. The page, auto-save and
    // delete buttons stay, since they were added before this mark.
    list.CutBack(static_cast<std::int32_t>(l.m_firstSlotButton));
    list.SelectRadio(SW_GROUP, PAGE_BUTTON_GROUP, UI_CODE_PAGE, static_cast<std::int32_t>(page), 1);
    // 2.
    TextTexture& text = g.m_textSlots[k.firstTextSlot];
    // All captions of a page share this one texture, and the thumbnails share one picture, so both
    // are emptied before the new page is drawn into them.
    text.Fill(0, 0, 0, 0);
    text.SetSize(l.m_caption[2]);
    g.m_imageSlots[kThumbnailSlot].Fill(0, 0, 0, 0);
    // 3.
    const int style = p.m_screenWord & 0xFF;
    const bool thumbnails = (p.m_screenWord >> 8) == 1;
    // 4.
    std::int32_t grid[GRID_FIELDS];
    BaseGrid(l, grid);
    std::vector<GridCell> cells(kMaxGridCells);
    int count = GridCells(grid, cells.data(), kMaxGridCells);
    // A grid of more buttons than the page has slots stops at the last list slot.
    const std::uint32_t room = n <= kLastListSlot ? kLastListSlot - n + 1 : 0;
    if (static_cast<std::uint32_t>(count) > room) count = static_cast<int>(room);
    const std::int32_t lineStep = l.m_caption[3];
    // Remembers per cell whether the file could be read, for the badge in step 6.
    std::vector<bool> present(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i, ++n) {
        const GridCell& c = cells[static_cast<std::size_t>(i)];
        char path[512];
        SaveData::SlotPath(e, n, path, sizeof path);
        std::vector<std::uint8_t> header;
        // Only the header is read, not the whole save. A failed read passes a null header on,
        // which gives the caption of an empty slot.
        const bool read = plat::ReadFileBytes(path, 0, SAVE_HEADER_SIZE, &header);
        present[static_cast<std::size_t>(i)] = read;
        SlotCaption caption;
        const std::uint32_t whole =
            FormatSlotCaption(n, style, k.saving, read ? header.data() : nullptr, header.size(), &caption);
        // The save screen shows the auto-save page but takes no save there: the ring would
        // overwrite it with the next auto-save.
        const bool takes = k.saving ? !IsAutoSaveSlot(e, n) : whole != 0;
        const std::uint16_t kind = takes ? SW_ONE : BUTTON_INERT;
        // The group is the cell's place on the page counted from 1, the same count SlotOnPage
        // uses: page * slots per page + (i + 1) is n.
        AddButton(e, p, k, c.x, c.y, c.srcX, c.srcY, grid[GRID_WIDTH], grid[GRID_HEIGHT], kind, HIT_RECT,
                  static_cast<std::uint16_t>(i + 1), k.slotCode, k.soundPreset);
        // The text texture is as large as the game picture, so rows are placed in screen
        // coordinates: the cell's corner plus the caption offset, then one line step per row.
        for (int line = 0; line < caption.count; ++line)
            text.DrawText(c.x + l.m_caption[0], c.y + l.m_caption[1] + line * lineStep, caption.lines[line]);
        if (thumbnails)
            SaveData::LoadThumbnail(e, n, kThumbnailSlot, c.x + l.m_thumbnail[0], c.y + l.m_thumbnail[1]);
    }
    // 5.
    p.m_firstRange.end = static_cast<std::uint32_t>(list.InUse());
    p.m_secondRange = PageButtonRange{};
    // 6. A last saved slot whose file has gone (removed, or its folder emptied) is no new
    // save: the mark stays off an empty slot.
    const std::uint32_t last = e.m_saveSlots.m_lastSaved;
    for (int i = 0; i < count; ++i) {
        // 0 means nothing has been saved yet. With last = 23 and 10 slots per page, page 2 finds
        // it at i = 2, as 20 + 2 + 1 = 23; other pages find no match.
        if (last == 0 || page * p.m_screenCounter + static_cast<std::uint32_t>(i) + 1 != last) continue;
        if (!present[static_cast<std::size_t>(i)]) continue;
        const GridCell& c = cells[static_cast<std::size_t>(i)];
        p.m_secondRange.first = static_cast<std::uint32_t>(list.InUse());
        // The badge only decorates: it is inert, has no hit area, code or sounds, and sits at an
        // offset from its slot's corner. Being added after the slots, it is removed with them by
        // the next CutBack.
        AddButton(e, p, k, c.x + l.m_badge[0], c.y + l.m_badge[1], l.m_badge[2], l.m_badge[3], l.m_badge[4],
                  l.m_badge[5], BUTTON_INERT, HIT_NONE, static_cast<std::uint16_t>(i + 1), 0, -1);
        p.m_secondRange.end = static_cast<std::uint32_t>(list.InUse());
    }
    // 7.
    p.m_textUsed[0] = 1;
    p.m_spriteUsed[1] = 1;
    p.m_sprites[1].SetSourceRect(0, 0, e.m_gameSize.width, e.m_gameSize.height);
    // Kept in the state both screens share, so the next opening of either one starts on this page.
    e.m_saveSlots.m_listPage = page;
}

// Opens either screen and returns 1. The order matters: the layout is read before the text slot is
// set up with its font size, and the fixed buttons are added before the slot list.
std::uint32_t OpenSlotScreen(Engine& e, const SlotScreenKind& k, std::uint32_t byScript) {
    SystemScreen& p = e.m_pages[k.page];
    SlotLayout& l = e.*k.layout;
    GraphicsSystem& g = e.m_graphics;
    ButtonList& list = e.m_buttonList;
    // 1.
    p.BeginOpen(e, k.subCommand, PAGE_STATE_SLOTS_IDLE, PAGE_STATE_START_CLOSE);
    // Exactly one of the two is set: opened by the script the screen resumes on closing, opened
    // otherwise it has the window flag.
    p.m_resumeOnClose = byScript;
    p.m_windowOnClose = byScript == 0 ? 1 : 0;
    // 2.
    CopyCharsBounded(p.m_basePicture, sizeof p.m_basePicture, k.basePicture);
    CopyCharsBounded(p.m_buttonPictures[0], sizeof p.m_buttonPictures[0], k.buttonPicture);
    // 3.
    std::uint32_t type = 0;
    if (e.m_system.GetHex(k.section, KeyName(k, "TYPE").c_str(), &type))
        p.m_screenWord = static_cast<std::uint16_t>(type);
    std::int32_t pages = 0, perPage = 0;
    e.m_system.GetInt(k.section, KeyName(k, "PAGE_MAX").c_str(), &pages);
    e.m_system.GetInt(k.section, KeyName(k, "COUNT_MAX").c_str(), &perPage);
    // Bounded before anything is stored, because slot numbers are later made by multiplying these
    // two.
    const SlotListSize size = BoundSlotList(pages, perPage);
    p.m_pageCount = size.pages;
    p.m_screenCounter = size.perPage;
    ReadLayoutFields(e, k, "BASE_POS", l.m_base);
    ReadLayoutFields(e, k, "B_TEXT_POS", l.m_caption);
    // A line step smaller than the font size, or a missing one, would print the rows over each
    // other. Size 20 with step 0 becomes step 20.
    if (l.m_caption[3] < l.m_caption[2]) l.m_caption[3] = l.m_caption[2];
    ReadLayoutFields(e, k, "B_THUM_POS", l.m_thumbnail);
    ReadLayoutFields(e, k, "B_NEW_POS", l.m_badge);
    // 4.
    LoadImageToSlot(e, k.basePicture, kBasePictureSlot, RES_SYSTEM);
    LoadImageToSlot(e, k.buttonPicture, kButtonPictureSlot, RES_SYSTEM);
    const std::uint32_t w = e.m_gameSize.width, h = e.m_gameSize.height;
    // As large as the game picture because thumbnails are placed at the screen position of their
    // cells, with no conversion.
    g.CreateImageSlot(kThumbnailSlot, w, h, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED);
    g.m_imageSlots[kThumbnailSlot].Fill(0, 0, 0, 0);
    g.CreateTextSlot(k.firstTextSlot, w, h, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED);
    g.m_textSlots[k.firstTextSlot].Setup(e.m_window.m_window, kCaptionFace, l.m_caption[2], 0, 0);
    // 5.
    p.m_firstPictureSlot = kBasePictureSlot;
    p.m_buttonPictureSlot = kButtonPictureSlot;
    p.m_firstTextSlot = static_cast<std::uint32_t>(k.firstTextSlot);
    p.m_shown = 1;
    // 6.
    p.StartOpeningFade(e, 1);
    // 7. A page past the list (a damaged system file, fewer pages configured) is the first.
    // 8.
    std::int32_t grid[GRID_FIELDS];
    if (ReadFields(e, k, "PAGE_POS", grid, GRID_FIELDS)) {
        std::vector<GridCell> cells(kMaxGridCells);
        const int count = GridCells(grid, cells.data(), kMaxGridCells);
        for (int i = 0; i < count; ++i) {
            const GridCell& c = cells[static_cast<std::size_t>(i)];
            // Page buttons share one group and one code; what tells them apart is their order, so
            // they are added from the first page up. Their number comes from PAGE_POS, not from
            // PAGE_MAX.
            AddButton(e, p, k, c.x, c.y, c.srcX, c.srcY, grid[GRID_WIDTH], grid[GRID_HEIGHT], SW_GROUP,
                      HIT_RECT, PAGE_BUTTON_GROUP, UI_CODE_PAGE, k.soundPreset);
        }
    }
    // 9.
    std::int32_t place[6];
    // The six fields are x, y, source x, source y, width and height, in the order AddButton takes
    // them.
    if (ReadFields(e, k, "AUTO_POS", place, 6)) {
        AddButton(e, p, k, place[0], place[1], place[2], place[3], place[4], place[5], SW_GROUP, HIT_RECT,
                  PAGE_BUTTON_GROUP, UI_CODE_PAGE, k.soundPreset);
        // The ring counts as one more page after the normal ones: with 10 pages of 10 it has index
        // 10 and lists from slot 101, where LoadLayoutKeys puts the ring. Counted before the check
        // below, so the screen can reopen on this page.
        ++p.m_pageCount;
    }
    const std::uint32_t shown = e.m_saveSlots.m_listPage;
    p.m_page = shown < static_cast<std::uint32_t>(p.PageCount()) ? static_cast<std::int32_t>(shown) : 0;
    // 10.
    l.m_deleteMode = 0;
    if (ReadFields(e, k, "DEL_POS", place, 6))
        AddButton(e, p, k, place[0], place[1], place[2], place[3], place[4], place[5], SW_PUSH, HIT_RECT, 0,
                  k.deleteCode, k.soundPreset);
    // 11.
    l.m_firstSlotButton = static_cast<std::uint32_t>(list.InUse());
    BuildSlotList(e, k, p.m_page);
    // 12.
    p.m_state = PAGE_STATE_FADE_IN_SPRITES;
    p.TakeOver(e, k.page, k.subCommand, k.openSound);
    return 1;
}

std::uint32_t SelectOnPage(Engine& e, const SlotScreenKind& k, std::uint32_t index) {
    (e.*k.layout).m_selectedSlot = SlotOnPage(e.m_pages[k.page], index);
    return 1;
}

std::uint32_t StartSlotScreenClose(Engine& e, const SlotScreenKind& k) {
    SystemScreen& p = e.m_pages[k.page];
    p.StartClosingFade(e, 1, k.closeSound, e.m_frameTime);
    p.m_state = PAGE_STATE_CLOSE_FADE_SPRITES;
    return 1;
}

}  // namespace

// Fits the configured numbers into the list's slots, keeping one page free for the ring. If the
// last slot were 999, 10 per page would allow 999 / 10 - 1 = 98 pages: slots 1 to 980, with the
// ring at 981 to 990.
SlotListSize BoundSlotList(std::int32_t pages, std::int32_t perPage) {
    SlotListSize size;
    size.perPage = static_cast<std::uint32_t>(
        perPage < 0 ? 0 : (perPage > static_cast<std::int32_t>(kLastListSlot) ? kLastListSlot : perPage));
    // One page of slots after the last is the auto-save ring's.
    const std::uint32_t most = size.perPage == 0 ? kLastListSlot : kLastListSlot / size.perPage - 1;
    size.pages =
        pages < 0 ? 0 : (static_cast<std::uint32_t>(pages) > most ? static_cast<std::int32_t>(most) : pages);
    return size;
}

// Lays cells out row by row and returns how many were written, at most max. Rows and columns each
// have a step in x and in y, so slanted grids work too. With 5 cells, 2 per row and 3 rows, the
// last row holds one cell.
int GridCells(const std::int32_t grid[GRID_FIELDS], GridCell* out, int max) {
    const std::int32_t total = grid[GRID_COUNT] < max ? grid[GRID_COUNT] : max;
    const std::int32_t perRow = grid[GRID_PER_ROW];
    if (total <= 0 || perRow <= 0) return 0;
    int n = 0;
    // Ends at the cell count or the row count, whichever comes first: 10 cells with 2 per row and
    // 3 rows give 6.
    for (std::int32_t r = 0; n < total && r < grid[GRID_ROWS]; ++r) {
        for (std::int32_t j = 0; j < perRow && n < total; ++j, ++n) {
            // With x 100, row step 0 and column step 300, the cells of a row stand at 100 and 400;
            // the row step moves whole rows.
            out[n].x = grid[GRID_X] + r * grid[GRID_ROW_X] + j * grid[GRID_STEP_X];
            out[n].y = grid[GRID_Y] + r * grid[GRID_ROW_Y] + j * grid[GRID_STEP_Y];
            out[n].srcX = grid[GRID_SRC_X] + r * grid[GRID_ROW_SRC_X] + j * grid[GRID_SRC_STEP_X];
            out[n].srcY = grid[GRID_SRC_Y] + r * grid[GRID_ROW_SRC_Y] + j * grid[GRID_SRC_STEP_Y];
        }
    }
    return n;
}

// Zeroes are what a layout holds for keys the definition lacks, since ReadLayoutFields does not
// touch those arrays.
void SlotLayout::Reset() {
    m_reserved = m_firstSlotButton = m_deleteMode = m_selectedSlot = 0;
    std::memset(m_base, 0, sizeof m_base);
    std::memset(m_caption, 0, sizeof m_caption);
    std::memset(m_thumbnail, 0, sizeof m_thumbnail);
    std::memset(m_badge, 0, sizeof m_badge);
}

// Writes the caption rows of slot n and returns 1 for a whole header, 0 for an empty or short one.
// The load screen uses this result to decide whether the slot can be clicked.
std::uint32_t FormatSlotCaption(std::uint32_t n, int style, bool saveScreen, const std::uint8_t* header,
                                std::size_t size, SlotCaption* out) {
    *out = SlotCaption{};
    const int slot = static_cast<int>(n);
    const bool whole = header != nullptr && size >= kHeaderCaptionBytes;
    if (!whole) {
        if (style == CAPTION_THREE_LINES) {
            std::snprintf(out->lines[0], kCaptionRowSize, "No.%03d", slot);
            std::snprintf(out->lines[1], kCaptionRowSize, " ----/--/-- --:--");
            std::snprintf(out->lines[2], kCaptionRowSize, "  ");
            out->count = 3;
        } else {
            std::snprintf(out->lines[0], kCaptionRowSize, "No.%03d : ----:--:-- --:--", slot);
            out->count = 1;
        }
        return 0;
    }
    // The date words: year, month, day of week, day, hour, minute.
    const int year = U16At(header, 0), month = U16At(header, 2), day = U16At(header, 6);
    const int hour = U16At(header, 8), minute = U16At(header, 10);
    char s0[kCaptionStringMax + 1], s1[kCaptionStringMax + 1];
    HeaderString(header + kHeaderTimeSize, s0);
    HeaderString(header + kHeaderTimeSize + kHeaderStringSize, s1);
    if (style == CAPTION_THREE_LINES) {
        std::snprintf(out->lines[0], kCaptionRowSize, "No.%03d", slot);
        std::snprintf(out->lines[1], kCaptionRowSize, " %4d/%2d/%2d %2d:%02d", year, month, day, hour,
                      minute);
        std::snprintf(out->lines[2], kCaptionRowSize, " %s%s", s0, s1);
        out->count = 3;
    } else {
        // The two formats differ only in the date separators. 5 March 2024, 9:04 reads "2024: 3: 5
        // 9:04" on the save screen and "2024/ 3/ 5  9:04" on the load screen.
        const char* format =
            saveScreen ? "No.%03d : %4d:%2d:%2d %2d:%02d %s%s" : "No.%03d : %4d/%2d/%2d %2d:%02d %s%s";
        std::snprintf(out->lines[0], kCaptionRowSize, format, slot, year, month, day, hour, minute, s0, s1);
        out->count = 1;
    }
    // snprintf cuts a long row at the buffer's size without regard to two-byte characters, so the
    // finished rows are checked again even though both strings already were.
    for (int i = 0; i < out->count; ++i) DropCutCharacter(out->lines[i]);
    return 1;
}

namespace SaveScreen {

// Sets the ring and the thumbnail size from the "SAVE" section alone, so the load screen goes by
// the same ring. It does not depend on either screen being open.
void LoadLayoutKeys(Engine& e) {
    const char* section = "SAVE";
    char value[1024] = {};
    // Records only whether the key exists; its numbers are read when the screen opens.
    e.m_vars.m_sys[105] = e.m_system.GetString(section, "SAVE_AUTO_POS", value, sizeof value) ? 1 : 0;
    std::int32_t count = 0, pages = 0;
    e.m_system.GetInt(section, "SAVE_COUNT_MAX", &count);
    e.m_system.GetInt(section, "SAVE_PAGE_MAX", &pages);
    // The ring follows the last normal page, within the list's slots.
    const SlotListSize size = BoundSlotList(pages, count);
    // The ring is exactly one page long. 10 pages of 10 give base 100 and count 10, slots 101 to
    // 110.
    e.m_saveSlots.m_autoCount = size.perPage;
    e.m_saveSlots.m_autoBase = static_cast<std::uint32_t>(size.pages) * size.perPage;
    std::uint16_t w = e.m_wideMode ? 160 : 96, h = 72;
    e.m_thumbnailScale = 0.13f;
    const bool keyed = e.m_system.GetString(section, "SAVE_THUM_SIZE", value, sizeof value);
    if (keyed) {
        // Cleared so that a field missing from the key gives 0 and not the default size.
        w = h = 0;
        GetFieldU16(value, 0, ',', &w);
        GetFieldU16(value, 1, ',', &h);
    }
    // A thumbnail is taken from the game picture: a larger one only costs memory on every
    // save (65535 x 65535 is 12 GB).
    w = std::min(w, e.m_gameSize.width);
    h = std::min(h, e.m_gameSize.height);
    e.m_thumbnailWidth = w;
    e.m_thumbnailHeight = h;
    // The scale follows from the width alone: 160 in a game 1280 wide is 0.125 + 0.005 = 0.13.
    // Without the key the fixed 0.13 stays, and a game width of 0 is kept out of the division.
    if (keyed && e.m_gameSize.width != 0)
        e.m_thumbnailScale = static_cast<float>(w) / e.m_gameSize.width + 0.005f;
}

std::uint32_t Open(Engine& e, std::uint32_t byScript) { return OpenSlotScreen(e, kSaveKind, byScript); }
// Needs the screen to have been opened first, as the layout and the first slot button come from
// there.
void BuildList(Engine& e, std::int32_t page) { BuildSlotList(e, kSaveKind, page); }

std::uint32_t SelectSlot(Engine& e, std::uint32_t index) { return SelectOnPage(e, kSaveKind, index); }

std::uint32_t StartClose(Engine& e) { return StartSlotScreenClose(e, kSaveKind); }

}  // namespace SaveScreen

namespace LoadScreen {

// Has its own page, layout and text slot, but the ring, the last saved slot and the last page
// shown are those of the save screen.
std::uint32_t Open(Engine& e, std::uint32_t byScript) { return OpenSlotScreen(e, kLoadKind, byScript); }
void BuildList(Engine& e, std::int32_t page) { BuildSlotList(e, kLoadKind, page); }

std::uint32_t SelectSlot(Engine& e, std::uint32_t index) { return SelectOnPage(e, kLoadKind, index); }

std::uint32_t StartClose(Engine& e) { return StartSlotScreenClose(e, kLoadKind); }

}  // namespace LoadScreen
