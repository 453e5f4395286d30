// Writes a small seed corpus for every fuzz entry, each made by the project's own tools
// or field by field: GRP pictures of every type and a mask, BMP/PNG/JPEG/TGA/DDS
// pictures, archives, definition texts (the sample game's "_system"), compiled scripts
// assembled from the sample game, WAV, Ogg and raw music, message texts, save files,
// install records and small movies.
// Usage: fuzz_seeds OUT_FOLDER SOURCE_ROOT.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/graphics/bitmap.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "scenario/save/save_format.h"
#include "tools/grp/grp_encoder.h"
#include "tools/grp/jpeg_io.h"
#include "tools/grp/png_io.h"
#include "tools/moviegen/movie_fixture.h"
#include "tools/pac/pac_archive.h"
#include "tools/sct/sct_assembler.h"
#include "tools/soundgen/sound_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Set by main before the first seed is written; each entry's seeds go into the folder below it
// that bears the entry's name.
std::filesystem::path g_root;

void Seed(const char* entry, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(g_root / entry);
    plat::WriteFileAtomic((g_root / entry / name).c_str(), bytes);
}

// Takes the length from the string, not from a terminator, so the zero bytes inside the message
// text seeds are kept.
void Seed(const char* entry, const std::string& name, const std::string& text) {
    Seed(entry, name, Bytes(text.begin(), text.end()));
}

// Binary mode keeps the line ends as they are in the file. A file that can't be opened reads as
// empty text.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every third pixel has alpha 0, the others 0xFF. The colour sum is at most 4 * 0x203040 + 255 =
// 0x80C1FF, so it never reaches the alpha byte. Pixel 4, for example, is 0xFF000000 | (0x203040 +
// 388 % 256) = 0xFF2030C4.
grptool::Picture SamplePicture() {
    grptool::Picture p;
    p.width = 13, p.height = 9;
    for (std::uint32_t i = 0; i < 13 * 9; ++i)
        p.pixels.push_back((i % 3 ? 0xFF000000u : 0u) | ((i / 4 % 5) * 0x203040u + (i * 97 % 256)));
    return p;
}

// Tries each of the five types without and with alpha, ten pictures at most. The number is taken
// only when the encoder accepts the options, so the seed names have no gaps.
void GrpSeeds() {
    const grptool::Picture p = SamplePicture();
    int n = 0;
    for (std::uint8_t type : {1, 2, 3, 0xA1, 0xA2}) {
        for (int alpha : {0, 1}) {
            grptool::EncodeOptions o;
            o.type = type;
            o.alpha = alpha;
            o.bitsPerPixel = alpha ? 32 : 24;
            o.tile = 4;
            o.hasRect = true, o.left = 1, o.right = 12, o.top = 2, o.bottom = 9;
            Bytes bytes;
            std::string error;
            if (grptool::EncodeGrp(p, o, &bytes, &error)) Seed("grp", "seed" + std::to_string(n++), bytes);
        }
    }
    Bytes mask;
    std::string error;
    if (grptool::EncodeMask(p, &mask, &error)) {
        Seed("grp", "mask", mask);
        Seed("mask", "levels", mask);
    }
}

// At a width of 7 a 24-bit row has 21 bytes and is padded to 24, as BMP rows end on a multiple of
// four; a 32-bit row has 28 and needs no padding.
void BmpSeeds() {
    Bitmap b;
    Bytes bmp;
    if (b.Allocate(7, 3, Bitmap::KIND_OWNED_24) && b.EncodeBmp(0, 0, 7, 3, 1, &bmp)) {
        Seed("bmp", "seed24", bmp);
        Seed("picture", "bmp24", bmp);
    }
    // The writer only makes 24-bit files; a 32-bit one field by field: rows of 28 bytes.
    bmp.assign(54 + 28 * 3, 0x5A);
    // Clears the two headers, 14 + 40 bytes, and leaves 0x5A in the pixels behind them.
    std::fill(bmp.begin(), bmp.begin() + 54, 0);
    // The fields are little-endian and every value here is below 256, so setting the low byte is
    // enough: the file size is 54 + 84 = 138. A larger picture would need the higher bytes too.
    bmp[0] = 'B', bmp[1] = 'M', bmp[2] = static_cast<std::uint8_t>(bmp.size());
    bmp[10] = 54, bmp[14] = 40, bmp[18] = 7, bmp[22] = 3, bmp[26] = 1, bmp[28] = 32;
    Seed("bmp", "seed32", bmp);
}

