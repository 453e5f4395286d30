#include "scenario/scene/ui_command_dispatcher.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/audio/sound_channel.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/button_list.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

using UiAction = void (*)(Engine& e, const Button& b, const UiClick& click);

struct UiCommand {
    std::uint32_t code;
    UiAction action;
};

std::int32_t SliderPercent(const UiClick& click) {
    return static_cast<std::int32_t>(click.sliderValue * 100.0f);
}

// The low four bits of the group pick one of a family's entries.
int LowFour(const Button& b) { return b.m_group & 0xF; }

// The actions of the codes whose targets exist; the other screens' codes join here with them.
const UiCommand kUiCommands[] = {
    {UI_CODE_SKIP, [](Engine& e, const Button&, const UiClick&) { MessageWindow::SetSkipMode(e, 1); }},
    {UI_CODE_AUTO, [](Engine& e, const Button&, const UiClick&) { MessageWindow::ToggleAutoMode(e); }},
    {UI_CODE_VOICE,
     [](Engine& e, const Button&, const UiClick&) {
         const char* voice = e.m_textBox.m_page.m_voice;
         if (voice[0] != 0) e.PlayVoice(voice, 0, 0);
     }},
    {UI_CODE_CLOSE, [](Engine& e, const Button&, const UiClick&) { MessageWindow::SetVisible(e, 0, 0); }},
    {UI_CODE_SOUND, [](Engine& e, const Button& b,
                       const UiClick& c) { e.SetSoundGroupOn(b.m_group, c.radioIndex != 0 ? 1 : 0); }},
    {UI_CODE_SOUND_VOLUME,
     [](Engine& e, const Button& b, const UiClick& c) {
         if (c.dragged) e.SetSoundGroupVolume(b.m_group, SliderPercent(c));
     }},
    {UI_CODE_SOUND_HSE,
     [](Engine& e, const Button& b, const UiClick& c) {
         e.SetSeCategoryOn(b.m_group, c.radioIndex > 0 ? static_cast<std::uint32_t>(c.radioIndex) : 0);
     }},
    {UI_CODE_SOUND_CHECK,
     [](Engine& e, const Button& b, const UiClick&) {
         static const char* const kChecks[3] = {"sse_990", "sse_991", "sse_992"};
         const int g = LowFour(b);
         if (g < 3) e.PlayVoice(kChecks[g], 1, 0);
     }},
    {UI_CODE_VP_SOUND_DOWN,
     [](Engine& e, const Button& b, const UiClick& c) {
         const int g = LowFour(b);
         if (g < kVolumeSlots) e.m_volumeSlots[g].SetActive(c.radioIndex != 0 ? 1 : 0);
     }},
    {UI_CODE_VP_SOUND_DOWN_VOLUME,
     [](Engine& e, const Button& b, const UiClick& c) {
         const int g = LowFour(b);
         if (c.dragged && g < kVolumeSlots) e.m_volumeSlots[g].SetVolumePercent(SliderPercent(c));
     }},
};

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

}  // namespace

namespace GameScreen {

std::uint32_t DispatchUiCommand(Engine& e) {
    ButtonList& list = e.m_buttonList;
    MessageTextBox& tb = e.m_textBox;
    // 1. The confirmation box, the gallery view, the character viewer, transitions and
    //    the turning ring block it here too as each joins.
    const std::int32_t count = list.InUse();
    if (count == 0 || tb.m_forcedAuto || tb.m_forcedAutoSkippable) return 0;
    // 2.
    list.m_clickedIndex = -1;
    list.m_hoverIndex = -1;
    // 3. The choice page's saved count joins with the choice menu.
    std::int32_t first = 0;
    if (tb.m_windowShown == 0) first = tb.m_windowButtons;
    if (list.m_firstDispatchIndex > 0) first = list.m_firstDispatchIndex;
    const std::int32_t mx = g_input.mouseX, my = g_input.mouseY;
    const std::uint32_t left = g_input.buttons[MOUSE_LEFT].state;
    // 4.
    UiClick click;
    float dragX = -1.0f, dragY = -1.0f;
    for (std::int32_t i = first; i < count; ++i) {
        float fx = -1.0f, fy = -1.0f;
        if (list.m_buttons[i].Drag(mx, my, &fx, &fy) && left == INPUT_HELD) {
            click.index = i;
            dragX = fx;
            dragY = fy;
        }
    }
    const char* clickSound = nullptr;
    const char* hoverSound = nullptr;
    if (click.index >= 0) {
        list.m_buttons[click.index].Update(mx, my, left);
        click.dragged = 1;
    } else {
        // 5.
        for (std::int32_t i = first; i < count; ++i) {
            Button& b = list.m_buttons[i];
            if (b.Update(mx, my, left)) {
                if (left == INPUT_PRESSED) {
                    click.index = i;
                    clickSound = b.m_clickSound;
                }
                break;
            }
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
    // 6.
    if (clickSound && clickSound[0] != 0)
        e.PlaySound(SOUND_CH_SYSTEM, clickSound, 0, kStoredVolumePercent, SOUND_MODE_ONESHOT, 0);
    else if (hoverSound && hoverSound[0] != 0)
        e.PlaySound(SOUND_CH_SYSTEM, hoverSound, 0, kStoredVolumePercent, SOUND_MODE_ONESHOT, 0);
    // 7.
    if (click.index < 0) return 0;
    list.m_clickedIndex = click.index;
    // 8.
    const Button& b = list.m_buttons[click.index];
    list.UncheckRadioGroup(b.m_kind, b.m_group, b.m_id, click.index);
    click.radioIndex = list.RadioIndex(b.m_kind, b.m_group, b.m_id, click.index);
    if (click.dragged) click.sliderValue = Clamp01(dragY >= 0.0f ? dragY : dragX);
    // 9.
    for (const UiCommand& c : kUiCommands) {
        if (c.code != b.m_id) continue;
        c.action(e, b, click);
        break;
    }
    return 1;
}

}  // namespace GameScreen
