/*
 * Fills the extra page with gallery items and runs the CG viewer over it. Open loads the pictures
 * and stores the number of items to come; AddItem counts that number down, and each item becomes a
 * button, a cover painted into the background or a stored label. The last item frees the cover
 * bitmaps and has the percentage drawn. StepView then moves m_viewState from the menu through
 * OpenCgGroup and ShowNextCg to zoom in, shown and zoom out, and back. LoadViewLayout has to run
 * before Open, which creates the text slots from the sizes and colours it read.
 */
#include "screens/gallery_screen.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/scene/button_list.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

const char kViewSection[] = "VIEW";
// A fixed-pitch face, so the padded "%2d/%2d" counts have the same width from item to item.
const char kTextFace[] = "ＭＳ ゴシック";
// The background: scene layer 0, group 0, object 0.
constexpr int kBackgroundSlot = 0;
// AddCgGroup and OpenCgGroup both read a name through a buffer of this size before asking whether
// it was seen, so the count on the item and the viewer's seen flags agree.
constexpr int kNameSize = 32;
constexpr int kCgNameSize = 64;
constexpr int kSceneTextSize = 128;

// Covers, partial overlays and percentage digits are painted straight into this texture. They
// become part of the picture and have no object of their own that could be moved or hidden later.
Texture& Background(Engine& e) { return e.m_graphics.m_imageSlots[kBackgroundSlot]; }

// The names of a list, one more than its separators; a group never holds more than its
// seen flags.
int GroupNames(const char* text) {
    // "a,b,c" has two commas and gives 3. An empty text has none and still gives 1, so a group has
    // at least one name to look up.
    const int n = CountChar(text, ',') + 1;
    // The limit is also the length of m_seen, which OpenCgGroup fills by this count: a text of 120
    // names gives 100.
    return n < kGalleryGroupNames ? n : kGalleryGroupNames;
}

// A copy of the slot's picture as a 32-bit bitmap; the bitmap stays empty when the slot
// holds none.
void CopyPicture(Engine& e, int slot, Bitmap* out) {
    // Freed before anything can fail, so an early return leaves an empty bitmap, which Paint
    // skips.
    out->Free();
    Texture& t = e.m_graphics.m_imageSlots[slot];
    std::unique_ptr<std::uint8_t[]> pixels;
    if (!t.Gpu() || !t.CopyPixels(&pixels)) return;
    out->SetFormat(Bitmap::FORMAT_32, Bitmap::KIND_ATTACHED_32, t.m_imageWidth, t.m_imageHeight);
    // release hands the array over; without it the unique_ptr would delete pixels the bitmap still
    // points to.
    out->SetPixels(pixels.release());
}

// mode 4 copies the pixels as they are, 32 blends them by their alpha.
void Paint(Texture& target, const Bitmap& pixels, int x, int y, int mode) {
    // An overlay that was not found arrives here as an empty bitmap, so callers need no test of
    // their own.
    if (!pixels.Pixels() || !target.Gpu()) return;
    target.BlitWhole(x, y, static_cast<int>(pixels.Width()), static_cast<int>(pixels.Height()),
                     pixels.Pixels(), mode);
}

// Turns the slot into a transparent layer the size of the screen, so that later DrawText calls can
// use screen coordinates directly. The slot is created anew, and anything drawn in it earlier has
// to be drawn again.
void ScreenText(Engine& e, int slot, int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    GraphicsSystem& gs = e.m_graphics;
    gs.CreateTextSlot(slot, e.m_gameSize.width, e.m_gameSize.height, plat::GPU_FMT_A8R8G8B8,
                      plat::GPU_POOL_MANAGED);
    TextTexture& t = gs.m_textSlots[slot];
    t.Setup(e.m_window.m_window, kTextFace, size, 0, 0);
    t.Fill(0, 0, 0, 0);
    t.SetColor(r, g, b);
}

// Comma fields of a VIEW key as 32-bit numbers ("0x" for hexadecimal); false when the
// key is missing. A missing field reads 0.
template <int N>
bool ReadViewKey(Engine& e, const char* key, std::uint32_t (&out)[N]) {
    char value[1024] = {};
    // The caller's array is untouched on this path, so values set before the call act as defaults.
    if (!e.m_system.GetString(kViewSection, key, value, sizeof value)) return false;
    for (int i = 0; i < N; ++i) {
        // Cleared for each field because LoadViewLayout passes the same array for two keys; a
        // short second key must not show numbers of the first.
        out[i] = 0;
        GetFieldNumber(value, i, ',', &out[i]);
    }
    return true;
}

