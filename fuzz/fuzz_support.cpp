/*
 * Sets up, once per process, the surroundings the fuzz entries run in, and hands their inputs to
 * the engine as files. GameFolder, WriteInput and Sound all go through TheServices, whose first
 * call makes a private folder and installs the platform services. Text and FirstSection only read
 * the bytes they are given and install nothing.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "engine/sound/sound_device.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/headless_window.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"

namespace fuzz {

namespace {

// Answers like a box nobody can see, and keeps nothing: millions of inputs show boxes.
class QuietBoxes : public plat::MessageBoxHost {
public:
    int Show(plat::WindowHandle, const char*, const char*, std::uint32_t type) override {
        return plat::DefaultAnswer(type);
    }
};

// The platform setters are given the addresses of these members, so the object must outlive every
// use of the platform.
struct Services {
    std::string folder;
    plat::HeadlessWindows windows;
    QuietBoxes boxes;
    plat::ManualClock clock;
    plat::NullAudio audio;
    std::unique_ptr<plat::FixedDisplayModes> displays;

    Services() {
        std::random_device random;
        // Every input is written to a file: in memory where there is such a folder, as a
        // disk file system's truncate and close cost more than most parsers.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // The random suffix keeps fuzzers running side by side from writing over each other's
        // inputs.
        folder = (base / ("belmoran-fuzz-" + std::to_string(random()))).string();
        std::filesystem::create_directories(folder + "/home");
        for (const char* name :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR"})
            setenv(name, (folder + "/home").c_str(), 1);
        plat::SetInstanceLockFolder(folder);
        plat::Files().SetGameFolder(folder);
        std::vector<plat::DisplayMode> modes = {{640, 480, 32, 60}, {800, 600, 32, 60}, {1920, 1200, 32, 60}};
        displays = std::make_unique<plat::FixedDisplayModes>(modes, plat::DisplayMode{1920, 1200, 32, 60});
        plat::SetWindows(&windows);
        plat::SetMessageBoxes(&boxes);
        plat::SetClock(&clock);
        plat::SetDisplays(displays.get());
        plat::SetAudio(&audio);
    }
};

Services& TheServices() {
    // Never destroyed before the objects of the entries that use it: made on first use
    // and left to the process exit, which removes the folder.
    static Services* services = new Services;
    // The destructor runs at a normal exit; std::abort runs no static destructors, so the folder
    // and the last input stay after one. The error code keeps a failed removal from throwing out
    // of the destructor.
    static struct Remover {
        ~Remover() {
            std::error_code ec;
            std::filesystem::remove_all(services->folder, ec);
        }
    } remover;
    return *services;
}

}  // namespace

const std::string& GameFolder() { return TheServices().folder; }

const char* WriteInput(const char* relative, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = std::filesystem::path(GameFolder()) / relative;
    // Holds the last parent folder only: an entry that writes the same path every time makes its
    // folders once.
    static std::filesystem::path made;
    if (made != path.parent_path()) {
        std::filesystem::create_directories(path.parent_path());
        made = path.parent_path();
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    // An input of size 0 still leaves an empty file, as "wb" has already cut the previous one.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return relative;
}

SoundDevice* Sound() {
    TheServices();
    static SoundDevice* device = [] {
        auto* d = new SoundDevice;
        if (!d->Init(plat::kNoWindow)) std::abort();
        return d;
    }();
    return device;
}

std::string Text(const std::uint8_t* data, std::size_t size, std::size_t limit) {
    std::string s(reinterpret_cast<const char*>(data), size < limit ? size : limit);
    return s.substr(0, s.find('\0'));
}

// The closing bracket is searched from the opening one on, so "x][AB]" gives "AB". An empty header
// "[]" gives an empty name, not the fallback.
std::string FirstSection(const std::uint8_t* data, std::size_t size, const char* fallback) {
    const std::string text = Text(data, size, 512);
    const std::size_t open = text.find('['), close = text.find(']', open);
    if (open == std::string::npos || close == std::string::npos) return fallback;
    return text.substr(open + 1, close - open - 1);
}

}  // namespace fuzz
