/*
 * Offers a choice of message face and size and writes the result back to the caller.
 * FontList::Enumerate hands the platform's fonts to Fill, which keeps the families
 * IsListedFontName accepts, judging pitch first and then letters in the CP932 name. Show does not
 * fill m_list, so the names must be in it before the dialog opens. Show stores its arguments and
 * runs Proc modally; Proc fills the controls on WM_INITDIALOG and on OK updates the face buffers,
 * m_size and m_changed, which the caller reads afterwards.
 */
#include "engine/dialogs/font_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/text_field.h"
#include "engine/dialogs/name_dialog.h"
#include "platform/messages.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Proc is static and gets no object, so Show sets this before RunModal and clears it after. While
// it is null, Proc handles nothing.
FontDialog* g_fontDialog = nullptr;

constexpr int kFaceList = 1045;
constexpr int kFaceEdit = 1046;
constexpr int kSizeCombo = 1048;
constexpr int kSmallestSize = 20;
// Thirteen sizes from 20 give 20 to 32 inclusive.
constexpr int kSizes = 13;

// The edit is read-only because it only mirrors the list: a face is picked from kFaceList, so no
// name can be typed that was not offered.
constexpr plat::DialogControl kFontControls[] = {
    {-1, plat::ControlKind::Static, 7, 7, 99, 8, "現在選択されているフォント"},
    {kFaceEdit, plat::ControlKind::ReadOnlyEdit, 7, 25, 99, 12, nullptr},
    {-1, plat::ControlKind::Static, 7, 46, 99, 8, "選択できるフォントリスト"},
    {kFaceList, plat::ControlKind::SortedList, 7, 64, 99, 102, nullptr},
    {-1, plat::ControlKind::Static, 112, 7, 55, 8, "フォントの大きさ"},
    {kSizeCombo, plat::ControlKind::Combo, 122, 25, 45, 83, nullptr},
    {IDOK, plat::ControlKind::DefaultButton, 117, 64, 50, 44, "設定"},
    {IDCANCEL, plat::ControlKind::Button, 117, 122, 50, 44, "ｷｬﾝｾﾙ"},
};
const plat::DialogTemplate kFontTemplate = {FONT_DIALOG, "", 174, 173, kFontControls};

// Byte offset of the first occurrence of needle that starts on a character of name, or
// -1: a trail byte that happens to equal a letter is no letter.
int FindOnCharacter(const char* name, const char* needle) {
    const std::size_t n = std::strlen(needle);
    for (std::size_t i = 0; name[i] != 0;) {
        if (std::strncmp(name + i, needle, n) == 0) return static_cast<int>(i);
        // Steps by whole characters so that the comparison never starts on a trail byte. The
        // fallback of 1 keeps the loop moving when no length is reported.
        const int step = CopyFirstChar(name + i, nullptr, 0);
        i += static_cast<std::size_t>(step > 0 ? step : 1);
    }
    return -1;
}

// Accepted unless the letter occurs, and then only when its first occurrence begins the word.
bool FirstStartsWord(const char* name, const char* letter, const char* word) {
    const int at = FindOnCharacter(name, letter);
    // With "Ｐ" and "ＰＯＰ": a name without "Ｐ" gives -1 and passes; in "ＭＳ Ｐゴシック" the letter is at
    // byte 5, where "ＰＯＰ" does not match, so it fails.
    return at < 0 || std::strncmp(name + at, word, std::strlen(word)) == 0;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// A Latin name marks its proportional variant with a "P" of its own: before a word
// ("IPAPGothic", "MS PMincho", "TakaoPGothic") or standing alone ("IPA Pゴシック",
// "Migu 1P"). A "P" inside a word or a run of capitals ("IPAGothic", "POP", "JP") is
// no mark.
bool HasProportionalMark(const char* name) {
    for (std::size_t i = 0; name[i] != 0;) {
        const int step = CopyFirstChar(name + i, nullptr, 0);
        if (name[i] == 'P') {
            const char next = name[i + 1];
            // "IPAPGothic": the P at index 1 is followed by "AP", so it does not count; the one at
            // index 3 is followed by "Go" and does. Reading two bytes ahead stays inside the
            // string, since the second is read only when the first is a capital.
            const bool beforeWord = IsUpper(next) && IsLower(name[i + 2]);
            // The byte before may be examined directly: a space or digit is never a CP932 trail
            // byte. "Migu 1P" passes by its digit, while "JP" fails because a letter precedes the
            // P.
            const bool alone = !IsUpper(next) && !IsLower(next) &&
                               (i == 0 || name[i - 1] == ' ' || (name[i - 1] >= '0' && name[i - 1] <= '9'));
            if (beforeWord || alone) return true;
        }
        i += static_cast<std::size_t>(step > 0 ? step : 1);
    }
    return false;
}

}  // namespace

std::uint32_t IsListedFontName(const char* name, std::uint32_t fontType, std::uint32_t pitch) {
    if (fontType != plat::TRUETYPE_FONTTYPE || name[0] == '@') return 0;
    if (pitch == plat::VARIABLE_PITCH) return 0;
    // Must come before the "Ｐ" test below, which would reject "ＰＲＯ" as a proportional mark. It
    // also skips the Latin test.
    if (FindOnCharacter(name, "ＰＲＯ") >= 0) return 1;
    if (!FirstStartsWord(name, "Ｐ", "ＰＯＰ")) return 0;
    return HasProportionalMark(name) ? 0 : 1;
}

