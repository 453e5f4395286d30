/*
 * Turns the mouse state of one pass into at most one clicked or dragged button, then runs the
 * action that kUiCommands holds for that button's code. DispatchUiCommand first asks whether input
 * is blocked and which button is the first live one, then scans the list, plays a sound, settles
 * the radio group and hands the action a UiClick with the index, radio place and slider value.
 * Many actions do no work themselves: they set a SystemScreen's m_state, directly or through
 * GuardedState when a question may come first. Settings go into the m_sys bytes, some of which the
 * same actions read back to decide whether to ask. All state lives in the Engine and the global
 * input, so the order of writes inside an action matters.
 */
#include "scenario/scene/ui_command_dispatcher.h"

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/audio/sound_channel.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/button_list.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/script_interpreter.h"
#include "screens/album_screen.h"
#include "screens/backlog_screen.h"
#include "screens/chara_view.h"
#include "screens/config_screen.h"
#include "screens/gallery_screen.h"
#include "screens/ring_select.h"
#include "screens/save_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

using UiAction = void (*)(Engine& e, const Button& b, const UiClick& click);

// One row of kUiCommands. The dispatcher stops at the first row whose code matches, so a second
// row with the same code would never run.
struct UiCommand {
    std::uint32_t code;
    UiAction action;  // null: the code's screen has not joined yet; the click is still taken
};

// The dispatcher clamps sliderValue to 0..1, so the result is 0 to 100. The cast drops the
// fraction: 0.755 gives 75, not 76.
std::int32_t SliderPercent(const UiClick& click) {
    return static_cast<std::int32_t>(click.sliderValue * 100.0f);
}

// A setting's group picks its entry by the low byte (a character, a channel, a byte of
// $sys); the sound families by the low four bits.
int Group(const Button& b) { return b.m_group & 0xFF; }
// For a group of 0x512, Group gives 0x12 (18) while this gives 2, so the two are not
// interchangeable. The result can be as high as 15, and callers check it against their own table.
int LowFour(const Button& b) { return b.m_group & 0xF; }

// A radio setting stores the pressed member's place; a button that is no radio member
// (-1) changes nothing, and no byte past $sys is written.
bool StoreSys(Engine& e, int index, std::int32_t r) {
    // The sign test must come before the cast below, which would turn -1 into 255 and store it as
    // a real choice. The result tells the caller whether to go on and apply the setting.
    if (r < 0 || index < 0 || index >= static_cast<int>(sizeof e.m_vars.m_sys)) return false;
    e.m_vars.m_sys[index] = static_cast<std::uint8_t>(r);
    return true;
}

// The index is a template argument because a table row holds a plain function pointer, which has
// no room for data of its own. It fits settings that need no further step once the byte is stored.
template <int Index>
void StoreSysRow(Engine& e, const Button&, const UiClick& c) {
    StoreSys(e, Index, c.radioIndex);
}

// One row serves a run of neighbouring bytes: with Base 110 and a group ending in 0x03 the byte is
// 113. Group can reach 255, so the sum may pass the end of m_sys; StoreSys then refuses it.
template <int Base>
void StoreSysByGroupRow(Engine& e, const Button& b, const UiClick& c) {
    StoreSys(e, Base + Group(b), c.radioIndex);
}

// A number past the last page gives null, so callers test the pointer or pass it to GuardedState,
// which does.
SystemScreen* PageOf(Engine& e, std::uint32_t number) {
    return number < kSystemScreenPages ? &e.m_pages[number] : nullptr;
}

// The owning page comes from the button's tag, the active page from the engine's page word. They
// differ when a button of one page is pressed while another holds the page word.
SystemScreen* OwningPage(Engine& e, const Button& b) { return PageOf(e, b.m_tag); }
SystemScreen* ActivePage(Engine& e) { return PageOf(e, e.m_pageWord); }

// The page a quick save, quick load or return acts on: the choices while they hold the
// page word, else the button's own (the message page). Its quick-save state keeps the
// state the owning page had, to go back to.
SystemScreen* KeepStateForQuickAction(Engine& e, const Button& b) {
    SystemScreen* owner = OwningPage(e, b);
    SystemScreen* page = e.m_pageWord == CHOICE_PAGE ? &e.m_pages[CHOICE_PAGE] : owner;
    // The owner's state has to be copied before the caller sets the new one, because page and
    // owner are often the same object. With no valid owner the choices page is still returned, but
    // its kept state stays as it was.
    if (page && owner) page->m_quickSaveState = owner->m_state;
    return page;
}

