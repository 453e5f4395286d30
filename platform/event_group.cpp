/*
 * Keeps the events as bits of one word under a mutex: Signal sets a bit and wakes the waiters,
 * Wait sleeps until a bit is set or time runs out, then takes one. Until Create sets a count,
 * Signal ignores every index.
 */
#include "platform/event_group.h"

#include <chrono>

namespace plat {

bool EventGroup::Create(int count) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (count < 1 || count > 64) return false;
    m_count = count;
    m_signalled = 0;
    return true;
}

void EventGroup::Destroy() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_count = 0;
    m_signalled = 0;
}

void EventGroup::Signal(int index) {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (index < 0 || index >= m_count) return;
        m_signalled |= std::uint64_t{1} << index;
    }
    m_changed.notify_all();
}

// The caller must hold m_mutex. With events 2 and 5 set it returns 2 and leaves 5 for the next
// call.
int EventGroup::TakeLowest() {
    // Needed first, because __builtin_ctzll is undefined for zero.
    if (m_signalled == 0) return kTimeout;
    int i = __builtin_ctzll(m_signalled);
    m_signalled &= ~(std::uint64_t{1} << i);
    return i;
}

int EventGroup::Wait(std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(m_mutex);
    if (m_signalled == 0 && timeoutMs > 0)
        m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return m_signalled != 0; });
    return TakeLowest();
}

bool EventGroup::IsSignalled(int index) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (index < 0 || index >= m_count) return false;
    return (m_signalled >> index) & 1;
}

}  // namespace plat
