/*
 * Turns the part lines of one configuration page into buttons whose looks already show the current
 * settings. Open loads the shared button pictures and calls BuildPage, which cuts the button list
 * back to its saved length, then reads the numbered lines and hands them to AddPart. AddPart
 * resolves the two names of a line through the tables here and picks a layout helper by the item
 * id; the helpers add buttons through Builder. Values are read from the $sys bytes, the sound
 * channels, the volume slots and the character table and are not written back, except that
 * $sys[54] records where the colour knobs start.
 */
#include "screens/config_screen.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "scenario/scene/button_list.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/save_screen.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Several names may share an id, and so a way of being built, yet differ in command or byte: the
// two rows with 0x206 are both plain radio rows, but one shows $sys[55] and the other $sys[29].
// The last row is the end marker and must stay last, because Row falls back to it.
const SettingItem kSettingItems[] = {
    {"S_SCREEN", 0x1, 0x700001, 0},
    {"S_GRAPHIC", 0x2, 0x700002, 10},
    {"S_FINISH_EFFECT", 0x3, 0x700003, 11},
    {"S_ECSTACY_NAVI", 0x4, 0x700004, 12},
    {"S_ECSTACY_NAVI_COUNT", 0x5, 0x700005, 13},
    {"S_NS_MODE", 0x6, 0x700006, 2},
    {"S_WS_MODE", 0x7, 0x700006, 2},
    {"S_CLOTHES", 0x21, 0x700021, 14},
    {"S_TEST_GRAPHIC", 0xff, 0x7000ff, 7},
    {"S_RCLICK", 0x101, 0x700101, 60},
    {"S_BWHEEL", 0x102, 0x700102, 61},
    {"S_TEXTSPEED", 0x201, 0x700201, 20},
    {"S_FONT_SELECT", 0x202, 0x700211, -1},
    {"S_VULGAR_WORD", 0x203, 0x700221, 28},
    {"S_WINDOW_STAT", 0x204, 0x700231, 50},
    {"S_WINDOW_STAT_DEFAULT", 0x205, 0x700232, -1},
    {"S_WINDOW_BASE_DRAW", 0x206, 0x700233, 55},
    {"S_READ_TEXT_COLOR", 0x206, 0x700202, 29},
    {"S_AUTOSPEED", 0x301, 0x700301, 30},
    {"S_AUTO_VOICE_CUT", 0x302, 0x700302, 33},
    {"S_SKIP", 0x401, 0x700401, 40},
    {"S_SKIP_S_STOP", 0x402, 0x700402, 41},
    {"S_SKIP_E_STOP", 0x403, 0x700403, 42},
    {"S_SKIP_H_STOP", 0x404, 0x700404, 43},
    {"S_SKIP_V_STOP", 0x405, 0x700405, 44},
    {"S_SELECT_EFFECT", 0x4a1, 0x7004a1, 70},
    {"S_SOUND", 0x501, 0x700501, -1},
    {"S_SOUND_VOLUME", 0x502, 0x700502, -1},
    {"S_SOUND_HSE02", 0x505, 0x700503, 173},
    {"S_SOUND_HSE", 0x503, 0x700503, 170},
    {"S_SOUND_CHECK", 0x504, 0x700504, -1},
    {"S_VOICE_CUT", 0x506, 0x700506, 164},
    {"S_VP_SOUND_DOWN", 0x507, 0x700507, -1},
    {"S_VP_SOUND_DOWN_VOLUME", 0x508, 0x700508, -1},
    {"S_E_SPOT", 0x601, 0x700601, 110},
    {"S_E_SPOT_I", 0x601, 0x700601, 110},
    {"S_E_SPOT_F", 0x602, 0x700601, 111},
    {"S_E_SPOT_P", 0x603, 0x700601, 112},
    {"S_E_SPOT_E", 0x604, 0x700601, 113},
    {"S_MES_CONFIRM", 0x621, 0x700701, 120},
    {"S_CHARASET", 0x1001, 0x701001, -1},
    {"S_CHARASET02", 0x1002, 0x701001, -1},
    {"S_CHARASET03", 0x1003, 0x701001, -1},
    {"S_CHARASET04", 0x1004, 0x701001, -1},
    {"S_CHARASET05", 0x1005, 0x701001, -1},
    {"S_CHARASET06", 0x1006, 0x701001, -1},
    {"S_CHARASET07", 0x1007, 0x701001, -1},
    {"S_CHARASET08", 0x1008, 0x701001, -1},
    {"S_CHARASET09", 0x1009, 0x701001, -1},
    {"S_CHARASET10", 0x100a, 0x701001, -1},
    {"S_PHOTOFRAME", 0x1101, 0x920005, 71},
    {"S_MG_SET01", 0x2001, 0x10000001, 200},
    {"S_MG_STR01", 0x2101, 0x10000100, -1},
    {"S_PAGE", 0xf001, UI_CODE_PAGE, -1},
    {"S_GAME", 0xf002, UI_CODE_GAME, -1},
    {"S_TITLE", 0xf003, UI_CODE_TITLE, -1},
    {"S_END", 0xf004, UI_CODE_END, -1},
    {"", kTableEnd, 0, -1},
};
// The end row is left out of the count, so this number is also the index of that row.
constexpr std::uint16_t kSettingRows = sizeof kSettingItems / sizeof kSettingItems[0] - 1;

