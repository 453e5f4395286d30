#include "tests/engine/game_folder_fixture.h"

#include <filesystem>

namespace testing_support {

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

void GameFolderFixture::SetUp() {
    PlatformFixture::SetUp();
    plat::SetDrives(&drives);
}

void GameFolderFixture::TearDown() {
    plat::SetDrives(nullptr);
    PlatformFixture::TearDown();
}

void GameFolderFixture::Write(const std::string& relative, const std::string& bytes) {
    std::filesystem::path p = temp->File(relative);
    std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(pac::WriteFile(p.string(), Bytes(bytes)));
}

void GameFolderFixture::Pack(const std::string& relative,
                             const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<pac::Entry> list;
    for (const auto& [name, bytes] : entries) list.push_back({name, Bytes(bytes)});
    std::filesystem::path p = temp->File(relative);
    std::filesystem::create_directories(p.parent_path());
    std::string error;
    ASSERT_TRUE(pac::Write(p.string(), list, &error)) << error;
}

}  // namespace testing_support