// Takes 0xRRGGBB: 0x80FF20 gives red 0x80, green 0xFF and blue 0x20. Bits above the lowest 24 are
// dropped.
void SplitColour(std::uint32_t rgb, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) {
    *r = static_cast<std::uint8_t>(rgb >> 16);
    *g = static_cast<std::uint8_t>(rgb >> 8);
    *b = static_cast<std::uint8_t>(rgb);
}

// Keeps the low 16 bits and reads them as signed, so 0xFFFFFFFB gives -5 and negative positions
// survive the unsigned parse.
std::int16_t I16(std::uint32_t v) { return static_cast<std::int16_t>(v); }

// Music names compare without regard to ASCII case; the second byte of a double-byte
// character exactly.
bool SameMusic(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        // The second byte of a Shift JIS character can have the value of an ASCII letter. Folding
        // its case would make two different characters equal, so the pair is compared whole before
        // the folding below.
        if (IsSjisLeadByte(x)) {
            if (x != y || a[1] != b[1]) return false;
            // Both names end in the middle of a character. Stopping here keeps the two increments,
            // this one and the loop's, from stepping over the terminator.
            if (a[1] == 0) return true;
            ++a;
            ++b;
            continue;
        }
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

// A button of the page's own range, over the item's rectangle of the screen-sized
// button pictures; committed unless text is null.
std::int32_t AddButton(Engine& e, SystemScreen& page, std::int16_t left, std::int16_t top, std::int32_t width,
                       std::int32_t height, std::uint16_t kind, std::uint16_t group, std::uint32_t code,
                       const char* text) {
    ButtonList& list = e.m_buttonList;
    // Taken before Add, so it is the index the new button gets. Callers that use it must first
    // check that it is below InUse, as AddMusic does.
    const std::int32_t index = list.InUse();
    list.ResetCurrent();
    list.Add(left, top, left, top, width, height, kind, STRIP_SLOTS, HIT_RECT, GALLERY_BUTTON_SLOT, group,
             code, EXTRA_PAGE, &page.m_fade, text ? 0 : 1);
    // The closing 1 goes to the last call made for the button: to SetText when there is a text,
    // otherwise to Add itself.
    if (text) list.SetText(text, 1);
    // The page's range started empty in Open and grows with each button, so its end has to follow
    // the list here.
    page.m_firstRange.end = static_cast<std::uint32_t>(list.InUse());
    return index;
}

// Counts the seen names and picks one of three looks: none seen gives the locked cover and no
// button, some seen the partial overlay with a button, all seen a plain button. For "a,b,c" with
// only b seen, seen is 1 of 3, the overlay is painted and the count reads " 1/ 3".
void AddCgGroup(Engine& e, SystemScreen& page, std::int16_t left, std::int16_t top, std::int32_t width,
                std::int32_t height, const char* text) {
    GalleryData& g = e.m_gallery;
    GraphicsSystem& gs = e.m_graphics;
    // 1.
    const int names = GroupNames(text);
    int seen = 0;
    for (int i = 0; i < names; ++i) {
        char name[kNameSize];
        GetField(text, i, ',', name, sizeof name);
        if (e.m_vars.IsCgSeen(name)) ++seen;
    }
    if (seen == 0) {
        // 2.
        Paint(Background(e), g.m_lockedPixels, left, top, 4);
    } else {
        // 3.
        if (seen < names) {
            Paint(Background(e), g.m_partialPixels, left, top, 32);
            // The button is drawn from its own three screen-sized pictures over the background, so
            // each of them needs the overlay too; otherwise the mark would be lost wherever a
            // button picture covers it.
            for (int s = 0; s < 3; ++s)
                Paint(gs.m_imageSlots[GALLERY_BUTTON_SLOT + s], g.m_partialPixels, left, top, 32);
        }
        // 4.
        AddButton(e, page, left, top, width, height, SW_ONE, GALLERY_GROUP_CG, UI_CODE_GALLERY_CG, text);
    }
    // 5.
    if (g.m_countFlag == 1) {
        // The longest text is "100/100", since GroupNames stops at 100.
        char count[16];
        std::snprintf(count, sizeof count, "%2d/%2d", seen, names);
        gs.m_textSlots[GALLERY_COUNT_TEXT_SLOT].DrawText(left + g.m_countX, top + g.m_countY, count);
        // Index 0 stands for GALLERY_COUNT_TEXT_SLOT, because Open makes that slot the page's
        // first text slot.
        page.m_textUsed[0] = 1;
    }
    // 6.
    g.m_percentPending = 1;
}

// A scene seen by the name in field 0 (or the whole text) gets its button; an unseen
// one its locked cover, unless it is hidden.
void AddScene(Engine& e, SystemScreen& page, std::uint16_t kind, std::int16_t left, std::int16_t top,
              std::int32_t width, std::int32_t height, const char* text) {
    char name[kButtonTextSize];
    // These two kinds carry a second field after the scene name; the other kinds use the whole
    // text as the name.
    if (kind == GALLERY_ITEM_SCENE_NAMED || kind == GALLERY_ITEM_SCENE_DESCRIBED)
        GetField(text, 0, ',', name, sizeof name);
    else
        CopyCharsBounded(name, sizeof name, text);
    if (!e.m_vars.IsSceneSeen(name)) {
        if (kind != GALLERY_ITEM_SCENE_HIDDEN) Paint(Background(e), e.m_gallery.m_lockedPixels, left, top, 4);
        return;
    }
    // The button keeps just the script name. For "s1,script1" the seen test uses s1, while the
    // button text becomes script1.
    if (kind == GALLERY_ITEM_SCENE_NAMED) {
        char script[kButtonTextSize];
        GetField(text, 1, ',', script, sizeof script);
        AddButton(e, page, left, top, width, height, SW_ONE, GALLERY_GROUP_SCENE, UI_CODE_GALLERY_SCENE,
                  script);
        return;
    }
    // A described scene keeps its whole text on the button, and its own group number lets
    // UpdateSceneText recognise it and read the description from field 1.
    const std::uint16_t group =
        kind == GALLERY_ITEM_SCENE_DESCRIBED ? GALLERY_GROUP_SCENE_DESCRIBED : GALLERY_GROUP_SCENE;
    AddButton(e, page, left, top, width, height, SW_ONE, group, UI_CODE_GALLERY_SCENE, text);
}

// The radio button of the music that plays now starts checked.
void AddMusic(Engine& e, SystemScreen& page, std::int16_t left, std::int16_t top, std::int32_t width,
              std::int32_t height, const char* text) {
    const std::int32_t index = AddButton(e, page, left, top, width, height, SW_GROUP, GALLERY_GROUP_MUSIC,
                                         UI_CODE_GALLERY_MUSIC, text);
    ButtonList& list = e.m_buttonList;
    // An index not below InUse names no button of the list, so it is tested before the button is
    // touched.
    if (index >= list.InUse() || !SameMusic(text, e.m_channels[SOUND_CH_BGM].name)) return;
    Button& b = list.m_buttons[index];
    b.m_checked = 1;
    b.SetState(BUTTON_PRESSED);
    // Leaves one checked button in the group: the others are unchecked, with this index as the
    // exception.
    list.UncheckRadioGroup(SW_GROUP, GALLERY_GROUP_MUSIC, UI_CODE_GALLERY_MUSIC, index);
    e.m_gallery.m_musicButton = index;
}

// The zoom from scale a to scale b and alpha a to alpha b, starting now.
void Zoom(GraphicObject& s, std::uint32_t now, float fromScale, float fromAlpha, float toScale,
          float toAlpha) {
    // Old keys go first, so an unfinished motion cannot run on ahead of the new one. ShowNextCg
    // uses this both ways: scale 1.5 to 1 with alpha 0 to 1 for the way in, and the reverse for
    // the way out.
    s.ClearKeys();
    s.SetAlpha(fromAlpha, MOTION_NONE);
    s.SetScale(fromScale, fromScale, 1.0f);
    s.SetDuration(0);
    s.SetTimeBase(now);
    // A single key carries scale and alpha together, so both arrive after GALLERY_ZOOM_MS and the
    // object comes to rest once.
    s.BeginKey();
    s.SetKeyScale(MOTION_LINEAR, toScale, MOTION_LINEAR, toScale, MOTION_NONE, 1.0f);
    s.SetKeyAlpha(MOTION_LINEAR, toAlpha);
    s.SetKeyDuration(GALLERY_ZOOM_MS);
    s.PushKey();
}

bool RightClicked() { return g_input.buttons[MOUSE_RIGHT].state == INPUT_PRESSED; }

// May run twice for one viewing, on the right click and at the end of the zoom out. The saved flag
// does not change until the viewer opens again, so the second call sets the same value.
void RestoreModeMenu(SystemScreen& page, const GalleryData& g) {
    page.m_modeMenu.m_shown = g.m_modeMenuAside;
}

// ShowNextCg has already started the matching zoom; the state returned here tells StepView which
// one to wait for.
std::uint16_t ShownOrDone(Engine& e) {
    return GalleryScreen::ShowNextCg(e) ? GALLERY_VIEW_ZOOM_IN : GALLERY_VIEW_ZOOM_OUT;
}

}  // namespace

