#pragma once
// The backlog screen over the game screen (page 7). Its pages of past messages join
// later; until then it does not open. Main thread only.
#include <cstdint>

class Engine;

namespace BacklogScreen {

// argument: the wheel's opening mode ($sys[61]) or 0. 1 when the screen opened; 0 while
// it cannot (the caller goes on).
std::uint32_t Open(Engine& engine, std::uint32_t argument);

}  // namespace BacklogScreen
