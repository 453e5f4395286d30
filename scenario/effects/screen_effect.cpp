/*
 * Runs two timed effects, a coloured flash over the picture and a shake, each as a keyed animation
 * on its own graphic object. Engine::Flash and Engine::Shake set up the keys from the frame time
 * and then start the matching wait. Update has to be called with the advancing time, as it clears
 * the running flag of an effect that has settled or is forced to end. Draw paints only the flash,
 * and only while its flag is set.
 */
#include "scenario/effects/screen_effect.h"

#include <cmath>

#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "scenario/scene/slot_drawing.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Target alpha of the three keys: fade in, hold, fade out. The hold is a key whose target equals
// the one before it.
constexpr float kFlashSteps[3] = {0.8f, 0.8f, 0.0f};
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

}  // namespace

ScreenEffect::ScreenEffect() { Reset(); }

void ScreenEffect::Reset() {
    m_flash.Reset(1);
    m_shake.Reset(1);
    m_flashRunning = 0;
    m_additive = 0;
    m_flashSlot = 0;
    m_shakeRunning = 0;
}

std::uint32_t ScreenEffect::SetupFlash(std::uint32_t additive, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t now, std::uint32_t fadeIn, std::uint32_t hold,
                                       std::uint32_t fadeOut) {
    GraphicObject& f = m_flash;
    f.Reset(1);
    f.SetSourceRect(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    f.SetAlpha(1.0f, 0);
    f.SetTimeBase(now);
    const std::uint32_t times[3] = {fadeIn, hold, fadeOut};
    for (int k = 0; k < 3; ++k) {
        f.BeginKey();
        f.SetKeyDuration(times[k]);
        f.SetKeyAlpha(MOTION_LINEAR, kFlashSteps[k]);
        f.PushKey();
    }
    m_flashRunning = 1;
    m_additive = static_cast<std::uint16_t>(additive);
    return 1;
}

std::uint32_t ScreenEffect::SetupShake(std::uint32_t direction, std::uint32_t count, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t now) {
    float dx = 0.0f, dy = 0.0f;
    if (direction != SHAKE_STILL) {
        // Direction 0 picks one of 16 directions at random, and 1 to 16 name them in steps of 22.5
        // degrees. Direction 1 has angle 0 and moves only along negative y; direction 5 has index
        // 4, so 90 degrees, and moves along positive x.
        const std::uint32_t index =
            direction == 0 ? static_cast<std::uint32_t>(NextRandom()) & 15u : direction - 1;
        const double angle = static_cast<double>(index) * 22.5 * kDegrees;
        dx = static_cast<float>(std::sin(angle) * SHAKE_AMPLITUDE);
        dy = static_cast<float>(-std::cos(angle) * SHAKE_AMPLITUDE);
    }
    GraphicObject& s = m_shake;
    s.Reset(1);
    s.SetSourceRect(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    s.SetTimeBase(now);
    // Each count is one half-wave of the sine. Whole multiples of 180 degrees end at zero
    // displacement, so the picture finishes where it began: a count of 3 swings through 540
    // degrees in three half-wave times.
    const float swing = static_cast<float>(count) * 180.0f;
    s.BeginKey();
    s.SetKeyDuration(count * SHAKE_HALF_WAVE_MS);
    s.SetKeyPositionSwing(MOTION_SINE, dx, swing, MOTION_SINE, dy, swing, 0, 0.0f, 0.0f);
    s.PushKey();
    m_shakeRunning = 1;
    return 1;
}

std::uint32_t ScreenEffect::Update(std::uint32_t now, std::uint32_t force) {
    // Forced keys keep their chained times, which would hold a flash until its last key
    // begins with nothing left to show: forced, an effect ends here.
    if (m_flashRunning && (ObjectSettled(m_flash, now, force) || force)) m_flashRunning = 0;
    if (m_shakeRunning && (ObjectSettled(m_shake, now, force) || force)) m_shakeRunning = 0;
    return 1;
}

std::uint32_t ScreenEffect::Draw(Engine& e) {
    if (!m_flashRunning) return 0;
    GraphicsSystem& g = e.m_graphics;
    const int slot = static_cast<int>(m_flashSlot);
    if (m_additive) {
        // Both blend settings are put back in reverse order after the draw, so that later pictures
        // are not drawn additively.
        g.m_mesh.SetBlendMode(MESH_MODE_WORLD);
        g.m_device.SetBlendAdditive();
        DrawImageWithElement(e, slot, m_flash.m_current, 0);
        g.m_device.SetBlendNormal();
        g.m_mesh.SetBlendMode(MESH_MODE_SPRITE);
    } else {
        DrawImageWithElement(e, slot, m_flash.m_current, 0);
    }
    return 1;
}

std::uint32_t Engine::Flash(std::uint32_t additive, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                            std::uint32_t fadeIn, std::uint32_t hold, std::uint32_t fadeOut) {
    // Returns before StartWait, so a skipped flash holds nothing up.
    if (m_textBox.m_skipMode) return 0;
    m_effect.m_flashSlot = FLASH_SLOT;
    if (!m_graphics.CreateImageSlot(FLASH_SLOT, m_gameSize.width, m_gameSize.height, plat::GPU_FMT_A8R8G8B8,
                                    plat::GPU_POOL_MANAGED))
        return 0;
    // The slot is filled fully opaque; the flash gets its transparency from the animated alpha
    // when it is drawn.
    m_graphics.m_imageSlots[FLASH_SLOT].Fill(red, green, blue, 255);
    m_effect.SetupFlash(additive, m_gameSize.width, m_gameSize.height, m_frameTime, fadeIn, hold, fadeOut);
    StartWait(WAIT_FLASH, 0);
    return 1;
}

std::uint32_t Engine::Shake(std::uint32_t direction, std::uint32_t count) {
    if (m_textBox.m_skipMode) return 0;
    m_effect.SetupShake(direction, count, m_gameSize.width, m_gameSize.height, m_frameTime);
    StartWait(WAIT_SHAKE, 0);
    return 1;
}
