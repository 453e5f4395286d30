#pragma once
// A change of one character of the scene (picture, position, rotation, scale, alpha,
// at once or as one animated key) and of the message window's face, carried by script
// command 32:250, which applies it or queues it to fire later. Main thread only.
#include <cstddef>
#include <cstdint>

class Engine;

// Bytes of a LayerCommand as it stands in the payload of 32:250.
constexpr std::size_t kLayerCommandSize = 142;

// Selector values of 32:250.
constexpr std::uint16_t LAYER_COMMAND_NOW = 0;
constexpr std::uint16_t LAYER_COMMAND_QUEUE_A = 0x100;
constexpr std::uint16_t LAYER_COMMAND_QUEUE_B = 0x200;

struct LayerCommand {
    std::uint16_t unread0 = 0;
    std::uint32_t character = 0;  // acts on group 5 + character, object 0
    char picture[32] = "-";       // "-" keeps the present picture
    std::uint16_t unread38 = 0;
    std::uint32_t positionFlag = 0;
    float position[3] = {0, 0, 0};
    std::uint32_t rotationFlag = 0;
    float rotation[3] = {0, 0, 0};  // degrees
    std::uint32_t scaleFlag = 0;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    std::uint32_t alphaFlag = 0;
    float alpha = 1.0f;
    std::uint32_t durationMs = 0;  // ms; 0 applies at once
    char face[32] = "-";           // "-" keeps the present face
    std::uint16_t selector = LAYER_COMMAND_NOW;
    std::uint32_t delayMs = 0;      // ms after the queue's clock start
    std::uint32_t fireOnClick = 1;  // a left click fires it at once

    void Reset() { *this = LayerCommand{}; }
    // Field by field from the 142 stored bytes; the names always end inside their field.
    static LayerCommand Read(const std::uint8_t* bytes);
    void Write(std::uint8_t* out) const;

    // Applies the command to (layer, 5 + character, 0). The animated path is taken only
    // while character 0 (group 5) is shown, whichever character the command names:
    // scripts are written against that test. 1.
    static std::uint32_t Apply(Engine& engine, int layer, LayerCommand command, std::uint32_t instant);
};

// One queue slot: the command and whether it still waits to fire.
struct QueuedLayerCommand {
    LayerCommand command;
    std::uint32_t pending = 0;
};
