#pragma once
// The save screen. Its start-up keys of section SAVE (the auto-save ring and the
// thumbnail size) are read with the configuration; the screen itself joins later.
// Main thread only.
class Engine;

namespace SaveScreen {

// SAVE_AUTO_POS, SAVE_COUNT_MAX, SAVE_PAGE_MAX and SAVE_THUM_SIZE, in this order.
void LoadLayoutKeys(Engine& engine);

}  // namespace SaveScreen
