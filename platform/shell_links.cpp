/*
 * Hands out the launcher and the folder browser, an installed replacement first and the desktop's
 * own otherwise, and plays back scripted folder choices.
 */
#include "platform/shell_links.h"

namespace plat {

Launcher& XdgLauncher();                  // posix/shell_links_posix.cpp
FolderBrowserHost& GtkFolderBrowser();    // gtk/gtk_folder_browser.cpp

namespace {
Launcher* g_launcher = nullptr;
FolderBrowserHost* g_browser = nullptr;
}  // namespace

Launcher& Launchers() { return g_launcher ? *g_launcher : XdgLauncher(); }
// The pointer is kept without taking ownership; null brings the default back.
void SetLauncher(Launcher* launcher) { g_launcher = launcher; }
FolderBrowserHost& FolderBrowsers() { return g_browser ? *g_browser : GtkFolderBrowser(); }
void SetFolderBrowser(FolderBrowserHost* host) { g_browser = host; }

bool ScriptedFolderBrowser::Browse(WindowHandle, const char*, const char* start, std::string* out) {
    starts.push_back(start ? start : "");
    if (m_answers.empty()) return false;
    std::string answer = m_answers.front();
    // Using up the answer before testing it lets a scripted cancel count too.
    m_answers.erase(m_answers.begin());
    if (answer.empty()) return false;
    *out = answer;
    return true;
}

}  // namespace plat
