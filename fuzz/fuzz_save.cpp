// Fuzz entry for the save reader: the input as it stands (refused unless it has a save
// file's exact size) and fitted to the game slot and to the record blocks of the system
// file, so the field checks run on every input. What a decoder accepts must encode and
// decode again to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "scenario/save/save_format.h"

namespace {

void GameSlot(std::span<const std::uint8_t> bytes) {
    auto image = std::make_unique<GameSlotImage>();
    if (!SaveFormat::DecodeGameSlot(bytes, image.get())) return;
    std::vector<std::uint8_t> once, twice;
    SaveFormat::EncodeGameSlot(*image, &once);
    auto again = std::make_unique<GameSlotImage>();
    if (!SaveFormat::DecodeGameSlot(once, again.get())) std::abort();
    SaveFormat::EncodeGameSlot(*again, &twice);
    if (once != twice) std::abort();
}

void SystemFile(std::span<const std::uint8_t> bytes) {
    auto image = std::make_unique<SystemFileImage>();
    if (!SaveFormat::DecodeSystemFile(bytes, image.get())) return;
    std::vector<std::uint8_t> once, twice;
    SaveFormat::EncodeSystemFile(*image, &once);
    auto again = std::make_unique<SystemFileImage>();
    if (!SaveFormat::DecodeSystemFile(once, again.get())) std::abort();
    SaveFormat::EncodeSystemFile(*again, &twice);
    if (once != twice) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    GameSlot(input);
    SystemFile(input);
    std::vector<std::uint8_t> slot(GAME_SLOT_SIZE);
    std::copy_n(data, std::min(size, slot.size()), slot.begin());
    GameSlot(slot);
    // The blocks after the variable banks hold every count and text of the system file.
    std::vector<std::uint8_t> system(SYSTEM_FILE_SIZE);
    std::copy_n(data, std::min(size, SYSTEM_FILE_SIZE - SYSTEM_CHANNELS_OFFSET),
                system.begin() + SYSTEM_CHANNELS_OFFSET);
    SystemFile(system);
    return 0;
}
