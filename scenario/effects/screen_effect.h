#pragma once
// The flash (a full-screen rectangle of one colour over the scene, under the message
// window) and the shake (the scene swinging in one of sixteen directions), each driven
// by a graphic object. The script waits for their ends through the waits 13 and 14, which
// read the running flags. Main thread only.
#include <cstdint>

#include "engine/animation/graphic_object.h"

class Engine;

// Image slot of the flash rectangle.
constexpr int FLASH_SLOT = 2238;
// How far the shake moves the scene (pixels) and the time of one half-wave (ms).
constexpr float SHAKE_AMPLITUDE = 32.0f;
constexpr std::uint32_t SHAKE_HALF_WAVE_MS = 100;
// A shake direction that keeps the scene still for its time.
constexpr std::uint32_t SHAKE_STILL = 99;

class ScreenEffect {
public:
    ScreenEffect();
    virtual ~ScreenEffect() = default;
    ScreenEffect(const ScreenEffect&) = delete;
    ScreenEffect& operator=(const ScreenEffect&) = delete;

    void Reset();
    // Opaque at once, to 0.8 over fadeIn, held for hold, out over fadeOut. 1.
    std::uint32_t SetupFlash(std::uint32_t additive, std::uint32_t width, std::uint32_t height,
                             std::uint32_t now, std::uint32_t fadeIn, std::uint32_t hold,
                             std::uint32_t fadeOut);
    // Direction 0: a random one of the sixteen; 1 to 16: up, then clockwise in steps of
    // 22.5 degrees; 99: still. One half-wave per count. 1.
    std::uint32_t SetupShake(std::uint32_t direction, std::uint32_t count, std::uint32_t width,
                             std::uint32_t height, std::uint32_t now);
    // force (skip mode) ends both in this update. 1.
    std::uint32_t Update(std::uint32_t now, std::uint32_t force);
    // 1 when the flash was drawn, 0 when none runs.
    std::uint32_t Draw(Engine& engine);

    GraphicObject m_flash;
    std::uint32_t m_flashRunning = 0;
    std::uint16_t m_additive = 0;
    std::uint32_t m_flashSlot = 0;
    GraphicObject m_shake;
    std::uint32_t m_shakeRunning = 0;
};

// Engine::Flash and Engine::Shake (scenario/effects/screen_effect.cpp) start them for the
// script: nothing in skip mode (result 0), else a wait for the end and 1.
