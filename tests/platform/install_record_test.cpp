/*
 * Checks install records kept in files and in memory, the file attribute, time and free-space
 * calls, and the writing of desktop entries. The file-backed tests share a fixture that points the
 * process-wide record root at a temporary folder, so keys turn into paths below it. They write
 * through one handle and read through another. Where the layout on disk matters, the raw text of
 * the file is compared too, so a writer and reader that agree on a wrong format still fail.
 */
#include "platform/install_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_ops.h"
#include "platform/shell_links.h"
#include "tests/common/test_support.h"

namespace {

using testing_support::Sjis;
using testing_support::TempDir;

// Binary mode keeps line endings as stored, so callers can compare exact text. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class InstallRecordFileTest : public ::testing::Test {
protected:
    void SetUp() override { plat::SetInstallRecordRoot(temp.Path()); }
    // Runs before the temp member is destroyed, so the root stops naming the folder before the
    // fixture lets go of it.
    void TearDown() override { plat::SetInstallRecordRoot(""); }
    TempDir temp;
    std::string key = Sjis("SOFTWARE\\PAVO\\トリヴェナ");
};

TEST_F(InstallRecordFileTest, WrittenValuesReadBackFromOneFilePerKey) {
    plat::InstallRecordStore& store = plat::InstallRecords();
    EXPECT_EQ(store.Open(key.c_str(), plat::RecordAccess::Read), nullptr);
    {
        // The inner scope destroys the writing handle before the file is read, so the checks below
        // do not depend on when a write reaches the disk.
        auto k = store.Create(key.c_str());
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->WriteText("Dir", Sjis("/games/トリヴェナ")));
        EXPECT_TRUE(k->WriteNumber("InstType", 3));
        // Each value takes one line of the file, so text with a line break is refused and leaves
        // no CD entry behind.
        EXPECT_FALSE(k->WriteText("CD", "two\nlines"));
    }
    std::string file = plat::InstallRecordFile(key.c_str());
    EXPECT_EQ(file, temp.Path() + "/SOFTWARE/PAVO/トリヴェナ.ini");
    // Numbers are stored as eight hex digits, so 3 becomes dword:00000003.
    EXPECT_EQ(ReadText(file),
              "[SOFTWARE\\PAVO\\トリヴェナ]\nDir=\"/games/トリヴェナ\"\nInstType=dword:00000003\n");

    auto k = store.Open(key.c_str(), plat::RecordAccess::Read);
    ASSERT_NE(k, nullptr);
    std::string dir;
    std::uint32_t type = 0;
    EXPECT_TRUE(k->ReadText("Dir", &dir));
    EXPECT_EQ(dir, Sjis("/games/トリヴェナ"));
    EXPECT_TRUE(k->ReadNumber("InstType", &type));
    EXPECT_EQ(type, 3u);
    // Dir exists but holds quoted text; asking for it as a number fails instead of converting it.
    EXPECT_FALSE(k->ReadNumber("Dir", &type));
    EXPECT_FALSE(k->ReadText("CD", &dir));
    // A key opened for reading is never written.
    EXPECT_FALSE(k->WriteText("CD", "x"));
    EXPECT_TRUE(store.Delete(key.c_str()));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(InstallRecordFileTest, DamagedValuesAndPathsOutsideTheRootAreRefused) {
    std::string file = plat::InstallRecordFile(key.c_str());
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // Dir lacks its closing quote and 1x is not a hex number, while CD is whole: a damaged line
    // must not spoil its neighbours. The section name differs from the key, and CD is still found.
    std::ofstream(file) << "[x]\nDir=\"/games/cut\nCD=\"/media/cd\"\nInstType=dword:1x\n";
    auto k = plat::InstallRecords().Open(key.c_str(), plat::RecordAccess::Read);
    ASSERT_NE(k, nullptr);
    std::string text;
    std::uint32_t number = 0;
    EXPECT_FALSE(k->ReadText("Dir", &text));
    EXPECT_TRUE(k->ReadText("CD", &text));
    EXPECT_FALSE(k->ReadNumber("InstType", &number));
    // The first .. cancels SOFTWARE and the second would climb above the root, so no path is
    // returned.
    EXPECT_EQ(plat::InstallRecordFile("SOFTWARE\\..\\..\\etc"), "");
    EXPECT_EQ(plat::InstallRecordFile(""), "");
}