// Uncompressed 32-bit or run-length 24-bit, bottom row first.
Bytes Tga(const grptool::Picture& p, bool rle) {
    // The first 12 of the 18 header bytes; type 10 is run-length true colour, type 2 uncompressed.
    Bytes b = {0, 0, static_cast<std::uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AppendU16(b, p.width);
    AppendU16(b, p.height);
    b.push_back(rle ? 24 : 32);
    // The low bits give the alpha depth, 8 or none. Bit 5 stays clear, which means that the bottom
    // row comes first, so the loop below must run from the last row up.
    b.push_back(rle ? 0 : 8);
    for (std::uint32_t row = 0; row < p.height; ++row) {
        const std::uint32_t y = p.height - 1 - row;
        if (rle) {
            // A repeat packet of the row's first pixel, then the rest literally.
            const std::uint32_t c = p.At(0, y);
            // In a packet's first byte the high bit marks a repeat and the low seven bits hold the
            // count less one: 0x81 is two pixels of the colour that follows. The row's second
            // pixel is thus replaced by its first.
            b.insert(b.end(), {0x81, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c >> 16)});
            // Again the count less one, with the high bit clear for a literal packet: at a width
            // of 13 it is 10, for the 11 pixels from x = 2 on. This holds for widths from 3 to 130
            // only, as one packet carries at most 128 pixels.
            b.push_back(static_cast<std::uint8_t>(p.width - 3));
            for (std::uint32_t x = 2; x < p.width; ++x) {
                const std::uint32_t d = p.At(x, y);
                b.insert(b.end(), {static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8),
                                   static_cast<std::uint8_t>(d >> 16)});
            }
        } else {
            for (std::uint32_t x = 0; x < p.width; ++x) AppendU32(b, p.At(x, y));
        }
    }
    return b;
}

