#pragma once
// The game's modal yes/no question (quit, back to the title, save over a slot, load,
// delete) and the short notice that slides in after a quick save. The box remembers the
// UI sub-mode, the page word and that page's state it was opened over and puts them
// back when it closes; the answer becomes the asking page's new state (page mode) or
// ends the program or lets the script go on (script mode). Held by the Engine; its
// operations take the Engine. Main thread only.
#include <cstdint>

#include "engine/animation/graphic_object.h"
#include "scenario/scene/button.h"

class Engine;
class SystemScreen;

// Picture slots of the question, its buttons and the notice.
constexpr int CONFIRM_BOX_SLOT = 2208;
constexpr int CONFIRM_BUTTON_SLOT = 2209;
constexpr int CONFIRM_NOTICE_SLOT = 2210;

// Box types: the picture "sys_message_base_%02d" of each asks its question.
constexpr int CONFIRM_QUIT = 1;
constexpr int CONFIRM_TITLE = 2;
constexpr int CONFIRM_OVERWRITE = 3;
constexpr int CONFIRM_LOAD = 4;
constexpr int CONFIRM_DELETE = 5;
constexpr int CONFIRM_SAVED_NOTICE = 6;

// The yes state of the quit question: the program ends.
constexpr std::uint16_t CONFIRM_YES_QUIT = 0xFFFF;

// States.
constexpr std::uint16_t CONFIRM_OPENING = 0xFFFF;
constexpr std::uint16_t CONFIRM_OPENED_PAGE = 0;
constexpr std::uint16_t CONFIRM_OPENED_SCRIPT = 1;
constexpr std::uint16_t CONFIRM_WAITING_PAGE = 0x100;
constexpr std::uint16_t CONFIRM_WAITING_SCRIPT = 0x101;
constexpr std::uint16_t CONFIRM_CLOSING_PAGE = 0xF000;
constexpr std::uint16_t CONFIRM_CLOSING_SCRIPT = 0xF001;

// How far above and below its place the notice slides, and its times (ms).
constexpr float NOTICE_SLIDE = 50.0f;
constexpr std::uint32_t NOTICE_SLIDE_MS = 200;
constexpr std::uint32_t NOTICE_STAY_MS = 1000;

class ConfirmBox {
public:
    ConfirmBox() = default;
    virtual ~ConfirmBox() = default;
    ConfirmBox(const ConfirmBox&) = delete;
    ConfirmBox& operator=(const ConfirmBox&) = delete;

    // 0 (nothing changes) while a question is open or when a picture is missing, else 1.
    std::uint32_t Open(Engine& e, int type, std::uint16_t yesState, std::uint32_t pageMode);
    // Asks before the page goes into actionState: the question opens in page mode with
    // that state as its yes state, and the page waits in it. 0 when the box cannot open:
    // the page keeps its state, as after a no, so the action never runs unasked.
    std::uint32_t AskBefore(Engine& e, int type, std::uint16_t actionState, SystemScreen* page);
    // The handler of UI sub-mode 0xF100; 0 while no question is open.
    std::uint32_t Update(Engine& e);
    // Nothing happens when the notice's picture is missing.
    void ShowNotice(Engine& e, int type);
    void UpdateAnimation(std::uint32_t now);
    std::uint32_t Draw(Engine& e);

    GraphicObject m_box;
    Button m_buttons[2];  // yes, no
    std::uint16_t m_savedUiSubMode = 0;
    std::uint16_t m_savedPageWord = 0;
    std::uint16_t m_savedPageState = 0;
    std::uint16_t m_yesState = 0;
    GraphicObject m_notice;
    std::uint32_t m_noticeActive = 0;
    std::uint32_t m_noticeSlot = 0;
    std::uint32_t m_open = 0;
    std::uint16_t m_state = CONFIRM_OPENING;
    std::uint32_t m_boxSlot = 0;
    std::uint32_t m_answer = 0;  // 1 yes, 0 no

private:
    void Close(Engine& e);
};
