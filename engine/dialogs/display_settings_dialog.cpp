/*
 * Seven dialogs are described in one table and served by one window procedure: a modal settings
 * dialog of kind 0 and six modeless wizard pages. Choices in their lists go to the Engine at once,
 * and the packed settings byte is rewritten when the settings dialog is confirmed or the wizard
 * finishes. The wizard is a state machine kept in m_uiSubMode: Step opens the page whose step
 * matches and then waits, while a page's button writes the next step and closes the page. Start
 * and Explain must run first, since they set up the test scene, the mode and step 0.
 */
#include "engine/dialogs/display_settings_dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/shell/main_window.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/picture_commands.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

using plat::ControlKind;
using plat::DialogControl;

constexpr int kResolutionList = 1050;
constexpr int kShowAtStart = 1051;
constexpr int kChangeSize = 1053;
constexpr int kDrawList = 1055;
constexpr int kCaptureList = 1056;
constexpr int kThumbList = 1057;
constexpr int kScalingList = 1058;
constexpr int kFullList = 1059;
constexpr int kNext = 1061;
constexpr int kBack = 1062;
// Passed to PlaceOverParent for the wizard pages; the settings dialog passes -1 instead.
constexpr int kWizardTop = 100;

constexpr DialogControl kSettings[] = {
    {-1, ControlKind::Group, 7, 7, 186, 178, "描画設定"},
    {-1, ControlKind::Static, 14, 20, 172, 8, "画像の描画タイプ"},
    {kDrawList, ControlKind::Combo, 14, 30, 172, 60, nullptr},
    {-1, ControlKind::Static, 14, 52, 172, 8, "画像の取得タイプ"},
    {kCaptureList, ControlKind::Combo, 14, 62, 172, 60, nullptr},
    {-1, ControlKind::Static, 14, 84, 172, 8, "サムネイルの取得タイプ"},
    {kThumbList, ControlKind::Combo, 14, 94, 172, 60, nullptr},
    {-1, ControlKind::Static, 14, 116, 172, 8, "ウィンドウの拡縮の処理タイプ"},
    {kScalingList, ControlKind::Combo, 14, 126, 172, 60, nullptr},
    {-1, ControlKind::Static, 14, 148, 172, 8, "フルスクリーンの処理タイプ"},
    {kFullList, ControlKind::Combo, 14, 158, 172, 60, nullptr},
    {IDOK, ControlKind::DefaultButton, 83, 191, 50, 16, "設定"},
    {IDCANCEL, ControlKind::Button, 143, 191, 50, 16, "ｷｬﾝｾﾙ"},
};
// The first page has no back button. Its change button resizes the window but leaves the page
// open, so several sizes can be tried before going on.
constexpr DialogControl kResolution[] = {
    {1058, ControlKind::Static, 7, 7, 124, 40,
     "ウィンドウの解像度を選択してください。\n※解像度を変更した後に、\n「解像度切り替え」ボタンを押して、\nウ"
     "ィンドウ解像度を変更してください。"},
    {kResolutionList, ControlKind::List, 7, 50, 124, 70, nullptr},
    {kChangeSize, ControlKind::Button, 7, 124, 124, 14, "解像度の切り替え"},
    {kNext, ControlKind::DefaultButton, 81, 142, 50, 14, "次へ"},
};
// The wizard sets the draw type here but has no page for the capture type; that list exists only
// in the settings dialog, so a wizard run leaves the capture mode as it was.
constexpr DialogControl kDrawPage[] = {
    {1059, ControlKind::Static, 7, 7, 186, 8, "画像を描画する処理タイプの設定を行ってください。"},
    {kDrawList, ControlKind::Combo, 7, 20, 186, 60, nullptr},
    {kBack, ControlKind::Button, 87, 40, 50, 14, "戻る"},
    {kNext, ControlKind::DefaultButton, 143, 40, 50, 14, "次へ"},
};
constexpr DialogControl kThumbPage[] = {
    {1063, ControlKind::Static, 7, 7, 186, 8, "サムネイルを作成する際の処理タイプの設定を行ってください。"},
    {kThumbList, ControlKind::Combo, 7, 20, 186, 60, nullptr},
    {kBack, ControlKind::Button, 87, 41, 50, 14, "戻る"},
    {kNext, ControlKind::DefaultButton, 143, 41, 50, 14, "次へ"},
};
constexpr DialogControl kScalingPage[] = {
    {1064, ControlKind::Static, 7, 7, 186, 26,
     "ウィンドウを拡縮する際の処理タイプの設定を行ってください。\n※Windows Vista/7 は、タイプ２ "
     "を選択しないと画像が、\n   ぎざぎざに表示されることがあります"},
    {kScalingList, ControlKind::Combo, 7, 38, 186, 60, nullptr},
    {kBack, ControlKind::Button, 87, 59, 50, 14, "戻る"},
    {kNext, ControlKind::DefaultButton, 143, 59, 50, 14, "次へ"},
};
constexpr DialogControl kFullPage[] = {
    {1065, ControlKind::Static, 7, 7, 186, 8, "フルスクリーン化をする時の処理タイプの設定を行ってください。"},
    {kFullList, ControlKind::Combo, 7, 20, 186, 60, nullptr},
    {kBack, ControlKind::Button, 87, 40, 50, 14, "戻る"},
    {kNext, ControlKind::DefaultButton, 143, 40, 50, 14, "次へ"},
};
constexpr DialogControl kConfirmPage[] = {
    {1066, ControlKind::Static, 7, 7, 192, 8, "設定された内容で、ゲームを起動しますが、よろしいでしょうか？"},
    {kShowAtStart, ControlKind::Check, 7, 22, 192, 10, "次回起動時にも画面表示設定ダイアログを表示する。"},
    {kBack, ControlKind::Button, 93, 42, 50, 14, "戻る"},
    {kNext, ControlKind::DefaultButton, 149, 42, 50, 14, "完了"},
};

