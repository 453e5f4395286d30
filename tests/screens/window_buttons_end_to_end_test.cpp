// The message window's buttons and a save screen's slot buttons, played end to end: a
// script shown headless on the test clock, the buttons pressed with the pointer, the
// questions answered with the confirmation box's own buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/save_screen.h"
#include "tests/common/faulty_files.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace testing_support;

// The window stands at (20, 420); its buttons 24 x 24 in a row along its top.
constexpr char kWindowButtons[] =
    "TWB_AUTO=1,0,570,10,0,0,24,24\r\n"
    "TWB_QSAVE=1,0,600,10,0,0,24,24\r\n"
    "TWB_QLOAD=1,0,630,10,0,0,24,24\r\n"
    "TWB_SKIP=1,0,660,10,0,0,24,24\r\n"
    "TWB_CLOSE=1,0,690,10,0,0,24,24\r\n"
    "TWB_TITLE=1,0,510,10,0,0,24,24\r\n"
    "TWB_EXIT=1,0,540,10,0,0,24,24\r\n";
constexpr int kTitleX = 540, kExitX = 570, kAutoX = 600, kQuickSaveX = 630, kQuickLoadX = 660, kSkipX = 690,
              kCloseX = 720, kWindowY = 440;

// Three slots a page in a column at (100, 100), 50 apart; the delete toggle at (300, 100).
constexpr char kSlotSections[] =
    "[SAVE]\r\n"
    "SAVE_PAGE_MAX=2\r\n"
    "SAVE_COUNT_MAX=3\r\n"
    "SAVE_BASE_POS=100,100,0,0,40,20,3,1,3,0,0,0,0,0,50,0,0\r\n"
    "SAVE_DEL_POS=300,100,0,0,40,20\r\n"
    "[LOAD]\r\n"
    "LOAD_PAGE_MAX=2\r\n"
    "LOAD_COUNT_MAX=3\r\n"
    "LOAD_BASE_POS=100,100,0,0,40,20,3,1,3,0,0,0,0,0,50,0,0\r\n";

constexpr char kThreePages[] =
    "0:0 z\"一ページ目\"\n"
    "0:0 z\"二ページ目\"\n"
    "0:0 z\"三ページ目\"\n"
    "*end\n"
    "0:0 z\"おしまい\"\n"
    "16:1 u8 1 u8 1 z\"end\"\n";

class WindowButtonsTest : public ScreenFixture {
protected:
    void StartGame() {
        WriteBoxPictures({CONFIRM_QUIT, CONFIRM_TITLE, CONFIRM_OVERWRITE, CONFIRM_LOAD, CONFIRM_DELETE,
                          CONFIRM_SAVED_NOTICE});
        std::string system = kScreenTestSystem;
        system.insert(system.find("[MESSAGE]"), kWindowButtons);
        Start(kThreePages, (system + kSlotSections + "[END]\r\n").c_str());
        Frames(10);
        ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
        ASSERT_EQ(engine->m_textBox.m_windowSettled, 1u);
    }
    std::string Line() const { return engine->m_textBox.m_page.m_text[0]; }
    std::uint16_t MessageState() const { return engine->m_pages[MESSAGE_PAGE].m_state; }
    std::string SlotFile(std::uint32_t slot) const {
        char path[512];
        SaveData::SlotPath(*engine, slot, path, sizeof path);
        return Game(path);
    }
    long SlotSize(std::uint32_t slot) const {
        std::FILE* f = std::fopen(SlotFile(slot).c_str(), "rb");
        if (!f) return -1;
        std::fseek(f, 0, SEEK_END);
        const long n = std::ftell(f);
        std::fclose(f);
        return n;
    }
    void WriteDummySlot(std::uint32_t slot) {
        std::FILE* f = std::fopen(SlotFile(slot).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputc('x', f);
        std::fclose(f);
    }
    // A click on no button.
    void ClickAway() { ClickAt(400, 50); }
    void Answer(bool yes) {
        ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_CONFIRM);
        Frame();  // the box takes answers from the frame after it opened
        ClickAt(yes ? kYesX : kNoX, kButtonY);
    }
};

