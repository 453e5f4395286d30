/*
 * Runs the system pages (save, load, config, backlog and others) as a state machine and draws
 * them. Step finds the page's m_state in kPageStates and runs the matching row, which moves the
 * page on by writing the next state. On opening, BeginOpen has to come first because it resets the
 * page; StartOpeningFade then sets up the fade and TakeOver starts its clock. Close gives back
 * pictures, buttons and the saved user interface mode. The pages share the engine's one button
 * list, so a page that closes also takes away buttons added after it opened.
 */
#include "screens/system_screen.h"

#include <cstring>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/slot_drawing.h"
#include "scenario/script/script_interpreter.h"
#include "screens/album_screen.h"
#include "screens/backlog_screen.h"
#include "screens/chara_view.h"
#include "screens/config_screen.h"
#include "screens/gallery_screen.h"
#include "screens/save_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

bool RightClicked() { return g_input.buttons[MOUSE_RIGHT].state == INPUT_PRESSED; }

// Every used sprite is updated, so all of them move on in the same frame.
bool FadesAtRest(SystemScreen& page, std::uint32_t now, bool withSprites) {
    // The fade is stepped before the early return, so both forms move it on. Without withSprites
    // the sprites are not updated here, and a sprite with a running fade would stand still in such
    // a state.
    bool rest = page.m_fade.Update(now, 0) == UPDATE_REST;
    if (!withSprites) return rest;
    for (int k = 0; k < kPageSprites; ++k)
        if (page.m_spriteUsed[k] && page.m_sprites[k].Update(now, 0) != UPDATE_REST) rest = false;
    return rest;
}

// Sets the start alpha at once and queues one linear key to the end alpha. The clock is not
// started here: TakeOver or StartClosingFade sets the time base afterwards.
void FadeTo(GraphicObject& sprite, float from, float to) {
    sprite.SetAlpha(from, MOTION_NONE);
    sprite.BeginKey();
    sprite.SetKeyAlpha(MOTION_LINEAR, to);
    sprite.SetKeyDuration(PAGE_FADE_MS);
    sprite.PushKey();
}

// A screen's opening and closing sounds are the engine's own names: a game may have none.
void PlayOnSystemChannel(Engine& e, const char* sound) {
    // Null and the empty name both mean silence, so callers need no check of their own.
    if (sound && sound[0] != 0)
        e.PlaySound(SOUND_CH_SYSTEM, sound, 0, kStoredVolumePercent, SOUND_MODE_ONESHOT, 0, LOOKUP_TRY);
}

bool AnyAuto(const MessageTextBox& tb) {
    return tb.m_forcedAuto || tb.m_forcedAutoSkippable || tb.m_autoMode;
}

// The text is all shown. The auto wait can resume the script without a click. A click resumes it
// only while the window is visible; with the window hidden, the click just brings it back, so the
// player does not skip text that was out of sight.
void StepMessageComplete(Engine& e, std::uint32_t clicked, std::uint32_t now) {
    MessageTextBox& tb = e.m_textBox;
    // One ask per frame, whichever of the auto flags are on.
    if (AnyAuto(tb) && e.StartAutoWait(now, clicked)) e.m_script.m_resume = 1;
    if (!clicked) return;
    if (tb.m_windowShown)
        e.m_script.m_resume = 1;
    else
        MessageWindow::SetVisible(e, 1, 0);
}

using StateStep = void (*)(Engine& e, SystemScreen& page, std::uint32_t clicked, std::uint32_t now);

// Step runs the first row whose state matches, so a state may have one row only. PAGE_STATE_FREE
// and PAGE_STATE_REBUILT have none: a page in either stays there until other code writes its
// state.
struct PageStateRow {
    std::uint16_t state;
    StateStep step;  // null: the state's screen has not joined; nothing happens
};

// What state 16 builds again for each screen, and the state after it (0: the page's
// idle state). The builders join with their screens.
struct RebuildRow {
    std::uint16_t subCommand;
    void (*build)(Engine& e, SystemScreen& page);
    std::uint16_t next;
};

