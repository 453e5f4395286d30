#pragma once
// The name-entry dialog: one protagonist name (resource 103) or family and given name
// (104). The Engine holds the data; the open dialog finds it through a program-wide
// pointer. Main thread only.
#include <cstdint>

#include "platform/dialog.h"
#include "platform/types.h"

constexpr int NAME_DIALOG_ONE = 103;
constexpr int NAME_DIALOG_TWO = 104;
constexpr int kNameDialogEntries = 10;

class NameDialog {
public:
    virtual ~NameDialog() = default;

    // 1, or 0 for an index outside 0..9. Null texts count as empty.
    std::uint32_t SetEntry(int index, const char* text, const char* defaultText);
    // Runs the dialog modally over the parent; returns 1. The entry count is cut to the
    // edits the resource has.
    static std::uint32_t Show(std::uintptr_t instance, plat::WindowHandle parent, int resource,
                              NameDialog* nameDialog);
    static plat::LResult Proc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                              plat::LParam lParam);
    // The dialog of the resource: one name for any but NAME_DIALOG_TWO.
    static const plat::DialogTemplate& Template(int resource);

    char m_texts[kNameDialogEntries][256] = {};
    char m_defaults[kNameDialogEntries][256] = {};
    plat::DialogHandle m_dialog = plat::kNoDialog;
    plat::WindowHandle m_parent = plat::kNoWindow;
    std::int32_t m_count = 0;
    std::uint32_t m_mode = 0;
};

// A name is at most four double-byte characters and nothing else.
bool IsValidPlayerName(const char* text);

// Centres the dialog horizontally over its parent: vertically too with top -1, else top
// pixels below the parent's top edge.
void PlaceOverParent(plat::DialogHandle dialog, plat::WindowHandle parent, int top);
