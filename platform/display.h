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
    // Listed mode number index; false past the end. Only modes the display can set are
    // listed (often the desktop mode alone), smallest first.
    virtual bool Enumerate(int index, DisplayMode* out) = 0;
    // The mode in force now.
    virtual bool Current(DisplayMode* out) = 0;
    // Width and height only matter; flags CDS_TEST, CDS_FULLSCREEN or CDS_RESET.
    // Returns DISP_CHANGE_SUCCESSFUL or a failure code; a mode the display did not take
    // is a failure, never a success.
    virtual long Change(std::uint32_t width, std::uint32_t height, std::uint32_t flags) = 0;
};

DisplayModes& Displays();
void SetDisplays(DisplayModes* displays);

// A driver's modes in the order the desktop system enumerates them: smallest first, by
// width, height, depth and frequency (SDL lists them largest first). Any thread.
std::vector<DisplayMode> InDesktopOrder(std::vector<DisplayMode> modes);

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
    // The switch to a full-screen mode (CDS_FULLSCREEN) fails, though its test passes.
    void FailSwitches(bool fail) { m_failSwitch = fail; }
    void SetModes(std::vector<DisplayMode> modes) { m_modes = std::move(modes); }

private:
    std::vector<DisplayMode> m_modes;
    DisplayMode m_desktop;
    DisplayMode m_current;
    std::vector<Call> m_calls;
    bool m_failTest = false;
    bool m_failSwitch = false;
};

}  // namespace plat
