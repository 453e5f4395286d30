#pragma once
// Time. The real clock is CLOCK_MONOTONIC; the manual one only moves when the test
// (or a Sleep) moves it. Any thread may read the clock.
#include <atomic>
#include <cstdint>

#include "platform/types.h"

namespace plat {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds, wrapping at 2^32 (timeGetTime).
    virtual std::uint32_t NowMs() = 0;
    // High-resolution counter and its ticks per second; false when there is none.
    virtual bool QueryCounter(std::uint64_t* count) = 0;
    virtual bool QueryFrequency(std::uint64_t* frequency) = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    virtual LocalTime GetLocalTime() = 0;
};

Clock& GetClock();
void SetClock(Clock* clock);

inline std::uint32_t TimeGetTime() { return GetClock().NowMs(); }
inline void Sleep(std::uint32_t ms) { GetClock().Sleep(ms); }

class ManualClock : public Clock {
public:
    std::uint32_t NowMs() override { return static_cast<std::uint32_t>(m_us.load() / 1000); }
    bool QueryCounter(std::uint64_t* count) override;
    bool QueryFrequency(std::uint64_t* frequency) override;
    // Sleeping moves time on, so loops that sleep make progress.
    void Sleep(std::uint32_t ms) override { Advance(ms); }
    LocalTime GetLocalTime() override { return m_local; }

    void Advance(std::uint32_t ms) { m_us += static_cast<std::uint64_t>(ms) * 1000; }
    void AdvanceMicroseconds(std::uint64_t us) { m_us += us; }
    void SetMs(std::uint32_t ms) { m_us = static_cast<std::uint64_t>(ms) * 1000; }
    void SetCounterAvailable(bool available) { m_counter = available; }
    void SetLocalTime(const LocalTime& t) { m_local = t; }

private:
    std::atomic<std::uint64_t> m_us{0};
    bool m_counter = true;
    LocalTime m_local{2026, 1, 4, 1, 12, 0, 0, 0};
};

}  // namespace plat