TEST(MemoryInstallRecords, DeniedWritesStillAllowReading) {
    plat::MemoryInstallRecords store;
    // The handle dies at the end of this statement; the value lives on in the store for the later
    // Open.
    store.Create("K")->WriteText("Dir", "/x");
    store.DenyWrites(true);
    EXPECT_EQ(store.Create("K"), nullptr);
    EXPECT_EQ(store.Open("K", plat::RecordAccess::ReadWrite), nullptr);
    auto k = store.Open("K", plat::RecordAccess::Read);
    ASSERT_NE(k, nullptr);
    std::string dir;
    EXPECT_TRUE(k->ReadText("Dir", &dir));
    EXPECT_FALSE(k->WriteText("Dir", "/y"));
}

TEST(FileOperations, AttributesTimesFreeSpaceAndTheProgramsOwnPath) {
    TempDir temp;
    std::string file = temp.File("a.pac");
    std::ofstream(file) << "abc";
    EXPECT_EQ(plat::GetFileAttributes(file.c_str()), plat::FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(plat::SetFileAttributes(file.c_str(), plat::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(plat::GetFileAttributes(file.c_str()), plat::FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(plat::SetFileAttributes(file.c_str(), plat::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(plat::GetFileAttributes(temp.Path().c_str()), plat::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(plat::GetFileAttributes(temp.File("none").c_str()), plat::INVALID_FILE_ATTRIBUTES);

    // The two times differ and use their lowest digits, so swapped fields or lost precision would
    // show.
    plat::FileTimes set{1500000000123456789LL, 1400000000987654321LL}, got;
    EXPECT_TRUE(plat::SetFileTimes(file.c_str(), set));
    EXPECT_TRUE(plat::GetFileTimes(file.c_str(), &got));
    EXPECT_EQ(got.lastAccess, set.lastAccess);
    EXPECT_EQ(got.lastWrite, set.lastWrite);

    std::uint64_t free = 0;
    // A folder still to be made is asked about through the nearest one that exists.
    EXPECT_TRUE(plat::GetFreeBytes(temp.File("not/yet/made").c_str(), &free));
    EXPECT_GT(free, 0u);
    // 5 << 20 is 5242880, which the query for "/" must then report exactly, whatever the disk
    // holds.
    plat::SetFreeBytesForTest(5 << 20);
    EXPECT_TRUE(plat::GetFreeBytes("/", &free));
    EXPECT_EQ(free, 5u << 20);
    plat::SetFreeBytesForTest(-1);

    std::string own = plat::ProgramPath();
    EXPECT_EQ(own.substr(own.rfind('/') + 1), "platform_tests");
}

TEST(DesktopEntries, ProgramsGetAnExecLineAndDocumentsALink) {
    TempDir temp;
    std::string program = temp.File("my \"game\"");
    std::ofstream(program) << "#!/bin/sh\n";
    // Only the program is given the execute permission here; it must come out as an Application
    // with an Exec line, the readme as a Link with a URL.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream(temp.File("readme.txt")) << "hello";
    plat::DesktopEntry game{Sjis("トリヴェナ"), program, temp.Path(), program, ""};
    plat::DesktopEntry readme{"README", temp.File("readme.txt"), temp.Path(), "", ""};
    ASSERT_TRUE(plat::WriteDesktopEntry(temp.File("a.desktop").c_str(), game));
    ASSERT_TRUE(plat::WriteDesktopEntry(temp.File("b.desktop").c_str(), readme));
    // A quote in the program's name is escaped twice, once for the quoted Exec argument and once
    // for the entry's string value, so the file holds two backslashes before it. Icon carries the
    // same path unescaped.
    EXPECT_EQ(ReadText(temp.File("a.desktop")),
              "[Desktop Entry]\nType=Application\nName=トリヴェナ\nExec=\"" + temp.Path() +
                  "/my \\\\\"game\\\\\"\"\nPath=" + temp.Path() + "\nTerminal=false\nIcon=" + program +
                  "\nComment=\n");
    EXPECT_EQ(ReadText(temp.File("b.desktop")), "[Desktop Entry]\nType=Link\nName=README\nURL=file://" +
                                                    temp.File("readme.txt") + "\nComment=\n");
}

}  // namespace
