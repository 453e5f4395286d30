// grp: converts between PNG files and GRP pictures.
//   grp encode IN.png OUT.grp --type T --bpp B [--rect L,R,T,B] [--alpha 0|1] [--tile N]
//   grp decode IN.grp OUT.png [--texture W,H]
// Types: 1, 2, 3, a1, a2, fe (mask: one level per pixel from the red byte). The rectangle
// is stored as the format has it: rows counted from the bottom row of the picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/grp/grp_encoder.h"
#include "tools/grp/png_io.h"

namespace {

// Returns 2, so that a script can tell a wrong command line from a failed conversion, which
// returns 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: grp encode IN.png OUT.grp --type 1|2|3|a1|a2|fe --bpp 24|32 [--rect L,R,T,B] "
                 "[--alpha 0|1] [--tile N]\n"
                 "       grp decode IN.grp OUT.png [--texture W,H]\n");
    return 2;
}

// Accepts text only if strtoul consumes all of it and the value is at most max; *out is untouched
// on failure. Empty text needs its own test, because end then already points at the terminator and
// *end alone would let it pass.
bool ParseNumber(const char* text, unsigned long max, unsigned long* out, int base = 10) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, base);
    if (!*text || *end || v > max) return false;
    *out = v;
    return true;
}

// Reads exactly count numbers of up to 0xFFFF each. A failure can leave earlier entries of values
// written, so callers drop them by returning the usage error.
bool ParseList(const char* text, int count, unsigned long* values) {
    std::string s(text);
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        std::size_t comma = s.find(',', pos);
        // A comma must follow each number but the last. With count 4, "0,9,0" fails at i = 2,
        // where a comma is still due, and "0,9,0,9,1" fails at i = 3, where one is left over.
        if ((i + 1 < count) != (comma != std::string::npos)) return false;
        std::string part = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        if (!ParseNumber(part.c_str(), 0xFFFF, &values[i])) return false;
        // After the last number comma is npos and this wraps to 0, but the loop ends before pos is
        // used again.
        pos = comma + 1;
    }
    return true;
}

// The whole command line is parsed before any file is touched, and the output is written only once
// the encoding has succeeded.
int Encode(int argc, char** argv) {
    if (argc < 4) return Usage();
    grptool::EncodeOptions options;
    bool haveType = false;
    // argv[2] and argv[3] are the two paths; options follow as key and value pairs, and a repeated
    // key takes its last value.
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        const char* key = argv[i];
        const char* value = argv[i + 1];
        unsigned long v = 0;
        if (!std::strcmp(key, "--type")) {
            // Base 16 turns "a1" into 0xA1 and "fe" into 0xFE, while 1, 2 and 3 read the same as
            // in decimal. Only the byte range is checked here.
            if (!ParseNumber(value, 0xFF, &v, 16)) return Usage();
            options.type = static_cast<std::uint8_t>(v);
            haveType = true;
        } else if (!std::strcmp(key, "--bpp")) {
            if (!ParseNumber(value, 0xFFFF, &v)) return Usage();
            options.bitsPerPixel = static_cast<std::uint16_t>(v);
        } else if (!std::strcmp(key, "--alpha")) {
            if (!ParseNumber(value, 1, &v)) return Usage();
            options.alpha = static_cast<int>(v);
        } else if (!std::strcmp(key, "--tile")) {
            if (!ParseNumber(value, 0xFFFF, &v) || v == 0) return Usage();
            options.tile = static_cast<std::uint32_t>(v);
        } else if (!std::strcmp(key, "--rect")) {
            unsigned long r[4];
            if (!ParseList(value, 4, r)) return Usage();
            options.hasRect = true;
            options.left = static_cast<std::uint16_t>(r[0]);
            options.right = static_cast<std::uint16_t>(r[1]);
            options.top = static_cast<std::uint16_t>(r[2]);
            options.bottom = static_cast<std::uint16_t>(r[3]);
        } else {
            return Usage();
        }
    }
    // EncodeOptions already holds a default type, so only this flag shows that --type was left
    // out.
    if (!haveType) return Usage();
    std::string error;
    grptool::Picture picture;
    if (!grptool::ReadPng(argv[2], &picture, &error)) {
        std::fprintf(stderr, "grp: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    if (!grptool::EncodeGrp(picture, options, &bytes, &error)) {
        std::fprintf(stderr, "grp: %s\n", error.c_str());
        return 1;
    }
    if (!grptool::WriteWholeFile(argv[3], bytes)) {
        std::fprintf(stderr, "grp: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

int Decode(int argc, char** argv) {
    if (argc < 4) return Usage();
    // Stays 0, 0 without --texture, which DecodeGrp takes as the picture's own size.
    unsigned long texture[2] = {0, 0};
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "--texture") || !ParseList(argv[i + 1], 2, texture)) return Usage();
    }
    std::vector<std::uint8_t> bytes;
    if (!grptool::ReadWholeFile(argv[2], &bytes)) {
        std::fprintf(stderr, "grp: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string error;
    grptool::Picture picture;
    // WritePng runs only if the decoding succeeded, and both report through error, so one message
    // branch serves either failure.
    if (!grptool::DecodeGrp(bytes, static_cast<std::uint32_t>(texture[0]), static_cast<std::uint32_t>(texture[1]),
                            &picture, &error) ||
        !grptool::WritePng(argv[3], picture, &error)) {
        std::fprintf(stderr, "grp: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "encode")) return Encode(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "decode")) return Decode(argc, argv);
    return Usage();
}
