/*
 * Opens and draws the view of past messages on page 7, either as a scrolling list or as one
 * message shown in its old scene. Open prepares the page and branches by mode: the list reads its
 * layout from the BACKLOG keys and builds fixed controls once, while record mode allocates a
 * render target and hands the page its own draw callback. Both modes keep their place in the
 * shared Backlog and note in m_firstButton where the replaceable buttons begin. BuildPage and
 * ShowRecord cut the button list back to that mark before adding buttons for the new position, so
 * controls that must survive have to be added before the mark is taken.
 */
#include "screens/backlog_screen.h"

#include <cstdio>
#include <cstring>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "scenario/message/backlog.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/button_list.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/slot_drawing.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

const char kSection[] = "BACKLOG";
const char kListFace[] = "ＭＳ ゴシック";
// Record mode clears this slot and draws it beneath the main text; list mode sets it up with the
// list font.
constexpr int kSecondTextSlot = BACKLOG_TEXT_SLOT + 1;
// The width a list name is placed in.
constexpr std::int32_t kListNameWidth = 100;

// A missing key leaves the stored value as it was. A present one is cut to 16 bits, so values
// outside -32768 to 32767 do not survive.
void ReadI16(Engine& e, const char* key, std::int16_t* out) {
    std::int32_t v = 0;
    if (e.m_system.GetInt(kSection, key, &v)) *out = static_cast<std::int16_t>(v);
}

// 1 when the key is there; its fields then replace the stored ones.
template <typename T, int N>
bool ReadFields(Engine& e, const char* section, const char* key, T (&out)[N]) {
    char value[1024] = {};
    if (!e.m_system.GetString(section, key, value, sizeof value)) return false;
    for (int i = 0; i < N; ++i) {
        // Starts again at zero for each field, so one field's number cannot carry over into the
        // next.
        std::int32_t v = 0;
        GetFieldInt(value, i, ',', &v);
        out[i] = static_cast<T>(v);
    }
    return true;
}

// Tells which optional keys were found in this reading. The layout arrays keep their earlier
// contents when a key is missing, so the arrays alone cannot show whether a control is wanted.
struct ListKeys {
    bool voice, scroll, slide;
};

ListKeys ReadListKeys(Engine& e) {
    Backlog& log = e.m_backlog;
    BacklogLayout& l = log.m_layout;
    ReadI16(e, "BACKLOG_TYPE", &l.type);
    // Used only when the key exists. A count below 1 becomes 1 and one above kBacklogPages becomes
    // kBacklogPages, so BACKLOG_MAX=0 gives one record per page.
    std::int32_t max = 0;
    // A page of no records or of more than the store holds shows the whole store.
    if (e.m_system.GetInt(kSection, "BACKLOG_MAX", &max))
        log.m_entriesPerPage = max < 1 ? 1 : (max > kBacklogPages ? kBacklogPages : max);
    ReadI16(e, "BACKLOG_FONT_SIZE", &l.fontSize);
    ReadI16(e, "BACKLOG_NEXT_LINE", &l.nextLine);
    ReadI16(e, "BACKLOG_POS_X", &l.posX);
    ReadI16(e, "BACKLOG_POS_Y", &l.posY);
    ReadI16(e, "BACKLOG_NEXT_X", &l.nextX);
    ReadI16(e, "BACKLOG_NEXT_Y", &l.nextY);
    ReadI16(e, "BACKLOG_NAME_X", &l.nameX);
    ReadI16(e, "BACKLOG_NAME_Y", &l.nameY);
    ListKeys k;
    k.voice = ReadFields(e, kSection, "BACKLOG_VOICE", l.voice);
    k.scroll = ReadFields(e, kSection, "BACKLOG_SCROLL", l.scroll);
    k.slide = ReadFields(e, kSection, "BACKLOG_SLIDE", l.slide);
    return k;
}

