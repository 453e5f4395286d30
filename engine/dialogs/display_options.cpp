// The display options of the display dialogs and the window sizes they offer.
#include <cstdio>

#include "engine/core/engine.h"
#include "scenario/message/message_window.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Names a size by its table (wide 1 or normal 0) and its place in that table. This is not its
// place in the offered list, because empty entries are skipped there.
struct SizeEntry {
    std::uint32_t wide;
    std::uint32_t index;
};

const DisplaySize& SizeOf(const Engine& e, std::uint32_t wide, std::uint32_t index) {
    return (wide ? e.m_wideSizes : e.m_normalSizes)[index];
}

bool SameSize(const DisplaySize& a, const DisplaySize& b) {
    return a.width == b.width && a.height == b.height;
}

// The sizes the list offers, normal ones first: the configured normal sizes, then the
// wide table's own sizes. No 0 x 0 entry can be chosen, and a size is offered once (a
// configured wide size may repeat a default one of the table); with no normal size
// configured the table's defaults are offered.
std::vector<SizeEntry> SizeEntries(const Engine& e) {
    std::vector<SizeEntry> out;
    const auto add = [&](std::uint32_t wide, std::uint32_t index) {
        const DisplaySize& s = SizeOf(e, wide, index);
        if (s.Empty()) return;
        for (const SizeEntry& k : out)
            if (SameSize(SizeOf(e, k.wide, k.index), s)) return;
        out.push_back(SizeEntry{wide, index});
    };
    std::uint32_t normal = e.m_normalSizeCount > 0 && e.m_normalSizeCount < 5 ? e.m_normalSizeCount : 5;
    for (std::uint32_t i = 0; i < normal; ++i) add(0, i);
    for (std::uint32_t i = 0; i < 5; ++i) add(1, i);
    return out;
}

// Both ends are included. A negative value is never in range, so -1 serves to leave an option as
// it is.
bool InRange(std::int32_t value, std::int32_t high) { return value >= 0 && value <= high; }

}  // namespace

void Engine::StoreDisplayOptions() {
    std::uint8_t* sys = m_vars.m_sys;
    // Read before the byte is overwritten below, since the old bits are what shows a change of
    // scaling.
    const std::uint32_t storedScaling = (sys[5] >> 6) & 3;
    // Four options of two bits each, from the top: scaling, thumbnail capture, capture mode, draw
    // type. Scaling 1, thumbnail 0, capture 1 and draw 1 give 64 + 0 + 4 + 1 = 69.
    sys[5] =
        static_cast<std::uint8_t>((m_windowScalingType & 3) * 64 + (m_thumbnailCaptureType & 3) * 16 +
                                  (m_graphics.m_renderTargets[0].m_captureMode & 3) * 4 + (m_drawType & 3));
    if (storedScaling != (m_windowScalingType & 3)) CreateMainWindow(sys[0], 0, 1);
}

// A null pointer skips that option, so a caller can ask for just the ones it needs.
void Engine::GetDisplayOptions(std::int32_t* outDraw, std::int32_t* outCapture, std::int32_t* outThumb,
                               std::int32_t* outScaling, std::int32_t* outFullType,
                               std::int32_t* outShowAtStart) const {
    if (outDraw) *outDraw = static_cast<std::int32_t>(m_drawType);
    if (outCapture) *outCapture = static_cast<std::int32_t>(m_graphics.m_renderTargets[0].m_captureMode);
    if (outThumb) *outThumb = static_cast<std::int32_t>(m_thumbnailCaptureType);
    if (outScaling) *outScaling = static_cast<std::int32_t>(m_windowScalingType);
    // While m_sys[0] is nonzero this gives -1, which SetDisplayOptions ignores, so handing the
    // value back keeps the stored type.
    if (outFullType) *outFullType = m_vars.m_sys[0] != 0 ? -1 : m_vars.m_sys[6];
    if (outShowAtStart) *outShowAtStart = m_vars.m_sys[7];
}

void Engine::SetDisplayOptions(std::int32_t draw, std::int32_t capture, std::int32_t thumb,
                               std::int32_t scaling, std::int32_t fullType, std::int32_t showAtStart) {
    if (InRange(draw, 1)) m_drawType = static_cast<std::uint32_t>(draw);
    // Both render targets are set together because the getter and StoreDisplayOptions read the
    // mode from target 0 alone.
    if (InRange(capture, 1)) {
        m_graphics.m_renderTargets[0].SetCaptureMode(static_cast<std::uint32_t>(capture));
        m_graphics.m_renderTargets[1].SetCaptureMode(static_cast<std::uint32_t>(capture));
    }
    if (InRange(thumb, 1)) m_thumbnailCaptureType = static_cast<std::uint32_t>(thumb);
    if (InRange(scaling, 1)) m_windowScalingType = static_cast<std::uint32_t>(scaling);
    // This option and the next live in the settings bank itself, so they need no packing by
    // StoreDisplayOptions.
    if (InRange(fullType, 3)) m_vars.m_sys[6] = static_cast<std::uint8_t>(fullType);
    if (InRange(showAtStart, 1)) m_vars.m_sys[7] = static_cast<std::uint8_t>(showAtStart);
}

std::int32_t Engine::BuildResolutionList(std::uint32_t* outCount, std::vector<std::string>* outTexts) const {
    const std::vector<SizeEntry> entries = SizeEntries(*this);
    std::int32_t current = -1;
    if (outTexts) outTexts->clear();
    // The window's size, also where its entry is the one of an equal size.
    const std::uint32_t wide = m_vars.m_sys[1] != 0, index = m_vars.m_sys[2];
    const DisplaySize* now = index < 5 ? &SizeOf(*this, wide, index) : nullptr;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const DisplaySize& s = SizeOf(*this, entries[k].wide, entries[k].index);
        char text[64];
        std::snprintf(text, sizeof text, "%d x %d%s", s.width, s.height,
                      SameSize(s, m_gameSize) ? " (標準)" : "");
        if (outTexts) outTexts->push_back(text);
        if (current < 0 && now && SameSize(s, *now)) current = static_cast<std::int32_t>(k);
    }
    if (outCount) *outCount = static_cast<std::uint32_t>(entries.size());
    return current;
}

void Engine::ChangeWindowSizeFromList(std::uint32_t listIndex) {
    const std::vector<SizeEntry> entries = SizeEntries(*this);
    // Also turns away a -1 from BuildResolutionList, which becomes a huge unsigned index.
    if (listIndex >= entries.size()) return;
    // Hidden across the change at once, so no slide runs over the new size.
    MessageWindow::SetVisible(*this, 0, 1);
    ChangeScreenMode(entries[listIndex].wide, entries[listIndex].index);
    MessageWindow::SetVisible(*this, 1, 1);
}
