#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/gtk/gtk_module.h"
#include "platform/gtk/gtk_sys.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace plat {
namespace {

class RealDialogs;

// The user data given to GTK signals. It holds the handle and id, not pointers to the dialog or
// control, so a late signal looks them up again and finds a closed dialog instead of a dangling
// pointer.
struct Binding {
    RealDialogs* host;
    DialogHandle dialog;
    int id;
};

// A control in the dialog's client area: the widget put there (a list's scroller) and,
// for a static, the text it was given, UTF-8, before its lines were broken to fit.
struct Placed {
    ControlKind kind;
    GtkWidget* widget;
    std::string text;
};

struct RealControl {
    ControlKind kind = ControlKind::Static;
    GtkWidget* widget = nullptr;  // the tree view of a list, not its scroller
    std::size_t placed = 0;       // its entry in the dialog's placed controls
    // Kept in CP932, in the same order as the rows of the widget, so an index means the same item
    // in both. AddItem and ClearItems change the two together.
    std::vector<std::string> items;
    int low = 0, high = 100, position = 0;
};

struct RealDialog {
    int templateId = 0;
    bool modal = false;
    bool open = true;
    bool shown = false;
    LResult result = 0;
    DialogProcedure procedure = nullptr;
    GtkWidget* window = nullptr;
    std::vector<std::pair<ControlKind, GtkWidget*>> inputs;  // the controls that take input, in order
    GtkWidget* client = nullptr;                             // the fixed container that holds the controls
    std::vector<Placed> placed;                              // in the template's order
    int width = 0, height = 0;                               // the template's, dialog units
    std::vector<DialogControl> layout;                       // the template's places
    WindowHandle owner = kNoWindow;
    Rect rect;
    std::map<int, RealControl> controls;
    // Each Binding is allocated on its own because GTK keeps its address; growing the vector moves
    // the unique_ptrs but not the Bindings.
    std::vector<std::unique_ptr<Binding>> bindings;
};

// Filled in by belmoran_gtk_open and null until then. OwnerRect and ReturnFocus call it without a
// null test, though only for an owner other than kNoWindow.
SDL_Window* (*g_windowOf)(WindowHandle) = nullptr;

// The text on lines that fit the width, in the label's font. A label that wraps by itself
// asks its container for the width of its whole text on one line, and a dialog would
// take that width.
std::string BreakLines(GtkWidget* label, const std::string& text, int width) {
    PangoLayout* layout = gtk_widget_create_pango_layout(label, text.c_str());
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    std::string out;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(l->data);
        if (l != pango_layout_get_lines_readonly(layout)) out += '\n';
        out.append(text, static_cast<std::size_t>(line->start_index), static_cast<std::size_t>(line->length));
    }
    g_object_unref(layout);
    return out;
}

// A control's place while the dialog is laid out, in pixels.
struct Box {
    ControlKind kind;
    GtkWidget* widget;
    const std::string* text;
    double x, y, w, h;
    int textW = 0, textH = 0;  // statics: the text's size on its own lines
    double room = 0;           // statics: the width the text may take
    double Right() const { return x + w; }
    double Bottom() const { return y + h; }
    bool Contains(const Box& o) const {
        return x <= o.x && Right() >= o.Right() && y <= o.y && Bottom() >= o.Bottom();
    }
};

// Space kept between a text that grows and the control it grows towards.
constexpr double kGrowGap = 2 * kDialogUnitPixels;
// A dialog is widened for its texts by at most half again; longer lines wrap.
constexpr double kMostWidening = 1.5;

