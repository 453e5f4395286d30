#pragma once
// Assembles compiled scripts (.sct) from a text source and lists them again.
//
// Source (UTF-8, one record per line; texts are stored as Shift-JIS):
//   ; comment            everything from ";" or "//" (outside quotes) is a comment
//   *name                a label: record 16:0 whose payload is the name and a zero byte
//   GROUP:COMMAND items  one record; the items make its payload, in order:
//     u8 / i8 / u16 / i16 / u32 / i32 V...   little-endian numbers (decimal or 0x hex)
//     f32 V...                                32-bit floats
//     z"text"                                 the text in Shift-JIS and a zero byte;
//                                             escapes \" \\ \n \t \xHH (a raw byte)
//     @OFFSET                                 zero bytes up to that payload offset
//     hex AA BB... or hex AABB...             raw bytes
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sct {

struct Record {
    std::uint16_t group = 0;
    std::uint16_t command = 0;
    std::vector<std::uint8_t> payload;  // plain (not scrambled)
};

// False and "line N: why" in error on a bad source.
bool Assemble(std::string_view source, std::vector<Record>* out, std::string* error);
// The file image: count, then each record with its payload scrambled. Writes whatever
// it is given (payloads beyond 4096 bytes included), so tests can build bad files.
std::vector<std::uint8_t> Encode(const std::vector<Record>& records);
// Reads a file image back with the loader's rules: false and why on a record length
// outside 4..4100, a record cut short or a count the file cannot hold.
bool Decode(const std::uint8_t* data, std::size_t size, std::vector<Record>* out, std::string* error);
// One line per record: index, group:command, L, payload bytes and, when the payload
// begins with a text, that text in UTF-8.
std::string Dump(const std::vector<Record>& records);

// Assembles a source file into a compiled script file.
bool AssembleFile(const std::string& sourcePath, const std::string& outPath, std::string* error);
// The source made into a file image in one call; empty and an error on failure.
std::vector<std::uint8_t> AssembleToBytes(std::string_view source, std::string* error = nullptr);

}  // namespace sct
