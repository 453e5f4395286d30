/*
 * Keeps each dialog as a record of controls and plays both sides of it: the program's setters
 * change the record silently, while the player's actions change it and then call the dialog
 * procedure. Open builds and numbers the record before WM_INITDIALOG goes out, so the procedure
 * can already use its handle. A shown modal dialog then gets one turn, one queued script and, if
 * still open, the cancel path. Ending a dialog only marks its record closed: results and texts
 * stay readable, but Send no longer reaches the procedure.
 */
#include "platform/dialog.h"

#include <cstdio>

#include "platform/messages.h"

// Built into the GTK module too, as its fallback: nothing here may reach the program's
// state.
namespace plat {

DialogHandle MemoryDialogs::Open(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                                 bool modal) {
    auto d = std::make_unique<Dialog>();
    d->templateId = dialog.id;
    d->modal = modal;
    d->procedure = procedure;
    d->caption = dialog.title ? dialog.title : "";
    for (const DialogControl& c : dialog.controls) {
        // Controls with a negative id get no record, so no later call can address them.
        if (c.id < 0) continue;
        // Entries that repeat an id share one record, and the last of them decides its kind and
        // text.
        Control& control = d->controls[c.id];
        control.kind = c.kind;
        control.text = c.text ? c.text : "";
    }
    Rect owned = OwnerRect(owner);
    int w = dialog.width * kDialogUnitPixels, h = dialog.height * kDialogUnitPixels;
    // A dialog of 200 by 100 units is 400 by 200 pixels; centred in a work area of 1920 by 1080 it
    // gets the rectangle 760, 440, 1160, 640. Over a smaller owner the margin is negative and the
    // dialog overhangs on both sides.
    int x = owned.left + (owned.Width() - w) / 2, y = owned.top + (owned.Height() - h) / 2;
    d->rect = Rect{x, y, x + w, y + h};
    // Counting starts at 1, which keeps handles apart from kNoDialog.
    DialogHandle handle = m_next++;
    m_dialogs[handle] = std::move(d);
    m_opened.push_back(handle);
    return handle;
}

LResult MemoryDialogs::RunModal(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                                LParam parameter) {
    DialogHandle handle = Open(dialog, owner, procedure, true);
    // The turn may be replaced while the dialog is up; the one that began ends. A dialog
    // not shown takes nothing from its owner.
    ModalTurn* turn = m_canShow ? m_modalTurn : nullptr;
    if (turn) turn->Begin(owner);
    // The procedure may end the dialog already here. Wait and Close then do nothing, the script is
    // not run, and the result given here is the one returned.
    procedure(handle, WM_INITDIALOG, 0, parameter);
    if (!m_canShow) std::fprintf(stderr, "[dialog] %d not shown (no display): cancelled\n", dialog.id);
    if (m_canShow) Wait(handle);
    if (m_canShow && !m_scripts.empty()) {
        // Moved out and removed before it runs, so a modal dialog opened by the script takes the
        // next one in the queue. A script is used up even when its dialog has closed by now, which
        // keeps scripts in step with the modal dialogs shown.
        Script script = std::move(m_scripts.front());
        m_scripts.erase(m_scripts.begin());
        if (IsOpen(handle)) script(*this, handle);
    }
    // A dialog left open takes its cancel path.
    Close(handle);
    if (turn) turn->End(owner);
    // The closed record is still in the map, so the result can be read after the end.
    return m_dialogs[handle]->result;
}

void MemoryDialogs::Wait(DialogHandle dialog) {
    const Dialog* d = Find(dialog);
    // Only an open modal dialog takes a turn; one that WM_INITDIALOG has ended is passed over.
    if (!d || !d->open || !d->modal || !m_modalTurn) return;
    if (!m_modalTurn->Turn()) Close(dialog);
}

void MemoryDialogs::Close(DialogHandle dialog) {
    // One that ignores cancel is closed anyway.
    if (IsOpen(dialog)) Send(dialog, IDCANCEL, BN_CLICKED);
    // Asked again because the procedure may have ended the dialog on IDCANCEL with a result of its
    // own, which must stand.
    if (IsOpen(dialog)) EndDialog(dialog, IDCANCEL);
}

DialogHandle MemoryDialogs::CreateModeless(const DialogTemplate& dialog, WindowHandle owner,
                                           DialogProcedure procedure, LParam parameter) {
    // Unlike RunModal, this leaves no record and does not call the procedure, as the caller learns
    // of the failure from the handle.
    if (!m_canShow) {
        std::fprintf(stderr, "[dialog] %d not shown (no display)\n", dialog.id);
        return kNoDialog;
    }
    DialogHandle handle = Open(dialog, owner, procedure, false);
    procedure(handle, WM_INITDIALOG, 0, parameter);
    return handle;
}

void MemoryDialogs::EndDialog(DialogHandle dialog, LResult result) {
    auto it = m_dialogs.find(dialog);
    // The first result stands: ending a closed or unknown dialog changes nothing.
    if (it == m_dialogs.end() || !it->second->open) return;
    it->second->open = false;
    it->second->result = result;
}

bool MemoryDialogs::IsOpen(DialogHandle dialog) {
    auto it = m_dialogs.find(dialog);
    return it != m_dialogs.end() && it->second->open;
}

int MemoryDialogs::DialogId(DialogHandle dialog) {
    const Dialog* d = Find(dialog);
    return d ? d->templateId : 0;
}

const MemoryDialogs::Dialog* MemoryDialogs::Find(DialogHandle dialog) const {
    auto it = m_dialogs.find(dialog);
    return it == m_dialogs.end() ? nullptr : it->second.get();
}

DialogHandle MemoryDialogs::Newest(int templateId) const {
    // Searched from the last opened backwards, so with two open dialogs of one template the later
    // one is found.
    for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it) {
        const Dialog* d = Find(*it);
        if (d && d->open && d->templateId == templateId) return *it;
    }
    return kNoDialog;
}

