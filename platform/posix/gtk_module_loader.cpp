#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/gtk/gtk_module.h"
#include "platform/modules.h"
#include "platform/sdl/sdl_video.h"

namespace plat {
namespace {

std::string NativePath(const char* path) { return Files().NativePath(path); }

// While not null, this replaces the lazy host in Dialogs. It is borrowed: nothing here deletes it.
DialogHost* g_host = nullptr;

// 0 not tried, 1 loaded, 2 not to be had.
int g_state = 0;
// Its pointers are used only once g_state is 1.
GtkModule g_module;

bool HeadlessVideo() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Looks for the socket file without connecting to it. With WAYLAND_DISPLAY unset and
// XDG_RUNTIME_DIR at /run/user/1000 the path tested is /run/user/1000/wayland-0; an absolute
// WAYLAND_DISPLAY is tested as it stands and needs no runtime folder.
bool WaylandReachable() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string socket = name && *name ? name : "wayland-0";
    if (socket[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        socket = std::string(runtime) + "/" + socket;
    }
    return ::access(socket.c_str(), F_OK) == 0;
}

// The first call settles the state and later ones just read it, so a failure is printed once and
// not tried again at every dialog. A direct call of LoadGtkModule may still turn a 2 into a 1.
bool Ensure() {
    if (g_state == 0) {
        std::string error;
        // A program started headless shows no dialogs even where a display exists.
        if (HeadlessVideo()) {
            g_state = 2;
        } else if (!GtkMayFindDisplay()) {
            std::fprintf(stderr,
                         "[dialog] no display for the dialogs (GDK_BACKEND, DISPLAY, WAYLAND_DISPLAY)\n");
            g_state = 2;
        } else if (LoadGtkModule(ModuleFolders(), &error)) {
            g_state = 1;
        } else {
            std::fprintf(stderr, "[dialog] %s: no dialog can be shown\n", error.c_str());
            g_state = 2;
        }
    }
    return g_state == 1;
}

// Stands in for the module's host until a dialog is wanted; where the module cannot be
// had, every dialog takes the no-display path.
class LazyDialogs : public GtkDialogHost {
public:
    // Must not lead to Ensure: loading calls Lazy, which would be entered again while its static
    // object is still being built.
    LazyDialogs() { m_none.SetCanShow(false); }

    bool CanShow() override { return Ensure() && g_module.dialogs->CanShow(); }
    LResult RunModal(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                     LParam parameter) override {
        // The result is not needed, as Host reads the state settled here. Without this call the
        // first dialog would go to m_none even where GTK can be had.
        Ensure();
        return Host().RunModal(dialog, owner, procedure, parameter);
    }
    DialogHandle CreateModeless(const DialogTemplate& dialog, WindowHandle owner, DialogProcedure procedure,
                                LParam parameter) override {
        Ensure();
        return Host().CreateModeless(dialog, owner, procedure, parameter);
    }
    // Once a turn of the main loop: never the reason to load GTK.
    void Pump() override {
        if (g_state == 1) g_module.dialogs->Pump();
    }
    void SetModalTurn(ModalTurn* turn) override {
        // Kept for each case: m_none for the path without GTK, m_turn for a module loaded later,
        // and the module itself if it is already there.
        m_none.SetModalTurn(turn);
        m_turn = turn;
        if (g_state == 1) g_module.dialogs->SetModalTurn(turn);
    }
    // The calls that take a dialog handle do not try to load: the dialog came from RunModal or
    // CreateModeless, which settled the state.
    void EndDialog(DialogHandle dialog, LResult result) override { Host().EndDialog(dialog, result); }
    bool IsOpen(DialogHandle dialog) override { return Host().IsOpen(dialog); }
    int DialogId(DialogHandle dialog) override { return Host().DialogId(dialog); }
    void SetCaption(DialogHandle dialog, const char* text) override { Host().SetCaption(dialog, text); }
    void SetText(DialogHandle dialog, int id, const char* text) override { Host().SetText(dialog, id, text); }
    std::string GetText(DialogHandle dialog, int id) override { return Host().GetText(dialog, id); }
    void AddItem(DialogHandle dialog, int id, const char* text) override { Host().AddItem(dialog, id, text); }
    void ClearItems(DialogHandle dialog, int id) override { Host().ClearItems(dialog, id); }
    int ItemCount(DialogHandle dialog, int id) override { return Host().ItemCount(dialog, id); }
    std::string ItemText(DialogHandle dialog, int id, int index) override {
        return Host().ItemText(dialog, id, index);
    }
    int Selection(DialogHandle dialog, int id) override { return Host().Selection(dialog, id); }
    void Select(DialogHandle dialog, int id, int index) override { Host().Select(dialog, id, index); }
    void SetChecked(DialogHandle dialog, int id, bool checked) override {
        Host().SetChecked(dialog, id, checked);
    }
    bool Checked(DialogHandle dialog, int id) override { return Host().Checked(dialog, id); }
    void Enable(DialogHandle dialog, int id, bool enabled) override { Host().Enable(dialog, id, enabled); }
    bool Enabled(DialogHandle dialog, int id) override { return Host().Enabled(dialog, id); }
    void SetProgressRange(DialogHandle dialog, int id, int low, int high) override {
        Host().SetProgressRange(dialog, id, low, high);
    }
    void SetProgressPosition(DialogHandle dialog, int id, int position) override {
        Host().SetProgressPosition(dialog, id, position);
    }
    int ProgressPosition(DialogHandle dialog, int id) override { return Host().ProgressPosition(dialog, id); }
    Rect DialogRect(DialogHandle dialog) override { return Host().DialogRect(dialog); }
    void MoveDialog(DialogHandle dialog, int x, int y) override { Host().MoveDialog(dialog, x, y); }
    Rect OwnerRect(WindowHandle owner) override { return Host().OwnerRect(owner); }
    Rect WorkArea() override {
        Ensure();
        return Host().WorkArea();
    }

