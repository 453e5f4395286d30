/*
 * Puts a drawing state back to neutral, or stops only its motion between keys; both work in place
 * and leave m_reservedMode as it was.
 */
#include "engine/animation/graphic_element.h"

#include "engine/base/forbidden.h"

void GraphicElement::Reset(std::uint32_t resetRect) {
    for (int i = 0; i < 3; ++i) {
        m_position[i] = 0.0f;
        m_rotation[i] = 0.0f;
        m_scale[i] = 1.0f;
        m_swing[i] = 0.0f;
        m_positionMode[i] = 0;
        m_rotationMode[i] = 0;
        m_scaleMode[i] = 0;
    }
    m_alpha = 1.0f;
    for (float& c : m_colour) c = 1.0f;
    m_alphaMode = 0;
    for (std::uint16_t& m : m_rectMode) m = 0;
    m_reserved = 0;
    m_duration = 0;
    if (resetRect) {
        for (std::int32_t& r : m_rect) r = 0;
    }
}

void GraphicElement::ClearKeyModes() {
    for (int i = 0; i < 3; ++i) {
        m_positionMode[i] = 0;
        m_scaleMode[i] = 0;
        // Judged for each axis alone: x in MOTION_SPIN_UP turns on while y in MOTION_TURN_UP is
        // stopped.
        if (m_rotationMode[i] != MOTION_SPIN_UP && m_rotationMode[i] != MOTION_SPIN_DOWN)
            m_rotationMode[i] = 0;
    }
    m_alphaMode = 0;
}
