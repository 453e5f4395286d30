/*
 * Runs the updater from start to end: RunUpdater takes a single-instance lock, configures an
 * Installer with the fixed words and name lists below, then shows dialog 105 modally until End
 * closes it. The dialog procedures turn button messages into Installer calls. Each receives its
 * Installer through lParam at WM_INITDIALOG and keeps it in a file-level pointer, because later
 * messages do not carry it. The item selection dialog runs nested inside UpdateDialogProc and
 * reports the choice through its result code. UpdateDialogProc also answers buttons that dialog
 * 105 lacks, so it can serve the full installer dialog too.
 */
#include "updater/update_app.h"

#include <cstdio>

#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/messages.h"

namespace upd {

const char kClassName[] = "トリヴェナ　セットアップ";
const char kTitle[] = "トリヴェナ";
const char kBrand[] = "PAVO";
const char kFolderWord[] = "BELMORAN";
// The game program of this system carries no extension.
const char kProgramFile[] = "belmoran";

// Unlike the two lists below, this array is not const: RunUpdater overwrites entry 0 with
// kProgramFile before the list is used. The program must therefore stay first, and the null
// pointer last, as it ends the list.
const char* kInstallList[] = {"ExecuteProgram", "grd.pac",     "vic.pac",  "se.pac",     "sse.pac",
                              "mus.pac",        "srp.pac",     "ogg.dll",  "vorbis.dll", "vorbisfile.dll",
                              "readme.txt",     "uninst.exe",  "Agrd.pac", "Bgrd.pac",   "Cgrd.pac",
                              "Dgrd.pac",       "Setting.exe", nullptr};
const char* const kUpdateList[] = {"grd_2.pac", "vic_2.pac", "se_2.pac",  "sse_2.pac",
                                   "mus_2.pac", "srp_2.pac", "srp_3.pac", "srp_4.pac",
                                   "srp_5.pac", "srp_6.pac", nullptr};
const char* const kLabelList[] = {"BELMORAN", nullptr};

namespace {

constexpr int kUpdateButton = 1008;
constexpr int kQuestionText = 1009;
// The controls of the full installer dialog; dialog 105 has none of them.
constexpr int kInstallButton = 1000;
constexpr int kUninstallButton = 1001;
constexpr int kEndButton = 1002;
constexpr int kBrowseButton = 1003;
constexpr int kInstallPath = 1004;
constexpr int kReadmeButton = 1006;
constexpr int kTypeToggle = 1014;
constexpr int kLightHeading = 1017;
constexpr int kDarkHeading = 1018;
constexpr int kManualButton = 1020;
// Both the id of the selection dialog's install button and the result that dialog ends with, so it
// must equal the literal 1012 in SelectItemsDialogProc.
constexpr int kSelectInstall = 1012;

const plat::DialogControl kUpdateControls[] = {
    {kUpdateButton, plat::ControlKind::DefaultButton, 7, 30, 78, 14, "アップデート"},
    {IDCANCEL, plat::ControlKind::Button, 102, 30, 78, 14, "ｷｬﾝｾﾙ"},
    {kQuestionText, plat::ControlKind::Static, 7, 7, 173, 20, ""},
};
const plat::DialogTemplate kUpdateDialog{105, "", 187, 51, kUpdateControls};

// Ids are local to a dialog: 1020 is the locked check box here but kManualButton in
// UpdateDialogProc. Each procedure tests only its own dialog's ids.
const plat::DialogControl kSelectControls[] = {
    {1020, plat::ControlKind::Check, 7, 7, 120, 10, "ゲーム本体"},
    {1021, plat::ControlKind::Check, 7, 21, 120, 10, "追加データ１"},
    {1022, plat::ControlKind::Check, 7, 35, 120, 10, "追加データ２"},
    {1023, plat::ControlKind::Check, 7, 49, 120, 10, "追加データ３"},
    {1011, plat::ControlKind::Static, 7, 66, 80, 10, ""},
    {1015, plat::ControlKind::Button, 90, 63, 70, 14, "タイプ切り替え"},
    {1012, plat::ControlKind::DefaultButton, 7, 84, 70, 14, "インストール"},
    {1013, plat::ControlKind::Button, 90, 84, 70, 14, "ｷｬﾝｾﾙ"},
};
const plat::DialogTemplate kSelectDialog{109, "インストールする項目の選択", 167, 105, kSelectControls};

// Both pointers are null until their dialog's WM_INITDIALOG, and the procedures ignore other
// messages until then. Neither owns its Installer.
Installer* g_updating = nullptr;
Installer* g_selecting = nullptr;
// -1 means End has not run since RunUpdater started.
int g_quitCode = -1;
// Selects the install type (1 or 0) passed on by button 1015, and the wording of the size text.
bool g_typeView = false;

void CentreInWorkArea(plat::DialogHandle dialog) {
    plat::Rect work = plat::Dialogs().WorkArea();
    plat::Rect r = plat::Dialogs().DialogRect(dialog);
    // Adding both edges keeps the result right when the work area does not start at 0: edges 100
    // and 1100 with a width of 200 give 500, so the dialog spans 500 to 700 around the middle,
    // 600.
    plat::Dialogs().MoveDialog(dialog, (work.left + work.right - r.Width()) / 2,
                               (work.top + work.bottom - r.Height()) / 2);
}

void End(plat::DialogHandle dialog) {
    plat::Dialogs().EndDialog(dialog, 2);
    // RunUpdater returns this code and does not look at the dialog result 2.
    g_quitCode = 0;
}

void ShowInstallPath(plat::DialogHandle dialog) {
    char path[kPathSize];
    if (!JoinPath(path, g_updating->BaseFolder(), g_updating->Brand(), g_updating->FolderWord()))
        path[0] = '\0';
    plat::Dialogs().SetText(dialog, kInstallPath, path);
}

// The path display on its light ground and the two bold headings.
plat::LResult StyleControl(int id, plat::ControlStyle* style) {
    switch (id) {
        case kInstallPath:
            style->hasBackground = true;
            style->background = plat::Rgb(236, 233, 216);
            return 1;
        case kLightHeading:
        case kDarkHeading:
            style->hasText = true;
            style->text = id == kLightHeading ? plat::Rgb(255, 255, 255) : plat::Rgb(0, 0, 0);
            style->fontPixels = 16;
            style->bold = true;
            return 1;
        default:
            return 0;
    }
}

// Stores the figure in the Installer as well as showing it, so it has to run after every change of
// a check box. For 700 megabytes the text is "700M", or "700M byte" in type view.
void ShowRequiredSize(plat::DialogHandle dialog) {
    plat::DialogHost& d = plat::Dialogs();
    int megabytes =
        ComputeRequiredMegabytes(d.Checked(dialog, 1021), d.Checked(dialog, 1022), d.Checked(dialog, 1023));
    g_selecting->SetRequiredMegabytes(static_cast<std::uint32_t>(megabytes));
    char text[32];
    std::snprintf(text, sizeof text, g_typeView ? "%dM byte" : "%dM", megabytes);
    d.SetText(dialog, 1011, text);
}

}  // namespace

const plat::DialogTemplate& UpdateDialog() { return kUpdateDialog; }
const plat::DialogTemplate& SelectItemsDialog() { return kSelectDialog; }

plat::LResult UpdateDialogProc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                               plat::LParam lParam) {
    if (message == plat::WM_INITDIALOG) {
        g_updating = reinterpret_cast<Installer*>(lParam);
        // The title holds at most 259 bytes, so the extra 64 leave room for the fixed words around
        // it.
        char text[kPathSize + 64];
        std::snprintf(text, sizeof text, "%s　を\nアップデートしますか？", g_updating->Title());
        plat::Dialogs().SetText(dialog, kQuestionText, text);
        std::snprintf(text, sizeof text, "%s Updata", g_updating->Title());
        plat::Dialogs().SetCaption(dialog, text);
        CentreInWorkArea(dialog);
        // From here on the Installer's progress and status output goes to this dialog.
        g_updating->SetDialog(dialog);
        ShowInstallPath(dialog);
        return 1;
    }
    if (!g_updating) return 0;
    if (message == plat::WM_CTLCOLORSTATIC)
        return StyleControl(static_cast<int>(wParam), reinterpret_cast<plat::ControlStyle*>(lParam));
    if (message != WM_COMMAND) return 0;
    switch (LoWord(wParam)) {
        case kUpdateButton:
            // Without an installation the dialog stays open after the message, since End is not
            // called.
            if (g_updating->Installed() == 0) {
                plat::MessageBox(
                    plat::kNoWindow,
                    "インストールがされてませんでした。\nインストールを行ってからアップデートしてください。",
                    "確認", MB_ICONWARNING);
                return 1;
            }
            // ApplyUpdate returns no result, so the dialog closes whatever came of it.
            g_updating->ApplyUpdate();
            End(dialog);
            return 1;
        case IDCANCEL:
        case kEndButton:
            // While the install copies, the dialog is still served: ending it then is a
            // cancel of the copy, which cleans up after itself.
            if (g_updating->IsCopying())
                g_updating->RequestCancel();
            else
                End(dialog);
            return 1;
        case kInstallButton:
            // RunModal returns only once the nested dialog has ended: 1012 starts the install,
            // while 99 from its cancel button leaves everything as it was.
            if (plat::Dialogs().RunModal(kSelectDialog, plat::kNoWindow, SelectItemsDialogProc,
                                         reinterpret_cast<plat::LParam>(g_updating)) == kSelectInstall)
                g_updating->RunInstall();
            return 1;
        case kUninstallButton:
            // What is gone can be installed again.
            if (g_updating->Uninstall()) {
                for (int id : {kInstallButton, kBrowseButton}) plat::Dialogs().Enable(dialog, id, true);
                plat::Dialogs().Enable(dialog, kUninstallButton, false);
            }
            return 1;
        case kBrowseButton:
            if (g_updating->BrowseForFolder()) ShowInstallPath(dialog);
            return 1;
        case kReadmeButton:
            g_updating->OpenReadme();
            return 1;
        case kTypeToggle:
            // Passes 0 when the current type is nonzero and 1 when it is 0; the range 0 to 9999
            // equals the Installer's initial list bounds.
            g_updating->SetInstallSelection(g_updating->InstallType() ? 0 : 1, 0, 9999);
            return 1;
        case kManualButton:
            g_updating->OpenManual();
            return 1;
        default:
            return 0;
    }
}

