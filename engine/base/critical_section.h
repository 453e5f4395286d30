#pragma once
// The locks of the game program: the hand-over of decoded video frames and the music
// stream's file, shared with its refill thread.
#include <mutex>

class CriticalSection {
public:
    CriticalSection() = default;
    virtual ~CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Any thread.
    int Enter() {
        m_mutex.lock();
        return 1;
    }
    int Leave() {
        m_mutex.unlock();
        return 1;
    }

private:
    std::recursive_mutex m_mutex;  // re-entrant like the desktop critical section
};
