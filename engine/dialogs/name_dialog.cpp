/*
 * Lets the player enter one name or a family and given name, and accepts only text that
 * IsValidPlayerName passes. The caller fills the texts and defaults through SetEntry, sets m_count
 * itself and calls Show, which runs Proc modally. Proc copies m_texts into the edits at the start
 * and back only when the decide button finds every entry valid. Show returns 1 however the dialog
 * ended, so the outcome is seen in m_texts alone. PlaceOverParent also serves the font dialog.
 */
#include "engine/dialogs/name_dialog.h"

#include <cstdio>
#include <cstring>

#include "engine/base/text_field.h"
#include "engine/shell/main_window.h"
#include "platform/message_box.h"
#include "platform/messages.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Set only while Show runs the dialog; Proc reaches its data through it and ignores messages when
// it is null.
NameDialog* g_nameDialog = nullptr;

// Entry i uses control 1002 + i, so the edits of a template need consecutive ids.
constexpr int kEditFirst = 1002;
constexpr int kButtonDecide = 1000;
constexpr int kButtonDefault = 1001;
// The edits give at most 63 bytes.
constexpr std::size_t kEditLimit = 64;
// Four characters of two bytes each in CP932.
constexpr std::size_t kNameMaxBytes = 8;

#define NAME_INSTRUCTION "主人公の名前を設定してください。（全角4文字）"

constexpr plat::DialogControl kOneName[] = {
    {-1, plat::ControlKind::Static, 7, 7, 139, 8, NAME_INSTRUCTION},
    {kEditFirst, plat::ControlKind::Edit, 7, 21, 139, 12, nullptr},
    {kButtonDecide, plat::ControlKind::DefaultButton, 7, 41, 67, 18, "決定"},
    {kButtonDefault, plat::ControlKind::Button, 81, 41, 67, 18, "デフォルト"},
};
// Entry 0 is the family name (1002) and entry 1 the given name (1003).
constexpr plat::DialogControl kTwoNames[] = {
    {-1, plat::ControlKind::Static, 7, 7, 139, 8, NAME_INSTRUCTION},
    {-1, plat::ControlKind::Static, 7, 25, 67, 8, "氏"},
    {kEditFirst, plat::ControlKind::Edit, 7, 35, 67, 12, nullptr},
    {-1, plat::ControlKind::Static, 79, 25, 67, 8, "名"},
    {kEditFirst + 1, plat::ControlKind::Edit, 79, 35, 67, 12, nullptr},
    {kButtonDecide, plat::ControlKind::DefaultButton, 7, 53, 67, 18, "決定"},
    {kButtonDefault, plat::ControlKind::Button, 79, 53, 67, 18, "デフォルト"},
};
// Template picks by position, so the two-name dialog has to stay second.
const plat::DialogTemplate kNameTemplates[] = {
    {NAME_DIALOG_ONE, "名前の入力", 155, 66, kOneName},
    {NAME_DIALOG_TWO, "名前の入力", 153, 78, kTwoNames},
};

}  // namespace

