// Runs under xvfb-run: the real GTK host opens one dialog on an X server and its button
// is pressed through the widget's own signal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "tests/common/test_modal_turn.h"
// Last: Xlib's macros.
#include "tests/platform_x/x_keys.h"

namespace {

constexpr int kButton = 1008, kText = 1009, kList = 1050, kCheck = 1051;

std::vector<int> g_commands;

plat::LResult Procedure(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam, plat::LParam) {
    plat::DialogHost& d = plat::Dialogs();
    if (message == plat::WM_INITDIALOG) {
        d.SetText(dialog, kText, plat::Utf8ToCp932("トリヴェナ　を\nアップデートしますか？").c_str());
        d.AddItem(dialog, kList, "800 x 600");
        d.AddItem(dialog, kList, plat::Utf8ToCp932("1024 x 768 (標準)").c_str());
        d.Select(dialog, kList, 1);
        d.SetChecked(dialog, kCheck, true);
        return 1;
    }
    if (message == WM_COMMAND) {
        g_commands.push_back(LoWord(wParam));
        if (LoWord(wParam) == kButton) d.EndDialog(dialog, 7);
        if (LoWord(wParam) == IDCANCEL) d.EndDialog(dialog, IDCANCEL);
    }
    return 1;
}

const plat::DialogControl kControls[] = {
    {kButton, plat::ControlKind::DefaultButton, 7, 30, 78, 14, "アップデート"},
    {IDCANCEL, plat::ControlKind::Button, 102, 30, 78, 14, "ｷｬﾝｾﾙ"},
    {kText, plat::ControlKind::Static, 7, 7, 173, 20, ""},
    {kList, plat::ControlKind::List, 7, 50, 100, 40, nullptr},
    {kCheck, plat::ControlKind::Check, 7, 95, 150, 10, "check"},
};

TEST(DialogOnXServer, OpensARealDialogAndPressesItsButton) {
    static std::string title = plat::Utf8ToCp932("トリヴェナ Updata");
    plat::DialogTemplate dialog{105, title.c_str(), 187, 110, kControls};
    plat::GtkDialogHost& host = plat::GtkDialogs();
    ASSERT_TRUE(host.CanShow()) << "no X display: run under xvfb-run";
    bool mapped = false;
    plat::DialogHandle shownDialog = plat::kNoDialog;
    std::string text, item;
    int selection = -1;
    bool checked = false;
    plat::Rect rect, work;
    host.SetShownHook([&](plat::DialogHandle d) {
        mapped = host.IsMapped(d);
        text = host.GetText(d, kText);
        item = host.ItemText(d, kList, 1);
        selection = host.Selection(d, kList);
        checked = host.Checked(d, kCheck);
        rect = host.DialogRect(d);
        EXPECT_EQ(host.DialogId(d), 105);
        work = host.WorkArea();
        shownDialog = d;
    });
    // The owner's messages go on while the dialog is open: here one of them presses.
    testing_support::TestModalTurn turn([&] {
        if (shownDialog != plat::kNoDialog) host.Click(shownDialog, kButton);
        return true;
    });
    host.SetModalTurn(&turn);
    EXPECT_EQ(host.RunModal(dialog, plat::kNoWindow, Procedure, 0), 7);
    host.SetModalTurn(nullptr);
    host.SetShownHook(nullptr);
    EXPECT_GT(turn.turns, 0);
    EXPECT_EQ(turn.ended.size(), 1u);
    EXPECT_TRUE(mapped);
    EXPECT_EQ(plat::Cp932ToUtf8(text), "トリヴェナ　を\nアップデートしますか？");
    EXPECT_EQ(plat::Cp932ToUtf8(item), "1024 x 768 (標準)");
    EXPECT_EQ(selection, 1);
    EXPECT_TRUE(checked);
    // Setting the controls in WM_INITDIALOG notified nothing; the press did.
    EXPECT_EQ(g_commands, std::vector<int>({kButton}));
    EXPECT_EQ(rect.left, work.left + (work.Width() - 187 * plat::kDialogUnitPixels) / 2);

    // A modeless dialog returns at once and is served by the loop's turn.
    g_commands.clear();
    plat::DialogHandle modeless = host.CreateModeless(dialog, plat::kNoWindow, Procedure, 0);
    ASSERT_NE(modeless, plat::kNoDialog);
    EXPECT_TRUE(host.IsOpen(modeless));
    host.Pump();
    host.Click(modeless, kCheck);
    EXPECT_FALSE(host.Checked(modeless, kCheck));
    host.Click(modeless, IDCANCEL);
    host.Pump();
    EXPECT_FALSE(host.IsOpen(modeless));
    EXPECT_EQ(g_commands, std::vector<int>({kCheck, IDCANCEL}));
}

constexpr int kFocused = 1040, kDefault = 1041, kOther = 1042;
plat::ControlKind g_focusedKind = plat::ControlKind::Static;

plat::LResult KeyProcedure(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                           plat::LParam) {
    plat::DialogHost& d = plat::Dialogs();
    if (message == plat::WM_INITDIALOG) {
        for (const char* item : {"800 x 600", "1024 x 768"}) d.AddItem(dialog, kFocused, item);
        d.Select(dialog, kFocused, 0);
        return 1;
    }
    if (message == WM_COMMAND && HiWord(wParam) == plat::BN_CLICKED) {
        const int id = LoWord(wParam);
        g_commands.push_back(id);
        if (id == kDefault || id == kOther || id == IDCANCEL ||
            (id == kFocused && g_focusedKind == plat::ControlKind::Button))
            d.EndDialog(dialog, id);
    }
    return 1;
}

// Return on the keyboard presses the dialog's default button from the control that has
// the keyboard: a list, a drop-down list, a check box (which does not toggle) or an edit.
// A plain push button first in the dialog does not take the keyboard from it.
TEST(DialogOnXServer, ReturnPressesTheDefaultButtonFromTheControlWithTheKeyboard) {
    using K = plat::ControlKind;
    const struct {
        K kind;
        int pressed;
    } cases[] = {{K::List, kDefault}, {K::SortedList, kDefault},   {K::Combo, kDefault}, {K::Check, kDefault},
                 {K::Edit, kDefault}, {K::ReadOnlyEdit, kDefault}, {K::Button, kDefault}};
    plat::GtkDialogHost& host = plat::GtkDialogs();
    ASSERT_TRUE(host.CanShow());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const bool tall = c.kind == K::List || c.kind == K::SortedList;
        // The control first in the template has the keyboard when the dialog shows.
        const plat::DialogControl controls[] = {
            {kFocused, c.kind, 7, 7, 100, tall ? 40 : 12, "focus"},
            {kOther, plat::ControlKind::Button, 7, 60, 50, 14, "other"},
            {kDefault, plat::ControlKind::DefaultButton, 64, 60, 50, 14, "OK"},
        };
        const plat::DialogTemplate dialog{105, "keys", 121, 80, controls};
        g_commands.clear();
        g_focusedKind = c.kind;
        plat::DialogHandle shown = plat::kNoDialog;
        host.SetShownHook([&](plat::DialogHandle d) { shown = d; });
        bool tapped = false;
        int turns = 0;
        testing_support::TestModalTurn turn([&] {
            if (!tapped && shown != plat::kNoDialog && host.HasKeyboard(shown))
                tapped = testing_support::TapKey(XK_Return);
            // About five seconds for the key to come.
            return ++turns < 1000;
        });
        host.SetModalTurn(&turn);
        EXPECT_EQ(host.RunModal(dialog, plat::kNoWindow, KeyProcedure, 0), c.pressed);
        host.SetModalTurn(nullptr);
        host.SetShownHook(nullptr);
        EXPECT_TRUE(tapped);
        EXPECT_EQ(g_commands, std::vector<int>{c.pressed});
    }
}