// Ties the spelling used in a part line to the button kind handed to the button list.
struct SwitchKind {
    const char* name;
    std::uint16_t kind;
};

// Ends with a marker row like the item table; its kind is what Kind gives for an index past the
// table.
const SwitchKind kSwitchKinds[] = {
    {"SW_GROUP", SW_GROUP}, {"SW_PUSH", SW_PUSH}, {"SW_ONE", SW_ONE}, {"SW_SLIDE", SW_SLIDE}, {"", kTableEnd},
};
constexpr std::uint16_t kSwitchRows = sizeof kSwitchKinds / sizeof kSwitchKinds[0] - 1;

constexpr int kBasePictureSlot = 2128;
// First of kButtonPictures consecutive slots: picture field 0, 1 or 2 of a part line means slot
// 2138, 2139 or 2140.
constexpr int kButtonPictureSlot = 2138;
constexpr int kFirstTextSlot = 20;
constexpr int kButtonPictures = 3;
constexpr int kSoundPresetConfig = 1;
constexpr int kSoundPresetSilent = 99;  // named sounds, given none
constexpr int kPartFields = 20;
// The part number has two digits in the key, so 99 is the last one that fits the pattern.
constexpr int kMaxParts = 99;
// Takes the place of the page number in the key, so the shared parts are SYSTEM_PARTS_9901,
// SYSTEM_PARTS_9902 and so on.
constexpr int kSharedPartsPage = 99;
constexpr std::size_t kNameSize = 32;
constexpr int kColourKnobs = 4;
// Fixed instead of the part number, because the normal and the wide sizes come from two parts that
// must form one radio group.
constexpr std::uint16_t kScreenSizeGroup = 16;
// Numbers from the definition are kept to this size, so the grid arithmetic stays in range.
constexpr std::int32_t kFieldLimit = 1000000;

// Part line fields after the two names.
enum PartField {
    PART_PICTURE = 0,
    // Numbering resumes at 3 because fields 1 and 2 are the item and kind names. From here the
    // order is also that of the grid array Cells fills, so an enumerator cannot be moved alone.
    PART_X = 3,
    PART_Y,
    PART_SRC_X,
    PART_SRC_Y,
    PART_WIDTH,
    PART_HEIGHT,
    PART_COUNT,
    PART_PER_ROW,
    PART_ROWS,
    PART_STEP_X,
    PART_STEP_Y,
    PART_SRC_STEP_X,
    PART_SRC_STEP_Y,
    PART_ROW_X,
    PART_ROW_Y,
    // Fields 18 and 19 have two meanings: Cells can pass them on as part of a grid, while Knobs
    // reads them as the distance a knob can travel.
    PART_TRACK_WIDTH,  // the row source steps; a slider's track
    PART_TRACK_HEIGHT,
};

struct PartLine {
    std::int32_t f[kPartFields] = {};
    char item[kNameSize] = {};
    char kind[kNameSize] = {};
    // Buttons in the first row: a count of 10 with 4 per row gives 4, a count of 3 gives 3. Zero
    // or less makes the loops over it add nothing.
    std::int32_t Row() const { return f[PART_COUNT] < f[PART_PER_ROW] ? f[PART_COUNT] : f[PART_PER_ROW]; }
};

std::int32_t Bounded(std::int32_t v) {
    return v < -kFieldLimit ? -kFieldLimit : (v > kFieldLimit ? kFieldLimit : v);
}