// The template's places are made for another font than the one GTK draws with: each
// static text is measured in GTK's font and given the room its lines need. It first takes
// what is free beside it in the dialog; what that leaves short widens the whole dialog, all
// places alike, so what lines up in the template still does. A text that still cannot
// have its lines wraps, and what lies below it moves down. Out: the client area's size.
void Place(int dialogWidth, int dialogHeight, const std::vector<DialogControl>& controls,
           const std::vector<Placed>& placed, int workWidth, int* outWidth, int* outHeight) {
    const double unit = kDialogUnitPixels;
    std::vector<Box> boxes;
    double margin = -1, top = -1;
    for (std::size_t i = 0; i < placed.size() && i < controls.size(); ++i) {
        const DialogControl& c = controls[i];
        // A drop-down list's height in the template includes its open list.
        const int height = c.kind == ControlKind::Combo ? 14 : c.height;
        boxes.push_back(Box{c.kind, placed[i].widget, &placed[i].text, c.x * unit, c.y * unit, c.width * unit,
                            height * unit});
        if (margin < 0 || c.x * unit < margin) margin = c.x * unit;
        if (top < 0 || c.y * unit < top) top = c.y * unit;
    }
    if (margin < 0) margin = 0;
    if (top < 0) top = 0;
    double width = dialogWidth * unit, height = dialogHeight * unit;

    for (Box& b : boxes) {
        if (b.kind != ControlKind::Static) continue;
        gtk_widget_set_size_request(b.widget, -1, -1);
        gtk_label_set_text(GTK_LABEL(b.widget), b.text->c_str());
        gtk_widget_get_preferred_width(b.widget, nullptr, &b.textW);
        gtk_widget_get_preferred_height(b.widget, nullptr, &b.textH);
        // Free to the right: up to the dialog's margin, the next control on its lines, the
        // inside of its group.
        double right = width - margin;
        for (const Box& o : boxes) {
            if (&o == &b) continue;
            if (o.kind == ControlKind::Group && o.Contains(b))
                right = std::min(right, o.Right() - (b.x - o.x));
            else if (o.x >= b.Right() && o.y < b.Bottom() && o.Bottom() > b.y)
                right = std::min(right, o.x - kGrowGap);
        }
        b.room = std::max(right, b.Right()) - b.x;
    }

    double widen = 1;
    for (const Box& b : boxes)
        if (b.kind == ControlKind::Static && b.textW > b.room && b.room > 0)
            widen = std::max(widen, (b.textW + 1) / b.room);
    widen = std::min(widen, std::max(1.0, std::min(kMostWidening, workWidth / width)));
    width *= widen;
    for (Box& b : boxes) {
        b.x *= widen;
        b.w *= widen;
        if (b.kind != ControlKind::Static) continue;
        b.room *= widen;
        b.w = std::min(std::max(b.w, static_cast<double>(b.textW)), b.room);
        if (b.textW > b.room) {
            // Its lines wrap at the room it has.
            gtk_label_set_text(GTK_LABEL(b.widget),
                               BreakLines(b.widget, *b.text, static_cast<int>(b.w)).c_str());
            gtk_widget_get_preferred_width(b.widget, nullptr, &b.textW);
            gtk_widget_get_preferred_height(b.widget, nullptr, &b.textH);
        }
    }

    // Downwards, a text first takes what is free below it, then pushes the rest down.
    std::vector<Box*> texts;
    for (Box& b : boxes)
        if (b.kind == ControlKind::Static) texts.push_back(&b);
    std::stable_sort(texts.begin(), texts.end(), [](const Box* a, const Box* b) { return a->y < b->y; });
    for (Box* t : texts) {
        if (t->textH <= t->h) continue;
        double bottom = height - top;
        for (const Box& o : boxes) {
            if (&o == t) continue;
            if (o.kind == ControlKind::Group && o.Contains(*t))
                bottom = std::min(bottom, o.Bottom() - kGrowGap);
            else if (o.y >= t->Bottom() && o.x < t->Right() && o.Right() > t->x)
                bottom = std::min(bottom, o.y - kGrowGap);
        }
        bottom = std::max(bottom, t->Bottom());
        const double push = t->y + t->textH - bottom;
        if (push > 0) {
            const double below = t->Bottom();
            for (Box& o : boxes) {
                if (&o == t) continue;
                if (o.y >= below)
                    o.y += push;
                else if (o.kind == ControlKind::Group && o.Contains(*t))
                    o.h += push;
            }
            height += push;
        }
        t->h = t->textH;
    }

    for (const Box& b : boxes) {
        const int x = static_cast<int>(std::lround(b.x)), y = static_cast<int>(std::lround(b.y));
        int w = static_cast<int>(std::lround(b.Right())) - x,
            h = static_cast<int>(std::lround(b.Bottom())) - y;
        if (b.kind == ControlKind::Static) {
            w = std::max(w, std::min(b.textW, static_cast<int>(b.room)));
            h = std::max(h, b.textH);
        }
        gtk_widget_set_size_request(b.widget, w, h);
        gtk_fixed_move(GTK_FIXED(gtk_widget_get_parent(b.widget)), b.widget, x, y);
    }
    *outWidth = static_cast<int>(std::lround(width));
    *outHeight = static_cast<int>(std::lround(height));
}

class RealDialogs : public GtkDialogHost {
public:
    // gtk_init_check reports failure where gtk_init would end the process, so a machine without a
    // display still gets the fallback. The outcome is remembered and GTK isn't tried again.
    bool CanShow() override {
        if (m_state == 0) {
            m_state = gtk_init_check(nullptr, nullptr) ? 1 : 2;
            m_fallback.SetCanShow(false);
        }
        return m_state == 1;
    }

    LResult RunModal(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                     LParam parameter) override {
        if (!CanShow()) return m_fallback.RunModal(dialog, owner, procedure, parameter);
        DialogHandle handle = Build(dialog, owner, procedure, true);
        RealDialog* d = m_dialogs[handle].get();
        // The turn may be replaced while the dialog is up; the one that began ends.
        ModalTurn* turn = m_modalTurn;
        if (turn) turn->Begin(owner);
        procedure(handle, WM_INITDIALOG, 0, parameter);
        ApplyStyles(handle, d);
        if (d->open) Show(d);
        while (d->open) {
            if (!turn) {
                gtk_main_iteration_do(TRUE);
                continue;
            }
            while (d->open && gtk_events_pending()) gtk_main_iteration_do(FALSE);
            if (!d->open) break;
            if (!turn->Turn()) {
                // The program is ending: the answer is the one Esc gives.
                Command(handle, IDCANCEL, BN_CLICKED);
                EndDialog(handle, IDCANCEL);
                break;
            }
            g_usleep(5000);
        }
        if (turn) turn->End(owner);
        return d->result;
    }

