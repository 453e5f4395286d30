#pragma once
#include <cstdint>

#include "platform/thread.h"

// A worker thread. The destructor neither waits for nor closes it: the owner joins first.
class Thread {
public:
    using Routine = std::uint32_t (*)(void* argument);

    Thread() = default;
    virtual ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // 1 when the thread runs.
    int Start(Routine routine, void* argument);
    // Waits up to 100 s, then lets go of the handle all the same; 1.
    int Join();
    bool Running() const { return m_handle != nullptr; }
    std::uint32_t Id() const { return m_id; }

private:
    plat::ThreadHandle* m_handle = nullptr;
    std::uint32_t m_id = 0;
};
