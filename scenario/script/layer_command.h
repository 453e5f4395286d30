#pragma once
// One delayed change of a character of the scene: picture, place, turn, size and alpha,
// at once or as one animated key, and the message window's face. Script command 32:250
// carries it and applies or queues it; the queues live in the ScriptProgram. The fields
// keep the order of the command's payload. Main thread.
#include <cstdint>

struct LayerCommand {
    std::uint16_t unread0 = 0;
    std::uint32_t character = 0;  // 0-9: group 5 + character, object 0
    char picture[32] = {'-'};     // "-" keeps the present picture
    std::uint16_t unread38 = 0;
    std::uint32_t positionFlag = 0;
    float position[3] = {};
    std::uint32_t rotationFlag = 0;
    float rotation[3] = {};  // degrees
    std::uint32_t scaleFlag = 0;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    std::uint32_t alphaFlag = 0;
    float alpha = 1.0f;
    std::uint32_t durationMs = 0;  // 0: at once
    char face[32] = {'-'};         // "-" keeps the present face
    std::uint16_t selector = 0;    // 0 now, 0x100 queue A, 0x200 queue B
    std::uint32_t delayMs = 0;
    std::uint32_t fireOnClick = 1;

    void Reset() { *this = LayerCommand{}; }
};

struct QueuedLayerCommand {
    LayerCommand command;
    std::uint32_t pending = 0;
};
