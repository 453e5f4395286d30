/*
 * Lets the user pick a folder in a GTK chooser run modally. The title goes from CP932 to UTF-8 on
 * the way in, and the picked folder goes back to CP932 on the way out. A missing display ends as a
 * cancel, so callers need no separate case for it.
 */
#include <cstdio>
#include <string>

#include "platform/dialog.h"
#include "platform/gtk/gtk_sys.h"
#include "platform/shell_links.h"
#include "platform/text.h"

namespace plat {

GtkDialogHost& ModuleDialogs();                   // gtk_dialogs.cpp
extern std::string (*g_nativePath)(const char*);  // gtk_dialogs.cpp

namespace {

class GtkChooser : public FolderBrowserHost {
public:
    bool Browse(WindowHandle, const char* title, const char* start, std::string* out) override {
        // The dialog service knows whether GTK found a display.
        if (!ModuleDialogs().CanShow()) {
            std::fprintf(stderr, "[dialog] folder browser not shown (no display): cancelled\n");
            return false;
        }
        GtkWidget* chooser = gtk_file_chooser_dialog_new(
            Cp932ToUtf8(title ? title : "").c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
            GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
        // A null or empty start leaves the choice of first folder to GTK.
        if (start && *start)
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), g_nativePath(start).c_str());
        bool chosen = gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT;
        if (chosen) {
            // GTK returns null when the selection has no local path; that counts as cancelled and
            // leaves out untouched.
            gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
            chosen = folder != nullptr;
            if (folder) {
                *out = Utf8ToCp932(folder);
                g_free(folder);
            }
        }
        // Running the pending events lets the window leave the screen before the caller goes on.
        gtk_widget_destroy(chooser);
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        return chosen;
    }
};

}  // namespace

FolderBrowserHost& ModuleFolderBrowser() {
    static GtkChooser chooser;
    return chooser;
}

}  // namespace plat