// Missing fields are 0.
void ReadNumbers(const char* line, std::int32_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        // Set before the read, so a field that GetFieldInt does not write keeps 0 and not what the
        // caller's array held.
        out[i] = 0;
        GetFieldInt(line, i, ',', &out[i]);
        out[i] = Bounded(out[i]);
    }
}

PartLine ParsePart(const char* line) {
    PartLine p;
    ReadNumbers(line, p.f, kPartFields);
    GetField(line, 1, ',', p.item, sizeof p.item);
    GetField(line, 2, ',', p.kind, sizeof p.kind);
    // The numeric pass also ran over the two name fields; whatever it made of them is dropped.
    p.f[1] = p.f[2] = 0;
    return p;
}

// What every button of the screen shares: the picture slot, tag 10 and the fade as parent.
struct Builder {
    Engine& e;
    SystemScreen& page;
    // Slot and code are not fixed for the life of a Builder: CharacterVoices changes both between
    // its switches and its knobs, and they apply to the buttons added afterwards.
    std::uint32_t slot;
    std::uint32_t code;

    // The new button, or null when the list is full.
    Button* Add(std::int32_t x, std::int32_t y, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                std::int32_t h, std::uint16_t kind, std::uint16_t group, int sounds = kSoundPresetConfig) {
        ButtonList& list = e.m_buttonList;
        // Has to succeed before Add; when it fails nothing is added and the caller gets null,
        // which Check accepts.
        if (!list.ResetCurrent()) return nullptr;
        list.Add(x, y, srcX, srcY, w, h, kind, STRIP_VERTICAL, HIT_RECT, slot, group, code, CONFIG_PAGE,
                 &page.m_fade, 0);
        list.SetSounds(sounds, "", "", 1);
        // The button just added is the last one in use, hence the index m_count - 1.
        return &list.m_buttons[list.m_count - 1];
    }
    // A knob of size w x h at the track's start plus the value's share of the track.
    void Knob(std::int32_t x, std::int32_t y, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
              std::int32_t h, std::int32_t trackW, std::int32_t trackH, std::int32_t value, std::int32_t full,
              std::uint16_t group) {
        ButtonList& list = e.m_buttonList;
        if (!list.ResetCurrent()) return;
        // Multiplied in 64 bits before dividing, and the division drops the fraction: a track of
        // 200 with value 50 of 100 moves the knob by 100, a track of 100 with value 128 of 255 by
        // 50. The full value must not be 0; the callers here pass 100 or 255.
        const std::int32_t dx = static_cast<std::int32_t>(static_cast<std::int64_t>(trackW) * value / full);
        const std::int32_t dy = static_cast<std::int32_t>(static_cast<std::int64_t>(trackH) * value / full);
        list.Add(x + dx, y + dy, srcX, srcY, w, h, SW_ONE, STRIP_VERTICAL, HIT_RECT, slot, group, code,
                 CONFIG_PAGE, &page.m_fade, 0);
        // The range is that of the knob's own position, from the value 0 place to the full value
        // place, so it starts at x, y and not at the shifted x + dx, y + dy.
        list.SetDragRange(x, y, x + trackW, y + trackH, SW_SLIDE, 1);
    }
};

void Check(Button* b, bool checked) {
    // Add gives null once the list is full, so callers can pass its result straight in.
    if (!b) return;
    b->m_checked = checked ? 1 : 0;
    // The look has to follow the flag, as a checked button is drawn pressed from the start.
    b->m_state = checked ? BUTTON_PRESSED : BUTTON_NORMAL;
}

// $sys[index], or -1 for an index outside the bank.
std::int32_t SysAt(const Engine& e, std::int32_t index) {
    // The bank holds bytes, so its sizeof is also its number of entries. The result -1 cannot be
    // mistaken for a stored value, which lies in 0..255.
    if (index < 0 || index >= static_cast<std::int32_t>(sizeof e.m_vars.m_sys)) return -1;
    return e.m_vars.m_sys[index];
}

