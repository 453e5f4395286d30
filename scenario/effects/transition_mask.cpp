/*
 * Turns a plane of levels into an opacity per pixel that rises over time, lower levels first. Load
 * decodes the levels and derives the timing; the owner sets m_startTime, and each Step then
 * computes one opacity per level in Update and spreads it over the pixels in Apply. After the
 * final step the mask stays idle until the next Load.
 */
#include "scenario/effects/transition_mask.h"

#include <algorithm>

#include "engine/graphics/grp_image.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

TransitionMask::TransitionMask() { SetSpeed(1); }

// Set the speed before Load, which derives the total time from it. At least 1 keeps Update from
// dividing by zero.
void TransitionMask::SetSpeed(std::int32_t speed) {
    m_speed = std::clamp(speed, 1, 100);
    for (int i = 0; i < kMaskLevels; ++i) m_thresholds[i] = static_cast<std::uint16_t>(m_speed * i);
}

std::uint32_t TransitionMask::Load(const char* path, std::uint64_t offset) {
    std::vector<std::uint8_t> bytes;
    GrpHeader h;
    // The header is checked against the data before the levels take memory.
    if (!path || !GrpImage::ReadFile(path, offset, &bytes) || !GrpImage::ReadHeader(bytes, &h) ||
        h.type != GRP_TYPE_MASK || !GrpImage::CanHoldMask(bytes))
        return 0;
    const std::size_t n = static_cast<std::size_t>(h.width) * h.height;
    // Decoded aside first: a plane of the wrong size leaves the loaded mask alone.
    std::vector<std::uint8_t> levels(n);
    if (n != 0 && !GrpImage::DecodeMask(bytes, levels.data(), n)) return 0;
    m_levels = std::move(levels);
    m_output.assign(n, 0);
    m_width = h.width;
    m_height = h.height;
    m_pixelCount = static_cast<std::int32_t>(n);
    const std::uint8_t highest = n ? *std::max_element(m_levels.begin(), m_levels.end()) : 0;
    m_levelCount = highest + 1;
    // Level i starts at speed * i. With speed 1, 256 levels and a base time of 1000, the ramp is
    // 744 and the last level is full at 255 + 744 = 999. A base of 200 is too short to share, so
    // the total becomes 456.
    const std::uint32_t spread =
        static_cast<std::uint32_t>(m_speed) * static_cast<std::uint32_t>(m_levelCount);
    if (m_baseTime >= spread) {
        m_totalTime = m_baseTime;
        m_rampTime = m_baseTime - spread;
    } else {
        m_rampTime = m_baseTime;
        m_totalTime = spread + m_baseTime;
    }
    std::fill(std::begin(m_opacity), std::end(m_opacity), 0);
    m_active = 1;
    return 1;
}

std::uint32_t TransitionMask::Update(std::uint32_t now) {
    if (now == m_lastTime) return 0;
    m_elapsed = now - m_startTime;
    // Returning 1 here lets Step apply the full opacity once before it goes idle.
    if (m_elapsed >= m_totalTime) {
        m_active = 0;
        std::fill(m_opacity, m_opacity + m_levelCount, 255);
        return 1;
    }
    // Counts the levels already started, so the subtraction below cannot wrap: speed 2 at 5 ms
    // gives 3 levels, starting at 0, 2 and 4.
    const std::int32_t n = static_cast<std::int32_t>(
        std::min<std::uint32_t>(m_elapsed / static_cast<std::uint32_t>(m_speed) + 1, m_levelCount));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t d = m_elapsed - m_thresholds[i];
        // A ramp of 0 ms makes every started level opaque at once.
        m_opacity[i] =
            d < m_rampTime ? static_cast<std::uint8_t>(static_cast<double>(d) / m_rampTime * 255.0) : 255;
    }
    m_lastTime = now;
    return 1;
}

void TransitionMask::Apply() {
    for (std::size_t k = 0; k < m_levels.size(); ++k) m_output[k] = m_opacity[m_levels[k]];
}

std::uint32_t TransitionMask::Step(std::uint32_t now) {
    if (!m_active) return MASK_IDLE;
    if (!Update(now)) return MASK_UNCHANGED;
    Apply();
    return MASK_APPLIED;
}

void TransitionMask::Release() {
    m_levels.clear();
    m_levels.shrink_to_fit();
    m_output.clear();
    m_output.shrink_to_fit();
    m_pixelCount = 0;
}