struct DisplayDialog {
    plat::DialogTemplate dialog;
    // Must be unique and not negative: ByKind takes the first match, and Proc reads a negative
    // kind as a dialog that is not in the table. 0 keeps the settings dialog out of the wizard.
    std::int32_t kind;
    std::uint16_t step;  // the wizard step that opens it
    std::uint16_t next;  // the step "次へ" leads to
    std::uint16_t back;  // the step "戻る" leads to
};

// Kinds and steps are separate number sets that overlap: 256 is the kind of page 120 but the step
// of page 121. On page 121 (kind 272) the next button writes 512, which opens page 122, and the
// back button writes 0, which reopens page 120. A new page needs its neighbours' next and back
// values changed too.
const DisplayDialog kDialogs[] = {
    {{DISPLAY_SETTINGS_DIALOG, "描画設定", 200, 214, kSettings},
     0,
     WIZARD_STEP_WAIT,
     WIZARD_STEP_WAIT,
     WIZARD_STEP_WAIT},
    {{120, "ウィンドウ解像度設定", 138, 162, kResolution}, 256, 0, 256, WIZARD_STEP_WAIT},
    {{121, "画像の描画処理設定", 200, 62, kDrawPage}, 272, 256, 512, 0},
    {{122, "サムネイルの取得設定", 200, 63, kThumbPage}, 288, 512, 768, 256},
    {{124, "ウィンドウの拡縮処理設定", 200, 81, kScalingPage}, 304, 768, 1024, 512},
    {{125, "フルスクリーンの処理設定", 200, 62, kFullPage}, 320, 1024, WIZARD_STEP_CONFIRM, 768},
    {{126, "設定完了の確認", 206, 64, kConfirmPage}, 2448, WIZARD_STEP_CONFIRM, WIZARD_STEP_FINISHED, 1024},
};

const DisplayDialog* ByResource(int resource) {
    for (const DisplayDialog& d : kDialogs)
        if (d.dialog.id == resource) return &d;
    return nullptr;
}
const DisplayDialog* ByKind(std::int32_t kind) {
    for (const DisplayDialog& d : kDialogs)
        if (d.kind == kind) return &d;
    return nullptr;
}

// Row 0 and row 1 stand for the option values 0 and 1, so a row index is used directly as the
// value.
constexpr const char* kTypeTexts[2] = {"タイプ１（標準）", "タイプ２"};
// The order must match StoredOptions and the first five values of SetDisplayOptions, because Proc
// and Init use one index k for all three.
constexpr int kOptionLists[5] = {kDrawList, kCaptureList, kThumbList, kScalingList, kFullList};

// The wizard page now open, or kNoDialog between pages. Step sets it and Close clears it; the
// settings dialog is never stored here.
plat::DialogHandle g_wizardDialog = plat::kNoDialog;

// The entries of the five option lists that show the stored values, in list order. The
// full-screen type keeps the desktop's aspect class (0-3), and every nonzero one uses the
// desktop size, as type 2 does; it shows also while the list is disabled in full screen.
void StoredOptions(const Engine& e, std::int32_t out[5]) {
    // The full-screen type is not asked for here, because GetDisplayOptions reports -1 for it in
    // full screen. The byte is read directly instead: a stored 2 selects row 1.
    e.GetDisplayOptions(&out[0], &out[1], &out[2], &out[3], nullptr, nullptr);
    out[4] = e.m_vars.m_sys[6] != 0 ? 1 : 0;
}

