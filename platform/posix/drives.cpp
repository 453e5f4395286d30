/*
 * Maps drive letters onto a Linux system: c is the root folder, and mounted optical discs take d,
 * e and so on in the order the mount table lists them. A disc's label is found by matching its
 * device against the links in /dev/disk/by-label. Labels are returned in CP932 and mount paths in
 * the native encoding. SetDrives can put another Drives in place of this one.
 */
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace plat {
namespace {

// /proc/self/mounts writes blanks and a few other bytes as octal escapes (\040).
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') {
            // Three octal digits make one byte: \040 is 0 * 64 + 4 * 8 + 0 = 32, a blank.
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// udev writes label names with \xNN escapes.
std::string UnescapeHex(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out.push_back(static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer)) return buffer;
    // A path that cannot be resolved is compared as it was given.
    return path;
}

std::string LabelOfDevice(const std::string& device) {
    const std::string folder = "/dev/disk/by-label";
    DIR* d = ::opendir(folder.c_str());
    if (!d) return "";
    std::string device_real = RealPath(device);
    std::string label;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        // The entries are links to device nodes, and the mount table may name the device by a link
        // as well, so both sides are resolved before comparing.
        if (RealPath(folder + "/" + e->d_name) == device_real) {
            label = UnescapeHex(e->d_name);
            break;
        }
    }
    ::closedir(d);
    return label;
}

class MountedDrives : public Drives {
public:
    bool Drive(char letter, DriveInfo* out) override {
        if (letter == 'c') {
            *out = DriveInfo{kDriveFixed, "", "/"};
            return true;
        }
        // Read afresh on each call, so a disc mounted or removed since the last one is noticed;
        // the letters of later discs may shift with it.
        std::ifstream in("/proc/self/mounts");
        std::string line;
        char next = 'd';
        while (std::getline(in, line) && next <= 'z') {
            std::istringstream fields(line);
            std::string device, mount, type;
            // Splitting at blanks works because blanks inside a field are escaped; the fields are
            // unescaped only afterwards.
            fields >> device >> mount >> type;
            if (type != "iso9660" && type != "udf") continue;
            // Each optical mount uses up a letter, wanted or not: asked for e, the first disc
            // takes d and is passed over, and the second matches.
            if (next++ != letter) continue;
            std::string label = LabelOfDevice(Unescape(device));
            bool ascii = true;
            for (unsigned char c : label) ascii = ascii && c < 0x80;
            *out = DriveInfo{kDriveCdRom, ascii ? label : Utf8ToCp932(label), Unescape(mount)};
            return true;
        }
        return false;
    }
};

Drives* g_drives = nullptr;

}  // namespace

Drives& GetDrives() {
    static MountedDrives real;
    return g_drives ? *g_drives : real;
}

// Not owned; null returns to the mounted drives.
void SetDrives(Drives* drives) { g_drives = drives; }

}  // namespace plat