// One row of buttons from the first, stepping by the button steps; of radio buttons the
// one at position checkedAt (-1: none) checked. groupStep: each button a group further.
void Row(Builder& b, const PartLine& p, std::uint16_t kind, std::uint16_t group, std::int32_t checkedAt,
         int sounds = kSoundPresetConfig, std::uint16_t groupStep = 0) {
    // Just the first row of the grid is laid out; a count beyond the per-row number is ignored
    // here, unlike in the helpers that go through Cells.
    const std::int32_t n = p.Row();
    for (std::int32_t i = 0; i < n; ++i) {
        Button* button = b.Add(p.f[PART_X] + i * p.f[PART_STEP_X], p.f[PART_Y] + i * p.f[PART_STEP_Y],
                               p.f[PART_SRC_X] + i * p.f[PART_SRC_STEP_X],
                               p.f[PART_SRC_Y] + i * p.f[PART_SRC_STEP_Y], p.f[PART_WIDTH], p.f[PART_HEIGHT],
                               kind, static_cast<std::uint16_t>(group + i * groupStep), sounds);
        // Other kinds keep the state Add gave them. A checkedAt of -1, or one past the row,
        // matches no position and leaves the whole row unchecked.
        if (kind == SW_GROUP) Check(button, i == checkedAt);
    }
}

// The grid of the part line, as the slot lists lay theirs out.
std::vector<GridCell> Cells(const PartLine& p) {
    std::int32_t grid[GRID_FIELDS];
    // Copies consecutive fields from PART_X on, which is why PartField must keep the field order
    // GridCells expects.
    for (int i = 0; i < GRID_FIELDS; ++i) grid[i] = p.f[PART_X + i];
    // Sized for the largest possible grid first so GridCells has room to write, then cut to the
    // number of cells it reports.
    std::vector<GridCell> cells(kMaxButtons);
    cells.resize(static_cast<std::size_t>(GridCells(grid, cells.data(), kMaxButtons)));
    return cells;
}

// A row of a rows item: its number, and the button's place in it.
struct RowPlace {
    std::int32_t row, column, count;
};

RowPlace PlaceOf(const PartLine& p, std::size_t cell, std::size_t cells) {
    const std::int32_t perRow = p.f[PART_PER_ROW];
    const std::int32_t i = static_cast<std::int32_t>(cell);
    const std::int32_t row = i / perRow;
    // Cells from the start of this row to the end, which is less than perRow in a short last row.
    // With 10 cells at 4 per row, cell 9 is row 2, column 1, and its row has 2 buttons.
    const std::int32_t left = static_cast<std::int32_t>(cells) - row * perRow;
    return {row, i % perRow, left < perRow ? left : perRow};
}

// Rows of radio buttons, one radio group per row (group base + row); rows that name no
// entry (rowLimit) are refused. checkedAt gives the checked position of a row, -1 none.
template <typename CheckedAt>
void RadioRows(Builder& b, const PartLine& p, std::uint16_t groupBase, std::int32_t rowLimit,
               CheckedAt checkedAt) {
    const std::vector<GridCell> cells = Cells(p);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const RowPlace at = PlaceOf(p, i, cells.size());
        // Must come before checkedAt is called, because the callers' functions use the row as an
        // index into arrays of rowLimit entries.
        if (at.row >= rowLimit) break;
        const GridCell& c = cells[i];
        Button* button = b.Add(c.x, c.y, c.srcX, c.srcY, p.f[PART_WIDTH], p.f[PART_HEIGHT], SW_GROUP,
                               static_cast<std::uint16_t>(groupBase + at.row));
        const std::int32_t checked = checkedAt(at);
        // A result of -2 means hands off: the button keeps the state Add gave it. With -1 the
        // buttons of the row are explicitly unchecked, since no column is -1.
        if (checked != -2) Check(button, at.column == checked);
    }
}

// The first button of a row when its switch is off, else the last.
std::int32_t OffFirstOnLast(std::uint32_t on, const RowPlace& at) { return on ? at.count - 1 : 0; }

// Knobs in a row, one per entry, at most limit of them (later ones are refused).
template <typename Value>
void Knobs(Builder& b, const PartLine& p, std::uint16_t groupBase, std::int32_t limit, std::int32_t full,
           Value value) {
    std::int32_t x = p.f[PART_X], y = p.f[PART_Y];
    // The limit also bounds the index given to value, which callers use on arrays of that size.
    const std::int32_t n = p.Row() < limit ? p.Row() : limit;
    for (std::int32_t i = 0; i < n; ++i) {
        b.Knob(x, y, p.f[PART_SRC_X], p.f[PART_SRC_Y], p.f[PART_WIDTH], p.f[PART_HEIGHT],
               p.f[PART_TRACK_WIDTH], p.f[PART_TRACK_HEIGHT], value(i), full,
               static_cast<std::uint16_t>(groupBase + i));
        x += p.f[PART_STEP_X];
        y += p.f[PART_STEP_Y];
    }
}

