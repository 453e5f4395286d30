#pragma once
// The CG and scene gallery on page 5: a script opens it with a set of screen-sized
// pictures and adds its items one command at a time (CG groups, scenes, music, jumps).
// Items not yet seen are covered by the locked picture, partly seen CG groups by the
// partial one, both painted into the background. A CG group opens a viewer that zooms
// and fades through its seen CGs and scrolls large ones at the screen edges; a scene is
// called as a subroutine, and the record of it lets the message window offer a way
// back. GalleryData is the Engine's; GalleryScreen works on it over page 5.
// Main thread only.
#include <cstdint>

#include "engine/graphics/bitmap.h"

class Engine;
class SystemScreen;

constexpr int kGalleryListSize = 1024;
// A CG group holds this many names at most; names past it are left out of the group.
constexpr int kGalleryGroupNames = 100;
constexpr int kGalleryLabelSize = 64;
constexpr int kGalleryReplayNameSize = 32;

// Pictures of the page.
constexpr int GALLERY_BUTTON_SLOT = 2198;  // normal, hover and pressed after it
constexpr int GALLERY_LOCKED_SLOT = 2201;
constexpr int GALLERY_PARTIAL_SLOT = 2202;
constexpr int GALLERY_DIGITS_SLOT = 2203;  // then the viewer's previous CG
constexpr int GALLERY_CG_SLOT = 2204;
constexpr int GALLERY_MODE_MENU_SLOT = 2206;
constexpr int GALLERY_COUNT_TEXT_SLOT = 35;
constexpr int GALLERY_SCENE_TEXT_SLOT = 36;
constexpr int GALLERY_PREVIOUS_SPRITE = 5;
constexpr int GALLERY_CG_SPRITE = 6;

// Item kinds.
constexpr std::uint16_t GALLERY_ITEM_JUMP = 1;
constexpr std::uint16_t GALLERY_ITEM_CANCEL_LABEL = 2;
constexpr std::uint16_t GALLERY_ITEM_CG_GROUP = 10;
constexpr std::uint16_t GALLERY_ITEM_SCENE = 20;
constexpr std::uint16_t GALLERY_ITEM_SCENE_HIDDEN = 21;
constexpr std::uint16_t GALLERY_ITEM_SCENE_NAMED = 22;
constexpr std::uint16_t GALLERY_ITEM_SCENE_DESCRIBED = 23;
constexpr std::uint16_t GALLERY_ITEM_MUSIC = 30;
constexpr std::uint16_t GALLERY_ITEM_MUSIC_STOP = 31;

// Button groups the dispatcher reads.
constexpr std::uint16_t GALLERY_GROUP_JUMP = 0x100;
constexpr std::uint16_t GALLERY_GROUP_CG = 0x200;
constexpr std::uint16_t GALLERY_GROUP_SCENE = 0x300;
constexpr std::uint16_t GALLERY_GROUP_SCENE_DESCRIBED = 0x310;
constexpr std::uint16_t GALLERY_GROUP_MUSIC = 0x400;
constexpr std::uint16_t GALLERY_GROUP_MUSIC_STOP = 0x410;

// Command codes.
constexpr std::uint32_t UI_CODE_GALLERY_CG = 0x900010;
constexpr std::uint32_t UI_CODE_GALLERY_MUSIC = 0x900210;
constexpr std::uint32_t UI_CODE_GALLERY_MUSIC_STOP = 0x900215;

// View sub-states of the gallery page.
constexpr std::uint16_t GALLERY_VIEW_MENU = 0;
constexpr std::uint16_t GALLERY_VIEW_OPEN = 1;
constexpr std::uint16_t GALLERY_VIEW_NEXT = 2;
constexpr std::uint16_t GALLERY_VIEW_ZOOM_IN = 3;
constexpr std::uint16_t GALLERY_VIEW_SHOWN = 4;
constexpr std::uint16_t GALLERY_VIEW_ZOOM_OUT = 5;

// The viewer's zoom and fade, in and out.
constexpr std::uint32_t GALLERY_ZOOM_MS = 300;
constexpr float GALLERY_ZOOM_SCALE = 1.5f;
// The pointer this near an edge scrolls a CG larger than the screen.
constexpr std::int32_t GALLERY_SCROLL_EDGE = 100;

