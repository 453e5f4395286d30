/*
 * Builds an Engine over a temporary game folder and checks the fields its constructor fills from
 * the system definition. A test that wants settings writes them first, as script/_system.txt or as
 * an entry of srp.pac, and only then calls Make, because the definition is read during
 * construction. Expectations then go straight to the Engine's public members, to folders made on
 * disk and to the recorded message boxes. Together they fix the defaults for absent keys, the
 * cutting of long texts and the limits on sizes.
 */
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

using testing_support::Sjis;

class EngineConfigTest : public testing_support::GameFolderFixture {
protected:
    // No Init call follows in these tests, so what they read was set by the constructor alone.
    std::unique_ptr<Engine> Make() { return std::make_unique<Engine>(); }
};

TEST_F(EngineConfigTest, DefaultsWithoutSystemDefinition) {
    auto e = Make();
    EXPECT_STREQ(e->m_gameTitle, "");
    EXPECT_STREQ(e->m_windowClassName, "");
    EXPECT_EQ(e->m_gameSize.width, 800);
    EXPECT_EQ(e->m_gameSize.height, 600);
    EXPECT_EQ(e->m_normalBase.width, 800);
    EXPECT_EQ(e->m_wideBase.width, 960);
    EXPECT_EQ(e->m_normalSizes[2].width, 1280);
    // The count tells how many sizes the definition listed, not how many entries are filled: entry
    // 2 is 1280 wide by default while the count is 0.
    EXPECT_EQ(e->m_normalSizeCount, 0);
    EXPECT_EQ(e->m_normalFullScreen.found, 0u);
    EXPECT_EQ(e->m_locator.m_discSearchOn, 0u);
    EXPECT_STREQ(e->m_locator.m_saveFolder, "save/");
    EXPECT_TRUE(std::filesystem::is_directory(temp->File("save")));
    // The largest listed mode is 1920 x 1200.
    EXPECT_EQ(e->m_vars.m_sys[6], 1);
    EXPECT_EQ(std::string(e->m_keyLines[0]), std::string(e->m_keyLines[2]));
    EXPECT_EQ(std::string(e->m_keyLines[1]), std::string(e->m_keyLines[3]));
    EXPECT_NE(std::string(e->m_keyLines[0]), std::string(e->m_keyLines[1]));
    EXPECT_GT(std::strlen(e->m_keyLines[0]), 0u);
    EXPECT_STREQ(e->m_keyLines[4], "");
    EXPECT_EQ(e->m_mode, MODE_GAME);
    EXPECT_EQ(e->m_uiSubMode, 0x100);
    EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(EngineConfigTest, EveryKeyFromSystemDefinitionInAnArchive) {
    const std::string system = Sjis(
        "[GAMESYSTEM]\r\n"
        "GAME_TITLE=テストゲーム\r\n"
        "BRAND_NAME=Brand\r\n"
        "DEF_WINDOW_WIDTH=1024\r\n"
        "DEF_WINDOW_HEIGHT=768\r\n"
        "WINDOW_WIDE_MODE=1\r\n"
        "WINDOW_MODE=1,2\r\n"
        "DEF_WINDOW_N_DEF_STAT=1024,768\r\n"
        "DEF_WINDOW_W_DEF_STAT=1280\r\n"
        "DEF_WINDOW_N_STAT00=640,480\r\n"
        "DEF_WINDOW_N_STAT01=800,600\r\n"
        "DEF_WINDOW_N_STAT02=1024,768\r\n"
        "DEF_WINDOW_W_STAT03=1600,900\r\n"
        "WINODW_RESET_DISPLAY=1\r\n"
        "SAVE_TYPE=0\r\n"
        "PLAYER_NAME01=あいうえおかきくけこさしすせそたちつてと\r\n"
        "MEDIA_READ=1\r\n"
        "MEDIA_VOLUME=GAMEDISC_VOLUME_LONG\r\n"
        "MEDIA_GAME_FOLDER=DATA\r\n"
        "[CHARACTER]\r\n"
        "CHR_CLOTHES_CHANGE=1,2,aa,bb,toolongname\r\n"
        "[ALBUM]\r\n"
        "CREATE_PHOTO_FOLDER=1\r\n"
        "[END]\r\n");
    // The entry is packed in capitals although the reader asks for "_system", so this also needs
    // an archive lookup that ignores letter case.
    Pack("srp.pac", {{"start", "script"}, {"_SYSTEM", system}});
    auto e = Make();
    EXPECT_EQ(std::string(e->m_gameTitle), Sjis("テストゲーム"));
    EXPECT_STREQ(e->m_brandName, "Brand");
    EXPECT_EQ(std::string(e->m_windowClassName),
              "-ADV GAME ENGINE SYSTEM- GN[ " + Sjis("テストゲーム") + " ] BN[ Brand ]");
    EXPECT_EQ(e->m_gameSize.width, 1024);
    EXPECT_EQ(e->m_gameSize.height, 768);
    EXPECT_EQ(e->m_wideMode, 1u);
    EXPECT_EQ(e->m_vars.m_sys[1], 1);
    EXPECT_EQ(e->m_vars.m_sys[2], 2);
    EXPECT_EQ(e->m_normalBase.width, 1024);
    EXPECT_EQ(e->m_normalBase.height, 768);
    // A malformed size sets the field that parses.
    EXPECT_EQ(e->m_wideBase.width, 1280);
    EXPECT_EQ(e->m_wideBase.height, 540);
    // The two digits of a STAT key are the index in the table. STAT00 to STAT02 fill three normal
    // entries, STAT03 goes to wide entry 3, and wide entry 0, which no key names, keeps its
    // default width of 960.
    EXPECT_EQ(e->m_normalSizeCount, 3);
    EXPECT_EQ(e->m_normalSizes[0].width, 640);
    EXPECT_EQ(e->m_normalSizes[3].width, 0);
    EXPECT_EQ(e->m_wideSizes[3].width, 1600);
    EXPECT_EQ(e->m_wideSizes[0].width, 960);
    // Full-screen modes from the listed ones: 4:3 from 1024 x 768, 16:9 from 1280 x 540.
    EXPECT_EQ(e->m_normalFullScreen.found, 1u);
    EXPECT_EQ(e->m_normalFullScreen.size.width, 1024);
    EXPECT_EQ(e->m_wideFullScreen.found, 1u);
    EXPECT_EQ(e->m_wideFullScreen.size.width, 1280);
    // The mode need not equal the base size: the base 1280 x 540 leads to the mode 1280 x 720.
    EXPECT_EQ(e->m_wideFullScreen.size.height, 720);
    EXPECT_EQ(e->m_resetDisplay, 1u);
    EXPECT_EQ(e->m_locator.m_discSearchOn, 1u);
    // The label is cut to 15 characters, so "GAMEDISC_VOLUME_LONG" loses its last five.
    EXPECT_STREQ(e->m_locator.m_discLabel, "GAMEDISC_VOLUME");
    EXPECT_STREQ(e->m_locator.m_discFolder, "DATA");
    EXPECT_EQ(e->m_clothesChange[0], 1);
    EXPECT_EQ(e->m_clothesChange[1], 2);
    EXPECT_STREQ(e->m_clothesNames[0], "aa");
    EXPECT_STREQ(e->m_clothesNames[1], "bb");
    // The first two items of the key are numbers and the rest are names, each cut to 7 characters.
    EXPECT_STREQ(e->m_clothesNames[2], "toolong");
    EXPECT_STREQ(e->m_clothesNames[3], "");
    EXPECT_TRUE(std::filesystem::is_directory(temp->File("photo")));
    EXPECT_TRUE(std::filesystem::is_directory(temp->File("save")));
    // The reader stays bound to "_system" for the components that read it later.
    char value[16];
    EXPECT_EQ(e->m_system.GetString("ALBUM", "CREATE_PHOTO_FOLDER", value, sizeof value), 1);
    EXPECT_TRUE(boxes.Records().empty());
}

// Sizes past what a screen shows are kept to 4096 a side: every render target and
// window is built from them.
TEST_F(EngineConfigTest, SizesAreKeptToWhatAScreenShows) {
    Write("script/_system.txt",
          "[GAMESYSTEM]\nDEF_WINDOW_WIDTH=65535\nDEF_WINDOW_HEIGHT=5000\n"
          "DEF_WINDOW_N_DEF_STAT=65535,300\nDEF_WINDOW_W_DEF_STAT=1920,99999\n"
          "DEF_WINDOW_N_STAT00=4097,4096\nDEF_WINDOW_W_STAT02=65535,65535\n[END]\n");
    auto e = Make();
    const struct {
        // The references point into the Engine, so it has to outlive the table. Each side is
        // limited on its own: 65535,300 becomes 4096 x 300. The limit itself is allowed, as
        // 4097,4096 gives 4096 x 4096, and normal entry 1, which is not listed, keeps 1024 x 768.
        const DisplaySize& size;
        int width, height;
    } cases[] = {
        {e->m_gameSize, 4096, 4096},       {e->m_normalBase, 4096, 300},     {e->m_wideBase, 1920, 4096},
        {e->m_normalSizes[0], 4096, 4096}, {e->m_normalSizes[1], 1024, 768}, {e->m_wideSizes[2], 4096, 4096},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.size.width, c.width);
        EXPECT_EQ(c.size.height, c.height);
    }
}

