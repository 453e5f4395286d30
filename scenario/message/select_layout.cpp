/*
 * Turns the SELECT settings into button positions and text positions for a column of choices. Load
 * must come first: it fills the fields that the placing methods work from and creates the text
 * slot that Prepare sets up. First gives the top button's place, and Next moves that same place
 * on, one call per further choice. TextX and TextY give positions inside the text slot, not on the
 * screen.
 */
#include "scenario/message/select_layout.h"

#include "engine/core/engine.h"
#include "scenario/scene/image_loading.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

constexpr char kSection[] = "SELECT";
constexpr char kPicture[] = "sys_select";

void ReadU16(IniFile& ini, const char* key, std::uint16_t* out) { ini.GetU16(kSection, key, out); }

// Goes through an unsigned copy because the reader fills 16-bit unsigned values; the cast back
// turns 65526 into -10. When the read reports failure, *out keeps its value.
void ReadI16(IniFile& ini, const char* key, std::int16_t* out) {
    std::uint16_t v = static_cast<std::uint16_t>(*out);
    if (ini.GetU16(kSection, key, &v)) *out = static_cast<std::int16_t>(v);
}

}  // namespace

std::uint32_t SelectLayout::Load(Engine& e) {
    IniFile& ini = e.m_system;
    ReadU16(ini, "SELECT_WIDTH", &m_width);
    ReadU16(ini, "SELECT_HEIGHT", &m_height);
    ReadU16(ini, "SELECT_POSY", &m_centreY);
    ReadI16(ini, "SELECT_NEXT_X", &m_stepX);
    ReadI16(ini, "SELECT_NEXT_Y", &m_gapY);
    ReadU16(ini, "SELECT_TEXT_TYPE", &m_textType);
    ReadU16(ini, "SELECT_TEXT_FONT_SIZE", &m_fontSize);
    ReadI16(ini, "SELECT_TEXT_PLUS_X", &m_textX);
    ReadI16(ini, "SELECT_TEXT_PLUS_Y", &m_textY);
    // The slot has to exist before Prepare sets its font. Prepare can then run again for each menu
    // without creating it anew.
    e.m_graphics.CreateTextSlot(SELECT_TEXT_SLOT, e.m_gameSize.width, e.m_gameSize.height,
                                plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED);
    Prepare(e);
    return 1;
}

void SelectLayout::Prepare(Engine& e) const {
    LoadImageToSlot(e, kPicture, SELECT_PICTURE_SLOT, RES_SYSTEM);
    TextTexture& t = e.m_graphics.m_textSlots[SELECT_TEXT_SLOT];
    const char* face = e.m_textBox.m_fontFace;
    // Without a configured face the texture keeps its own default face.
    t.Setup(e.m_window.m_window, face[0] ? face : t.m_face, m_fontSize, 0, 0);
    t.SetAlpha(0);
}

// With n of 1 or less, the button's middle lies on m_centreY.
ChoicePlace SelectLayout::First(std::int32_t n, std::int32_t screenWidth) const {
    const std::int32_t h = m_height, gap = m_gapY;
    ChoicePlace p;
    p.x = (screenWidth - m_width) / 2;
    if (n <= 1)
        p.y = m_centreY - h / 2;
    else
        p.y = m_centreY - (n - 2) * gap - (n / 2) * h - (n % 2 != 0 ? gap / 2 : h / 2);
    return p;
}

void SelectLayout::Next(ChoicePlace* p) const {
    p->x += m_stepX;
    p->y += m_gapY + m_height;
}

// Counts half the font size per byte, so 10 bytes at size 24 are 120 wide. In a button 400 wide
// with m_textX 0, centred text starts at 140 and right-aligned text at 280.
std::int32_t SelectLayout::TextX(std::size_t textBytes) const {
    const auto textWidth = static_cast<std::int32_t>(textBytes) * m_fontSize / 2;
    if (m_textType == SELECT_TEXT_CENTRED) return (m_width - textWidth) / 2 + m_textX;
    if (m_textType == SELECT_TEXT_RIGHT) return m_textX - textWidth + m_width;
    return m_textX;
}

// Rows follow each other at m_height without m_gapY, unlike the buttons on screen. With height 40,
// font size 24 and m_textY 0, row 0 starts at 8 and row 2 at 88.
std::int32_t SelectLayout::TextY(std::int32_t k) const {
    return (m_height - m_fontSize) / 2 + m_textY + k * m_height;
}
