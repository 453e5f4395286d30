/*
 * Turns a line-based text source into the binary image of a compiled script, and reads such an
 * image back for listing. Going out, Assemble cuts lines into tokens, takes the label or record
 * head from the first one and lets ParseItems build the payload from the rest; Encode then adds
 * counts and lengths and scrambles the payloads. Coming back, Decode checks the lengths and
 * unscrambles, and Dump prints the result. Helpers report failure as false plus a reason, and
 * Assemble puts the line number before it.
 */
#include "tools/sct/sct_assembler.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/text.h"
#include "scenario/script/compiled_script.h"

namespace sct {
namespace {

// One word of a source line, or one z"..." text. An unquoted token holds at least one character,
// which is why later code reads text[0] without a length test; a quoted one may be empty, so
// quoted is tested first.
struct Token {
    std::string text;
    bool quoted = false;  // z"..." (text holds the raw characters between the quotes)
};

std::string LineError(int line, const std::string& why) {
    return "line " + std::to_string(line) + ": " + why;
}

// Splits one line into tokens; comments end it. False on an unterminated text.
bool Tokenize(std::string_view line, std::vector<Token>* tokens, std::string* why) {
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == ';' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/')) break;
        if (c == 'z' && i + 1 < line.size() && line[i + 1] == '"') {
            std::size_t j = i + 2;
            std::string raw;
            bool closed = false;
            while (j < line.size()) {
                // The backslash and its next character are kept as a pair, so \" does not end the
                // text; EncodeText resolves the escapes later. A backslash at the line's end has
                // no partner and leaves the text unclosed.
                if (line[j] == '\\' && j + 1 < line.size()) {
                    raw += line[j];
                    raw += line[j + 1];
                    j += 2;
                    continue;
                }
                if (line[j] == '"') {
                    closed = true;
                    ++j;
                    break;
                }
                raw += line[j++];
            }
            if (!closed) {
                *why = "text without its closing quote";
                return false;
            }
            tokens->push_back({raw, true});
            i = j;
            continue;
        }
        // A word also ends where a comment starts without a blank: "5;note" gives the word 5. A z"
        // in the middle of a word does not open a text, as that is looked for only at a token's
        // start.
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '\n' &&
               line[j] != ';' && !(line[j] == '/' && j + 1 < line.size() && line[j + 1] == '/'))
            ++j;
        tokens->push_back({std::string(line.substr(i, j - i)), false});
        i = j;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-8 to Shift-JIS, refusing characters that Shift-JIS cannot hold.
bool ToSjis(const std::string& utf8, std::string* out, std::string* why) {
    // An empty result below counts as a failed conversion, so empty input has to leave early.
    if (utf8.empty()) return true;
    std::string sjis = plat::Utf8ToCp932(utf8);
    // A lost character is detected by a '?' that the source did not have, so a '?' written in the
    // source passes. Counting bytes works on the result because 0x3F is never the second byte of a
    // Shift-JIS pair.
    auto questions = [](const std::string& s) { return std::count(s.begin(), s.end(), '?'); };
    if (sjis.empty() || questions(sjis) != questions(utf8)) {
        *why = "text that Shift-JIS cannot hold: " + utf8;
        return false;
    }
    *out += sjis;
    return true;
}

// The bytes of a z"..." text: escapes, then conversion of the plain runs.
bool EncodeText(const std::string& raw, std::vector<std::uint8_t>* payload, std::string* why) {
    // run gathers plain UTF-8 until a raw byte or the end forces its conversion; bytes holds the
    // finished output. The payload is touched only after the entire text has converted.
    std::string bytes, run;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            run += raw[i];
            continue;
        }
        char e = i + 1 < raw.size() ? raw[i + 1] : '\0';
        ++i;
        if (e == 'x') {
            int hi = i + 1 < raw.size() ? HexDigit(raw[i + 1]) : -1;
            int lo = i + 2 < raw.size() ? HexDigit(raw[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                *why = "\\x wants two hex digits";
                return false;
            }
            // The pending run goes out first to keep the order, and the raw byte skips conversion,
            // so \x can write values that are not valid text. For a\x81b the bytes are 61 81 62
            // and the closing 00.
            if (!ToSjis(run, &bytes, why)) return false;
            run.clear();
            bytes += static_cast<char>(hi * 16 + lo);
            i += 2;
            continue;
        }
        if (e == 'n')
            run += '\n';
        else if (e == 't')
            run += '\t';
        else if (e == '"' || e == '\\')
            run += e;
        else {
            *why = std::string("unknown escape \\") + e;
            return false;
        }
    }
    if (!ToSjis(run, &bytes, why)) return false;
    payload->insert(payload->end(), bytes.begin(), bytes.end());
    payload->push_back(0);
    return true;
}

// Accepts text only if the entire string is one number within long long. Base 0 lets the prefix
// choose the base: 0x10 is 16 and 010 is 8. Overflow shows only in errno, hence the reset before
// the call.
bool ParseInteger(const std::string& text, long long* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    *out = v;
    return true;
}

// Writes the low bytes of v, lowest first. Negative numbers arrive in two's complement, so -2 as
// i16 becomes FE FF. Higher bytes are dropped silently, which leaves range checks to the caller.
void PutLe(std::vector<std::uint8_t>* p, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct NumberType {
    const char* name;
    int bytes;
    long long min;
    long long max;
};

const NumberType kNumberTypes[] = {
    {"u8", 1, 0, 255},         {"i8", 1, -128, 127},        {"u16", 2, 0, 65535},
    {"i16", 2, -32768, 32767}, {"u32", 4, 0, 4294967295LL}, {"i32", 4, -2147483648LL, 2147483647LL},
};

// Tells ParseItems where a list of values stops: in "u8 1 2 u16 3" the u16 ends the u8 list,
// giving 01 02 03 00. A new item type has to be known here too, or its name would be read as a
// value of the item before it.
bool IsKeyword(const Token& t) {
    if (t.quoted) return true;
    if (!t.text.empty() && t.text[0] == '@') return true;
    if (t.text == "f32" || t.text == "hex") return true;
    for (const NumberType& n : kNumberTypes)
        if (t.text == n.name) return true;
    return false;
}

// Both halves must be complete integers from 0 to 65535, the range of the 16-bit fields that hold
// them. r is changed only after both pass; "16:" fails on its empty second half.
bool ParseRecordHead(const std::string& text, Record* r) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    long long g = 0, c = 0;
    if (!ParseInteger(text.substr(0, colon), &g) || !ParseInteger(text.substr(colon + 1), &c)) return false;
    if (g < 0 || g > 65535 || c < 0 || c > 65535) return false;
    r->group = static_cast<std::uint16_t>(g);
    r->command = static_cast<std::uint16_t>(c);
    return true;
}

// The payload items after GROUP:COMMAND.
bool ParseItems(const std::vector<Token>& t, std::size_t i, Record* r, std::string* why) {
    std::vector<std::uint8_t>& p = r->payload;
    while (i < t.size()) {
        const Token& k = t[i++];
        if (k.quoted) {
            if (!EncodeText(k.text, &p, why)) return false;
            continue;
        }
        if (k.text[0] == '@') {
            long long at = 0;
            if (!ParseInteger(k.text.substr(1), &at) || at < 0) {
                *why = "bad offset " + k.text;
                return false;
            }
            // Offsets count from the payload's start and can only pad forward: "u8 1 @4 u8 2"
            // gives 01 00 00 00 02. An offset equal to the present size adds nothing.
            if (static_cast<unsigned long long>(at) < p.size()) {
                *why = "offset " + k.text + " lies before the " + std::to_string(p.size()) +
                       " bytes already written";
                return false;
            }
            // Checked before the resize, so a huge offset gives an error instead of a huge
            // allocation.
            if (at > static_cast<long long>(sct_format::MAX_PAYLOAD)) {
                *why = "offset " + k.text + " lies past the payload's 4096 bytes";
                return false;
            }
            p.resize(static_cast<std::size_t>(at), 0);
            continue;
        }
        const NumberType* type = nullptr;
        for (const NumberType& n : kNumberTypes)
            if (k.text == n.name) type = &n;
        bool isFloat = k.text == "f32", isHex = k.text == "hex";
        if (!type && !isFloat && !isHex) {
            *why = "unknown item " + k.text;
            return false;
        }
        std::size_t values = 0;
        for (; i < t.size() && !IsKeyword(t[i]); ++i, ++values) {
            const std::string& v = t[i].text;
            if (isHex) {
                if (v.size() % 2 != 0) {
                    *why = "hex bytes come in pairs of digits: " + v;
                    return false;
                }
                for (std::size_t d = 0; d < v.size(); d += 2) {
                    int hi = HexDigit(v[d]), lo = HexDigit(v[d + 1]);
                    if (hi < 0 || lo < 0) {
                        *why = "bad hex byte " + v;
                        return false;
                    }
                    p.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
                }
            } else if (isFloat) {
                char* end = nullptr;
                float f = std::strtof(v.c_str(), &end);
                // isfinite turns away inf, nan and numbers too large for a float, which strtof
                // returns as infinity.
                if (v.empty() || *end != '\0' || !std::isfinite(f)) {
                    *why = "bad f32 value " + v;
                    return false;
                }
                std::uint32_t bits = 0;
                std::memcpy(&bits, &f, 4);
                PutLe(&p, bits, 4);
            } else {
                long long n = 0;
                if (!ParseInteger(v, &n)) {
                    *why = std::string("bad ") + type->name + " value " + v;
                    return false;
                }
                // PutLe would cut an oversized number without notice: 300 as u8 would become 2C.
                if (n < type->min || n > type->max) {
                    *why = std::string("value out of ") + type->name + " range: " + v;
                    return false;
                }
                PutLe(&p, static_cast<std::uint64_t>(n), type->bytes);
            }
        }
        if (values == 0) {
            *why = k.text + " without a value";
            return false;
        }
    }
    if (p.size() > sct_format::MAX_PAYLOAD) {
        *why = "payload of " + std::to_string(p.size()) + " bytes; at most 4096 fit";
        return false;
    }
    return true;
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool Assemble(std::string_view source, std::vector<Record>* out, std::string* error) {
    std::string why;
    out->clear();
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A byte order mark would otherwise become part of the first word and spoil a label or
        // record head.
        if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        std::vector<Token> t;
        if (!Tokenize(line, &t, &why)) {
            if (error) *error = LineError(lineNumber, why);
            return false;
        }
        if (t.empty()) continue;
        Record r;
        if (!t[0].quoted && t[0].text[0] == '*') {
            if (t.size() != 1 || t[0].text.size() < 2) {
                if (error) *error = LineError(lineNumber, "a label is one word after \"*\"");
                return false;
            }
            r.group = sct_format::GROUP_FLOW;
            r.command = sct_format::COMMAND_LABEL;
            std::string name;
            if (!ToSjis(t[0].text.substr(1), &name, &why)) {
                if (error) *error = LineError(lineNumber, why);
                return false;
            }
            r.payload.assign(name.begin(), name.end());
            r.payload.push_back(0);
        } else if (t[0].quoted || !ParseRecordHead(t[0].text, &r)) {
            if (error) *error = LineError(lineNumber, "a record begins with GROUP:COMMAND, not " + t[0].text);
            return false;
        } else if (!ParseItems(t, 1, &r, &why)) {
            if (error) *error = LineError(lineNumber, why);
            return false;
        }
        out->push_back(std::move(r));
    }
    return true;
}

std::vector<std::uint8_t> Encode(const std::vector<Record>& records) {
    std::vector<std::uint8_t> bytes;
    PutLe(&bytes, records.size(), 4);
    for (const Record& r : records) {
        // The length counts group and command but not itself: a payload of 3 bytes has the length
        // 7 and takes 9 bytes in the file.
        PutLe(&bytes, r.payload.size() + 4, 2);
        PutLe(&bytes, r.group, 2);
        PutLe(&bytes, r.command, 2);
        for (std::uint8_t b : r.payload) bytes.push_back(sct_format::ScrambleByte(b));
    }
    return bytes;
}

bool Decode(const std::uint8_t* data, std::size_t size, std::vector<Record>* out, std::string* error) {
    out->clear();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (data == nullptr || size < 4) return fail("shorter than its record count");
    const std::int32_t count = static_cast<std::int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                                         (static_cast<std::uint32_t>(data[3]) << 24));
    std::size_t at = 4;
    // A zero or negative count is an empty script, not an error, and bytes after it are ignored.
    if (count <= 0) return true;
    // Bounds the count by the smallest possible record before the loop starts; dividing the space
    // left avoids a product that could overflow.
    if (static_cast<std::uint64_t>(count) > (size - at) / sct_format::MIN_RECORD_BYTES)
        return fail("a count of " + std::to_string(count) + " records that the file cannot hold");
    for (std::int32_t i = 0; i < count; ++i) {
        if (size - at < 2) return fail("record " + std::to_string(i) + " cut short");
        const std::uint32_t length = U16(data + at);
        if (length < sct_format::MIN_RECORD_LENGTH || length > sct_format::MAX_RECORD_LENGTH)
            return fail("record " + std::to_string(i) + " has the length " + std::to_string(length));
        // at never exceeds size, so these subtractions cannot wrap around. The length is compared
        // with the bytes after its own 2-byte field.
        if (size - at - 2 < length) return fail("record " + std::to_string(i) + " cut short");
        Record r;
        r.group = U16(data + at + 2);
        r.command = U16(data + at + 4);
        for (std::uint32_t b = 0; b < length - 4; ++b)
            r.payload.push_back(sct_format::UnscrambleByte(data[at + 6 + b]));
        out->push_back(std::move(r));
        at += 2 + length;
    }
    return true;
}

