/*
 * Runs a question box and a sliding notice that share one layout but keep separate state. Open
 * saves the UI state it covers and takes over the input; Update, called once per frame, then moves
 * m_state from opened to waiting to closing. Close puts the saved state back and reads m_state
 * once more to decide whether the answer goes to a page or to the script. The notice takes no
 * input: ShowNotice queues its whole motion, UpdateAnimation retires it and Draw shows it under
 * the question.
 */
#include "scenario/message/confirm_box.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/slot_drawing.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Section MESSAGE of "_system", read whenever a box or a notice opens.
struct BoxLayout {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    // The yes button is placed relative to the box, and nextX and nextY lead from it to the no
    // button. With x 100, buttonX 40 and nextX 120, yes stands at 140 and no at 260.
    std::int32_t buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
    std::int32_t nextX = 0, nextY = 0;
};

BoxLayout ReadLayout(Engine& e) {
    BoxLayout l;
    IniFile& ini = e.m_system;
    const char* s = "MESSAGE";
    ini.GetInt(s, "MES_POS_X", &l.x);
    ini.GetInt(s, "MES_POS_Y", &l.y);
    ini.GetInt(s, "MES_WIDTH", &l.width);
    ini.GetInt(s, "MES_HEIGHT", &l.height);
    ini.GetInt(s, "MES_B_POS_X", &l.buttonX);
    ini.GetInt(s, "MES_B_POS_Y", &l.buttonY);
    ini.GetInt(s, "MES_B_WIDTH", &l.buttonWidth);
    ini.GetInt(s, "MES_B_HEIGHT", &l.buttonHeight);
    ini.GetInt(s, "MES_B_NEXT_X", &l.nextX);
    ini.GetInt(s, "MES_B_NEXT_Y", &l.nextY);
    return l;
}

std::uint32_t LoadBoxPicture(Engine& e, int type, int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "sys_message_base_%02d", type);
    return LoadImageToSlot(e, name, slot, RES_SYSTEM);
}

// The page the page word names; none for a word outside the pages.
SystemScreen* PageOf(Engine& e, std::uint16_t word) {
    return word < kSystemScreenPages ? &e.m_pages[word] : nullptr;
}

}  // namespace

std::uint32_t ConfirmBox::Open(Engine& e, int type, std::uint16_t yesState, std::uint32_t pageMode) {
    // 1.
    if (m_open) return 0;
    if (!LoadBoxPicture(e, type, CONFIRM_BOX_SLOT)) return 0;
    // Both pictures load before any member or UI field is written, so a failed load has nothing to
    // restore.
    if (!LoadImageToSlot(e, "sys_message_button", CONFIRM_BUTTON_SLOT, RES_SYSTEM)) return 0;
    // 2.
    m_savedUiSubMode = e.m_uiSubMode;
    m_savedPageWord = e.m_pageWord;
    const SystemScreen* page = PageOf(e, e.m_pageWord);
    // Must be read before AskBefore overwrites the page's state, since this is what a no brings
    // back.
    m_savedPageState = page ? page->m_state : PAGE_STATE_FREE;
    m_yesState = yesState;
    m_box.Reset(1);
    m_notice.Reset(1);
    // 3.
    m_state = CONFIRM_OPENING;
    m_boxSlot = CONFIRM_BOX_SLOT;
    m_answer = 0;
    // Opening a question ends a notice that is still sliding.
    m_noticeActive = 0;
    m_noticeSlot = 0;
    m_open = 1;
    // 4.
    const BoxLayout l = ReadLayout(e);
    m_box.SetPosition(static_cast<float>(l.x), static_cast<float>(l.y), 0);
    m_box.SetSourceRect(0, 0, l.width, l.height);
    const std::int32_t yesX = l.x + l.buttonX, yesY = l.y + l.buttonY;
    for (Button& b : m_buttons) b.Reset();
    m_buttons[0].Setup(yesX, yesY, 0, 0, l.buttonWidth, l.buttonHeight, SW_ONE, STRIP_VERTICAL, HIT_RECT,
                       CONFIRM_BUTTON_SLOT, 0, 0, 0);
    m_buttons[1].Setup(yesX + l.nextX, yesY + l.nextY, l.buttonWidth, 0, l.buttonWidth, l.buttonHeight,
                       SW_ONE, STRIP_VERTICAL, HIT_RECT, CONFIRM_BUTTON_SLOT, 1, 0, 0);
    // 5.
    e.m_uiSubMode = UI_SUBMODE_CONFIRM;
    m_state = pageMode ? CONFIRM_OPENED_PAGE : CONFIRM_OPENED_SCRIPT;
    return 1;
}

std::uint32_t ConfirmBox::AskBefore(Engine& e, int type, std::uint16_t actionState, SystemScreen* page) {
    if (!page || !Open(e, type, actionState, 1)) return 0;
    // Only after Open, which has just saved the old state. The page must be the one m_pageWord
    // names, because Close restores through that word; another page would stay in actionState
    // after a no.
    page->m_state = actionState;
    return 1;
}

