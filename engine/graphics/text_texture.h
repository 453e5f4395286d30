#pragma once
// A texture that holds text rendered from a system font: face, pixel size, weight and
// colour. The font exists only during DrawText. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/graphics/texture.h"
#include "platform/font.h"
#include "platform/types.h"

class TextTexture : public Texture {
public:
    TextTexture();
    ~TextTexture() override;

    int Setup(plat::WindowHandle window, const char* face, int size, int spacing, int weight);
    int SetFace(const char* face);
    int SetSize(int size);
    int SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    int SelectFont(plat::WindowHandle window, const char* face, int size);
    int CreateFontForWindow(plat::WindowHandle window, int size);
    void ReleaseFont();
    // Shift-JIS text at pixel (x, y): glyph coverage becomes alpha over the colour.
    int DrawText(int x, int y, const char* text);
    // The same, leaving every pixel outside the clip rectangle as it was.
    int DrawTextClipped(int x, int y, const char* text, int clipX, int clipY, int clipWidth, int clipHeight);
    void Release();

    char m_face[64] = {};
    std::unique_ptr<plat::Font> m_font;
    std::uint32_t m_size = 24;
    std::uint32_t m_spacing = 0;
    std::uint32_t m_weight = 0;
    std::uint8_t m_red = 255;
    std::uint8_t m_green = 255;
    std::uint8_t m_blue = 255;
    plat::WindowHandle m_window = plat::kNoWindow;

private:
    void SetDefaults();
};
