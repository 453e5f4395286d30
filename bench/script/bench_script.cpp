// Compiled scripts: loading (read and unscramble) a 10,000-record script from memory and
// from a file, the nearest-first label search for a label near pc and one far away, and
// the per-command expansion into a ScriptCommand. Prints records or lookups per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenario/script/script_program.h"
#include "tools/sct/sct_assembler.h"

namespace {

// Also scales the load figures to records and bounds pc in BM_FetchCurrent.
constexpr int kRecords = 10000;

// Filled by MakeScript before any benchmark runs, and only read after that.
std::vector<std::uint8_t> g_script;
std::string g_path;

// Messages with a label every 100 records, like a long scenario chapter.
void MakeScript() {
    // This command takes record 0, so the loop starts at 1 and i is the index of the record it
    // adds: label L5100 stands at record 5100. The labels run from L100 to L9900.
    std::string source = "80:20 u16 1\n";
    for (int i = 1; i < kRecords; ++i) {
        if (i % 100 == 0)
            source += "*L" + std::to_string(i) + "\n";
        else
            source += "0:0 z\"Message number " + std::to_string(i) + ", a line of ordinary length.\"\n";
    }
    std::string error;
    g_script = sct::AssembleToBytes(source, &error);
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    g_path = (std::filesystem::temp_directory_path() / "bench_script.sct").string();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before BM_LoadFromFile opens it.
    std::ofstream(g_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(g_script.data()), static_cast<std::streamsize>(g_script.size()));
}

void BM_LoadFromMemory(benchmark::State& state) {
    ScriptProgram p;
    for (auto _ : state) benchmark::DoNotOptimize(p.LoadBytes(g_script.data(), g_script.size(), "bench"));
    // Each iteration loads the whole script, so it counts as 10,000 items.
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetLabel("records");
}

void BM_LoadFromFile(benchmark::State& state) {
    ScriptProgram p;
    for (auto _ : state) benchmark::DoNotOptimize(p.Load(g_path.c_str(), 0, "bench"));
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetLabel("records");
}

// Loading is done once, outside the timing. pc is placed after it, as the point from which the
// search starts.
void BM_FindLabel(benchmark::State& state, std::uint32_t pc, const char* label) {
    ScriptProgram p;
    p.LoadBytes(g_script.data(), g_script.size(), "bench");
    p.m_position.pc = pc;
    for (auto _ : state) benchmark::DoNotOptimize(p.FindLabel(label));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("lookups");
}

void BM_FetchCurrent(benchmark::State& state) {
    ScriptProgram p;
    p.LoadBytes(g_script.data(), g_script.size(), "bench");
    ScriptCommand c;
    for (auto _ : state) {
        // Keeps pc within 0 to 9999: once it reaches 10,000 the next fetch starts again at the
        // first record.
        if (p.m_position.pc >= static_cast<std::uint32_t>(kRecords)) p.m_position.pc = 0;
        benchmark::DoNotOptimize(p.FetchCurrent(&c, 1));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("commands");
}

}  // namespace

BENCHMARK(BM_LoadFromMemory);
BENCHMARK(BM_LoadFromFile);
// From record 5050 the near label is 50 records away and the far one 9900 - 5050 = 4,850. The
// missing name fits no generated label, so the search finds no match to stop at.
BENCHMARK_CAPTURE(BM_FindLabel, near, 5050, "L5100");
BENCHMARK_CAPTURE(BM_FindLabel, far, 5050, "L9900");
BENCHMARK_CAPTURE(BM_FindLabel, missing, 5050, "none");
BENCHMARK(BM_FetchCurrent);

// The script has to be built before the benchmarks run, and the file is removed only after the
// last of them.
int main(int argc, char** argv) {
    MakeScript();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(g_path);
    return 0;
}
