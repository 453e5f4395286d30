// Save files: encoding and checked decoding of the system file (1,037,422 bytes) and of a
// game slot, and the atomic write of each with both flushes to the disk, in a temporary
// folder. Prints files per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "scenario/save/save_format.h"

namespace {

std::string TempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_SystemFileEncodeDecode(benchmark::State& state) {
    auto image = std::make_unique<SystemFileImage>();
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        SaveFormat::EncodeSystemFile(*image, &bytes);
        benchmark::DoNotOptimize(SaveFormat::DecodeSystemFile(bytes, image.get()));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GameSlotEncodeDecode(benchmark::State& state) {
    auto image = std::make_unique<GameSlotImage>();
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        SaveFormat::EncodeGameSlot(*image, &bytes);
        benchmark::DoNotOptimize(SaveFormat::DecodeGameSlot(bytes, image.get()));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AtomicWrite(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)), 0x5A);
    const std::string path = TempFile("bench_save.dat");
    for (auto _ : state) benchmark::DoNotOptimize(plat::WriteFileAtomic(path.c_str(), bytes));
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_SystemFileEncodeDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSlotEncodeDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtomicWrite)->Arg(GAME_SLOT_SIZE)->Arg(SYSTEM_FILE_SIZE)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
