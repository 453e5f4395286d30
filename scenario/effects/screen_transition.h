#pragma once
// Every change of the scene goes through the screen transition. The scene is drawn into
// render target capture index; Begin flips the index, so the old picture stays in the
// other target while the new one is drawn live, and each frame the transition draws the
// two with its animated objects: fades, strips, tiles, slides, zooms, doors, mosaics and
// rule-mask wipes. At rest it shows the current target. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/graphic_object.h"
#include "scenario/effects/transition_mask.h"

class Engine;

constexpr int kTransitionObjects = 601;  // the template and 600 pieces
constexpr int kTransitionPieces = kTransitionObjects - 1;
constexpr std::uint32_t TRANSITION_MASK_EFFECT = 0xFFFF;

// Phases.
constexpr std::uint8_t TRANSITION_PHASE_BEGUN = 0;
constexpr std::uint8_t TRANSITION_PHASE_MOSAIC_THEN_FADE = 2;
constexpr std::uint8_t TRANSITION_PHASE_MOSAIC_OUT = 3;
constexpr std::uint8_t TRANSITION_PHASE_MOSAIC_IN = 4;
constexpr std::uint8_t TRANSITION_PHASE_SWAP_FIRST_HALF = 6;
constexpr std::uint8_t TRANSITION_PHASE_MASK = 8;
constexpr std::uint8_t TRANSITION_PHASE_PIECES = 9;

// Draw kinds: which target is drawn with which object, see DrawTransition.
constexpr std::uint8_t TRANSITION_DRAW_NONE = 9;

class ScreenTransition {
public:
    ScreenTransition();
    virtual ~ScreenTransition() = default;
    ScreenTransition(const ScreenTransition&) = delete;
    ScreenTransition& operator=(const ScreenTransition&) = delete;

    void SetScreenSize(std::int32_t width, std::int32_t height);
    // 0 while one runs or is requested; enabled 0 turns the effect into 0 (at once).
    std::uint32_t Begin(std::uint32_t effect, std::uint32_t argument, std::uint32_t enabled);
    void Setup(std::uint32_t now);
    // 0 when nothing runs; cancel ends the running one at once.
    std::uint32_t Update(std::uint32_t now, std::uint32_t cancel);
    void Reset();
    void FreeCapture();
    std::uint32_t LoadMask(const char* path, std::uint64_t offset);
    // Running or waiting to be set up.
    bool InProgress() const { return m_running || m_requested; }

    void SetMosaic(std::uint32_t start, std::uint32_t duration, std::int32_t from, std::int32_t to);
    // 1 while the block size still moves, on the system clock.
    std::uint32_t StepMosaic();
    // The two captures at the screen size, opaque black, where they are not yet made.
    void MakeCapture();
    // The pieces that are made, of those the effect counts.
    std::int32_t PiecesMade() const;
    // Capture B := capture A in blocks of block x block pixels of their centre pixel.
    void Pixelate(std::int32_t block);

    // The template and the pieces, up to kTransitionObjects: the first three (those every
    // effect may use) at once, the rest as an effect makes them.
    std::vector<GraphicObject> m_objects = std::vector<GraphicObject>(3);
    std::int32_t m_pieceCount = 0;
    std::uint32_t m_captureIndex = 0;
    std::int32_t m_mosaicCurrent = 0;
    std::int32_t m_mosaicFrom = 0;
    std::int32_t m_mosaicTo = 0;
    std::uint32_t m_effect = 0;
    std::uint32_t m_running = 0;
    std::uint32_t m_requested = 0;
    std::uint8_t m_phase = TRANSITION_PHASE_PIECES;
    std::uint8_t m_drawKind = TRANSITION_DRAW_NONE;
    // Pixels as the render targets hold them (blue, green, red, alpha), width x height.
    std::unique_ptr<std::uint8_t[]> m_captureA;
    std::unique_ptr<std::uint8_t[]> m_captureB;
    std::int32_t m_captureWidth = 0;
    std::int32_t m_captureHeight = 0;
    std::uint32_t m_mosaicStart = 0;
    std::uint32_t m_mosaicDuration = 0;
    TransitionMask m_mask;

private:
    // Object index as a fresh copy of the template.
    GraphicObject& Piece(int index);
    void SetupFade(std::uint32_t now, std::uint8_t kind, std::uint32_t ms, float alphaFrom, float alphaTo,
                   float scaleFrom, float scaleTo);
    void SetupStrips(std::uint32_t now, std::uint32_t ms, std::uint32_t delay, bool columns, bool back,
                     bool staggered);
    void SetupTiles(std::uint32_t now, int pattern);
    void SetupHalves(std::uint32_t now, bool vertical, bool closing, bool doors);
    void SetupSwap(std::uint32_t now, bool secondHalf);
    // 1 while any piece moves; 0 as well without pieces.
    bool UpdatePieces(std::uint32_t now);
};

// Engine::StartTransition, Engine::TickTransition, Engine::DrawTransition and
// Engine::LoadTransitionMask (scenario/effects/screen_transition.cpp) are the game's
// roads into it.