// A screen that is not listed builds nothing. The backlog's 0 sends it back to m_idleState, while
// the other rows name a fixed state whatever the page was opened with.
const RebuildRow kRebuilds[] = {
    {PAGE_SERVES_CONFIG, [](Engine& e, SystemScreen& p) { ConfigScreen::BuildPage(e, p.m_page); },
     PAGE_STATE_CONFIG_IDLE},
    {PAGE_SERVES_LOAD, [](Engine& e, SystemScreen& p) { LoadScreen::BuildList(e, p.m_page); },
     PAGE_STATE_SLOTS_IDLE},
    {PAGE_SERVES_SAVE, [](Engine& e, SystemScreen& p) { SaveScreen::BuildList(e, p.m_page); },
     PAGE_STATE_SLOTS_IDLE},
    {PAGE_SERVES_BACKLOG, [](Engine& e, SystemScreen&) { BacklogScreen::BuildPage(e); }, 0},
};

// How the four screens that fade out close.
struct ClosingRow {
    std::uint16_t subCommand;
    const char* sound;
    // Also picks the state that follows: with 1 the closing waits for the sprites as well as for
    // m_fade.
    std::uint32_t withSprite1;
};

const ClosingRow kClosings[] = {
    {PAGE_SERVES_CONFIG, "sse_012", 0},
    {PAGE_SERVES_LOAD, "sse_032", 1},
    {PAGE_SERVES_BACKLOG, "sse_042", 0},
    {PAGE_SERVES_SAVE, "sse_022", 1},
};

// A read that finds no file (it vanished after the click) leaves the page where it was
// before the click: the idle list, or the state a quick load kept.
void ReadSlot(Engine& e, SystemScreen& page, std::uint32_t slot, std::int32_t buttonCount,
              std::uint16_t onFailure) {
    // Slot 0 is the system file, never a game to load.
    if (slot == SAVE_SLOT_SYSTEM || !SaveData::Read(e, slot, buttonCount)) page.m_state = onFailure;
}

// The slot that the page's screen selected; 0 for a page that has no slot list.
std::uint32_t SelectedSlot(const Engine& e, const SystemScreen& page) {
    // The 0 for other pages equals the system file's slot, which the delete step refuses, so a
    // page without a list cannot delete anything.
    if (page.m_subCommand == PAGE_SERVES_SAVE) return e.m_saveLayout.m_selectedSlot;
    if (page.m_subCommand == PAGE_SERVES_LOAD) return e.m_loadLayout.m_selectedSlot;
    return 0;
}

// The wheel turned towards the user is +1.
int WheelStep() {
    if (Input::IsWheel(1)) return 1;
    if (Input::IsWheel(0)) return -1;
    return 0;
}

// Writes m_state last where a row calls it after other work, so the right click then wins over a
// state chosen earlier in the same frame.
void CancelOnRightClick(SystemScreen& page) {
    if (RightClicked()) page.m_state = page.m_cancelState;
}

