/*
 * Checks how the Engine's Init carries the system definition into the text box, and how skip mode
 * changes what Frame returns. A test first packs the definitions it needs, then calls Make for an
 * Engine with a start script, then Init, and reads the text box and button list directly. The
 * handler table is global, so it is cleared on both sides of every test.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/shell/message_handler_table.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

using testing_support::Sjis;

class EngineTextBoxTest : public testing_support::GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        ClearMessageHandlers();
        g_windowActive = 1;
    }
    void TearDown() override {
        // The Engine goes first, while the services that the base fixture installed for the test
        // are still in place.
        engine.reset();
        ClearMessageHandlers();
        GameFolderFixture::TearDown();
    }
    // Definitions have to be packed before this call, because the Engine's constructor already
    // reads from the game folder.
    void Make() {
        testing_support::WriteStartScript(temp->Path());
        engine = std::make_unique<Engine>();
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "class");
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(EngineTextBoxTest, InitFillsOnlyEmptyDefaultNames) {
    Pack("srp.pac", {{"_SYSTEM", Sjis("[GAMESYSTEM]\r\n"
                                      "PLAYER_NAME01=あいうえおかきくけこさしすせそたちつてと\r\n"
                                      "PLAYER_NAME02=Second\r\n"
                                      "PLAYER_NAME10=Tenth\r\n"
                                      "[END]\r\n")}});
    Make();
    // A name the system file restored stands before the configured one.
    engine->m_textBox.SetDefaultName(1, "Kept", 0);
    ASSERT_EQ(engine->Init(0), 1u);
    // The configured name has 20 kana of two bytes each in Shift-JIS; the first 7, or 14 bytes,
    // are kept, so the cut leaves no half character.
    EXPECT_EQ(std::string(engine->m_textBox.m_defaultNames[0]), Sjis("あいうえおかき"));
    EXPECT_STREQ(engine->m_textBox.m_defaultNames[1], "Kept");
    EXPECT_STREQ(engine->m_textBox.m_defaultNames[2], "");
    EXPECT_STREQ(engine->m_textBox.m_defaultNames[9], "Tenth");
}

TEST_F(EngineTextBoxTest, InitSetsUpTheMessageWindow) {
    Pack("srp.pac", {{"_SYSTEM",
                      "[MESSAGEWINDOW]\r\n"
                      "MW_DRAW_POS_X=30\r\n"
                      "TWB_CLOSE=1,0,700,10,0,0,24,24\r\n"
                      "TWB_AUTO=1,1,10,5,24,0,24,24\r\n"
                      "[END]\r\n"}});
    Make();
    ASSERT_EQ(engine->Init(0), 1u);
    EXPECT_EQ(engine->m_textBox.m_windowX, 30);
    EXPECT_EQ(engine->m_buttonList.m_count, 2);
    // Both TWB_ entries become buttons, but one of them counts only when the bar is there: 1
    // without it, 2 with it.
    EXPECT_EQ(engine->m_textBox.m_windowButtons, 1);
    EXPECT_EQ(engine->m_textBox.m_windowButtonsWithBar, 2);
}

TEST_F(EngineTextBoxTest, SkipModeMakesEveryLoopTurnAFrame) {
    Make();
    ASSERT_EQ(engine->Init(0), 1u);
    // Only the due rule: a mode word with no handler, so no script command ends skip mode.
    engine->m_mode = 0;
    EXPECT_EQ(engine->Frame(), 0u);
    engine->m_textBox.m_skipMode = 1;
    // Two calls in a row return 1 with nothing in the test moving time on between them; the calls
    // before and after, without skip mode, return 0.
    EXPECT_EQ(engine->Frame(), 1u);
    EXPECT_EQ(engine->Frame(), 1u);
    engine->m_textBox.m_skipMode = 0;
    EXPECT_EQ(engine->Frame(), 0u);
}

}  // namespace
