#pragma once
#include <cstdint>

// Program-wide mouse mapping from client pixels to game coordinates: written by
// Engine::CreateMainWindow and Engine::ChangeScreenMode, read by the mouse handlers.
// (The rest of the input state joins here with the input component.)
struct InputMouseMapping {
    std::int16_t offsetX = 0;
    std::int16_t offsetY = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::uint32_t clientWidth = 0;
    std::uint32_t clientHeight = 0;
};

extern InputMouseMapping g_mouseMapping;