plat::LResult GameProcedure(plat::WindowHandle window, std::uint32_t message, plat::WParam wParam,
                            plat::LParam lParam) {
    return plat::Windows().DefWindowProc(window, message, wParam, lParam);
}

// The last activation message of the window that the queue holds within about two seconds.
int LastActivation(plat::WindowSystem& windows, plat::WindowHandle window) {
    int last = -1;
    for (int i = 0; i < 200; ++i) {
        plat::Message m;
        bool any = false;
        while (windows.PeekMessage(&m)) {
            any = true;
            if (m.window == window && m.message == WM_ACTIVATE) last = static_cast<int>(LoWord(m.wParam));
        }
        if (!any && last == static_cast<int>(WA_ACTIVE)) break;
        plat::ThreadSleep(10);
    }
    return last;
}

// A shown window that stands for the game's; its class is named after it.
plat::WindowHandle GameWindow(const char* name, int x, int y, int width, int height) {
    plat::WindowSystem& windows = plat::Windows();
    if (!windows.RegisterClass(name, GameProcedure, 0)) return plat::kNoWindow;
    plat::WindowHandle game =
        windows.CreateWindow(name, name, WS_OVERLAPPED | WS_CAPTION, x, y, width, height);
    if (game != plat::kNoWindow) windows.ShowWindow(game, SW_SHOW);
    return game;
}