std::string Dump(const std::vector<Record>& records) {
    std::ostringstream s;
    s << "records: " << records.size() << "\n";
    char buf[64];
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        std::snprintf(buf, sizeof buf, "%5zu  %u:%u  L=%zu ", i, r.group, r.command, r.payload.size() + 4);
        s << buf;
        for (std::uint8_t b : r.payload) {
            std::snprintf(buf, sizeof buf, " %02x", b);
            s << buf;
        }
        // A payload that begins with a printable text shows it too.
        std::size_t n = 0;
        while (n < r.payload.size() && r.payload[n] != 0 && r.payload[n] >= 0x20) ++n;
        // Text is shown only if it stops at a zero or control byte inside the payload; a payload
        // without such a byte shows hex alone.
        if (n > 0 && n < r.payload.size()) {
            std::string text(r.payload.begin(), r.payload.begin() + static_cast<std::ptrdiff_t>(n));
            s << "  \"" << plat::Cp932ToUtf8(text) << "\"";
        }
        s << "\n";
    }
    return s.str();
}

// An empty result means failure and nothing else: a source without records still encodes to the 4
// bytes of its count.
std::vector<std::uint8_t> AssembleToBytes(std::string_view source, std::string* error) {
    std::vector<Record> records;
    if (!Assemble(source, &records, error)) return {};
    return Encode(records);
}

bool AssembleFile(const std::string& sourcePath, const std::string& outPath, std::string* error) {
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + sourcePath;
        return false;
    }
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Record> records;
    std::string why;
    // Assembling is finished before the output is opened, so a bad source leaves an existing file
    // as it was.
    if (!Assemble(source, &records, &why)) {
        if (error) *error = sourcePath + ": " + why;
        return false;
    }
    std::vector<std::uint8_t> bytes = Encode(records);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // reports both.
    if (!out.flush()) {
        if (error) *error = "cannot write " + outPath;
        return false;
    }
    return true;
}

}  // namespace sct
