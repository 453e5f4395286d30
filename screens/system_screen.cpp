#include "screens/system_screen.h"

#include <cstring>

#include "engine/core/engine.h"
#include "scenario/message/message_window.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

SystemScreen::SystemScreen() { Reset(); }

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
    m_resumeOnClose = 1;
    m_windowOnClose = 0;
    m_drawButtons = 1;
    m_state = PAGE_STATE_FREE;
    m_subCommand = 0xFFFF;
    m_savedUiSubMode = 0xFFFF;
    m_savedPageWord = 11;
    m_idleState = 0x100;
    m_cancelState = PAGE_STATE_CLOSE;
    m_quickSaveState = 0x100;
    // The mode menu's fields are cleared here when it joins.
    m_fade.Reset(1);
    for (GraphicObject& s : m_sprites) s.Reset(1);
}

namespace {

bool AnyAuto(const MessageTextBox& tb) {
    return tb.m_forcedAuto || tb.m_forcedAutoSkippable || tb.m_autoMode;
}

}  // namespace

void SystemScreen::StepMessageComplete(Engine& e, std::uint32_t clicked, std::uint32_t now) {
    MessageTextBox& tb = e.m_textBox;
    // One ask per frame, whichever of the auto flags are on.
    if (AnyAuto(tb) && e.StartAutoWait(now, clicked)) e.m_script.m_resume = 1;
    if (!clicked) return;
    if (tb.m_windowShown)
        e.m_script.m_resume = 1;
    else
        MessageWindow::SetVisible(e, 1, 0);
}

std::uint32_t SystemScreen::Step(Engine& e, std::uint32_t clicked, std::uint32_t now) {
    switch (m_state) {
        case PAGE_STATE_SHOWN:
            m_state = m_idleState;
            break;
        case PAGE_STATE_REVEALING: {
            MessageTextBox& tb = e.m_textBox;
            tb.RevealStep(clicked);
            if (!tb.PageComplete() && !clicked) break;
            m_state = PAGE_STATE_COMPLETE;
            // The new page's auto wait starts afresh.
            if (AnyAuto(tb)) {
                e.CancelAutoWait(0);
                e.StartAutoWait(now, 0);
            }
            // A click that completed the text is used up; the frame goes on as complete.
            if (clicked) StepMessageComplete(e, 0, now);
            break;
        }
        case PAGE_STATE_COMPLETE:
            StepMessageComplete(e, clicked, now);
            break;
        default:
            // The states of the other screens join here with their screens.
            break;
    }
    return 1;
}
