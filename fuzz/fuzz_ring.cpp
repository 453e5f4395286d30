// Fuzz entry for the ring select menu's definition: "_ring_select" opened by the ring
// over an Engine without a window at the input's first section (pictures missing), on
// the clock the entry moves; the ring turned both ways, every sub-menu at the front
// entered down to the deepest level and left again, then the page closed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "fuzz/fuzz_support.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/ring_select.h"
#include "screens/system_screen.h"

namespace {

void Frames(Engine& e, int count, std::uint32_t ms = 100) {
    for (int i = 0; i < count; ++i) {
        e.m_frameTime += ms;
        RingSelect::Frame(e);
    }
}

// The front part's button when it opens a sub-menu, else null.
const Button* FrontSubMenu(Engine& e) {
    const RingData& r = e.m_ring;
    const std::uint32_t index = r.m_firstPartButton + r.m_front;
    if (r.m_front >= r.m_partCount || index >= static_cast<std::uint32_t>(e.m_buttonList.InUse()))
        return nullptr;
    const Button& b = e.m_buttonList.m_buttons[index];
    return b.m_id == UI_CODE_RING_ENTER ? &b : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("script/_ring_select.txt", data, size);
    // One Engine for the run, as in the configuration's entry.
    static Engine* engine = new Engine;
    Engine& e = *engine;
    const std::string section = fuzz::FirstSection(data, size, "RING");
    // With and without the animations.
    e.m_vars.m_sys[70] = size & 1;
    if (!RingSelect::Open(e, section.c_str(), 0)) return 0;
    Frames(e, 8);
    for (int i = 0; i < 3; ++i) {
        RingSelect::RotateForward(e);
        Frames(e, 3, 150);
    }
    RingSelect::RotateBack(e);
    Frames(e, 6);
    for (std::uint32_t level = 0; level <= kRingDeepest; ++level) {
        const Button* front = nullptr;
        for (std::uint32_t turn = 0; turn < e.m_ring.m_partCount && !(front = FrontSubMenu(e)); ++turn) {
            RingSelect::RotateBack(e);
            Frames(e, 6);
        }
        if (!front) break;
        RingSelect::EnterLevel(e, front->m_text);
        Frames(e, 10);
    }
    for (std::uint32_t level = 0; level <= kRingDeepest; ++level) {
        RingSelect::LeaveLevel(e);
        Frames(e, 10);
    }
    SystemScreen::Close(e, &e.m_pages[RING_PAGE]);
    return 0;
}
