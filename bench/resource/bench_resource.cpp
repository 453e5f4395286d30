// Lookup speed of FileLocator::Find in archives of 100 and 10,000 entries (names found
// first, last, missing) and of an IniFile key in a 2,000-line definition file. The
// directory is read afresh on every lookup. Prints lookups per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resource/file_locator.h"
#include "engine/resource/ini_file.h"
#include "platform/files.h"
#include "tools/pac/pac_archive.h"

namespace {

// Set at the start of main, before any path is built from it.
std::string g_root;

std::string Folder(int entries) { return g_root + "/game" + std::to_string(entries); }

// Writes one archive with names from pic00000 upwards, padded to five digits, so 100 entries end
// at pic00099 and 10,000 at pic09999. The benchmarks registered below rely on these names.
void MakeGame(int entries) {
    std::filesystem::create_directories(Folder(entries));
    std::vector<pac::Entry> list;
    for (int i = 0; i < entries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pic%05d", i);
        // The 16 bytes of content repeat the low byte of the index: entry 300 is filled with 44.
        list.push_back({name, std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(i))});
    }
    std::string error;
    if (!pac::Write(Folder(entries) + "/grd.pac", list, &error, 32))
        std::fprintf(stderr, "%s\n", error.c_str());
}

// Twenty sections of one heading and 99 keys make 20 x 100 = 2,000 lines; the last key is KEY98 in
// SECTION19.
void MakeDefinition() {
    std::string text;
    for (int s = 0; s < 20; ++s) {
        text += "[SECTION" + std::to_string(s) + "]\n";
        for (int k = 0; k < 99; ++k)
            text += "KEY" + std::to_string(k) + " = value " + std::to_string(k) + " ; note\n";
    }
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    pac::WriteFile(g_root + "/_system.txt", bytes);
}

// The game folder is chosen before the first lookup, since it decides which of the two archives is
// searched.
void BM_Find(benchmark::State& state, int entries, const char* name) {
    plat::Files().SetGameFolder(Folder(entries));
    FileLocator locator;
    for (auto _ : state) benchmark::DoNotOptimize(locator.Find(name, RES_PICTURE, 0));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("lookups");
}

void BM_IniLookup(benchmark::State& state, const char* section, const char* key) {
    IniFile ini;
    // Opened once outside the loop, so only GetString is timed.
    ini.Open((g_root + "/_system.txt").c_str(), 0);
    char value[260];
    for (auto _ : state) benchmark::DoNotOptimize(ini.GetString(section, key, value, sizeof value));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("lookups");
}

}  // namespace

// Registration happens before main runs, when g_root is still empty. The arguments are therefore
// plain numbers and literals, and the body builds the folder path when it runs.
BENCHMARK_CAPTURE(BM_Find, archive100_first, 100, "pic00000");
BENCHMARK_CAPTURE(BM_Find, archive100_last, 100, "pic00099");
BENCHMARK_CAPTURE(BM_Find, archive100_missing, 100, "nothing");
BENCHMARK_CAPTURE(BM_Find, archive10000_first, 10000, "pic00000");
BENCHMARK_CAPTURE(BM_Find, archive10000_last, 10000, "pic09999");
BENCHMARK_CAPTURE(BM_Find, archive10000_missing, 10000, "nothing");
BENCHMARK_CAPTURE(BM_IniLookup, ini2000_first_key, "SECTION0", "KEY0");
BENCHMARK_CAPTURE(BM_IniLookup, ini2000_last_key, "SECTION19", "KEY98");
BENCHMARK_CAPTURE(BM_IniLookup, ini2000_missing_key, "SECTION19", "NOKEY");

// Written out instead of BENCHMARK_MAIN because the archives and the definition file must exist
// before the benchmarks run and go away afterwards.
int main(int argc, char** argv) {
    g_root = (std::filesystem::temp_directory_path() / "belmoran-bench-resource").string();
    // Clears what an interrupted run may have left behind.
    std::filesystem::remove_all(g_root);
    // MakeGame creates g_root along with its own folder, so MakeDefinition, which creates none,
    // comes after it.
    MakeGame(100);
    MakeGame(10000);
    MakeDefinition();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_root);
    return 0;
}