// The lambdas capture nothing, which is what lets them convert to the plain StateStep pointer. A
// state written by a row takes effect at the next Step, since Step leaves the table after one row.
const PageStateRow kPageStates[] = {
    {PAGE_STATE_SHOWN,
     [](Engine&, SystemScreen& p, std::uint32_t, std::uint32_t) { p.m_state = p.m_idleState; }},
    {PAGE_STATE_REVEALING,
     [](Engine& e, SystemScreen& p, std::uint32_t clicked, std::uint32_t now) {
         MessageTextBox& tb = e.m_textBox;
         tb.RevealStep(clicked);
         // A click ends the reveal even when PageComplete still says no. Without a click the wait
         // goes on until the text is complete.
         if (!tb.PageComplete() && !clicked) return;
         p.m_state = PAGE_STATE_COMPLETE;
         // The new page's auto wait starts afresh.
         if (AnyAuto(tb)) {
             e.CancelAutoWait(0);
             e.StartAutoWait(now, 0);
         }
         // A click that completed the text is used up; the frame goes on as complete.
         if (clicked) StepMessageComplete(e, 0, now);
     }},
    {PAGE_STATE_COMPLETE, [](Engine& e, SystemScreen&, std::uint32_t clicked,
                             std::uint32_t now) { StepMessageComplete(e, clicked, now); }},
    {PAGE_STATE_REBUILD,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         // The fallback for a page missing from kRebuilds. Leaving PAGE_STATE_REBUILD at once
         // keeps the rebuild from running again in each frame.
         p.m_state = PAGE_STATE_REBUILT;
         for (const RebuildRow& r : kRebuilds) {
             if (r.subCommand != p.m_subCommand) continue;
             if (r.build) r.build(e, p);
             // Written after the builder has run, so it replaces any state the builder left. A
             // save page goes to PAGE_STATE_SLOTS_IDLE; a backlog page, whose next is 0, goes to
             // its own m_idleState.
             p.m_state = r.next ? r.next : p.m_idleState;
             return;
         }
     }},
    {PAGE_STATE_SAVE,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         // Never over the system file.
         const std::uint32_t slot = e.m_saveLayout.m_selectedSlot;
         if (slot != SAVE_SLOT_SYSTEM) SaveData::SaveForPlayer(e, slot, 0);
         // The list is built again so that its captions, which come from the slot files, show the
         // new save.
         p.m_state = PAGE_STATE_REBUILD;
     }},
    {PAGE_STATE_QUICK_SAVE,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         SaveData::SaveForPlayer(e, SAVE_SLOT_QUICK, e.m_vars.m_sys[122]);
         // Whoever asks for a quick save, quick load or return load must first store the state to
         // come back to in m_quickSaveState. Otherwise the page ends in the PAGE_STATE_REBUILT
         // that Reset put there. The two loads use it only when the read fails.
         p.m_state = p.m_quickSaveState;
     }},
    {PAGE_STATE_LOAD,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         // The count handed on is the number of buttons in use before the load screen added its
         // own. On success ReadSlot writes no state, so whatever SaveData::Read leaves in the page
         // stands.
         ReadSlot(e, p, e.m_loadLayout.m_selectedSlot,
                  static_cast<std::int32_t>(e.m_pages[LOAD_PAGE].m_savedButtonCount), p.m_idleState);
     }},
    {PAGE_STATE_QUICK_LOAD,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         ReadSlot(e, p, SAVE_SLOT_QUICK, e.m_textBox.m_windowButtons, p.m_quickSaveState);
     }},
    {PAGE_STATE_RETURN_LOAD,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         ReadSlot(e, p, SAVE_SLOT_TEMP, e.m_textBox.m_windowButtons, p.m_quickSaveState);
     }},
    {PAGE_STATE_DELETE,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         const std::uint32_t slot = SelectedSlot(e, p);
         if (slot != SAVE_SLOT_SYSTEM) SaveData::Delete(e, slot);
         // Rebuilds even when nothing was deleted; for the slot lists this also leads back to the
         // idle state.
         p.m_state = PAGE_STATE_REBUILD;
     }},
    {PAGE_STATE_FADE_IN,
     [](Engine&, SystemScreen& p, std::uint32_t, std::uint32_t now) {
         if (FadesAtRest(p, now, false)) p.m_state = p.m_idleState;
     }},
    {PAGE_STATE_FADE_IN_SPRITES,
     [](Engine&, SystemScreen& p, std::uint32_t, std::uint32_t now) {
         if (FadesAtRest(p, now, true)) p.m_state = p.m_idleState;
     }},
    {PAGE_STATE_CONFIG_IDLE,
     [](Engine&, SystemScreen& p, std::uint32_t, std::uint32_t) { CancelOnRightClick(p); }},
    {PAGE_STATE_SLOTS_IDLE,
     [](Engine&, SystemScreen& p, std::uint32_t, std::uint32_t) {
         const int step = WheelStep();
         if (step == 0) {
             // The right click counts only in a frame without a wheel step; a turn of the wheel
             // takes precedence over it.
             CancelOnRightClick(p);
             return;
         }
         const std::int32_t count = p.PageCount();
         std::int32_t page = p.m_page + step;
         // The pages wrap round at both ends. With 5 pages, a step of +1 from page 4 gives 5 and
         // becomes 0; a step of -1 from page 0 gives -1 and becomes 4.
         if (page >= count) page = 0;
         if (page < 0) page = count - 1;
         p.m_page = page;
         p.m_state = PAGE_STATE_REBUILD;
     }},
    {PAGE_STATE_BACKLOG_IDLE,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         const int step = WheelStep();
         // The page is rebuilt only if ScrollBy reports success, so a refused step costs no
         // rebuild. The knob is brought up to date before its button is moved.
         if (step != 0 && e.m_backlog.ScrollBy(step)) {
             p.m_state = PAGE_STATE_REBUILD;
             e.m_backlog.UpdateScrollKnob();
             Backlog::MoveKnobButton(e);
         }
         // Unlike in the slot lists, this runs after a wheel step too, so a right click in the
         // same frame replaces the rebuild with the cancel state.
         CancelOnRightClick(p);
     }},
    // Past the newest record the screen closes.
    {PAGE_STATE_BACKLOG_RECORD,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         const int step = WheelStep();
         if (step != 0 && !BacklogScreen::ShowRecord(e, step)) p.m_state = PAGE_STATE_START_CLOSE;
         CancelOnRightClick(p);
     }},
    {PAGE_STATE_GALLERY, [](Engine& e, SystemScreen& p, std::uint32_t clicked,
                            std::uint32_t now) { GalleryScreen::StepView(e, p, clicked, now); }},
    {PAGE_STATE_CHARA_VIEW, [](Engine& e, SystemScreen&, std::uint32_t clicked,
                               std::uint32_t) { CharaViewScreen::StepView(e, clicked); }},
    {PAGE_STATE_ALBUM, [](Engine& e, SystemScreen& p, std::uint32_t clicked,
                          std::uint32_t) { AlbumScreen::StepPage(e, p, clicked); }},
    // Only a press on the menu's own buttons ends it. A mode-menu button that leaves the
    // menu in place (hide the window, auto, skip, the voice, a quick save) is no choice,
    // and the script must not go on past the menu without one.
    {PAGE_STATE_BUTTON_MENU,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         const ButtonList& list = e.m_buttonList;
         const auto clicked = static_cast<std::uint32_t>(list.m_clickedIndex);
         // The range is half open: with first 4 and end 7, buttons 4, 5 and 6 end the menu. The
         // signed index is tested for being non-negative because -1 cast to unsigned would be
         // 4294967295.
         if (list.m_handled && list.m_clickedIndex >= 0 && clicked >= p.m_firstRange.first &&
             clicked < p.m_firstRange.end)
             p.m_state = PAGE_STATE_CLOSE;
     }},
    {PAGE_STATE_START_CLOSE,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t now) {
         // A page that is not in kClosings starts no new fade and keeps its m_cancelState; it
         // moves on there once m_fade is at rest.
         p.m_state = PAGE_STATE_CLOSE_FADE;
         for (const ClosingRow& r : kClosings) {
             if (r.subCommand != p.m_subCommand) continue;
             p.StartClosingFade(e, r.withSprite1, r.sound, now);
             // Sprite 1 now has a fade of its own. The plain closing state would not update it,
             // and it would stay at full alpha until the page vanished.
             if (r.withSprite1) p.m_state = PAGE_STATE_CLOSE_FADE_SPRITES;
             return;
         }
     }},
    {PAGE_STATE_CLOSE_FADE,
     [](Engine&, SystemScreen& p, std::uint32_t, std::uint32_t now) {
         if (FadesAtRest(p, now, false)) p.m_state = p.m_cancelState;
     }},
    {PAGE_STATE_CLOSE_FADE_SPRITES,
     [](Engine&, SystemScreen& p, std::uint32_t, std::uint32_t now) {
         if (FadesAtRest(p, now, true)) p.m_state = p.m_cancelState;
     }},
    {PAGE_STATE_CLOSE,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         // m_resumeOnClose is read after Close. That works because Close marks the page free but
         // does not reset it; a Reset in Close would turn the flag to 1 for all pages.
         SystemScreen::Close(e, &p);
         if (p.m_resumeOnClose) e.m_script.m_resume = 1;
     }},
    {PAGE_STATE_QUIT, [](Engine& e, SystemScreen&, std::uint32_t, std::uint32_t) { e.m_running = 0; }},
    {PAGE_STATE_CLOSE_TO_TITLE,
     [](Engine& e, SystemScreen& p, std::uint32_t, std::uint32_t) {
         // Closing first gives back the page's pictures, buttons and sub-mode before the script
         // starts over.
         SystemScreen::Close(e, &p);
         ScriptInterpreter::RestartFromBeginning(e);
     }},
    {PAGE_STATE_TITLE, [](Engine& e, SystemScreen&, std::uint32_t,
                          std::uint32_t) { ScriptInterpreter::RestartFromBeginning(e); }},
};

}  // namespace

