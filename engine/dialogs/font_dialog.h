#pragma once
// The font dialog (resource 118): the typeface and size of the message text, from the
// Japanese fixed-width outline faces installed. The message text box holds one; the
// open dialog finds it through a program-wide pointer. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/types.h"

constexpr int FONT_DIALOG = 118;

class FontName {
public:
    virtual ~FontName() = default;
    std::uint32_t m_type = 0;
    std::string m_name;  // CP932
};

class FontList {
public:
    virtual ~FontList() = default;
    // The families that pass IsListedFontName, in the order reported; 1 when any did.
    std::uint32_t Enumerate(plat::WindowHandle window);
    // From a given list of families instead of the installed ones.
    std::uint32_t Fill(const std::vector<plat::FontFamily>& families);
    void Free();

    std::uint16_t m_pass = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_fillIndex = 0;
    std::vector<FontName> m_names;
};

class FontDialog {
public:
    virtual ~FontDialog() = default;
    // face and secondFace are the caller's buffers of faceSize bytes (secondFace may be
    // null). Returns the dialog's result; the changed flag and size say what happened.
    std::uint32_t Show(std::uintptr_t instance, plat::WindowHandle parent, char* face, char* secondFace,
                       std::size_t faceSize, std::uint32_t size);
    static plat::LResult Proc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                              plat::LParam lParam);
    static const plat::DialogTemplate& Template();

    plat::WindowHandle m_parent = plat::kNoWindow;
    char* m_face = nullptr;
    char* m_secondFace = nullptr;
    std::size_t m_faceSize = 0;
    FontList m_list;
    std::uint32_t m_changed = 0;
    std::uint32_t m_size = 0;
};

// 1 when the font is offered: a Japanese outline face with fixed-width cells, neither
// vertical ("@") nor a proportional variant by its name (a full-width "Ｐ" other than
// "ＰＯＰ", a Latin "P" of its own). A face whose pitch is not known is judged by its
// name alone.
std::uint32_t IsListedFontName(const char* name, std::uint32_t fontType,
                               std::uint32_t pitch = plat::DEFAULT_PITCH);