// Skip, auto and hide act on a press, and the press never also turns the page.
TEST_F(WindowButtonsTest, SkipAutoAndHideActWithoutTurningThePage) {
    StartGame();
    Engine& e = *engine;
    const std::string first = Line();
    ClickAt(kAutoX, kWindowY);
    EXPECT_EQ(e.m_textBox.m_autoMode, 1u);
    EXPECT_EQ(e.m_buttonList.m_buttons[1].m_checked, 1u) << "the window's second button";
    ClickAt(kAutoX, kWindowY);
    EXPECT_EQ(e.m_textBox.m_autoMode, 0u);
    EXPECT_NE(MessageState(), PAGE_STATE_COMPLETE) << "the presses did not even complete the text";
    ClickAt(kCloseX, kWindowY);
    EXPECT_EQ(e.m_textBox.m_windowShown, 0u);
    Frames(5);
    // Under the hidden window its buttons are inert: clicks complete the text, then
    // bring the window back, and only then go on.
    ClickAt(kCloseX, kWindowY);
    EXPECT_EQ(MessageState(), PAGE_STATE_COMPLETE);
    EXPECT_EQ(e.m_textBox.m_windowShown, 0u);
    ClickAt(kCloseX, kWindowY);
    EXPECT_EQ(e.m_textBox.m_windowShown, 1u);
    EXPECT_EQ(Line(), first);
    Frames(3);
    Frames(5);
    e.m_vars.m_sys[40] = 1;  // skip unread text too
    ClickAt(kSkipX, kWindowY);
    EXPECT_EQ(e.m_textBox.m_skipMode, 1u);
    Frames(6);
    EXPECT_EQ(Line(), Sjis("　おしまい"));
}

// Back to the title and the end ask first; a no changes nothing.
TEST_F(WindowButtonsTest, TitleAndEndAskFirst) {
    StartGame();
    Engine& e = *engine;
    const std::string first = Line();
    ClickAway();
    ClickAway();
    Frames(3);
    ASSERT_NE(Line(), first);
    ClickAt(kTitleX, kWindowY);
    Answer(true);
    Frames(10);
    EXPECT_EQ(Line(), first) << "the scenario starts again";
    Frames(5);
    ClickAt(kExitX, kWindowY);
    Answer(false);
    Frames(2);
    EXPECT_EQ(e.m_running, 1u);
    ClickAt(kExitX, kWindowY);
    Answer(true);
    Frames(2);
    EXPECT_EQ(e.m_running, 0u);
}

// Quick save writes slot 999 with its notice; quick load asks first, and a no leaves the
// page as it was; a yes goes back to the saved page. Without the file, or when the
// question cannot be asked, the button does nothing.
TEST_F(WindowButtonsTest, QuickSaveAndQuickLoad) {
    StartGame();
    Engine& e = *engine;
    e.m_vars.m_sys[122] = 1;
    e.m_vars.m_sys[123] = 1;
    const std::string first = Line();
    ClickAway();
    ASSERT_EQ(MessageState(), PAGE_STATE_COMPLETE);
    ClickAt(kQuickSaveX, kWindowY);
    EXPECT_EQ(SlotSize(SAVE_SLOT_QUICK), 33219);
    EXPECT_EQ(e.m_confirmBox.m_noticeActive, 1u);
    EXPECT_EQ(MessageState(), PAGE_STATE_COMPLETE);
    EXPECT_EQ(Line(), first);
    ClickAway();
    Frames(3);
    const std::string second = Line();
    ASSERT_NE(second, first);
    ClickAway();
    const std::uint16_t before = MessageState();
    ClickAt(kQuickLoadX, kWindowY);
    Answer(false);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(MessageState(), before);
    Frames(3);
    EXPECT_EQ(Line(), second);
    ClickAt(kQuickLoadX, kWindowY);
    Answer(true);
    Frames(10);
    EXPECT_EQ(Line(), first);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    // Without its question's picture the load does not run unasked.
    std::remove(Game("system/sys_message_base_04.grp").c_str());
    ClickAway();
    ClickAway();
    Frames(3);
    ASSERT_EQ(Line(), second);
    ClickAt(kQuickLoadX, kWindowY);
    Frames(10);
    EXPECT_EQ(Line(), second);
    // Not asked: at once. No file: nothing.
    e.m_vars.m_sys[123] = 0;
    ClickAt(kQuickLoadX, kWindowY);
    Frames(10);
    EXPECT_EQ(Line(), first);
    SaveData::Delete(e, SAVE_SLOT_QUICK);
    ClickAway();
    ClickAway();
    Frames(3);
    ClickAt(kQuickLoadX, kWindowY);
    Frames(10);
    EXPECT_EQ(Line(), second);
}

