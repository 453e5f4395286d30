#pragma once
// One of the twelve pages on which the system screens, the message window (page 1) and
// the choice menu run: the screen's pictures and sprites, its button ranges and a state
// word that SystemScreen::Step advances once per frame. Main thread only.
#include <cstdint>

#include "engine/animation/graphic_object.h"
#include "screens/mode_menu.h"

class Engine;

constexpr int kSystemScreenPages = 12;
constexpr int kScreenPictureNameSize = 64;
constexpr int kPageSprites = 10;
constexpr int kPagePictureSlots = 20;
constexpr int kPageTextSlots = 5;

// Page numbers: the page word and the buttons' tags carry them.
constexpr std::uint16_t TRANSITION_PAGE = 0;
constexpr std::uint16_t MESSAGE_PAGE = 1;
constexpr std::uint16_t CHOICE_PAGE = 2;
constexpr std::uint16_t RING_PAGE = 3;
constexpr std::uint16_t BUTTON_MENU_PAGE = 4;
constexpr std::uint16_t EXTRA_PAGE = 5;
constexpr std::uint16_t BACKLOG_PAGE = 7;
constexpr std::uint16_t SAVE_PAGE = 8;
constexpr std::uint16_t LOAD_PAGE = 9;
constexpr std::uint16_t CONFIG_PAGE = 10;

// Sub-commands: which screen a page serves.
constexpr std::uint16_t PAGE_SERVES_MESSAGE = 1;
constexpr std::uint16_t PAGE_SERVES_CHOICE = 0x200;
constexpr std::uint16_t PAGE_SERVES_BACKLOG = 0x400;
constexpr std::uint16_t PAGE_SERVES_SAVE = 0x500;
constexpr std::uint16_t PAGE_SERVES_LOAD = 0x600;
constexpr std::uint16_t PAGE_SERVES_CONFIG = 0x700;
constexpr std::uint16_t PAGE_SERVES_BUTTON_MENU = 0x800;
constexpr std::uint16_t PAGE_SERVES_EXTRA = 0x900;

// State words.
constexpr std::uint16_t PAGE_STATE_SHOWN = 0;
constexpr std::uint16_t PAGE_STATE_REVEALING = 2;
constexpr std::uint16_t PAGE_STATE_REBUILD = 0x10;
constexpr std::uint16_t PAGE_STATE_SAVE = 0x20;
constexpr std::uint16_t PAGE_STATE_QUICK_SAVE = 0x21;
constexpr std::uint16_t PAGE_STATE_LOAD = 0x30;
constexpr std::uint16_t PAGE_STATE_QUICK_LOAD = 0x31;
constexpr std::uint16_t PAGE_STATE_RETURN_LOAD = 0x32;
constexpr std::uint16_t PAGE_STATE_DELETE = 0x40;
constexpr std::uint16_t PAGE_STATE_FADE_IN = 0x50;
constexpr std::uint16_t PAGE_STATE_FADE_IN_SPRITES = 0x51;
constexpr std::uint16_t PAGE_STATE_REBUILT = 0x100;
constexpr std::uint16_t PAGE_STATE_CONFIG_IDLE = 0x102;
constexpr std::uint16_t PAGE_STATE_SLOTS_IDLE = 0x103;
constexpr std::uint16_t PAGE_STATE_COMPLETE = 0x110;
constexpr std::uint16_t PAGE_STATE_BACKLOG_IDLE = 0x120;
constexpr std::uint16_t PAGE_STATE_BACKLOG_RECORD = 0x122;
constexpr std::uint16_t PAGE_STATE_GALLERY = 0x130;
constexpr std::uint16_t PAGE_STATE_CHARA_VIEW = 0x135;
constexpr std::uint16_t PAGE_STATE_ALBUM = 0x140;
constexpr std::uint16_t PAGE_STATE_BUTTON_MENU = 0x180;
constexpr std::uint16_t PAGE_STATE_START_CLOSE = 0x1000;
constexpr std::uint16_t PAGE_STATE_CLOSE_FADE = 0x1010;
constexpr std::uint16_t PAGE_STATE_CLOSE_FADE_SPRITES = 0x1011;
constexpr std::uint16_t PAGE_STATE_CLOSE = 0xF000;
constexpr std::uint16_t PAGE_STATE_QUIT = 0xFF01;
constexpr std::uint16_t PAGE_STATE_CLOSE_TO_TITLE = 0xFF02;
constexpr std::uint16_t PAGE_STATE_TITLE = 0xFF03;
constexpr std::uint16_t PAGE_STATE_FREE = 0xFFFF;

// Screens fade in and out over this time (ms).
constexpr std::uint32_t PAGE_FADE_MS = 500;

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
    // Gives back the page's twenty picture slots and five text slots. 0 for a null page.
    static std::uint32_t ReleasePictures(Engine& engine, SystemScreen* page);
    // Restores what was in force when the page opened. 0 for a null or free page.
    static std::uint32_t Close(Engine& engine, SystemScreen* page);
    // Every open page of 2 to 11 but the choices' closed, then all of them free: the
    // game screen is rebuilt (back to the title, a game slot read).
    static void CloseAll(Engine& engine);
    // clicked: the game screen's advance of this frame; now: the frame time. 1.
    std::uint32_t Step(Engine& engine, std::uint32_t clicked, std::uint32_t now);

    // What every screen's open function shares: the fade from transparent to opaque
    // over the game picture, and, once the page is filled, taking over the game
    // screen's input as page number with uiSubMode (the message window goes, the
    // opening sound plays on the system channel, the fades start with the next frame).
    // Reset, then the screen's code and states; its buttons go after the list's count.
    void BeginOpen(const Engine& engine, std::uint16_t subCommand, std::uint16_t idleState,
                   std::uint16_t cancelState);
    void StartOpeningFade(const Engine& engine, std::uint32_t withSprite1 = 0);
    void TakeOver(Engine& engine, std::uint16_t pageNumber, std::uint16_t uiSubMode, const char* sound);
    // The fade back to transparent, with the page's sprite 1 too when asked.
    void StartClosingFade(Engine& engine, std::uint32_t withSprite1, const char* sound, std::uint32_t now);
    // The number of sub-pages the wheel turns through; a missing count is one page.
    std::int32_t PageCount() const { return m_pageCount > 0 ? m_pageCount : 1; }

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
    ModeMenu m_modeMenu;
    std::uint32_t m_firstPictureSlot = 0;
    std::uint32_t m_buttonPictureSlot = 0;
    std::uint32_t m_firstTextSlot = 0;
    std::uint16_t m_idleState = PAGE_STATE_REBUILT;
    std::uint16_t m_cancelState = PAGE_STATE_CLOSE;
    std::uint16_t m_quickSaveState = PAGE_STATE_REBUILT;
    std::int32_t m_page = 0;
    std::int32_t m_pageCount = 0;
    PageDrawCallback m_drawCallback = nullptr;
    // Bit i: m_buttonPictures[i] was only tried and is not there; a button that takes its
    // looks from it asks for it by name.
    std::uint32_t m_missingButtonPictures = 0;
};
