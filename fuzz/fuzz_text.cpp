// Fuzz entry for the message text layout: the first bytes give the line and glyph-class
// settings, the font size and the player names; the rest is split into name, voice and
// text (NUL-separated) as the message command hands them over; the page is then laid out
// and revealed to the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "scenario/message/message_text_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kSettings = 8;
    if (size < kSettings) return 0;
    static auto box = std::make_unique<MessageTextBox>();
    box->SetGlyphClassPattern(data[0], data[1] & 15, data[2] & 15, data[3] & 15);
    box->m_lineBytes = data[4];
    box->m_fontSize = static_cast<std::uint16_t>(data[5] & 63);
    box->SetTextSpeed(data[6] & 15);
    const std::string rest(reinterpret_cast<const char*>(data + kSettings), size - kSettings);
    std::size_t at = 0;
    auto next = [&]() {
        std::size_t end = std::min(rest.find('\0', at), rest.size());
        std::string piece = rest.substr(at, end - at);
        at = std::min(end + 1, rest.size());
        return piece;
    };
    for (int i = 0; i < 2; ++i) {
        const std::string player = next();
        box->SetName(i + (data[7] & 7), player.c_str());
    }
    const std::string name = next(), voice = next(), text = next();
    char textBuffer[1024] = {}, nameBuffer[64] = {};
    std::memcpy(textBuffer, text.data(), std::min(text.size(), sizeof textBuffer));
    std::memcpy(nameBuffer, name.data(), std::min(name.size(), sizeof nameBuffer));
    if (!box->SetMessage(textBuffer, sizeof textBuffer, nameBuffer, sizeof nameBuffer, voice.c_str()))
        return 0;
    for (int step = 0; step < 4096 && !box->RevealStep(0); ++step) {
    }
    box->RevealStep(1);
    return 0;
}