// 8 x 8: DXT1 and DXT5 blocks, or plain 32-bit pixels with alpha.
Bytes Dds(const char* fourCC) {
    Bytes b = {'D', 'D', 'S', ' '};
    AppendU32(b, 124);
    AppendU32(b, 0x1007);
    AppendU32(b, 8);
    AppendU32(b, 8);
    for (int i = 0; i < 13; ++i) AppendU32(b, i == 2 ? 1 : 0);
    AppendU32(b, 32);
    if (fourCC) {
        AppendU32(b, 0x4);
        AppendU32(b,
                  static_cast<std::uint32_t>(fourCC[0] | fourCC[1] << 8 | fourCC[2] << 16 | fourCC[3] << 24));
        for (int i = 0; i < 5; ++i) AppendU32(b, 0);
    } else {
        AppendU32(b, 0x41);
        AppendU32(b, 0);
        for (std::uint32_t v : {32u, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) AppendU32(b, v);
    }
    AppendU32(b, 0x1000);
    for (int i = 0; i < 4; ++i) AppendU32(b, 0);
    const bool dxt5 = fourCC && fourCC[3] == '5';
    // Four blocks of 4 x 4 cover the 8 x 8 picture. Without compression the pixels simply run row
    // by row, so each round of 16 pixels fills two whole rows.
    for (int block = 0; block < 4; ++block) {
        if (!fourCC) {
            for (int i = 0; i < 16; ++i)
                AppendU32(b, 0x80000000u | static_cast<std::uint32_t>(block * 0x304050 + i));
            continue;
        }
        // DXT5 puts eight alpha bytes before the colour block: two end values, then three index
        // bits for each of the 16 pixels. As 0xF0 is above 0x10, the indices choose among eight
        // alpha levels.
        if (dxt5) b.insert(b.end(), {0xF0, 0x10, 0x24, 0x92, 0x49, 0x24, 0x92, 0x49});
        // The first colour goes from 0xF800 down to 0x1F00 and so stays above the second, 0x07E0;
        // in DXT1 that order selects four colours rather than three and a transparent one.
        AppendU16(b, 0xF800u >> block);
        AppendU16(b, 0x07E0u);
        // Two index bits a pixel, one byte a row: 0x1B holds 3, 2, 1, 0 from the left, so the
        // first block uses all four colours in each row. The largest factor gives 0x6C in each
        // byte, with no carry between rows.
        AppendU32(b, 0x1B1B1B1Bu * static_cast<std::uint32_t>(block + 1));
    }
    return b;
}

// Shares its folder with the 24-bit picture from BmpSeeds, so the names must differ from that
// one's.
void PictureSeeds() {
    const grptool::Picture p = SamplePicture();
    Bytes png;
    std::string error;
    if (grptool::EncodePng(p, &png, &error)) Seed("picture", "png", png);
    Seed("picture", "jpeg", grptool::EncodeJpeg(p, 80));
    Seed("picture", "tga32", Tga(p, false));
    Seed("picture", "tga24_rle", Tga(p, true));
    Seed("picture", "dds_dxt1", Dds("DXT1"));
    Seed("picture", "dds_dxt5", Dds("DXT5"));
    Seed("picture", "dds_rgba", Dds(nullptr));
}

// The names are the fixed ones the archive entry looks up, so its lookups have entries to find;
// "A" has no data.
void ArchiveSeeds() {
    std::vector<pac::Entry> entries = {{"start", {1, 2, 3, 4}}, {"_system", {'[', 'A', ']'}}, {"A", {}}};
    Bytes archive;
    std::string error;
    if (pac::Build(entries, &archive, &error)) Seed("pac", "three", archive);
    if (pac::Build(entries, &archive, &error, 16)) Seed("pac", "wide_names", archive);
}

// The sample texts are read as UTF-8 and written as CP932.
void DefinitionSeeds(const std::filesystem::path& source) {
    const std::string system = plat::Utf8ToCp932(ReadText(source / "demo/script/_system.txt"));
    const std::string names = plat::Utf8ToCp932(ReadText(source / "demo/script/_var.txt"));
    Seed("ini", "system", "GAMESYSTEM\nGAME_TITLE\n" + system);
    Seed("ini", "var", names);
    Seed("config", "system", system);
    Seed("config", "characters", system + "\n[CHARACTER]\nCHR_MAX=3\nCHR_PARAM_00=a,1,2\n");
    Seed("charaview", "demo", plat::Utf8ToCp932(ReadText(source / "demo/script/_charaview.txt")));
    Seed("ring", "demo", plat::Utf8ToCp932(ReadText(source / "demo/script/_ring_select.txt")));
    Seed("mg_sys", "demo", plat::Utf8ToCp932(ReadText(source / "demo/script/_mg_sys.txt")));
    Seed("var", "demo", names);
    Seed("string_list", "var", names);
    // The section-list entry tries VULGARWORD on every input besides the section of the first
    // line, so here both are the same one.
    Seed("string_list", "words",
         plat::Utf8ToCp932("[VULGARWORD]\n; listed words\nばか\nfool\n\n[END]\n[OTHER]\nx\n[END]\n"));
    Seed("file_macro", "macros",
         plat::Utf8ToCp932(
             "; file macros\n[FILEMACRO]\nfm_room=bg_room/ch_a\nfm_Garden = bg_garden/ch_b/ch_c ; "
             "evening\nfm_long_name_too_long=x\nfm_庭=bg\n[END]\n"));
}

void ScriptSeeds(const std::filesystem::path& source) {
    for (const char* name : {"start", "garden"}) {
        std::string error;
        const Bytes bytes =
            sct::AssembleToBytes(ReadText(source / "demo/scenario" / (std::string(name) + ".txt")), &error);
        // A scenario that doesn't assemble gives no bytes and leaves no seed.
        if (!bytes.empty()) Seed("script", name, bytes);
    }
}

void SoundSeeds() {
    const std::vector<std::int16_t> tone = sndfix::Tone(0.05, 22050, 1, 440.0);
    Seed("wav", "mono16", sndfix::Wav(sndfix::ToBytes(tone), 1, 22050, 16));
    // 0x80 is silence in 8-bit WAV, whose samples are unsigned.
    Seed("wav", "stereo8", sndfix::Wav(Bytes(400, 0x80), 2, 11025, 8));
    Seed("ogg", "mono", sndfix::Ogg(tone, 1, 22050));
    Seed("ogg", "stereo", sndfix::Ogg(sndfix::Tone(0.05, 44100, 2, 660.0), 2, 44100));
    const std::vector<std::int16_t> music = sndfix::Tone(0.02, 44100, 2, 220.0);
    // The music entry opens every input both as WAV and as raw music, so both kinds go into one
    // folder.
    Seed("music", "wav", sndfix::Wav(sndfix::ToBytes(music), 2, 44100, 16));
    Seed("music", "raw", sndfix::RawMusic(sndfix::ToBytes(music), 400));
}

void TextSeeds() {
    // Settings (body, head, tail, bracket, line bytes, font size, speed, name slot), then
    // player names, name, voice and text, NUL-separated.
    const std::string settings("\x32\x02\x02\x02\x38\x18\x05\x00", 8);
    auto seed = [&](const char* name, const char* utf8) {
        std::string s = settings + plat::Utf8ToCp932(utf8);
        // Works on the bytes after the conversion, so a text must not hold a character whose
        // second CP932 byte is 0x7C, such as ポ (83 7C): it would be split there.
        std::replace(s.begin(), s.end(), '|', '\0');
        Seed("text", name, s);
    };
    // Three bars in a row leave the speaker's name and the voice empty.
    seed(
        "narration",
        "ユウ|アオイ|||小さな門をくぐると、石畳の小道が奥へと続いていた。道の両側には季節の花が咲きそろう。");
    seed("speech", "ユウ|アオイ|＄α|v_001|「＄α、ここが噂の庭か……。＄β」");
    // 71 characters, more than the 56 bytes of a line.
    seed("ascii", "a|b|name|voice|The quick brown fox jumps over the lazy dog, again and again and again.");
}

void SaveSeeds() {
    // A game slot at its size, and the record blocks of a system file as the entry fits them.
    GameSlotImage slot;
    std::snprintf(slot.position.scriptName, sizeof slot.position.scriptName, "start");
    slot.callDepth = 1;
    std::snprintf(slot.entries[0][0].name, sizeof slot.entries[0][0].name, "bg_room");
    Bytes save;
    SaveFormat::EncodeGameSlot(slot, &save);
    Seed("save", "slot", save);
    SystemFileImage system;
    system.chara.m_count = 1;
    SaveFormat::EncodeSystemFile(system, &save);
    // The save entry copies its input to SYSTEM_CHANNELS_OFFSET in a zeroed file. With the front
    // cut off here, every block lands where the encoder put it.
    save.erase(save.begin(), save.begin() + SYSTEM_CHANNELS_OFFSET);
    Seed("save", "system", save);
}

}  // namespace

