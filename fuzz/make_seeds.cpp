// Writes a small seed corpus for the fuzz entries: one picture of every GRP type (with
// and without alpha, with a content rectangle), a mask, 24- and 32-bit BMP files, and
// save files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "platform/file_io.h"
#include "scenario/save/save_format.h"
#include "tools/grp/grp_encoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    std::filesystem::create_directories(root / "grp");
    std::filesystem::create_directories(root / "bmp");
    std::filesystem::create_directories(root / "save");

    grptool::Picture p;
    p.width = 13, p.height = 9;
    for (std::uint32_t i = 0; i < 13 * 9; ++i)
        p.pixels.push_back((i % 3 ? 0xFF000000u : 0u) | ((i / 4 % 5) * 0x203040u + (i * 97 % 256)));
    int n = 0;
    for (std::uint8_t type : {1, 2, 3, 0xA1, 0xA2}) {
        for (int alpha : {0, 1}) {
            grptool::EncodeOptions o;
            o.type = type;
            o.alpha = alpha;
            o.bitsPerPixel = alpha ? 32 : 24;
            o.tile = 4;
            o.hasRect = true, o.left = 1, o.right = 12, o.top = 2, o.bottom = 9;
            std::vector<std::uint8_t> bytes;
            std::string error;
            if (grptool::EncodeGrp(p, o, &bytes, &error))
                plat::WriteFileAtomic((root / "grp" / ("seed" + std::to_string(n++))).c_str(), bytes);
        }
    }
    std::vector<std::uint8_t> mask;
    std::string error;
    if (grptool::EncodeMask(p, &mask, &error)) plat::WriteFileAtomic((root / "grp" / "mask").c_str(), mask);

    Bitmap b;
    std::vector<std::uint8_t> bmp;
    if (b.Allocate(7, 3, Bitmap::KIND_OWNED_24) && b.EncodeBmp(0, 0, 7, 3, 1, &bmp))
        plat::WriteFileAtomic((root / "bmp" / "seed24").c_str(), bmp);
    // The writer only makes 24-bit files; a 32-bit one field by field: rows of 28 bytes.
    bmp.assign(54 + 28 * 3, 0x5A);
    std::fill(bmp.begin(), bmp.begin() + 54, 0);
    bmp[0] = 'B', bmp[1] = 'M', bmp[2] = static_cast<std::uint8_t>(bmp.size());
    bmp[10] = 54, bmp[14] = 40, bmp[18] = 7, bmp[22] = 3, bmp[26] = 1, bmp[28] = 32;
    plat::WriteFileAtomic((root / "bmp" / "seed32").c_str(), bmp);

    // A game slot at its size, and the record blocks of a system file as the entry fits them.
    GameSlotImage slot;
    std::snprintf(slot.position.scriptName, sizeof slot.position.scriptName, "start");
    slot.callDepth = 1;
    std::snprintf(slot.entries[0][0].name, sizeof slot.entries[0][0].name, "bg_room");
    std::vector<std::uint8_t> save;
    SaveFormat::EncodeGameSlot(slot, &save);
    plat::WriteFileAtomic((root / "save" / "slot").c_str(), save);
    SystemFileImage system;
    system.chara.m_count = 1;
    SaveFormat::EncodeSystemFile(system, &save);
    save.erase(save.begin(), save.begin() + SYSTEM_CHANNELS_OFFSET);
    plat::WriteFileAtomic((root / "save" / "system").c_str(), save);
    return 0;
}
