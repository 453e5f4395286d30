#pragma once
// The ring select menu over the game screen (page 3): up to ten parts stand on a circle
// with the front one at the top; the ring turns a step at a time by its buttons, the
// arrow keys and the wheel, the front part opens its sub-menu (down to four levels below
// the top) or plays its scene. A plate and a title describe the front part, the titles
// of the levels passed through stay as a trail, and each title shows by its row how
// much of what lies under its part has been seen. Described by a section of
// "_ring_select"; opened by the script command 16:92. Unlike the other screens it is
// stepped by RingSelect::Frame, and the page's draw callback draws its own pictures.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/animation/graphic_element.h"
#include "engine/base/frame_timer.h"
#include "engine/resource/ini_file.h"

class Engine;
class ScriptVariables;

constexpr int kRingParts = 10;
constexpr std::uint32_t kRingDeepest = 4;  // levels 0 to 4
constexpr int kRingNameSize = 32;
constexpr std::uint32_t RING_ANIMATION_MS = 400;
constexpr std::uint32_t RING_TITLE_TURN_MS = 200;
// How far the ring opens out beyond its radius and comes back in.
constexpr float RING_OPENING_RADIUS = 300.0f;

// Level states.
constexpr std::uint16_t RING_OPENING = 0;
constexpr std::uint16_t RING_LEVEL_CHANGE = 0x10;
constexpr std::uint16_t RING_CLOSING_LEVEL = 0x11;
constexpr std::uint16_t RING_IDLE = 0xF000;

// Radius animations.
constexpr std::uint32_t RING_OPEN = 0;
constexpr std::uint32_t RING_CLOSE = 1;
constexpr std::uint32_t RING_GROW = 2;
constexpr std::uint32_t RING_SHRINK = 3;

// Page 3's slots: the page's twenty pictures from 2168; the mode menu takes 2176-2177.
constexpr int RING_FIRST_SLOT = 2168;
constexpr int RING_MODE_MENU_SLOT = 2176;
constexpr int RING_PARTS_SLOT = 2178;    // "base_parts": decorations
constexpr int RING_BUTTON_SLOT = 2179;   // "button": every button of the level
constexpr int RING_PLATE_SLOT = 2180;    // "graphic": the plates
constexpr int RING_TEXT_SLOT = 2181;     // "text": the fixed title of level 0
constexpr int RING_TITLE_SLOT = 2182;    // + depth, levels 0 to 3
constexpr int RING_TURNING_SLOT = 2186;  // the title being turned away
constexpr int RING_DEEPEST_SLOT = 2187;  // the title of level 4
constexpr int RING_FIRST_TEXT_SLOT = 30;

// Page 3's sprites.
constexpr int RING_PLATE_SPRITE = 0;
constexpr int RING_PREVIOUS_PLATE_SPRITE = 1;
constexpr int RING_TEXT_SPRITE = 3;
constexpr int RING_TITLE_SPRITE = 4;  // + depth, levels 0 to 3
constexpr int RING_TURNING_SPRITE = 8;
constexpr int RING_DEEPEST_SPRITE = 9;

// Decoration motions.
constexpr std::int32_t RING_DECORATION_SCROLL = 1;
constexpr std::int32_t RING_DECORATION_SPIN = 2;
// Where a scrolling decoration comes back in, and where it waits with the motion off.
constexpr float RING_DECORATION_PARK_X = 1280.0f;

// Seen states of a part.
constexpr std::int32_t RING_NOTHING_SEEN = 0;
constexpr std::int32_t RING_PARTLY_SEEN = 1;
constexpr std::int32_t RING_ALL_SEEN = 2;

struct RingPlateRect {
    std::uint16_t x = 0, y = 0, width = 0, height = 0;
};

class RingData {
public:
    RingData() { Reset(); }
    virtual ~RingData() = default;
    RingData(const RingData&) = delete;
    RingData& operator=(const RingData&) = delete;

