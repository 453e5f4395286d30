#pragma once
// An Engine started headless on a test game folder: its start script assembled from a
// source, its "_system" definition packed into srp.pac, and frames run on the test clock.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "tests/engine/game_folder_fixture.h"

namespace testing_support {

// The MESSAGEWINDOW section of a test "_system": a 760 x 170 window at the foot of the
// 800 x 600 picture.
inline const std::string kMessageWindowSection =
    "[MESSAGEWINDOW]\r\n"
    "MW_DRAW_POS_X=20\r\n"
    "MW_DRAW_POS_Y=420\r\n"
    "MW_DRAW_WIDTH=760\r\n"
    "MW_DRAW_HEIGHT=170\r\n"
    "TEXT_FONT=20\r\n";

// A whole test "_system" with one speaker, アキ, whose voices begin with AK; full volumes,
// and an advance stops the voice.
inline const std::string kSpeakerSystem =
    "[GAMESYSTEM]\r\n"
    "[CHARACTER]\r\n"
    "CHR_MAX=1\r\n"
    "CHR_PARAM_01=アキ,AK,100\r\n"
    "[SYSTEM]\r\n"
    "SYS_DEF_SOUND_VOLUME=100,100,100,100\r\n"
    "SYS_DEF_VOICE_CUT=1\r\n" +
    kMessageWindowSection + "[END]\r\n";

class ScriptRunFixture : public GameFolderFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Releases the Engine, so that another may start on the same folder.
    void DropEngine();

    // system is the "_system" text in UTF-8; it is stored in Shift-JIS.
    void Start(const std::string& source, const char* system);
    // The sample game the build assembles (demo/), copied into the test game folder as a
    // new player meets it (without what a play of the built game left: saves, photos),
    // and started.
    void StartSampleGame();
    // One due frame, ms after the last.
    void Frame(std::uint32_t ms = 40);
    void Frames(int n);
    // Press in one frame, release over the next two.
    void Click();
    // The first line of the message page.
    std::string PageText() const;
    // Frames until the message window shows a page whose first line is the text (UTF-8);
    // false when it does not within the frames.
    bool ReachPage(const char* utf8, int frames = 100);
    // Lets a new page's window slide in and its text uncover (text speed 9), then clicks on.
    void ClickOn();

    std::unique_ptr<Engine> engine;
};

}  // namespace testing_support
