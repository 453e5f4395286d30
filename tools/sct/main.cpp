// sct asm IN.txt OUT.sct   assembles a script source
// sct dump IN.sct          lists the records with their unscrambled payloads
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/sct/sct_assembler.h"

namespace {

int Usage() {
    std::fputs("usage: sct asm IN.txt OUT.sct\n       sct dump IN.sct\n", stderr);
    return 2;
}

}  // namespace

// The argument count is part of each match, so a known verb with a missing or additional argument
// ends in the usage text. The exit code is 2 for wrong usage, 1 when a file cannot be read,
// written or understood, and 0 on success.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    if (verb == "asm" && argc == 4) {
        std::string error;
        if (!sct::AssembleFile(argv[2], argv[3], &error)) {
            std::fprintf(stderr, "sct: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (verb == "dump" && argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "sct: cannot read %s\n", argv[2]);
            return 1;
        }
        // The first iterator's own parentheses keep this from being parsed as a function
        // declaration.
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        std::vector<sct::Record> records;
        std::string error;
        // A bad record prints no partial listing, even if earlier records decoded.
        if (!sct::Decode(bytes.data(), bytes.size(), &records, &error)) {
            std::fprintf(stderr, "sct: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::fputs(sct::Dump(records).c_str(), stdout);
        return 0;
    }
    return Usage();
}
