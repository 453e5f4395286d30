#pragma once
// A test game folder with the confirmation box's pictures and its MESSAGE section:
// box 300 x 120 at (250, 240); yes at (290, 310), no 140 to its right, each 80 x 30.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "scenario/message/confirm_box.h"
#include "tests/scenario/scene/scene_fixture.h"
#include "tools/sct/sct_assembler.h"

namespace testing_support {

constexpr char kConfirmBoxSection[] =
    "[MESSAGE]\r\n"
    "MES_POS_X=250\r\n"
    "MES_POS_Y=240\r\n"
    "MES_WIDTH=300\r\n"
    "MES_HEIGHT=120\r\n"
    "MES_B_POS_X=40\r\n"
    "MES_B_POS_Y=70\r\n"
    "MES_B_WIDTH=80\r\n"
    "MES_B_HEIGHT=30\r\n"
    "MES_B_NEXT_X=140\r\n"
    "MES_B_NEXT_Y=0\r\n";

// Middles of the two buttons.
constexpr int kYesX = 330, kNoX = 470, kButtonY = 325;
constexpr std::uint32_t kBoxColour = 0xFF2040A0u;
constexpr std::uint32_t kYesColour = 0xFF20C020u, kNoColour = 0xFFC02020u;

class ConfirmBoxFixture : public SceneFixture {
protected:
    // A game titled 庭 whose start script is assembled from the source: a message window
    // and the quit question's box with its pictures.
    void WriteQuitGame(const std::string& script) {
        std::string error;
        std::vector<std::uint8_t> bytes = sct::AssembleToBytes(script, &error);
        ASSERT_TRUE(error.empty()) << error;
        Write("script/start.sct", std::string(bytes.begin(), bytes.end()));
        Pack("srp.pac", {{"_system", Sjis("[GAMESYSTEM]\r\n"
                                          "GAME_TITLE=庭\r\n"
                                          "[MESSAGEWINDOW]\r\n"
                                          "MW_DRAW_POS_X=20\r\n"
                                          "MW_DRAW_POS_Y=420\r\n"
                                          "MW_DRAW_WIDTH=760\r\n"
                                          "MW_DRAW_HEIGHT=170\r\n"
                                          "TEXT_FONT=20\r\n") +
                                         kConfirmBoxSection + "[END]\r\n"}});
        WriteBoxPictures({CONFIRM_QUIT});
    }
    // The questions of the given types, and the buttons: yes and no side by side, three
    // rows each.
    void WriteBoxPictures(std::initializer_list<int> types) {
        for (int type : types) {
            char name[64];
            std::snprintf(name, sizeof name, "system/sys_message_base_%02d.grp", type);
            WriteGrp(name, SolidPicture(300, 120, kBoxColour));
        }
        grptool::Picture strip = SolidPicture(160, 90, 0);
        for (std::uint32_t y = 0; y < 90; ++y)
            for (std::uint32_t x = 0; x < 160; ++x) strip.At(x, y) = x < 80 ? kYesColour : kNoColour;
        WriteGrp("system/sys_message_button.grp", strip);
    }
};

}  // namespace testing_support