// With no window manager to do it, closing the last dialog gives the keyboard back to the
// window that owned it, so a key after the dialog reaches the game.
TEST(DialogOnXServer, TheOwnerHasTheKeyboardAgainWhenTheDialogCloses) {
    plat::WindowSystem& windows = plat::Windows();
    plat::WindowHandle game = GameWindow("focus", 0, 0, 320, 240);
    ASSERT_NE(game, plat::kNoWindow);
    LastActivation(windows, game);
    // Another window takes the keyboard, as a dialog shown before the game's window would.
    plat::WindowHandle other =
        windows.CreateWindow("focus", "other", WS_OVERLAPPED | WS_CAPTION, 400, 0, 100, 100);
    windows.ShowWindow(other, SW_SHOW);
    LastActivation(windows, game);
    static std::string title = plat::Utf8ToCp932("名前");
    plat::DialogTemplate dialog{105, title.c_str(), 187, 110, kControls};
    plat::GtkDialogHost& host = plat::GtkDialogs();
    ASSERT_TRUE(host.CanShow());
    plat::DialogHandle shownDialog = plat::kNoDialog;
    host.SetShownHook([&](plat::DialogHandle d) { shownDialog = d; });
    testing_support::TestModalTurn turn([&] {
        plat::Message m;
        while (windows.PeekMessage(&m)) {
        }
        if (shownDialog != plat::kNoDialog) host.Click(shownDialog, kButton);
        return true;
    });
    host.SetModalTurn(&turn);
    EXPECT_EQ(host.RunModal(dialog, game, Procedure, 0), 7);
    host.SetModalTurn(nullptr);
    host.SetShownHook(nullptr);
    EXPECT_EQ(LastActivation(windows, game), static_cast<int>(WA_ACTIVE));
    windows.DestroyWindow(other);
    windows.DestroyWindow(game);
}

// A dialog over the game's window takes the keyboard from it when it shows, with no
// window manager to hand it over; it is centred over the window.
TEST(DialogOnXServer, ADialogOverTheGameWindowTakesTheKeyboard) {
    plat::WindowSystem& windows = plat::Windows();
    plat::WindowHandle game = GameWindow("owner", 100, 50, 640, 480);
    ASSERT_NE(game, plat::kNoWindow);
    ASSERT_EQ(LastActivation(windows, game), static_cast<int>(WA_ACTIVE));
    static std::string title = plat::Utf8ToCp932("名前の入力");
    plat::DialogTemplate dialog{105, title.c_str(), 187, 110, kControls};
    plat::GtkDialogHost& host = plat::GtkDialogs();
    ASSERT_TRUE(host.CanShow());
    plat::DialogHandle shown = plat::kNoDialog;
    plat::Rect rect, owner;
    host.SetShownHook([&](plat::DialogHandle d) {
        shown = d;
        rect = host.DialogRect(d);
        owner = host.OwnerRect(game);
    });
    bool left = false;
    int turnsShown = 0;
    testing_support::TestModalTurn turn([&] {
        plat::Message m;
        while (windows.PeekMessage(&m))
            if (m.window == game && m.message == WM_ACTIVATE && LoWord(m.wParam) == WA_INACTIVE) left = true;
        // About two seconds for the keyboard to move.
        if (shown != plat::kNoDialog && (left || ++turnsShown > 400)) host.Click(shown, kButton);
        return true;
    });
    host.SetModalTurn(&turn);
    EXPECT_EQ(host.RunModal(dialog, game, Procedure, 0), 7);
    host.SetModalTurn(nullptr);
    host.SetShownHook(nullptr);
    EXPECT_TRUE(left);
    EXPECT_EQ(turn.begun, std::vector<plat::WindowHandle>{game});
    EXPECT_EQ(owner.Width(), 640);
    EXPECT_EQ(rect.left + rect.Width() / 2, owner.left + owner.Width() / 2);
    EXPECT_EQ(rect.top + rect.Height() / 2, owner.top + owner.Height() / 2);
    windows.DestroyWindow(game);
}

// A message box drawn as a dialog answers with the button pressed.
TEST(DialogOnXServer, AMessageBoxAsADialogAnswersWithItsButton) {
    plat::GtkDialogHost& host = plat::GtkDialogs();
    ASSERT_TRUE(host.CanShow());
    const std::string text = plat::Utf8ToCp932("ゲームを終了しますか？\n保存していない進行は失われます。");
    const std::string caption = plat::Utf8ToCp932("確認");
    const struct {
        std::uint32_t type;
        int press;
        int answer;
    } cases[] = {{MB_YESNO, IDNO, IDNO}, {MB_YESNO, IDYES, IDYES}, {MB_OK, IDOK, IDOK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        plat::DialogHandle shown = plat::kNoDialog;
        host.SetShownHook([&](plat::DialogHandle d) { shown = d; });
        testing_support::TestModalTurn turn([&] {
            if (shown != plat::kNoDialog) host.Click(shown, c.press);
            return true;
        });
        host.SetModalTurn(&turn);
        EXPECT_EQ(plat::ShowBoxAsDialog(plat::kNoWindow, text.c_str(), caption.c_str(), c.type), c.answer);
        host.SetModalTurn(nullptr);
        host.SetShownHook(nullptr);
        EXPECT_NE(shown, plat::kNoDialog);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // scripts/test runs everything with SDL's headless driver; this test wants the display.
    unsetenv("SDL_VIDEODRIVER");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