plat::LResult SelectItemsDialogProc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                                    plat::LParam lParam) {
    plat::DialogHost& d = plat::Dialogs();
    if (message == plat::WM_INITDIALOG) {
        g_selecting = reinterpret_cast<Installer*>(lParam);
        g_typeView = false;
        d.SetChecked(dialog, 1020, true);
        // The game itself is checked and locked, so it cannot be deselected; the size calculation
        // takes only the other three boxes.
        d.Enable(dialog, 1020, false);
        CentreInWorkArea(dialog);
        // Needs g_selecting, set above, because it writes the size to that Installer.
        ShowRequiredSize(dialog);
        return 1;
    }
    if (message != WM_COMMAND || !g_selecting) return 0;
    switch (LoWord(wParam)) {
        case 1021:
        case 1022:
        case 1023:
            ShowRequiredSize(dialog);
            return 1;
        case 1015:
            // Flipped first, because both the install type and the size text below depend on the
            // new value.
            g_typeView = !g_typeView;
            g_selecting->SetInstallSelection(g_typeView ? 1 : 0, 0, 9999);
            ShowRequiredSize(dialog);
            return 1;
        case 1012:
            d.EndDialog(dialog, 1012);
            return 1;
        case 1013:
        case IDCANCEL:
            d.EndDialog(dialog, 99);
            return 1;
        default:
            return 0;
    }
}

