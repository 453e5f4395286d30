/*
 * Supplies the program's time through one replaceable Clock. GetClock hands out the system-backed
 * clock until SetClock puts another in its place. Intervals come from the monotonic clock, which
 * setting the date does not move; only GetLocalTime reads the wall clock. ManualClock's counter
 * methods report a stored microsecond count instead.
 */
#include <time.h>

#include "platform/clock.h"

namespace plat {
namespace {

class MonotonicClock : public Clock {
public:
    std::uint32_t NowMs() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // The cast keeps the low 32 bits, so the value wraps to 0 after about 49.7 days; compare
        // times by unsigned subtraction.
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
    }
    bool QueryCounter(std::uint64_t* count) override {
        timespec ts;
        if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
        *count = static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
        return true;
    }
    bool QueryFrequency(std::uint64_t* frequency) override {
        *frequency = 1000000000ull;
        return true;
    }
    void Sleep(std::uint32_t ms) override {
        timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        // A signal ends nanosleep early and leaves the unslept time in ts, so the loop sleeps only
        // the rest.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
    LocalTime GetLocalTime() override {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        tm t;
        localtime_r(&ts.tv_sec, &t);
        // tm counts years from 1900 and months from 0; weekdays start with Sunday as 0.
        return LocalTime{static_cast<std::uint16_t>(t.tm_year + 1900), static_cast<std::uint16_t>(t.tm_mon + 1),
                         static_cast<std::uint16_t>(t.tm_wday),        static_cast<std::uint16_t>(t.tm_mday),
                         static_cast<std::uint16_t>(t.tm_hour),        static_cast<std::uint16_t>(t.tm_min),
                         static_cast<std::uint16_t>(t.tm_sec),         static_cast<std::uint16_t>(ts.tv_nsec / 1000000)};
    }
};

MonotonicClock g_monotonic;
Clock* g_clock = &g_monotonic;

}  // namespace

Clock& GetClock() { return *g_clock; }
// The clock is not owned and must live until it is replaced; null brings back the system clock.
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_monotonic; }

bool ManualClock::QueryCounter(std::uint64_t* count) {
    if (!m_counter) return false;
    *count = m_us.load();
    return true;
}

bool ManualClock::QueryFrequency(std::uint64_t* frequency) {
    if (!m_counter) return false;
    *frequency = 1000000;
    return true;
}

}  // namespace plat
