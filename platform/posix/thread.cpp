/*
 * Runs threads on pthreads through a heap record that carries the routine and its argument to
 * Trampoline. The caller of StartThread holds the record until JoinThread, after which the pointer
 * must not be used again.
 */
#include <pthread.h>
#include <time.h>

#include <cerrno>

#include "platform/thread.h"

namespace plat {

struct ThreadHandle {
    pthread_t thread;
    ThreadRoutine routine;
    void* argument;
};

namespace {
void* Trampoline(void* p) {
    auto* handle = static_cast<ThreadHandle*>(p);
    handle->routine(handle->argument);
    return nullptr;
}
}  // namespace

ThreadHandle* StartThread(ThreadRoutine routine, void* argument, std::uint32_t* id) {
    auto* handle = new ThreadHandle{{}, routine, argument};
    if (pthread_create(&handle->thread, nullptr, Trampoline, handle) != 0) {
        delete handle;
        return nullptr;
    }
    static std::uint32_t next = 1;
    if (id) *id = next++;
    return handle;
}

void JoinThread(ThreadHandle* thread, std::uint32_t timeoutMs) {
    if (!thread) return;
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    // The timed join takes an absolute time. Adding 1500 ms at nanosecond 700000000 gives one
    // second more and 1200000000 nanoseconds, which the carry below turns into another second and
    // 200000000.
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    if (pthread_timedjoin_np(thread->thread, nullptr, &deadline) != 0) {
        // Gave up waiting: the thread keeps its handle record, which it still reads.
        pthread_detach(thread->thread);
        return;
    }
    delete thread;
}

void ThreadSleep(std::uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so an interrupted sleep resumes with the
    // remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace plat