// Adds one button and then gives it sounds and a text. A negative soundPreset skips the sound
// call; a null text becomes an empty one.
void AddListButton(Engine& e, std::int32_t x, std::int32_t y, std::int32_t srcX, std::int32_t srcY,
                   std::int32_t w, std::int32_t h, std::uint16_t kind, std::uint16_t group,
                   std::uint32_t code, GraphicObject* parent, std::uint32_t slot, int soundPreset,
                   const char* text) {
    ButtonList& list = e.m_buttonList;
    // SetSounds and SetText name no button, they work on the list's current one, so the calls for
    // one button must stay together and in this order.
    list.ResetCurrent();
    list.Add(x, y, srcX, srcY, w, h, kind, STRIP_VERTICAL, HIT_RECT, slot, group, code, BACKLOG_PAGE, parent,
             0);
    if (soundPreset >= 0) list.SetSounds(soundPreset, "", "", 0);
    list.SetText(text ? text : "", 1);
}

// Makes the text texture as large as the game screen, so text can be drawn into it at screen
// coordinates. A null or empty face keeps the face the slot already has.
void ScreenTextSlot(Engine& e, int slot, const char* face, int size, int weight) {
    GraphicsSystem& g = e.m_graphics;
    g.CreateTextSlot(slot, e.m_gameSize.width, e.m_gameSize.height, plat::GPU_FMT_A8R8G8B8,
                     plat::GPU_POOL_MANAGED);
    TextTexture& t = g.m_textSlots[slot];
    t.Setup(e.m_window.m_window, face && face[0] ? face : t.m_face, size, 0, weight);
}

void DrawRecordLines(TextTexture& t, const TextPage& page, std::uint16_t lines, std::int32_t x,
                     std::int32_t y, std::int32_t step) {
    // The stored line count may exceed the array, so it is capped at kPageLines before it indexes
    // m_text.
    const int n = lines < kPageLines ? lines : kPageLines;
    for (int i = 0; i < n; ++i) {
        char line[kPageLineSize];
        CopyCharsBounded(line, sizeof line, page.m_text[i]);
        t.DrawText(x, y + i * step, line);
    }
}

// Turns a position in message order into an index of the record arrays. Negative positions use the
// first entry of m_order, and a position equal to kBacklogPages wraps to entry 0, so the lookup
// stays inside the table.
int RecordAt(const Backlog& log, std::int32_t position) {
    return log.m_order[position < 0 ? 0 : position % kBacklogPages];
}

// An element covering the whole game screen, for drawing a screen-sized texture in one piece.
GraphicElement ScreenElement(const Engine& e, float alpha) {
    GraphicElement el;
    el.Reset(1);
    el.m_rect[RECT_WIDTH] = static_cast<std::int32_t>(e.m_gameSize.width);
    el.m_rect[RECT_HEIGHT] = static_cast<std::int32_t>(e.m_gameSize.height);
    el.m_alpha = alpha;
    return el;
}

