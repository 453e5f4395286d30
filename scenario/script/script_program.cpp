/*
 * Holds one compiled script in memory and tracks the place of execution in it. Loading from a file
 * or from bytes goes through the same parser, which builds a separate result that is moved in only
 * when the whole script is valid. Records are kept as variable-sized blocks in one buffer with a
 * table of offsets, and are expanded into a fixed-size command when fetched. Jumps change only the
 * record index, while calls save and restore the whole position. The delayed layer command queues
 * live here too and are emptied together with their clocks.
 */
#include "scenario/script/script_program.h"

#include <cstring>
#include <memory>
#include <utility>

#include "engine/base/byte_order.h"
#include "platform/files.h"
#include "engine/base/forbidden.h"

namespace {

// Bytes of a script in memory.
class SpanSource {
public:
    // Null data counts as zero bytes, so the parser refuses it at the first read.
    SpanSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}
    std::size_t Read(void* out, std::size_t bytes) {
        std::size_t n = bytes < m_size - m_pos ? bytes : m_size - m_pos;
        if (n) std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return n;
    }
    std::uint64_t Remaining() const { return m_size - m_pos; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Bytes of a script read from a file, from the entry's offset to the end of the file.
class FileSource {
public:
    // The offset must not exceed the file size, or the subtraction wraps; Load checks this before
    // constructing the source.
    FileSource(plat::File& file, std::uint64_t offset) : m_file(file), m_remaining(file.Size() - offset) {}
    std::size_t Read(void* out, std::size_t bytes) {
        std::size_t n = m_file.Read(out, bytes);
        m_remaining -= n <= m_remaining ? n : m_remaining;
        return n;
    }
    std::uint64_t Remaining() const { return m_remaining; }

private:
    plat::File& m_file;
    std::uint64_t m_remaining;
};

// Filled apart from the program, so a parse that fails halfway leaves the loaded script unchanged.
struct ParsedScript {
    std::vector<std::uint8_t> blocks;
    std::vector<std::size_t> offsets;
    bool hasNumber = false;
    std::uint32_t number = 0;
};

// Reads and unscrambles every record. No records, a length outside 4..4100, a record
// cut short or a count the rest of the file cannot hold refuses the whole file.
template <class Source>
bool ParseScript(Source& src, ParsedScript* out) {
    std::uint8_t head[4];
    if (src.Read(head, 4) != 4) return false;
    // Little-endian and signed: a count with its top bit set becomes negative and is refused
    // below.
    const std::int32_t count = static_cast<std::int32_t>(head[0] | (head[1] << 8) | (head[2] << 16) |
                                                         (static_cast<std::uint32_t>(head[3]) << 24));
    // A script without records would only ever reach its end: refused like a damaged one.
    if (count <= 0) return false;
    // Checked before reserving, so a damaged count cannot ask for far more memory than the file
    // could fill.
    if (static_cast<std::uint64_t>(count) > src.Remaining() / sct_format::MIN_RECORD_BYTES) return false;
    out->offsets.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t lengthBytes[2];
        if (src.Read(lengthBytes, 2) != 2) return false;
        // The length counts the group and command words and the payload, but not its own two
        // bytes; 4 therefore means an empty payload.
        const std::uint32_t length = GetU16(lengthBytes);
        if (length < sct_format::MIN_RECORD_LENGTH || length > sct_format::MAX_RECORD_LENGTH) return false;
        if (length > src.Remaining()) return false;
        const std::size_t at = out->blocks.size();
        // Leaves one or two zero bytes after the payload and keeps block sizes even. Length 7
        // gives 6 + 4 = 10 bytes: 2 for the length, 7 read, 1 zero. Length 8 gives 12: 2, 8 and 2
        // zeros.
        out->blocks.resize(at + (length & ~1u) + 4, 0);
        // Taken after the resize, which may move the buffer. For the same reason the table stores
        // offsets, not pointers.
        std::uint8_t* block = out->blocks.data() + at;
        if (src.Read(block + 2, length) != length) return false;
        block[0] = lengthBytes[0];
        block[1] = lengthBytes[1];
        // Only the payload is scrambled; the group and command words are used as read.
        UnscrambleRecordBody(block + 6, static_cast<std::int32_t>(length) - 4);
        out->offsets.push_back(at);
        // The first script-number record wins and later ones are ignored. If its payload is empty,
        // the two padding bytes are read and the number is 0.
        if (!out->hasNumber && GetU16(block + 2) == sct_format::GROUP_VARIABLE &&
            GetU16(block + 4) == sct_format::COMMAND_SCRIPT_NUMBER) {
            out->hasNumber = true;
            out->number = GetU16(block + 6);
        }
    }
    return true;
}

// Names that do not fit the position's name field are refused rather than cut, so a
// return never reloads a different script.
bool NameFits(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strlen(name) < sizeof(ScriptPosition{}.scriptName);
}

}  // namespace

