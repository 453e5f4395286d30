/*
 * Runs the message window: it reads the layout from the system configuration, paints each message
 * into two text slots and draws window, face, text, name and buttons from Engine state, mostly
 * e.m_textBox. Loading comes first: LoadImages calls LoadConfig, which calls LoadButtons.
 * ShowMessage then lays out one page, picks the face, paints the slots and makes the message page
 * current. HandleInput moves the slides, the reveal and the button states on, and Draw puts the
 * result on screen. The text is painted whole in advance; the reveal only widens the rectangles
 * that TextPieces cuts out of the slots.
 */
#include "scenario/message/message_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "scenario/message/message_text_box.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/scene/slot_drawing.h"
#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

const char kSection[] = "MESSAGEWINDOW";

// Pairs a configuration key with the id of the button it makes. Ids are not unique to a key:
// TWB_SYSTEM and TWB_SYSTEM2 share one.
struct ButtonKey {
    const char* key;
    std::uint32_t id;
};

// In the order they are read; the list holds the window's buttons in this order.
const ButtonKey kButtonKeys[18] = {
    {"TWB_CLOSE", TWB_CLOSE_ID},
    {"TWB_AUTO", TWB_AUTO_ID},
    {"TWB_SKIP", TWB_SKIP_ID},
    {"TWB_JUMP", TWB_JUMP_ID},
    {"TWB_RETURN", TWB_RETURN_ID},
    {"TWB_BACKLOG", TWB_BACKLOG_ID},
    {"TWB_SYSTEM", TWB_SYSTEM_ID},
    {"TWB_SYSTEM2", TWB_SYSTEM_ID},
    {"TWB_VOICE", TWB_VOICE_ID},
    {"TWB_SAVE", TWB_SAVE_ID},
    {"TWB_LOAD", TWB_LOAD_ID},
    {"TWB_QSAVE", TWB_QSAVE_ID},
    {"TWB_QLOAD", TWB_QLOAD_ID},
    {"TWB_MENU", TWB_MENU_ID},
    {"TWB_TITLE", TWB_TITLE_ID},
    {"TWB_EXIT", TWB_EXIT_ID},
    {"TWB_SCENE_BACK", TWB_SCENE_BACK_ID},
    {"TWB_SHOTCAMERA", TWB_SHOTCAMERA_ID},
};

// FindListedWords compares two bytes of this, the length of the full-width space in Shift-JIS.
const char kIndent[] = "　";

struct WindowPicture {
    int slot;
    const char* name;
};

// LoadImages fills these slots, and the drawing functions and LoadButtons refer to them by slot
// number, so a picture name must stay paired with its slot.
const WindowPicture kPictures[6] = {
    {WINDOW_BASE_SLOT, "sys_window_base"}, {WINDOW_FRAME_SLOT, "sys_window_frame"},
    {CLICK_WAIT_SLOT, "sys_click_wait"},   {static_cast<int>(WINDOW_BUTTON_SLOT), "sys_window_button"},
    {BUTTON_BAR_SLOT, "sys_window_menu"},  {SCREEN_FRAME_SLOT, "sys_screen_frame"},
};

// Serves as the base colour for black quads and, in DrawWindowPictures, as the opaque alpha byte
// that the window's red, green and blue are combined with.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Types 2 to 5 are the ones BarPlaces gives a corner. For any other type SetButtonBarVisible
// returns at once, so the bar keeps the hidden state LoadButtons gave it.
bool BarTypeSlides(std::uint16_t type) { return type >= 2 && type <= 5; }

// The lookup's result is dropped, so a caller that needs a default puts it into *out first, as
// WindowPictureReport does with 0.
void ReadU16(IniFile& ini, const char* key, std::uint16_t* out) { ini.GetU16(kSection, key, out); }

// The bar's picture is wanted only by a game whose window has a bar, and the decoration
// only shows where the game picture does not fill the window: a game may have neither.
std::uint32_t WindowPictureReport(Engine& e, int slot) {
    if (slot == SCREEN_FRAME_SLOT) return LOOKUP_TRY;
    if (slot != BUTTON_BAR_SLOT) return LOOKUP_NAMED;
    // Read from the configuration and not from m_barType, because LoadImages asks for the pictures
    // before LoadConfig has filled that field.
    std::uint16_t type = 0;
    ReadU16(e.m_system, "TEXT_BUTTON_TYPE", &type);
    return BarTypeSlides(type) ? LOOKUP_NAMED : LOOKUP_TRY;
}

// Carries a signed coordinate through the 16-bit unsigned reader by its bit pattern: a value read
// as 65526 is stored as -10. The field changes only when the lookup succeeds.
void ReadI16(IniFile& ini, const char* key, std::int16_t* out) {
    std::uint16_t v = static_cast<std::uint16_t>(*out);
    if (ini.GetU16(kSection, key, &v)) *out = static_cast<std::int16_t>(v);
}

// A size from the configuration, kept to what the screen can show: a larger one only
// costs memory (a 30000-pixel font takes gigabytes) and overflows the layout's fields.
template <class T>
void KeepWithin(T* size, std::int32_t limit) {
    // Widened to 64 bits so that signed and unsigned size types compare correctly with the limit.
    // With a limit of 720, 30000 becomes 720 and -5 becomes 0.
    const std::int64_t v = *size;
    *size = static_cast<T>(v < 0 ? 0 : v > limit ? limit : v);
}

// Reads the number as signed first, so that -1 ends as 0 and not as 4294967295. *out keeps its old
// value when the lookup fails.
void ReadNonNegative(IniFile& ini, const char* key, std::uint32_t* out) {
    std::int32_t v = 0;
    if (ini.GetInt(kSection, key, &v)) *out = v < 0 ? 0u : static_cast<std::uint32_t>(v);
}

// Returns at least 1, even for a lead byte that stands right before the terminator, so a loop that
// steps by it moves on each time. The text must be terminated, because p[1] is read.
std::size_t CharLength(const char* p) {
    return IsSjisLeadByte(static_cast<unsigned char>(p[0])) && p[1] ? 2 : 1;
}

// Compares up to n bytes, with ASCII letters folded to lower case. Strings that end together
// before n count as equal, and a string that ends sooner differs at its terminator, so nothing is
// read behind the end of either.
bool AsciiEqualN(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
        if (x == 0) return true;
    }
    return true;
}

// The resting height of the window. LoadConfig and SetVisible both take it from here, which lets
// SetVisible test for the resting place by exact comparison.
float WindowY(const Engine& e) { return e.AdjustWideY(static_cast<float>(e.m_textBox.m_windowY)); }

// Where the bar stands when shown and where it waits when hidden, by its type.
void BarPlaces(const Engine& e, std::int16_t* shownX, std::int16_t* shownY, std::int16_t* hiddenX,
               std::int16_t* hiddenY) {
    // On a 1280 by 720 screen a 200 by 40 bar of type 4 is shown at (1080, 680) and waits at
    // (1080, 720), just below the picture. Types outside 2 to 5 get zeros for all four values.
    const MessageTextBox& tb = e.m_textBox;
    const std::int32_t W = e.m_gameSize.width, H = e.m_gameSize.height;
    const std::int32_t w = tb.m_barWidth, h = tb.m_barHeight;
    std::int32_t sx = 0, sy = 0, hx = 0, hy = 0;
    switch (tb.m_barType) {
        case 2:  // top left, from above
            hy = -h;
            break;
        case 3:  // top right, from the right edge
            sx = W - w;
            hx = W;
            break;
        case 4:  // bottom right, from the bottom edge
            sx = hx = W - w;
            sy = H - h;
            hy = H;
            break;
        case 5:  // bottom left, from the left edge
            sy = hy = H - h;
            hx = -w;
            break;
        default:
            break;
    }
    *shownX = static_cast<std::int16_t>(sx);
    *shownY = static_cast<std::int16_t>(sy);
    *hiddenX = static_cast<std::int16_t>(hx);
    *hiddenY = static_cast<std::int16_t>(hy);
}

