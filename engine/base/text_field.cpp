/*
 * Cuts delimited text into trimmed fields and converts them to numbers, names or floats. The typed
 * getters go through GetField, which works on a local copy, so the source text stays intact; only
 * TrimLine and ReplaceSeparator edit their argument in place. The comma-only wrappers at the end
 * of that chain turn a failed read into zero or an empty name, while the getters below them report
 * it by returning 0. CP932 text may hold two-byte characters, so the character copiers step by
 * whole characters.
 */
#include "engine/base/text_field.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/debug.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Size of the working copies: only the first 1023 bytes of a text can yield fields.
constexpr std::size_t kWork = 1024;

// Cuts by bytes and always terminates, so it may split a two-byte character; use CopyCharsBounded
// where that matters.
void CopyBounded(char* out, std::size_t outSize, const char* begin, std::size_t length) {
    if (!out || outSize == 0) return;
    if (length > outSize - 1) length = outSize - 1;
    std::memcpy(out, begin, length);
    out[length] = 0;
}

std::int32_t Saturate(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace

// The parameter is unsigned because a plain char may be negative and would then miss both ranges.
// Bytes 0xA1 to 0xDF between them are single-byte katakana.
bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Comments are cut before blanks are trimmed, so the blanks in front of a comment go too: "  12  ;
// note" becomes "12". Quotes give no protection, so a "//" inside a value also ends it.
void TrimLine(char* line) {
    if (!line) return;
    if (char* p = std::strchr(line, ';')) *p = 0;
    if (char* p = std::strstr(line, "//")) *p = 0;
    // Files made on Windows end their lines with CR LF.
    line[std::strcspn(line, "\r\n")] = 0;
    std::size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) line[--n] = 0;
    std::size_t start = std::strspn(line, " \t");
    // The regions overlap, hence memmove; the extra 1 carries the terminator along.
    if (start > 0) std::memmove(line, line + start, n - start + 1);
}

// Returns 1 for a field that exists even if it is empty. Zero separators still make one field, so
// index 0 of "abc" is "abc".
int GetField(const char* text, int index, char separator, char* out, std::size_t outSize) {
    if (out && outSize) std::memset(out, 0, outSize);
    if (!text || index < 0) return 0;
    // N separators make N + 1 fields: "a,b" accepts indexes 0 and 1 and refuses 2.
    if (CountChar(text, separator) < index) return 0;
    char work[kWork];
    CopyBounded(work, sizeof work, text, std::strlen(text));
    const char* start = work;
    for (int i = 0; i < index; ++i) {
        const char* s = std::strchr(start, separator);
        if (!s) return 0;  // the copy was cut before the field
        start = s + 1;
    }
    const char* end = std::strchr(start, separator);
    std::size_t length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
    CopyBounded(out, outSize, start, length);
    TrimLine(out);
    return 1;
}

int GetFieldByString(const char* text, int index, const char* separator, char* out, std::size_t outSize) {
    if (out && outSize) std::memset(out, 0, outSize);
    if (!text || !separator || !*separator || index < 0) return 0;
    int count = CountSubstrings(text, separator);
    // Unlike GetField, text without the separator has no field at all, not even index 0.
    if (count == 0 || count < index) return 0;
    char work[kWork];
    CopyBounded(work, sizeof work, text, std::strlen(text));
    const std::size_t sepLength = std::strlen(separator);
    const char* start = work;
    for (int i = 0; i < index; ++i) {
        const char* s = std::strstr(start, separator);
        if (!s) return 0;
        start = s + sepLength;
    }
    const char* end = std::strstr(start, separator);
    std::size_t length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
    CopyBounded(out, outSize, start, length);
    TrimLine(out);
    return 1;
}

// strtoll skips leading blanks, stops at the first non-digit and gives 0 when there is no digit.
// It clamps to its own range first, so very long digit strings still saturate: "3000000000" gives
// 2147483647.
std::int32_t AtoiSaturated(const char* text) {
    if (!text) return 0;
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    return Saturate(v);
}

// Negative decimals keep their bit pattern, so "-1" gives 0xFFFFFFFF. Hex goes through the same
// signed clamp, so values above 0x7FFFFFFF come out as 0x7FFFFFFF.
int ParseNumber(const char* text, std::uint32_t* out) {
    if (!text || !out) return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        long long v = std::strtoll(text + 2, nullptr, 16);
        *out = static_cast<std::uint32_t>(Saturate(v));
    } else {
        *out = static_cast<std::uint32_t>(AtoiSaturated(text));
    }
    return 1;
}

// On a missing field *out is left as it was; NumberField relies on this for its default of 0.
int GetFieldNumber(const char* text, int index, char separator, std::uint32_t* out) {
    char field[kWork];
    if (!GetField(text, index, separator, field, sizeof field)) return 0;
    return ParseNumber(field, out);
}

// Clamped to 32 bits, then reduced to the low 16: "70000" gives 4464.
int GetFieldU16(const char* text, int index, char separator, std::uint16_t* out) {
    char field[kWork];
    if (!GetField(text, index, separator, field, sizeof field)) return 0;
    *out = static_cast<std::uint16_t>(AtoiSaturated(field));
    return 1;
}

int GetFieldInt(const char* text, int index, char separator, std::int32_t* out) {
    char field[kWork];
    if (!GetField(text, index, separator, field, sizeof field)) return 0;
    *out = AtoiSaturated(field);
    return 1;
}

// Keeps the low 8 bits: "300" gives 44.
int GetFieldU8(const char* text, int index, char separator, std::uint8_t* out) {
    char field[kWork];
    if (!GetField(text, index, separator, field, sizeof field)) return 0;
    *out = static_cast<std::uint8_t>(AtoiSaturated(field));
    return 1;
}

