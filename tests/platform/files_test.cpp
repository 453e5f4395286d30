#include "platform/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/test_support.h"

namespace {

namespace fs = std::filesystem;

// Names below the game folder are found whatever their case, and a folder's listing that
// is kept between look-ups still sees every change made to the folder afterwards.
TEST(Files, NamesMatchWithoutCaseAndFollowTheFolderAsItChanges) {
    testing_support::TempDir dir;
    fs::create_directories(dir.File("save"));
    std::ofstream(dir.File("save/Data.txt")) << "d";
    plat::Files().SetGameFolder(dir.Path());
    const std::string folder = dir.File("save");
    // A folder last changed long ago, as a save folder is while a page waits: its listing
    // is kept from one look-up to the next.
    const auto old = fs::last_write_time(folder) - std::chrono::hours(24);
    auto age = [&] { fs::last_write_time(folder, old); };
    age();
    struct Step {
        const char* what;
        void (*change)(const std::string& folder);
        const char* path;
        bool exists;
    };
    const Step steps[] = {
        {"exact name", nullptr, "save/Data.txt", true},
        {"other case", nullptr, "SAVE/data.TXT", true},
        {"missing", nullptr, "save/slot.001", false},
        {"made since", [](const std::string& f) { std::ofstream(f + "/SLOT.001") << "s"; }, "save/slot.001",
         true},
        {"renamed since", [](const std::string& f) { fs::rename(f + "/SLOT.001", f + "/Slot.002"); },
         "save/slot.001", false},
        {"renamed, new name", nullptr, "save/SLOT.002", true},
        {"missing as written", nullptr, "save/new.txt", false},
        {"made since as written", [](const std::string& f) { std::ofstream(f + "/new.txt") << "n"; },
         "save/new.txt", true},
        {"removed since", [](const std::string& f) { fs::remove(f + "/Slot.002"); }, "save/slot.002", false},
    };
    for (const Step& s : steps) {
        if (s.change) {
            s.change(folder);
            age();
        }
        EXPECT_EQ(plat::Files().Exists(s.path), s.exists) << s.what;
    }
    plat::Files().SetGameFolder("");
}

}  // namespace