void FontList::Free() {
    m_names.clear();
    m_count = 0;
    m_fillIndex = 0;
}

std::uint32_t FontList::Fill(const std::vector<plat::FontFamily>& families) {
    // Starting from empty lets the list be refilled without keeping old names or counts.
    Free();
    m_pass = 16;
    // IsListedFontName returns 0 or 1, so the sum is the number of accepted families. The second
    // loop applies the same test, so m_names ends up with m_count entries.
    for (const plat::FontFamily& f : families) m_count += IsListedFontName(f.name.c_str(), f.type, f.pitch);
    if (m_count == 0) return 0;
    m_pass = 32;
    m_names.reserve(m_count);
    for (const plat::FontFamily& f : families) {
        if (m_fillIndex >= m_count || !IsListedFontName(f.name.c_str(), f.type, f.pitch)) continue;
        FontName entry;
        entry.m_type = f.type;
        entry.m_name = f.name;
        m_names.push_back(std::move(entry));
        ++m_fillIndex;
    }
    return 1;
}

std::uint32_t FontList::Enumerate(plat::WindowHandle) { return Fill(plat::EnumerateJapaneseFonts()); }

const plat::DialogTemplate& FontDialog::Template() { return kFontTemplate; }

std::uint32_t FontDialog::Show(std::uintptr_t, plat::WindowHandle parent, char* face, char* secondFace,
                               std::size_t faceSize, std::uint32_t size) {
    m_parent = parent;
    m_face = face;
    m_secondFace = secondFace;
    m_faceSize = faceSize;
    m_size = size;
    // Cleared on each run, so after a cancel the caller does not see a change from an earlier one.
    m_changed = 0;
    g_fontDialog = this;
    const plat::LResult result = plat::Dialogs().RunModal(kFontTemplate, parent, Proc, 0);
    g_fontDialog = nullptr;
    return static_cast<std::uint32_t>(result);
}

plat::LResult FontDialog::Proc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                               plat::LParam) {
    FontDialog* d = g_fontDialog;
    if (!d) return 0;
    plat::DialogHost& host = plat::Dialogs();
    if (message == plat::WM_INITDIALOG) {
        PlaceOverParent(dialog, d->m_parent, -1);
        if (d->m_face) host.SetText(dialog, kFaceEdit, d->m_face);
        for (const FontName& f : d->m_list.m_names) host.AddItem(dialog, kFaceList, f.m_name.c_str());
        // The list control sorts its items, so a position in m_names says nothing about the row.
        // The current face is therefore found by its text.
        for (int i = 0; d->m_face && i < host.ItemCount(dialog, kFaceList); ++i)
            if (host.ItemText(dialog, kFaceList, i) == d->m_face) host.Select(dialog, kFaceList, i);
        for (int i = 0; i < kSizes; ++i) {
            char text[8];
            std::snprintf(text, sizeof text, "%d", kSmallestSize + i);
            host.AddItem(dialog, kSizeCombo, text);
            // A current size outside 20 to 32 matches no row, so nothing is selected here.
            if (static_cast<std::uint32_t>(kSmallestSize + i) == d->m_size)
                host.Select(dialog, kSizeCombo, i);
        }
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(wParam & 0xFFFF);
    const std::uint16_t notification = static_cast<std::uint16_t>(wParam >> 16);
    if (id == kFaceList && notification == plat::LBN_SELCHANGE) {
        const int i = host.Selection(dialog, kFaceList);
        // Only the display changes here; the caller's buffers stay as they are until OK.
        if (i >= 0) host.SetText(dialog, kFaceEdit, host.ItemText(dialog, kFaceList, i).c_str());
        return 1;
    }
    if (id == IDOK) {
        // With no face to offer at all, the size can still be set.
        const int face = host.Selection(dialog, kFaceList);
        // Faces are on offer but none is chosen: the message counts as handled and the dialog
        // stays open.
        if (face < 0 && host.ItemCount(dialog, kFaceList) > 0) return 1;
        const std::string name = face >= 0 ? host.ItemText(dialog, kFaceList, face) : std::string();
        // Choosing the face already in use is no change, so neither buffer is written and
        // m_changed is left alone.
        if (face >= 0 && d->m_face && name != d->m_face) {
            CopyCharsBounded(d->m_face, d->m_faceSize, name.c_str());
            if (d->m_secondFace) CopyCharsBounded(d->m_secondFace, d->m_faceSize, name.c_str());
            d->m_changed = 1;
        }
        const int size = host.Selection(dialog, kSizeCombo);
        if (size < 0) return 1;
        const std::uint32_t value =
            static_cast<std::uint32_t>(std::atoi(host.ItemText(dialog, kSizeCombo, size).c_str()));
        // m_size carries the result back: going from 24 to 26 stores 26 and sets m_changed, while
        // choosing 24 again does neither.
        if (value != d->m_size) {
            d->m_size = value;
            d->m_changed = 1;
        }
        host.EndDialog(dialog, IDOK);
        return 1;
    }
    if (id == IDCANCEL) {
        host.EndDialog(dialog, IDCANCEL);
        return 1;
    }
    return 0;
}
