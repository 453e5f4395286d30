#pragma once
// The backlog screen over the game screen (page 7): list mode shows pages of past
// messages with their names and voice buttons, two scroll buttons and a scroll bar;
// record mode shows one past message as the whole screen looked then (its scene
// pictures drawn through render target 9, the window, the face, the text) and replays
// its voice. The store of the messages and its scroll arithmetic are the Backlog's.
// Main thread only.
#include <cstdint>

class Engine;

constexpr int BACKLOG_RECORD_TARGET = 9;
constexpr int BACKLOG_BASE_SLOT = 2068;
constexpr int BACKLOG_BUTTON_SLOT = 2069;
constexpr int BACKLOG_SCENE_SLOT = 2068;  // 15 slots, one per picture group
constexpr int BACKLOG_FACE_SLOT = 2083;
constexpr int BACKLOG_TEXT_SLOT = 5;
// Prefixes of the voice and picture names compared for the face fit buffers of this size.
constexpr int kBacklogFacePrefixBuffer = 10;

namespace BacklogScreen {

// mode 0: list, 1: record mode. 1 when the screen opened; 0 for any other mode.
std::uint32_t Open(Engine& engine, std::uint32_t mode);
std::uint32_t StartClose(Engine& engine);
// The list page of the current scroll position and its voice buttons.
void BuildPage(Engine& engine);
// 0 when the move went past the newest record (the screen then closes), else 1.
std::uint32_t ShowRecord(Engine& engine, std::int32_t delta);
// Record mode's whole view, whatever the phase.
void DrawRecordView(Engine& engine, std::uint32_t phase);

}  // namespace BacklogScreen
