#include "screens/backlog_screen.h"

#include "engine/base/forbidden.h"

namespace BacklogScreen {

std::uint32_t Open(Engine&, std::uint32_t) { return 0; }

}  // namespace BacklogScreen
