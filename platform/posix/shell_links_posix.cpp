/*
 * Writes desktop entries, finds the applications folder they go in, and opens files through
 * xdg-open. WriteDesktopEntry looks at the target on disk to choose between a program entry and a
 * link, converts CP932 texts to UTF-8, and escapes the values before writing the whole text at
 * once. ApplicationsFolder answers from the folders set for tests first, and otherwise from the
 * environment or the user data folder.
 */
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/shell_links.h"
#include "platform/text.h"

extern char** environ;

namespace plat {
namespace {

std::string g_userFolder, g_allUsersFolder;

// Desktop entry values escape these; line breaks would end the value.
std::string EntryValue(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\\') out += "\\\\";
        else out.push_back(c);
    }
    return out;
}

// One Exec argument, quoted as the desktop entry rules ask.
std::string ExecArgument(const std::string& utf8) {
    // The quoting backslash goes in first and EntryValue then doubles it, since a reader undoes
    // the two layers in the opposite order: $ becomes \$ and ends up as \\$. A percent sign is
    // doubled so that it is not taken for a field code.
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
        if (c == '%') out.push_back('%');
        out.push_back(c);
    }
    return EntryValue(out + "\"");
}

class XdgOpen : public Launcher {
public:
    bool Open(const char* path) override {
        std::string native = Files().NativePath(path ? path : "");
        char program[] = "xdg-open";
        char* argv[] = {program, native.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
        // xdg-open hands over to the handler and ends; reap it so no zombie stays.
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

}  // namespace

Launcher& XdgLauncher() {
    static XdgOpen launcher;
    return launcher;
}

void SetApplicationsFoldersForTest(const std::string& user, const std::string& allUsers) {
    g_userFolder = user;
    g_allUsersFolder = allUsers;
}

bool ApplicationsFolder(bool allUsers, std::string* out) {
    // Only the per-user branch can return false, and *out is then left empty.
    out->clear();
    if (allUsers) {
        if (!g_allUsersFolder.empty()) {
            *out = g_allUsersFolder;
            return true;
        }
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        // An unset and an empty variable both take the default list. Only the first entry counts,
        // so the default gives /usr/local/share/applications; without a colon, find returns npos
        // and substr keeps the whole list.
        std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
        *out = list.substr(0, list.find(':')) + "/applications";
        return true;
    }
    if (!g_userFolder.empty()) {
        *out = g_userFolder;
        return true;
    }
    std::string data;
    if (!Files().SpecialFolder(kFolderUserData, &data)) return false;
    *out = data + "/applications";
    return true;
}

bool WriteDesktopEntry(const char* path, const DesktopEntry& entry) {
    std::string target = Files().NativePath(entry.target.c_str());
    struct stat st;
    // Folders carry execute bits too, hence the regular-file test. A target that stat cannot reach
    // becomes a Link entry.
    bool program = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
    std::string text = "[Desktop Entry]\n";
    text += program ? "Type=Application\n" : "Type=Link\n";
    text += "Name=" + EntryValue(Cp932ToUtf8(entry.name)) + "\n";
    if (program) {
        text += "Exec=" + ExecArgument(target) + "\n";
        if (!entry.workingFolder.empty())
            text += "Path=" + EntryValue(Files().NativePath(entry.workingFolder.c_str())) + "\n";
        text += "Terminal=false\n";
    } else {
        text += "URL=file://" + EntryValue(target) + "\n";
    }
    if (!entry.icon.empty()) text += "Icon=" + EntryValue(Files().NativePath(entry.icon.c_str())) + "\n";
    text += "Comment=" + EntryValue(Cp932ToUtf8(entry.comment)) + "\n";
    std::unique_ptr<File> f = Files().Open(path, FileMode::Write);
    if (!f) return false;
    return f->Write(text.data(), text.size()) == text.size();
}

}  // namespace plat
