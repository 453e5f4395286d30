#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Headless: a real GL context on llvmpipe without X, and no sound card.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
