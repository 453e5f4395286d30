// pac pack [-n N] [-k] OUT.pac [NAME=]FILE...   entry names are the file names without
//                                              their extension unless -k or NAME= is given
// pac list ARCHIVE.pac
// pac extract ARCHIVE.pac FOLDER [NAME...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pac/pac_archive.h"

namespace {

// The exit code 2 marks a bad command line; an operation that was understood but failed returns 1
// instead.
int Usage() {
    std::fprintf(stderr,
                 "usage: pac pack [-n NAMELEN] [-k] OUT.pac [NAME=]FILE...\n"
                 "       pac list ARCHIVE.pac\n"
                 "       pac extract ARCHIVE.pac FOLDER [NAME...]\n");
    return 2;
}

// Loads every input into memory before pac::Write is called, so one unreadable file ends the run
// with the output path still untouched.
int Pack(int argc, char** argv) {
    int nameLength = 0;
    bool keepExtension = false;
    int i = 0;
    // Options count only before OUT.pac, since the loop stops at the first argument without a
    // leading dash. A trailing -n with no value matches neither branch and ends in the usage text.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            nameLength = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "-k") == 0)
            keepExtension = true;
        else
            return Usage();
    }
    // Only OUT.pac is required; with no files after it the result is an archive with a header and
    // no entries.
    if (i >= argc) return Usage();
    const std::string out = argv[i++];
    std::vector<pac::Entry> entries;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name, file = arg;
        // The first '=' splits the argument, so a=b=c packs file b=c under the name a, and a path
        // that itself contains '=' needs an explicit NAME= in front.
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            file = arg.substr(eq + 1);
        } else {
            std::filesystem::path p(file);
            // stem() drops only the last extension: dir/x.tar.gz becomes x.tar, or x.tar.gz with
            // -k.
            name = keepExtension ? p.filename().string() : p.stem().string();
        }
        pac::Entry e;
        e.name = name;
        if (!pac::ReadFile(file, &e.data)) {
            std::fprintf(stderr, "pac: cannot read %s\n", file.c_str());
            return 1;
        }
        entries.push_back(std::move(e));
    }
    std::string error;
    if (!pac::Write(out, entries, &error, nameLength)) {
        std::fprintf(stderr, "pac: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int List(const char* archive) {
    std::vector<pac::EntryInfo> entries;
    std::string error;
    if (!pac::List(archive, &entries, &error)) {
        std::fprintf(stderr, "pac: %s\n", error.c_str());
        return 1;
    }
    for (const auto& e : entries) std::printf("%10u %10u %s\n", e.offset, e.size, e.name.c_str());
    return 0;
}

// Here argv[0] is the archive, argv[1] the folder and anything from argv[2] on a name to match
// exactly.
int Extract(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::vector<pac::EntryInfo> entries;
    std::string error;
    if (!pac::List(argv[0], &entries, &error)) {
        std::fprintf(stderr, "pac: %s\n", error.c_str());
        return 1;
    }
    std::filesystem::create_directories(argv[1]);
    for (const auto& e : entries) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || e.name == argv[i];
        if (!wanted) continue;
        // A skipped name does not count as a failure, so the run goes on and can still return 0.
        if (e.name.find('/') != std::string::npos || e.name.find('\\') != std::string::npos ||
            e.name == ".." || e.name == ".") {
            std::fprintf(stderr, "pac: skipping unsafe name %s\n", e.name.c_str());
            continue;
        }
        std::vector<std::uint8_t> data;
        // Files written before a failing entry stay in the folder.
        if (!pac::ReadEntry(argv[0], e, &data, &error) ||
            !pac::WriteFile(std::string(argv[1]) + "/" + e.name, data)) {
            std::fprintf(stderr, "pac: cannot extract %s\n", e.name.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Guarantees a command and one argument, so argv + 2 below points at a real argument.
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "pack") return Pack(argc - 2, argv + 2);
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "extract") return Extract(argc - 2, argv + 2);
    return Usage();
}