bool IsValidPlayerName(const char* text) {
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > kNameMaxBytes) return false;
    for (std::size_t i = 0; i < length;) {
        const int n = CopyFirstChar(text + i, nullptr, 0);
        // A single-byte character ends the check: "Taro" is only 4 bytes long but fails at "T",
        // while "太郎", also 4 bytes, passes as two steps of 2.
        if (n != 2) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

void PlaceOverParent(plat::DialogHandle dialog, plat::WindowHandle parent, int top) {
    plat::DialogHost& host = plat::Dialogs();
    const plat::Rect owner = host.OwnerRect(parent);
    const plat::Rect own = host.DialogRect(dialog);
    const int x = owner.left + (owner.Width() - own.Width()) / 2;
    // Any negative top centres, not just -1. For a parent at top 100, 600 high, and a dialog 200
    // high, y is 100 + 400 / 2 = 300; with top 20 it is 120.
    const int y = top < 0 ? owner.top + (owner.Height() - own.Height()) / 2 : owner.top + top;
    host.MoveDialog(dialog, x, y);
}

// Leaves m_count alone: an entry set here is shown only if the caller's count covers it.
std::uint32_t NameDialog::SetEntry(int index, const char* text, const char* defaultText) {
    if (index < 0 || index >= kNameDialogEntries) return 0;
    std::snprintf(m_texts[index], sizeof m_texts[index], "%s", text ? text : "");
    std::snprintf(m_defaults[index], sizeof m_defaults[index], "%s", defaultText ? defaultText : "");
    return 1;
}

const plat::DialogTemplate& NameDialog::Template(int resource) {
    return kNameTemplates[resource == NAME_DIALOG_TWO ? 1 : 0];
}

std::uint32_t NameDialog::Show(std::uintptr_t, plat::WindowHandle parent, int resource,
                               NameDialog* nameDialog) {
    const plat::DialogTemplate& t = Template(resource);
    // More entries than the dialog has edits would commit names nobody could see.
    const std::int32_t edits = resource == NAME_DIALOG_TWO ? 2 : 1;
    // The cut is written back to the object and stays after the dialog closes. It also keeps the
    // loops in Proc within the edits that exist.
    if (nameDialog->m_count > edits) nameDialog->m_count = edits;
    if (nameDialog->m_count < 0) nameDialog->m_count = 0;
    nameDialog->m_parent = parent;
    g_nameDialog = nameDialog;
    plat::Dialogs().RunModal(t, parent, Proc, 0);
    g_nameDialog = nullptr;
    // The dialog is gone once RunModal returns, so its handle must not be kept.
    nameDialog->m_dialog = plat::kNoDialog;
    return 1;
}

plat::LResult NameDialog::Proc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                               plat::LParam) {
    NameDialog* d = g_nameDialog;
    if (!d) return 0;
    plat::DialogHost& host = plat::Dialogs();
    if (message == plat::WM_INITDIALOG) {
        d->m_dialog = dialog;
        PlaceOverParent(dialog, d->m_parent, -1);
        for (int i = 0; i < d->m_count; ++i) host.SetText(dialog, kEditFirst + i, d->m_texts[i]);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(wParam & 0xFFFF);
    switch (id) {
        case kButtonDefault:
            // Fills the edits only; m_texts changes when the player then decides, and the defaults
            // go through the same check.
            for (int i = 0; i < d->m_count; ++i) host.SetText(dialog, kEditFirst + i, d->m_defaults[i]);
            return 1;
        case kButtonDecide: {
            // Every entry is checked before any is taken, so a bad second name leaves the
            // first as it was too.
            char read[kNameDialogEntries][kEditLimit] = {};
            bool valid = true;
            for (int i = 0; i < d->m_count; ++i) {
                // The 64-byte buffer is far above the 8-byte limit, so text cut to fit is still
                // too long and cannot turn into a valid name.
                CopyCharsBounded(read[i], sizeof read[i], host.GetText(dialog, kEditFirst + i).c_str());
                if (!IsValidPlayerName(read[i])) valid = false;
            }
            if (valid) {
                for (int i = 0; i < d->m_count; ++i)
                    std::snprintf(d->m_texts[i], sizeof d->m_texts[i], "%s", read[i]);
                host.EndDialog(dialog, IDOK);
                return 1;
            }
            EnsureCursorVisible();
            // The dialog stays open behind this with the typed text in place, so the player can
            // correct it.
            plat::MessageBox(d->m_parent,
                             "名前が正しく設定されていません。\n全角４文字以内で設定してください。", "確認",
                             MB_OK);
            return 1;
        }
        // The decide button has its own id, 1000, so IDOK is not the accepting path: both ids
        // close without reading the edits, and m_texts keeps its old names.
        case IDOK:
        case IDCANCEL:
            host.EndDialog(dialog, id);
            return 1;
        default:
            return 0;
    }
}
