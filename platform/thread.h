#pragma once
// A worker thread with a join that gives up after a time. Any thread may start one;
// the owner joins it.
#include <cstdint>

namespace plat {

using ThreadRoutine = std::uint32_t (*)(void* argument);

struct ThreadHandle;  // opaque

ThreadHandle* StartThread(ThreadRoutine routine, void* argument, std::uint32_t* id);
// Waits at most timeoutMs; the handle is freed either way (a thread still running is detached).
void JoinThread(ThreadHandle* thread, std::uint32_t timeoutMs);
// Sleeps in real time whatever clock is installed: a worker's pauses must not move a
// test's manual clock. Any thread.
void ThreadSleep(std::uint32_t ms);

}  // namespace plat
