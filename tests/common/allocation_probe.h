#pragma once
// The largest single allocation through operator new while a probe lives, for tests that
// a size read from data is refused before memory is taken. The test programs replace the
// global operator new (allocation_probe.cpp) with one that reports to the probe.
#include <cstddef>

namespace testing_support {

class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;
    // Bytes of the largest allocation since the probe was made.
    std::size_t Bytes() const;
};

}  // namespace testing_support