void UnscrambleRecordBody(std::uint8_t* bytes, std::int32_t length) {
    if (bytes == nullptr || length <= 0) return;
    for (std::int32_t i = 0; i < length; ++i) bytes[i] = sct_format::UnscrambleByte(bytes[i]);
}

ScriptProgram::ScriptProgram() {
    Reset();
    // Reset does not touch the resume flag, the character offsets or the picture layer, so they
    // get their first values here and then survive later resets.
    m_resume = 1;
    for (auto& o : m_charaOffsets) o = CharaPositionOffset{};
    m_charaOffsets[1].x = -200;
    m_charaOffsets[2].x = 200;
    m_pictureLayer = 0;
}

ScriptProgram::~ScriptProgram() { Free(1); }

void ScriptProgram::Reset() {
    m_position = ScriptPosition{};
    for (auto& f : m_callStack) f = ScriptPosition{};
    m_callDepth = 0;
    m_recordCount = 0;
    m_blocks.clear();
    m_recordOffsets.clear();
    m_currentRead = 0;
    m_menuDefined = 0;
    ClearQueues();
}

void ScriptProgram::ClearQueues() {
    for (QueuedLayerCommand& q : m_queueA) q = QueuedLayerCommand{};
    for (QueuedLayerCommand& q : m_queueB) q = QueuedLayerCommand{};
    m_countA = 0;
    m_countB = 0;
    m_clockA = LayerCommandClock{};
    m_clockB = LayerCommandClock{};
}

// The count is also the next free slot. It never goes down when a command fires, so room returns
// only through ClearQueues.
static void Queue(QueuedLayerCommand* queue, std::int32_t slots, std::int32_t* count, const LayerCommand& c) {
    if (*count < 0 || *count >= slots) return;
    queue[*count].command = c;
    queue[*count].pending = 1;
    ++*count;
}

void ScriptProgram::QueueLayerCommandA(const LayerCommand& c) {
    Queue(m_queueA, QUEUE_A_SLOTS, &m_countA, c);
}
void ScriptProgram::QueueLayerCommandB(const LayerCommand& c) {
    Queue(m_queueB, QUEUE_B_SLOTS, &m_countB, c);
}

// Parsing comes first, so a refused script changes nothing. Afterwards the call stack is kept,
// which lets a called script return, and a script without a number record keeps the number already
// in the position.
template <class Source>
static std::uint32_t Adopt(ScriptProgram& p, Source& src, const char* name) {
    ParsedScript parsed;
    if (!ParseScript(src, &parsed)) return 0;
    // Without the reset, which would wipe the call stack and the position that name may point
    // into.
    p.Free(0);
    p.m_blocks = std::move(parsed.blocks);
    p.m_recordOffsets = std::move(parsed.offsets);
    p.m_recordCount = static_cast<std::int32_t>(p.m_recordOffsets.size());
    if (parsed.hasNumber) p.m_position.scriptNumber = parsed.number;
    // The name may be the position's own (a script reloading itself).
    std::memmove(p.m_position.scriptName, name, std::strlen(name) + 1);
    p.m_position.pc = 0;
    return 1;
}

std::uint32_t ScriptProgram::Load(const char* path, std::uint32_t offset, const char* name) {
    if (path == nullptr || path[0] == '\0' || !NameFits(name)) return 0;
    if (!plat::Files().Exists(path)) return 0;
    std::unique_ptr<plat::File> file = plat::Files().Open(path, plat::FileMode::Read);
    if (!file || offset > file->Size() || !file->Seek(offset)) return 0;
    FileSource src(*file, offset);
    return Adopt(*this, src, name);
}

std::uint32_t ScriptProgram::LoadBytes(const std::uint8_t* data, std::size_t size, const char* name) {
    if (!NameFits(name)) return 0;
    SpanSource src(data, size);
    return Adopt(*this, src, name);
}

// Does nothing when no records are loaded, even if a reset is asked for. Without the reset the
// record count keeps its old value until the caller sets a new one.
void ScriptProgram::Free(std::uint32_t reset) {
    if (m_recordCount < 1) return;
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_recordOffsets.clear();
    m_recordOffsets.shrink_to_fit();
    if (reset) Reset();
}

