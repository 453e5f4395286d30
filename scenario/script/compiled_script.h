#pragma once
// The compiled script (.sct) format, shared by the loader and the script assembler:
// a u32 record count, then records of u16 L, u16 group, u16 command and L - 4 payload
// bytes. Only the payload is scrambled, one byte at a time.
#include <cstddef>
#include <cstdint>

namespace sct_format {

// Bits by which the compiler rotates each payload byte left; the loader rotates it right.
constexpr unsigned SCRAMBLE_BITS = 3;

// Valid record lengths: the payload must fit the 4096 bytes of a ScriptCommand.
constexpr std::uint32_t MIN_RECORD_LENGTH = 4;
constexpr std::uint32_t MAX_RECORD_LENGTH = 4100;
constexpr std::size_t MAX_PAYLOAD = MAX_RECORD_LENGTH - 4;
// The smallest record a file can hold: L, group and command.
constexpr std::size_t MIN_RECORD_BYTES = 2 + MIN_RECORD_LENGTH;

// Records the script program itself reads.
constexpr std::uint16_t GROUP_FLOW = 16;
constexpr std::uint16_t COMMAND_LABEL = 0;
constexpr std::uint16_t GROUP_VARIABLE = 80;
constexpr std::uint16_t COMMAND_SCRIPT_NUMBER = 20;

constexpr std::uint8_t ScrambleByte(std::uint8_t b) {
    return static_cast<std::uint8_t>((b << SCRAMBLE_BITS) | (b >> (8 - SCRAMBLE_BITS)));
}

constexpr std::uint8_t UnscrambleByte(std::uint8_t b) {
    return static_cast<std::uint8_t>((b >> SCRAMBLE_BITS) | (b << (8 - SCRAMBLE_BITS)));
}

static_assert(SCRAMBLE_BITS >= 1 && SCRAMBLE_BITS <= 7);
static_assert(UnscrambleByte(ScrambleByte(0xA5)) == 0xA5);

}  // namespace sct_format
