// Fuzz entry for rule masks: the mask loaded from a file through the file service, as a
// script's mask wipe finds it, then stepped over its whole wipe.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "scenario/effects/transition_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = fuzz::WriteInput("mask/fuzz.grp", data, size);
    // One mask for the run, as the transition keeps one: its buffers are reused.
    static TransitionMask* mask = new TransitionMask;
    if (!mask->Load(path, 0)) return 0;
    mask->m_startTime = 0;
    mask->m_lastTime = 0xFFFFFFFFu;
    for (std::uint32_t now = 0; mask->Step(now) != MASK_IDLE; now += mask->m_totalTime / 4 + 1) {
    }
    return 0;
}