// Goes into actionState at once, or after a yes when ask is set. A question that cannot
// be asked (its pictures missing) leaves the page as it was, so nothing runs unasked.
void GuardedState(Engine& e, SystemScreen* page, std::uint32_t ask, int type, std::uint16_t actionState) {
    // Lets callers pass the result of a page lookup straight in; a button with an invalid tag then
    // does nothing.
    if (!page) return;
    if (ask)
        e.m_confirmBox.AskBefore(e, type, actionState, page);
    else
        page->m_state = actionState;
}

// A screen opened over another than the message window leaves the older buttons inert
// while it is open; one that cannot open leaves them live.
void OpenScreen(Engine& e, std::uint32_t (*open)(Engine&, std::uint32_t)) {
    ButtonList& list = e.m_buttonList;
    const std::int32_t before = list.m_firstDispatchIndex;
    // m_count is read before open runs, so buttons appended by the new screen start at or after
    // the bound. With 12 buttons the bound becomes 12, and FirstLiveButton then starts at the
    // 13th.
    if (e.m_uiSubMode != UI_SUBMODE_MESSAGE) list.m_firstDispatchIndex = list.m_count;
    if (!open(e, 0)) list.m_firstDispatchIndex = before;
}

// Field 0 of the button text.
void FirstField(const Button& b, char* out, std::size_t size) {
    // Emptied first, so a button without that field yields an empty string and not leftover stack
    // bytes. The size must be at least 1.
    out[0] = 0;
    GetField(b.m_text, 0, ',', out, size);
}

void JumpAndResume(Engine& e, const char* label) {
    e.m_script.JumpToLabel(label);
    e.m_script.m_resume = 1;
}

// Calls another script as a subroutine; 1 when it runs now. A name no archive holds
// does nothing, a script that fails to load returns to the caller.
std::uint32_t CallScript(Engine& e, const char* name) {
    // Both tests come before PushFrame, so a name that cannot be called leaves the call stack
    // untouched.
    if (name[0] == 0 || !ScriptInterpreter::ScriptExists(e, name)) return 0;
    // The frame is pushed before the load replaces the running script, so there is a caller to go
    // back to. On a failed load, Return takes the same frame off again and keeps the stack
    // balanced.
    e.m_script.PushFrame();
    if (!ScriptInterpreter::LoadScript(e, name)) {
        ScriptInterpreter::Return(e);
        return 0;
    }
    // m_resume is left to the caller, which sets it after its own follow-up steps.
    return 1;
}

// Slot buttons: in delete mode an existing file goes after the question; otherwise the
// save screen writes (asking over a file when ask is set) and the load screen reads
// only a file that is there.
void SlotButton(Engine& e, const Button& b, const SlotLayout& layout, bool saving) {
    // Callers run SelectSlot first, since the file test and the later page state both depend on
    // the slot selected in the layout.
    SystemScreen* page = OwningPage(e, b);
    const std::uint32_t exists = SaveData::SlotExists(e, layout.m_selectedSlot);
    // Delete mode returns even when the slot is empty, so such a click never falls through to a
    // save or load.
    if (layout.m_deleteMode) {
        if (exists) GuardedState(e, page, 1, CONFIRM_DELETE, PAGE_STATE_DELETE);
        return;
    }
    // Bytes 120, 121 and 123 are the ask switches, written by the 0x700701 row as 120 plus the
    // group. Byte 120 counts only when the slot holds a file: an empty slot is saved to without a
    // question.
    const std::uint8_t* sys = e.m_vars.m_sys;
    if (saving)
        GuardedState(e, page, exists && sys[120], CONFIRM_OVERWRITE, PAGE_STATE_SAVE);
    else if (exists)
        GuardedState(e, page, sys[121], CONFIRM_LOAD, PAGE_STATE_LOAD);
}

// The window colour's knobs to the stored colour; a knob index from the settings that
// lies past the list moves nothing.
void PlaceWindowColourKnobs(Engine& e) {
    ButtonList& list = e.m_buttonList;
    const std::uint8_t* sys = e.m_vars.m_sys;
    // Byte 54 holds the list index of the first knob; the four knobs follow one another in the
    // order of colour bytes 50 to 53.
    for (int i = 0; i < 4; ++i) {
        const int index = sys[54] + i;
        // The indexes only rise, so once one is past the list the rest are too.
        if (index >= list.InUse()) break;
        Button& knob = list.m_buttons[index];
        // The stored index may point at some other button once the list has changed; only sliders
        // are moved.
        if (knob.m_kind != SW_SLIDE) continue;
        // Undoes the scaling of the window colour slider. A stored 51 gives 0.2, so a knob with a
        // range of x 100 to 300 goes to 140; an axis whose minimum equals its maximum stays put.
        const float f = static_cast<float>(sys[50 + i]) / 255.0f;
        const DragRange& r = knob.m_dragRange;
        knob.m_image.SetPosition(static_cast<float>(r.minX) + f * static_cast<float>(r.maxX - r.minX),
                                 static_cast<float>(r.minY) + f * static_cast<float>(r.maxY - r.minY), 0);
    }
}