// The category switches: radio rows for byte + row, or each button a switch of its own
// for the next byte.
void CategorySwitches(Builder& b, const PartLine& p, std::uint16_t kind, std::uint16_t groupBase,
                      std::int32_t byte) {
    const std::vector<GridCell> cells = Cells(p);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const RowPlace at = PlaceOf(p, i, cells.size());
        // In a radio row the byte belongs to the row, otherwise to the button. From byte 170 with
        // 2 per row, four radio buttons read 170, 170, 171, 171, while four separate switches read
        // 170, 171, 172, 173.
        const std::int32_t value =
            SysAt(b.e, kind == SW_GROUP ? byte + at.row : byte + static_cast<std::int32_t>(i));
        // A negative value means the byte lies outside the bank; later cells would lie further
        // out, so the loop ends.
        if (value < 0) break;
        const GridCell& c = cells[i];
        Button* button = b.Add(c.x, c.y, c.srcX, c.srcY, p.f[PART_WIDTH], p.f[PART_HEIGHT], kind,
                               static_cast<std::uint16_t>(groupBase + at.row));
        // A radio button is checked when its column equals the stored value, a separate switch
        // when its byte is not 0.
        Check(button, kind == SW_GROUP ? at.column == value : value != 0);
    }
}

// The voice switch and the volume knob of each character of the grid, from the
// CHARACTER keys PLAY_SWITCH and PLAY_VOLUME; the grid reaches the entry after the last
// character read (the other voices) and no further.
void CharacterVoices(Builder& b, const PartLine& p, std::int32_t firstCharacter) {
    Engine& e = b.e;
    const CharaParamTable& t = e.m_charaParams;
    char value[1024];
    // Zeroed so that a missing key leaves field 0 at 0, which turns that half of the part off. The
    // two halves are independent: there may be switches without knobs or the reverse.
    std::int32_t sw[17] = {}, vol[11] = {};
    if (e.m_system.GetString("CHARACTER", "PLAY_SWITCH", value, sizeof value)) ReadNumbers(value, sw, 17);
    if (e.m_system.GetString("CHARACTER", "PLAY_VOLUME", value, sizeof value)) ReadNumbers(value, vol, 11);
    const std::vector<GridCell> cells = Cells(p);
    if (sw[0] != 0) {
        b.slot = kButtonPictureSlot + static_cast<std::uint32_t>(sw[1]);
        b.code = UI_CODE_CHARA_VOICE;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // The grid is shifted by the first character, so cell 0 of S_CHARASET03 (id 0x1003)
            // stands for table entry 2.
            const std::int32_t c = firstCharacter + static_cast<std::int32_t>(i);
            if (!t.HasEntry(c)) break;
            const RowPlace at = PlaceOf(p, i, cells.size());
            // Fields 3 and 4 move the switch inside its cell, so one grid can place both the
            // switch and the volume knob of a character.
            const std::int32_t x = cells[i].x + sw[3], y = cells[i].y + sw[4];
            // The looks step by column and by row separately: with sw[13] = 40 and sw[15] = 0, the
            // third button of a row starts 80 further right in the picture.
            const std::int32_t srcX = sw[5] + at.column * sw[13] + at.row * sw[15];
            const std::int32_t srcY = sw[6] + at.column * sw[14] + at.row * sw[16];
            const bool on = t.GetByIndex(c, nullptr) != 0;
            // Field 2 chooses the form: 0 is one push button, 1 a pair of radio buttons. Other
            // values add no switch.
            if (sw[2] == 0) {
                Check(b.Add(x, y, srcX, srcY, sw[7], sw[8], SW_PUSH, static_cast<std::uint16_t>(0x500 + c)),
                      on);
            } else if (sw[2] == 1) {
                // One group per character, so the two buttons of a pair exclude each other and
                // leave other characters alone.
                const auto group = static_cast<std::uint16_t>(0x600 + c);
                // The first button of the pair means off and so is checked when the voice is off;
                // the second, placed by fields 9 to 12 relative to it, means on.
                Check(b.Add(x, y, srcX, srcY, sw[7], sw[8], SW_GROUP, group), !on);
                Check(
                    b.Add(x + sw[9], y + sw[10], srcX + sw[11], srcY + sw[12], sw[7], sw[8], SW_GROUP, group),
                    on);
            }
        }
    }
    if (vol[0] != 0) {
        b.slot = kButtonPictureSlot + static_cast<std::uint32_t>(vol[1]);
        // The knobs use the same group numbers as the push switches, 0x500 plus the character, so
        // the command code is what tells the two apart.
        b.code = UI_CODE_CHARA_VOLUME;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::int32_t c = firstCharacter + static_cast<std::int32_t>(i);
            if (!t.HasEntry(c)) break;
            // The cell gives only the position; size, looks and track come from the PLAY_VOLUME
            // fields. A character at 50 percent gets its knob halfway along the track.
            b.Knob(cells[i].x + vol[3], cells[i].y + vol[4], vol[5], vol[6], vol[7], vol[8], vol[9], vol[10],
                   t.GetPercentByIndex(c), 100, static_cast<std::uint16_t>(0x500 + c));
        }
    }
}