// Fills a dialog when it opens. The loop addresses all five lists whatever the kind, though a
// wizard page holds at most one of them.
void Init(Engine& e, plat::DialogHandle dialog, std::int32_t kind) {
    plat::DialogHost& host = plat::Dialogs();
    PlaceOverParent(dialog, e.m_window.m_window, kind == 0 ? -1 : kWizardTop);
    std::int32_t values[5];
    StoredOptions(e, values);
    for (int k = 0; k < 5; ++k) {
        host.ClearItems(dialog, kOptionLists[k]);
        for (const char* text : kTypeTexts) host.AddItem(dialog, kOptionLists[k], text);
        host.Select(dialog, kOptionLists[k], values[k]);
    }
    if (e.m_vars.m_sys[0] != 0) host.Enable(dialog, kFullList, false);
    if (kind == 256 || kind == 2448) {
        host.SetChecked(dialog, kShowAtStart, e.m_vars.m_sys[7] != 0);
        std::vector<std::string> texts;
        // The current size is -1 when the window's size is not among those offered. The rows keep
        // the list's order, so a row can later be handed to ChangeWindowSizeFromList as it is.
        const std::int32_t current = e.BuildResolutionList(nullptr, &texts);
        host.ClearItems(dialog, kResolutionList);
        for (const std::string& t : texts) host.AddItem(dialog, kResolutionList, t.c_str());
        host.Select(dialog, kResolutionList, current);
    }
}

// The comparison matters when the settings dialog closes while a wizard page is open: the page's
// handle must stay.
void Close(plat::DialogHandle dialog, plat::LResult result) {
    if (dialog == g_wizardDialog) g_wizardDialog = plat::kNoDialog;
    plat::Dialogs().EndDialog(dialog, result);
}

}  // namespace

namespace DisplaySettingsDialog {

std::int32_t KindOf(int resource) {
    const DisplayDialog* d = ByResource(resource);
    return d ? d->kind : -1;
}

const plat::DialogTemplate* Template(int resource) {
    const DisplayDialog* d = ByResource(resource);
    return d ? &d->dialog : nullptr;
}

// The template pointer is used unchecked, which holds as long as the table keeps its
// DISPLAY_SETTINGS_DIALOG row.
plat::LResult Show(Engine& e) {
    return plat::Dialogs().RunModal(*Template(DISPLAY_SETTINGS_DIALOG), e.m_window.m_window, Proc, 0);
}

// Returns 1 for a message it handled and 0 for the rest. The Engine comes from TheEngine, as no
// argument carries it.
plat::LResult Proc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam, plat::LParam) {
    Engine* engine = TheEngine();
    if (!engine) return 0;
    Engine& e = *engine;
    plat::DialogHost& host = plat::Dialogs();
    // Each dialog keeps its own kind, so one opened over another cannot change it.
    const std::int32_t kind = KindOf(host.DialogId(dialog));
    if (kind < 0) return 0;
    if (message == plat::WM_INITDIALOG) {
        Init(e, dialog, kind);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    // The low half is the control and the high half its notification: 0x0001041F is control 1055
    // with notification 1.
    const int id = static_cast<int>(wParam & 0xFFFF);
    const std::uint16_t notification = static_cast<std::uint16_t>(wParam >> 16);
    for (int k = 0; k < 5; ++k) {
        if (id != kOptionLists[k]) continue;
        if (notification != plat::CBN_SELCHANGE) return 0;
        // -1 is outside every option's range, so SetDisplayOptions changes only the one filled in.
        // Row 1 of the thumbnail list passes -1, -1, 1, -1, -1.
        std::int32_t chosen[5] = {-1, -1, -1, -1, -1};
        chosen[k] = host.Selection(dialog, id);
        e.SetDisplayOptions(chosen[0], chosen[1], chosen[2], chosen[3], chosen[4], -1);
        // A choice the option cannot take snaps back.
        std::int32_t values[5];
        StoredOptions(e, values);
        host.Select(dialog, id, values[k]);
        return 1;
    }
    switch (id) {
        case kShowAtStart:
            // Written on the click itself, so it stays even if the user then goes back a page.
            e.m_vars.m_sys[7] = host.Checked(dialog, kShowAtStart) ? 1 : 0;
            return 1;
        case kChangeSize: {
            const int i = host.Selection(dialog, kResolutionList);
            if (i >= 0) e.ChangeWindowSizeFromList(static_cast<std::uint32_t>(i));
            return 1;
        }
        case kNext:
            // Only the step is written here; a later call of Step opens the page.
            DisplayWizard::NextStep(e, kind);
            Close(dialog, IDOK);
            return 1;
        case kBack:
            DisplayWizard::PreviousStep(e, kind);
            Close(dialog, IDOK);
            return 1;
        case IDOK:
            // The wizard's pages have no such button; Enter there means "次へ".
            if (kind != 0) return 0;
            // Packs the four types into one byte: scaling 1, thumbnail 0, capture 1 and draw 1
            // give 64 + 0 + 4 + 1 = 69. It also recreates the window when the scaling type differs
            // from the stored one, so a new scaling type reaches the window here and not on
            // selection.
            e.StoreDisplayOptions();
            Close(dialog, IDOK);
            return 1;
        case IDCANCEL:
            // The choices made stay in effect; only $sys[5] is not repacked. A wizard page
            // is not closed this way: its step would never come.
            if (kind != 0) return 0;
            Close(dialog, IDCANCEL);
            return 1;
        default:
            return 0;
    }
}

}  // namespace DisplaySettingsDialog