// The character viewer's buttons; the viewer reads the code and the group itself.
void CharaViewButton(Engine& e, const Button& b, const UiClick&) {
    CharaViewScreen::HandleButton(e, b.m_id, b.m_group);
}

// Searched from the top for each click, so the order of rows is only for reading. The actions are
// lambdas without captures, as they must convert to plain function pointers.
const UiCommand kUiCommands[] = {
    // The message window, its bar, the mode menus and the page buttons.
    {UI_CODE_SKIP, [](Engine& e, const Button&, const UiClick&) { MessageWindow::SetSkipMode(e, 1); }},
    {UI_CODE_AUTO, [](Engine& e, const Button&, const UiClick&) { MessageWindow::ToggleAutoMode(e); }},
    {UI_CODE_JUMP, [](Engine&, const Button&, const UiClick&) { DebugPrintf("_BCW_JUMP\n"); }},
    {UI_CODE_RETURN,
     [](Engine& e, const Button& b, const UiClick&) {
         // Tested before KeepStateForQuickAction, so a click without a temp file does not
         // overwrite the kept state. Unlike quick load, this question does not depend on a
         // setting.
         if (!SaveData::SlotExists(e, SAVE_SLOT_TEMP)) return;
         GuardedState(e, KeepStateForQuickAction(e, b), 1, CONFIRM_LOAD, PAGE_STATE_RETURN_LOAD);
     }},
    {UI_CODE_VOICE,
     [](Engine& e, const Button&, const UiClick&) {
         const char* voice = e.m_textBox.m_page.m_voice;
         if (voice[0] != 0) e.PlayVoice(voice, 0, 0);
     }},
    {UI_CODE_QUICK_SAVE,
     [](Engine& e, const Button& b, const UiClick&) {
         SystemScreen* page = KeepStateForQuickAction(e, b);
         if (!page) return;
         // The saved notice follows the write, so a save that fails never shows it.
         page->m_state = PAGE_STATE_QUICK_SAVE;
     }},
    {UI_CODE_QUICK_LOAD,
     [](Engine& e, const Button& b, const UiClick&) {
         if (!SaveData::SlotExists(e, SAVE_SLOT_QUICK)) return;
         GuardedState(e, KeepStateForQuickAction(e, b), e.m_vars.m_sys[123], CONFIRM_LOAD,
                      PAGE_STATE_QUICK_LOAD);
     }},
    {UI_CODE_CLOSE, [](Engine& e, const Button&, const UiClick&) { MessageWindow::SetVisible(e, 0, 0); }},
    {UI_CODE_CAMERA, [](Engine& e, const Button&, const UiClick&) { AlbumScreen::TakePhoto(e); }},
    {UI_CODE_SCENE_BACK,
     [](Engine& e, const Button&, const UiClick&) {
         // The marker is cleared by the name of the running script, so this must come before
         // Return, which makes the caller's script the current one.
         e.m_gallery.ClearMarker(e.m_script.m_position.scriptName);
         ScriptInterpreter::Return(e);
         e.m_script.m_resume = 1;
     }},
    {UI_CODE_PAGE,
     [](Engine& e, const Button& b, const UiClick& c) {
         SystemScreen* page = OwningPage(e, b);
         // The radio place serves as the page number. Pressing the page already shown is ignored
         // and saves a rebuild.
         if (!page || c.radioIndex < 0 || page->m_page == c.radioIndex) return;
         page->m_page = c.radioIndex;
         page->m_state = PAGE_STATE_REBUILD;
     }},
    {UI_CODE_GAME,
     [](Engine& e, const Button& b, const UiClick&) {
         if (SystemScreen* page = OwningPage(e, b)) page->m_state = PAGE_STATE_CLOSE;
     }},
    {UI_CODE_TITLE,
     [](Engine& e, const Button&, const UiClick&) { e.m_confirmBox.Open(e, CONFIRM_TITLE, PAGE_STATE_TITLE, 1); }},
    {UI_CODE_END,
     [](Engine& e, const Button&, const UiClick&) { e.m_confirmBox.Open(e, CONFIRM_QUIT, PAGE_STATE_QUIT, 1); }},
    {UI_CODE_SAVE, [](Engine& e, const Button&, const UiClick&) { OpenScreen(e, SaveScreen::Open); }},
    {UI_CODE_LOAD, [](Engine& e, const Button&, const UiClick&) { OpenScreen(e, LoadScreen::Open); }},
    {UI_CODE_BACKLOG, [](Engine& e, const Button&, const UiClick&) { OpenScreen(e, BacklogScreen::Open); }},
    {UI_CODE_SYSTEM, [](Engine& e, const Button&, const UiClick&) { OpenScreen(e, ConfigScreen::Open); }},
    {UI_CODE_MENU, [](Engine&, const Button&, const UiClick&) { DebugPrintf("_BCW_MENU\n"); }},

    // Menus, the backlog and the slot lists.
    {UI_CODE_MENU_ITEM,
     [](Engine& e, const Button& b, const UiClick&) {
         // The tag tells which kind of menu the item sits in and so what must be done before the
         // jump. An item with some other tag just jumps.
         if (b.m_tag == CHOICE_PAGE) {
             SaveData::TempSave(e, 0);
         } else if (b.m_tag == BUTTON_MENU_PAGE) {
             // The map entry is cleared and the page set to close before TempSave, so the save is
             // made with both changes in place. The group is used as an index and is checked
             // against the map's size first.
             if (b.m_group < sizeof e.m_vars.m_map) e.m_vars.m_map[b.m_group] = 0;
             if (SystemScreen* page = ActivePage(e)) page->m_state = PAGE_STATE_CLOSE;
             SaveData::TempSave(e, 0);
         } else if (b.m_tag == EXTRA_PAGE) {
             if (SystemScreen* page = ActivePage(e)) page->m_state = PAGE_STATE_CLOSE;
         }
         char label[kButtonTextSize];
         FirstField(b, label, sizeof label);
         JumpAndResume(e, label);
     }},
    {0x100101, [](Engine&, const Button&, const UiClick&) { DebugPrintf("_BCW_LABEL_JUMP02\n"); }},
    {0x100102, [](Engine&, const Button&, const UiClick&) { DebugPrintf("_BCW_LABEL_JUMP03\n"); }},
    {UI_CODE_BACKLOG_SCROLL,
     [](Engine& e, const Button& b, const UiClick&) {
         // The low 16 bits of the group are a signed step: 1 moves one way and 0xFFFF, read as -1,
         // the other. At the end of the log nothing scrolls and the page is not rebuilt.
         if (!e.m_backlog.ScrollBy(static_cast<std::int16_t>(b.m_group))) return;
         if (SystemScreen* page = OwningPage(e, b)) page->m_state = PAGE_STATE_REBUILD;
         // The knob's position is worked out first, then the button is moved to it.
         e.m_backlog.UpdateScrollKnob();
         Backlog::MoveKnobButton(e);
     }},
    {UI_CODE_BACKLOG_BAR,
     [](Engine& e, const Button& b, const UiClick& c) {
         // sliderValue is set only for a drag, so a plain click is ignored. Here the position
         // comes from the knob itself, so nothing moves it in return.
         if (!c.dragged || !e.m_backlog.ScrollToFraction(c.sliderValue)) return;
         if (SystemScreen* page = OwningPage(e, b)) page->m_state = PAGE_STATE_REBUILD;
     }},
    {UI_CODE_BACKLOG_VOICE,
     [](Engine& e, const Button& b, const UiClick&) {
         if (b.m_text[0] != 0) e.PlayVoice(b.m_text, 0, 0);
     }},
    {UI_CODE_SAVE_SLOT,
     [](Engine& e, const Button& b, const UiClick&) {
         SaveScreen::SelectSlot(e, b.m_group);
         SlotButton(e, b, e.m_saveLayout, true);
     }},
    {UI_CODE_SAVE_DELETE,
     [](Engine& e, const Button& b, const UiClick&) { e.m_saveLayout.m_deleteMode = b.m_checked; }},
    {UI_CODE_LOAD_SLOT,
     [](Engine& e, const Button& b, const UiClick&) {
         LoadScreen::SelectSlot(e, b.m_group);
         SlotButton(e, b, e.m_loadLayout, false);
     }},
    {UI_CODE_LOAD_DELETE,
     [](Engine& e, const Button& b, const UiClick&) { e.m_loadLayout.m_deleteMode = b.m_checked; }},

    // Settings.
    {UI_CODE_SCREEN,
     [](Engine& e, const Button&, const UiClick& c) {
         // -1 must be caught before the cast, which would make it a huge mode number.
         if (c.radioIndex < 0) return;
         const auto r = static_cast<std::uint32_t>(c.radioIndex);
         e.CreateMainWindow(r, 0, 0);
         StoreSys(e, 0, c.radioIndex);
         // The size radios can be pressed only in mode 0; the other modes disable them.
         e.m_buttonList.SetRadioEnabled(UI_CODE_SCREEN_SIZE, r == 0 ? 1 : 0);
     }},
    {0x700002, StoreSysRow<10>},
    {0x700003, StoreSysRow<11>},
    {0x700004, StoreSysRow<12>},
    {0x700005, StoreSysRow<13>},
    {UI_CODE_SCREEN_SIZE,
     [](Engine& e, const Button&, const UiClick& c) {
         if (c.radioIndex < 0) return;
         const auto r = static_cast<std::uint32_t>(c.radioIndex);
         // The size radios form one run: the normal sizes first, then those of mode 1, which count
         // from 0 again. With 5 normal sizes, place 6 becomes size 1 of mode 1.
         if (r < e.m_normalSizeCount)
             e.ChangeScreenMode(0, r);
         else
             e.ChangeScreenMode(1, r - e.m_normalSizeCount);
     }},
    {0x700021,
     [](Engine& e, const Button&, const UiClick& c) {
         // The new value must be stored before the images are loaded again. A button outside the
         // radio group stores nothing, and the costly reload is skipped.
         if (!StoreSys(e, 14, c.radioIndex)) return;
         SceneLayer::ReloadCharacterImages(e, 0);
         // Loaded again even when its name is unchanged: the clothes are.
         char face[kPageFaceSize];
         // Copied out so that the name passed to SetFaceImage never shares memory with the page's
         // own field.
         CopyCharsBounded(face, sizeof face, e.m_textBox.m_page.m_face);
         MessageWindow::SetFaceImage(e, face, sizeof face, "", LOOKUP_TRY);
     }},
    {0x7000ff, StoreSysRow<7>},
    {0x700101, StoreSysRow<60>},
    {0x700102, StoreSysRow<61>},
    {0x700201,
     [](Engine& e, const Button&, const UiClick& c) {
         if (StoreSys(e, 20, c.radioIndex)) e.m_textBox.SetTextSpeed(c.radioIndex);
     }},
    {0x700202,
     [](Engine& e, const Button&, const UiClick& c) {
         if (StoreSys(e, 29, c.radioIndex)) MessageWindow::RedrawText(e, 1);
     }},
    {0x700211, [](Engine& e, const Button&, const UiClick&) { MessageWindow::RecreateFont(e); }},
    {0x700221,
     [](Engine& e, const Button&, const UiClick& c) {
         if (!StoreSys(e, 28, c.radioIndex)) return;
         MessageWindow::RedrawText(e, 1);
         MessageWindow::CoverVulgarWords(e);
     }},
    {UI_CODE_WINDOW_STAT,
     [](Engine& e, const Button& b, const UiClick& c) {
         // The group limit keeps the write within bytes 50 to 53. The fraction is cut off: a
         // slider at 0.5 gives 127.5 and is stored as 127.
         if (c.dragged && Group(b) < 4)
             e.m_vars.m_sys[50 + Group(b)] = static_cast<std::uint8_t>(c.sliderValue * 255.0f);
     }},
    {UI_CODE_WINDOW_STAT_DEFAULT,
     [](Engine& e, const Button&, const UiClick&) {
         std::uint32_t colour = 0x11223344;
         // Set again on failure, so the default holds even if the failed read has written to the
         // variable.
         if (!e.m_system.GetHex("SYSTEM", "SYS_DEF_WINDOW_STAT", &colour)) colour = 0x11223344;
         // The highest byte goes first: 0x11223344 puts 0x11 in byte 50 and 0x44 in byte 53.
         for (int i = 0; i < 4; ++i) e.m_vars.m_sys[50 + i] = static_cast<std::uint8_t>(colour >> (24 - 8 * i));
         PlaceWindowColourKnobs(e);
     }},
    {0x700233, StoreSysRow<55>},
    {0x700301,
     [](Engine& e, const Button&, const UiClick& c) {
         if (StoreSys(e, 30, c.radioIndex)) e.m_textBox.SetAutoSpeed(c.radioIndex);
     }},
    {0x700302, StoreSysRow<33>},
    {0x700401, StoreSysRow<40>},
    {0x700402, StoreSysRow<41>},
    {0x700403, StoreSysRow<42>},
    {0x700404, StoreSysRow<43>},
    {0x700405, StoreSysRow<44>},
    {0x7004a1, StoreSysRow<70>},
    {UI_CODE_SOUND,
     [](Engine& e, const Button& b, const UiClick& c) {
         if (c.radioIndex >= 0) e.SetSoundGroupOn(Group(b), c.radioIndex != 0 ? 1 : 0);
     }},
    {UI_CODE_SOUND_VOLUME,
     [](Engine& e, const Button& b, const UiClick& c) {
         if (c.dragged) e.SetSoundGroupVolume(Group(b), SliderPercent(c));
     }},
    {UI_CODE_SOUND_HSE,
     [](Engine& e, const Button& b, const UiClick& c) {
         // The place is passed on unchanged, not reduced to 0 or 1 as for the sound groups, so a
         // category's radio may have more than two members.
         if (c.radioIndex >= 0) e.SetSeCategoryOn(Group(b), static_cast<std::uint32_t>(c.radioIndex));
     }},
    {UI_CODE_SOUND_CHECK,
     [](Engine& e, const Button& b, const UiClick&) {
         static const char* const kChecks[3] = {"sse_990", "sse_991", "sse_992"};
         // The low four bits can give up to 15, but only 0 to 2 have a test sound; the others stay
         // silent.
         const int g = LowFour(b);
         if (g < 3) e.PlayVoice(kChecks[g], 1, 0);
     }},
    {0x700506, StoreSysRow<164>},
    {UI_CODE_VP_SOUND_DOWN,
     [](Engine& e, const Button& b, const UiClick& c) {
         const int g = LowFour(b);
         if (c.radioIndex >= 0 && g < kVolumeSlots) e.m_volumeSlots[g].SetActive(c.radioIndex != 0 ? 1 : 0);
     }},
    {UI_CODE_VP_SOUND_DOWN_VOLUME,
     [](Engine& e, const Button& b, const UiClick& c) {
         const int g = LowFour(b);
         if (c.dragged && g < kVolumeSlots) e.m_volumeSlots[g].SetVolumePercent(SliderPercent(c));
     }},
    {0x700601, StoreSysByGroupRow<110>},
    {0x700701, StoreSysByGroupRow<120>},
    {UI_CODE_CHARA_VOICE,
     [](Engine& e, const Button& b, const UiClick& c) {
         CharaParamTable& t = e.m_charaParams;
         const int ch = Group(b);
         // The low byte may name a character without an entry, so this test guards the reads and
         // writes below. The group's third hex digit then picks the manner: 0x503 flips the voice
         // of character 3, 0x603 sets it from the radio place, and other digits change nothing.
         if (!t.HasEntry(ch)) return;
         if ((b.m_group & 0xF00) == 0x500)
             t.SetVoiceOn(ch, t.GetByIndex(ch, nullptr) ? 0 : 1);
         else if ((b.m_group & 0xF00) == 0x600 && c.radioIndex >= 0)
             t.SetVoiceOn(ch, c.radioIndex != 0 ? 1 : 0);
     }},
    {UI_CODE_CHARA_VOLUME,
     [](Engine& e, const Button& b, const UiClick& c) {
         CharaParamTable& t = e.m_charaParams;
         const int ch = Group(b);
         if (!c.dragged || !t.SetPercent(ch, SliderPercent(c))) return;
         // The new volume is applied at once only if the voice channel is enabled and its sound
         // belongs to this character; another character's line keeps its volume.
         if (e.m_channels[SOUND_CH_VOICE].enable && t.GetIndexByName(e.m_channels[SOUND_CH_VOICE].name) == ch)
             e.ApplyVoiceVolume();
     }},
    {0x920005, StoreSysRow<71>},
    {0x10000001, StoreSysRow<200>},
    {0x10000100, nullptr},  // S_MG_STR01: no action

    // The extras; each row's screen fills it when it joins.
    {UI_CODE_GALLERY_CG, [](Engine& e, const Button&, const UiClick&) { e.m_gallery.m_viewState = GALLERY_VIEW_OPEN; }},
    {UI_CODE_GALLERY_SCENE,
     [](Engine& e, const Button& b, const UiClick&) {
         char name[kButtonTextSize];
         // Only group 0x310 carries further fields after the script name; for the others the whole
         // text is the name.
         if (b.m_group == 0x310)
             FirstField(b, name, sizeof name);
         else
             CopyCharsBounded(name, sizeof name, b.m_text);
         // The page closes and the marker is set only once the script is running, so a missing
         // script leaves the gallery open. The marker is taken off again by the scene-back action.
         if (!CallScript(e, name)) return;
         if (SystemScreen* page = OwningPage(e, b)) page->m_state = PAGE_STATE_CLOSE;
         e.m_script.m_resume = 1;
         e.m_gallery.SetMarker(name);
     }},
    {UI_CODE_GALLERY_MUSIC,
     [](Engine& e, const Button& b, const UiClick& c) {
         e.PlayBgm(b.m_text, 0, 100);
         // Kept so that the stop button can find and release the button that started the music.
         e.m_gallery.m_musicButton = c.index;
     }},
    {UI_CODE_GALLERY_MUSIC_STOP,
     [](Engine& e, const Button&, const UiClick&) {
         e.StopBgm();
         ButtonList& list = e.m_buttonList;
         const std::int32_t playing = e.m_gallery.m_musicButton;
         // The index was stored by an earlier click and the list may be shorter now, so it is
         // checked again before use.
         if (playing < 0 || playing >= list.InUse()) return;
         Button& b = list.m_buttons[playing];
         b.m_checked = 0;
         b.m_state = BUTTON_NORMAL;
         // Unlike the state, so the picture follows.
         b.m_appliedState = BUTTON_PRESSED;
         b.ApplyState();
     }},
    {UI_CODE_CV_BACKGROUND, CharaViewButton},
    {UI_CODE_CV_CHARACTER, CharaViewButton},
    {UI_CODE_CV_HIDE, CharaViewButton},
    {UI_CODE_CV_END, CharaViewButton},
    {UI_CODE_CV_MOVE_X, CharaViewButton},
    {UI_CODE_CV_MOVE_Y, CharaViewButton},
    {UI_CODE_CV_SCALE, CharaViewButton},
    {UI_CODE_CV_INIT, CharaViewButton},
    {UI_CODE_CV_COSTUME, CharaViewButton},
    {UI_CODE_CV_POSE, CharaViewButton},
    {UI_CODE_CV_UP, CharaViewButton},
    {UI_CODE_CV_EXPRESSION, CharaViewButton},
    {UI_CODE_ALBUM_RETURN,
     [](Engine& e, const Button&, const UiClick&) {
         // Takes the extras page whatever the button's tag says, and goes back to the state that
         // page keeps for cancelling.
         SystemScreen& page = e.m_pages[EXTRA_PAGE];
         page.m_state = page.m_cancelState;
     }},
    {UI_CODE_ALBUM_NEXT, [](Engine& e, const Button&, const UiClick&) { AlbumScreen::StepPhoto(e, 1); }},
    {UI_CODE_ALBUM_PREV, [](Engine& e, const Button&, const UiClick&) { AlbumScreen::StepPhoto(e, -1); }},
    {UI_CODE_RING_ITEM,
     [](Engine& e, const Button& b, const UiClick&) {
         SystemScreen::Close(e, &e.m_pages[RING_PAGE]);
         char label[kButtonTextSize];
         FirstField(b, label, sizeof label);
         JumpAndResume(e, label);
     }},
    {UI_CODE_RING_SCRIPT,
     [](Engine& e, const Button& b, const UiClick&) {
         // The ring is closed only after the call has succeeded; a script that is missing or fails
         // to load leaves it open.
         if (!CallScript(e, b.m_text)) return;
         SystemScreen::Close(e, &e.m_pages[RING_PAGE]);
         e.m_script.m_resume = 1;
     }},
    {UI_CODE_RING_TURN_BACK, [](Engine& e, const Button&, const UiClick&) { RingSelect::RotateBack(e); }},
    {UI_CODE_RING_TURN_FORWARD,
     [](Engine& e, const Button&, const UiClick&) { RingSelect::RotateForward(e); }},
    {UI_CODE_RING_ENTER,
     [](Engine& e, const Button& b, const UiClick&) { RingSelect::EnterLevel(e, b.m_text); }},
    {UI_CODE_RING_LEAVE, [](Engine& e, const Button&, const UiClick&) { RingSelect::LeaveLevel(e); }},
};

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Only while the viewer is open: a hidden flag left behind never blocks another screen.
bool CharaViewHidden(const Engine& e) {
    return e.m_charaView.m_hidden && e.m_pages[EXTRA_PAGE].m_state == PAGE_STATE_CHARA_VIEW;
}