    DialogHandle CreateModeless(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                                LParam parameter) override {
        if (!CanShow()) return m_fallback.CreateModeless(dialog, owner, procedure, parameter);
        DialogHandle handle = Build(dialog, owner, procedure, false);
        RealDialog* d = m_dialogs[handle].get();
        procedure(handle, WM_INITDIALOG, 0, parameter);
        ApplyStyles(handle, d);
        if (d->open) Show(d);
        return handle;
    }

    // Handles what is already queued and doesn't wait, so it can be called from a running main
    // loop.
    void Pump() override {
        if (m_state != 1) return;
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    }

    void SetModalTurn(ModalTurn* turn) override {
        m_modalTurn = turn;
        m_fallback.SetModalTurn(turn);
    }

    void EndDialog(DialogHandle dialog, LResult result) override {
        if (m_state != 1) return m_fallback.EndDialog(dialog, result);
        RealDialog* d = Get(dialog);
        if (!d || !d->open) return;
        d->open = false;
        d->result = result;
        GtkWidget* window = d->window;
        d->window = nullptr;
        d->controls.clear();
        d->placed.clear();
        d->client = nullptr;
        // The record stays: a signal of this dialog may still be on the stack.
        if (window) gtk_widget_destroy(window);
        ReturnFocus(d->owner);
    }

    bool IsOpen(DialogHandle dialog) override {
        if (m_state != 1) return m_fallback.IsOpen(dialog);
        RealDialog* d = Get(dialog);
        return d && d->open;
    }

    int DialogId(DialogHandle dialog) override {
        if (m_state != 1) return m_fallback.DialogId(dialog);
        RealDialog* d = Get(dialog);
        return d ? d->templateId : 0;
    }

    void SetCaption(DialogHandle dialog, const char* text) override {
        if (m_state != 1) return m_fallback.SetCaption(dialog, text);
        RealDialog* d = Get(dialog);
        if (d && d->window)
            gtk_window_set_title(GTK_WINDOW(d->window), Cp932ToUtf8(text ? text : "").c_str());
    }

    void SetText(DialogHandle dialog, int id, const char* text) override {
        if (m_state != 1) return m_fallback.SetText(dialog, id, text);
        RealControl* c = ControlOf(dialog, id);
        if (!c) return;
        std::string utf8 = Cp932ToUtf8(text ? text : "");
        Quiet quiet(this);
        switch (c->kind) {
            case ControlKind::Static: {
                // A text given before the dialog shows gets its room; one that changes
                // while it is up does not move the dialog under the player's eyes: it
                // breaks into lines at the width it has.
                RealDialog* d = Get(dialog);
                d->placed[c->placed].text = utf8;
                int width = -1;
                gtk_widget_get_size_request(c->widget, &width, nullptr);
                if (!d->shown)
                    LayOut(d, d->rect.left + d->rect.Width() / 2, d->rect.top + d->rect.Height() / 2);
                else
                    gtk_label_set_text(GTK_LABEL(c->widget),
                                       width > 0 ? BreakLines(c->widget, utf8, width).c_str() : utf8.c_str());
                break;
            }
            case ControlKind::Group:
                gtk_frame_set_label(GTK_FRAME(c->widget), utf8.c_str());
                break;
            case ControlKind::Edit:
            case ControlKind::ReadOnlyEdit:
                gtk_entry_set_text(GTK_ENTRY(c->widget), utf8.c_str());
                break;
            case ControlKind::Check:
            case ControlKind::Button:
            case ControlKind::DefaultButton:
                gtk_button_set_label(GTK_BUTTON(c->widget), utf8.c_str());
                break;
            default:
                break;
        }
    }

