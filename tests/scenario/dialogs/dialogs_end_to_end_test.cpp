// The dialogs over a running game: name entry from the script, the font dialog over the
// message window, the F8 display settings and the display test wizard, on the test
// dialog host, the headless window and the test clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/dialogs/display_settings_dialog.h"
#include "engine/shell/message_handler_table.h"
#include "engine/shell/program.h"
#include "platform/dialog.h"
#include "platform/gpu.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "tests/scenario/script_run_fixture.h"

namespace {

using plat::DialogHandle;
using plat::MemoryDialogs;
using testing_support::Sjis;

// Two normal sizes and three wide ones: each layout lists its own.
const std::string kSizes =
    "DEF_WINDOW_N_STAT00=800,600\r\n"
    "DEF_WINDOW_N_STAT01=1024,768\r\n"
    "DEF_WINDOW_W_STAT00=960,540\r\n"
    "DEF_WINDOW_W_STAT01=1024,576\r\n"
    "DEF_WINDOW_W_STAT02=1280,720\r\n";

class DialogsEndToEndTest : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        plat::SetDialogs(&dialogs);
    }
    void TearDown() override {
        ScriptRunFixture::TearDown();
        SetTheEngine(nullptr);
        plat::SetDialogs(nullptr);
    }
    void Start(const std::string& source, const std::string& gameSystem = "") {
        ScriptRunFixture::Start(source, ("[GAMESYSTEM]\r\nPLAYER_NAME01=ユウ\r\nPLAYER_NAME02=ミオ\r\n" +
                                         gameSystem + testing_support::kMessageWindowSection + "[END]\r\n")
                                            .c_str());
        SetTheEngine(engine.get());
    }
    // Runs a frame and gives the wizard page it opened (kNoDialog for none).
    DialogHandle NextPage(int resource) {
        Frame();
        const DialogHandle h = DisplayWizard::OpenDialog();
        EXPECT_EQ(dialogs.DialogId(h), resource);
        return h;
    }
    int Devices() const { return plat::GpuFaultInjection().devicesCreated; }

    MemoryDialogs dialogs;
};

TEST_F(DialogsEndToEndTest, TheScriptAsksForTheNameAndTheNextPageUsesIt) {
    Start("0:20 u8 0\n0:0 z\"名前を決めた後のページです。\"\n");
    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle h) {
        EXPECT_EQ(host.DialogId(h), 103);
        EXPECT_EQ(host.GetText(h, 1002), Sjis("ユウ"));
        host.Type(h, 1002, Sjis("アオイ").c_str());
        host.Press(h, 1000);
    });
    ASSERT_TRUE(ReachPage("　名前を決めた後のページです。"));
    EXPECT_EQ(std::string(engine->m_textBox.m_currentNames[0]), Sjis("アオイ"));
    EXPECT_EQ(dialogs.Opened().size(), 1u);
}

// While the name entry is up its loop serves the game's window: a lost picture is painted
// again, and what the player does on the window meanwhile (two clicks, Return held from
// the dialog) is not acted on once it closes. Afterwards the window takes input again.
TEST_F(DialogsEndToEndTest, DuringTheNameEntryTheWindowIsPaintedAndTakesNoInput) {
    Start(
        "0:0 z\"最初のページです。\"\n0:20 u8 0\n0:0 z\"名前を決めた後のページです。\"\n0:0 "
        "z\"次のページ\"\n");
    dialogs.SetModalTurn(&ProgramModalTurn());
    RegisterMessageHandler(WM_PAINT, OnPaint);
    const plat::WindowHandle w = engine->m_window.m_window;
    GraphicsDevice& device = engine->m_graphics.m_device;
    // The pixels of the window that are not black.
    const auto lit = [&] {
        std::vector<std::uint8_t> pixels;
        std::uint32_t pitch = 0;
        EXPECT_TRUE(plat::ReadShownWindow(device.Device(), &pixels, &pitch));
        std::size_t n = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            n += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
        return n;
    };
    ASSERT_TRUE(ReachPage("　最初のページです。"));
    bool asked = false;
    dialogs.QueueScript([&](MemoryDialogs& host, DialogHandle h) {
        asked = true;
        EXPECT_FALSE(windows.IsWindowEnabled(w));
        // The window's picture is lost (covered and shown again): the paint brings it back.
        ASSERT_GT(lit(), 0u);
        device.BeginScene(1);
        device.EndScene(1);
        ASSERT_EQ(lit(), 0u);
        windows.PostMessage(w, WM_PAINT, 0, 0);
        host.Wait(h);
        EXPECT_GT(lit(), 0u);
        EXPECT_EQ(windows.QueuedMessages(), 0u);
        for (int i = 0; i < 2; ++i) {
            windows.PostMessage(w, WM_LBUTTONDOWN, 0, MakeLParam(400, 300));
            windows.PostMessage(w, WM_LBUTTONUP, 0, MakeLParam(400, 300));
        }
        host.Type(h, 1002, Sjis("アオイ").c_str());
        // Return presses "決定" and is still down when the dialog has gone.
        windows.SetKeyDown(VK_RETURN, true);
        host.Press(h, 1000);
    });
    for (int i = 0; i < 4 && !asked; ++i) ClickOn();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(windows.IsWindowEnabled(w));
    for (int i = 0; i < 60; ++i) MainLoopTurn(*engine);
    EXPECT_EQ(PageText(), Sjis("　名前を決めた後のページです。"));
    EXPECT_EQ(std::string(engine->m_textBox.m_currentNames[0]), Sjis("アオイ"));
    windows.SetKeyDown(VK_RETURN, false);
    for (int i = 0; i < 4 && PageText() != Sjis("　次のページ"); ++i) ClickOn();
    EXPECT_EQ(PageText(), Sjis("　次のページ"));
}

