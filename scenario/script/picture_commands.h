#pragma once
// The picture commands' calls into the components that show the scene's effects:
// the screen transition, rule masks, movies, flash and shake, calendar and gauge. The
// default table holds the components' own operations; tests install their own.
// Main thread only.
#include <cstdint>

class Engine;

struct PictureCommandHooks {
    // Engine::StartTransition (effect, argument): 0 whether or not it began.
    std::uint32_t (*startTransition)(Engine& engine, std::uint32_t effect, std::uint32_t argument);
    // Engine::LoadTransitionMask (name): 0 when the mask cannot be loaded.
    std::uint32_t (*loadTransitionMask)(Engine& engine, const char* name);
    // Engine::PlayMovie (name, variable kind, index): 1 when the movie started.
    std::uint32_t (*playMovie)(Engine& engine, const char* name, std::uint32_t kind, std::uint32_t index);
    // Engine::PlayLayerMovie (layer, name, second name, loop, x, y).
    std::uint32_t (*playLayerMovie)(Engine& engine, int layer, const char* name, const char* second,
                                    std::uint32_t loop, std::uint32_t x, std::uint32_t y);
    // Engine::StopLayerMovie (layer).
    std::uint32_t (*stopLayerMovie)(Engine& engine, int layer);
    // Engine::Flash (additive, red, green, blue, fade-in, hold, fade-out): 1 when it started.
    std::uint32_t (*flash)(Engine& engine, std::uint32_t additive, std::uint8_t red, std::uint8_t green,
                           std::uint8_t blue, std::uint32_t fadeIn, std::uint32_t hold,
                           std::uint32_t fadeOut);
    // Engine::Shake (direction, count): 1 when it started.
    std::uint32_t (*shake)(Engine& engine, std::uint32_t direction, std::uint32_t count);
    // Engine::SetCalendar (name), Calendar::Show and Calendar::Hide (frame time).
    std::uint32_t (*setCalendar)(Engine& engine, const char* name);
    std::uint32_t (*showCalendar)(Engine& engine, std::uint32_t now);
    std::uint32_t (*hideCalendar)(Engine& engine, std::uint32_t now);
    // Engine::SetEcstacyNavi (show, name).
    std::uint32_t (*setEcstacyNavi)(Engine& engine, std::uint32_t show, const char* name);
    // The rule-mask wipe's total time (ms) and TransitionMask::SetSpeed.
    void (*setMaskWipeTime)(Engine& engine, std::uint32_t ms);
    void (*setMaskSpeed)(Engine& engine, std::uint32_t speed);
};

const PictureCommandHooks& DefaultPictureCommandHooks();
// Null restores the defaults.
void SetPictureCommandHooks(const PictureCommandHooks* hooks);
