#pragma once
// Start-menu entries as freedesktop .desktop files, opening files with the desktop's
// handler (xdg-open), and the folder browser. Paths are engine paths (CP932).
// Main thread only.
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

// The applications folder of the user ($XDG_DATA_HOME/applications) or of all users
// (the first of $XDG_DATA_DIRS, /applications); false when it cannot be named.
bool ApplicationsFolder(bool allUsers, std::string* out);
// Tests put both below a temporary folder; empty goes back to the default.
void SetApplicationsFoldersForTest(const std::string& user, const std::string& allUsers);

struct DesktopEntry {
    std::string name;           // CP932
    std::string target;         // the program or document
    std::string workingFolder;  // where the program starts
    std::string icon;           // may be empty
    std::string comment;        // may be empty
};
// Writes the entry file (its name should end in ".desktop"): an application entry for
// an executable target, else a link entry that opens the document.
bool WriteDesktopEntry(const char* path, const DesktopEntry& entry);

// Opens a document or program the desktop's way.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool Open(const char* path) = 0;
};
Launcher& Launchers();
void SetLauncher(Launcher* launcher);

class RecordingLauncher : public Launcher {
public:
    bool Open(const char* path) override {
        opened.push_back(path ? path : "");
        return answer;
    }
    std::vector<std::string> opened;
    bool answer = true;
};

// Choosing a folder. False when the player cancels.
class FolderBrowserHost {
public:
    virtual ~FolderBrowserHost() = default;
    virtual bool Browse(WindowHandle owner, const char* title, const char* start, std::string* out) = 0;
};
FolderBrowserHost& FolderBrowsers();
void SetFolderBrowser(FolderBrowserHost* host);

class ScriptedFolderBrowser : public FolderBrowserHost {
public:
    // Each answer is one folder, or "" for a cancel; no answer left is a cancel.
    bool Browse(WindowHandle owner, const char* title, const char* start, std::string* out) override;
    void Answer(const std::string& folder) { m_answers.push_back(folder); }
    std::vector<std::string> starts;  // where each browse began

private:
    std::vector<std::string> m_answers;
};

}  // namespace plat