// A save screen's slot buttons: an empty slot is written at once, a used one after a
// yes when $sys[120] asks, at once when it does not; delete mode asks and deletes only a
// file that is there. A load screen's slot reads an existing file.
TEST_F(WindowButtonsTest, SlotButtonsSaveOverwriteDeleteAndLoad) {
    StartGame();
    Engine& e = *engine;
    e.m_vars.m_sys[120] = 1;
    e.m_vars.m_sys[121] = 0;
    const std::string first = Line();
    e.m_saveSlots.m_listPage = 1;  // slots 4 to 6
    ASSERT_EQ(SaveScreen::Open(e, 0), 1u);
    SystemScreen& save = e.m_pages[SAVE_PAGE];
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    ClickAt(110, 110);
    EXPECT_EQ(SlotSize(4), 33219) << "an empty slot is written without a question";
    EXPECT_EQ(save.m_state, PAGE_STATE_SLOTS_IDLE);
    WriteDummySlot(5);
    ClickAt(110, 160);
    Answer(false);
    EXPECT_EQ(SlotSize(5), 1);
    EXPECT_EQ(save.m_state, PAGE_STATE_SLOTS_IDLE);
    ClickAt(110, 160);
    Answer(true);
    Frames(2);
    EXPECT_EQ(SlotSize(5), 33219);
    WriteDummySlot(5);
    e.m_vars.m_sys[120] = 0;
    ClickAt(110, 160);
    EXPECT_EQ(SlotSize(5), 33219) << "not asked: written at once";
    ClickAt(310, 110);
    EXPECT_EQ(e.m_saveLayout.m_deleteMode, 1u);
    ClickAt(110, 210);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_SAVE) << "nothing to delete: no question";
    ClickAt(110, 160);
    Answer(true);
    Frames(2);
    EXPECT_EQ(SlotSize(5), -1);
    EXPECT_EQ(save.m_state, PAGE_STATE_SLOTS_IDLE);
    RightClick();
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_FREE));
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    // The load screen: a missing slot is inert, slot 4 goes back to the first page.
    Frames(5);
    ClickAway();
    ClickAway();
    Frames(3);
    ASSERT_NE(Line(), first);
    ASSERT_EQ(LoadScreen::Open(e, 0), 1u);
    SystemScreen& load = e.m_pages[LOAD_PAGE];
    ASSERT_EQ(load.m_page, 1) << "the page shown last";
    ASSERT_TRUE(FramesUntil(LOAD_PAGE, PAGE_STATE_SLOTS_IDLE));
    ClickAt(110, 160);
    EXPECT_EQ(load.m_state, PAGE_STATE_SLOTS_IDLE);
    ClickAt(110, 110);
    EXPECT_EQ(load.m_state, PAGE_STATE_FREE);
    Frames(10);
    EXPECT_EQ(Line(), first);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
}

// On a full disk neither a quick save nor a save screen's slot is written: no saved
// notice, no NEW on the slot, the old files kept, and the player is told in a box.
TEST_F(WindowButtonsTest, AFullDiskSaysTheSaveFailed) {
    StartGame();
    Engine& e = *engine;
    e.m_vars.m_sys[122] = 1;
    ASSERT_EQ(SaveData::Write(e, 5), 1u);
    ASSERT_EQ(e.m_saveSlots.m_lastSaved, 5u);
    FaultyFiles faulty(plat::Files());
    const FilesInstalled installed(&faulty);
    faulty.diskFull = true;
    boxes.Clear();
    const std::string told = Sjis("セーブに失敗しました。\nセーブフォルダと空き容量を確認してください。");

    ClickAt(kQuickSaveX, kWindowY);
    EXPECT_EQ(SlotSize(SAVE_SLOT_QUICK), -1);
    EXPECT_EQ(e.m_confirmBox.m_noticeActive, 0u) << "no saved notice";
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].text, told);
    EXPECT_EQ(boxes.Records()[0].caption, Sjis("エラー"));

    e.m_saveSlots.m_listPage = 1;  // slots 4 to 6
    ASSERT_EQ(SaveScreen::Open(e, 0), 1u);
    SystemScreen& save = e.m_pages[SAVE_PAGE];
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    const std::uint32_t badge = save.m_secondRange.first;
    ClickAt(110, 110);  // slot 4
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    EXPECT_EQ(SlotSize(4), -1);
    EXPECT_EQ(SlotSize(5), 33219);
    EXPECT_EQ(e.m_saveSlots.m_lastSaved, 5u) << "slot 4 is not marked NEW";
    EXPECT_EQ(save.m_secondRange.first, badge) << "the badge stays on slot 5";
    EXPECT_EQ(e.m_buttonList.m_buttons[badge].m_group, 2u);
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[1].text, told);

    // With room again the quick save shows its notice.
    faulty.diskFull = false;
    RightClick();
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_FREE));
    Frames(5);
    ClickAt(kQuickSaveX, kWindowY);
    EXPECT_EQ(SlotSize(SAVE_SLOT_QUICK), 33219);
    EXPECT_EQ(e.m_confirmBox.m_noticeActive, 1u);
    EXPECT_EQ(boxes.Records().size(), 2u);
}

}  // namespace