    std::string GetText(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.GetText(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        if (!c) return "";
        const char* utf8 = nullptr;
        switch (c->kind) {
            case ControlKind::Static:
                utf8 = Get(dialog)->placed[c->placed].text.c_str();
                break;
            case ControlKind::Group:
                utf8 = gtk_frame_get_label(GTK_FRAME(c->widget));
                break;
            case ControlKind::Edit:
            case ControlKind::ReadOnlyEdit:
                utf8 = gtk_entry_get_text(GTK_ENTRY(c->widget));
                break;
            case ControlKind::Check:
            case ControlKind::Button:
            case ControlKind::DefaultButton:
                utf8 = gtk_button_get_label(GTK_BUTTON(c->widget));
                break;
            default:
                break;
        }
        return Utf8ToCp932(utf8 ? utf8 : "");
    }

    // Adds to the end, or in order for a SortedList. The same position is used for the stored item
    // and the widget row, which keeps their indexes equal.
    void AddItem(DialogHandle dialog, int id, const char* text) override {
        if (m_state != 1) return m_fallback.AddItem(dialog, id, text);
        RealControl* c = ControlOf(dialog, id);
        if (!c || !IsListLike(c->kind)) return;
        std::string item = text ? text : "";
        std::size_t at = c->items.size();
        // The scan passes equal items, so a duplicate lands after its twin. With "a" and "c"
        // stored, "b" stops at index 1, before "c"; another "a" also gets index 1. The comparison
        // is by CP932 bytes, not by language rules.
        if (c->kind == ControlKind::SortedList) {
            at = 0;
            while (at < c->items.size() && c->items[at] <= item) ++at;
        }
        c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        std::string utf8 = Cp932ToUtf8(item);
        Quiet quiet(this);
        if (c->kind == ControlKind::Combo) {
            gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(c->widget), static_cast<int>(at), utf8.c_str());
        } else {
            GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(c->widget)));
            GtkTreeIter iter;
            gtk_list_store_insert(store, &iter, static_cast<int>(at));
            gtk_list_store_set(store, &iter, 0, utf8.c_str(), -1);
        }
    }

    void ClearItems(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.ClearItems(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        if (!c || !IsListLike(c->kind)) return;
        c->items.clear();
        // Emptying a list or combo that has a selection changes that selection, which would
        // otherwise be reported as a choice by the user.
        Quiet quiet(this);
        if (c->kind == ControlKind::Combo)
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c->widget));
        else
            gtk_list_store_clear(GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(c->widget))));
    }

    int ItemCount(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.ItemCount(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        return c ? static_cast<int>(c->items.size()) : 0;
    }

    // Returns the stored CP932 bytes, not the widget's text, so the item comes back exactly as it
    // was added. An index out of range gives an empty string.
    std::string ItemText(DialogHandle dialog, int id, int index) override {
        if (m_state != 1) return m_fallback.ItemText(dialog, id, index);
        RealControl* c = ControlOf(dialog, id);
        if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return "";
        return c->items[static_cast<std::size_t>(index)];
    }

    // Returns -1 when nothing is selected or the id isn't a list or combo.
    int Selection(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.Selection(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        if (!c || !IsListLike(c->kind)) return -1;
        if (c->kind == ControlKind::Combo) return gtk_combo_box_get_active(GTK_COMBO_BOX(c->widget));
        GtkTreeModel* model = nullptr;
        GtkTreeIter iter;
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(c->widget));
        if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return -1;
        // The path is a new object that must be freed here. The store is flat, so the first number
        // of the path is the row index.
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        int index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        return index;
    }

    // Selects without notifying the procedure. An index past the end becomes -1, which clears the
    // selection: with three items, index 3 leaves none selected.
    void Select(DialogHandle dialog, int id, int index) override {
        if (m_state != 1) return m_fallback.Select(dialog, id, index);
        RealControl* c = ControlOf(dialog, id);
        if (!c || !IsListLike(c->kind)) return;
        if (index >= static_cast<int>(c->items.size())) index = -1;
        Quiet quiet(this);
        if (c->kind == ControlKind::Combo) {
            gtk_combo_box_set_active(GTK_COMBO_BOX(c->widget), index);
            return;
        }
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(c->widget));
        if (index < 0) {
            gtk_tree_selection_unselect_all(selection);
            return;
        }
        // The -1 ends the argument list; it is not part of the path.
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_path_free(path);
    }

    void SetChecked(DialogHandle dialog, int id, bool checked) override {
        if (m_state != 1) return m_fallback.SetChecked(dialog, id, checked);
        RealControl* c = ControlOf(dialog, id);
        if (!c || c->kind != ControlKind::Check) return;
        // Changing the toggle makes GTK emit "clicked", the signal OnClicked listens to, so the
        // guard prevents a BN_CLICKED the user didn't cause.
        Quiet quiet(this);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c->widget), checked);
    }

    bool Checked(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.Checked(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        return c && c->kind == ControlKind::Check &&
               gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget));
    }

    void Enable(DialogHandle dialog, int id, bool enabled) override {
        if (m_state != 1) return m_fallback.Enable(dialog, id, enabled);
        if (RealControl* c = ControlOf(dialog, id)) gtk_widget_set_sensitive(c->widget, enabled);
    }

    bool Enabled(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.Enabled(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        return c && gtk_widget_get_sensitive(c->widget);
    }

    void SetProgressRange(DialogHandle dialog, int id, int low, int high) override {
        if (m_state != 1) return m_fallback.SetProgressRange(dialog, id, low, high);
        RealControl* c = ControlOf(dialog, id);
        if (!c || c->kind != ControlKind::Progress) return;
        c->low = low;
        c->high = high;
        ShowProgress(c);
    }

    void SetProgressPosition(DialogHandle dialog, int id, int position) override {
        if (m_state != 1) return m_fallback.SetProgressPosition(dialog, id, position);
        RealControl* c = ControlOf(dialog, id);
        if (!c || c->kind != ControlKind::Progress) return;
        // The position is held within the current range: for 0 to 100, a request for 150 is stored
        // as 100 and -5 as 0.
        c->position = position < c->low ? c->low : position > c->high ? c->high : position;
        ShowProgress(c);
    }

    int ProgressPosition(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.ProgressPosition(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        return c ? c->position : 0;
    }

    // Returns the rectangle worked out by Build or set by MoveDialog. It is still available after
    // the dialog closes; an unknown handle gives an empty default Rect.
    Rect DialogRect(DialogHandle dialog) override {
        if (m_state != 1) return m_fallback.DialogRect(dialog);
        RealDialog* d = Get(dialog);
        return d ? d->rect : Rect{};
    }

    // Keeps the size and shifts both corners: a 200 by 100 dialog moved to 30, 40 gets the
    // rectangle 30, 40, 230, 140.
    void MoveDialog(DialogHandle dialog, int x, int y) override {
        if (m_state != 1) return m_fallback.MoveDialog(dialog, x, y);
        RealDialog* d = Get(dialog);
        if (!d || !d->window) return;
        d->rect = Rect{x, y, x + d->rect.Width(), y + d->rect.Height()};
        gtk_window_move(GTK_WINDOW(d->window), x, y);
    }

    Rect OwnerRect(WindowHandle owner) override {
        if (SDL_Window* sdl = owner != kNoWindow ? g_windowOf(owner) : nullptr) {
            int x = 0, y = 0, w = 0, h = 0;
            SDL_GetWindowSize(sdl, &w, &h);
            // The server's answer: SDL learns where a window manager put the window only
            // from events it may not have read yet.
            GdkWindow* native = CanShow() ? NativeOf(sdl) : nullptr;
            if (native)
                gdk_window_get_origin(native, &x, &y);
            else
                SDL_GetWindowPosition(sdl, &x, &y);
            return Rect{x, y, x + w, y + h};
        }
        return WorkArea();
    }

    Rect WorkArea() override {
        if (!CanShow()) return m_fallback.WorkArea();
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
        // A display need not name a primary monitor, Wayland being the usual case, so the first
        // one stands in. If there is none at all, the fallback supplies the area.
        if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
        if (!monitor) return m_fallback.WorkArea();
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        return Rect{area.x, area.y, area.x + area.width, area.y + area.height};
    }

    // Presses a button from code. Unlike the setters it takes no Quiet, so the procedure receives
    // BN_CLICKED just as for a real click.
    void Click(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.Press(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        if (c && (c->kind == ControlKind::Button || c->kind == ControlKind::DefaultButton ||
                  c->kind == ControlKind::Check))
            gtk_button_clicked(GTK_BUTTON(c->widget));
    }

    void SetShownHook(std::function<void(DialogHandle)> hook) override { m_shownHook = std::move(hook); }

    bool IsMapped(DialogHandle dialog) override {
        RealDialog* d = m_state == 1 ? Get(dialog) : nullptr;
        return d && d->window && gtk_widget_get_mapped(d->window);
    }

    bool HasKeyboard(DialogHandle dialog) override {
        RealDialog* d = m_state == 1 ? Get(dialog) : nullptr;
        return d && d->window && gtk_window_has_toplevel_focus(GTK_WINDOW(d->window));
    }

    DialogLayout Layout(DialogHandle dialog) override {
        DialogLayout out;
        RealDialog* d = m_state == 1 ? Get(dialog) : nullptr;
        if (!d || !d->window || !gtk_widget_get_mapped(d->window)) return out;
        // Controls of a fixed container are placed in the window's coordinates.
        GtkAllocation client;
        gtk_widget_get_allocation(d->client, &client);
        const auto inClient = [&](int x, int y, int w, int h) {
            return Rect{x - client.x, y - client.y, x - client.x + w, y - client.y + h};
        };
        out.client = inClient(client.x, client.y, client.width, client.height);
        for (const Placed& p : d->placed) {
            PlacedControl c;
            c.kind = p.kind;
            GtkAllocation a;
            gtk_widget_get_allocation(p.widget, &a);
            c.rect = inClient(a.x, a.y, a.width, a.height);
            if (p.kind == ControlKind::Static) {
                PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(p.widget));
                PangoRectangle logical;
                pango_layout_get_pixel_extents(layout, nullptr, &logical);
                int x = 0, y = 0;
                gtk_label_get_layout_offsets(GTK_LABEL(p.widget), &x, &y);
                c.lines = pango_layout_get_line_count(layout);
                c.text = inClient(x + logical.x, y + logical.y, logical.width, logical.height);
            }
            out.controls.push_back(c);
        }
        return out;
    }

    void Command(DialogHandle dialog, int id, std::uint16_t notification) {
        if (m_quiet) return;
        RealDialog* d = Get(dialog);
        if (!d || !d->open) return;
        d->procedure(dialog, WM_COMMAND, MakeCommand(id, notification), 0);
        // What the command did to the game's window (a new size, a restore) may have
        // raised it; the dialog in use stays on top.
        if (d->open && d->window && gtk_widget_get_realized(d->window))
            gdk_window_raise(gtk_widget_get_window(d->window));
    }

    void Mapped(DialogHandle dialog) {
        RealDialog* d = Get(dialog);
        if (!d || d->shown || !d->window) return;
        d->shown = true;
        // Only a window on screen can take the keyboard. The game's window may have taken
        // it since the player's last key (when a dialog before this one closed), so the
        // request is for now, not for that key's time, which the server would refuse.
        gtk_window_present(GTK_WINDOW(d->window));
        gdk_window_focus(gtk_widget_get_window(d->window), GDK_CURRENT_TIME);
        if (m_shownHook) m_shownHook(dialog);
    }

private:
    // Silences Command for the lifetime of the object. It counts instead of setting a flag, so
    // nested guards work: the inner one going away leaves the outer one in force. The count
    // belongs to the host and so covers all its dialogs.
    struct Quiet {
        explicit Quiet(RealDialogs* h) : host(h) { ++host->m_quiet; }
        ~Quiet() { --host->m_quiet; }
        RealDialogs* host;
    };

    static bool IsListLike(ControlKind kind) {
        return kind == ControlKind::List || kind == ControlKind::SortedList || kind == ControlKind::Combo;
    }

    RealDialog* Get(DialogHandle dialog) {
        auto it = m_dialogs.find(dialog);
        return it == m_dialogs.end() ? nullptr : it->second.get();
    }

    // Finds a control of an open dialog, or null. The pointer is valid only until the dialog
    // closes, because EndDialog clears the map that holds the control.
    RealControl* ControlOf(DialogHandle dialog, int id) {
        RealDialog* d = Get(dialog);
        if (!d || !d->open) return nullptr;
        auto it = d->controls.find(id);
        return it == d->controls.end() ? nullptr : &it->second;
    }

    // Turns the position into GTK's fraction: range 10 to 50 with position 20 gives 10 / 40 =
    // 0.25. The span is a double so the division keeps its fraction, and an empty or reversed
    // range shows 0 instead of dividing by it.
    static void ShowProgress(RealControl* c) {
        double span = c->high - c->low;
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(c->widget),
                                      span > 0 ? (c->position - c->low) / span : 0.0);
    }

    Binding* Bind(RealDialog* d, DialogHandle handle, int id) {
        d->bindings.push_back(std::make_unique<Binding>(Binding{this, handle, id}));
        return d->bindings.back().get();
    }

    static void OnClicked(GtkWidget*, gpointer data) {
        auto* b = static_cast<Binding*>(data);
        b->host->Command(b->dialog, b->id, BN_CLICKED);
    }
    static void OnSelectionChanged(GtkTreeSelection*, gpointer data) {
        auto* b = static_cast<Binding*>(data);
        b->host->Command(b->dialog, b->id, LBN_SELCHANGE);
    }
    static void OnComboChanged(GtkComboBox*, gpointer data) {
        auto* b = static_cast<Binding*>(data);
        b->host->Command(b->dialog, b->id, CBN_SELCHANGE);
    }
    static void OnEntryChanged(GtkEditable*, gpointer data) {
        auto* b = static_cast<Binding*>(data);
        b->host->Command(b->dialog, b->id, EN_CHANGE);
    }
    // The close box and Esc are the cancel button, as in every dialog of the program.
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* b = static_cast<Binding*>(data);
        b->host->Command(b->dialog, IDCANCEL, BN_CLICKED);
        return TRUE;
    }
    static gboolean OnKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
        if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
            event->keyval == GDK_KEY_ISO_Enter) {
            // A list, a drop-down list or a check box with the keyboard leaves Return to
            // the dialog's default button; GTK's own would swallow it or toggle. An edit
            // passes it on itself, a push button is pressed by it.
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
            const bool toDefault = focus && (GTK_IS_TREE_VIEW(focus) || GTK_IS_CHECK_BUTTON(focus) ||
                                             gtk_widget_get_ancestor(focus, GTK_TYPE_COMBO_BOX));
            // Not through the window's default: a drop-down list's own button would take it.
            GtkWidget* button = gtk_window_get_default_widget(GTK_WINDOW(window));
            if (!toDefault || !button) return FALSE;
            if (gtk_widget_is_sensitive(button)) gtk_widget_activate(button);
            return TRUE;
        }
        if (event->keyval != GDK_KEY_Escape) return FALSE;
        auto* b = static_cast<Binding*>(data);
        b->host->Command(b->dialog, IDCANCEL, BN_CLICKED);
        return TRUE;
    }
    static gboolean OnMap(GtkWidget*, GdkEvent*, gpointer data) {
        g_idle_add(
            [](gpointer p) -> gboolean {
                auto* b = static_cast<Binding*>(p);
                b->host->Mapped(b->dialog);
                return G_SOURCE_REMOVE;
            },
            data);
        return FALSE;
    }

    // Without a window manager nobody hands the keyboard back to the game's window when
    // the last dialog goes, and keys would reach no window at all.
    void ReturnFocus(WindowHandle owner) {
        if (owner == kNoWindow) return;
        // Focus goes back only when no dialog is open. EndDialog has already marked its own dialog
        // closed, so that one doesn't hold this up.
        for (const auto& [handle, other] : m_dialogs)
            if (other->open) return;
        if (SDL_Window* sdl = g_windowOf(owner)) {
            SDL_RaiseWindow(sdl);
            SDL_SetWindowInputFocus(sdl);
        }
    }

    DialogHandle Build(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                       bool modal) {
        auto d = std::make_unique<RealDialog>();
        d->owner = owner;
        DialogHandle handle = m_next++;
        d->templateId = dialog.id;
        d->modal = modal;
        d->procedure = procedure;
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        d->window = window;
        gtk_window_set_title(GTK_WINDOW(window), Cp932ToUtf8(dialog.title ? dialog.title : "").c_str());
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
        gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
        gtk_window_set_modal(GTK_WINDOW(window), modal);
        // Places are those of the client area, as the owner's are: a window manager's
        // frame goes around it, so a centred dialog stays centred.
        gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_STATIC);
        GtkWidget* fixed = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(window), fixed);
        Binding* self = Bind(d.get(), handle, IDCANCEL);
        g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), self);
        g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), self);
        g_signal_connect(window, "map-event", G_CALLBACK(OnMap), self);

        for (const DialogControl& c : dialog.controls) {
            std::string text = Cp932ToUtf8(c.text ? c.text : "");
            GtkWidget* widget = nullptr;
            GtkWidget* placed = nullptr;
            Binding* b = Bind(d.get(), handle, c.id);
            switch (c.kind) {
                case ControlKind::Static:
                    widget = gtk_label_new(text.c_str());
                    gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
                    gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
                    break;
                case ControlKind::Group:
                    widget = gtk_frame_new(text.c_str());
                    break;
                case ControlKind::Edit:
                case ControlKind::ReadOnlyEdit:
                    widget = gtk_entry_new();
                    // As wide as its place, not GTK's wider least width: side by side
                    // edits would cover each other.
                    gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
                    gtk_entry_set_text(GTK_ENTRY(widget), text.c_str());
                    gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
                    gtk_editable_set_editable(GTK_EDITABLE(widget), c.kind == ControlKind::Edit);
                    g_signal_connect(widget, "changed", G_CALLBACK(OnEntryChanged), b);
                    break;
                case ControlKind::List:
                case ControlKind::SortedList: {
                    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
                    widget = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
                    g_object_unref(store);
                    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(widget), FALSE);
                    gtk_tree_view_insert_column_with_attributes(
                        GTK_TREE_VIEW(widget), -1, "", gtk_cell_renderer_text_new(), "text", 0, nullptr);
                    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget)), "changed",
                                     G_CALLBACK(OnSelectionChanged), b);
                    placed = gtk_scrolled_window_new(nullptr, nullptr);
                    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(placed), GTK_SHADOW_IN);
                    gtk_container_add(GTK_CONTAINER(placed), widget);
                    break;
                }
                case ControlKind::Combo:
                    widget = gtk_combo_box_text_new();
                    g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), b);
                    break;
                case ControlKind::Check:
                    widget = gtk_check_button_new_with_label(text.c_str());
                    g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), b);
                    break;
                case ControlKind::Button:
                case ControlKind::DefaultButton:
                    widget = gtk_button_new_with_label(text.c_str());
                    g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), b);
                    break;
                case ControlKind::Progress:
                    widget = gtk_progress_bar_new();
                    break;
            }
            if (!placed) placed = widget;
            gtk_fixed_put(GTK_FIXED(fixed), placed, 0, 0);
            d->placed.push_back(Placed{c.kind, placed, c.kind == ControlKind::Static ? text : std::string()});
            if (c.kind != ControlKind::Static && c.kind != ControlKind::Group &&
                c.kind != ControlKind::Progress)
                d->inputs.emplace_back(c.kind, widget);
            if (c.kind == ControlKind::DefaultButton) {
                gtk_widget_set_can_default(widget, TRUE);
                gtk_window_set_default(GTK_WINDOW(window), widget);
            }
            if (c.id >= 0) {
                RealControl& control = d->controls[c.id];
                control.kind = c.kind;
                control.widget = widget;
                control.placed = d->placed.size() - 1;
            }
        }
        gtk_widget_show_all(fixed);
        d->client = fixed;
        d->width = dialog.width;
        d->height = dialog.height;
        d->layout.assign(dialog.controls.begin(), dialog.controls.end());
        const Rect owned = OwnerRect(owner);
        LayOut(d.get(), owned.left + owned.Width() / 2, owned.top + owned.Height() / 2);
        m_dialogs[handle] = std::move(d);
        return handle;
    }

    // Places the controls for their texts and sizes the dialog to them, centred on (cx, cy).
    void LayOut(RealDialog* d, int cx, int cy) {
        int w = 0, h = 0;
        Place(d->width, d->height, d->layout, d->placed, WorkArea().Width(), &w, &h);
        gtk_widget_set_size_request(d->client, w, h);
        // Controls the theme draws larger than their place make the dialog larger; it is
        // centred at the size it gets.
        GtkRequisition size{w, h};
        gtk_widget_get_preferred_size(d->window, &size, nullptr);
        const int width = size.width > w ? size.width : w, height = size.height > h ? size.height : h;
        const int x = cx - width / 2, y = cy - height / 2;
        d->rect = Rect{x, y, x + width, y + height};
        gtk_window_move(GTK_WINDOW(d->window), x, y);
    }

    // The colours and fonts the procedure asks for, as CSS on each control that it styles.
    void ApplyStyles(DialogHandle handle, RealDialog* d) {
        bool styled = false;
        for (auto& [id, c] : d->controls) {
            if (!d->open) return;
            if (c.kind != ControlKind::Static && c.kind != ControlKind::Group &&
                c.kind != ControlKind::ReadOnlyEdit && c.kind != ControlKind::Check)
                continue;
            ControlStyle style;
            if (!d->procedure(handle, WM_CTLCOLORSTATIC, static_cast<WParam>(id),
                              reinterpret_cast<LParam>(&style)))
                continue;
            char css[256];
            int n = std::snprintf(css, sizeof css, "* {");
            if (style.hasText)
                n += std::snprintf(css + n, sizeof css - n, " color: #%06x;", style.text & 0xFFFFFFu);
            if (style.hasBackground)
                n += std::snprintf(css + n, sizeof css - n,
                                   " background-color: #%06x; background-image: none;",
                                   style.background & 0xFFFFFFu);
            if (style.fontPixels > 0)
                n += std::snprintf(css + n, sizeof css - n, " font-size: %dpx;", style.fontPixels);
            if (style.bold) n += std::snprintf(css + n, sizeof css - n, " font-weight: bold;");
            std::snprintf(css + n, sizeof css - n, " }");
            GtkCssProvider* provider = gtk_css_provider_new();
            gtk_css_provider_load_from_data(provider, css, -1, nullptr);
            gtk_style_context_add_provider(gtk_widget_get_style_context(c.widget),
                                           GTK_STYLE_PROVIDER(provider),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            g_object_unref(provider);
            styled = true;
        }
        // A text in another font needs other room.
        if (styled && d->open)
            LayOut(d, d->rect.left + d->rect.Width() / 2, d->rect.top + d->rect.Height() / 2);
    }

    void Show(RealDialog* d) {
        gtk_widget_realize(d->window);
        KeepAbove(d->window, d->owner);
        gtk_widget_show_all(d->window);
        if (GtkWidget* focus = FirstFocus(d)) gtk_widget_grab_focus(focus);
        gtk_window_move(GTK_WINDOW(d->window), d->rect.left, d->rect.top);
    }

    // The keyboard starts on the first enabled control that takes input, so Return goes
    // on with the default button from there. A plain push button would take Return for
    // itself ("戻る" where the page's list is disabled): the default button has it then.
    static GtkWidget* FirstFocus(RealDialog* d) {
        GtkWidget* byDefault = nullptr;
        for (const auto& [kind, widget] : d->inputs)
            if (kind == ControlKind::DefaultButton && gtk_widget_is_sensitive(widget)) byDefault = widget;
        for (const auto& [kind, widget] : d->inputs) {
            // An empty drop-down list takes no keyboard.
            if (!gtk_widget_is_sensitive(widget) ||
                (kind == ControlKind::Combo &&
                 gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(widget)), nullptr) ==
                     0))
                continue;
            if (kind != ControlKind::Button || !byDefault) return widget;
            return byDefault;
        }
        return nullptr;
    }

    // The game's window as GDK sees it: an X window of another connection. GDK keeps a
    // bare pointer to a transient's parent, so each lives as long as the host.
    GdkWindow* NativeOf(SDL_Window* sdl) {
#if defined(BELMORAN_GTK_X11)
        GdkDisplay* display = gdk_display_get_default();
        if (!sdl || !display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
        GdkWindow*& native = m_natives[info.info.x11.window];
        if (!native) native = gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
        return native;
#else
        (void)sdl;
        return nullptr;
#endif
    }

    // A dialog is transient for the game's window, so a window manager keeps it above
    // that window whatever the game does to it (a new size, full screen).
    void KeepAbove(GtkWidget* window, WindowHandle owner) {
        GdkWindow* parent = owner != kNoWindow ? NativeOf(g_windowOf(owner)) : nullptr;
        if (parent) gdk_window_set_transient_for(gtk_widget_get_window(window), parent);
    }

    std::map<DialogHandle, std::unique_ptr<RealDialog>> m_dialogs;
    MemoryDialogs m_fallback;
    std::function<void(DialogHandle)> m_shownHook;
    ModalTurn* m_modalTurn = nullptr;
    std::map<unsigned long, GdkWindow*> m_natives;  // by X window
    DialogHandle m_next = 1;
    int m_state = 0;  // 0 not tried, 1 GTK ready, 2 no display
    int m_quiet = 0;
};

}  // namespace

// The host is created on the first call and the same one is returned afterwards. Creating it
// doesn't start GTK; that waits for CanShow.
GtkDialogHost& ModuleDialogs() {
    static RealDialogs host;
    return host;
}

FolderBrowserHost& ModuleFolderBrowser();  // gtk_folder_browser.cpp
// Set by belmoran_gtk_open and null before that.
std::string (*g_nativePath)(const char*) = nullptr;

}  // namespace plat

// Entry point with C linkage and default visibility, so a loader can find it by its plain name.
// The pointers it hands out refer to objects the module keeps, and the caller must not delete
// them.
extern "C" __attribute__((visibility("default"))) bool belmoran_gtk_open(const plat::GtkModuleNeeds* needs,
                                                                         plat::GtkModule* out) {
    // The version is compared before any other field is read, because a different version may lay
    // the structure out differently. On failure neither out nor the globals are touched.
    if (!needs || needs->version != plat::kGtkModuleVersion || !out) return false;
    plat::g_windowOf = needs->windowOf;
    plat::g_nativePath = needs->nativePath;
    out->dialogs = &plat::ModuleDialogs();
    out->folders = &plat::ModuleFolderBrowser();
    return true;
}
