/*
 * Converts between a list of named byte blocks and the .pac layout, working on whole files held in
 * memory. Write has Build check the entries and lay out the bytes, then stores them with
 * WriteFile. In the other direction List parses the directory into absolute offsets, and ReadEntry
 * uses one of those results to cut out the data. No state is kept between calls, so ReadEntry
 * loads the archive again each time.
 */
#include "tools/pac/pac_archive.h"

#include <fstream>
#include <iterator>

namespace pac {
namespace {

void PutU16(std::vector<std::uint8_t>* out, std::uint32_t v) {
    out->push_back(static_cast<std::uint8_t>(v));
    out->push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// Stream buffer iterators copy raw bytes without skipping whitespace. An empty file gives an empty
// vector and true.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// All checks come before the first byte is appended, so a false return leaves out empty.
bool Build(const std::vector<Entry>& entries, std::vector<std::uint8_t>* out, std::string* error,
           int nameLength) {
    out->clear();
    if (entries.size() > 0xFFFF) {
        if (error) *error = "more than 65535 entries";
        return false;
    }
    // Starting at 1 keeps the name field non-empty in an archive without entries; List rejects a
    // field length of 0.
    std::size_t longest = 1;
    for (const Entry& e : entries) {
        if (e.name.empty()) {
            if (error) *error = "empty entry name";
            return false;
        }
        if (e.name.size() > longest) longest = e.name.size();
    }
    const std::size_t n = nameLength > 0 ? static_cast<std::size_t>(nameLength) : longest;
    // The field length is stored in one byte, hence 255. A requested length too short for some
    // name is refused rather than cutting the name.
    if (n > 255 || longest > n) {
        if (error) *error = "entry name longer than the name field";
        return false;
    }
    // Header plus directory: two entries with a 5-byte name field give 7 + (5 + 8) * 2 = 33, where
    // the data begins.
    const std::uint64_t base = 7 + (n + 8) * entries.size();
    std::uint64_t total = base;
    for (const Entry& e : entries) total += e.data.size();
    // Summing in 64 bits lets this test see an oversized total; once it passes, the 32-bit casts
    // and the running offset below cannot overflow.
    if (total > 0xFFFFFFFFull) {
        if (error) *error = "archive larger than 4 GiB";
        return false;
    }
    PutU16(out, static_cast<std::uint32_t>(entries.size()));
    out->push_back(static_cast<std::uint8_t>(n));
    PutU32(out, static_cast<std::uint32_t>(base));
    // Offsets count from base, in entry order: sizes 10 and 4 get offsets 0 and 10. The data loop
    // below must keep that same order.
    std::uint32_t offset = 0;
    for (const Entry& e : entries) {
        std::string field = e.name;
        field.resize(n, '\0');
        out->insert(out->end(), field.begin(), field.end());
        PutU32(out, offset);
        PutU32(out, static_cast<std::uint32_t>(e.data.size()));
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const Entry& e : entries) out->insert(out->end(), e.data.begin(), e.data.end());
    return true;
}

bool Write(const std::string& path, const std::vector<Entry>& entries, std::string* error, int nameLength) {
    std::vector<std::uint8_t> bytes;
    if (!Build(entries, &bytes, error, nameLength)) return false;
    if (!WriteFile(path, bytes)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

// When a later entry proves damaged, out still holds the ones parsed before it, so use it only
// after true.
bool List(const std::string& path, std::vector<EntryInfo>* out, std::string* error) {
    out->clear();
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, &bytes)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    if (bytes.size() < 7) {
        if (error) *error = "short header";
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(bytes[0] | bytes[1] << 8);
    const std::size_t n = bytes[2];
    const std::uint64_t base = GetU32(&bytes[3]);
    // The whole directory must fit in the file before the loop takes pointers into it.
    if (n == 0 || 7 + (n + 8) * count > bytes.size()) {
        if (error) *error = "damaged directory";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &bytes[7 + (n + 8) * i];
        EntryInfo info;
        const char* name = reinterpret_cast<const char*>(e);
        std::size_t length = 0;
        while (length < n && name[length]) ++length;
        info.name.assign(name, length);
        // The 64-bit sum keeps a huge stored offset from wrapping round and passing the range
        // test.
        const std::uint64_t offset = base + GetU32(e + n);
        info.size = GetU32(e + n + 4);
        if (offset + info.size > bytes.size()) {
            if (error) *error = "entry " + info.name + " lies past the end";
            return false;
        }
        info.offset = static_cast<std::uint32_t>(offset);
        out->push_back(info);
    }
    return true;
}

bool ReadEntry(const std::string& path, const EntryInfo& entry, std::vector<std::uint8_t>* out,
               std::string* error) {
    std::vector<std::uint8_t> bytes;
    // The range is tested again because the file is read afresh and may be shorter than when List
    // saw it.
    if (!ReadFile(path, &bytes) || static_cast<std::uint64_t>(entry.offset) + entry.size > bytes.size()) {
        if (error) *error = "cannot read " + entry.name;
        return false;
    }
    out->assign(bytes.begin() + entry.offset, bytes.begin() + entry.offset + entry.size);
    return true;
}

}  // namespace pac
