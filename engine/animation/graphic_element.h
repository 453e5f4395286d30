#pragma once
// One complete drawing state of a picture, copied by value everywhere (keys, snapshots,
// the backlog). Plain data; the stored form is written field by field (graphic_image.h).
#include <cstdint>

// Motion mode values. 0 in any mode word means the value does not move.
constexpr std::uint16_t MOTION_NONE = 0;
constexpr std::uint16_t MOTION_LINEAR = 16;
constexpr std::uint16_t MOTION_STEP = 17;       // position: add the target per update
constexpr std::uint16_t MOTION_HOLD = 32;       // position: only waits
constexpr std::uint16_t MOTION_SINE = 48;       // position: sine swing
constexpr std::uint16_t MOTION_COSINE = 64;     // position: cosine swing
constexpr std::uint16_t MOTION_TURN_UP = 32;    // rotation: linear, upwards through 360
constexpr std::uint16_t MOTION_SPIN_UP = 33;    // rotation: add the target per update
constexpr std::uint16_t MOTION_TURN_DOWN = 48;  // rotation: linear, downwards through 0
constexpr std::uint16_t MOTION_SPIN_DOWN = 49;  // rotation: subtract the target per update
constexpr std::uint16_t ALPHA_HOLD = 1;
constexpr std::uint16_t ALPHA_PULSE_UP = 32;
constexpr std::uint16_t ALPHA_PULSE_DOWN = 48;
constexpr std::uint16_t RECT_GROW_BACK = 17;  // width/height grow left/up, the far edge still

// Index names of the source rectangle.
constexpr int RECT_X = 0;
constexpr int RECT_Y = 1;
constexpr int RECT_WIDTH = 2;
constexpr int RECT_HEIGHT = 3;

// "No centre given": the draw path then uses the middle of the picture.
constexpr float kNoCentre = 9990.0f;

struct GraphicElement {
    float m_position[3] = {};  // z is carried and drawn, never animated
    float m_rotation[3] = {};  // degrees
    float m_scale[3] = {};
    float m_alpha = 0.0f;         // in the alpha pulse modes the target's alpha is the step
    float m_colour[4] = {};       // copied, never interpolated nor drawn
    float m_swing[3] = {};        // phase angles in degrees for the swing modes
    std::int32_t m_rect[4] = {};  // x, y, width, height in texture pixels
    std::uint16_t m_positionMode[3] = {};
    std::uint16_t m_rotationMode[3] = {};
    std::uint16_t m_scaleMode[3] = {};
    std::uint16_t m_alphaMode = 0;
    std::uint16_t m_reservedMode[4] = {};  // never set here; travels with the element
    std::uint16_t m_rectMode[4] = {};
    std::uint32_t m_reserved = 0;
    std::uint32_t m_duration = 0;  // ms that a key takes

    // Neutral values: nothing moved, turned or faded; scale and alpha 1. The rectangle is
    // cleared only with resetRect, so a picture keeps its cut-out across resets.
    void Reset(std::uint32_t resetRect);
    // Clears the modes a new key must set itself; spins (33, 49) and the rectangle modes
    // keep running, so a spin lasts across keys.
    void ClearKeyModes();
};