// The menus entry's input: a "_system", a zero byte, then the demo's menu commands, each
// as the entry's selector (its index in the entry's list), a length byte and the payload.
void MenuSeeds(const std::filesystem::path& source) {
    // The index in this list is the selector byte written below, {64, 70} being 6, so a pair that
    // is moved or put in between changes the meaning of the seeds.
    const std::pair<std::uint16_t, std::uint16_t> commands[] = {{16, 41}, {16, 42}, {16, 50}, {16, 51},
                                                                {16, 91}, {64, 60}, {64, 70}, {64, 63}};
    const std::string system = plat::Utf8ToCp932(ReadText(source / "demo/script/_system.txt"));
    for (const char* name : {"extras", "gallery", "album"}) {
        std::vector<sct::Record> records;
        std::string error;
        if (!sct::Assemble(ReadText(source / "demo/scenario" / (std::string(name) + ".txt")), &records,
                           &error))
            continue;
        Bytes bytes(system.begin(), system.end());
        bytes.push_back(0);
        for (const sct::Record& r : records) {
            const auto* at =
                std::find(std::begin(commands), std::end(commands), std::pair{r.group, r.command});
            if (at == std::end(commands)) continue;
            // The length has one byte, so a payload of 300 bytes is cut to its first 255 and the
            // length still matches what follows.
            const std::size_t length = std::min<std::size_t>(r.payload.size(), 255);
            bytes.push_back(static_cast<std::uint8_t>(at - std::begin(commands)));
            bytes.push_back(static_cast<std::uint8_t>(length));
            bytes.insert(bytes.end(), r.payload.begin(),
                         r.payload.begin() + static_cast<std::ptrdiff_t>(length));
        }
        Seed("menus", name, bytes);
    }
}

// Install records as the store writes them: whole, cut before a closing quote, with a
// relative folder and without its number.
void InstallRecordSeeds() {
    // Unlike the definition texts, these records are written without the conversion to CP932.
    const std::string section = "[SOFTWARE\\PAVO\\トリヴェナ]\n";
    Seed("install_record", "whole", section + "CD=\"d:\"\nDir=\"/tmp\"\nInstType=dword:00000001\n");
    Seed("install_record", "cut", section + "CD=\"d:\"\nDir=\"/tmp\nInstType=dword:00000001\n");
    Seed("install_record", "relative", section + "CD=\"\"\nDir=\"game\"\nInstType=dword:2\n");
    Seed("install_record", "no_type", section + "CD=\"/\"\nDir=\"/\"\n");
}

// Small movies of the project's own encoder: with and without sound, and one whose rows
// end inside the scaler's blocks.
void MovieSeeds(const std::filesystem::path& out) {
    // WriteMovie writes to a path itself and doesn't go through Seed, so the folder must be made
    // first.
    std::filesystem::create_directories(out / "movie");
    std::string error;
    moviegen::WriteMovie((out / "movie" / "silent").string(), moviegen::SolidMovie(32, 16, 3, 0xCC3300),
                         &error);
    moviegen::WriteMovie((out / "movie" / "tone").string(), moviegen::SolidMovie(32, 8, 2, 0x00CC33, 440),
                         &error);
    moviegen::WriteMovie((out / "movie" / "tiny_tone").string(), moviegen::SolidMovie(8, 8, 3, 0x3366CC, 440),
                         &error);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT_FOLDER SOURCE_ROOT\n");
        return 2;
    }
    // Must come before the generators, as Seed writes below it. They share no other state and can
    // run in any order.
    g_root = argv[1];
    const std::filesystem::path source(argv[2]);
    GrpSeeds();
    BmpSeeds();
    PictureSeeds();
    ArchiveSeeds();
    DefinitionSeeds(source);
    ScriptSeeds(source);
    MenuSeeds(source);
    SoundSeeds();
    TextSeeds();
    SaveSeeds();
    InstallRecordSeeds();
    MovieSeeds(g_root);
    return 0;
}