SystemScreen::SystemScreen() { Reset(); }

// Clears the page's own records only. No picture is released and the button list is not cut, so an
// open page must go through Close first, or the slot numbers and the button count needed for that
// are lost.
void SystemScreen::Reset() {
    std::memset(m_basePicture, 0, sizeof m_basePicture);
    std::memset(m_buttonPictures, 0, sizeof m_buttonPictures);
    std::memset(m_spriteUsed, 0, sizeof m_spriteUsed);
    std::memset(m_textUsed, 0, sizeof m_textUsed);
    m_firstRange = PageButtonRange{};
    m_secondRange = PageButtonRange{};
    m_savedButtonCount = 0;
    m_screenCounter = 0;
    m_screenWord = 0;
    m_screenValues[0] = m_screenValues[1] = 0;
    m_firstPictureSlot = m_buttonPictureSlot = m_firstTextSlot = 0;
    m_page = m_pageCount = 0;
    m_shown = 0;
    m_drawCallback = nullptr;
    m_missingButtonPictures = 0;
    m_resumeOnClose = 1;
    m_windowOnClose = 0;
    m_drawButtons = 1;
    m_state = PAGE_STATE_FREE;
    m_subCommand = 0xFFFF;
    // Close writes this and m_savedPageWord back to the engine. TakeOver replaces both with the
    // real values; a page closed with these defaults would set the engine's sub-mode to 0xFFFF and
    // its page word to 11.
    m_savedUiSubMode = 0xFFFF;
    m_savedPageWord = 11;
    m_idleState = PAGE_STATE_REBUILT;
    m_cancelState = PAGE_STATE_CLOSE;
    m_quickSaveState = PAGE_STATE_REBUILT;
    m_modeMenu.Clear();
    m_fade.Reset(1);
    for (GraphicObject& s : m_sprites) s.Reset(1);
}