// Where no dialog can be shown, the names stay as they were and the script goes on.
TEST_F(DialogsEndToEndTest, WithoutADisplayTheTwoNameEntryKeepsTheNames) {
    dialogs.SetCanShow(false);
    Start("0:20 u8 1\n0:0 z\"次のページ\"\n");
    ASSERT_TRUE(ReachPage("　次のページ"));
    EXPECT_EQ(dialogs.DialogId(dialogs.Opened().at(0)), 104);
    EXPECT_EQ(std::string(engine->m_textBox.m_currentNames[0]), Sjis("ユウ"));
    EXPECT_EQ(std::string(engine->m_textBox.m_currentNames[1]), Sjis("ミオ"));
}

TEST_F(DialogsEndToEndTest, DisplayOptionsPackIntoTheSettingByte) {
    Start("0:0 z\"ページ\"\n");
    std::uint8_t* sys = engine->m_vars.m_sys;
    sys[5] = 0x55;
    engine->ApplyDisplayOptions();
    std::int32_t v[6];
    engine->GetDisplayOptions(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 4), (std::vector<std::int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(engine->m_graphics.m_renderTargets[1].m_captureMode, 1u);
    // Out-of-range values leave the options; the scaling type is unchanged, so the
    // device stays.
    const int devices = Devices();
    engine->SetDisplayOptions(0, 2, -1, 1, 4, 1);
    engine->StoreDisplayOptions();
    EXPECT_EQ(sys[5], 0x54);
    EXPECT_EQ(sys[7], 1);
    EXPECT_EQ(Devices(), devices);
    sys[0] = 1;
    engine->GetDisplayOptions(nullptr, nullptr, nullptr, nullptr, &v[4], nullptr);
    EXPECT_EQ(v[4], -1);
}

TEST_F(DialogsEndToEndTest, ResolutionListsEverySizeOnceAndNoEmptyOne) {
    Start("0:0 z\"ページ\"\n", kSizes);
    std::uint32_t count = 0;
    std::vector<std::string> texts;
    EXPECT_EQ(engine->BuildResolutionList(&count, &texts), 0);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(texts, (std::vector<std::string>{Sjis("800 x 600 (標準)"), "1024 x 768", "960 x 540",
                                               "1024 x 576", "1280 x 720"}));
    engine->ChangeWindowSizeFromList(3);
    EXPECT_EQ(engine->m_vars.m_sys[1], 1);
    EXPECT_EQ(engine->m_vars.m_sys[2], 1);
    EXPECT_EQ(engine->BuildResolutionList(nullptr, nullptr), 3);
    engine->ChangeWindowSizeFromList(9);
    EXPECT_EQ(engine->m_vars.m_sys[2], 1);
}

TEST_F(DialogsEndToEndTest, ThreeNormalSizesAndTheirWideOnesMakeSixEntries) {
    Start("0:0 z\"ページ\"\n",
          "DEF_WINDOW_N_STAT00=800,600\r\nDEF_WINDOW_N_STAT01=1024,768\r\n"
          "DEF_WINDOW_N_STAT02=1280,960\r\n");
    std::uint32_t count = 0;
    std::vector<std::string> texts;
    engine->BuildResolutionList(&count, &texts);
    ASSERT_EQ(count, 6u);
    EXPECT_EQ(texts[0], Sjis("800 x 600 (標準)"));
    EXPECT_EQ(texts[3], "960 x 540");
}

// The sample game's sizes: its second wide size is the table's third one too, and shows
// once; the window at that third size has its entry chosen.
TEST_F(DialogsEndToEndTest, ASizeThatTheTablesRepeatIsListedOnce) {
    Start("0:0 z\"ページ\"\n",
          "DEF_WINDOW_N_STAT00=800,600\r\nDEF_WINDOW_N_STAT01=1024,768\r\nDEF_WINDOW_N_STAT02=1280,960\r\n"
          "DEF_WINDOW_W_STAT00=960,540\r\nDEF_WINDOW_W_STAT01=1280,720\r\n");
    std::uint32_t count = 0;
    std::vector<std::string> texts;
    engine->BuildResolutionList(&count, &texts);
    EXPECT_EQ(texts, (std::vector<std::string>{Sjis("800 x 600 (標準)"), "1024 x 768", "1280 x 960",
                                               "960 x 540", "1280 x 720"}));
    EXPECT_EQ(count, 5u);
    engine->m_vars.m_sys[1] = 1;
    engine->m_vars.m_sys[2] = 2;
    EXPECT_EQ(engine->BuildResolutionList(nullptr, nullptr), 4);
    engine->ChangeWindowSizeFromList(4);
    EXPECT_EQ(engine->m_vars.m_sys[2], 1);
}

// The full-screen type list, on the wizard's page and in F8, holds its two types with the
// stored one chosen; every nonzero type (the desktop's aspect class stored at the first
// start) uses the desktop size, as type 2 does. In full screen it is disabled and still
// shows it. Showing the list changes nothing.
TEST_F(DialogsEndToEndTest, TheFullScreenTypeListShowsTheStoredType) {
    Start("0:0 z\"ページ\"\n");
    std::uint8_t* sys = engine->m_vars.m_sys;
    const struct {
        std::uint8_t screen, stored;
        int shown;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {1, 3, 1}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.screen) << " " << int(c.stored));
        sys[0] = c.screen;
        sys[6] = c.stored;
        const auto check = [&](MemoryDialogs& host, DialogHandle h) {
            ASSERT_EQ(host.ItemCount(h, 1059), 2);
            EXPECT_EQ(host.ItemText(h, 1059, 0), Sjis("タイプ１（標準）"));
            EXPECT_EQ(host.ItemText(h, 1059, 1), Sjis("タイプ２"));
            EXPECT_EQ(host.Selection(h, 1059), c.shown);
            EXPECT_EQ(host.Enabled(h, 1059), c.screen == 0);
        };
        engine->m_mode = MODE_DISPLAY_TEST;
        engine->m_uiSubMode = 1024;
        const DialogHandle page = NextPage(125);
        check(dialogs, page);
        dialogs.Press(page, 1062);
        engine->m_mode = MODE_GAME;
        dialogs.QueueScript(check);
        DisplaySettingsDialog::Show(*engine);
        EXPECT_EQ(sys[6], c.stored);
    }
}

