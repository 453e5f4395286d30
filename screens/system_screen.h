#pragma once
// One of the twelve pages on which the system screens, the message window (page 1) and
// the choice menu run: the screen's pictures and sprites, its button ranges and a state
// word that SystemScreen::Step advances once per frame. Main thread only.
#include <cstdint>

#include "engine/animation/graphic_object.h"

class Engine;

constexpr int kSystemScreenPages = 12;
constexpr int kScreenPictureNameSize = 64;
constexpr int kPageSprites = 10;
constexpr int kPageTextSlots = 5;
constexpr std::uint16_t MESSAGE_PAGE = 1;

// State words.
constexpr std::uint16_t PAGE_STATE_SHOWN = 0;
constexpr std::uint16_t PAGE_STATE_REVEALING = 2;
constexpr std::uint16_t PAGE_STATE_COMPLETE = 0x110;
constexpr std::uint16_t PAGE_STATE_CLOSE = 0xF000;
constexpr std::uint16_t PAGE_STATE_FREE = 0xFFFF;

struct PageButtonRange {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

using PageDrawCallback = void (*)(Engine& engine, std::uint32_t phase);

class SystemScreen {
public:
    SystemScreen();
    virtual ~SystemScreen() = default;
    SystemScreen(const SystemScreen&) = delete;
    SystemScreen& operator=(const SystemScreen&) = delete;

    void Reset();
    // clicked: the game screen's advance of this frame; now: the frame time. 1.
    std::uint32_t Step(Engine& engine, std::uint32_t clicked, std::uint32_t now);

    char m_basePicture[kScreenPictureNameSize] = {};
    char m_buttonPictures[kPageSprites][kScreenPictureNameSize] = {};
    GraphicObject m_fade;
    GraphicObject m_sprites[kPageSprites];
    std::uint32_t m_shown = 0;
    std::uint32_t m_spriteUsed[kPageSprites] = {};
    std::uint32_t m_textUsed[kPageTextSlots] = {};
    std::uint32_t m_resumeOnClose = 1;
    std::uint32_t m_windowOnClose = 0;
    std::uint16_t m_subCommand = 0xFFFF;
    std::uint16_t m_savedUiSubMode = 0xFFFF;
    std::uint16_t m_savedPageWord = 11;
    std::uint32_t m_drawButtons = 1;
    std::uint32_t m_savedButtonCount = 0;
    std::uint32_t m_screenCounter = 0;
    PageButtonRange m_firstRange;
    PageButtonRange m_secondRange;
    std::uint16_t m_state = PAGE_STATE_FREE;
    std::uint16_t m_screenWord = 0;
    std::uint32_t m_screenValues[2] = {};
    // The page's mode menu joins here with the mode menu.
    std::uint32_t m_firstPictureSlot = 0;
    std::uint32_t m_buttonPictureSlot = 0;
    std::uint32_t m_firstTextSlot = 0;
    std::uint16_t m_idleState = 0x100;
    std::uint16_t m_cancelState = PAGE_STATE_CLOSE;
    std::uint16_t m_quickSaveState = 0x100;
    std::int32_t m_page = 0;
    std::int32_t m_pageCount = 0;
    PageDrawCallback m_drawCallback = nullptr;

private:
    void StepMessageComplete(Engine& engine, std::uint32_t clicked, std::uint32_t now);
};