// Releases a fixed run of image slots and one of text slots from the page's first numbers, filled
// or not. The runs of two open pages must therefore not overlap, and the first numbers must be set
// on opening, as Reset leaves them at 0.
std::uint32_t SystemScreen::ReleasePictures(Engine& e, SystemScreen* page) {
    if (!page) return 0;
    GraphicsSystem& g = e.m_graphics;
    for (std::uint32_t i = 0; i < kPagePictureSlots; ++i) {
        const std::uint32_t slot = page->m_firstPictureSlot + i;
        // A run that reaches past the end of the table is cut there, not an error.
        if (slot < IMAGE_SLOT_COUNT) g.m_imageSlots[slot].Release();
    }
    for (std::uint32_t i = 0; i < kPageTextSlots; ++i) {
        const std::uint32_t slot = page->m_firstTextSlot + i;
        if (slot < TEXT_SLOT_COUNT) g.m_textSlots[slot].Release();
    }
    return 1;
}

// Returns 0 without touching anything for null or a page already free, so a second call does no
// harm. The button list goes back to its length at opening: a page opened at 4 buttons that added
// 6 cuts it from 10 to 4.
std::uint32_t SystemScreen::Close(Engine& e, SystemScreen* page) {
    // 1.
    if (!page || page->m_state == PAGE_STATE_FREE) return 0;
    // 2.
    ReleasePictures(e, page);
    // 3.
    e.m_buttonList.CutBack(static_cast<std::int32_t>(page->m_savedButtonCount));
    // Has to be restored before step 6, which decides about the window by the mode that is now
    // current again.
    e.m_uiSubMode = page->m_savedUiSubMode;
    e.m_pageWord = page->m_savedPageWord;
    // 4.
    page->m_state = PAGE_STATE_FREE;
    page->m_modeMenu.m_shown = 0;
    e.m_buttonList.m_firstDispatchIndex = -1;
    // 5.
    MessageWindow::SetVisible(e, page->m_windowOnClose, 0);
    // 6. Back to the choices the window shows, back to another screen it stays away;
    //    either at once.
    std::int32_t atOnce = -1;
    // atOnce has three values: -1 leaves the window as step 5 set it, 1 shows it and 0 hides it.
    if (e.m_uiSubMode == UI_SUBMODE_CHOICE) atOnce = 1;
    if (e.m_uiSubMode == UI_SUBMODE_BUTTON_MENU || e.m_uiSubMode == UI_SUBMODE_EXTRA ||
        e.m_uiSubMode == UI_SUBMODE_RING)
        atOnce = 0;
    if (atOnce >= 0) {
        // Set to the opposite of what is asked for next, so SetVisible finds a change to make
        // whatever step 5 left behind. For atOnce 1 the flag becomes 0 and the window is then
        // shown.
        e.m_textBox.m_windowShown = atOnce ? 0 : 1;
        MessageWindow::SetVisible(e, static_cast<std::uint32_t>(atOnce), 1);
    }
    // 7.
    return 1;
}