// Window scaling type 2 and "設定" rebuild the device once; the same type again does not.
// Options chosen and then cancelled stay in effect, unpacked.
TEST_F(DialogsEndToEndTest, F8ScalingChangeRebuildsTheDeviceOnce) {
    Start("0:0 z\"ページ\"\n");
    std::uint8_t* sys = engine->m_vars.m_sys;
    const int devices = Devices();
    auto pickScaling = [&](int press) {
        dialogs.QueueScript([press](MemoryDialogs& host, DialogHandle h) {
            EXPECT_EQ(host.DialogId(h), DISPLAY_SETTINGS_DIALOG);
            EXPECT_EQ(host.ItemText(h, 1058, 0), Sjis("タイプ１（標準）"));
            EXPECT_EQ(host.ItemCount(h, 1058), 2);
            EXPECT_TRUE(host.Enabled(h, 1059));
            host.SelectItem(h, 1058, 1);
            host.Press(h, press);
        });
        OnKeyDown(engine->m_window.m_window, VK_F8, 0);
    };
    pickScaling(IDOK);
    EXPECT_EQ(sys[5], 0x40);
    EXPECT_EQ(Devices(), devices + 1);
    pickScaling(IDOK);
    EXPECT_EQ(Devices(), devices + 1);

    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle h) {
        host.SelectItem(h, 1055, 1);
        host.Press(h, IDCANCEL);
    });
    DisplaySettingsDialog::Show(*engine);
    EXPECT_EQ(engine->m_drawType, 1u);
    EXPECT_EQ(sys[5], 0x40);

    // In full screen the full-screen type cannot be chosen.
    sys[0] = 1;
    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle h) { EXPECT_FALSE(host.Enabled(h, 1059)); });
    DisplaySettingsDialog::Show(*engine);
}

