// Fonts through fontconfig and FreeType. Faces are opened once per file and shared;
// each font has its own size object.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "platform/font.h"
#include "platform/text.h"

namespace plat {
namespace {

// FreeType and fontconfig state shared by the whole process. Either half may fail to start: a null
// library makes OpenFace fail, a false fontconfig makes Resolve find nothing and both enumerations
// return empty lists.
struct FontLibrary {
    FT_Library library = nullptr;
    bool fontconfig = false;
    // Keyed by file and index because one collection file holds several faces. The map owns the
    // faces; fonts only borrow them.
    std::map<std::pair<std::string, int>, FT_Face> faces;
    std::map<std::string, std::pair<std::string, int>> resolved;  // face name -> file, index

    FontLibrary() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        fontconfig = FcInit() == FcTrue;
    }
    ~FontLibrary() {
        // Faces go before the library: FT_Done_FreeType frees any face still open, so closing one
        // after it would touch freed memory.
        for (auto& [key, face] : faces) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FontLibrary& Library() {
    // Built at the first call, so neither library starts up until a font is asked for.
    static FontLibrary library;
    return library;
}

// Windows face names and the families that stand in for them, best first.
struct FaceAlias {
    // A row may fill all four names with no null at the end, so Resolve skips nulls here instead
    // of stopping at one. The families do stop at the first null.
    const char* names[4];
    const char* families[7];
};

const char* const kGothic[] = {
    "IPAGothic",   "IPAexGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "VL Gothic",
    "TakaoGothic", nullptr};

// Names are UTF-8, the form Resolve compares after CreateFont has converted the caller's CP932
// name.
const FaceAlias kAliases[] = {
    {{"ＭＳ ゴシック", "MS Gothic", "ＭＳ ＵＩ Gothic", nullptr},
     {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "VL Gothic", "TakaoGothic",
      nullptr}},
    {{"ＭＳ Ｐゴシック", "MS PGothic", "メイリオ", "Meiryo"},
     {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic", nullptr, nullptr}},
    {{"ＭＳ 明朝", "MS Mincho", nullptr, nullptr},
     {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho", nullptr, nullptr, nullptr}},
    {{"ＭＳ Ｐ明朝", "MS PMincho", nullptr, nullptr},
     {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoPMincho", "IPAMincho", nullptr, nullptr}},
};

bool SameName(const std::string& a, const char* b) {
    // Equal lengths are checked first, so the loop can index b without passing its end.
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The file of a family when fontconfig has that very family (not a substitute).
bool MatchFamily(const char* family, bool exact, std::string* file, int* index) {
    // With exact set, only a face carrying the asked name counts. Without it, whatever fontconfig
    // judges closest is taken, with Japanese coverage as a preference. The outputs are written
    // only on success.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (!exact) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // FcFontMatch expects both substitutions to have been applied to the pattern beforehand.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool found = !exact;
    FcChar8* name = nullptr;
    // FcFontMatch answers with the nearest font even when the family is not installed, so the
    // names of the match are compared with the request. A face can list its family in several
    // languages, and any one of them will do.
    for (int i = 0; exact && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (SameName(reinterpret_cast<const char*>(name), family)) found = true;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    if (found && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // When the match gives no index, faceIndex stays 0, the first face in the file.
        FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
        *file = reinterpret_cast<const char*>(path);
        *index = faceIndex;
    } else {
        found = false;
    }
    // The path belongs to the match, so it had to be copied into the caller's string before this.
    FcPatternDestroy(match);
    return found;
}

bool Resolve(const std::string& faceUtf8, std::string* file, int* index) {
    FontLibrary& lib = Library();
    // Both outcomes are remembered, a failure as an empty path, so a name goes through the
    // fontconfig searches once. A font installed later is not noticed for a name already looked
    // up.
    auto cached = lib.resolved.find(faceUtf8);
    if (cached != lib.resolved.end()) {
        *file = cached->second.first;
        *index = cached->second.second;
        return !file->empty();
    }
    bool found = false;
    bool mincho = faceUtf8.find("明朝") != std::string::npos || faceUtf8.find("Mincho") != std::string::npos;
    if (lib.fontconfig) {
        found = !faceUtf8.empty() && MatchFamily(faceUtf8.c_str(), true, file, index);
        for (const FaceAlias& alias : kAliases) {
            bool named = false;
            for (const char* n : alias.names)
                if (n && SameName(faceUtf8, n)) named = true;
            for (int i = 0; named && !found && i < 7 && alias.families[i]; ++i)
                found = MatchFamily(alias.families[i], true, file, index);
        }
        // Any Japanese face rather than none: Gothic families, then what fontconfig offers.
        for (int i = 0; !found && kGothic[i]; ++i) found = MatchFamily(kGothic[i], true, file, index);
        // The mincho flag matters only here, once none of the Gothic families was found either.
        if (!found) found = MatchFamily(mincho ? "serif" : "sans-serif", false, file, index);
    }
    if (!found) file->clear();
    lib.resolved[faceUtf8] = {*file, *index};
    return found;
}

FT_Face OpenFace(const std::string& file, int index) {
    FontLibrary& lib = Library();
    if (!lib.library) return nullptr;
    // The face returned stays owned by the library and must not be closed by the caller. A failed
    // open is not stored, so the next call tries again.
    auto key = std::make_pair(file, index);
    auto it = lib.faces.find(key);
    if (it != lib.faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(lib.library, file.c_str(), index, &face) != 0) return nullptr;
    // GlyphGray8 looks glyphs up by Unicode code point, which needs this charmap selected.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    lib.faces[key] = face;
    return face;
}

// One size of a shared face. The font owns its FT_Size and frees it, while the face and its glyph
// slot are used in turn by every font on the same file and index.
class FtFont : public Font {
public:
    FtFont(FT_Face face, FT_Size size, bool embolden) : m_face(face), m_size(size), m_embolden(embolden) {}
    ~FtFont() override { FT_Done_Size(m_size); }

    std::uint32_t GlyphGray8(std::uint32_t code, GlyphMetrics* metrics, std::uint8_t* buffer,
                             std::uint32_t bufferSize) override {
        char bytes[2];
        std::size_t n = 0;
        // 0x82A0 becomes the bytes 82 A0, while 0x41 stays the single byte 41.
        if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
        bytes[n++] = static_cast<char>(code & 0xFF);
        std::u32string text = Cp932ToUtf32(std::string_view(bytes, n));
        // A "?" that was not asked for is taken as a failed conversion; code 0x3F itself passes.
        if (text.size() != 1 || (text[0] == U'?' && code != '?')) return kGlyphError;
        // Another font on this face may have made its own size current since the last call, and
        // the glyph would then load at that height.
        FT_Activate_Size(m_size);
        // A character the face lacks gives index 0, so the face's missing-glyph shape is drawn
        // instead of an error being returned.
        FT_UInt glyph = FT_Get_Char_Index(m_face, text[0]);
        if (FT_Load_Glyph(m_face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return kGlyphError;
        // Done before rendering, so the outline is thickened and the metrics read below include
        // the change.
        if (m_embolden) FT_GlyphSlot_Embolden(m_face->glyph);
        if (FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0) return kGlyphError;
        const FT_Bitmap& bitmap = m_face->glyph->bitmap;
        GlyphMetrics m;
        m.blackBoxX = bitmap.width;
        m.blackBoxY = bitmap.rows;
        m.originX = m_face->glyph->bitmap_left;
        m.originY = m_face->glyph->bitmap_top;
        // The advance is in 1/64 pixel, rounded here to the nearest whole one: 800 (12.5 pixels)
        // gives 832 >> 6 = 13.
        m.cellIncX = static_cast<std::int32_t>((m_face->glyph->advance.x + 32) >> 6);
        if (metrics) *metrics = m;
        // Rows are padded to a multiple of 4: a 13 x 10 glyph has a pitch of 16 and needs 160
        // bytes.
        std::uint32_t pitch = (m.blackBoxX + 3) & ~3u;
        std::uint32_t needed = pitch * m.blackBoxY;
        // Metrics are already filled in by now, so a first call with a null buffer yields both
        // them and the size to allocate. A glyph without ink, such as a space, needs 0 bytes.
        if (!buffer || bufferSize < needed) return needed;
        // Clears the padding bytes too, which the loop below does not write.
        std::memset(buffer, 0, needed);
        for (std::uint32_t y = 0; y < m.blackBoxY; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            // Scales 0..255 to 0..64, so 255 gives 16447 / 255 = 64 and 128 gives 8319 / 255 = 32.
            for (std::uint32_t x = 0; x < m.blackBoxX; ++x)
                buffer[y * pitch + x] = static_cast<std::uint8_t>((row[x] * 64 + 127) / 255);
        }
        return needed;
    }

    std::string Family() const override { return m_face->family_name ? m_face->family_name : ""; }

private:
    FT_Face m_face;
    FT_Size m_size;
    bool m_embolden;
};

// "ja", also with a region ("ja-JP").
bool IsJapanese(const FcChar8* lang) {
    const auto* l = reinterpret_cast<const char*>(lang);
    // The tests run left to right and stop at the first mismatch, so a string shorter than two
    // letters is not read past its end. "jav" fails on its third letter.
    return std::tolower(static_cast<unsigned char>(l[0])) == 'j' &&
           std::tolower(static_cast<unsigned char>(l[1])) == 'a' && (l[2] == 0 || l[2] == '-' || l[2] == '_');
}

// The one name a face is listed under, CP932: a face carries its family name in several
// languages, and a Japanese player knows it by the Japanese one. Else its first name.
// Only a name that comes back from CP932 as it was finds the face again (a "〜" or a
// Chinese name would not); empty when none does.
std::string ListedName(FcPattern* face) {
    std::string first;
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(face, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
        const std::string utf8 = reinterpret_cast<const char*>(name);
        std::string cp932 = Utf8ToCp932(utf8);
        if (cp932.empty() || Cp932ToUtf8(cp932) != utf8) continue;
        FcChar8* lang = nullptr;
        // Name k and language k describe the same entry. A Japanese name ends the search at once;
        // otherwise the first convertible name is held while the rest are looked at.
        if (FcPatternGetString(face, FC_FAMILYLANG, k, &lang) == FcResultMatch && IsJapanese(lang))
            return cp932;
        if (first.empty()) first = std::move(cp932);
    }
    return first;
}

}  // namespace

std::unique_ptr<Font> CreateFont(int height, int weight, const char* cp932Face) {
    // Zero and negative heights become one pixel.
    if (height < 1) height = 1;
    std::string file;
    int index = 0;
    if (!Resolve(Cp932ToUtf8(cp932Face ? cp932Face : ""), &file, &index)) return nullptr;
    FT_Face face = OpenFace(file, index);
    if (!face) return nullptr;
    FT_Size size = nullptr;
    // Each font gets its own size object, so two heights of one face can exist side by side.
    if (FT_New_Size(face, &size) != 0) return nullptr;
    // FT_Set_Char_Size changes the face's active size, so the new one has to be made current
    // first.
    FT_Activate_Size(size);
    // The desktop faces the game names have ascent + descent = one em, and the text
    // layout places the baseline at 7/8 of the height: the height is taken as the em
    // whatever the stand-in face's own cell, so glyphs keep the sizes the layout expects.
    auto em26 = static_cast<FT_F26Dot6>(height) * 64;
    // At 72 dpi a point is a pixel: height 24 is passed as 1536 (24 x 64) and gives an em of 24
    // pixels.
    if (FT_Set_Char_Size(face, em26, em26, 72, 72) != 0) {
        // No FtFont owns the size yet, so it is released here.
        FT_Done_Size(size);
        return nullptr;
    }
    // Weights from 600 up are thickened artificially, unless the face found is already bold and
    // would be thickened twice.
    bool embolden = weight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    return std::make_unique<FtFont>(face, size, embolden);
}

std::vector<std::string> EnumerateFontFamilies() {
    // The set does the sorting and drops names shared by several faces of a family.
    std::set<std::string> names;
    if (!Library().fontconfig) return {};
    // An empty pattern matches every installed font.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
            names.insert(Utf8ToCp932(reinterpret_cast<const char*>(name)));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return std::vector<std::string>(names.begin(), names.end());
}

std::vector<FontFamily> EnumerateJapaneseFonts() {
    struct Faces {
        std::uint32_t type = 0;  // TRUETYPE_FONTTYPE once any face is an outline
        // Kept apart because the family's final type is known only after its last face. A family
        // with a fixed-width bitmap face and a proportional outline face ends as TRUETYPE_FONTTYPE
        // with VARIABLE_PITCH.
        bool outlineFixed = true, bitmapFixed = true;
    };
    std::map<std::string, Faces> families;
    if (!Library().fontconfig) return {};
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* japanese = FcLangSetCreate();
    FcLangSetAdd(japanese, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, japanese);
    // Only properties named here come back in the listed patterns, so anything read in the loop
    // must be in this set.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_OUTLINE, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcBool outline = FcFalse;
        FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline);
        // A proportional face has no spacing at all.
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
        const bool fixed = spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
        const std::string cp932 = ListedName(set->fonts[i]);
        if (cp932.empty()) continue;
        // A new entry starts with both flags true, so a single proportional face is enough to turn
        // its flag false for good.
        Faces& f = families[cp932];
        // One outline file makes the family an outline family.
        if (outline) {
            f.type = TRUETYPE_FONTTYPE;
            f.outlineFixed = f.outlineFixed && fixed;
        } else {
            f.bitmapFixed = f.bitmapFixed && fixed;
        }
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    // The pattern took its own copy of the language set, so this one is freed separately.
    FcLangSetDestroy(japanese);
    FcPatternDestroy(pattern);
    std::vector<FontFamily> out;
    for (auto& [name, f] : families) {
        // A type still 0 means that no outline face was seen, which makes the family a raster one.
        const bool outline = f.type == TRUETYPE_FONTTYPE;
        const bool fixed = outline ? f.outlineFixed : f.bitmapFixed;
        out.push_back(FontFamily{name, outline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE,
                                 fixed ? FIXED_PITCH : VARIABLE_PITCH});
    }
    return out;
}

}  // namespace plat
