#pragma once
// A set of auto-reset events that one waiter watches together: what a wait for any of
// several events stands for. Up to 64 events. Any thread may signal or wait.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

class EventGroup {
public:
    static constexpr int kTimeout = -1;

    EventGroup() = default;
    EventGroup(const EventGroup&) = delete;
    EventGroup& operator=(const EventGroup&) = delete;

    // Makes count events, none signalled; false for a count outside 1..64.
    bool Create(int count);
    // Removes every event; a later Signal does nothing.
    void Destroy();
    int Count() const { return m_count; }
    // Sets event index (ignored when out of range).
    void Signal(int index);
    // Waits up to timeoutMs of real time (0: only looks) for any event. Returns the lowest
    // signalled index and resets that event, or kTimeout.
    int Wait(std::uint32_t timeoutMs);
    // Signalled and not yet waited for.
    bool IsSignalled(int index) const;

private:
    int TakeLowest();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_signalled = 0;
    int m_count = 0;
};

}  // namespace plat
