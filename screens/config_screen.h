#pragma once
// The configuration screen over the game screen (page 10). Its pages of setting items
// join later; until then it does not open. Main thread only.
#include <cstdint>

class Engine;

namespace ConfigScreen {

// byScript: 1 when a script command opens it (closing resumes the script). 1 when the
// screen opened; 0 while it cannot (the caller goes on).
std::uint32_t Open(Engine& engine, std::uint32_t byScript);

}  // namespace ConfigScreen
