/*
 * Stores named text and number values in .ini files, one file for each key path, below a root
 * folder. InstallRecordFile turns the path into a file name; Open and Create load that file into a
 * map and wrap it in a FileRecordKey. The key answers reads from the map and rewrites the whole
 * file on each write. Callers see CP932 and the disk holds UTF-8; inside the map the names are
 * CP932 but the texts stay UTF-8.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/install_record.h"
#include "platform/text.h"

namespace plat {
namespace {

std::string g_root;

// The folder set by SetInstallRecordRoot wins. XDG_CONFIG_HOME counts only if absolute; otherwise
// HOME=/home/u gives /home/u/.config, and no HOME gives /tmp/.config.
std::string Root() {
    if (!g_root.empty()) return g_root;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return config;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config";
}

struct StoredValue {
    bool number = false;
    // The line could not be parsed: both reads refuse such a value and Save leaves it out.
    bool damaged = false;
    std::string text;  // UTF-8
    std::uint32_t value = 0;
};
using Values = std::map<std::string, StoredValue>;

// The folder must be writable too, because Save creates a temporary file there and renames it. A
// file that does not exist yet passes.
bool Writable(const std::string& file) {
    std::string folder = file.substr(0, file.rfind('/'));
    if (::access(folder.c_str(), W_OK) != 0) return false;
    return ::access(file.c_str(), F_OK) != 0 || ::access(file.c_str(), W_OK) == 0;
}

// Adds to whatever out already holds; a name that occurs twice keeps its last value. Section lines
// are skipped without being compared to the key's path.
bool Load(const std::string& file, Values* out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '[' || line[0] == ';') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::string name = line.substr(0, eq), rest = line.substr(eq + 1);
        StoredValue v;
        if (rest.compare(0, 6, "dword:") == 0) {
            char* end = nullptr;
            std::string digits = rest.substr(6);
            unsigned long n = std::strtoul(digits.c_str(), &end, 16);
            v.number = true;
            v.value = static_cast<std::uint32_t>(n);
            // More than eight hex digits would not fit 32 bits. "dword:0000001f" gives 31, while
            // "dword:" and "dword:1g" are damaged.
            v.damaged = digits.empty() || digits.size() > 8 || *end != '\0';
        } else if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
            // Only the outer quotes are removed, so quotes inside the text need no escaping. The
            // size test above keeps a lone quote from serving as both ends.
            v.text = rest.substr(1, rest.size() - 2);
        } else {
            // A text without its closing quote was cut short.
            v.damaged = true;
        }
        (*out)[Utf8ToCp932(name)] = v;
    }
    return true;
}

// Writes a temporary file beside the target and renames it over the old one, so a failed write
// leaves the old record in place. Comments in the old file are not carried over.
bool Save(const std::string& file, const std::string& section, const Values& values) {
    std::ostringstream text;
    text << "[" << section << "]\n";
    for (const auto& [name, v] : values) {
        if (v.damaged) continue;
        text << Cp932ToUtf8(name) << '=';
        if (v.number) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<unsigned>(v.value));
            text << hex << '\n';
        } else {
            text << '"' << v.text << "\"\n";
        }
    }
    std::string bytes = text.str();
    std::string temp = file + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents. Each call stands before "&& ok", so the file is closed even after an
    // earlier error.
    ok = (::fsync(::fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

class FileRecordKey : public RecordKey {
public:
    FileRecordKey(std::string file, std::string section, Values values, bool writable)
        : m_file(std::move(file)), m_section(std::move(section)), m_values(std::move(values)), m_writable(writable) {}

    bool ReadText(const char* name, std::string* out) override {
        auto it = m_values.find(name ? name : "");
        if (it == m_values.end() || it->second.number || it->second.damaged) return false;
        *out = Utf8ToCp932(it->second.text);
        return true;
    }
    bool ReadNumber(const char* name, std::uint32_t* out) override {
        auto it = m_values.find(name ? name : "");
        if (it == m_values.end() || !it->second.number || it->second.damaged) return false;
        *out = it->second.value;
        return true;
    }
    bool WriteText(const char* name, std::string_view value) override {
        // A line break would split the value over two lines when loaded again. The explicit length
        // 3 is needed because the set itself contains a NUL.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
        StoredValue v;
        v.text = Cp932ToUtf8(value);
        return Write(name, v);
    }
    bool WriteNumber(const char* name, std::uint32_t value) override {
        StoredValue v;
        v.number = true;
        v.value = value;
        return Write(name, v);
    }

private:
    bool Write(const char* name, const StoredValue& v) {
        if (!m_writable || !name || !*name) return false;
        // The change is made in a copy and kept only after Save succeeds, so a failed write leaves
        // the values in memory unchanged.
        Values next = m_values;
        next[name] = v;
        if (!Save(m_file, m_section, next)) return false;
        m_values = std::move(next);
        return true;
    }

    std::string m_file, m_section;
    Values m_values;
    bool m_writable;
};

class FileInstallRecords : public InstallRecordStore {
public:
    // Returns null if the path is invalid, the file is missing or unreadable, or writing is asked
    // for but not possible.
    std::unique_ptr<RecordKey> Open(const char* path, RecordAccess access) override {
        std::string file = InstallRecordFile(path);
        if (file.empty()) return nullptr;
        Values values;
        if (::access(file.c_str(), R_OK) != 0 || !Load(file, &values)) return nullptr;
        bool writable = access == RecordAccess::ReadWrite;
        if (writable && !Writable(file)) return nullptr;
        return std::make_unique<FileRecordKey>(file, Cp932ToUtf8(path), std::move(values), writable);
    }

    std::unique_ptr<RecordKey> Create(const char* path) override {
        std::string file = InstallRecordFile(path);
        if (file.empty()) return nullptr;
        // Makes every parent folder in turn, starting at 1 to skip a leading slash. Results are
        // ignored because existing folders fail as well; Writable below catches a folder that is
        // still missing.
        for (std::size_t i = 1; i < file.size(); ++i)
            if (file[i] == '/') ::mkdir(file.substr(0, i).c_str(), 0700);
        Values values;
        if (::access(file.c_str(), F_OK) == 0 && !Load(file, &values)) return nullptr;
        if (!Writable(file)) return nullptr;
        // A new key gets a file with just its section line, so that Open finds it; an existing
        // file keeps its values.
        if (::access(file.c_str(), F_OK) != 0 && !Save(file, Cp932ToUtf8(path), values)) return nullptr;
        return std::make_unique<FileRecordKey>(file, Cp932ToUtf8(path), std::move(values), true);
    }

    bool Delete(const char* path) override {
        std::string file = InstallRecordFile(path);
        return !file.empty() && std::remove(file.c_str()) == 0;
    }
};

}  // namespace

void SetInstallRecordRoot(const std::string& nativeFolder) { g_root = nativeFolder; }

// Both slashes separate levels and empty levels are dropped: "Software\\Maker\" below /cfg gives
// /cfg/Software/Maker.ini. A null path or one without levels gives an empty string, which callers
// treat as failure.
std::string InstallRecordFile(const char* path) {
    // UTF-8 holds no "\" inside a character, so the levels split safely after converting.
    std::string utf8 = Cp932ToUtf8(path ? path : "");
    std::string file = Root();
    std::size_t i = 0;
    int levels = 0;
    while (i <= utf8.size()) {
        std::size_t j = utf8.find_first_of("\\/", i);
        if (j == std::string::npos) j = utf8.size();
        std::string part = utf8.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        // Refused so that a path cannot climb out of the root folder.
        if (part == "." || part == "..") return "";
        file += "/" + part;
        ++levels;
    }
    return levels ? file + ".ini" : "";
}

// The store is a shared static object, so the caller must not delete it.
InstallRecordStore* NewFileInstallRecords() {
    static FileInstallRecords store;
    return &store;
}

}  // namespace plat