// Builds the list view. The keys are read before the text slots are made, because the slots need
// the font size, and the scroll controls come before m_firstButton is set, because BuildPage
// removes what lies after it.
void OpenListMode(Engine& e, SystemScreen& p) {
    Backlog& log = e.m_backlog;
    ButtonList& list = e.m_buttonList;
    // 1.
    CopyCharsBounded(p.m_basePicture, sizeof p.m_basePicture, "sys_backlog_base");
    CopyCharsBounded(p.m_buttonPictures[0], sizeof p.m_buttonPictures[0], "sys_backlog_button");
    LoadImageToSlot(e, "sys_backlog_base", BACKLOG_BASE_SLOT, RES_SYSTEM);
    LoadImageToSlot(e, "sys_backlog_button", BACKLOG_BUTTON_SLOT, RES_SYSTEM);
    p.m_firstPictureSlot = BACKLOG_BASE_SLOT;
    p.m_buttonPictureSlot = 2078;
    p.m_firstTextSlot = BACKLOG_TEXT_SLOT;
    p.m_shown = 1;
    // 2.
    p.StartOpeningFade(e);
    // 3.
    const ListKeys keys = ReadListKeys(e);
    const BacklogLayout& l = log.m_layout;
    // 4.
    ScreenTextSlot(e, BACKLOG_TEXT_SLOT, kListFace, l.fontSize, 0);
    ScreenTextSlot(e, kSecondTextSlot, kListFace, l.fontSize, 0);
    // 5.
    log.m_scrollRange = log.ScrollToEnd();
    const std::int32_t max = log.m_scrollRange;
    // 6.
    if (keys.scroll) {
        // Fields: 0 and 1 position, 2 and 3 source, 4 and 5 size, 6 and 7 the offset to the second
        // button. With 700,50,0,0,32,32,0,400 the second button stands at 700,450 and takes its
        // picture from source x 32, one width to the right.
        const std::int32_t* s = l.scroll;
        AddListButton(e, s[0], s[1], s[2], s[3], s[4], s[5], SW_ONE_TEXT, 0xFFFF, UI_CODE_BACKLOG_SCROLL,
                      &p.m_fade, BACKLOG_BUTTON_SLOT, 4, "");
        AddListButton(e, s[0] + s[6], s[1] + s[7], s[2] + s[4], s[3], s[4], s[5], SW_ONE_TEXT, 1,
                      UI_CODE_BACKLOG_SCROLL, &p.m_fade, BACKLOG_BUTTON_SLOT, 4, "");
    }
    // 7.
    log.m_knobButton = -1;
    // Without the key there is no bar, and m_knobButton keeps the -1 set above.
    if (keys.slide) {
        // Fields: 0 and 1 the start of the bar, 2 to 5 the knob's source and size, 6 and 7 the
        // travel from start to end.
        const std::int32_t* s = l.slide;
        log.m_knobBarX = static_cast<std::int16_t>(s[0]);
        log.m_knobBarY = static_cast<std::int16_t>(s[1]);
        log.m_knobEndX = static_cast<std::int16_t>(s[6]);
        log.m_knobEndY = static_cast<std::int16_t>(s[7]);
        log.m_knobStepX = log.m_knobStepY = 0;
        // Taken before the knob is added, so it is the index the knob is about to get.
        log.m_knobButton = list.InUse();
        // With a scroll range the knob can be dragged, and it is created at the far end because
        // the list opens scrolled to its end. With none, a plain button stands at the start of the
        // bar.
        if (max != 0) {
            list.ResetCurrent();
            list.Add(s[0] + s[6], s[1] + s[7], s[2], s[3], s[4], s[5], SW_SLIDE, STRIP_VERTICAL, HIT_RECT,
                     BACKLOG_BUTTON_SLOT, 0, UI_CODE_BACKLOG_BAR, BACKLOG_PAGE, &p.m_fade, 0);
            list.SetDragRange(s[0], s[1], s[0] + s[6], s[1] + s[7], SW_SLIDE, 1);
            // A range of 1 would divide by zero, so the steps stay 0. The division drops the
            // remainder: a travel of 300 with a range of 8 gives 300 / 7 = 42, and seven such
            // steps reach 294.
            if (max > 1) {
                log.m_knobStepX = static_cast<std::int16_t>(s[6] / (max - 1));
                log.m_knobStepY = static_cast<std::int16_t>(s[7] / (max - 1));
            }
        } else {
            AddListButton(e, s[0], s[1], s[2], s[3], s[4], s[5], SW_ONE, 0, UI_CODE_BACKLOG_BAR, &p.m_fade,
                          BACKLOG_BUTTON_SLOT, -1, "");
        }
        log.UpdateScrollKnob();
    }
    // 8.
    log.m_firstButton = list.InUse();
    // Relies on m_firstButton and the scroll position set above.
    BacklogScreen::BuildPage(e);
    p.m_state = PAGE_STATE_FADE_IN;
}

}  // namespace

