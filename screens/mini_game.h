#pragma once
// The timed click game a script starts with 80:100: a zoomable level picture scrolled at
// the screen edges, hidden hit areas worth points, level-ups, a countdown and an end
// button, all described by a section of "_mg_sys". It runs in its own mode (0xF10), so
// the game screen neither runs nor draws meanwhile; the level reached goes to $glo 0.
// One instance at most, on the heap, its pointer beside the Engine. Main thread only.
#include <cstdint>

#include "engine/animation/graphic_element.h"
#include "engine/animation/graphic_object.h"
#include "engine/resource/ini_file.h"
#include "scenario/scene/button.h"

class Engine;

constexpr int MINIGAME_FIRST_SLOT = 2268;
constexpr int MINIGAME_PARTS_SLOT = 2278;
constexpr int MINIGAME_LAST_SLOT = 2287;
constexpr int MINIGAME_FIRST_TEXT_SLOT = 55;
constexpr int MINIGAME_LAST_TEXT_SLOT = 59;

// States.
constexpr std::uint16_t MINIGAME_FADE_IN = 1;
constexpr std::uint16_t MINIGAME_PLAY = 2;
constexpr std::uint16_t MINIGAME_LEVEL_UP = 3;
constexpr std::uint16_t MINIGAME_END = 4;
constexpr std::uint16_t MINIGAME_FINISH = 5;

constexpr int kMiniGameZoomSteps = 6;
constexpr int kMiniGameLevels = 4;
constexpr int kMiniGameEffects = 32;
constexpr int kMiniGameHitAreas = 20;
constexpr int kMiniGamePoints = 10;
constexpr int kMiniGameNameSize = 32;

// Effect kinds of SpawnEffect.
constexpr std::uint32_t MINIGAME_SCORE_POPUP = 0;
constexpr std::uint32_t MINIGAME_LEVEL_BURST = 1;

struct MiniGameHitArea {
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0;  // all four bounds inclusive
    char voice[kMiniGameNameSize] = {};
    std::int32_t pointIndex = 0;
};

struct MiniGamePoint {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;  // score picture in the parts picture
    std::int32_t points = 0;
};

struct MiniGameRect {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

class MiniGame {
public:
    MiniGame();
    virtual ~MiniGame() = default;
    MiniGame(const MiniGame&) = delete;
    MiniGame& operator=(const MiniGame&) = delete;

    std::uint32_t Load(Engine& e, const char* section, const char* path, std::uint32_t offset,
                       std::uint32_t size);
    // 0 once the game has finished.
    std::uint32_t Step(Engine& e);
    std::uint32_t Draw(Engine& e);

    std::uint32_t LoadSettings();
    std::uint32_t LoadPictures(Engine& e);
    // The size of the level-0 picture, and what follows from it: the first zoom, the
    // centring, the level picture's element and the zoom's pan limits.
    std::uint32_t SetBaseSize(std::int32_t width, std::int32_t height);
    std::uint32_t LoadLevelPicture(Engine& e, int level);
    std::uint32_t LoadHitAreas(Engine& e, int level);
    std::uint32_t LoadEndButton();
    std::uint32_t SetZoom(int delta);
    std::uint32_t ClampPan();
    std::uint32_t UpdateMouse(std::int32_t x, std::int32_t y);
    std::uint32_t Click(std::uint32_t buttonState);
    std::uint32_t SpawnEffect(std::uint32_t kind, int index);
    // 0 for a null or empty name.
    std::uint32_t QueueVoice(const char* name);
    // 1 when a voice started.
    std::uint32_t PlayPendingVoice(Engine& e);
    // 1 when the shown time changed.
    std::uint32_t UpdateTime(std::uint32_t now);
    // The game stood still for ms (a box or dialog held it): the time limit moves on by as much.
    void HoldClock(std::uint32_t ms);

    std::uint32_t m_firstSlot = MINIGAME_FIRST_SLOT;
    std::uint32_t m_partsSlot = MINIGAME_PARTS_SLOT;
    std::uint32_t m_screenWidth = 0;
    std::uint32_t m_screenHeight = 0;
    std::uint16_t m_state = 0;
    IniFile m_ini;
    char m_section[32] = {};
    char m_levelPictures[kMiniGameLevels][kMiniGameNameSize] = {};
    std::int32_t m_level = 0;
    float m_zoomTable[kMiniGameZoomSteps] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t m_zoomIndex = 0;
    std::int32_t m_centreOffsetX = 0, m_centreOffsetY = 0;
    std::int32_t m_baseWidth = 0, m_baseHeight = 0;
    std::int32_t m_firstZoomWidth = 0, m_firstZoomHeight = 0;
    std::int32_t m_zoomedWidth = 0, m_zoomedHeight = 0;
    std::int32_t m_panX = 0, m_panY = 0;
    std::int32_t m_panMinX = 0, m_panMinY = 0, m_panMaxX = 0, m_panMaxY = 0;
    std::int32_t m_mouseX = 0, m_mouseY = 0;
    std::int32_t m_pictureX = 0, m_pictureY = 0;
    float m_factorX = 1.0f, m_factorY = 1.0f;
    std::int32_t m_bandLeft = 0, m_bandTop = 0, m_bandRight = 0, m_bandBottom = 0;
    std::int32_t m_moveAdd = 0;
    std::int32_t m_levelUp[3] = {};
    std::int32_t m_score = 0;
    std::uint32_t m_showOption = 1;
    GraphicElement m_levelElement, m_optionElement, m_faceElement, m_cursorElement;
    GraphicElement m_digitElements[4];  // minutes tens, units, seconds tens, units
    GraphicElement m_separatorElement;
    GraphicObject m_effects[kMiniGameEffects];
    std::int32_t m_nextEffect = 0;
    float m_fade = 0.0f;
    Button m_endButton;
    MiniGameHitArea m_hitAreas[kMiniGameHitAreas];
    std::int32_t m_hitAreaCount = 0;
    MiniGamePoint m_points[kMiniGamePoints];
    MiniGameRect m_effectRects[kMiniGamePoints];
    float m_cursorPulse = 0.02f;
    std::uint32_t m_now = 0;
    std::uint32_t m_timeLimit = 0;
    std::uint32_t m_startTime = 0;
    std::uint32_t m_timeRunning = 1;
    char m_shownMinutes[4] = {};
    char m_shownSeconds[4] = {};
    std::int32_t m_faceStepX = 0, m_faceStepY = 0;
    std::uint32_t m_digitWidth = 0, m_digitHeight = 0, m_digitStepX = 0, m_digitStepY = 0;
    char m_levelVoices[kMiniGameLevels][kMiniGameNameSize] = {};
    char m_endVoices[3][kMiniGameNameSize] = {};
    std::uint32_t m_voicePending = 0;
    char m_pendingVoice[kMiniGameNameSize] = {};

private:
    // The key's value, or an empty text when it is missing.
    std::uint32_t Value(const char* key, char* out, std::size_t outSize);
};

// The running mini-game, or null; DeleteMiniGame ends it without a trace.
MiniGame* TheMiniGame();
void DeleteMiniGame();
