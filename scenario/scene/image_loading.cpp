#include "scenario/scene/image_loading.h"

#include <cstring>
#include <memory>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/resource/file_locator.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

constexpr std::size_t kWorkSize = 1024;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The loop stops at the end of the shorter string, and the last comparison then tells "bl" from
// "blx".
bool SameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    return *a == *b;
}

// The variant code of the clothes setting over the name, kept inside the name, the
// code and the work buffer whatever the configuration or a save file holds. True when
// the name changed.
bool SpliceClothes(const Engine& e, char* work) {
    const std::uint8_t variant = e.m_vars.m_sys[14];
    if (variant == 0 || variant > 10) return false;
    if (work[0] != 'c' && work[0] != 'C') return false;
    const char* code = e.m_clothesNames[variant - 1];
    const std::size_t nameLength = std::strlen(work);
    const std::size_t position = e.m_clothesChange[0];
    if (position >= nameLength) return false;
    std::size_t length = e.m_clothesChange[1];
    if (length > sizeof e.m_clothesNames[0]) length = sizeof e.m_clothesNames[0];
    if (length > nameLength - position) length = nameLength - position;
    // A code shorter than the splice would cut the name at its terminator.
    std::size_t codeLength = 0;
    while (codeLength < sizeof e.m_clothesNames[0] && code[codeLength] != 0) ++codeLength;
    if (length > codeLength) length = codeLength;
    const bool changed = std::memcmp(work + position, code, length) != 0;
    std::memcpy(work + position, code, length);
    return changed;
}

std::uint32_t LoadAt(Engine& e, const char* name, int slot, std::uint32_t category, int depth,
                     std::uint32_t report);

// The parts of a composite are named by the file macros, so they are reported as the
// composite itself is.
std::uint32_t CompositeAt(Engine& e, int slot, const char* text, int depth, std::uint32_t report) {
    if (!text || depth >= kCompositeDepthLimit) return 0;
    const int parts = CountChar(text, '/') + 1;
    char field[kWorkSize];
    GetField(text, 0, '/', field, sizeof field);
    if (!LoadAt(e, field, slot, RES_CHARACTER, depth + 1, report)) return 0;
    const int scratch = COMPOSITE_SCRATCH_SLOT + depth;
    Texture& scratchTexture = e.m_graphics.m_imageSlots[scratch];
    Texture& target = e.m_graphics.m_imageSlots[slot];
    for (int i = 1; i < parts; ++i) {
        GetField(text, i, '/', field, sizeof field);
        if (!LoadAt(e, field, scratch, RES_CHARACTER, depth + 1, report)) continue;
        std::unique_ptr<std::uint8_t[]> pixels;
        if (!scratchTexture.CopyPixels(&pixels)) continue;
        target.BlitWhole(0, 0, static_cast<int>(scratchTexture.m_imageWidth),
                         static_cast<int>(scratchTexture.m_imageHeight), pixels.get(), 32);
    }
    return 1;
}

std::uint32_t LoadAt(Engine& e, const char* name, int slot, std::uint32_t category, int depth,
                     std::uint32_t report) {
    if (!name || slot < 0 || slot >= IMAGE_SLOT_COUNT) return 0;
    // 1.
    char work[kWorkSize];
    CopyCharsBounded(work, sizeof work, name);
    // 2. A clothes variant is the engine's own name for the picture: a costume the game
    //    has not got is only tried.
    if (category == RES_CHARACTER && SpliceClothes(e, work)) report = LOOKUP_TRY;
    // 3.
    std::uint8_t r = 0, g = 0, b = 0;
    if (ParseColourName(work, &r, &g, &b)) {
        const int made = e.m_graphics.CreateImageSlot(slot, e.m_gameSize.width, e.m_gameSize.height,
                                                      plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED);
        if (made) e.m_graphics.m_imageSlots[slot].Fill(r, g, b, 255);
        return made ? 1 : 0;
    }
    // 4.
    const std::int32_t macro = e.m_fileMacros.IndexOf(work);
    if (macro >= 0) return CompositeAt(e, slot, e.m_fileMacros.ValueOf(macro), depth, report);
    // 5.
    if (!e.m_locator.FindAsked(work, category, 1, report)) return 0;
    return e.m_graphics.LoadImageSlot(slot, e.m_locator.m_resultPath, e.m_locator.m_resultOffset,
                                      plat::GPU_POOL_MANAGED)
               ? 1
               : 0;
}

}  // namespace

std::uint32_t ParseColourName(const char* name, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) {
    struct Colour {
        const char* name;
        std::uint8_t r, g, b;
    };
    static const Colour kColours[] = {
        {"bl", 0, 0, 0}, {"wh", 255, 255, 255}, {"rd", 255, 0, 0}, {"gr", 0, 255, 0}, {"bu", 0, 0, 255},
    };
    if (!name) return 0;
    for (const Colour& c : kColours) {
        if (!SameIgnoringCase(name, c.name)) continue;
        *r = c.r;
        *g = c.g;
        *b = c.b;
        return 1;
    }
    return 0;
}

std::uint32_t LoadImageToSlot(Engine& e, const char* name, int slot, std::uint32_t category,
                              std::uint32_t report) {
    return LoadAt(e, name, slot, category, 0, report);
}

std::uint32_t LoadCompositeImage(Engine& e, int slot, const char* text) {
    if (!text || slot < 0 || slot >= IMAGE_SLOT_COUNT) return 0;
    return CompositeAt(e, slot, text, 0, LOOKUP_NAMED);
}
