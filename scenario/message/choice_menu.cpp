// Engine::ShowChoices and Engine::UpdateChoices: the choices of a script command as a
// column of buttons on system screen page 2. The UI command dispatcher takes the click
// (it saves the return point and jumps to the choice's label); the menu then ends in the
// same frame and the script resumes there.
#include <cstdio>
#include <cstring>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "scenario/message/message_window.h"
#include "scenario/message/select_layout.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "scenario/script/script_interpreter.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// A choice's text and label are cut to half a button text each, so the button text
// "label,text" always fits.
constexpr std::size_t kChoicePartSize = kButtonTextSize / 2;

// Entries past the $map bank hide their choice.
bool ChoiceShown(const Engine& e, std::uint32_t i, std::uint32_t filter) {
    if (!filter) return true;
    return i < sizeof e.m_vars.m_map && e.m_vars.m_map[i] != 0;
}

// The menu's buttons go and the script resumes where the dispatcher jumped to.
void EndChoices(Engine& e, SystemScreen& page) {
    ButtonList& list = e.m_buttonList;
    const std::int32_t windowButtons = e.m_textBox.m_windowButtonsWithBar;
    for (std::int32_t i = windowButtons; i < list.InUse(); ++i) list.m_buttons[i].m_kind = BUTTON_INERT;
    list.CutBack(windowButtons);
    page.Reset();
    e.m_script.m_resume = 1;
}

// A read that finds no file (it vanished after the click) leaves the choices waiting.
void ReadSlot(Engine& e, SystemScreen& page, std::uint32_t slot) {
    if (!SaveData::Read(e, slot, e.m_textBox.m_windowButtons)) page.m_state = PAGE_STATE_REBUILT;
}

using ChoiceStep = void (*)(Engine& e, SystemScreen& page);

struct ChoiceStateRow {
    std::uint16_t state;
    ChoiceStep step;
};

const ChoiceStateRow kChoiceStates[] = {
    {PAGE_STATE_SHOWN, [](Engine&, SystemScreen& p) { p.m_state = PAGE_STATE_REBUILT; }},
    // Waiting: only a click on a choice ends the menu, never one on the window's buttons.
    {PAGE_STATE_REBUILT,
     [](Engine& e, SystemScreen& p) {
         const ButtonList& list = e.m_buttonList;
         if (!list.m_handled || list.m_clickedIndex < e.m_textBox.m_windowButtonsWithBar) return;
         p.m_state = PAGE_STATE_CLOSE;
         EndChoices(e, p);
     }},
    {PAGE_STATE_QUICK_SAVE,
     [](Engine& e, SystemScreen& p) {
         SaveData::SaveForPlayer(e, SAVE_SLOT_QUICK, e.m_vars.m_sys[122]);
         p.m_state = PAGE_STATE_REBUILT;
     }},
    {PAGE_STATE_QUICK_LOAD, [](Engine& e, SystemScreen& p) { ReadSlot(e, p, SAVE_SLOT_QUICK); }},
    {PAGE_STATE_RETURN_LOAD, [](Engine& e, SystemScreen& p) { ReadSlot(e, p, SAVE_SLOT_TEMP); }},
    {PAGE_STATE_CLOSE, EndChoices},
    {PAGE_STATE_QUIT, [](Engine& e, SystemScreen&) { e.m_running = 0; }},
    {PAGE_STATE_TITLE,
     [](Engine& e, SystemScreen& p) {
         e.m_pageWord = p.m_savedPageWord;
         e.m_buttonList.CutBack(static_cast<std::int32_t>(p.m_savedButtonCount));
         e.m_uiSubMode = p.m_savedUiSubMode;
         p.m_state = PAGE_STATE_FREE;
         e.m_buttonList.m_firstDispatchIndex = -1;
         ScriptInterpreter::RestartFromBeginning(e);
     }},
};

}  // namespace