// Back and next through every page, F8 in the middle, then "完了": the game goes on with
// the script and keeps the chosen options.
TEST_F(DialogsEndToEndTest, WizardStepsThroughItsPagesAndResumesTheScript) {
    Start("64:900\n0:0 z\"テストの後のページです。\"\n");
    engine->m_vars.m_sys[7] = 1;
    Frame();
    EXPECT_EQ(engine->m_mode, MODE_DISPLAY_TEST);
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_EQ(boxes.Records().back().caption, Sjis("動作の説明"));

    DialogHandle h = NextPage(120);
    EXPECT_EQ(engine->m_uiSubMode, WIZARD_STEP_WAIT);
    EXPECT_EQ(dialogs.ItemCount(h, 1050), 6);
    Frame();
    EXPECT_EQ(DisplayWizard::OpenDialog(), h);  // one page at a time
    dialogs.Press(h, 1061);
    EXPECT_FALSE(dialogs.IsOpen(h));
    h = NextPage(121);
    dialogs.Press(h, 1062);
    h = NextPage(120);
    dialogs.Press(h, 1061);
    h = NextPage(121);
    dialogs.SelectItem(h, 1055, 1);
    // F8 over a wizard page keeps the page's own kind.
    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle f) { host.Press(f, IDOK); });
    OnKeyDown(engine->m_window.m_window, VK_F8, 0);
    // Then on: each press, and the page it leads to.
    const struct {
        int press;
        int page;
    } steps[] = {{1061, 122}, {1062, 121}, {1061, 122}, {1061, 124}, {1061, 125},
                 {1062, 124}, {1061, 125}, {1061, 126}, {1062, 125}, {1061, 126}};
    for (const auto& step : steps) {
        dialogs.Press(h, step.press);
        h = NextPage(step.page);
    }
    EXPECT_TRUE(dialogs.Checked(h, 1051));
    dialogs.Press(h, 1051);
    // The F8 dialog stored the draw type already; the wizard stores it again.
    engine->m_vars.m_sys[5] = 0;
    dialogs.Press(h, 1061);
    EXPECT_EQ(engine->m_vars.m_sys[7], 0);
    ASSERT_TRUE(ReachPage("　テストの後のページです。"));
    EXPECT_EQ(engine->m_mode, MODE_GAME);
    EXPECT_EQ(engine->m_vars.m_sys[5] & 3, 1);
}

TEST_F(DialogsEndToEndTest, WithoutADisplayTheTestStaysDueAndTheScriptGoesOn) {
    dialogs.SetCanShow(false);
    Start("64:900\n0:0 z\"すぐ次のページ\"\n");
    engine->m_vars.m_sys[7] = 1;
    ASSERT_TRUE(ReachPage("　すぐ次のページ"));
    EXPECT_EQ(engine->m_mode, MODE_GAME);
    EXPECT_EQ(engine->m_vars.m_sys[7], 1);
    EXPECT_TRUE(dialogs.Opened().empty());
    engine->m_vars.m_sys[7] = 0;
    dialogs.SetCanShow(true);
    EXPECT_EQ(DisplayWizard::Start(*engine), 0u);
}

TEST_F(DialogsEndToEndTest, ANewFontSizeRedrawsThePage) {
    Start("0:0 z\"フォントを変えるページです。\"\n");
    ASSERT_TRUE(ReachPage("　フォントを変えるページです。"));
    MessageTextBox& tb = engine->m_textBox;
    dialogs.QueueScript([](MemoryDialogs& host, DialogHandle h) {
        if (host.ItemCount(h, 1045) > 0 && host.Selection(h, 1045) < 0) host.SelectItem(h, 1045, 0);
        host.SelectItem(h, 1048, 8);
        host.Press(h, IDOK);
    });
    MessageWindow::RecreateFont(*engine);
    EXPECT_EQ(tb.m_fontSize, 28);
    EXPECT_EQ(tb.m_playerFontSize, 28u);
    EXPECT_EQ(engine->m_graphics.m_textSlots[MESSAGE_TEXT_SLOT].m_size, 28u);
}

}  // namespace