    void Reset();
    // The turn fields of a new level: angleStep from the number of parts.
    void ResetAngle();
    // Saves the names of the level left and goes one level down below the front part;
    // 0 at the deepest level.
    std::uint32_t PushLevel(std::uint32_t now, const char* buttonName, const char* graphicName);
    // Goes one level up and gives back the names saved there (buffers of 64 bytes); 0 at
    // level 0.
    std::uint32_t PopLevel(std::uint32_t now, char* buttonName, char* graphicName);
    // One or more steps; 0 without parts. effect 0 jumps to the target at once.
    std::uint32_t RotateBack(std::uint32_t n, std::uint32_t now, std::uint32_t effect);
    std::uint32_t RotateForward(std::uint32_t n, std::uint32_t now, std::uint32_t effect);
    std::uint32_t StartRadiusAnimation(std::uint32_t now, std::uint32_t mode, std::uint32_t keepAngle,
                                       std::uint32_t effect);
    // 1 while an animation ran in this call (also the call that ends it).
    std::uint32_t UpdateAnimation(std::uint32_t now);
    // -1 no such part, 0 a sub-menu, 1 a scene not seen, 2 a seen scene.
    std::int32_t GetItemState(const char* key, const ScriptVariables& vars);
    // Counts the scenes under the part of the given level and digits into total and seen;
    // the part's own state.
    std::int32_t CountSeen(const ScriptVariables& vars, std::int32_t* total, std::int32_t* seen,
                           std::uint32_t depth, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                           std::uint32_t p4);
    // The key of part `part` (1 to 10) on the current level and path.
    void PartKey(std::uint32_t part, char* out, std::size_t outSize) const;
    // The definition's value of key in the ring's section; 0 (out empty) when missing.
    std::uint32_t Value(const char* key, char* out, std::size_t outSize);

    std::uint32_t m_omakeMode = 0;
    std::uint16_t m_levelState = RING_IDLE;
    std::uint32_t m_depth = 0;
    std::uint32_t m_path[kRingDeepest] = {};
    std::uint32_t m_firstPartButton = 0;
    std::uint32_t m_partCount = 0;
    std::uint32_t m_front = 0;
    std::uint32_t m_previous = 0;
    char m_section[32] = {};
    IniFile m_ini;
    float m_angle = 0, m_angleStart = 0, m_angleTarget = 0, m_angleStep = 0, m_angleDelta = 0;
    float m_centreX = 0, m_centreY = 0, m_radius = 0;
    float m_radiusNow = 0, m_radiusStart = 0, m_radiusTarget = 0, m_radiusDelta = 0;
    float m_alpha = 0, m_alphaStart = 0, m_alphaTarget = 0, m_alphaDelta = 0;
    std::uint32_t m_animating = 0;
    std::uint32_t m_startTime = 0;
    std::uint32_t m_duration = RING_ANIMATION_MS;
    char m_buttonNames[kRingDeepest + 1][kRingNameSize] = {};
    char m_graphicNames[kRingDeepest + 1][kRingNameSize] = {};
    std::uint32_t m_buttonsDirty = 0;
    // Per part, indexed by part number - 1.
    RingPlateRect m_plateRect[kRingParts];
    std::int16_t m_plateX = 0;
    std::int16_t m_plateY = 0;
    std::uint32_t m_titleDirty = 0;
    char m_titleName[kRingParts][kRingNameSize] = {};
    char m_shownTitle[kRingNameSize] = {};
    std::int32_t m_seenState[kRingParts] = {};
    GraphicElement m_decorations[kRingParts];
    std::int32_t m_decorationMotion[kRingParts] = {};
    float m_decorationSpeed[kRingParts] = {};
    FrameTimer m_timer;
};

namespace RingSelect {

// 1 opened; 0 when "_ring_select" or its section cannot be found (nothing is shown and
// the script goes on). The level argument is not used.
std::uint32_t Open(Engine& engine, const char* section, std::uint32_t level);
// Each frame in UI sub-mode 0xA00. 1.
std::uint32_t Frame(Engine& engine);
// Page 3's draw callback: phase 0 before the page's first sprites, 1 after them.
void DrawCallback(Engine& engine, std::uint32_t phase);
// The button actions. 1.
std::uint32_t RotateBack(Engine& engine);
std::uint32_t RotateForward(Engine& engine);
std::uint32_t EnterLevel(Engine& engine, const char* text);
std::uint32_t LeaveLevel(Engine& engine);

void AddControlButtons(Engine& engine);
void BuildLevel(Engine& engine, std::uint32_t first);
void AddReturnButton(Engine& engine);
void UpdateButtonKinds(Engine& engine);
void PlaceParts(Engine& engine);
void ShowPlate(Engine& engine);
void UpdateTitle(Engine& engine);
// 1 while the ring's page is open and the ring moves: the dispatcher takes no clicks.
std::uint32_t Turning(const Engine& engine);

}  // namespace RingSelect
