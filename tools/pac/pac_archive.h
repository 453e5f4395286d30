#pragma once
// The .pac archive: u16 entry count, u8 name field length N, u32 data base offset, then
// per entry char[N] name (NUL-padded; a name of exactly N bytes has no terminator),
// u32 offset from the base and u32 size; little-endian, no alignment; the data follows.
#include <cstdint>
#include <string>
#include <vector>

namespace pac {

struct Entry {
    std::string name;
    std::vector<std::uint8_t> data;
};

struct EntryInfo {
    std::string name;
    std::uint32_t offset = 0;  // absolute, from the start of the file
    std::uint32_t size = 0;
};

// The archive bytes. nameLength 0 takes the longest name. False (with error) for names
// that do not fit, more than 65535 entries, or an archive past 4 GiB.
bool Build(const std::vector<Entry>& entries, std::vector<std::uint8_t>* out, std::string* error,
           int nameLength = 0);
bool Write(const std::string& path, const std::vector<Entry>& entries, std::string* error,
           int nameLength = 0);
// The directory of an archive; false for a damaged one.
bool List(const std::string& path, std::vector<EntryInfo>* out, std::string* error);
bool ReadEntry(const std::string& path, const EntryInfo& entry, std::vector<std::uint8_t>* out,
               std::string* error);

bool ReadFile(const std::string& path, std::vector<std::uint8_t>* out);
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& data);

}  // namespace pac
