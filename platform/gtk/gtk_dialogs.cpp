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

struct Binding {
    RealDialogs* host;
    DialogHandle dialog;
    int id;
};

struct RealControl {
    ControlKind kind = ControlKind::Static;
    GtkWidget* widget = nullptr;  // the tree view of a list, not its scroller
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
    GtkWidget* firstFocus = nullptr;  // the first control that takes input, as the default focus
    WindowHandle owner = kNoWindow;
    Rect rect;
    std::map<int, RealControl> controls;
    std::vector<std::unique_ptr<Binding>> bindings;
};

SDL_Window* (*g_windowOf)(WindowHandle) = nullptr;

class RealDialogs : public GtkDialogHost {
public:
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
            case ControlKind::Static:
                gtk_label_set_text(GTK_LABEL(c->widget), utf8.c_str());
                break;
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
                utf8 = gtk_label_get_text(GTK_LABEL(c->widget));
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

    void AddItem(DialogHandle dialog, int id, const char* text) override {
        if (m_state != 1) return m_fallback.AddItem(dialog, id, text);
        RealControl* c = ControlOf(dialog, id);
        if (!c || !IsListLike(c->kind)) return;
        std::string item = text ? text : "";
        std::size_t at = c->items.size();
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

    std::string ItemText(DialogHandle dialog, int id, int index) override {
        if (m_state != 1) return m_fallback.ItemText(dialog, id, index);
        RealControl* c = ControlOf(dialog, id);
        if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return "";
        return c->items[static_cast<std::size_t>(index)];
    }

    int Selection(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.Selection(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        if (!c || !IsListLike(c->kind)) return -1;
        if (c->kind == ControlKind::Combo) return gtk_combo_box_get_active(GTK_COMBO_BOX(c->widget));
        GtkTreeModel* model = nullptr;
        GtkTreeIter iter;
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(c->widget));
        if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return -1;
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        int index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        return index;
    }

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
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_path_free(path);
    }

    void SetChecked(DialogHandle dialog, int id, bool checked) override {
        if (m_state != 1) return m_fallback.SetChecked(dialog, id, checked);
        RealControl* c = ControlOf(dialog, id);
        if (!c || c->kind != ControlKind::Check) return;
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
        c->position = position < c->low ? c->low : position > c->high ? c->high : position;
        ShowProgress(c);
    }

    int ProgressPosition(DialogHandle dialog, int id) override {
        if (m_state != 1) return m_fallback.ProgressPosition(dialog, id);
        RealControl* c = ControlOf(dialog, id);
        return c ? c->position : 0;
    }

    Rect DialogRect(DialogHandle dialog) override {
        if (m_state != 1) return m_fallback.DialogRect(dialog);
        RealDialog* d = Get(dialog);
        return d ? d->rect : Rect{};
    }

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
        if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
        if (!monitor) return m_fallback.WorkArea();
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        return Rect{area.x, area.y, area.x + area.width, area.y + area.height};
    }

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

    RealControl* ControlOf(DialogHandle dialog, int id) {
        RealDialog* d = Get(dialog);
        if (!d || !d->open) return nullptr;
        auto it = d->controls.find(id);
        return it == d->controls.end() ? nullptr : &it->second;
    }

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
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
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
        const int w = dialog.width * kDialogUnitPixels, h = dialog.height * kDialogUnitPixels;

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
        gtk_widget_set_size_request(fixed, w, h);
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
                    gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
                    gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
                    gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
                    break;
                case ControlKind::Group:
                    widget = gtk_frame_new(text.c_str());
                    break;
                case ControlKind::Edit:
                case ControlKind::ReadOnlyEdit:
                    widget = gtk_entry_new();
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
            // A drop-down list's height in the template includes its open list.
            int height = c.kind == ControlKind::Combo ? 14 * kDialogUnitPixels : c.height * kDialogUnitPixels;
            gtk_widget_set_size_request(placed, c.width * kDialogUnitPixels, height);
            gtk_fixed_put(GTK_FIXED(fixed), placed, c.x * kDialogUnitPixels, c.y * kDialogUnitPixels);
            if (!d->firstFocus && c.kind != ControlKind::Static && c.kind != ControlKind::Group &&
                c.kind != ControlKind::Progress)
                d->firstFocus = widget;
            if (c.kind == ControlKind::DefaultButton) {
                gtk_widget_set_can_default(widget, TRUE);
                gtk_window_set_default(GTK_WINDOW(window), widget);
            }
            if (c.id >= 0) {
                RealControl& control = d->controls[c.id];
                control.kind = c.kind;
                control.widget = widget;
            }
        }
        // Controls the theme draws larger than their place make the dialog larger; it is
        // centred at the size it gets.
        GtkRequisition size{w, h};
        gtk_widget_show_all(fixed);
        gtk_widget_get_preferred_size(window, &size, nullptr);
        const int width = size.width > w ? size.width : w, height = size.height > h ? size.height : h;
        const Rect owned = OwnerRect(owner);
        const int x = owned.left + (owned.Width() - width) / 2, y = owned.top + (owned.Height() - height) / 2;
        d->rect = Rect{x, y, x + width, y + height};
        gtk_window_move(GTK_WINDOW(window), x, y);
        m_dialogs[handle] = std::move(d);
        return handle;
    }

    // The colours and fonts the procedure asks for, as CSS on each control that it styles.
    void ApplyStyles(DialogHandle handle, RealDialog* d) {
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
        }
    }

    void Show(RealDialog* d) {
        gtk_widget_realize(d->window);
        KeepAbove(d->window, d->owner);
        gtk_widget_show_all(d->window);
        if (d->firstFocus) gtk_widget_grab_focus(d->firstFocus);
        gtk_window_move(GTK_WINDOW(d->window), d->rect.left, d->rect.top);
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

GtkDialogHost& ModuleDialogs() {
    static RealDialogs host;
    return host;
}

FolderBrowserHost& ModuleFolderBrowser();  // gtk_folder_browser.cpp
std::string (*g_nativePath)(const char*) = nullptr;

}  // namespace plat

extern "C" __attribute__((visibility("default"))) bool belmoran_gtk_open(const plat::GtkModuleNeeds* needs,
                                                                         plat::GtkModule* out) {
    if (!needs || needs->version != plat::kGtkModuleVersion || !out) return false;
    plat::g_windowOf = needs->windowOf;
    plat::g_nativePath = needs->nativePath;
    out->dialogs = &plat::ModuleDialogs();
    out->folders = &plat::ModuleFolderBrowser();
    return true;
}