std::uint32_t ConfirmBox::Update(Engine& e) {
    if (!m_open) return 0;
    // 1. The buttons are first tested on the frame after opening.
    if (m_state == CONFIRM_OPENED_PAGE || m_state == CONFIRM_OPENED_SCRIPT) {
        m_state = m_state == CONFIRM_OPENED_PAGE ? CONFIRM_WAITING_PAGE : CONFIRM_WAITING_SCRIPT;
        return 1;
    }
    // 2. Only a press on a button answers, never a press held from before.
    if (m_state == CONFIRM_WAITING_PAGE || m_state == CONFIRM_WAITING_SCRIPT) {
        const std::uint16_t closing =
            m_state == CONFIRM_WAITING_PAGE ? CONFIRM_CLOSING_PAGE : CONFIRM_CLOSING_SCRIPT;
        const std::uint8_t left = g_input.buttons[MOUSE_LEFT].state;
        for (int i = 0; i < 2; ++i) {
            if (!m_buttons[i].Update(g_input.mouseX, g_input.mouseY, left)) continue;
            if (left == INPUT_PRESSED) {
                // The no button needs no branch: m_answer has been 0 since Open.
                if (i == 0) m_answer = 1;
                m_state = closing;
            }
            break;
        }
        // Closes with the answer as it stands, so this is a no unless yes was pressed in the same
        // frame.
        if (g_input.buttons[MOUSE_RIGHT].state == INPUT_PRESSED) m_state = closing;
    }
    // 3-4.
    if (m_state == CONFIRM_CLOSING_PAGE || m_state == CONFIRM_CLOSING_SCRIPT) Close(e);
    return 1;
}

void ConfirmBox::Close(Engine& e) {
    m_open = 0;
    e.m_uiSubMode = m_savedUiSubMode;
    e.m_pageWord = m_savedPageWord;
    if (m_state == CONFIRM_CLOSING_PAGE) {
        // 3. A no puts back the state the page had, even the free one: only a yes to the
        //    quit question ends the program.
        if (SystemScreen* page = PageOf(e, m_savedPageWord))
            page->m_state = m_answer ? m_yesState : m_savedPageState;
        // Kept outside the page lookup, so a yes to quitting works even when the saved word names
        // no page.
        if (m_answer == 1 && m_yesState == CONFIRM_YES_QUIT) e.m_running = 0;
    } else {
        // 4.
        if (m_answer == 0)
            e.m_script.m_resume = 1;
        else
            e.m_running = 0;
    }
}

void ConfirmBox::ShowNotice(Engine& e, int type) {
    if (!LoadBoxPicture(e, type, CONFIRM_NOTICE_SLOT)) return;
    const BoxLayout l = ReadLayout(e);
    const float x = static_cast<float>(l.x), y = static_cast<float>(l.y);
    GraphicObject& n = m_notice;
    n.Reset(0);
    n.SetSourceRect(0, 0, l.width, l.height);
    // Starts transparent and 50 above its place. For y 300 it slides from 250 to 300, stays, then
    // leaves to 350, taking 200 + 1000 + 200 = 1400 ms.
    n.SetPosition(x, y - NOTICE_SLIDE, 0);
    n.SetAlphaValue(0.0f);
    // In, stay, out.
    n.BeginKey();
    n.SetKeyPosition(MOTION_LINEAR, x, MOTION_LINEAR, y, MOTION_NONE, 0);
    n.SetKeyAlpha(MOTION_LINEAR, 1.0f);
    n.SetKeyDuration(NOTICE_SLIDE_MS);
    n.PushKey();
    n.BeginKey();
    // A key with only a duration holds the position and alpha reached before it.
    n.SetKeyDuration(NOTICE_STAY_MS);
    n.PushKey();
    n.BeginKey();
    n.SetKeyPosition(MOTION_LINEAR, x, MOTION_LINEAR, y + NOTICE_SLIDE, MOTION_NONE, 0);
    n.SetKeyAlpha(MOTION_LINEAR, 0.0f);
    n.SetKeyDuration(NOTICE_SLIDE_MS);
    n.PushKey();
    // The keys run from this frame's time, so UpdateAnimation must be given times from the same
    // clock.
    n.SetTimeBase(e.m_frameTime);
    m_noticeSlot = CONFIRM_NOTICE_SLOT;
    m_noticeActive = 1;
}

void ConfirmBox::UpdateAnimation(std::uint32_t now) {
    if (m_noticeActive && ObjectSettled(m_notice, now, 0)) m_noticeActive = 0;
}

std::uint32_t ConfirmBox::Draw(Engine& e) {
    if (m_noticeActive) DrawImageWithElement(e, static_cast<int>(m_noticeSlot), m_notice.m_current, 0);
    if (!m_open) return 1;
    DrawImageWithElement(e, static_cast<int>(m_boxSlot), m_box.m_current, 0);
    for (const Button& b : m_buttons)
        DrawImageWithElement(e, static_cast<int>(b.m_currentSlot), b.m_image.m_current, 0);
    return 1;
}
