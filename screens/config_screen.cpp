#include "screens/config_screen.h"

#include "engine/base/forbidden.h"

namespace ConfigScreen {

std::uint32_t Open(Engine&, std::uint32_t) { return 0; }

}  // namespace ConfigScreen
