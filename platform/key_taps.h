#pragma once
// Keys that went down since the keyboard state was last read. A key pressed and
// released between two reads (a short tap, an input tool) still reads down once.
// Main thread only.
#include <cstdint>

namespace plat {

class KeyTaps {
public:
    void Down(std::uint32_t virtualKey) { m_taps[virtualKey & 0xFF] = 1; }
    // Marks the tapped keys down in a keyboard state and forgets them.
    void TakeInto(std::uint8_t states[256]) {
        for (int i = 0; i < 256; ++i) {
            if (m_taps[i]) states[i] |= 0x80;
            m_taps[i] = 0;
        }
    }

private:
    std::uint8_t m_taps[256] = {};
};

}  // namespace plat
