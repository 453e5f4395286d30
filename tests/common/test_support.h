#pragma once
// Shared test helpers: Japanese texts written in UTF-8 become the engine's CP932,
// temporary folders, and a fixture that installs the test platform services.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/headless_window.h"
#include "platform/message_box.h"

namespace testing_support {

// The CP932 bytes of a UTF-8 text.
std::string Sjis(const char* utf8);
// The UTF-8 text of CP932 bytes.
std::string Utf8(const std::string& cp932);

// Writes script/start.sct into a game folder: one message record with no text, so the
// Engine starts and its script yields at once.
void WriteStartScript(const std::string& gameFolder);

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Installs the headless window system, the scripted message boxes, a manual clock, a
// fixed list of display modes and the null audio system, and makes the temp folder the
// game folder, for the life of the fixture.
class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    plat::HeadlessWindows windows;
    plat::ScriptedMessageBoxes boxes;
    plat::ManualClock clock;
    plat::NullAudio audio;
    std::unique_ptr<plat::FixedDisplayModes> displays;
    std::unique_ptr<TempDir> temp;
};

}  // namespace testing_support