// Items built as a single radio row whose $sys byte is the position of the checked button. AddPart
// asks this first, so an id listed here never reaches the special cases below it.
bool IsPlainSetting(std::uint16_t id) {
    static const std::uint16_t kPlain[] = {0x1,   0x2,   0x3,   0x4,   0x5,   0x21,  0xff,   0x101,
                                           0x102, 0x201, 0x202, 0x203, 0x206, 0x301, 0x302,  0x401,
                                           0x402, 0x403, 0x404, 0x405, 0x4a1, 0x506, 0x1101, 0x2001};
    for (std::uint16_t p : kPlain)
        if (p == id) return true;
    return false;
}

std::int32_t SavedButtonCount(const SystemScreen& page) {
    return static_cast<std::int32_t>(page.m_savedButtonCount);
}

// The part lines of one key pattern, 01 on until the first missing number.
void AddParts(Engine& e, std::int32_t pageKey) {
    for (int n = 1; n <= kMaxParts; ++n) {
        char key[64], line[1024];
        // Page key 1 and part 3 give SYSTEM_PARTS_0103. A gap ends the list: without part 05, part
        // 06 is not read.
        std::snprintf(key, sizeof key, "SYSTEM_PARTS_%02d%02d", pageKey, n);
        if (!e.m_system.GetString("SYSTEM", key, line, sizeof line)) break;
        ConfigScreen::AddPart(e, static_cast<std::uint32_t>(n), line);
    }
}

}  // namespace

namespace SettingItemTable {

std::uint16_t Find(const char* name) {
    if (!name) return kTableEnd;
    // The end row is not compared, so a name that is found is always a real item.
    for (std::uint16_t i = 0; i < kSettingRows; ++i)
        if (std::strcmp(kSettingItems[i].name, name) == 0) return i;
    return kTableEnd;
}

const SettingItem& Row(std::uint16_t index) {
    // An index past the table, kTableEnd included, gives the end row, so the reference is valid
    // for whatever Find returned.
    return kSettingItems[index < kSettingRows ? index : kSettingRows];
}

}  // namespace SettingItemTable

namespace SwitchKindTable {

std::uint16_t Find(const char* name) {
    if (!name) return kTableEnd;
    for (std::uint16_t i = 0; i < kSwitchRows; ++i)
        if (std::strcmp(kSwitchKinds[i].name, name) == 0) return i;
    return kTableEnd;
}

std::uint16_t Kind(std::uint16_t index) {
    // Here too kTableEnd may be passed straight in; it selects the end row.
    return kSwitchKinds[index < kSwitchRows ? index : kSwitchRows].kind;
}

}  // namespace SwitchKindTable

