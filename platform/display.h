#pragma once
// Display modes of the primary display (EnumDisplaySettings / ChangeDisplaySettings).
// Main thread only.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace plat {

class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    // Listed mode number index; false past the end.
    virtual bool Enumerate(int index, DisplayMode* out) = 0;
    // The mode in force now.
    virtual bool Current(DisplayMode* out) = 0;
    // Width and height only matter; flags CDS_TEST, CDS_FULLSCREEN or CDS_RESET.
    // Returns DISP_CHANGE_SUCCESSFUL or a failure code.
    virtual long Change(std::uint32_t width, std::uint32_t height, std::uint32_t flags) = 0;
};

DisplayModes& Displays();
void SetDisplays(DisplayModes* displays);

// Adds the usual 4:3 and 16:9 sizes up to the desktop size, for drivers that list only
// the desktop mode, so that full screen can still switch.
std::vector<DisplayMode> WithUsualModes(const std::vector<DisplayMode>& listed, const DisplayMode& desktop);

// Test displays: a fixed list, the first entry is the desktop.
class FixedDisplayModes : public DisplayModes {
public:
    explicit FixedDisplayModes(std::vector<DisplayMode> modes, DisplayMode desktop)
        : m_modes(std::move(modes)), m_desktop(desktop), m_current(desktop) {}
    bool Enumerate(int index, DisplayMode* out) override;
    bool Current(DisplayMode* out) override;
    long Change(std::uint32_t width, std::uint32_t height, std::uint32_t flags) override;

    struct Call {
        std::uint32_t width, height, flags;
    };
    const std::vector<Call>& Calls() const { return m_calls; }
    void FailTests(bool fail) { m_failTest = fail; }
    void SetModes(std::vector<DisplayMode> modes) { m_modes = std::move(modes); }

private:
    std::vector<DisplayMode> m_modes;
    DisplayMode m_desktop;
    DisplayMode m_current;
    std::vector<Call> m_calls;
    bool m_failTest = false;
};

}  // namespace plat