Installer& TheInstaller() {
    // Built on the first call and shared by all later ones.
    static Installer installer;
    return installer;
}

// Returns 1 with the lock in *lock, which the caller must release, or 0 when another instance
// holds it or it cannot be acquired.
int CreateMainWindow(int* lock) {
    // The hidden main window of the desktop system has no use here (boxes and dialogs
    // have no owner); what stays is the single-instance test.
    if (plat::InstanceLockHeld(kClassName, kTitle)) return 0;
    *lock = plat::AcquireInstanceLock(kClassName, kTitle);
    return *lock >= 0 ? 1 : 0;
}

int RunUpdater(Installer& installer) {
    // A second updater ends at once, without a word.
    int lock = -1;
    if (!CreateMainWindow(&lock)) return 0;
    // Must come before Configure, which is handed this list.
    kInstallList[0] = kProgramFile;
    installer.Configure(kInstallList, kUpdateList, kLabelList, plat::kNoWindow, 0, kBrand, kTitle,
                        kFolderWord, kRequiredMegabytes);
    installer.SetProgressControlId(kProgressControl);
    // Reset on each run, so that a code left by an earlier run is not returned.
    g_quitCode = -1;
    plat::Dialogs().RunModal(kUpdateDialog, plat::kNoWindow, UpdateDialogProc,
                             reinterpret_cast<plat::LParam>(&installer));
    // The Installer belongs to the caller and may go away after this call, so the pointer is
    // dropped.
    g_updating = nullptr;
    plat::ReleaseInstanceLock(lock);
    return g_quitCode < 0 ? 0 : g_quitCode;
}

}  // namespace upd
