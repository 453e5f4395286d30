// Runs under xvfb-run: every dialog of the game, and the boxes drawn as dialogs, on the
// real GTK host. Each static text is drawn whole in its own place, in the font GTK draws
// with, and Return from the control that has the keyboard presses the default button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/dialogs/display_settings_dialog.h"
#include "engine/dialogs/font_dialog.h"
#include "engine/dialogs/name_dialog.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "tests/common/test_modal_turn.h"
// Last: Xlib's macros.
#include "tests/platform_x/x_keys.h"

namespace {

bool Inside(const plat::Rect& inner, const plat::Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
bool Overlap(const plat::Rect& a, const plat::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
std::string Show(const plat::Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ")";
}

// Every static text is drawn on as many lines as it has (lines is 0 where a box's text
// may wrap), inside its control, the control inside the dialog and clear of every other
// control but the group around it. The dialog is as large as it was placed.
void ExpectTextsShowWhole(const plat::DialogLayout& layout, const plat::Rect& placed,
                          const std::vector<int>& lines) {
    ASSERT_FALSE(layout.controls.empty());
    EXPECT_EQ(layout.client.Width(), placed.Width());
    EXPECT_EQ(layout.client.Height(), placed.Height());
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const plat::PlacedControl& c = layout.controls[i];
        if (c.kind != plat::ControlKind::Static) continue;
        SCOPED_TRACE(testing::Message() << "static " << i << " at " << Show(c.rect));
        if (i < lines.size() && lines[i] > 0) {
            EXPECT_EQ(c.lines, lines[i]);
        }
        EXPECT_TRUE(Inside(c.text, c.rect)) << "text " << Show(c.text);
        EXPECT_TRUE(Inside(c.rect, layout.client)) << "dialog " << Show(layout.client);
        for (std::size_t j = 0; j < layout.controls.size(); ++j) {
            const plat::PlacedControl& o = layout.controls[j];
            if (j == i || (o.kind == plat::ControlKind::Group && Inside(c.rect, o.rect))) continue;
            EXPECT_FALSE(Overlap(c.rect, o.rect)) << "control " << j << " at " << Show(o.rect);
        }
    }
}

// The lines of each static text of the template.
std::vector<int> TemplateLines(const plat::DialogTemplate& t) {
    std::vector<int> out;
    for (const plat::DialogControl& c : t.controls) {
        int n = 0;
        if (c.kind == plat::ControlKind::Static) {
            n = 1;
            for (const char* p = c.text ? c.text : ""; *p; ++p) n += *p == '\n';
        }
        out.push_back(n);
    }
    return out;
}

// Fills the lists with short items (the font sizes) and ends with the first button pressed.
const plat::DialogTemplate* g_template = nullptr;
int g_disabled = 0;  // a control the game disables, or 0
std::vector<int> g_commands;
plat::LResult Recording(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam, plat::LParam) {
    if (message == plat::WM_INITDIALOG) {
        for (const plat::DialogControl& c : g_template->controls)
            if (c.kind == plat::ControlKind::List || c.kind == plat::ControlKind::SortedList ||
                c.kind == plat::ControlKind::Combo) {
                for (const char* item : {"20", "21"}) plat::Dialogs().AddItem(dialog, c.id, item);
                plat::Dialogs().Select(dialog, c.id, 0);
            }
        if (g_disabled) plat::Dialogs().Enable(dialog, g_disabled, false);
        return 1;
    }
    if (message != WM_COMMAND || HiWord(wParam) != plat::BN_CLICKED) return 0;
    g_commands.push_back(LoWord(wParam));
    plat::Dialogs().EndDialog(dialog, LoWord(wParam));
    return 1;
}

// Shows a modal dialog, hands its layout to check, then presses Return once the dialog
// has the keyboard; the dialog's answer.
template <typename Open>
int ReturnOn(Open open, const std::function<void(const plat::DialogLayout&, const plat::Rect&)>& check) {
    plat::GtkDialogHost& host = plat::GtkDialogs();
    plat::DialogHandle shown = plat::kNoDialog;
    host.SetShownHook([&](plat::DialogHandle d) { shown = d; });
    bool tapped = false;
    int turns = 0;
    testing_support::TestModalTurn turn([&] {
        if (!tapped && shown != plat::kNoDialog && host.HasKeyboard(shown)) {
            check(host.Layout(shown), host.DialogRect(shown));
            tapped = testing_support::TapKey(XK_Return);
        }
        // About five seconds for the key to come.
        return ++turns < 1000;
    });
    host.SetModalTurn(&turn);
    const int answer = open();
    host.SetModalTurn(nullptr);
    host.SetShownHook(nullptr);
    EXPECT_TRUE(tapped);
    return answer;
}

TEST(DialogTemplatesOnXServer, TextsShowWholeAndReturnPressesTheDefaultButton) {
    ASSERT_TRUE(plat::GtkDialogs().CanShow()) << "no X display: run under xvfb-run";
    const struct {
        const char* name;
        const plat::DialogTemplate* dialog;
        int defaultButton;
        int disabled = 0;
    } pages[] = {
        {"name, one", &NameDialog::Template(NAME_DIALOG_ONE), 1000},
        {"name, two", &NameDialog::Template(NAME_DIALOG_TWO), 1000},
        {"font", &FontDialog::Template(), IDOK},
        {"display settings", DisplaySettingsDialog::Template(DISPLAY_SETTINGS_DIALOG), IDOK},
        {"wizard, size", DisplaySettingsDialog::Template(120), 1061},
        {"wizard, drawing", DisplaySettingsDialog::Template(121), 1061},
        {"wizard, thumbnails", DisplaySettingsDialog::Template(122), 1061},
        {"wizard, scaling", DisplaySettingsDialog::Template(124), 1061},
        {"wizard, full screen", DisplaySettingsDialog::Template(125), 1061},
        // In full screen its list is disabled: the keyboard is not left on "戻る".
        {"wizard, full screen, in full screen", DisplaySettingsDialog::Template(125), 1061, 1059},
        {"wizard, done", DisplaySettingsDialog::Template(126), 1061},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        ASSERT_NE(page.dialog, nullptr);
        g_commands.clear();
        g_template = page.dialog;
        g_disabled = page.disabled;
        const int answer = ReturnOn(
            [&] {
                return static_cast<int>(
                    plat::GtkDialogs().RunModal(*page.dialog, plat::kNoWindow, Recording, 0));
            },
            [&](const plat::DialogLayout& layout, const plat::Rect& placed) {
                ExpectTextsShowWhole(layout, placed, TemplateLines(*page.dialog));
            });
        EXPECT_EQ(answer, page.defaultButton);
        EXPECT_EQ(g_commands, std::vector<int>{page.defaultButton});
    }
}

// The game's boxes, drawn as dialogs: their texts show whole too, and Return answers
// with the first button.
TEST(DialogTemplatesOnXServer, BoxTextsShowWhole) {
    ASSERT_TRUE(plat::GtkDialogs().CanShow());
    const struct {
        const char* text;
        std::uint32_t type;
        int lines;  // 0: a line too long for the screen wraps
        int answer;
    } boxes[] = {
        {"これから、画像処理のテストを行います。\n画面上に、背景・ロゴ・テキストウィンドウ・テキストが表示さ"
         "れます。\nこれ"
         "から行う設定できれいに表示されるものを選択してください。",
         MB_OK, 3, IDOK},
        {"名前が正しく設定されていません。\n全角４文字以内で設定してください。", MB_OK, 2, IDOK},
        {"[ 庭園の午後 ]を終了してもよろしいですか？", MB_YESNO, 1, IDYES},
        {"セーブデータの書き込みに失敗しました。ディスクの空き容量と、保存先のフォルダに書き込めることを確認"
         "して"
         "から、もう一度セーブしてください。保存先のフォルダは save です。",
         MB_OK, 0, IDOK},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.text);
        const std::string text = plat::Utf8ToCp932(box.text), caption = plat::Utf8ToCp932("確認");
        const int answer = ReturnOn(
            [&] { return plat::ShowBoxAsDialog(plat::kNoWindow, text.c_str(), caption.c_str(), box.type); },
            [&](const plat::DialogLayout& layout, const plat::Rect& placed) {
                ExpectTextsShowWhole(layout, placed, {box.lines});
            });
        EXPECT_EQ(answer, box.answer);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // scripts/test runs everything with SDL's headless driver; this test wants the display.
    unsetenv("SDL_VIDEODRIVER");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