// The choice page is not passed to Close: the second loop only marks it free, so its saved mode is
// not restored and its button count is not used here.
void SystemScreen::CloseAll(Engine& e) {
    for (int i = CHOICE_PAGE + 1; i < kSystemScreenPages; ++i)
        if (e.m_pages[i].m_state != PAGE_STATE_FREE) Close(e, &e.m_pages[i]);
    for (int i = CHOICE_PAGE; i < kSystemScreenPages; ++i) e.m_pages[i].m_state = PAGE_STATE_FREE;
}

std::uint32_t SystemScreen::Step(Engine& e, std::uint32_t clicked, std::uint32_t now) {
    for (const PageStateRow& row : kPageStates) {
        if (row.state != m_state) continue;
        if (row.step) row.step(e, *this, clicked, now);
        break;
    }
    return 1;
}

// Call it before the screen adds its first button. With 6 buttons in use, m_savedButtonCount and
// the start of the first range both become 6, the index of the next button added. The end of the
// range is left for the screen to set.
void SystemScreen::BeginOpen(const Engine& e, std::uint16_t subCommand, std::uint16_t idleState,
                             std::uint16_t cancelState) {
    // 1.
    Reset();
    // 2.
    m_subCommand = subCommand;
    m_idleState = idleState;
    m_cancelState = cancelState;
    // 4.
    m_savedButtonCount = static_cast<std::uint32_t>(e.m_buttonList.InUse());
    m_firstRange.first = m_savedButtonCount;
}

// Both sources cover the whole game picture. Since the clock starts only in TakeOver, time spent
// building the page in between does not eat into the fade. Sprite 1 must also be marked used, or
// TakeOver will not start it and it will not be drawn.
void SystemScreen::StartOpeningFade(const Engine& e, std::uint32_t withSprite1) {
    m_fade.SetSourceRect(0, 0, e.m_gameSize.width, e.m_gameSize.height);
    FadeTo(m_fade, 0.0f, 1.0f);
    if (!withSprite1) return;
    m_sprites[1].SetSourceRect(0, 0, e.m_gameSize.width, e.m_gameSize.height);
    FadeTo(m_sprites[1], 0.0f, 1.0f);
}

// Keeps the engine's current mode and page word before overwriting them. A second call on the same
// open page would keep the page's own values, and Close would then restore those.
void SystemScreen::TakeOver(Engine& e, std::uint16_t pageNumber, std::uint16_t uiSubMode, const char* sound) {
    // 9.
    m_savedUiSubMode = e.m_uiSubMode;
    m_savedPageWord = e.m_pageWord;
    e.m_uiSubMode = uiSubMode;
    e.m_pageWord = pageNumber;
    // 10.
    MessageWindow::HideAll(e);
    e.CancelAutoWait(1);
    // 11.
    PlayOnSystemChannel(e, sound);
    // 12.
    m_fade.SetTimeBase(e.m_frameTime);
    // Only sprites already marked used get their time base, so the marks have to be set before
    // TakeOver.
    for (int k = 0; k < kPageSprites; ++k)
        if (m_spriteUsed[k]) m_sprites[k].SetTimeBase(e.m_frameTime);
}