// Finds controls of closed dialogs too. The pointer outlasts a call into the procedure, since
// records are not erased and adding to a std::map does not move the others.
MemoryDialogs::Control* MemoryDialogs::ControlOf(DialogHandle dialog, int id) {
    auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) return nullptr;
    auto c = it->second->controls.find(id);
    return c == it->second->controls.end() ? nullptr : &c->second;
}

void MemoryDialogs::SetCaption(DialogHandle dialog, const char* text) {
    auto it = m_dialogs.find(dialog);
    if (it != m_dialogs.end()) it->second->caption = text ? text : "";
}

void MemoryDialogs::SetText(DialogHandle dialog, int id, const char* text) {
    if (Control* c = ControlOf(dialog, id)) c->text = text ? text : "";
}

std::string MemoryDialogs::GetText(DialogHandle dialog, int id) {
    Control* c = ControlOf(dialog, id);
    return c ? c->text : "";
}

void MemoryDialogs::AddItem(DialogHandle dialog, int id, const char* text) {
    Control* c = ControlOf(dialog, id);
    if (!c) return;
    std::string item = text ? text : "";
    if (c->kind == ControlKind::SortedList) {
        // Goes past equal items, so duplicates keep the order they were added in. The order is
        // that of the bytes, not of a language.
        auto at = c->items.begin();
        while (at != c->items.end() && *at <= item) ++at;
        int index = static_cast<int>(at - c->items.begin());
        // The selection follows its item: with "A" and "C" listed and "C" selected (1), adding "B"
        // at index 1 moves the selection to 2. With none selected, -1 stays below any index.
        if (c->selection >= index) ++c->selection;
        c->items.insert(at, item);
    } else {
        c->items.push_back(item);
    }
}

void MemoryDialogs::ClearItems(DialogHandle dialog, int id) {
    if (Control* c = ControlOf(dialog, id)) {
        c->items.clear();
        c->selection = -1;
    }
}

int MemoryDialogs::ItemCount(DialogHandle dialog, int id) {
    Control* c = ControlOf(dialog, id);
    return c ? static_cast<int>(c->items.size()) : 0;
}

std::string MemoryDialogs::ItemText(DialogHandle dialog, int id, int index) {
    Control* c = ControlOf(dialog, id);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return "";
    return c->items[static_cast<std::size_t>(index)];
}

int MemoryDialogs::Selection(DialogHandle dialog, int id) {
    Control* c = ControlOf(dialog, id);
    return c ? c->selection : -1;
}