// With 10 records and pc 4, the first pass tests 0, 3, 5 and 9, the second 1, 2, 6 and 8. Among
// duplicate labels the first one met in that order wins, so record 0 beats record 3. The cursor
// starting at 0 alone covers the whole script in count passes, including pc itself, so no label is
// missed. Returns -1 when nothing matches.
std::int32_t ScriptProgram::FindLabel(const char* name) const {
    if (!HasRecords() || m_recordCount < 1 || name == nullptr) return -1;
    const std::size_t nameLength = std::strlen(name);
    const std::int32_t count = m_recordCount;
    // Signed and wider than pc, so that pc 0 gives a cursor of -1, which is retired, and not a
    // huge index.
    const std::int64_t pc = m_position.pc;
    // Nearest first: from both ends and outward from pc, one step per pass.
    std::int64_t cursor[4] = {0, pc - 1, pc + 1, count - 1};
    const std::int64_t step[4] = {1, -1, 1, -1};
    bool active[4] = {true, true, true, true};
    for (std::int32_t pass = 0; pass < count; ++pass) {
        for (int c = 0; c < 4; ++c) {
            if (!active[c]) continue;
            if (cursor[c] < 0 || cursor[c] >= count) {
                active[c] = false;
                continue;
            }
            const std::uint8_t* block = Block(static_cast<std::int32_t>(cursor[c]));
            // Cannot wrap, since loading refuses lengths below 4.
            const std::size_t payloadLength = GetU16(block) - 4u;
            // The block's zero padding ends every payload, so p[nameLength] is inside it.
            if (GetU16(block + 2) == sct_format::GROUP_FLOW &&
                GetU16(block + 4) == sct_format::COMMAND_LABEL && nameLength <= payloadLength &&
                std::memcmp(block + 6, name, nameLength) == 0 && block[6 + nameLength] == 0)
                return static_cast<std::int32_t>(cursor[c]);
            cursor[c] += step[c];
        }
    }
    return -1;
}

std::uint32_t ScriptProgram::JumpToLabel(const char* name) {
    if (name == nullptr || name[0] == '\0') return 0;
    const std::int32_t index = FindLabel(name);
    if (index < 0) return 0;
    m_position.pc = static_cast<std::uint32_t>(index);
    return 1;
}

// Saves a copy of the whole position. While a handler runs, pc is already past its record, so a
// frame pushed there resumes at the following one.
std::uint32_t ScriptProgram::PushFrame() {
    if (m_callDepth >= CALL_STACK_DEPTH) return 0;
    m_callStack[m_callDepth] = m_position;
    ++m_callDepth;
    return 1;
}

std::uint32_t ScriptProgram::PeekFrame(ScriptPosition* out) const {
    if (m_callDepth < 1 || out == nullptr) return 0;
    *out = m_callStack[m_callDepth - 1];
    return 1;
}

// Restores the position only; the records of the frame's script must already be loaded, as Return
// arranges.
std::uint32_t ScriptProgram::PopFrame() {
    if (m_callDepth < 1) return 0;
    --m_callDepth;
    m_position = m_callStack[m_callDepth];
    return 1;
}

// The payload buffer must hold 4096 bytes, the largest payload loading admits.
void ScriptProgram::ExpandRecord(const std::uint8_t* block, std::uint16_t* outGroup,
                                 std::uint16_t* outCommand, std::uint8_t* outPayload) {
    const std::uint32_t length = GetU16(block);
    *outGroup = GetU16(block + 2);
    *outCommand = GetU16(block + 4);
    // Loading admits only 4 <= L <= 4100, so the payload fits.
    if (length > 4) std::memcpy(outPayload, block + 6, length - 4);
}

// The output is cleared before expansion, so a payload shorter than 4096 bytes is followed by
// zeros and its text ends there.
std::uint32_t ScriptProgram::GetCommand(std::int32_t index, ScriptCommand* out) const {
    if (out == nullptr || index < 0 || index >= m_recordCount || !HasRecords()) return 0;
    *out = ScriptCommand{};
    const std::uint8_t* block = Block(index);
    out->length = GetU16(block);
    ExpandRecord(block, &out->group, &out->command, out->payload);
    return 1;
}

// With advance set, pc moves on even when the fetch fails; StepCommand then puts it back to 0.
std::uint32_t ScriptProgram::FetchCurrent(ScriptCommand* out, std::uint32_t advance) {
    const std::uint32_t r = GetCommand(static_cast<std::int32_t>(m_position.pc), out);
    if (advance) ++m_position.pc;
    return r;
}

// outSize must be at least 1, as the terminator is always written. An offset past the payload
// gives an empty text.
void PayloadText(const ScriptCommand& c, std::size_t offset, char* out, std::size_t outSize) {
    const std::size_t size = sizeof c.payload;
    std::size_t n =
        offset < size ? strnlen(reinterpret_cast<const char*>(c.payload) + offset, size - offset) : 0;
    if (n > outSize - 1) n = outSize - 1;
    if (n) std::memcpy(out, c.payload + offset, n);
    out[n] = 0;
}
