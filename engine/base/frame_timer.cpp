/*
 * Turns clock readings into frame numbers counted from Start. Init picks the clock and its units
 * per second, Start records the origin, and Tick and MsUntilDue both read that same clock through
 * Now. Of those two, Tick alone moves m_lastFrame on; MsUntilDue only measures against it.
 */
#include "engine/base/frame_timer.h"

#include "platform/clock.h"
#include "engine/base/forbidden.h"

void FrameTimer::Init() {
    std::uint64_t frequency = 0;
    if (plat::GetClock().QueryFrequency(&frequency) && frequency != 0) {
        m_usesCounter = 1;
        m_frequency = frequency;
    } else {
        // The millisecond clock; its 1 ms period is what timeBeginPeriod would give.
        m_usesCounter = 0;
        m_frequency = 1000;
        m_periodHeld = true;
    }
    m_fps = 60;
    m_lastFrame = 0;
}

int FrameTimer::Start(std::int32_t framesPerSecond) {
    m_fps = framesPerSecond;
    if (m_usesCounter) {
        std::uint64_t now = 0;
        if (!plat::GetClock().QueryCounter(&now)) return 0;
        m_startCount = now;
    } else {
        m_startCount = plat::TimeGetTime();
    }
    m_lastFrame = 0;
    return 1;
}

bool FrameTimer::Now(std::uint64_t* now) const {
    if (!m_usesCounter) {
        *now = plat::TimeGetTime();
        return true;
    }
    return plat::GetClock().QueryCounter(now);
}

std::uint32_t FrameTimer::Tick() {
    std::uint64_t now = 0;
    if (!Now(&now)) return 0;
    if (m_fps <= 0) return 0;
    // Whole clock units per frame, rounded down: 1000 / 30 gives 33. A rate above the frequency
    // gives 0, which must be caught before it is used as a divisor.
    auto frameLength = static_cast<std::int64_t>(m_frequency) / m_fps;
    if (frameLength <= 0) return 0;
    auto frame = static_cast<std::uint32_t>((static_cast<std::int64_t>(now) - static_cast<std::int64_t>(m_startCount)) /
                                            frameLength);
    if (frame == m_lastFrame) return 0;
    // Frames missed by a late call are reported together: frame 5 after frame 2 returns 3.
    std::uint32_t result = frame - m_lastFrame;
    m_lastFrame = frame;
    return result;
}

std::uint32_t FrameTimer::MsUntilDue() {
    std::uint64_t now = 0;
    if (!Now(&now)) return 0;
    if (m_fps <= 0 || m_frequency == 0) return 0;
    const auto frameLength = static_cast<std::int64_t>(m_frequency) / m_fps;
    if (frameLength <= 0) return 0;
    const std::int64_t due =
        static_cast<std::int64_t>(m_startCount) + (static_cast<std::int64_t>(m_lastFrame) + 1) * frameLength;
    const std::int64_t left = due - static_cast<std::int64_t>(now);
    if (left <= 0) return 0;
    const auto f = static_cast<std::int64_t>(m_frequency);
    // Adding f - 1 rounds up, so that a wait of this length does not end early: at f = 10000000,
    // left = 15000 gives 2 ms, not 1.
    return static_cast<std::uint32_t>((left * 1000 + f - 1) / f);
}

void FrameTimer::Shutdown() { m_periodHeld = false; }