GalleryData::GalleryData() { Reset(); }

GalleryData::~GalleryData() {
    m_lockedPixels.Free();
    m_partialPixels.Free();
}

// Leaves the layout numbers and the replay mark alone. Open calls this each time, while the layout
// comes from LoadViewLayout and the mark has to outlast the page, ending through ClearMarker or
// ForgetReplay.
void GalleryData::Reset() {
    m_cancelLabelSet = 0;
    std::memset(m_cancelLabel, 0, sizeof m_cancelLabel);
    m_lockedPixels.Free();
    m_partialPixels.Free();
    ClearView(1);
    m_musicButton = -1;
}

void GalleryData::ClearView(std::uint32_t resetState) {
    m_cgIndex = 0;
    m_cgCount = 0;
    m_lastCgTime = 0;
    std::memset(m_seen, 0, sizeof m_seen);
    std::memset(m_cgList, 0, sizeof m_cgList);
    // OpenCgGroup passes 0, since it runs in the middle of a state change that StepView completes
    // itself.
    if (resetState == 1) m_viewState = GALLERY_VIEW_MENU;
}

// One replay is remembered at a time, so a new name replaces the mark before it. An empty or null
// name changes nothing.
std::uint32_t GalleryData::SetMarker(const char* name) {
    if (!name || name[0] == 0) return 0;
    std::memset(m_replayScript, 0, sizeof m_replayScript);
    CopyCharsBounded(m_replayScript, sizeof m_replayScript, name);
    m_replaySet = 1;
    return 1;
}