int GetFieldFloat(const char* text, int index, char separator, float* out) {
    char field[kWork];
    if (!GetField(text, index, separator, field, sizeof field)) return 0;
    *out = SaturateToFloat(std::atof(field));
    return 1;
}

// Casting NaN or an out-of-range double to an integer is undefined, so those cases are answered
// before the cast. NaN is the one value unequal to itself.
std::int32_t TruncSaturated(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<std::int32_t>(v);
}

float SaturateToFloat(double v) {
    if (!(v == v)) return 0.0f;
    if (v >= static_cast<double>(FLT_MAX)) return FLT_MAX;
    if (v <= -static_cast<double>(FLT_MAX)) return -FLT_MAX;
    return static_cast<float>(v);
}

std::uint32_t NumberField(const char* text, int index) {
    std::uint32_t v = 0;
    GetFieldNumber(text, index, ',', &v);
    return v;
}

std::int32_t IntField(const char* text, int index) {
    std::int32_t v = 0;
    GetFieldInt(text, index, ',', &v);
    return v;
}

float FloatField(const char* text, int index) {
    float v = 0.0f;
    GetFieldFloat(text, index, ',', &v);
    return v;
}

// Reads into a full-size buffer first, so that shortening to outSize happens at a character
// boundary.
void NameField(const char* text, int index, char* out, std::size_t outSize) {
    if (!out || outSize == 0) return;
    char field[kWork] = {};
    std::memset(out, 0, outSize);
    if (GetField(text, index, ',', field, sizeof field)) CopyCharsBounded(out, outSize, field);
}

int CountChar(const char* text, char c) {
    if (!text) return 0;
    int n = 0;
    for (; *text; ++text)
        if (*text == c) ++n;
    return n;
}

// Matches do not overlap: "aa" occurs twice in "aaaa".
int CountSubstrings(const char* text, const char* sub) {
    if (!text || !sub || !*sub) return 0;
    int n = 0;
    const std::size_t length = std::strlen(sub);
    for (const char* p = std::strstr(text, sub); p; p = std::strstr(p + length, sub)) ++n;
    return n;
}

// Stores byte offsets in ascending order, stopping at capacity or at the first match at or beyond
// limit.
int FindAllSubstrings(const char* text, const char* sub, std::uint32_t limit, std::uint32_t* outOffsets,
                      std::size_t capacity) {
    if (!text || !sub || !*sub || !*text || !outOffsets) return 0;
    int n = 0;
    const std::size_t length = std::strlen(sub);
    for (const char* p = std::strstr(text, sub); p && static_cast<std::size_t>(n) < capacity;
         p = std::strstr(p + length, sub)) {
        std::uint32_t offset = static_cast<std::uint32_t>(p - text);
        if (offset >= limit) break;
        outOffsets[n++] = offset;
    }
    return n;
}

// Returns the bytes to advance, 1 or 2, even when out is too small and stays empty. A lead byte
// right before the terminator counts as 1, so the caller never steps past the end.
int CopyFirstChar(const char* text, char* out, std::size_t outSize) {
    if (out && outSize) std::memset(out, 0, outSize);
    if (!text || !*text) return 0;
    int length = IsSjisLeadByte(static_cast<unsigned char>(text[0])) && text[1] ? 2 : 1;
    if (out && outSize > static_cast<std::size_t>(length))
        std::memcpy(out, text, static_cast<std::size_t>(length));
    return length;
}

void CopyCharsBounded(char* out, std::size_t outSize, const char* text) {
    if (!out || outSize == 0) return;
    std::size_t n = 0;
    if (text) {
        while (text[n]) {
            std::size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] ? 2 : 1;
            // With outSize 4, two double-byte characters need 4 bytes plus the terminator, so only
            // the first is kept.
            if (n + step > outSize - 1) break;
            n += step;
        }
        std::memcpy(out, text, n);
    }
    out[n] = 0;
}

// Rebuilds the text from its fields, and since these come back trimmed, "a || b" with "||"
// replaced by "," becomes "a,b". Without a match the text is untouched and the result is 0.
int ReplaceSeparator(char* text, std::size_t textSize, const char* separator, const char* replacement) {
    if (!text || !separator || !replacement || textSize == 0) return 0;
    const int count = CountSubstrings(text, separator);
    if (count == 0) return 0;
    char result[kWork] = {};
    std::size_t used = 0;
    char field[kWork];
    for (int i = 0; i <= count; ++i) {
        GetFieldByString(text, i, separator, field, sizeof field);
        used += static_cast<std::size_t>(
            std::snprintf(result + used, sizeof result - used, "%s%s", field, i < count ? replacement : ""));
        // snprintf returns the length it wanted to write, so used can pass the buffer end; it is
        // pulled back before it could serve as an offset again.
        if (used >= sizeof result - 1) {
            used = sizeof result - 1;
            break;
        }
    }
    CopyCharsBounded(text, textSize, result);
    return 1;
}

void DebugPrintf(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 4095 characters.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    plat::DebugWrite(buffer);
}

// Negates in unsigned arithmetic to avoid signed overflow; INT_MIN comes back unchanged.
std::int32_t AbsInt(std::int32_t x) {
    return x < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x)) : x;
}
// Wraps modulo 2^32 instead of overflowing: 65536 gives 0.
std::int32_t SquareInt(std::int32_t x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(x));
}
double DegToRad(float degrees) {
    return static_cast<double>(degrees) * 3.14159265358979323846 * (1.0 / 180.0);
}
// Computes (c - a) / b. Converting before subtracting keeps c below a negative instead of
// wrapping: 100, 50, 125 gives 0.5 and 100, 50, 75 gives -0.5.
double RatioOfDifference(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return (static_cast<double>(c) - static_cast<double>(a)) / static_cast<double>(b);
}
