/*
 * Replaces global operator new and delete so that tests can read the largest size requested while
 * a LargestAllocation lives. The forms of new here end in Allocate, which raises a shared maximum
 * while the probe count is above zero, before malloc is tried.
 */
#include "tests/common/allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> g_probes{0};
std::atomic<std::size_t> g_largest{0};

void* Allocate(std::size_t size) {
    if (g_probes.load(std::memory_order_relaxed) > 0) {
        std::size_t seen = g_largest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once another thread has stored a size
        // at least as large.
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, which operator new would turn into bad_alloc.
    return std::malloc(size ? size : 1);
}

}  // namespace

// Replacements of the global allocation functions: malloc and free underneath, so the
// sanitizers keep watching every block.
void* operator new(std::size_t size) {
    void* p = Allocate(size);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace testing_support {

LargestAllocation::LargestAllocation() {
    // The maximum is shared, so a second probe also clears it for the first.
    g_largest = 0;
    ++g_probes;
}

LargestAllocation::~LargestAllocation() { --g_probes; }

std::size_t LargestAllocation::Bytes() const { return g_largest.load(); }

}  // namespace testing_support