// Queues a single linear key that ends at the given place and alpha. The caller sets the start
// beforehand with SetPosition and SetAlphaValue, and later Update calls play the key.
void QueueSlide(GraphicObject& o, float x, float y, float alpha, std::uint32_t ms, std::uint32_t now) {
    o.BeginKey();
    o.SetKeyPosition(MOTION_LINEAR, x, MOTION_LINEAR, y, MOTION_NONE, 0.0f);
    o.SetKeyAlpha(MOTION_LINEAR, alpha);
    o.SetKeyDuration(ms);
    o.PushKey();
    o.SetTimeBase(now);
}

// Enabled when the button stands in the window, or on the bar while the bar is asked to show.
bool OnShownPlace(Engine& e, std::uint32_t id) {
    return e.m_buttonList.FindGroupById(id) != BAR_BUTTON_GROUP || e.m_textBox.m_barTarget != 0;
}

}  // namespace

namespace MessageWindow {

// The text slots come last because their Setup needs the face, size and weight that LoadConfig
// reads. The result is 1 whether or not the pictures were found.
std::uint32_t LoadImages(Engine& e) {
    for (const WindowPicture& p : kPictures)
        LoadImageToSlot(e, p.name, p.slot, RES_SYSTEM, WindowPictureReport(e, p.slot));
    LoadConfig(e);
    MessageTextBox& tb = e.m_textBox;
    GraphicsSystem& g = e.m_graphics;
    // Both slots get the same size and font, because DrawTextRect cuts the same source rectangle
    // out of each.
    for (int slot : {MESSAGE_TEXT_SLOT, MESSAGE_OUTLINE_SLOT}) {
        g.CreateTextSlot(slot, e.m_gameSize.width, e.m_gameSize.height, plat::GPU_FMT_A8R8G8B8,
                         plat::GPU_POOL_MANAGED);
        TextTexture& t = g.m_textSlots[slot];
        // Without a configured face the texture keeps its own default face.
        t.Setup(e.m_window.m_window, tb.m_fontFace[0] ? tb.m_fontFace : t.m_face, tb.m_fontSize, 0,
                tb.m_fontWeight);
    }
    tb.m_imagesLoaded = 1;
    return 1;
}

// Works in stages that depend on each other: read the values, limit them to the screen, build the
// window object and the column classes, let the player's own font replace the configured one, then
// make the buttons.
std::uint32_t LoadConfig(Engine& e) {
    MessageTextBox& tb = e.m_textBox;
    IniFile& ini = e.m_system;
    ReadI16(ini, "MW_DRAW_POS_X", &tb.m_windowX);
    ReadI16(ini, "MW_DRAW_POS_Y", &tb.m_windowY);
    // The present source size is the default for the two keys, so it has to be fetched before the
    // window object is reset further down.
    std::int32_t width = tb.m_windowPicture.m_current.m_rect[RECT_WIDTH];
    std::int32_t height = tb.m_windowPicture.m_current.m_rect[RECT_HEIGHT];
    ini.GetInt(kSection, "MW_DRAW_WIDTH", &width);
    ini.GetInt(kSection, "MW_DRAW_HEIGHT", &height);
    char face[256];
    // Copied only on success, so without this key the face already in the field stays.
    if (ini.GetString(kSection, "TEXT_FONT_NAME", face, sizeof face))
        CopyCharsBounded(tb.m_fontFace, sizeof tb.m_fontFace, face);
    ReadU16(ini, "TEXT_FONT", &tb.m_fontSize);
    ReadU16(ini, "TEXT_FONT_WEIGHT", &tb.m_fontWeight);
    // Read into locals because the four counts only take effect together: SetGlyphClassPattern
    // stores them and rebuilds the column classes and the line length from them.
    std::uint16_t body = tb.m_bodyBytes, head = tb.m_headBytes, tail = tb.m_tailBytes,
                  bracket = tb.m_bracketBytes;
    ReadU16(ini, "TEXT_MAX", &body);
    ReadU16(ini, "TEXT_FRONT_H", &head);
    ReadU16(ini, "TEXT_BACK_H", &tail);
    ReadU16(ini, "TEXT_BRACKETS_H", &bracket);
    ini.GetHex(kSection, "TEXT_COLOR", &tb.m_textColour);
    ini.GetHex(kSection, "TEXT_READ_COLOR", &tb.m_readTextColour);
    ReadU16(ini, "TEXT_DRAW_POS_X", &tb.m_textX);
    ReadU16(ini, "TEXT_DRAW_POS_Y", &tb.m_textY);
    ReadU16(ini, "TEXT_DRAW_NEXT", &tb.m_lineHeight);
    ini.GetU8(kSection, "NP_DRAW_FLAG", &tb.m_namePlateFlag);
    ini.GetU8(kSection, "NAME_DRAW_TYPE", &tb.m_nameDrawType);
    ReadU16(ini, "NP_DRAW_POS_X", &tb.m_namePlateX);
    ReadU16(ini, "NP_DRAW_POS_Y", &tb.m_namePlateY);
    ReadU16(ini, "NAME_DRAW_PLUS_X", &tb.m_namePlusX);
    ReadU16(ini, "NAME_DRAW_PLUS_Y", &tb.m_namePlusY);
    ReadU16(ini, "NP_DRAW_WIDTH", &tb.m_namePlateWidth);
    ReadU16(ini, "NP_DRAW_HEIGHT", &tb.m_namePlateHeight);
    ini.GetU8(kSection, "CW_DRAW_PAT", &tb.m_clickWaitFrames);
    ReadU16(ini, "CW_DRAW_POS_X", &tb.m_clickWaitX);
    ReadU16(ini, "CW_DRAW_POS_Y", &tb.m_clickWaitY);
    ReadU16(ini, "CW_DRAW_WIDTH", &tb.m_clickWaitWidth);
    ReadU16(ini, "CW_DRAW_HEIGHT", &tb.m_clickWaitHeight);
    ReadNonNegative(ini, "CW_DRAW_TIME", &tb.m_clickWaitTime);
    // Goes into the system variables and not into the text box; Draw tests m_sys[15] before it
    // draws the face.
    ini.GetU8(kSection, "FACE_WINDOW_FLAG", &e.m_vars.m_sys[15]);
    ReadNonNegative(ini, "FACE_CMP_SIZE", &tb.m_faceCompareLength);
    ReadU16(ini, "FACE_POS_X", &tb.m_faceX);
    ReadU16(ini, "FACE_POS_Y", &tb.m_faceY);

    // These limits also protect 16-bit fields. RevealStep stores the line height times a line
    // index of at most 10, and on a screen 1080 pixels high that is at most 10800.
    const std::int32_t screenW = e.m_gameSize.width, screenH = e.m_gameSize.height;
    KeepWithin(&width, screenW);
    KeepWithin(&height, screenH);
    KeepWithin(&tb.m_fontSize, screenH);
    KeepWithin(&tb.m_lineHeight, screenH);
    KeepWithin(&tb.m_namePlateWidth, screenW);
    KeepWithin(&tb.m_namePlateHeight, screenH);
    KeepWithin(&tb.m_clickWaitWidth, screenW);
    KeepWithin(&tb.m_clickWaitHeight, screenH);

    GraphicObject& w = tb.m_windowPicture;
    w.Reset(1);
    // The window starts at its resting place but transparent. Because its alpha is not 1, a later
    // SetVisible slides it in and does not take it for a window already at rest.
    w.SetPosition(tb.m_windowX, WindowY(e), 0.0f);
    w.SetSourceRect(0, 0, width, height);
    w.SetAlphaValue(0.0f);
    tb.SetGlyphClassPattern(body, head, tail, bracket);
    // The player's choice comes after the configuration and wins over it; an empty face means that
    // none was made.
    if (tb.m_playerFontFace[0] != 0)
        CopyCharsBounded(tb.m_fontFace, sizeof tb.m_fontFace, tb.m_playerFontFace);
    // A size of 0 means the player chose none and TEXT_FONT stays in force. Since this value skips
    // the limits above, it is held to the screen height here: 2000 on a 720-pixel screen gives
    // 720.
    if (tb.m_playerFontSize != 0)
        tb.m_fontSize = static_cast<std::uint16_t>(
            tb.m_playerFontSize < static_cast<std::uint32_t>(screenH) ? tb.m_playerFontSize : screenH);
    // Comes after the window object is set up, as the buttons of the window are tied to that
    // object by pointer.
    LoadButtons(e);
    // The font list is made when the font dialog opens (RecreateFont).
    tb.m_listedWords.LoadSection("_vulgarword", "VULGARWORD");
    ini.GetHex(kSection, "VULGAR_WORD_COLOR", &tb.m_listedWordColour);
    return 1;
}

// Builds the list in two runs, first the buttons that stand in the window, then those on the bar.
// Draw depends on this order: with 9 window buttons and 3 bar buttons, m_windowButtons is 9 and
// m_windowButtonsWithBar is 12, which give the ranges 0 to 9 and 9 to 12.
std::uint32_t LoadButtons(Engine& e) {
    MessageTextBox& tb = e.m_textBox;
    IniFile& ini = e.m_system;
    ReadU16(ini, "TEXT_BUTTON_TYPE", &tb.m_barType);
    ReadU16(ini, "TWM_WIDTH", &tb.m_barWidth);
    ReadU16(ini, "TWM_HEIGHT", &tb.m_barHeight);
    const std::int32_t screenW = e.m_gameSize.width, screenH = e.m_gameSize.height;
    // Has to come before BarPlaces: a bar no larger than the screen keeps W - w and H - h from
    // falling below 0.
    KeepWithin(&tb.m_barWidth, screenW);
    KeepWithin(&tb.m_barHeight, screenH);
    GraphicObject& bar = tb.m_barPicture;
    bar.Reset(1);
    BarPlaces(e, &tb.m_barX, &tb.m_barY, &tb.m_barHiddenX, &tb.m_barHiddenY);
    const bool slides = BarTypeSlides(tb.m_barType);
    // The pointer area lies over the place of the shown bar, not where the hidden bar waits.
    // UpdateButtonBar tests the pointer against it to decide whether the bar is wanted.
    tb.m_barRect =
        BarRect{slides ? tb.m_barX : std::int16_t{0}, slides ? tb.m_barY : std::int16_t{0},
                static_cast<std::int16_t>(tb.m_barWidth), static_cast<std::int16_t>(tb.m_barHeight)};
    bar.SetPosition(tb.m_barHiddenX, tb.m_barHiddenY, 0.0f);
    bar.SetSourceRect(0, 0, tb.m_barWidth, tb.m_barHeight);
    bar.SetAlphaValue(0.0f);
    // Matches the hidden place and alpha just set. SetButtonBarVisible returns early when the
    // request equals m_barTarget, so a leftover 1 would keep the bar from sliding in after a
    // reload.
    tb.m_barTarget = 0;
    tb.m_barSettled = 0;

    ButtonList& list = e.m_buttonList;
    // The two counts stored below serve as end positions counted from the start of the list, so
    // the list has to be empty before the first pass.
    list.CutBack(0);
    // The keys are walked once for each place, which groups the buttons by place while keeping the
    // key order within a group.
    for (std::int32_t place = 0; place < 2; ++place) {
        for (const ButtonKey& k : kButtonKeys) {
            char value[256];
            if (!ini.GetString(kSection, k.key, value, sizeof value)) continue;
            // Eight comma-separated numbers, preset to 0. The first switches the button on, the
            // second is its place, and the last six go to Add, ending with width and height. A
            // value that starts with "1,0" is added in the first pass, one with "1,1" in the
            // second, and one with any other place in neither.
            std::int32_t f[8] = {};
            for (int i = 0; i < 8; ++i) GetFieldInt(value, i, ',', &f[i]);
            if (f[0] == 0 || f[1] != place) continue;
            KeepWithin(&f[6], screenW);
            KeepWithin(&f[7], screenH);
            // Leaves only the walk over the keys; the count for this place is still stored below.
            if (!list.ResetCurrent()) break;  // the list is full
            list.Add(f[2], f[3], f[4], f[5], f[6], f[7], SW_ONE, 1, 1, WINDOW_BUTTON_SLOT,
                     static_cast<std::uint16_t>(WINDOW_BUTTON_GROUP + place), k.id, 1,
                     place == 0 ? &tb.m_windowPicture : &bar, 0);
            if (k.id == TWB_SHOTCAMERA_ID)
                list.SetSounds(99, "", "", 1);
            else
                list.SetSounds(0, nullptr, nullptr, 1);
        }
        if (place == 0)
            tb.m_windowButtons = static_cast<std::uint16_t>(list.InUse());
        else
            tb.m_windowButtonsWithBar = static_cast<std::uint16_t>(list.InUse());
    }
    // Hidden from the start outside a replay, also where no message has been shown yet.
    UpdateSceneBackButton(e);
    return 1;
}

// m_windowShown holds the request and changes at once, while m_windowSettled follows when the
// slide is over. During a hide they are 0 and 1, which keeps Draw drawing the window as it leaves.
// Returns 0 when the request is the one already in force, else 1.
std::uint32_t SetVisible(Engine& e, std::uint32_t show, std::uint32_t immediate) {
    MessageTextBox& tb = e.m_textBox;
    // Brought to 0 or 1 because it is compared with the stored flag and copied into
    // m_windowSettled.
    show = show ? 1 : 0;
    if (show == tb.m_windowShown) return 0;
    tb.m_windowShown = show;
    GraphicObject& w = tb.m_windowPicture;
    const float x = tb.m_windowX;
    const float y = WindowY(e);
    // Places the window without a slide and makes both flags agree, so UpdateSlide has nothing
    // left to do.
    if (immediate) {
        w.Reset(0);
        w.SetPosition(x, show ? y : y + WINDOW_SLIDE_DROP, 0.0f);
        w.SetAlphaValue(show ? 1.0f : 0.0f);
        tb.m_windowSettled = show;
        return 1;
    }
    if (show) {
        const GraphicElement& c = w.m_current;
        // The exact comparison works because a window at rest was placed with these same x and y
        // values.
        if (c.m_position[0] == x && c.m_position[1] == y && c.m_alpha == 1.0f) {
            // A hide queued in this frame must not run later.
            w.ClearKeys();
            tb.m_windowSettled = 1;
            return 1;
        }
        // A slide in starts from the full drop with alpha 0, even when the window was caught part
        // way through a hide. The hide below likewise starts from the resting place with alpha 1.
        // The bar differs here: it goes on from where it is.
        w.Reset(0);
        w.SetPosition(x, y + WINDOW_SLIDE_DROP, 0.0f);
        w.SetAlphaValue(0.0f);
        w.BeginKey();
        w.SetKeyPosition(MOTION_NONE, x, MOTION_LINEAR, y, MOTION_NONE, 0.0f);
        w.SetKeyAlpha(MOTION_LINEAR, 1.0f);
        w.SetKeyDuration(WINDOW_SLIDE_MS);
        w.PushKey();
        w.SetTimeBase(e.m_frameTime);
        return 1;
    }
    w.Reset(0);
    w.SetPosition(x, y, 0.0f);
    w.SetAlphaValue(1.0f);
    w.BeginKey();
    w.SetKeyPosition(MOTION_NONE, x, MOTION_LINEAR, y + WINDOW_SLIDE_DROP, MOTION_NONE, 0.0f);
    w.SetKeyAlpha(MOTION_LINEAR, 0.0f);
    w.SetKeyDuration(WINDOW_SLIDE_MS);
    w.PushKey();
    w.SetTimeBase(e.m_frameTime);
    return 1;
}

// Hides both without a slide. A part whose hide was already asked for finishes its running slide,
// because the two functions return early on an unchanged request.
std::uint32_t HideAll(Engine& e) {
    SetVisible(e, 0, 1);
    SetButtonBarVisible(e, 0, 1);
    return 1;
}

// Unlike the window, a bar that is turned round in mid-slide carries on from its present place and
// alpha. Returns 0 for a bar type that does not slide or an unchanged request, else 1.
std::uint32_t SetButtonBarVisible(Engine& e, std::uint32_t show, std::uint32_t immediate) {
    MessageTextBox& tb = e.m_textBox;
    if (!BarTypeSlides(tb.m_barType)) return 0;
    show = show ? 1 : 0;
    if (show == tb.m_barTarget) return 0;
    tb.m_barTarget = show;
    GraphicObject& bar = tb.m_barPicture;
    const float endX = show ? tb.m_barX : tb.m_barHiddenX;
    const float endY = show ? tb.m_barY : tb.m_barHiddenY;
    const float endAlpha = show ? 1.0f : 0.0f;
    if (immediate) {
        bar.Reset(0);
        bar.SetPosition(endX, endY, 0.0f);
        bar.SetAlphaValue(endAlpha);
        tb.m_barSettled = show;
        return 1;
    }
    // The start of a whole slide is the opposite end: the hidden place when showing, the shown
    // place when hiding.
    const float fromX = show ? tb.m_barHiddenX : tb.m_barX;
    const float fromY = show ? tb.m_barHiddenY : tb.m_barY;
    float x = bar.m_current.m_position[0];
    float y = bar.m_current.m_position[1];
    float alpha = bar.m_current.m_alpha;
    std::uint32_t ms = BAR_SLIDE_MS;
    const float full = std::hypot(endX - fromX, endY - fromY);
    // Exactly at the start of the way, the alpha is set to the start value of a whole slide;
    // anywhere else the present alpha is kept, so a reversal does not make the bar jump in
    // brightness.
    if (x == fromX && y == fromY) {
        alpha = show ? 0.0f : 1.0f;
    } else if (full > 0.0f) {
        // Caught part way: the rest of the slide in the rest of the time.
        float left = std::hypot(endX - x, endY - y) / full;
        // The bar may stand farther from its goal than one whole slide; the cap keeps the duration
        // from exceeding BAR_SLIDE_MS.
        if (left > 1.0f) left = 1.0f;
        // With 10 of 40 pixels still to go, left is 0.25 and the slide takes a quarter of
        // BAR_SLIDE_MS. Adding 0.5 rounds to the nearest millisecond.
        ms = static_cast<std::uint32_t>(static_cast<float>(BAR_SLIDE_MS) * left + 0.5f);
    }
    bar.Reset(0);
    bar.SetPosition(x, y, 0.0f);
    bar.SetAlphaValue(alpha);
    QueueSlide(bar, endX, endY, endAlpha, ms, e.m_frameTime);
    tb.m_barSettled = 0;
    return 1;
}

// With force 1 the pointer decides about the bar whatever the window does. With 0 it decides only
// while the window is shown and at rest. Any other value just lets a running slide go on.
std::uint32_t UpdateButtonBar(Engine& e, std::uint32_t force) {
    MessageTextBox& tb = e.m_textBox;
    if (force == 1 || (force == 0 && tb.m_windowShown && tb.m_windowSettled)) {
        const BarRect& r = tb.m_barRect;
        const std::int32_t px = g_input.mouseX, py = g_input.mouseY;
        // The right and bottom edges lie outside: an area at x 0 with width 200 covers the columns
        // 0 to 199.
        const bool inside = r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height;
        SetButtonBarVisible(e, inside ? 1 : 0, 0);
    }
    if (tb.m_barPicture.Update(e.m_frameTime, 0) == UPDATE_REST) tb.m_barSettled = tb.m_barTarget;
    return 1;
}

// One flag, m_sys[104], shows or hides all four together. Whether they stand on the bar or in the
// window is not considered here, unlike for the return and voice buttons.
void UpdateSaveLoadButtons(Engine& e) {
    const std::uint32_t allowed = e.m_vars.m_sys[104] != 0 ? 1 : 0;
    for (std::uint32_t id : {TWB_QSAVE_ID, TWB_QLOAD_ID, TWB_SAVE_ID, TWB_LOAD_ID})
        e.m_buttonList.SetVisibleById(id, allowed);
}

void UpdateSceneBackButton(Engine& e) {
    e.m_buttonList.SetVisibleById(TWB_SCENE_BACK_ID, e.m_gallery.m_replaySet ? 1 : 0);
}

// Asks for the temporary slot on each call, so a slot that has been made or removed shows on the
// button at the next HandleInput.
void UpdateReturnButton(Engine& e) {
    const bool tempSlotExists = SaveData::SlotExists(e, SAVE_SLOT_TEMP) != 0;
    e.m_buttonList.SetVisibleById(TWB_RETURN_ID, tempSlotExists && OnShownPlace(e, TWB_RETURN_ID) ? 1 : 0);
}

// m_voicePresent comes from RedrawText, which clears it again when the voice cannot be played, so
// the button only appears for a voice that was started.
void UpdateVoiceButton(Engine& e) {
    const bool voice = e.m_textBox.m_voicePresent != 0;
    e.m_buttonList.SetVisibleById(TWB_VOICE_ID, voice && OnShownPlace(e, TWB_VOICE_ID) ? 1 : 0);
}

// The steps depend on their order. The face is settled before the page goes to the backlog, and
// listed words are covered after RedrawText, which would wipe the cover away. When text, name and
// voice are all empty, SetMessage keeps the old page and the later steps work on that.
std::uint32_t ShowMessage(Engine& e, char* text, std::size_t textSize, char* name, std::size_t nameSize,
                          const char* voice) {
    MessageTextBox& tb = e.m_textBox;
    // 1.
    char keptFace[kPageFaceSize];
    // SetMessage clears the page together with its face name. The old name is kept so that
    // SetFaceImage can tell whether the picture in the slot still fits.
    std::memcpy(keptFace, tb.m_page.m_face, sizeof keptFace);
    keptFace[sizeof keptFace - 1] = 0;
    // 2.
    tb.SetMessage(text, textSize, name, nameSize, voice);
    // 3. A face the script named is asked for; one matched from the voice only tried.
    const std::uint32_t named = tb.m_facePending ? LOOKUP_NAMED : LOOKUP_TRY;
    // Clears m_facePending when it takes the pending name, which is why the report level is worked
    // out before this call.
    PickFaceForSpeaker(e, voice);
    // May rewrite the clothes part of m_page.m_face in place, so the page handed to the backlog
    // afterwards carries the name that was really asked for.
    SetFaceImage(e, tb.m_page.m_face, sizeof tb.m_page.m_face, keptFace, named);
    // 4.
    SetVisible(e, 1, 0);
    // 5.
    Backlog::CapturePage(e, tb.m_page, tb.m_lineCount);
    // 6.
    RedrawText(e, 0);
    // 7.
    if (CoverVulgarWords(e) && e.m_vars.m_sys[44] == 1) SetSkipMode(e, 0);
    // 8.
    tb.m_clickWaitDue = plat::TimeGetTime() + tb.m_clickWaitTime;
    // 9.
    SystemScreen& page = e.m_pages[MESSAGE_PAGE];
    page.m_state = PAGE_STATE_SHOWN;
    page.m_subCommand = 1;
    page.m_idleState = PAGE_STATE_REVEALING;
    page.m_cancelState = PAGE_STATE_CLOSE;
    // The mode and page word have to be saved here because step 10 overwrites both.
    page.m_savedUiSubMode = e.m_uiSubMode;
    page.m_savedPageWord = e.m_pageWord;
    // 10.
    e.m_uiSubMode = 0x100;
    e.m_pageWord = MESSAGE_PAGE;
    return 1;
}

// The colour for read text needs both the switch m_sys[29] and a current message marked as read;
// otherwise the normal colour applies.
std::uint32_t CurrentTextColour(const Engine& e) {
    if (e.m_vars.m_sys[29] != 0 && e.m_script.m_currentRead != 0) return e.m_textBox.m_readTextColour;
    return e.m_textBox.m_textColour;
}

std::int32_t NameOffset(const MessageTextBox& tb, const char* name, std::int32_t width,
                        std::int32_t fontSize) {
    // Only draw type 1 centres the name; for other types it starts at the left edge. Each byte
    // counts as half the font size: 6 bytes at size 24 are 72 pixels, so in a plate 200 wide the
    // offset is 64. A name wider than the plate gives a negative offset and sticks out equally on
    // both sides.
    if (tb.m_nameDrawType != 1 || !name) return 0;
    const auto bytes = static_cast<std::int64_t>(strnlen(name, kPageNameSize));
    return static_cast<std::int32_t>((width - bytes * fontSize / 2) / 2);
}

// The name has its own row in the text slot, at TEXT_SLOT_NAME_Y, so Draw can cut it out
// separately from the message lines.
std::uint32_t DrawName(Engine& e) {
    const MessageTextBox& tb = e.m_textBox;
    const char* name = tb.m_page.m_name;
    if (name[0] == 0) return 0;
    const std::int32_t x = NameOffset(tb, name, tb.m_namePlateWidth, tb.m_fontSize);
    return e.m_graphics.m_textSlots[MESSAGE_TEXT_SLOT].DrawText(x, TEXT_SLOT_NAME_Y, name) ? 1 : 0;
}

// Paints the lines in full, whatever has been revealed. A line's top is TEXT_SLOT_LINES_Y plus its
// index times the line height; TextPieces and FindListedWords count on the same spacing, so a
// change here has to be made there too.
std::uint32_t DrawLines(Engine& e) {
    MessageTextBox& tb = e.m_textBox;
    TextTexture& t = e.m_graphics.m_textSlots[MESSAGE_TEXT_SLOT];
    const int lines = tb.m_lineCount < kPageLines ? tb.m_lineCount : kPageLines;
    for (int i = 0; i < lines; ++i) {
        char line[kPageLineSize];
        CopyCharsBounded(line, sizeof line, tb.m_page.m_text[i]);
        t.DrawText(0, TEXT_SLOT_LINES_Y + i * tb.m_lineHeight, line);
    }
    return 1;
}

// Makes the outline from the finished text: a copy of the text slot whose alpha is then spread
// outwards. It must therefore run after the name and the lines are painted.
std::uint32_t PrepareTextLayer(Engine& e) {
    GraphicsSystem& g = e.m_graphics;
    TextTexture& text = g.m_textSlots[MESSAGE_TEXT_SLOT];
    TextTexture& outline = g.m_textSlots[MESSAGE_OUTLINE_SLOT];
    // Format 132 copies the pixels as they are, alpha included: straight from the text
    // slot's rows (a texture's width apart), without a packed copy between.
    LockedRect rect;
    if (!text.Lock(&rect)) return 0;
    // The smaller of image and texture size, so the copy stays inside the locked rows.
    const int w = static_cast<int>(std::min(text.m_imageWidth, text.m_textureWidth)),
              h = static_cast<int>(std::min(text.m_imageHeight, text.m_textureHeight));
    // The pitch is in bytes and a pixel takes four of them, so a pitch of 5120 is passed as 1280
    // pixels.
    const int copied = outline.Blit(0, 0, 0, 0, w, h, rect.bits, rect.pitch / 4, 132);
    // Unlocked before the result is looked at, so a failed copy does not leave the text slot
    // locked.
    text.Unlock();
    if (!copied) return 0;
    return outline.DilateAlpha(100, 1) ? 1 : 0;
}

std::uint32_t RecreateFont(Engine& e) {
    MessageTextBox& tb = e.m_textBox;
    FontDialog& d = tb.m_fontDialog;
    // The list is made afresh for each opening: fonts may have been installed since.
    d.m_list.Enumerate(e.m_window.m_window);
    // One size serves for both face buffers because both have kFontFaceSize bytes.
    const std::uint32_t result = d.Show(e.m_instance, e.m_window.m_window, tb.m_fontFace, tb.m_playerFontFace,
                                        sizeof tb.m_fontFace, tb.m_fontSize);
    // Without a change the fonts of the slots and the painted text stay as they are.
    if (!d.m_changed) return result;
    tb.m_fontSize = static_cast<std::uint16_t>(d.m_size);
    // Kept apart from m_fontSize so that a later LoadConfig, which reads TEXT_FONT again, can put
    // the player's size back.
    tb.m_playerFontSize = d.m_size;
    for (int slot : {MESSAGE_TEXT_SLOT, MESSAGE_OUTLINE_SLOT}) {
        TextTexture& t = e.m_graphics.m_textSlots[slot];
        t.SetFace(tb.m_fontFace);
        t.SetSize(tb.m_fontSize);
    }
    // Repaints the present page with the new font; the 1 keeps the voice of the message from
    // starting over.
    RedrawText(e, 1);
    return result;
}

std::uint32_t ClearTextSlots(Engine& e) {
    GraphicsSystem& g = e.m_graphics;
    // Both results are taken before they are combined, so a failure on the text slot does not
    // leave the outline uncleared.
    const int a = g.m_textSlots[MESSAGE_TEXT_SLOT].SetAlpha(0);
    const int b = g.m_textSlots[MESSAGE_OUTLINE_SLOT].SetAlpha(0);
    return a && b ? 1 : 0;
}

// Repaints name, lines and outline from the page and, unless keepVoice is set, starts the page's
// voice.
std::uint32_t RedrawText(Engine& e, std::uint32_t keepVoice) {
    MessageTextBox& tb = e.m_textBox;
    TextTexture& text = e.m_graphics.m_textSlots[MESSAGE_TEXT_SLOT];
    // Without a GPU texture there is nothing to paint on, but the voice part below still runs.
    if (text.Gpu()) {
        text.SetAlpha(0);
        text.SetSize(tb.m_fontSize);
        // A device rebuild restores text slots at weight 0; the weight is ours to set again.
        text.m_weight = tb.m_fontWeight;
        const std::uint32_t c = CurrentTextColour(e);
        // Splits 0xRRGGBB into its bytes: 0xFF8000 gives 255, 128 and 0. The colour has to be set
        // before the text is drawn.
        text.SetColor(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                      static_cast<std::uint8_t>(c));
        DrawName(e);
        DrawLines(e);
        PrepareTextLayer(e);
    }
    if (keepVoice == 0) {
        tb.m_voicePresent = 0;
        if (tb.m_page.m_voice[0] != 0) {
            tb.m_voicePresent = 1;
            // A voice that cannot be played is removed from the page as well, which also keeps the
            // voice button hidden.
            if (!e.PlayVoice(tb.m_page.m_voice, 0, 0)) {
                std::memset(tb.m_page.m_voice, 0, sizeof tb.m_page.m_voice);
                tb.m_voicePresent = 0;
            }
        }
    }
    return 1;
}

// Returns 1 when a listed word occurs on the page. With out set, each hit also adds its box in
// text slot coordinates, or two boxes when the word runs on into the next line.
std::uint32_t FindListedWords(const MessageTextBox& tb, std::vector<ListedWordBox>* out) {
    const StringList& words = tb.m_listedWords;
    const int lines = tb.m_lineCount < kPageLines ? tb.m_lineCount : kPageLines;
    if (words.m_count <= 0 || words.m_lines == nullptr || lines <= 0) return 0;
    // Text is measured in bytes of half the font size each, so a double-byte character is one font
    // size wide. LayOut measures its line widths in the same way.
    const std::int32_t half = tb.m_fontSize / 2;
    const std::int32_t lh = tb.m_lineHeight;
    std::uint32_t found = 0;
    for (int i = 0; i < lines; ++i) {
        const char* line = tb.m_page.m_text[i];
        const std::size_t length = strnlen(line, kPageLineSize);
        // The line with the next one joined, so a word broken across them is found too.
        char search[2 * kPageLineSize];
        // Relies on the 99-byte limit of a laid-out line: two joined lines and a terminator then
        // take at most 199 of the 200 bytes.
        std::memcpy(search, line, length);
        std::size_t searchLength = length;
        std::size_t skipped = 0;
        if (i + 1 < lines) {
            const char* next = tb.m_page.m_text[i + 1];
            std::size_t nextLength = strnlen(next, kPageLineSize);
            // An indent at the start of the next line comes from the layout and would stand in the
            // middle of a broken word, so it is left out of the search text. Its width is
            // remembered, because the second box has to start behind it.
            if (nextLength >= 2 && std::memcmp(next, kIndent, 2) == 0) skipped = 2;
            std::memcpy(search + searchLength, next + skipped, nextLength - skipped);
            searchLength += nextLength - skipped;
        }
        search[searchLength] = 0;
        for (int k = 0; k < words.m_count; ++k) {
            const char* word = words.m_lines[k];
            const std::size_t wordLength = word ? std::strlen(word) : 0;
            if (wordLength == 0) continue;
            // Steps by whole characters, so no match begins on the second byte of one. Matches
            // begin in this line only; those that begin in the next line are found in its own turn
            // and not twice.
            for (std::size_t at = 0; at < length; at += CharLength(search + at)) {
                if (at + wordLength > searchLength || std::memcmp(search + at, word, wordLength) != 0)
                    continue;
                found = 1;
                if (!out) continue;
                const std::int32_t y = TEXT_SLOT_LINES_Y + i * lh;
                // The part of the word on this line. With size 24 and a line of 52 bytes, a 6-byte
                // word at byte 50 has 2 bytes here, giving a box at x 600 that is 24 wide. The
                // other 4 bytes give a box 48 wide one line lower, at x 24 if an indent was
                // skipped.
                const std::size_t here = at + wordLength <= length ? wordLength : length - at;
                out->push_back(
                    {static_cast<std::int32_t>(at) * half, y, static_cast<std::int32_t>(here) * half, lh});
                if (here < wordLength)
                    out->push_back({static_cast<std::int32_t>(skipped) * half, y + lh,
                                    static_cast<std::int32_t>(wordLength - here) * half, lh});
            }
        }
    }
    return found;
}

// The result tells whether a word was found even when m_sys[28] turns the covering off, because
// ShowMessage uses it to end skip mode. It paints into the text slot and so has to follow
// RedrawText.
std::uint32_t CoverVulgarWords(Engine& e) {
    std::vector<ListedWordBox> boxes;
    const std::uint32_t found = FindListedWords(e.m_textBox, &boxes);
    if (found && e.m_vars.m_sys[28] != 0) {
        TextTexture& t = e.m_graphics.m_textSlots[MESSAGE_TEXT_SLOT];
        const std::uint32_t c = e.m_textBox.m_listedWordColour;
        for (const ListedWordBox& b : boxes)
            t.FillRectRgb(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                          static_cast<std::uint8_t>(c), b.x, b.y, b.width, b.height);
    }
    return found;
}

// Sets the mode and the button's check mark together, as SetAutoMode does for its own. Writing
// m_skipMode directly would leave the mark out of step.
void SetSkipMode(Engine& e, std::uint32_t on) {
    e.m_textBox.m_skipMode = on ? 1 : 0;
    e.m_buttonList.SetCheckedById(TWB_SKIP_ID, on ? 1 : 0);
}

void SetAutoMode(Engine& e, std::uint32_t on) {
    e.m_textBox.m_autoMode = on ? 1 : 0;
    e.m_buttonList.SetCheckedById(TWB_AUTO_ID, on ? 1 : 0);
}

// Returns 1 while the window is still moving. Equal flags mean it is at rest; when the slide ends,
// the settled flag takes over the request, so both hiding and showing finish here.
std::uint32_t UpdateSlide(Engine& e) {
    MessageTextBox& tb = e.m_textBox;
    if (tb.m_windowShown == tb.m_windowSettled) return 0;
    if (tb.m_windowPicture.Update(e.m_frameTime, 0) != UPDATE_REST) return 1;
    tb.m_windowSettled = tb.m_windowShown;
    return 0;
}

void ToggleAutoMode(Engine& e) {
    // Turning auto mode off goes through the engine's CancelAutoWait and not through SetAutoMode
    // with 0.
    if (e.m_textBox.m_autoMode)
        e.CancelAutoWait(1);
    else
        SetAutoMode(e, 1);
}

// Evaluates the input of one frame and moves the window on. Show and hide requests come before
// UpdateSlide, so a slide asked for in this frame already holds back the page step.
std::uint32_t HandleInput(Engine& e, std::uint32_t advance) {
    MessageTextBox& tb = e.m_textBox;
    const std::uint8_t* sys = e.m_vars.m_sys;
    SystemScreen& page = e.m_pages[MESSAGE_PAGE];
    // 1.
    bool rightClick = g_input.buttons[MOUSE_RIGHT].state == INPUT_PRESSED;
    // 2.
    if (Input::IsWheel(1)) advance = 1;
    // 3.
    if (Input::IsWheel(0)) {
        // Skip mode ends before the backlog opens; otherwise step 9 would still finish the page
        // and resume the script in this frame.
        SetSkipMode(e, 0);
        BacklogScreen::Open(e, sys[61]);
    }
    // 4.
    if (tb.m_forcedAuto || tb.m_forcedAutoSkippable) {
        // Forced auto mode discards the advance, including one from the wheel, and the right
        // click. The space key below still hides and shows the window.
        advance = 0;
        rightClick = false;
    } else if (rightClick && (page.m_state == PAGE_STATE_REVEALING || page.m_state == PAGE_STATE_COMPLETE)) {
        // m_sys[60] chooses what a right click does; a value other than 0 to 3 leaves it without
        // effect.
        switch (sys[60]) {
            case 0:
                ConfigScreen::Open(e, 0);
                advance = 1;
                break;
            case 1:
                // Reverses the request and not the settled state, so a click during a slide turns
                // the window round.
                SetVisible(e, tb.m_windowShown ? 0 : 1, 0);
                break;
            case 2:
                SetSkipMode(e, 1);
                break;
            case 3:
                ToggleAutoMode(e);
                break;
            default:
                break;
        }
    }
    // 5.
    if (e.m_input.m_keys[VK_SPACE] == INPUT_PRESSED) SetVisible(e, tb.m_windowShown ? 0 : 1, 0);
    // 6.
    const bool sliding = UpdateSlide(e) != 0;
    // 7.
    if (advance == 1 && sys[164] != 0) e.StopVoiceNow();
    // 8.
    if (!sliding) page.Step(e, advance, e.m_frameTime);
    // 9.
    if (tb.m_skipMode) {
        // Clearing the flag first gets SetVisible past its early return. It then takes the
        // immediate path, which stops any slide and sets the window at rest, while RevealStep(1)
        // completes all lines.
        tb.m_windowShown = 0;
        tb.RevealStep(1);
        SetVisible(e, 1, 1);
        e.m_script.m_resume = 1;
    }
    // 10.
    UpdateButtonBar(e, 0);
    // The button updates follow UpdateButtonBar because the return and voice buttons depend on the
    // m_barTarget it may just have changed.
    UpdateSaveLoadButtons(e);
    UpdateSceneBackButton(e);
    UpdateReturnButton(e);
    UpdateVoiceButton(e);
    return 1;
}

// Gives the parts of the text slot to draw, with their screen places. While the page is being
// revealed there are up to two: the block of finished lines and the uncovered part of the current
// line. The count is 0 when nothing has been uncovered yet.
int TextPieces(const MessageTextBox& tb, float windowX, float windowY, TextPiece out[2]) {
    // The fraction of the window's place is dropped so that the text stays on whole pixels while
    // the window slides.
    const float tx = static_cast<float>(tb.m_textX) + std::trunc(windowX);
    const float ty = static_cast<float>(tb.m_textY) + std::trunc(windowY);
    if (tb.PageComplete()) {
        const GraphicElement& w = tb.m_windowPicture.m_current;
        // A complete page needs no cutting by line: one rectangle of the window's size takes in
        // all the text.
        out[0] = {0, TEXT_SLOT_LINES_Y, w.m_rect[RECT_WIDTH], w.m_rect[RECT_HEIGHT], tx, ty};
        return 1;
    }
    int n = 0;
    // With a line height of 36, two finished lines up to 480 wide give a block of 480 by 72. If
    // 150 pixels of the third line are uncovered, the second piece is 150 by 36 and starts 72
    // lower.
    if (tb.m_widestLine != 0) out[n++] = {0, TEXT_SLOT_LINES_Y, tb.m_widestLine, tb.m_currentLineY, tx, ty};
    if (tb.m_currentShown != 0) {
        const std::int32_t y = tb.m_currentLineY;
        out[n++] = {0,  TEXT_SLOT_LINES_Y + y,     tb.m_currentShown, tb.m_currentLineHeight,
                    tx, ty + static_cast<float>(y)};
    }
    return n;
}

void StepClickWait(MessageTextBox& tb, std::uint32_t now) {
    // Wrap-safe: the due time may lie past the 32-bit millisecond wrap.
    if (static_cast<std::int32_t>(now - tb.m_clickWaitDue) < 0) return;
    // Counted from now and not from the old due time, so after a long pause the animation goes on
    // by one frame and does not race to catch up.
    tb.m_clickWaitDue = now + tb.m_clickWaitTime;
    ++tb.m_clickWaitFrame;
    // Tested with >= after the increment, so a frame count of 0 or 1 keeps the mark on frame 0.
    if (tb.m_clickWaitFrame >= tb.m_clickWaitFrames) tb.m_clickWaitFrame = 0;
}

namespace {

// A resting element that shows a rectangle of a text slot at (x, y).
GraphicElement TextRectElement(float x, float y, std::int32_t srcX, std::int32_t srcY, std::int32_t width,
                               std::int32_t height, float alpha) {
    GraphicElement el;
    el.Reset(1);
    el.m_position[0] = x;
    el.m_position[1] = y;
    el.m_rect[RECT_X] = srcX;
    el.m_rect[RECT_Y] = srcY;
    el.m_rect[RECT_WIDTH] = width;
    el.m_rect[RECT_HEIGHT] = height;
    el.m_alpha = alpha;
    return el;
}

}  // namespace

std::uint32_t DrawWindowQuad(Engine& e, float x, float y, std::int32_t srcX, std::int32_t srcY,
                             std::int32_t width, std::int32_t height, float alpha) {
    TextureMesh& mesh = e.m_graphics.m_mesh;
    // The base colour belongs to the shared mesh and would tint whatever is drawn next, so it is
    // put back after the black outline.
    const std::uint32_t saved = mesh.m_baseColor;
    mesh.m_baseColor = kOpaqueBlack;
    const std::uint32_t drawn =
        DrawTextWithElement(e, MESSAGE_OUTLINE_SLOT, TextRectElement(x, y, srcX, srcY, width, height, alpha));
    mesh.m_baseColor = saved;
    return drawn;
}

namespace {

// Outline first, then the text over it.
void DrawTextRect(Engine& e, float x, float y, std::int32_t srcX, std::int32_t srcY, std::int32_t width,
                  std::int32_t height, float alpha) {
    DrawWindowQuad(e, x, y, srcX, srcY, width, height, alpha);
    DrawTextWithElement(e, MESSAGE_TEXT_SLOT, TextRectElement(x, y, srcX, srcY, width, height, alpha));
}

}  // namespace

void DrawWindowPictures(Engine& e, const GraphicElement& win) {
    const std::uint8_t* sys = e.m_vars.m_sys;
    if (sys[55] != 0) {
        TextureMesh& mesh = e.m_graphics.m_mesh;
        const std::uint32_t saved = mesh.m_baseColor;
        // Builds the tint of the window base from three system variables: 16, 32 and 48 give
        // 0xFF102030.
        mesh.m_baseColor = kOpaqueBlack | static_cast<std::uint32_t>(sys[51]) << 16 |
                           static_cast<std::uint32_t>(sys[52]) << 8 | sys[53];
        GraphicElement base = win;
        // Replaces the window's own alpha for the base picture: 255 is opaque and 128 about half.
        // The frame below is drawn with the window's alpha.
        base.m_alpha = static_cast<float>(sys[50]) / 255.0f;
        DrawImageWithElement(e, WINDOW_BASE_SLOT, base, 0);
        mesh.m_baseColor = saved;
    }
    DrawImageWithElement(e, WINDOW_FRAME_SLOT, win, 0);
}

void DrawFaceInWindow(Engine& e, int slot, const GraphicElement& win) {
    const MessageTextBox& tb = e.m_textBox;
    const Texture& face = e.m_graphics.m_imageSlots[slot];
    if (!face.Gpu()) return;
    const auto w = static_cast<std::int32_t>(face.m_imageWidth);
    const auto h = static_cast<std::int32_t>(face.m_imageHeight);
    GraphicElement el;
    el.Reset(1);
    // The configured face position is the middle of the picture's bottom edge. A 200 by 300
    // picture at (160, 250) therefore starts at (60, -50) from the window's corner.
    el.m_position[0] = win.m_position[0] + static_cast<float>(tb.m_faceX) - static_cast<float>(w / 2);
    el.m_position[1] = win.m_position[1] + static_cast<float>(tb.m_faceY) - static_cast<float>(h);
    el.m_rect[RECT_WIDTH] = w;
    el.m_rect[RECT_HEIGHT] = h;
    // The face fades with the window it stands in.
    el.m_alpha = win.m_alpha;
    DrawImageWithElement(e, slot, el, 0);
}

// Draws from back to front, each step over the ones before. Either flag is enough to draw, so a
// window that is sliding out stays visible until it has settled; after that the call returns 0.
std::uint32_t Draw(Engine& e) {
    MessageTextBox& tb = e.m_textBox;
    // 1.
    if (!tb.m_windowShown && !tb.m_windowSettled) return 0;
    const std::uint8_t* sys = e.m_vars.m_sys;
    const GraphicElement& win = tb.m_windowPicture.m_current;
    const float wx = win.m_position[0], wy = win.m_position[1];
    // 2-3.
    DrawWindowPictures(e, win);
    // 4.
    if (sys[15] != 0) DrawFaceInWindow(e, FACE_SLOT, win);
    // 5.
    TextPiece pieces[2];
    // The pieces share the window's alpha, so text and outline fade together with the window.
    const int count = TextPieces(tb, wx, wy, pieces);
    for (int i = 0; i < count; ++i) {
        const TextPiece& p = pieces[i];
        DrawTextRect(e, p.x, p.y, p.srcX, p.srcY, p.width, p.height, win.m_alpha);
    }
    // 6.
    if (tb.m_page.m_name[0] != 0)
        DrawTextRect(e, wx + static_cast<float>(tb.m_namePlateX + tb.m_namePlusX),
                     wy + static_cast<float>(tb.m_namePlateY + tb.m_namePlusY), 0, TEXT_SLOT_NAME_Y,
                     tb.m_namePlateWidth, tb.m_namePlateHeight, win.m_alpha);
    // 7.
    if (tb.PageComplete()) {
        // Starts as a copy of the window's element, so the mark takes over its alpha and moves
        // along with the slide.
        GraphicElement el = win;
        el.m_position[0] = wx + static_cast<float>(tb.m_clickWaitX);
        el.m_position[1] = wy + static_cast<float>(tb.m_clickWaitY);
        // The frames lie side by side in the picture: frame 3 of a 32-pixel-wide mark starts at x
        // 96.
        el.m_rect[RECT_X] = tb.m_clickWaitFrame * tb.m_clickWaitWidth;
        el.m_rect[RECT_Y] = 0;
        el.m_rect[RECT_WIDTH] = tb.m_clickWaitWidth;
        el.m_rect[RECT_HEIGHT] = tb.m_clickWaitHeight;
        DrawImageWithElement(e, CLICK_WAIT_SLOT, el, 0);
        // The animation is stepped from the drawing, so it only runs while a complete page is on
        // screen.
        StepClickWait(tb, e.m_frameTime);
    }
    // 8.
    DrawButtonRange(e, 0, tb.m_windowButtons);
    // 9.
    e.DrawEcstacyNavi();
    // 10.
    if (tb.m_barTarget || tb.m_barSettled) {
        DrawImageWithElement(e, BUTTON_BAR_SLOT, tb.m_barPicture.m_current, 0);
        // The bar's buttons begin where the window's end, following the order in which LoadButtons
        // added them.
        DrawButtonRange(e, tb.m_windowButtons, tb.m_windowButtonsWithBar);
    }
    return 1;
}

std::int32_t DecorationArrangement(const Engine& e) {
    // With m_sys[1] set, only a vertical offset gives an arrangement, and -1 matches none of 0, 1
    // and 2. Without it, a horizontal offset gives 2 and none gives 0.
    if (e.m_vars.m_sys[1] != 0) return e.m_drawOffsetY != 0 ? 1 : -1;
    return e.m_drawOffsetX != 0 ? 2 : 0;
}

std::uint32_t DrawDecoration(Engine& e, std::uint32_t arrangement) {
    MessageTextBox& tb = e.m_textBox;
    if (!tb.m_decorationRedraw) return 0;
    // A call for another arrangement leaves the redraw flag set, so the matching call can still
    // use it.
    if (DecorationArrangement(e) != static_cast<std::int32_t>(arrangement)) return 0;
    const auto h = static_cast<std::int32_t>(e.m_graphics.m_imageSlots[SCREEN_FRAME_SLOT].m_imageHeight);
    GraphicElement el;
    el.Reset(1);
    // Reuses one element and changes only its place and size, so the rest stays as Reset set it.
    auto drawAt = [&](float x, float y, std::int32_t width, std::int32_t height) {
        el.m_position[0] = x;
        el.m_position[1] = y;
        el.m_rect[RECT_WIDTH] = width;
        el.m_rect[RECT_HEIGHT] = height;
        DrawImageWithElement(e, SCREEN_FRAME_SLOT, el, 0);
    };
    const std::int32_t wbWidth = e.m_wideBase.width;
    drawAt(0.0f, static_cast<float>(e.m_wideBase.height), wbWidth, h);
    if (arrangement == 1) drawAt(0.0f, static_cast<float>(-h), wbWidth, h);
    if (arrangement == 2) {
        const std::int32_t dx = e.m_drawOffsetX, dy = e.m_drawOffsetY;
        TextureMesh& mesh = e.m_graphics.m_mesh;
        const std::uint32_t saved = mesh.m_baseColor;
        // The side strips are placed from the true left edge, so the global drawing offset is
        // taken out while they are drawn and put back afterwards.
        e.m_drawOffsetX = e.m_drawOffsetY = 0;
        mesh.m_baseColor = kOpaqueBlack;
        drawAt(0.0f, 0.0f, dx, e.m_normalBase.height);
        // With an offset of 160 and a base 960 wide, the strips cover x 0 to 160 and 1120 to 1280,
        // on either side of the game picture.
        drawAt(static_cast<float>(e.m_normalBase.width + dx), 0.0f, dx, e.m_normalBase.height);
        mesh.m_baseColor = saved;
        e.m_drawOffsetX = dx;
        e.m_drawOffsetY = dy;
    }
    tb.m_decorationRedraw = 0;
    return 1;
}

// Writes the page's face name: the pending one if the script set it, else "f" and the name of the
// first picture that begins like the voice. Returns 1 when a name was chosen. When nothing
// matches, the face field stays as it was.
std::uint32_t PickFaceFromPictures(MessageTextBox& tb, const char* voice, const char* const pictures[10]) {
    char* face = tb.m_page.m_face;
    // The pending name wins and is used up here, so it applies to one message only. It may be
    // empty, which then means no face.
    if (tb.m_facePending) {
        CopyCharsBounded(face, kPageFaceSize, tb.m_pendingFace);
        tb.m_facePending = 0;
        tb.m_pendingFace[0] = 0;
        return 1;
    }
    // A compare length of 0 would match every picture: no face then.
    const std::size_t n = tb.m_faceCompareLength;
    if (voice == nullptr || voice[0] == 0 || n == 0 || pictures == nullptr) return 0;
    for (int g = 0; g < 10; ++g) {
        const char* picture = pictures[g];
        if (picture == nullptr || picture[0] == 0) continue;
        // Only the first n bytes count, without regard to ASCII case. With n 4, the voice
        // "ab01_003" fits the picture "AB01_x" and gives the face "fAB01_x".
        if (!AsciiEqualN(voice, picture, n)) continue;
        // Larger than the page's field, so that a name too long for it is still seen as such: 18
        // bytes of picture name fit behind the "f", 19 do not.
        char name[kPageFaceSize + 1 + 64];
        std::snprintf(name, sizeof name, "f%s", picture);
        // A cut name would be another picture's: a face the page cannot keep is none.
        if (std::strlen(name) >= kPageFaceSize) {
            face[0] = 0;
            plat::ReportFailure(name,
                                "the face name is longer than a message keeps (19 bytes); no face is shown");
            return 0;
        }
        CopyCharsBounded(face, kPageFaceSize, name);
        return 1;
    }
    return 0;
}

std::uint32_t PickFaceForSpeaker(Engine& e, const char* voice) {
    // The picture names of the first objects of the ten character groups of layer 0.
    char names[kSceneCharacters][sizeof SceneSlotEntry{}.name];
    const char* pictures[kSceneCharacters] = {};
    for (int k = 0; k < kSceneCharacters; ++k) {
        const SceneSlotEntry& entry = e.m_layers[0].m_entries[kScenePictureGroups + k][0];
        // Copied so that the last byte can be made a terminator; the scene entry itself is left
        // unchanged.
        std::memcpy(names[k], entry.name, sizeof names[k]);
        names[k][sizeof names[k] - 1] = 0;
        pictures[k] = names[k];
    }
    return PickFaceFromPictures(e.m_textBox, voice, pictures);
}

// Overwrites part of a face name with the code of clothes variant 1 to 10. With m_clothesChange
// {2, 3} and the code "xyz", "fab000c" becomes "fabxyzc": writing starts at byte 3, two bytes
// behind the "f".
bool SpliceClothes(const Engine& e, char* face, std::size_t faceSize) {
    const std::uint8_t variant = e.m_vars.m_sys[14];
    if (face == nullptr || faceSize == 0 || variant == 0 || variant > 10) return false;
    const char* code = e.m_clothesNames[variant - 1];
    const std::size_t codeSize = sizeof e.m_clothesNames[0];
    const std::size_t length = strnlen(face, faceSize);
    const std::size_t at = static_cast<std::size_t>(e.m_clothesChange[0]) + 1;  // after the "f"
    // Only bytes of the name are overwritten, so the name keeps its terminator.
    bool changed = false;
    for (std::size_t k = 0; k < e.m_clothesChange[1] && k < codeSize && code[k] != 0; ++k) {
        // A short name takes only as much of the code as it has room for and never grows.
        if (at + k >= length) break;
        // True only when a byte really differs, so SetFaceImage keeps the caller's report level
        // for a name that already had this code.
        changed = changed || face[at + k] != code[k];
        face[at + k] = code[k];
    }
    return changed;
}

// Brings the face slot in line with the new name and may change newFace in place. Returns 1 when
// the face is unchanged, emptied or was asked for, even if no picture was found; 0 when both names
// are empty or the new one is refused.
std::uint32_t SetFaceImage(Engine& e, char* newFace, std::size_t newFaceSize, const char* oldFace,
                           std::uint32_t report) {
    if (newFace == nullptr || newFaceSize == 0) return 0;
    // A clothes variant is the engine's own name for the face: only tried.
    if (e.m_vars.m_sys[14] != 0 && SpliceClothes(e, newFace, newFaceSize)) report = LOOKUP_TRY;
    const char* old = oldFace ? oldFace : "";
    Texture& slot = e.m_graphics.m_imageSlots[FACE_SLOT];
    // Compared after the clothes code is put in. The old name went through the same step, so an
    // unchanged face is not loaded again.
    if (std::strncmp(newFace, old, newFaceSize) == 0) {
        if (newFace[0] != 0) return 1;
        slot.Release();
        return 0;
    }
    // Released before the checks and the load, so a refused or missing picture does not leave the
    // previous face on screen.
    slot.Release();
    if (newFace[0] == 0) return 1;
    // Loaded by its whole name; one without its end inside its field, or longer than any
    // face field holds, is refused rather than cut into another picture's name.
    const std::size_t length = strnlen(newFace, newFaceSize);
    // A length equal to the field size means that no terminator was found in it.
    if (length == newFaceSize || length >= static_cast<std::size_t>(kFaceNameSize)) {
        plat::ReportFailure(std::string(newFace, length).c_str(),
                            "the face name is longer than 31 bytes; no face is shown");
        return 0;
    }
    char name[kFaceNameSize];
    CopyCharsBounded(name, sizeof name, newFace);
    // A missing face leaves the slot empty.
    LoadImageToSlot(e, name, FACE_SLOT, RES_CHARACTER, report);
    return 1;
}

void ClearFace(Engine& e) {
    // The flag has to go together with the name: left set, it would make the next message take an
    // empty face and skip the match with its voice.
    e.m_textBox.m_facePending = 0;
    e.m_textBox.m_pendingFace[0] = 0;
    e.m_graphics.m_imageSlots[FACE_SLOT].Release();
}

// Only stores the name; the picture changes with the next ShowMessage.
std::uint32_t SetPendingFace(Engine& e, const char* name) { return e.m_textBox.SetPendingFace(name) ? 1 : 0; }

}  // namespace MessageWindow
