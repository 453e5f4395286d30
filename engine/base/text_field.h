#pragma once
// Text helpers that every definition and script parser uses. Text is Shift-JIS (CP932)
// in fixed-size byte buffers. None of ";", "/", newline, blank, tab, "=" and "," can be
// the second byte of a double-byte character, so byte-wise searching for them is safe;
// "[" and "]" can, and a header's "]" is searched for character by character. Main
// thread only (no shared state).
#include <cstddef>
#include <cstdint>

// Cuts the line at the first ";", then "//", then the newline ("\r" or "\n"), then
// strips blanks and tabs at both ends. In place.
void TrimLine(char* line);

// The index-th field (0-based) between separators, trimmed; 1, or 0 and out empty.
int GetField(const char* text, int index, char separator, char* out, std::size_t outSize);
// The same with a separator of several bytes; a text without any separator gives 0.
int GetFieldByString(const char* text, int index, const char* separator, char* out, std::size_t outSize);
// Fields parsed as ParseNumber, atoi (u16, i32, u8) or atof (saturated to the float
// range); 0 and target untouched when the field is missing.
int GetFieldNumber(const char* text, int index, char separator, std::uint32_t* out);
int GetFieldU16(const char* text, int index, char separator, std::uint16_t* out);
int GetFieldInt(const char* text, int index, char separator, std::int32_t* out);
int GetFieldU8(const char* text, int index, char separator, std::uint8_t* out);
int GetFieldFloat(const char* text, int index, char separator, float* out);
// Fields of a comma-separated definition value: 0 (an empty name) when missing; a name
// is cut to outSize - 1 bytes, never inside a double-byte character.
std::uint32_t NumberField(const char* text, int index);
std::int32_t IntField(const char* text, int index);
float FloatField(const char* text, int index);
void NameField(const char* text, int index, char* out, std::size_t outSize);

// "0x..." (either case) as hexadecimal, anything else as a decimal; both saturate at
// the 32-bit range. 0 for a null argument.
int ParseNumber(const char* text, std::uint32_t* out);
// atoi as on a 32-bit long: leading blanks, a sign, digits; saturates.
std::int32_t AtoiSaturated(const char* text);

// A number read from outside data, as an int truncated towards zero or as a float,
// without the undefined behaviour of an out-of-range conversion: NaN is 0, and values
// past the range stop at its ends (the largest finite floats).
std::int32_t TruncSaturated(double v);
float SaturateToFloat(double v);

int CountChar(const char* text, char c);
// Non-overlapping occurrences.
int CountSubstrings(const char* text, const char* sub);
// Byte offsets of the non-overlapping occurrences below limit, at most capacity of them.
int FindAllSubstrings(const char* text, const char* sub, std::uint32_t limit, std::uint32_t* outOffsets,
                      std::size_t capacity);

bool IsSjisLeadByte(unsigned char c);
// Byte length of the first character (1, 2 for a double-byte character, 0 when empty);
// when out is given it is cleared and receives that character.
int CopyFirstChar(const char* text, char* out, std::size_t outSize);
// Copies at most outSize - 1 bytes, never splitting a double-byte character.
void CopyCharsBounded(char* out, std::size_t outSize, const char* text);

// Rebuilds text as its separator-delimited fields joined by replacement; 1, or 0 when
// the separator does not occur. The result is cut to textSize - 1 bytes.
int ReplaceSeparator(char* text, std::size_t textSize, const char* separator, const char* replacement);

// Diagnostics only: formatted into 4096 bytes and written to the debug output.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::int32_t AbsInt(std::int32_t x);
std::int32_t SquareInt(std::int32_t x);
double DegToRad(float degrees);
double RatioOfDifference(std::uint32_t a, std::uint32_t b, std::uint32_t c);