void MemoryDialogs::Select(DialogHandle dialog, int id, int index) {
    Control* c = ControlOf(dialog, id);
    if (!c) return;
    // An index outside the list clears the selection.
    c->selection = index >= 0 && index < static_cast<int>(c->items.size()) ? index : -1;
}

void MemoryDialogs::SetChecked(DialogHandle dialog, int id, bool checked) {
    if (Control* c = ControlOf(dialog, id)) c->checked = checked;
}

bool MemoryDialogs::Checked(DialogHandle dialog, int id) {
    Control* c = ControlOf(dialog, id);
    return c && c->checked;
}

void MemoryDialogs::Enable(DialogHandle dialog, int id, bool enabled) {
    if (Control* c = ControlOf(dialog, id)) c->enabled = enabled;
}

bool MemoryDialogs::Enabled(DialogHandle dialog, int id) {
    Control* c = ControlOf(dialog, id);
    return c && c->enabled;
}

void MemoryDialogs::SetProgressRange(DialogHandle dialog, int id, int low, int high) {
    if (Control* c = ControlOf(dialog, id)) {
        c->low = low;
        c->high = high;
    }
}

void MemoryDialogs::SetProgressPosition(DialogHandle dialog, int id, int position) {
    if (Control* c = ControlOf(dialog, id))
        c->position = position < c->low ? c->low : position > c->high ? c->high : position;
}

int MemoryDialogs::ProgressPosition(DialogHandle dialog, int id) {
    Control* c = ControlOf(dialog, id);
    return c ? c->position : 0;
}

Rect MemoryDialogs::DialogRect(DialogHandle dialog) {
    auto it = m_dialogs.find(dialog);
    return it == m_dialogs.end() ? Rect{} : it->second->rect;
}

void MemoryDialogs::MoveDialog(DialogHandle dialog, int x, int y) {
    auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) return;
    Rect& r = it->second->rect;
    // The new rectangle is complete before it is assigned, so width and height still come from the
    // old place.
    r = Rect{x, y, x + r.Width(), y + r.Height()};
}

Rect MemoryDialogs::OwnerRect(WindowHandle owner) {
    auto it = m_owners.find(owner);
    return it == m_owners.end() ? m_workArea : it->second;
}

void MemoryDialogs::Send(DialogHandle dialog, int id, std::uint16_t notification) {
    auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end() || !it->second->open) return;
    it->second->procedure(dialog, WM_COMMAND, MakeCommand(id, notification), 0);
}

ControlStyle MemoryDialogs::StyleOf(DialogHandle dialog, int id) {
    ControlStyle style;
    auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end() || !it->second->open || !it->second->controls.count(id)) return style;
    // The procedure writes straight into the local style through lParam. If it then answers 0,
    // whatever it wrote is thrown away.
    if (!it->second->procedure(dialog, WM_CTLCOLORSTATIC, static_cast<WParam>(id),
                               reinterpret_cast<LParam>(&style)))
        style = ControlStyle{};
    return style;
}

void MemoryDialogs::Type(DialogHandle dialog, int id, const char* text) {
    Control* c = ControlOf(dialog, id);
    // Only an editable field takes typing; ReadOnlyEdit is refused although SetText can change it.
    if (!c || !c->enabled || c->kind != ControlKind::Edit) return;
    c->text = text ? text : "";
    Send(dialog, id, EN_CHANGE);
}

void MemoryDialogs::SelectItem(DialogHandle dialog, int id, int index) {
    Control* c = ControlOf(dialog, id);
    if (!c || !c->enabled || index < 0 || index >= static_cast<int>(c->items.size())) return;
    // Set before the notification, so a procedure that asks for Selection sees the new item.
    // Choosing the item already selected notifies as well.
    c->selection = index;
    Send(dialog, id, c->kind == ControlKind::Combo ? CBN_SELCHANGE : LBN_SELCHANGE);
}

void MemoryDialogs::Press(DialogHandle dialog, int id) {
    Control* c = ControlOf(dialog, id);
    // Cancel (Esc, the close box) needs no control of its own.
    if (!c && id == IDCANCEL) {
        Send(dialog, id, BN_CLICKED);
        return;
    }
    if (!c || !c->enabled) return;
    // Toggled before the notification, so the procedure reads the new state through Checked.
    if (c->kind == ControlKind::Check) c->checked = !c->checked;
    Send(dialog, id, BN_CLICKED);
}

}  // namespace plat
