#pragma once
// A test game folder (the platform fixture's temp folder) with a drive table the
// test fills and helpers that write files and archives into it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/common/test_support.h"
#include "tools/pac/pac_archive.h"

namespace testing_support {

class GameFolderFixture : public PlatformFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the game folder, making its folders.
    void Write(const std::string& relative, const std::string& bytes);
    // Packs (name, bytes) pairs into an archive below the game folder.
    void Pack(const std::string& relative, const std::vector<std::pair<std::string, std::string>>& entries);
    std::string Game(const std::string& relative) const { return temp->File(relative); }
    // A sound file of a tone below the game folder: ".wav" a 44100 Hz mono WAV, ".snd"
    // raw music with its loop header at 0.
    void WriteTone(const std::string& relative, double seconds = 0.1);

    plat::FixedDrives drives;
};

std::vector<std::uint8_t> Bytes(const std::string& s);

}  // namespace testing_support
