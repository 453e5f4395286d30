#pragma once
// The two kinds of save file as byte images: the system file (slot 0) and a game slot.
// Both are fixed blocks one after the other, little-endian, without magic, version or
// checksum. Encoding writes every field in its place (reserved words 0); decoding checks
// the whole file first and fills the image only from a file that passes. Any thread: the
// images are plain data and nothing here touches the Engine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/animation/graphic_element.h"
#include "platform/types.h"
#include "scenario/audio/chara_param_table.h"
#include "scenario/audio/sound_channel.h"
#include "scenario/effects/calendar.h"
#include "scenario/save/save_slot_state.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/script_program.h"

constexpr std::size_t SYSTEM_FILE_SIZE = 1037422;
constexpr std::size_t GAME_SLOT_SIZE = 33219;
constexpr std::size_t SAVE_HEADER_SIZE = 756;
constexpr std::size_t SCRIPT_POSITION_SIZE = 140;
constexpr std::size_t SOUND_CHANNEL_RECORD_SIZE = 262;
constexpr std::size_t SLOT_CHANNEL_RECORD_SIZE = 212;  // bytes 4 to 215 of a channel record
constexpr std::size_t VOLUME_SLOT_RECORD_SIZE = 12;
constexpr std::size_t CHARA_PARAM_ENTRY_SIZE = 64;
constexpr std::size_t CHARA_PARAM_RECORD_SIZE = 3280;
constexpr std::size_t SAVE_SLOT_STATE_SIZE = 30;
constexpr std::size_t CALENDAR_RECORD_SIZE = 3920;
constexpr std::size_t GAUGE_RECORD_SIZE = 3916;

constexpr std::size_t READ_TEXT_BYTES = 1024000;
constexpr int SAVE_NAMES = 10;
constexpr int SAVE_NAME_SIZE = 16;
constexpr int SAVE_FONT_FACE_SIZE = 64;
constexpr int SAVE_KEY_LINES = 10;
constexpr int SAVE_KEY_LINE_SIZE = 256;
constexpr int SAVE_CALL_STACK = ScriptProgram::CALL_STACK_DEPTH;

// Offsets of the blocks that other readers (the slot lists, tests) look at.
constexpr std::size_t SYSTEM_CHANNELS_OFFSET = 1029512;
constexpr std::size_t SYSTEM_SLOT_STATE_OFFSET = 1034400;
constexpr std::size_t SYSTEM_PHOTO_COUNTER_OFFSET = 1037418;
constexpr std::size_t SLOT_POSITION_OFFSET = 756;
constexpr std::size_t SLOT_CALL_DEPTH_OFFSET = 896;
constexpr std::size_t SLOT_ENTRIES_OFFSET = 3700;
constexpr std::size_t SLOT_SNAPSHOTS_OFFSET = 22150;
constexpr std::size_t SLOT_CHANNELS_OFFSET = 24070;
constexpr std::size_t SLOT_CALENDAR_OFFSET = 25342;
constexpr std::size_t SLOT_GAUGE_OFFSET = 29262;
constexpr std::size_t SLOT_MOVIE_OFFSET = 33178;

struct SystemFileImage {
    std::uint8_t sta[256] = {};
    std::uint8_t sys[256] = {};
    std::uint8_t hsc[2000] = {};
    std::uint8_t cgv[3000] = {};
    std::vector<std::uint8_t> readText = std::vector<std::uint8_t>(READ_TEXT_BYTES);
    SoundChannel channels[kSoundChannels];
    VolumeSlot volumes[kVolumeSlots];
    CharaParamTable chara;
    SaveSlotState slots;
    char currentNames[SAVE_NAMES][SAVE_NAME_SIZE] = {};
    char defaultNames[SAVE_NAMES][SAVE_NAME_SIZE] = {};
    std::uint32_t nameChanged[SAVE_NAMES] = {};
    char fontFace[SAVE_FONT_FACE_SIZE] = {};
    std::uint32_t fontSize = 0;
    char keyLines[SAVE_KEY_LINES][SAVE_KEY_LINE_SIZE] = {};
    std::uint32_t photoCounter = 0;
};

struct GameSlotImage {
    plat::LocalTime saveTime{};
    char stringRegister[2][64] = {};
    std::uint8_t tmp[256] = {};
    std::uint8_t glo[256] = {};
    std::uint8_t map[100] = {};
    ScriptPosition position;
    std::uint32_t callDepth = 0;
    ScriptPosition callStack[SAVE_CALL_STACK];
    SceneSlotEntry entries[kSceneGroups][kSceneSlotsPerGroup];
    GraphicElement snapshots[kSceneGroups];
    // Only name to stored frequency travel in a game slot.
    SoundChannel channels[kSoundChannels];
    Calendar calendar;
    EcstacyNavi gauge;
    SceneSlotEntry movie;
};

namespace SaveFormat {

void EncodeSystemFile(const SystemFileImage& image, std::vector<std::uint8_t>* out);
// 0 (image unchanged in what matters: do not use it) when the file is not exactly one
// system file, a count runs past its table or a text misses its terminator.
std::uint32_t DecodeSystemFile(std::span<const std::uint8_t> file, SystemFileImage* image);

void EncodeGameSlot(const GameSlotImage& image, std::vector<std::uint8_t>* out);
// 0 when the file is not exactly one game slot, the call depth exceeds the stack, a count
// runs past its table, a text misses its terminator or a stored object breaks its
// invariants.
std::uint32_t DecodeGameSlot(std::span<const std::uint8_t> file, GameSlotImage* image);

}  // namespace SaveFormat
