/*
 * Builds the game folder that the engine tests run in. SetUp puts the fixture's drive table behind
 * the platform layer, on top of the base fixture's setup, and TearDown undoes the two in reverse
 * order. The helpers create any parent folders, and WriteTone goes through Write for that.
 */
#include "tests/engine/game_folder_fixture.h"

#include <filesystem>

#include "tools/soundgen/sound_fixture.h"

namespace testing_support {

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

void GameFolderFixture::SetUp() {
    PlatformFixture::SetUp();
    plat::SetDrives(&drives);
}

void GameFolderFixture::TearDown() {
    // The platform layer holds a pointer to a member of this fixture, so it must let go before the
    // fixture is destroyed.
    plat::SetDrives(nullptr);
    PlatformFixture::TearDown();
}

void GameFolderFixture::Write(const std::string& relative, const std::string& bytes) {
    std::filesystem::path p = temp->File(relative);
    std::filesystem::create_directories(p.parent_path());
    // A failed ASSERT marks the test as failed but returns only from this helper, so the calling
    // test goes on.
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

void GameFolderFixture::WriteTone(const std::string& relative, double seconds) {
    sndfix::Bytes bytes;
    if (relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".snd") == 0)
        bytes = sndfix::RawMusic(sndfix::ToBytes(sndfix::Tone(seconds, 44100, 2, 440.0)), 0);
    else
        bytes = sndfix::Wav(sndfix::ToBytes(sndfix::Tone(seconds, 44100, 1, 440.0)), 1, 44100, 16);
    Write(relative, std::string(bytes.begin(), bytes.end()));
}

}  // namespace testing_support
