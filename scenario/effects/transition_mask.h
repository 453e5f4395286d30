#pragma once
// A rule mask: an 8-bit grey picture (the GRP mask variant) that orders the pixels of a
// mask wipe. Level i starts speed x i ms after the start and fades in over the ramp
// time; each step writes one opacity per pixel into the output, which the screen
// transition puts into the alpha of its capture. Main thread only.
#include <cstdint>
#include <vector>

constexpr std::uint32_t MASK_BASE_TIME_DEFAULT = 1000;
constexpr int kMaskLevels = 256;

// Results of TransitionMask::Step.
constexpr std::uint32_t MASK_IDLE = 0;
constexpr std::uint32_t MASK_UNCHANGED = 1;
constexpr std::uint32_t MASK_APPLIED = 2;

class TransitionMask {
public:
    TransitionMask();
    virtual ~TransitionMask() = default;

    // The picture at offset of path. 0 for a missing file, another type, or a plane that
    // does not decode to width x height levels; the mask is then as it was.
    std::uint32_t Load(const char* path, std::uint64_t offset);
    // Clamped to 1..100.
    void SetSpeed(std::int32_t speed);
    void SetBaseTime(std::uint32_t ms) { m_baseTime = ms; }
    std::uint32_t Step(std::uint32_t now);
    // 0 when now is the time of the last step, else 1.
    std::uint32_t Update(std::uint32_t now);
    void Apply();
    void Release();

    std::uint32_t m_active = 0;
    std::uint32_t m_baseTime = MASK_BASE_TIME_DEFAULT;
    std::uint32_t m_totalTime = 0;
    std::uint32_t m_rampTime = 0;
    std::uint32_t m_elapsed = 0;
    std::int32_t m_speed = 1;
    std::uint32_t m_startTime = 0;
    std::uint32_t m_lastTime = 0;
    std::int32_t m_levelCount = 0;
    std::uint16_t m_thresholds[kMaskLevels] = {};
    std::uint8_t m_opacity[kMaskLevels] = {};
    std::vector<std::uint8_t> m_levels;  // width x height, top row first
    std::vector<std::uint8_t> m_output;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_pixelCount = 0;
    std::uint32_t m_captureIndex = 0;
    std::uint32_t m_lastStep = 0;
};