    void Click(DialogHandle dialog, int id) override {
        if (g_state == 1)
            g_module.dialogs->Click(dialog, id);
        else
            m_none.Press(dialog, id);
    }
    void SetShownHook(std::function<void(DialogHandle)> hook) override {
        // May load GTK. Where that fails the hook is dropped, as no dialog will be shown.
        if (Ensure()) g_module.dialogs->SetShownHook(std::move(hook));
    }
    bool IsMapped(DialogHandle dialog) override { return g_state == 1 && g_module.dialogs->IsMapped(dialog); }
    bool HasKeyboard(DialogHandle dialog) override {
        return g_state == 1 && g_module.dialogs->HasKeyboard(dialog);
    }
    DialogLayout Layout(DialogHandle dialog) override {
        return g_state == 1 ? g_module.dialogs->Layout(dialog) : DialogLayout{};
    }

    // The module takes over the modal turn set before it was loaded.
    void Loaded() { g_module.dialogs->SetModalTurn(m_turn); }

private:
    DialogHost& Host() { return g_state == 1 ? static_cast<DialogHost&>(*g_module.dialogs) : m_none; }

    MemoryDialogs m_none;
    ModalTurn* m_turn = nullptr;
};

LazyDialogs& Lazy() {
    static LazyDialogs host;
    return host;
}

class LazyFolderBrowser : public FolderBrowserHost {
public:
    // Without GTK the answer is false and *out is left alone.
    bool Browse(WindowHandle owner, const char* title, const char* start, std::string* out) override {
        if (!Ensure()) {
            std::fprintf(stderr, "[dialog] folder browser not shown (no display): cancelled\n");
            return false;
        }
        return g_module.folders->Browse(owner, title, start, out);
    }
};

}  // namespace

// On failure g_state and g_module stay as they were, so a later call may try other folders.
bool LoadGtkModule(const std::vector<std::string>& folders, std::string* error) {
    GtkModule module;
    // Handed to OpenModule to try the entry point: the entry gets what it needs from the program
    // and fills module, and its result is the verdict. The needs struct lives only as long as that
    // call.
    const auto accept = [&module](void* entry) {
        GtkModuleNeeds needs;
        needs.windowOf = SdlWindowOf;
        needs.nativePath = NativePath;
        return reinterpret_cast<GtkModuleOpen>(entry)(&needs, &module);
    };
    // Never closed: GTK cannot be unloaded once it has started.
    if (!OpenModule(kGtkModuleFile, kGtkModuleEntry, folders, accept, error)) return false;
    // Copied after success, so a refused module leaves nothing half filled. It has to come before
    // Loaded, which calls through g_module.
    g_module = module;
    g_state = 1;
    Lazy().Loaded();
    return true;
}

// Answers from the environment, before GTK is loaded. GDK_BACKEND is a comma list: with
// "wayland,x11", no Wayland socket and DISPLAY set, the first entry fails and the second gives
// true. An entry that is none of the three known here gives true, since it cannot be judged.
bool GtkMayFindDisplay() {
    const char* chosen = std::getenv("GDK_BACKEND");
    const std::string backends = chosen && *chosen ? chosen : "*";
    std::size_t start = 0;
    while (start <= backends.size()) {
        std::size_t end = backends.find(',', start);
        if (end == std::string::npos) end = backends.size();
        const std::string backend = backends.substr(start, end - start);
        const char* display = std::getenv("DISPLAY");
        const bool x11 = display && *display;
        if (backend == "x11" && x11) return true;
        if (backend == "wayland" && WaylandReachable()) return true;
        if (backend == "*" && (x11 || WaylandReachable())) return true;
        if (backend != "x11" && backend != "wayland" && backend != "*") return true;
        start = end + 1;
    }
    return false;
}

// Unlike Dialogs, this ignores a host put in with SetDialogs.
GtkDialogHost& GtkDialogs() { return Lazy(); }
DialogHost& Dialogs() { return g_host ? *g_host : Lazy(); }
void SetDialogs(DialogHost* host) { g_host = host; }

FolderBrowserHost& GtkFolderBrowser() {
    static LazyFolderBrowser browser;
    return browser;
}

}  // namespace plat