namespace BacklogScreen {

// Both modes share the page setup before the branch and the takeover after it. An unknown mode
// returns before the page is touched.
std::uint32_t Open(Engine& e, std::uint32_t mode) {
    if (mode > 1) return 0;
    SystemScreen& p = e.m_pages[BACKLOG_PAGE];
    Backlog& log = e.m_backlog;
    // 1.
    p.BeginOpen(e, PAGE_SERVES_BACKLOG, PAGE_STATE_BACKLOG_IDLE, PAGE_STATE_START_CLOSE);
    p.m_resumeOnClose = 0;
    p.m_windowOnClose = 1;
    if (mode == 1) {
        // 2.
        log.m_firstButton = e.m_buttonList.InUse();
        p.m_firstPictureSlot = BACKLOG_SCENE_SLOT;
        p.m_firstTextSlot = BACKLOG_TEXT_SLOT;
        // The callback draws the whole record view, so this mode loads no base picture.
        p.m_drawCallback = DrawRecordView;
        p.m_shown = 1;
        const MessageTextBox& tb = e.m_textBox;
        for (int slot : {BACKLOG_TEXT_SLOT, kSecondTextSlot})
            ScreenTextSlot(e, slot, tb.m_fontFace, tb.m_fontSize, tb.m_fontWeight);
        e.m_graphics.m_textSlots[kSecondTextSlot].Fill(0, 0, 0, 0);
        e.m_graphics.CreateRenderTarget(BACKLOG_RECORD_TARGET, e.m_gameSize.width, e.m_gameSize.height,
                                        plat::GPU_FMT_A8R8G8B8);
        // Starts on the newest record: with 5 stored, position 4. An empty store gives -1, which
        // ShowRecord turns into 0 and returns on before it reads a record.
        log.m_recordPosition = log.m_count - 1;
        p.m_idleState = PAGE_STATE_BACKLOG_RECORD;
        p.m_state = PAGE_STATE_BACKLOG_RECORD;
        ShowRecord(e, 0);
    } else {
        OpenListMode(e, p);
    }
    // 4.
    p.TakeOver(e, BACKLOG_PAGE, UI_SUBMODE_BACKLOG, "sse_041");
    return 1;
}

std::uint32_t StartClose(Engine& e) {
    SystemScreen& p = e.m_pages[BACKLOG_PAGE];
    p.StartClosingFade(e, 0, "sse_042", e.m_frameTime);
    p.m_state = PAGE_STATE_CLOSE_FADE;
    return 1;
}

// Redraws the text and voice buttons for the current scroll position. It can be called again after
// each scroll, since it first removes the buttons and text of the previous page.
void BuildPage(Engine& e) {
    Backlog& log = e.m_backlog;
    const BacklogLayout& l = log.m_layout;
    ButtonList& list = e.m_buttonList;
    SystemScreen& p = e.m_pages[BACKLOG_PAGE];
    // 1.
    list.CutBack(log.m_firstButton);
    // 2.
    TextTexture& t = e.m_graphics.m_textSlots[BACKLOG_TEXT_SLOT];
    t.Fill(0, 0, 0, 0);
    t.SetSize(l.fontSize);
    // 3.
    for (std::int32_t i = 0; i < log.m_entriesPerPage && log.m_position + i < log.m_count; ++i) {
        const int record = RecordAt(log, log.m_position + i);
        const TextPage& page = log.m_pages[record];
        // With posY 80 and nextY 120, the third record (i = 2) starts at y 320. Name and voice
        // offsets count from this point.
        const std::int32_t x = l.posX + i * l.nextX, y = l.posY + i * l.nextY;
        DrawRecordLines(t, page, log.m_lineCounts[record], x, y, l.nextLine);
        if (page.m_name[0] != 0) {
            char name[kPageNameSize];
            CopyCharsBounded(name, sizeof name, page.m_name);
            const std::int32_t offset =
                MessageWindow::NameOffset(e.m_textBox, name, kListNameWidth, l.fontSize);
            t.DrawText(x + l.nameX + offset, y + l.nameY, name);
        }
        // A record gets a button when it has a voice and the layout gives a width or height other
        // than zero. The voice name travels as the button's text.
        if (page.m_voice[0] != 0 && (l.voice[4] != 0 || l.voice[5] != 0))
            AddListButton(e, x + l.voice[0], y + l.voice[1], l.voice[2], l.voice[3], l.voice[4], l.voice[5],
                          SW_ONE, 0, UI_CODE_BACKLOG_VOICE, &p.m_fade, BACKLOG_BUTTON_SLOT, -1, page.m_voice);
    }
    // 4.
    p.m_firstRange.end = static_cast<std::uint32_t>(list.InUse());
    p.m_textUsed[0] = 1;
}

// Moves by delta and loads the pictures, text, voice and face of the record reached; 0 as delta
// loads the current one. DrawRecordView later draws what is left in the slots here.
std::uint32_t ShowRecord(Engine& e, std::int32_t delta) {
    Backlog& log = e.m_backlog;
    GraphicsSystem& g = e.m_graphics;
    const MessageTextBox& tb = e.m_textBox;
    ButtonList& list = e.m_buttonList;
    SystemScreen& p = e.m_pages[BACKLOG_PAGE];
    // 1.
    log.m_recordPosition += delta;
    // Going back past the oldest record keeps the present view: nothing is reloaded and the voice
    // is not replayed.
    if (log.m_recordPosition < 0) {
        log.m_recordPosition = 0;
        return 1;
    }
    // With 5 records, a step from position 4 to 5 puts the position back to 4 and returns 0.
    if (log.m_recordPosition >= log.m_count) {
        log.m_recordPosition = log.m_count - 1;
        return 0;
    }
    // 2.
    const int record = RecordAt(log, log.m_recordPosition);
    const TextPage& page = log.m_pages[record];
    // 3.
    for (int group = 0; group < kSnapshotPictures + kSnapshotCharacters; ++group) {
        const bool picture = group < kSnapshotPictures;
        const PictureSnapshot& s =
            picture ? log.m_pictures[record][group] : log.m_characters[record][group - kSnapshotPictures];
        const int slot = BACKLOG_SCENE_SLOT + group;
        // An unused or unloadable group has its slot released, otherwise the picture of the record
        // shown before would stay in it.
        if (s.m_name[0] == 0 || !LoadImageToSlot(e, s.m_name, slot, picture ? RES_PICTURE : RES_CHARACTER))
            g.m_imageSlots[slot].Release();
    }
    // 4.
    TextTexture& t = g.m_textSlots[BACKLOG_TEXT_SLOT];
    t.Fill(0, 0, 0, 0);
    t.SetSize(tb.m_fontSize);
    t.SetColor(152, 232, 255);
    // DrawRecordView places the window with the same adjusted y, which keeps the text aligned with
    // it.
    const std::int32_t wx = tb.m_windowX, wy = static_cast<std::int32_t>(e.AdjustWideY(tb.m_windowY));
    DrawRecordLines(t, page, log.m_lineCounts[record], wx + tb.m_textX, wy + tb.m_textY, tb.m_lineHeight);
    if (page.m_name[0] != 0) {
        // As the window shows its name plate: placed by the name rule, cut to the plate.
        char name[kPageNameSize];
        CopyCharsBounded(name, sizeof name, page.m_name);
        const std::int32_t px = wx + tb.m_namePlateX + tb.m_namePlusX,
                           py = wy + tb.m_namePlateY + tb.m_namePlusY;
        t.DrawTextClipped(px + MessageWindow::NameOffset(tb, name, tb.m_namePlateWidth, tb.m_fontSize), py,
                          name, px, py, tb.m_namePlateWidth, tb.m_namePlateHeight);
    }
    // 5.
    list.CutBack(log.m_firstButton);
    // 6.
    std::int32_t voiceKey[8] = {};
    // The order of the tests matters: the voice plays even when the key is missing, while the
    // replay button also needs a successful start, a nonzero first field and a zero second one.
    if (page.m_voice[0] != 0 && e.PlayVoice(page.m_voice, 0, 0) &&
        ReadFields(e, "MESSAGEWINDOW", "TWB_VOICE", voiceKey) && voiceKey[0] != 0 && voiceKey[1] == 0) {
        const GraphicElement& win = tb.m_windowPicture.m_current;
        list.ResetCurrent();
        list.Add(static_cast<std::int32_t>(win.m_position[0]) + voiceKey[2],
                 static_cast<std::int32_t>(win.m_position[1]) + voiceKey[3], voiceKey[4], voiceKey[5],
                 voiceKey[6], voiceKey[7], SW_ONE, STRIP_VERTICAL, HIT_RECT, WINDOW_BUTTON_SLOT, 0,
                 UI_CODE_BACKLOG_VOICE, BACKLOG_PAGE, nullptr, 0);
        list.SetSounds(0, "", "", 0);
        list.SetText(page.m_voice, 1);
    }
    // 7.
    p.m_firstRange.end = static_cast<std::uint32_t>(list.InUse());
    // 8. A prefix longer than its buffer compares the buffer's length.
    g.m_imageSlots[BACKLOG_FACE_SLOT].Release();
    std::size_t n = tb.m_faceCompareLength;
    if (n > kBacklogFacePrefixBuffer - 1) n = kBacklogFacePrefixBuffer - 1;
    if (page.m_voice[0] != 0 && n > 0) {
        // Zero-filled and given at most one byte less than its size, so the copied prefix stays
        // terminated for strcmp. With n = 3, voice "abc012" and picture "abc_1" both give "abc",
        // and the face loaded is "fabc_1".
        char voice[kBacklogFacePrefixBuffer] = {};
        std::memcpy(voice, page.m_voice, strnlen(page.m_voice, n));
        for (const PictureSnapshot& s : log.m_characters[record]) {
            if (s.m_name[0] == 0) continue;
            char prefix[kBacklogFacePrefixBuffer] = {};
            std::memcpy(prefix, s.m_name, strnlen(s.m_name, n));
            if (std::strcmp(voice, prefix) != 0) continue;
            char face[kSnapshotNameSize + 2];
            std::snprintf(face, sizeof face, "f%s", s.m_name);
            // Matched from the voice: a face the game need not have.
            LoadImageToSlot(e, face, BACKLOG_FACE_SLOT, RES_CHARACTER, LOOKUP_TRY);
            // The first matching character wins.
            break;
        }
    }
    return 1;
}

void DrawRecordView(Engine& e, std::uint32_t) {
    GraphicsSystem& g = e.m_graphics;
    const Backlog& log = e.m_backlog;
    const MessageTextBox& tb = e.m_textBox;
    // -1 marks an empty store; the scene pictures are then skipped, while the window and text
    // slots are still drawn.
    const int record = log.m_count > 0 ? RecordAt(log, log.m_recordPosition) : -1;
    // 1.
    g.BeginRenderTarget(BACKLOG_RECORD_TARGET, 1);
    // The draw offset is zeroed while the scene is drawn into the target, so the pictures land
    // there unshifted. It has to be put back before the target itself goes to the screen.
    const std::int32_t ox = e.m_drawOffsetX, oy = e.m_drawOffsetY;
    e.m_drawOffsetX = e.m_drawOffsetY = 0;
    if (record >= 0) {
        for (int group = 0; group < kSnapshotPictures + kSnapshotCharacters; ++group) {
            const bool picture = group < kSnapshotPictures;
            const PictureSnapshot& s =
                picture ? log.m_pictures[record][group] : log.m_characters[record][group - kSnapshotPictures];
            // Uses the element stored with the record, so the picture appears as it was placed
            // then, not as the scene stands now.
            if (s.m_name[0] != 0) DrawImageWithElement(e, BACKLOG_SCENE_SLOT + group, s.m_element, 0);
        }
    }
    e.m_drawOffsetX = ox;
    e.m_drawOffsetY = oy;
    g.EndRenderTarget(BACKLOG_RECORD_TARGET);
    // 2.
    DrawRenderTargetWithElement(e, BACKLOG_RECORD_TARGET, ScreenElement(e, 1.0f), 0.0f, 0.0f);
    // 3.
    GraphicElement win = tb.m_windowPicture.m_current;
    // Changes a copy, so the live window keeps its own position and alpha. Alpha 1 shows the
    // window fully even if the live one is faded.
    win.m_position[0] = tb.m_windowX;
    win.m_position[1] = e.AdjustWideY(tb.m_windowY);
    win.m_alpha = 1.0f;
    MessageWindow::DrawWindowPictures(e, win);
    // 4.
    MessageWindow::DrawFaceInWindow(e, BACKLOG_FACE_SLOT, win);
    // 5.
    DrawTextWithElement(e, kSecondTextSlot, ScreenElement(e, 1.0f));
    DrawTextWithElement(e, BACKLOG_TEXT_SLOT, ScreenElement(e, 1.0f));
}

}  // namespace BacklogScreen
