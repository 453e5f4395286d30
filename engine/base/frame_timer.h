#pragma once
#include <cstdint>

// Decides when a frame is due. Counts frames from the start, so a late frame does not
// shift the schedule. Main thread only.
class FrameTimer {
public:
    FrameTimer() { Init(); }
    ~FrameTimer() { Shutdown(); }
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    void Init();
    int Start(std::int32_t framesPerSecond);
    // Frames that became due since the last nonzero tick.
    std::uint32_t Tick();
    // Milliseconds until the next frame is due (rounded up); 0 when one is due now.
    std::uint32_t MsUntilDue();
    void Shutdown();

    bool UsesPerformanceCounter() const { return m_usesCounter != 0; }
    std::int32_t FramesPerSecond() const { return m_fps; }

private:
    // The counter or the millisecond clock, whichever the timer runs on.
    bool Now(std::uint64_t* now) const;

    std::uint32_t m_usesCounter = 0;
    std::uint64_t m_frequency = 1000;
    std::uint64_t m_startCount = 0;
    std::int32_t m_fps = 60;
    std::uint32_t m_lastFrame = 0;
    bool m_periodHeld = false;
};