std::uint32_t Engine::ShowChoices(std::uint32_t count, const char* text, std::uint32_t filter) {
    // 1. A menu without a choice could never end: the script goes on.
    std::int32_t n = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        if (ChoiceShown(*this, i, filter)) ++n;
    if (n == 0) return 1;
    // 2.
    SystemScreen& page = m_pages[CHOICE_PAGE];
    page.BeginOpen(*this, PAGE_SERVES_CHOICE, PAGE_STATE_REBUILT, PAGE_STATE_CLOSE);
    page.m_shown = 1;
    // 3.
    const SelectLayout& layout = m_selectLayout;
    layout.Prepare(*this);
    TextTexture& labels = m_graphics.m_textSlots[SELECT_TEXT_SLOT];
    // 4.
    ChoicePlace place = layout.First(n, m_gameSize.width);
    // 5.
    ButtonList& list = m_buttonList;
    const std::int32_t w = layout.m_width, h = layout.m_height;
    std::int32_t k = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!ChoiceShown(*this, i, filter)) continue;
        char field[kButtonTextSize];
        GetField(text ? text : "", static_cast<int>(i) + 1, ' ', field, sizeof field);
        // The field's first byte is the compiler's, not the choice's.
        const char* choice = field[0] != 0 ? field + 1 : field;
        char shown[kChoicePartSize];
        char label[kChoicePartSize];
        GetField(choice, 0, ',', shown, sizeof shown);
        GetField(choice, 1, ',', label, sizeof label);
        char buttonText[kButtonTextSize];
        std::snprintf(buttonText, sizeof buttonText, "%s,%s", label, shown);
        list.ResetCurrent();
        list.SetSounds(SELECT_SOUND_PRESET, nullptr, nullptr, 0);
        list.Add(place.x, place.y, 0, 0, w, h, SW_ONE_TEXT, STRIP_VERTICAL, HIT_RECT, SELECT_PICTURE_SLOT,
                 SELECT_BUTTON_GROUP, UI_CODE_MENU_ITEM, CHOICE_PAGE, nullptr, 0);
        list.SetExtraRect(1, 0, k * h, w, h, 0);
        list.SetText(buttonText, 1);
        labels.DrawText(layout.TextX(std::strlen(shown)), layout.TextY(k), shown);
        layout.Next(&place);
        ++k;
    }
    // 6.
    page.m_savedPageWord = m_pageWord;
    page.m_firstRange.end = static_cast<std::uint32_t>(list.InUse());
    page.m_state = PAGE_STATE_SHOWN;
    page.m_savedUiSubMode = m_uiSubMode;
    m_uiSubMode = UI_SUBMODE_CHOICE;
    m_pageWord = CHOICE_PAGE;
    // 7.
    MessageWindow::SetVisible(*this, 1, 1);
    m_textBox.m_windowShown = 1;
    m_textBox.m_windowSettled = 1;
    return 0;
}

std::uint32_t Engine::UpdateChoices(std::uint32_t click) {
    MessageTextBox& tb = m_textBox;
    SystemScreen& page = m_pages[CHOICE_PAGE];
    // 1.
    if (click && !tb.m_windowShown) MessageWindow::SetVisible(*this, 1, 0);
    // 2. The choices show with the window, once it stands still.
    const bool sliding = MessageWindow::UpdateSlide(*this) != 0;
    page.m_shown = tb.m_windowShown && tb.m_windowSettled ? 1 : 0;
    // 3.
    if (!sliding) {
        for (const ChoiceStateRow& row : kChoiceStates) {
            if (row.state != page.m_state) continue;
            row.step(*this, page);
            break;
        }
    }
    // 4.
    MessageWindow::UpdateButtonBar(*this, 0);
    MessageWindow::UpdateSaveLoadButtons(*this);
    MessageWindow::UpdateReturnButton(*this);
    MessageWindow::UpdateVoiceButton(*this);
    return 1;
}