namespace DisplayWizard {

plat::DialogHandle OpenDialog() { return g_wizardDialog; }

// Kind 0 must not write a step, since m_uiSubMode also serves the game's own modes.
void NextStep(Engine& e, std::int32_t kind) {
    const DisplayDialog* d = ByKind(kind);
    if (d && kind != 0) e.m_uiSubMode = d->next;
}

// The first page has WIZARD_STEP_WAIT as its back step; writing that and closing the page would
// leave the wizard waiting with no page open.
void PreviousStep(Engine& e, std::int32_t kind) {
    const DisplayDialog* d = ByKind(kind);
    if (d && kind != 0 && d->back != WIZARD_STEP_WAIT) e.m_uiSubMode = d->back;
}

// Gives 1 when the test was set up, 0 when it is switched off or no dialog can be shown. Neither
// case changes $sys[7].
std::uint32_t Start(Engine& e) {
    if (e.m_vars.m_sys[7] == 0) return 0;
    if (!plat::Dialogs().CanShow()) {
        std::fprintf(stderr, "[dialog] display test skipped (no display); it stays due for the next start\n");
        return 0;
    }
    DefaultPictureCommandHooks().startTransition(e, 0, 0);
    SceneLayer::SetObjectImage(e, "sys_test_logo_base", 0, 0, 0, RES_PICTURE, 0, 0, 1, 0);
    SceneLayer::SetObjectImage(e, "sys_test_logo", 0, 5, 0, RES_CHARACTER, 0, 0, 1, 0);
    char text[256];
    char name[64] = {};
    std::snprintf(text, sizeof text, "%s",
                  "画面上に背景とロゴが正常に表示されていない場合、正常に表示される設定を行ってください。");
    MessageWindow::ShowMessage(e, text, sizeof text, name, sizeof name, "");
    Explain(e);
    return 1;
}

void Explain(Engine& e) {
    EnsureCursorVisible();
    plat::MessageBox(e.m_window.m_window,
                     "これから、画像処理のテストを行います。\n画面上に、背景・ロゴ・テキストウィンドウ・テキ"
                     "ストが表示されます。\nこれから行う設定できれいに表示されるものを選択してください。",
                     "動作の説明", MB_OK);
    // Set only after the message box returns, so Step finds the wizard at step 0, the first page,
    // once the text has been read.
    e.m_mode = MODE_DISPLAY_TEST;
    e.m_uiSubMode = 0;
    e.m_textBox.RevealStep(1);
    e.m_textBox.m_windowShown = 0;
    MessageWindow::SetVisible(e, 1, 1);
}

// Each call does at most one thing: finish, open one page, or wait. The step is copied first, so a
// page that fails to open is finished by the next call.
void Step(Engine& e) {
    const std::uint16_t step = e.m_uiSubMode;
    if (step == WIZARD_STEP_FINISHED) {
        e.m_mode = MODE_GAME;
        e.m_uiSubMode = 0;
        // The chosen options survive the next start.
        e.StoreDisplayOptions();
        Finish(e);
        e.m_script.m_resume = 1;
    } else if (step != WIZARD_STEP_WAIT) {
        for (const DisplayDialog& d : kDialogs) {
            // The settings dialog's row is skipped by its kind, as it is never a wizard page.
            if (d.kind == 0 || d.step != step) continue;
            g_wizardDialog =
                plat::Dialogs().CreateModeless(d.dialog, e.m_window.m_window, DisplaySettingsDialog::Proc, 0);
            // A page that cannot be shown ends the wizard rather than leave the game
            // waiting for it.
            e.m_uiSubMode = g_wizardDialog != plat::kNoDialog ? WIZARD_STEP_WAIT : WIZARD_STEP_FINISHED;
            break;
        }
    }
    // Runs in every case, so the test scene goes on being drawn while a page is open.
    GameScreen::Draw(e);
}

void Finish(Engine& e) {
    SceneLayer::SetGroupVisible(e, 0);
    DefaultPictureCommandHooks().startTransition(e, 0, 0);
    // Uses the same position values as the test's base picture in Start, and so replaces it.
    SceneLayer::SetObjectImage(e, "bl", 0, 0, 0, RES_PICTURE, 0, 0, 1, 0);
}

}  // namespace DisplayWizard