class GalleryData {
public:
    GalleryData();
    virtual ~GalleryData();
    GalleryData(const GalleryData&) = delete;
    GalleryData& operator=(const GalleryData&) = delete;

    void Reset();
    // The viewer's list and position; the view sub-state too when resetState is 1.
    void ClearView(std::uint32_t resetState);
    // 1 when the name (cut to 31 bytes) now marks the scene being replayed.
    std::uint32_t SetMarker(const char* name);
    // 1 when the name is the scene being replayed, whose mark is then cleared.
    std::uint32_t ClearMarker(const char* name);
    // Forgets the replay when the call stack it returns through is replaced (the game
    // starts over, a game is loaded): no replayed scene can be underway then.
    void ForgetReplay();

    char m_cgList[kGalleryListSize] = {};
    std::uint16_t m_viewState = GALLERY_VIEW_MENU;
    std::uint8_t m_seen[kGalleryGroupNames] = {};
    std::int32_t m_cgIndex = 0;
    std::int32_t m_cgCount = 0;
    std::uint32_t m_percentPending = 0;
    std::uint32_t m_cgPercentFlag = 0;
    std::int16_t m_cgPercentX = 0;
    std::int16_t m_cgPercentY = 0;
    std::int16_t m_digitWidth = 0;
    std::int16_t m_digitHeight = 0;
    std::uint32_t m_scPercentFlag = 0;
    std::int16_t m_scPercentX = 0;
    std::int16_t m_scPercentY = 0;
    std::int16_t m_scDigitWidth = 0;
    std::int16_t m_scDigitHeight = 0;
    std::uint32_t m_countFlag = 0;
    std::int16_t m_countX = 0;
    std::int16_t m_countY = 0;
    std::int16_t m_countFontSize = 0;
    std::uint8_t m_countR = 0;
    std::uint8_t m_countG = 0;
    std::uint8_t m_countB = 0;
    std::int16_t m_sceneTextX = 0;
    std::int16_t m_sceneTextY = 0;
    std::int16_t m_sceneTextFontSize = 0;
    std::int16_t m_shownTextButton = -1;  // -1: none
    std::uint8_t m_sceneTextR = 0;
    std::uint8_t m_sceneTextG = 0;
    std::uint8_t m_sceneTextB = 0;
    std::uint32_t m_cancelLabelSet = 0;
    char m_cancelLabel[kGalleryLabelSize] = {};
    std::uint32_t m_replaySet = 0;
    char m_replayScript[kGalleryReplayNameSize] = {};
    Bitmap m_lockedPixels;
    Bitmap m_partialPixels;
    std::int32_t m_musicButton = -1;
    std::int32_t m_scrollMinX = 0;
    std::int32_t m_scrollMinY = 0;
    std::uint32_t m_lastCgTime = 0;
    // The page's mode-menu flag, put aside while the viewer shows.
    std::uint32_t m_modeMenuAside = 0;
};

namespace GalleryScreen {

// The VIEW keys of "_system"; a missing key leaves its fields. 1.
std::uint32_t LoadViewLayout(Engine& engine);
// 1. The page waits for its items; the script goes on adding them.
std::uint32_t Open(Engine& engine, std::uint16_t itemCount, const char* background, const char* normal,
                   const char* hover, const char* pressed, const char* locked, const char* partial);
// 1 while more items are expected; 0 after the last one (the script yields) or when
// none is expected.
std::uint32_t AddItem(Engine& engine, std::uint16_t kind, std::int16_t left, std::int16_t top,
                      std::int16_t right, std::int16_t bottom, const char* text);
std::uint32_t DrawCgPercent(Engine& engine);
std::uint32_t OpenCgGroup(Engine& engine, std::int32_t buttonIndex);
// 1 when a CG is shown (or failed to load), 0 when the group is finished.
std::uint32_t ShowNextCg(Engine& engine);
// 1 while a scene's description is shown.
std::uint32_t UpdateSceneText(Engine& engine);
// One axis of the viewer's edge scrolling: the new position of a CG at position on a
// screen of size, with the pointer at pointer; minimum is screen minus CG size. Only a
// CG larger than the screen moves.
std::int32_t EdgeScroll(std::int32_t position, std::int32_t pointer, std::int32_t size, std::int32_t minimum);
// The page's step in its gallery state.
void StepView(Engine& engine, SystemScreen& page, std::uint32_t advance, std::uint32_t now);

}  // namespace GalleryScreen