// Any one of these conditions stops the whole pass, including drags and hover sounds.
bool Blocked(const Engine& e) {
    const MessageTextBox& tb = e.m_textBox;
    return e.m_buttonList.InUse() == 0 || e.m_confirmBox.m_open || tb.m_forcedAuto ||
           tb.m_forcedAutoSkippable || e.m_gallery.m_viewState != GALLERY_VIEW_MENU || CharaViewHidden(e) ||
           e.m_transition.InProgress() || RingSelect::Turning(e);
}

// The rules run from weakest to strongest and a later one replaces the result, even with a smaller
// number. With the window hidden and 10 window buttons the start is 10; a screen over choices that
// saved a count of 14 makes it 14; a dispatch bound of 20 makes it 20.
std::int32_t FirstLiveButton(const Engine& e) {
    const ButtonList& list = e.m_buttonList;
    std::int32_t first = 0;
    if (e.m_textBox.m_windowShown == 0) first = e.m_textBox.m_windowButtons;
    // The choices stay inert under a screen opened over them.
    const SystemScreen& choices = e.m_pages[CHOICE_PAGE];
    if (choices.m_state != PAGE_STATE_FREE && e.m_uiSubMode != UI_SUBMODE_CHOICE)
        first = static_cast<std::int32_t>(choices.m_savedButtonCount);
    // 0 means that no bound is set. OpenScreen sets it when a screen opens over another.
    if (list.m_firstDispatchIndex > 0) first = list.m_firstDispatchIndex;
    return first;
}

}  // namespace

