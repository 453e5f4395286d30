#pragma once
// The GTK dialogs live in a module of their own (belmoran_gtk.so) that the program loads
// when it first shows a dialog, so a start that shows none never maps GTK and what it
// links. This is what the program and the module hand each other; both are built from
// one tree, and the version guards against a stale module found at an old install.
#include <string>

#include "platform/dialog.h"
#include "platform/sdl/sdl_sys.h"
#include "platform/shell_links.h"

namespace plat {

constexpr int kGtkModuleVersion = 3;
constexpr const char* kGtkModuleFile = "belmoran_gtk.so";
constexpr const char* kGtkModuleEntry = "belmoran_gtk_open";

// The program's state the module must share rather than copy.
struct GtkModuleNeeds {
    int version = kGtkModuleVersion;
    SDL_Window* (*windowOf)(WindowHandle window) = nullptr;
    std::string (*nativePath)(const char* path) = nullptr;
};

struct GtkModule {
    GtkDialogHost* dialogs = nullptr;
    FolderBrowserHost* folders = nullptr;
};

// False when the module was built for another version.
using GtkModuleOpen = bool (*)(const GtkModuleNeeds* needs, GtkModule* out);

}  // namespace plat
