#pragma once
// The one loaded compiled script: its records, where the interpreter stands in it, and
// the call stack. Main thread only. Results: 1 success, 0 failure.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scenario/script/compiled_script.h"
#include "scenario/script/layer_command.h"

// One expanded record, handed to the command handlers by value.
struct ScriptCommand {
    std::uint32_t length = 0;
    std::uint16_t group = 0;
    std::uint16_t command = 0;
    std::uint8_t payload[4096] = {};
};

// The payload from offset as a terminated text, cut to the out buffer (a payload may
// fill its 4096 bytes without a zero).
void PayloadText(const ScriptCommand& command, std::size_t offset, char* out, std::size_t outSize);

// The interpreter's place in the scenario (a save file stores it, 140 bytes).
struct ScriptPosition {
    char scriptName[128] = {};
    std::uint32_t pc = 0;
    std::uint32_t currentMessageRecord = 0;
    std::uint32_t scriptNumber = 0;
};

// Start of a delayed-layer-command queue's clock.
struct LayerCommandClock {
    std::uint32_t started = 0;
    std::uint32_t startTime = 0;
};

struct CharaPositionOffset {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// In-place unscramble of one payload; nothing for a length of 0 or less.
void UnscrambleRecordBody(std::uint8_t* bytes, std::int32_t length);

class ScriptProgram {
public:
    static constexpr std::int32_t CALL_STACK_DEPTH = 20;
    static constexpr std::int32_t QUEUE_A_SLOTS = 20;
    static constexpr std::int32_t QUEUE_B_SLOTS = 10;

    ScriptProgram();
    virtual ~ScriptProgram();
    ScriptProgram(const ScriptProgram&) = delete;
    ScriptProgram& operator=(const ScriptProgram&) = delete;

    void Reset();
    // Reads the compiled script that starts at the offset of the file and makes it the
    // loaded one under the name. A malformed file is refused whole; the previous
    // script then stays loaded.
    std::uint32_t Load(const char* path, std::uint32_t offset, const char* name);
    // The same from bytes in memory.
    std::uint32_t LoadBytes(const std::uint8_t* data, std::size_t size, const char* name);
    void Free(std::uint32_t reset);

    std::int32_t FindLabel(const char* name) const;
    std::uint32_t JumpToLabel(const char* name);

    std::uint32_t PushFrame();
    std::uint32_t PeekFrame(ScriptPosition* out) const;
    std::uint32_t PopFrame();

    // Block layout: u16 L, u16 group, u16 command, payload, zero padding.
    static void ExpandRecord(const std::uint8_t* block, std::uint16_t* outGroup, std::uint16_t* outCommand,
                             std::uint8_t* outPayload);
    std::uint32_t GetCommand(std::int32_t index, ScriptCommand* out) const;
    std::uint32_t FetchCurrent(ScriptCommand* out, std::uint32_t advance);

    // Drops the delayed layer commands and stops both queue clocks.
    void ClearQueues();
    // Into the next free slot, pending; nothing when the queue is full.
    void QueueLayerCommandA(const LayerCommand& command);
    void QueueLayerCommandB(const LayerCommand& command);

    std::int32_t RecordCount() const { return m_recordCount; }
    bool HasRecords() const { return !m_recordOffsets.empty(); }

    // Record table: the blocks back to back, and where each begins.
    std::vector<std::uint8_t> m_blocks;
    std::vector<std::size_t> m_recordOffsets;
    std::int32_t m_recordCount = 0;
    ScriptPosition m_position;
    // 1: the interpreter runs commands in the next frame.
    std::uint32_t m_resume = 1;
    // 1 while the command being executed had been read before.
    std::uint32_t m_currentRead = 0;
    ScriptPosition m_callStack[CALL_STACK_DEPTH];
    std::int32_t m_callDepth = 0;
    CharaPositionOffset m_charaOffsets[10];
    std::uint32_t m_pictureLayer = 0;
    // The 20 items of the script-built button menu join here with the button menu.
    std::uint32_t m_menuDefined = 0;
    // Delayed layer commands: a fired one keeps its slot until the next clear.
    QueuedLayerCommand m_queueA[QUEUE_A_SLOTS];
    QueuedLayerCommand m_queueB[QUEUE_B_SLOTS];
    LayerCommandClock m_clockA;
    LayerCommandClock m_clockB;
    std::int32_t m_countA = 0;
    std::int32_t m_countB = 0;

private:
    const std::uint8_t* Block(std::int32_t index) const { return m_blocks.data() + m_recordOffsets[index]; }
};
