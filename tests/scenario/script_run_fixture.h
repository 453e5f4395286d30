#pragma once
// An Engine started headless on a test game folder: its start script assembled from a
// source, its "_system" definition packed into srp.pac, and frames run on the test clock.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "tests/engine/game_folder_fixture.h"

namespace testing_support {

class ScriptRunFixture : public GameFolderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // system is the "_system" text in UTF-8; it is stored in Shift-JIS.
    void Start(const std::string& source, const char* system);
    // One due frame, ms after the last.
    void Frame(std::uint32_t ms = 40);
    void Frames(int n);
    // Press in one frame, release over the next two.
    void Click();

    std::unique_ptr<Engine> engine;
};

}  // namespace testing_support