namespace ConfigScreen {

std::uint32_t Open(Engine& e, std::uint32_t byScript) {
    SystemScreen& p = e.m_pages[CONFIG_PAGE];
    // 1.
    p.BeginOpen(e, PAGE_SERVES_CONFIG, PAGE_STATE_CONFIG_IDLE, PAGE_STATE_START_CLOSE);
    // The two flags are opposites: opened by a script, closing resumes the script; opened
    // otherwise, m_windowOnClose is set instead.
    p.m_resumeOnClose = byScript;
    p.m_windowOnClose = byScript == 0 ? 1 : 0;
    // 2. All three are loaded, though a game's parts may draw from fewer of them: a
    //    missing one is named by the first part that takes its looks from it.
    for (int i = 0; i < kButtonPictures; ++i) {
        std::snprintf(p.m_buttonPictures[i], sizeof p.m_buttonPictures[i], "sys_system_button_%02d", i + 1);
        // A failure does not stop the opening. It sets bit i, so a missing third picture gives 4,
        // and AddPart looks at the bit when a part uses that picture.
        if (!LoadImageToSlot(e, p.m_buttonPictures[i], kButtonPictureSlot + i, RES_SYSTEM, LOOKUP_TRY))
            p.m_missingButtonPictures |= 1u << i;
    }
    std::int32_t pages = 0;
    // Read into a local first, so the page count stays as it was when the key is missing.
    if (e.m_system.GetInt("SYSTEM", "SYSTEM_PAGE_MAX", &pages)) p.m_pageCount = pages;
    // 3.
    p.m_firstPictureSlot = kBasePictureSlot;
    p.m_buttonPictureSlot = kButtonPictureSlot;
    p.m_firstTextSlot = kFirstTextSlot;
    // 4.
    p.StartOpeningFade(e);
    // 5. Every opening starts on the first page.
    BuildPage(e, p.m_page);
    // 6.
    p.m_state = PAGE_STATE_FADE_IN;
    // Comes last, when pictures, buttons and state are in place.
    p.TakeOver(e, CONFIG_PAGE, UI_SUBMODE_CONFIG, "sse_011");
    return 1;
}

std::uint32_t StartClose(Engine& e) {
    SystemScreen& p = e.m_pages[CONFIG_PAGE];
    // The frame time is passed as the start of the fade; the state set next is what marks the page
    // as closing.
    p.StartClosingFade(e, 0, "sse_012", e.m_frameTime);
    p.m_state = PAGE_STATE_CLOSE_FADE;
    return 1;
}

std::int32_t BuildPage(Engine& e, std::int32_t pageNumber) {
    SystemScreen& p = e.m_pages[CONFIG_PAGE];
    // 1.
    const std::int32_t key = pageNumber + 1;
    // Pages count from 0 but names from 1: page 0 uses sys_system_base_01 and the SYSTEM_PARTS_01
    // keys.
    std::snprintf(p.m_basePicture, sizeof p.m_basePicture, "sys_system_base_%02d", key);
    // Loaded before the button list is touched, so on failure the previous page's buttons are
    // still there.
    if (!LoadImageToSlot(e, p.m_basePicture, kBasePictureSlot, RES_SYSTEM)) return 0;
    // 2.
    p.m_shown = 1;
    // Drops the buttons beyond the count saved for this page and keeps those before it. Without
    // this, each change of page would add its buttons after the old ones.
    e.m_buttonList.CutBack(SavedButtonCount(p));
    // 3. The page's own parts, then those shown on every page.
    AddParts(e, key);
    AddParts(e, kSharedPartsPage);
    // 5.
    p.m_firstRange.end = static_cast<std::uint32_t>(e.m_buttonList.InUse());
    return 1;
}

std::uint32_t AddPart(Engine& e, std::uint32_t part, const char* text) {
    const PartLine p = ParsePart(text);
    const std::uint16_t row = SettingItemTable::Find(p.item);
    const std::uint16_t kindRow = SwitchKindTable::Find(p.kind);
    // A line with an unknown item or kind adds nothing but still counts as done, and the parts
    // after it are built as usual.
    if (row == kTableEnd || kindRow == kTableEnd) return 1;
    const SettingItem& item = SettingItemTable::Row(row);
    const std::uint16_t kind = SwitchKindTable::Kind(kindRow);
    SystemScreen& page = e.m_pages[CONFIG_PAGE];
    const std::int32_t picture = p.f[PART_PICTURE];
    // The range test protects both the shift and the array index. The bit is cleared before the
    // second load, so further parts with the same picture do not try again.
    if (picture >= 0 && picture < kButtonPictures && (page.m_missingButtonPictures & (1u << picture))) {
        page.m_missingButtonPictures &= ~(1u << picture);
        LoadImageToSlot(e, page.m_buttonPictures[picture], kButtonPictureSlot + picture, RES_SYSTEM);
    }
    Builder b{e, page, kButtonPictureSlot + static_cast<std::uint32_t>(picture), item.command};
    // The part number serves as the group of simple parts, which keeps the radio rows of two parts
    // on a page separate.
    const auto group = static_cast<std::uint16_t>(part);
    const std::uint16_t id = item.id;
    const std::uint8_t* sys = e.m_vars.m_sys;

    if (IsPlainSetting(id)) {
        // The kind named in the line is not used here: plain settings are radio rows whatever it
        // says. A stored 2 checks the third button; an item without a byte has none checked.
        Row(b, p, SW_GROUP, group, item.byte >= 0 ? SysAt(e, item.byte) : -1);
    } else if (id == 0x6 || id == 0x7) {
        // Normal and wide sizes are one radio group; the size is checked in its own kind.
        Row(b, p, SW_GROUP, kScreenSizeGroup, id - 6 == sys[1] ? sys[2] : -1);
        if (sys[0] != 0) e.m_buttonList.SetRadioEnabled(UI_CODE_SCREEN_SIZE, 0);
    } else if (id == 0x204) {
        // The dispatcher finds the knobs from here when the default colour comes back.
        e.m_vars.m_sys[54] = static_cast<std::uint8_t>(e.m_buttonList.m_count);
        // The four knobs show $sys[50] to $sys[53], where 255 is the end of the track; the index
        // of the first knob lies right after them in $sys[54].
        Knobs(b, p, 0x700, kColourKnobs, 255,
              [&](std::int32_t i) { return static_cast<std::int32_t>(sys[50 + i]); });
    } else if (id == 0x205) {
        Row(b, p, SW_ONE, group, -1);
    } else if (id == 0x501) {
        // Row r stands for channel r and gets group 0x100 + r. The number of channels is the row
        // limit, so the lookup stays inside the array.
        RadioRows(b, p, 0x100, kSoundChannels,
                  [&](const RowPlace& at) { return OffFirstOnLast(e.m_channels[at.row].enable, at); });
    } else if (id == 0x502) {
        Knobs(b, p, 0x200, kSoundChannels, 100,
              [&](std::int32_t i) { return e.m_channels[i].GetVolumePercent(); });
    } else if (id == 0x503 || id == 0x505) {
        // The bases keep group and byte in step for radio rows: byte 170 goes with group 0x300 and
        // byte 173 with 0x303, whichever of the two items builds the row.
        CategorySwitches(b, p, kind, id == 0x503 ? 0x300 : 0x303, item.byte);
    } else if (id == 0x504) {
        // The group step of 1 gives the buttons groups 0x3f0, 0x3f1 and so on, so they can be told
        // apart under their common command.
        Row(b, p, SW_ONE, 0x3f0, -1, kSoundPresetSilent, 1);
    } else if (id == 0x507) {
        RadioRows(b, p, 0x110, kVolumeSlots,
                  [&](const RowPlace& at) { return OffFirstOnLast(e.m_volumeSlots[at.row].active, at); });
    } else if (id == 0x508) {
        Knobs(b, p, 0x210, kVolumeSlots, 100,
              [&](std::int32_t i) { return e.m_volumeSlots[i].GetVolumePercent(); });
    } else if (id >= 0x601 && id <= 0x604) {
        // The rows go on only while their byte lies in the bank.
        const std::int32_t byte = item.byte;
        // Group and byte advance together, so row 1 of S_E_SPOT and row 0 of S_E_SPOT_F both mean
        // byte 111 and group 0x401. From byte 110 there is room for 146 rows.
        RadioRows(b, p, static_cast<std::uint16_t>(0x400 + (id - 0x601)), 256 - byte,
                  [&](const RowPlace& at) { return kind == SW_GROUP ? SysAt(e, byte + at.row) : -2; });
    } else if (id == 0x621) {
        RadioRows(b, p, 0x800, 256 - 120,
                  [&](const RowPlace& at) { return kind == SW_GROUP ? SysAt(e, 120 + at.row) : -2; });
    } else if (id >= 0x1001 && id <= 0x100a) {
        // Each id from 0x1001 on starts one character later, so 0x1001 begins with entry 0 and
        // 0x100a with entry 9.
        CharacterVoices(b, p, id - 0x1001);
    } else if (id == 0x2101 || (id >= 0xf002 && id <= 0xf004)) {
        b.Add(p.f[PART_X], p.f[PART_Y], p.f[PART_SRC_X], p.f[PART_SRC_Y], p.f[PART_WIDTH], p.f[PART_HEIGHT],
              SW_ONE, group);
    } else if (id == 0xf001) {
        // Page i's button shows picture column i.
        PartLine pages = p;
        // Replaces the step given in the line: with buttons 80 wide, the button of page 2 takes
        // its looks 160 right of the first.
        pages.f[PART_SRC_STEP_X] = p.f[PART_WIDTH];
        pages.f[PART_SRC_STEP_Y] = 0;
        // The checked button comes from m_page, which BuildPage does not set from its argument;
        // m_page must already hold the new page when another one is built.
        Row(b, pages, SW_GROUP, group, page.m_page);
    }
    return 1;
}

}  // namespace ConfigScreen
