#include "tests/common/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/text.h"

namespace testing_support {

std::string Sjis(const char* utf8) { return plat::Utf8ToCp932(utf8); }
std::string Utf8(const std::string& cp932) { return plat::Cp932ToUtf8(cp932); }

void WriteStartScript(const std::string& gameFolder) {
    std::filesystem::create_directories(gameFolder + "/script");
    // Count 1; L = 4, group 0, command 0 (no payload, so nothing to scramble).
    static const char kScript[] = {1, 0, 0, 0, 4, 0, 0, 0, 0, 0};
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(gameFolder + "/script/start.sct", std::ios::binary).write(kScript, sizeof kScript);
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("belmoran-test-" + std::to_string(rd()));
        // An existing folder gives false and another number is drawn; a real failure, such as a
        // missing parent, throws and so leaves the loop.
        if (std::filesystem::create_directory(p)) {
            m_path = p.string();
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::filesystem::remove_all(m_path, ec);
}

void PlatformFixture::SetUp() {
    temp = std::make_unique<TempDir>();
    plat::SetInstanceLockFolder(temp->Path());
    // The game folder of every test is its own temp folder.
    plat::Files().SetGameFolder(temp->Path());
    std::vector<plat::DisplayMode> modes = {
        {640, 480, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}, {1280, 720, 32, 60}, {1920, 1200, 32, 60},
    };
    displays = std::make_unique<plat::FixedDisplayModes>(modes, plat::DisplayMode{1920, 1200, 32, 60});
    plat::SetWindows(&windows);
    plat::SetMessageBoxes(&boxes);
    plat::SetClock(&clock);
    plat::SetDisplays(displays.get());
    plat::SetAudio(&audio);
}

void PlatformFixture::TearDown() {
    plat::SetWindows(nullptr);
    plat::SetMessageBoxes(nullptr);
    plat::SetClock(nullptr);
    plat::SetDisplays(nullptr);
    plat::SetAudio(nullptr);
    plat::SetInstanceLockFolder("");
    plat::Files().SetGameFolder("");
}

}  // namespace testing_support