// m_cancelState changes its meaning here: until now it was the target of a right click, from now
// on it is the state after the fade. Were it still PAGE_STATE_START_CLOSE, the fade would begin
// again each time it ended.
void SystemScreen::StartClosingFade(Engine& e, std::uint32_t withSprite1, const char* sound,
                                    std::uint32_t now) {
    // 1.
    m_cancelState = PAGE_STATE_CLOSE;
    // 2.
    m_fade.Reset(0);
    FadeTo(m_fade, 1.0f, 0.0f);
    if (withSprite1) {
        m_sprites[1].Reset(0);
        FadeTo(m_sprites[1], 1.0f, 0.0f);
    }
    // 3.
    PlayOnSystemChannel(e, sound);
    // 4.
    m_fade.SetTimeBase(now);
    // The same time base and length as m_fade, so both fades end together.
    if (withSprite1) m_sprites[1].SetTimeBase(now);
}

// Pages are drawn in index order, so a later page covers an earlier one. Motion is not advanced
// here; the pictures use the values that the last Update left in m_current.
std::uint32_t Engine::DrawSystemScreens() {
    // Nothing of the pages while a screen transition runs.
    if (m_transition.InProgress()) return 1;
    for (int i = CHOICE_PAGE; i < kSystemScreenPages; ++i) {
        SystemScreen& p = m_pages[i];
        // A page can be open and still not drawn: m_shown hides it here, while Step goes on
        // working through its states.
        if (p.m_state == PAGE_STATE_FREE || p.m_shown == 0) continue;
        // The base picture and the texts share this element and so fade as one; the sprites are
        // drawn with their own.
        const GraphicElement& fade = p.m_fade.m_current;
        // Sprite k takes the picture at this slot plus k: with 40, sprite 5 shows slot 45. Sprites
        // 0 to 4 lie under the second button range and the texts, those from 5 on lie above them.
        const int sprites = static_cast<int>(p.m_buttonPictureSlot);
        // 1.
        DrawImageWithElement(*this, static_cast<int>(p.m_firstPictureSlot), fade, 0);
        // 2.
        if (p.m_drawCallback) p.m_drawCallback(*this, 0);
        // 3.
        if (p.m_drawButtons)
            DrawButtonRange(*this, static_cast<std::int32_t>(p.m_firstRange.first),
                            static_cast<std::int32_t>(p.m_firstRange.end));
        // 4.
        for (int k = 0; k < 5; ++k)
            if (p.m_spriteUsed[k]) DrawImageWithElement(*this, sprites + k, p.m_sprites[k].m_current, 0);
        // 5.
        if (p.m_drawCallback) p.m_drawCallback(*this, 1);
        // 6.
        // An empty range is none; a range that starts at the list's first button is drawn too.
        if (p.m_drawButtons && p.m_secondRange.end > p.m_secondRange.first)
            DrawButtonRange(*this, static_cast<std::int32_t>(p.m_secondRange.first),
                            static_cast<std::int32_t>(p.m_secondRange.end));
        // 7.
        for (int k = 0; k < kPageTextSlots; ++k)
            if (p.m_textUsed[k]) DrawTextWithElement(*this, static_cast<int>(p.m_firstTextSlot) + k, fade);
        // 8.
        for (int k = 5; k < kPageSprites; ++k)
            if (p.m_spriteUsed[k]) DrawImageWithElement(*this, sprites + k, p.m_sprites[k].m_current, 0);
        // 9.
        const ModeMenu& m = p.m_modeMenu;
        // Drawn last of its page, so the menu lies over the page's own sprites and texts. Both
        // flags must be set for it to appear.
        if (m.m_shown && m.m_visible) {
            DrawImageWithElement(*this, static_cast<int>(m.m_pictureSlot), m.DrawElement(), 0);
            DrawButtonRange(*this, static_cast<std::int32_t>(m.m_buttonFirst),
                            static_cast<std::int32_t>(m.m_buttonEnd));
        }
    }
    return 1;
}
