#pragma once
// Writing and reading the save data of the Engine: the system file (slot 0) with what
// belongs to the installation, the game slots with one play-through's position, their BMP
// thumbnails, the auto-save ring, the temporary return point (slot 998) and the album's
// photos. Every file goes through the one atomic writer, so a failed write keeps the old
// file whole; a file is checked whole before reading changes anything. Main thread only.
// Results: 1 success, 0 failure.
#include <cstddef>
#include <cstdint>

class Engine;

constexpr std::uint32_t SAVE_SLOT_SYSTEM = 0;
constexpr std::uint32_t SAVE_SLOT_TEMP = 998;
constexpr std::uint32_t SAVE_SLOT_QUICK = 999;

// Scratch image slots of the composed thumbnails and photos.
constexpr int THUMBNAIL_SCENE_SLOT = 2047;
constexpr int THUMBNAIL_PICTURE_SLOT = 2046;

namespace SaveData {

// "%ssavedata.%03d" and "%ssavedata%03d.bmp" in the save folder; "photo/photo_%03d.bmp".
void SlotPath(const Engine& engine, std::uint32_t slot, char* out, std::size_t outSize);
void ThumbnailPath(const Engine& engine, std::uint32_t slot, char* out, std::size_t outSize);
void PhotoPath(std::uint32_t n, char* out, std::size_t outSize);
std::uint32_t SlotExists(const Engine& engine, std::uint32_t slot);

// A file that cannot be written is named on stderr with the reason; nothing changes.
std::uint32_t Write(Engine& engine, std::uint32_t slot);
// A save the player asked for: on success the saved notice when notice is set, else the
// player is told in a box that the game was not saved.
std::uint32_t SaveForPlayer(Engine& engine, std::uint32_t slot, std::uint32_t notice);
// 0 when the file cannot be read or is refused (named on stderr with the reason; a
// refused settings file is kept aside as "savedata.000.bad"); the game then stays as it
// was. A first start's missing settings file is no failure.
std::uint32_t Read(Engine& engine, std::uint32_t slot, std::int32_t buttonCount);
std::uint32_t Delete(Engine& engine, std::uint32_t slot);
std::uint32_t AutoSave(Engine& engine, std::uint32_t withChecks);
std::uint32_t TempSave(Engine& engine, std::uint32_t remove);

std::uint32_t WriteThumbnail(Engine& engine, std::uint32_t slot, std::uint32_t unused);
std::uint32_t LoadThumbnail(Engine& engine, std::uint32_t slot, int imageSlot, int x, int y);
// 0, with the file and the reason on stderr, when the photo cannot be written.
std::uint32_t WritePhoto(Engine& engine, std::uint32_t n);
// A photo the player took: one that cannot be written is told in a box.
std::uint32_t PhotoForPlayer(Engine& engine, std::uint32_t n);

}  // namespace SaveData