// The thumbnail size is kept to the game picture it is taken from: every save writes a
// picture of that size, and 65535 x 65535 would be 12 GB.
TEST_F(EngineConfigTest, ThumbnailSizeIsKeptToTheGameSize) {
    const struct {
        const char* key;
        std::uint32_t width, height;
        // The scale is the limited width over the game width plus 0.005: 120 / 800 + 0.005 =
        // 0.155, and 900 is first cut to 800, which gives 1.005 whatever the height. The row
        // without the key expects a default of its own, since 96 / 800 + 0.005 would be 0.125 and
        // not 0.13.
        float scale;
    } cases[] = {
        {"", 96, 72, 0.13f},
        {"SAVE_THUM_SIZE=120,90\n", 120, 90, 120.0f / 800 + 0.005f},
        {"SAVE_THUM_SIZE=65535,65535\n", 800, 600, 1.005f},
        {"SAVE_THUM_SIZE=900,20\n", 800, 20, 1.005f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Write("script/_system.txt", std::string("[SAVE]\n") + c.key + "[END]\n");
        auto e = Make();
        EXPECT_EQ(e->m_thumbnailWidth, c.width);
        EXPECT_EQ(e->m_thumbnailHeight, c.height);
        EXPECT_FLOAT_EQ(e->m_thumbnailScale, c.scale);
    }
}

// WINDOW_MODE counts only together with WINDOW_WIDE_MODE=1. Without it the pair 1,3 is ignored and
// both variables stay 0.
TEST_F(EngineConfigTest, WindowModeNeedsTheWideSwitch) {
    Write("script/_system.txt", "[GAMESYSTEM]\nGAME_TITLE=T\nWINDOW_MODE=1,3\n[END]\n");
    Write("photo-not-asked", "");
    auto e = Make();
    EXPECT_STREQ(e->m_gameTitle, "T");
    // A missing brand leaves its place blank but the class name is still built, unlike the case
    // without a definition, where the name is empty.
    EXPECT_STREQ(e->m_windowClassName, "-ADV GAME ENGINE SYSTEM- GN[ T ] BN[  ]");
    EXPECT_EQ(e->m_vars.m_sys[1], 0);
    EXPECT_EQ(e->m_vars.m_sys[2], 0);
    EXPECT_EQ(e->m_gameSize.width, 800);
    EXPECT_EQ(e->m_normalSizeCount, 0);
    EXPECT_FALSE(std::filesystem::exists(temp->File("photo")));
    EXPECT_STREQ(e->m_locator.m_saveFolder, "save/");
}

}  // namespace