// The comparison is exact, case included; any other name leaves the mark standing.
std::uint32_t GalleryData::ClearMarker(const char* name) {
    if (!name || name[0] == 0 || std::strcmp(name, m_replayScript) != 0) return 0;
    ForgetReplay();
    return 1;
}

void GalleryData::ForgetReplay() {
    std::memset(m_replayScript, 0, sizeof m_replayScript);
    m_replaySet = 0;
}

namespace GalleryScreen {

std::uint32_t LoadViewLayout(Engine& e) {
    GalleryData& g = e.m_gallery;
    // Without "VIEW_NUMBER_SIZE" the digit size stays 0 by 0, and DrawCgPercent then draws no
    // digit.
    std::uint32_t size[2] = {};
    ReadViewKey(e, "VIEW_NUMBER_SIZE", size);
    // The digit size goes with each percentage whose key is there.
    auto percent = [&e, &size](const char* key, std::uint32_t& flag, std::int16_t& x, std::int16_t& y,
                               std::int16_t& w, std::int16_t& h) {
        std::uint32_t f[3] = {};
        if (!ReadViewKey(e, key, f)) return;
        flag = f[0] == 1 ? 1 : 0;
        x = I16(f[1]);
        y = I16(f[2]);
        w = I16(size[0]);
        h = I16(size[1]);
    };
    percent("VIEW_CG_PERCENT", g.m_cgPercentFlag, g.m_cgPercentX, g.m_cgPercentY, g.m_digitWidth,
            g.m_digitHeight);
    percent("VIEW_SC_PERCENT", g.m_scPercentFlag, g.m_scPercentX, g.m_scPercentY, g.m_scDigitWidth,
            g.m_scDigitHeight);
    std::uint32_t v[5] = {};
    // Fields are flag, x, y, font size and colour. "1,10,4,16,0xFFFFFF" turns the count on and
    // puts it 10 right of and 4 below the item's corner, in white at size 16.
    if (ReadViewKey(e, "VIEW_GRAPHIC_COUNT", v)) {
        g.m_countFlag = v[0] == 1 ? 1 : 0;
        g.m_countX = I16(v[1]);
        g.m_countY = I16(v[2]);
        g.m_countFontSize = I16(v[3]);
        SplitColour(v[4], &g.m_countR, &g.m_countG, &g.m_countB);
    }
    // This key has no flag in front: the position starts at field 0. The text shows for described
    // scenes whenever one is under the pointer.
    if (ReadViewKey(e, "VIEW_SCENE_TEXT", v)) {
        g.m_sceneTextX = I16(v[0]);
        g.m_sceneTextY = I16(v[1]);
        g.m_sceneTextFontSize = I16(v[2]);
        SplitColour(v[3], &g.m_sceneTextR, &g.m_sceneTextG, &g.m_sceneTextB);
    }
    return 1;
}

std::uint32_t Open(Engine& e, std::uint16_t itemCount, const char* background, const char* normal,
                   const char* hover, const char* pressed, const char* locked, const char* partial) {
    GalleryData& g = e.m_gallery;
    SystemScreen& page = e.m_pages[EXTRA_PAGE];
    ButtonList& list = e.m_buttonList;
    // 1.
    g.Reset();
    // 2.
    page.BeginOpen(e, PAGE_SERVES_EXTRA, PAGE_STATE_GALLERY, PAGE_STATE_CLOSE);
    // Buttons stay undrawn until StepView finds no transition in progress and switches them on.
    page.m_drawButtons = 0;
    // Built before m_firstRange is set from InUse, so any buttons of the mode menu lie outside the
    // gallery's own range.
    ModeMenu::Build(e, EXTRA_PAGE, GALLERY_MODE_MENU_SLOT);
    // 3.
    page.m_firstRange.first = page.m_firstRange.end = static_cast<std::uint32_t>(list.InUse());
    page.m_screenCounter = itemCount;
    const char* names[6] = {background, normal, hover, pressed, locked, partial};
    for (int i = 0; i < 6; ++i) {
        // Name 0 is the base picture; names 1 to 5 go to m_buttonPictures 0 to 4, which makes
        // index 3 the locked and index 4 the partial picture below.
        char* field = i == 0 ? page.m_basePicture : page.m_buttonPictures[i - 1];
        CopyCharsBounded(field, kScreenPictureNameSize, names[i] ? names[i] : "");
    }
    // 4.
    SceneLayer::SetObjectImage(e, page.m_basePicture, 0, 0, 0, RES_PICTURE, 0, 0, 1, 0);
    for (int s = 0; s < 3; ++s)
        LoadImageToSlot(e, page.m_buttonPictures[s], GALLERY_BUTTON_SLOT + s, RES_PICTURE);
    // The overlays of locked and partly seen items are the game's option.
    if (LoadImageToSlot(e, page.m_buttonPictures[3], GALLERY_LOCKED_SLOT, RES_CHARACTER, LOOKUP_TRY))
        CopyPicture(e, GALLERY_LOCKED_SLOT, &g.m_lockedPixels);
    if (LoadImageToSlot(e, page.m_buttonPictures[4], GALLERY_PARTIAL_SLOT, RES_CHARACTER, LOOKUP_TRY))
        CopyPicture(e, GALLERY_PARTIAL_SLOT, &g.m_partialPixels);
    // 5.
    g.m_percentPending = 0;
    // 6.
    ScreenText(e, GALLERY_COUNT_TEXT_SLOT, g.m_countFontSize, g.m_countR, g.m_countG, g.m_countB);
    ScreenText(e, GALLERY_SCENE_TEXT_SLOT, g.m_sceneTextFontSize, g.m_sceneTextR, g.m_sceneTextG,
               g.m_sceneTextB);
    // The text layer was just recreated blank. An index kept from an earlier visit could match the
    // hovered button, and UpdateSceneText would then show the empty layer instead of drawing.
    g.m_shownTextButton = -1;
    // 7.
    page.m_fade.SetSourceRect(0, 0, e.m_gameSize.width, e.m_gameSize.height);
    page.m_shown = 1;
    page.m_firstPictureSlot = 2188;
    page.m_buttonPictureSlot = GALLERY_BUTTON_SLOT;
    // m_textUsed is counted from this slot: entry 0 is the item counts, entry 1 the scene
    // description.
    page.m_firstTextSlot = GALLERY_COUNT_TEXT_SLOT;
    // 8. No fade and no sound: the next step goes on to the gallery's own state.
    page.m_state = PAGE_STATE_SHOWN;
    page.TakeOver(e, EXTRA_PAGE, UI_SUBMODE_EXTRA, nullptr);
    return 1;
}

std::uint32_t AddItem(Engine& e, std::uint16_t kind, std::int16_t left, std::int16_t top, std::int16_t right,
                      std::int16_t bottom, const char* text) {
    GalleryData& g = e.m_gallery;
    SystemScreen& page = e.m_pages[EXTRA_PAGE];
    // 1.
    if (page.m_screenCounter == 0) return 0;
    // AddButton takes a null text to mean a button without text, and the name functions read the
    // string, so null becomes empty here.
    if (!text) text = "";
    // 2.
    const std::int32_t width = right - left, height = bottom - top;
    e.m_buttonList.ResetCurrent();
    // 3.
    switch (kind) {
        case GALLERY_ITEM_JUMP:
            AddButton(e, page, left, top, width, height, SW_ONE, GALLERY_GROUP_JUMP, UI_CODE_MENU_ITEM, text);
            break;
        // Draws nothing and ignores the rectangle; the label is where StepView jumps on a right
        // click in the menu.
        case GALLERY_ITEM_CANCEL_LABEL:
            std::memset(g.m_cancelLabel, 0, sizeof g.m_cancelLabel);
            CopyCharsBounded(g.m_cancelLabel, sizeof g.m_cancelLabel, text);
            g.m_cancelLabelSet = 1;
            break;
        case GALLERY_ITEM_CG_GROUP:
            AddCgGroup(e, page, left, top, width, height, text);
            break;
        case GALLERY_ITEM_SCENE:
        case GALLERY_ITEM_SCENE_HIDDEN:
        case GALLERY_ITEM_SCENE_NAMED:
        case GALLERY_ITEM_SCENE_DESCRIBED:
            AddScene(e, page, kind, left, top, width, height, text);
            break;
        case GALLERY_ITEM_MUSIC:
            AddMusic(e, page, left, top, width, height, text);
            break;
        case GALLERY_ITEM_MUSIC_STOP:
            AddButton(e, page, left, top, width, height, SW_ONE, GALLERY_GROUP_MUSIC_STOP,
                      UI_CODE_GALLERY_MUSIC_STOP, nullptr);
            break;
        // An unknown kind adds nothing but still uses up one of the announced items, so the count
        // below comes out right.
        default:
            break;
    }
    // 5.
    if (--page.m_screenCounter != 0) return 1;
    // The overlays are painted while items are added and are not needed after the last one.
    g.m_lockedPixels.Free();
    g.m_partialPixels.Free();
    if (g.m_percentPending == 1) DrawCgPercent(e);
    return 0;
}

std::uint32_t DrawCgPercent(Engine& e) {
    GalleryData& g = e.m_gallery;
    if (g.m_percentPending != 1) return 0;
    Texture& strip = e.m_graphics.m_imageSlots[GALLERY_DIGITS_SLOT];
    // 1.
    Bitmap digits;
    // Without digits the percentage is left out.
    if (LoadImageToSlot(e, "sys_number", GALLERY_DIGITS_SLOT, RES_SYSTEM, LOOKUP_TRY))
        CopyPicture(e, GALLERY_DIGITS_SLOT, &digits);
    if (digits.Pixels()) {
        // 2.
        char text[16];
        // Three characters, padded on the left: 42 becomes " 42".
        std::snprintf(text, sizeof text, "%3d", e.m_vars.CgPercent());
        // 3. A digit's cell is cut to the strip, which may be smaller than the layout says.
        const std::int32_t w = g.m_digitWidth, h = g.m_digitHeight;
        const auto stripW = static_cast<std::int32_t>(digits.Width()),
                   stripH = static_cast<std::int32_t>(digits.Height());
        std::int32_t x = g.m_cgPercentX;
        for (int i = 0; i < 3; ++i, x += w) {
            // A blank is skipped while x still moves on, which keeps the number aligned to the
            // right.
            if (text[i] < '0' || text[i] > '9') continue;
            // Digit 7 with cells 16 wide starts at 112. On a strip 120 wide the cell would end at
            // 128, so 8 columns are left to copy; a cell starting past the strip gives a width of
            // 0 or less and is skipped.
            const std::int32_t srcX = (text[i] - '0') * w;
            const std::int32_t cw = srcX + w > stripW ? stripW - srcX : w, ch = h > stripH ? stripH : h;
            if (cw <= 0 || ch <= 0 || srcX < 0) continue;
            Background(e).Blit(x, g.m_cgPercentY, srcX, 0, cw, ch, digits.Pixels(), stripW, 32);
        }
    }
    // 4.
    digits.Free();
    // The pixels are already in the background, and the viewer uses this slot later for the
    // previous CG.
    strip.Release();
    return 1;
}

std::uint32_t OpenCgGroup(Engine& e, std::int32_t buttonIndex) {
    GalleryData& g = e.m_gallery;
    g.ClearView(0);
    const ButtonList& list = e.m_buttonList;
    // The list was emptied above, so a bad index leaves a group of no names, and ShowNextCg goes
    // straight to its end.
    if (buttonIndex < 0 || buttonIndex >= list.InUse()) return 1;
    CopyCharsBounded(g.m_cgList, sizeof g.m_cgList, list.m_buttons[buttonIndex].m_text);
    g.m_cgCount = GroupNames(g.m_cgList);
    for (int i = 0; i < g.m_cgCount; ++i) {
        char name[kNameSize];
        GetField(g.m_cgList, i, ',', name, sizeof name);
        g.m_seen[i] = e.m_vars.IsCgSeen(name) ? 1 : 0;
    }
    return 1;
}

// m_cgIndex is the next name to try. With only names 1 and 3 of four seen, the first call skips 0,
// shows 1 and leaves 2; the second shows 3 and leaves 4; the third finds nothing and starts the
// zoom out.
std::uint32_t ShowNextCg(Engine& e) {
    GalleryData& g = e.m_gallery;
    SystemScreen& page = e.m_pages[EXTRA_PAGE];
    GraphicsSystem& gs = e.m_graphics;
    GraphicObject& cg = page.m_sprites[GALLERY_CG_SPRITE];
    GraphicObject& previous = page.m_sprites[GALLERY_PREVIOUS_SPRITE];
    Texture& slot = gs.m_imageSlots[GALLERY_CG_SLOT];
    const std::uint32_t now = e.m_frameTime;
    // 1. The CG shown before stays under the next one.
    page.m_spriteUsed[GALLERY_PREVIOUS_SPRITE] = 0;
    bool first = true;
    if (g.m_cgIndex > 0) {
        first = false;
        // Has to happen before the next picture is loaded, which overwrites GALLERY_CG_SLOT.
        if (gs.CopyImageSlot(GALLERY_CG_SLOT, GALLERY_DIGITS_SLOT)) {
            previous.SetSourceRect(0, 0, static_cast<std::int32_t>(slot.m_imageWidth),
                                   static_cast<std::int32_t>(slot.m_imageHeight));
            page.m_spriteUsed[GALLERY_PREVIOUS_SPRITE] = 1;
        }
    }
    // 2.
    for (; g.m_cgIndex < g.m_cgCount; ++g.m_cgIndex) {
        if (!g.m_seen[g.m_cgIndex]) continue;
        char name[kCgNameSize];
        GetField(g.m_cgList, g.m_cgIndex, ',', name, sizeof name);
        page.m_spriteUsed[GALLERY_CG_SPRITE] = 0;
        // Noted before loading, since the slot takes the size of the new picture.
        const std::uint32_t oldW = slot.m_imageWidth, oldH = slot.m_imageHeight;
        if (LoadImageToSlot(e, name, GALLERY_CG_SLOT, RES_PICTURE)) {
            const auto w = static_cast<std::int32_t>(slot.m_imageWidth),
                       h = static_cast<std::int32_t>(slot.m_imageHeight);
            // A CG of the size of the one before keeps its scroll position.
            if (first || slot.m_imageWidth != oldW || slot.m_imageHeight != oldH) cg.SetPosition(0, 0, 0);
            cg.SetSourceRect(0, 0, w, h);
            page.m_spriteUsed[GALLERY_CG_SPRITE] = 1;
            Zoom(cg, now, GALLERY_ZOOM_SCALE, 0.0f, 1.0f, 1.0f);
            // The lowest position that still covers the screen: 1280 minus a CG of 1600 gives
            // -320. A smaller CG gives a positive value, which EdgeScroll takes as no scrolling.
            g.m_scrollMinX = static_cast<std::int32_t>(e.m_gameSize.width) - w;
            g.m_scrollMinY = static_cast<std::int32_t>(e.m_gameSize.height) - h;
            g.m_lastCgTime = now;
        }
        // 3. A CG that fails to load ends the search past it, with nothing shown.
        ++g.m_cgIndex;
        return 1;
    }
    // 4.
    page.m_spriteUsed[GALLERY_PREVIOUS_SPRITE] = 0;
    // The CG sprite stays in use during this zoom; StepView switches it off when the motion rests.
    Zoom(cg, now, 1.0f, 1.0f, GALLERY_ZOOM_SCALE, 0.0f);
    return 0;
}

std::uint32_t UpdateSceneText(Engine& e) {
    GalleryData& g = e.m_gallery;
    SystemScreen& page = e.m_pages[EXTRA_PAGE];
    const ButtonList& list = e.m_buttonList;
    std::uint32_t& shown = page.m_textUsed[GALLERY_SCENE_TEXT_SLOT - GALLERY_COUNT_TEXT_SLOT];
    // Switched off first, so that leaving early on any path hides the text.
    shown = 0;
    const std::int32_t hover = list.m_hoverIndex;
    if (hover < 0 || hover >= list.InUse() || list.m_buttons[hover].m_group != GALLERY_GROUP_SCENE_DESCRIBED)
        return 0;
    // Drawn once per change of button. The layer keeps its text when the pointer leaves, so coming
    // back to the same button just shows it again.
    if (hover != g.m_shownTextButton) {
        TextTexture& t = e.m_graphics.m_textSlots[GALLERY_SCENE_TEXT_SLOT];
        t.Fill(0, 0, 0, 0);
        t.SetColor(g.m_sceneTextR, g.m_sceneTextG, g.m_sceneTextB);
        t.SetSize(g.m_sceneTextFontSize);
        char description[kSceneTextSize];
        GetField(list.m_buttons[hover].m_text, 1, ',', description, sizeof description);
        t.DrawText(g.m_sceneTextX, g.m_sceneTextY, description);
        g.m_shownTextButton = static_cast<std::int16_t>(hover);
    }
    shown = 1;
    return 1;
}

std::int32_t EdgeScroll(std::int32_t position, std::int32_t pointer, std::int32_t size,
                        std::int32_t minimum) {
    if (minimum >= 0) return position;
    std::int32_t d = 0;
    // Speed grows towards the edge, and the far edge scrolls faster: on a screen of 1280, a
    // pointer at 20 moves the CG by (100 - 20) >> 2 = 20, one at 1260 by -((1260 - 1180) >> 1) =
    // -40.
    if (pointer < GALLERY_SCROLL_EDGE)
        d = (GALLERY_SCROLL_EDGE - pointer) >> 2;
    else if (pointer > size - GALLERY_SCROLL_EDGE)
        d = -((pointer - (size - GALLERY_SCROLL_EDGE)) >> 1);
    position += d;
    // At 0 the CG's near edge lies on the screen's, at minimum its far edge does; staying between
    // them shows no gap.
    if (position > 0) position = 0;
    if (position < minimum) position = minimum;
    return position;
}

void StepView(Engine& e, SystemScreen& page, std::uint32_t advance, std::uint32_t now) {
    GalleryData& g = e.m_gallery;
    if (e.m_transition.InProgress()) return;
    page.m_drawButtons = 1;
    GraphicObject& cg = page.m_sprites[GALLERY_CG_SPRITE];
    switch (g.m_viewState) {
        case GALLERY_VIEW_MENU:
            if (g.m_cancelLabelSet == 1 && RightClicked()) {
                // The page is closed before the script jumps, and the return keeps the rest of the
                // step off a closed page.
                SystemScreen::Close(e, &page);
                e.m_script.JumpToLabel(g.m_cancelLabel);
                e.m_script.m_resume = 1;
                return;
            }
            UpdateSceneText(e);
            break;
        case GALLERY_VIEW_OPEN:
            g.m_modeMenuAside = page.m_modeMenu.m_shown;
            page.m_modeMenu.m_shown = 0;
            OpenCgGroup(e, e.m_buttonList.m_clickedIndex);
            g.m_viewState = GALLERY_VIEW_NEXT;
            g.m_viewState = ShownOrDone(e);
            break;
        case GALLERY_VIEW_NEXT:
            g.m_viewState = ShownOrDone(e);
            break;
        case GALLERY_VIEW_ZOOM_IN:
            if (cg.Update(now, advance) == UPDATE_REST) g.m_viewState = GALLERY_VIEW_SHOWN;
            break;
        case GALLERY_VIEW_SHOWN: {
            if (advance) g.m_viewState = GALLERY_VIEW_NEXT;
            const float* p = cg.m_current.m_position;
            const std::int32_t x = EdgeScroll(static_cast<std::int32_t>(p[0]), g_input.mouseX,
                                              e.m_gameSize.width, g.m_scrollMinX);
            const std::int32_t y = EdgeScroll(static_cast<std::int32_t>(p[1]), g_input.mouseY,
                                              e.m_gameSize.height, g.m_scrollMinY);
            cg.SetPosition(static_cast<float>(x), static_cast<float>(y), p[2]);
            if (RightClicked()) {
                // Placing the index at the end makes the next ShowNextCg find no name, so the
                // viewer zooms out instead of going on.
                g.m_cgIndex = g.m_cgCount;
                g.m_viewState = GALLERY_VIEW_NEXT;
                RestoreModeMenu(page, g);
            }
            break;
        }
        case GALLERY_VIEW_ZOOM_OUT:
            if (cg.Update(now, advance) == UPDATE_REST) {
                page.m_spriteUsed[GALLERY_CG_SPRITE] = 0;
                g.m_viewState = GALLERY_VIEW_MENU;
                RestoreModeMenu(page, g);
            }
            break;
        default:
            break;
    }
}

}  // namespace GalleryScreen