namespace GameScreen {

// Returns 1 when a click or drag was taken, even if no row matches the button's code, and 0 when
// blocked or when the mouse only hovers.
std::uint32_t DispatchUiCommand(Engine& e) {
    ButtonList& list = e.m_buttonList;
    // 1.
    if (Blocked(e)) return 0;
    // Taken after the block test, so a blocked pass also leaves the clicked and hovered indexes of
    // the last pass as they were.
    const std::int32_t count = list.InUse();
    // 2.
    list.m_clickedIndex = -1;
    list.m_hoverIndex = -1;
    // 3.
    const std::int32_t first = FirstLiveButton(e);
    // Read once, so every button in this pass is tested against the same position and button
    // state.
    const std::int32_t mx = g_input.mouseX, my = g_input.mouseY;
    const std::uint32_t left = g_input.buttons[MOUSE_LEFT].state;
    // 4.
    UiClick click;
    // -1 means that the axis has given no value; step 8 relies on this to choose between the two.
    float dragX = -1.0f, dragY = -1.0f;
    for (std::int32_t i = first; i < count; ++i) {
        float fx = -1.0f, fy = -1.0f;
        // Drag stands before the button test so that it is called for every live button, held or
        // not. There is no break: if several report a drag, the last in the list wins.
        if (list.m_buttons[i].Drag(mx, my, &fx, &fy) && left == INPUT_HELD) {
            click.index = i;
            dragX = fx;
            dragY = fy;
        }
    }
    const char* clickSound = nullptr;
    const char* hoverSound = nullptr;
    if (click.index >= 0) {
        // During a drag only the dragged button is updated, so others passed on the way do not
        // light up or play their sounds.
        list.m_buttons[click.index].Update(mx, my, left);
        click.dragged = 1;
    } else {
        // 5.
        for (std::int32_t i = first; i < count; ++i) {
            Button& b = list.m_buttons[i];
            if (b.Update(mx, my, left)) {
                // Update can also return true when the button was not pressed in this pass; the
                // scan then ends without a click.
                if (left == INPUT_PRESSED) {
                    click.index = i;
                    clickSound = b.m_clickSound;
                }
                // The first button that answers takes the click, and those after it are not
                // updated in this pass.
                break;
            }
            // Leaving the button arms its hover sound again, so the sound plays once per visit and
            // not on every pass. A checked button stays silent but still counts as hovered.
            if (b.m_state == BUTTON_NORMAL) {
                b.m_hoverSoundPlayed = 0;
            } else if (b.m_state == BUTTON_HOVER) {
                list.m_hoverIndex = i;
                if (b.m_hoverSoundPlayed == 0 && b.m_checked == 0) {
                    hoverSound = b.m_hoverSound;
                    b.m_hoverSoundPlayed = 1;
                }
            }
        }
    }
    // 6. The buttons' sounds are the engine's presets: a game may leave them silent.
    if (clickSound && clickSound[0] != 0)
        e.PlaySound(SOUND_CH_SYSTEM, clickSound, 0, kStoredVolumePercent, SOUND_MODE_ONESHOT, 0, LOOKUP_TRY);
    else if (hoverSound && hoverSound[0] != 0)
        e.PlaySound(SOUND_CH_SYSTEM, hoverSound, 0, kStoredVolumePercent, SOUND_MODE_ONESHOT, 0, LOOKUP_TRY);
    // 7.
    if (click.index < 0) return 0;
    // Set before the action runs, so the action can already read it from the list.
    list.m_clickedIndex = click.index;
    // 8.
    const Button& b = list.m_buttons[click.index];
    // The group is settled before the action runs, so the action finds the other members already
    // unchecked.
    list.UncheckRadioGroup(b.m_kind, b.m_group, b.m_id, click.index);
    click.radioIndex = list.RadioIndex(b.m_kind, b.m_group, b.m_id, click.index);
    // The vertical value wins when there is one. A horizontal slider gives, say, 0.3 and -1 and
    // yields 0.3; a vertical one at 1.02 is clamped to 1.
    if (click.dragged) click.sliderValue = Clamp01(dragY >= 0.0f ? dragY : dragX);
    // 9.
    for (const UiCommand& c : kUiCommands) {
        // A code without a row runs through the whole table and does nothing.
        if (c.code != b.m_id) continue;
        if (c.action) c.action(e, b, click);
        break;
    }
    return 1;
}

}  // namespace GameScreen
