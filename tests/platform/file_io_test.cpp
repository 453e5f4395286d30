/*
 * Checks ranged reads and atomic writes on real files in a temporary folder. Contents written with
 * WriteFileAtomic are read back with ReadFileBytes, so the two are tested against each other.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/common/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FileIo, ReadsRangesAndRefusesShortOnes) {
    testing_support::TempDir dir;
    const std::string path = dir.File("data.bin");
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(plat::WriteFileAtomic(path.c_str(), data));

    Bytes out;
    // The numbers are offset and length, and a length of 0 means up to the end. With eight bytes,
    // 6 and 0 give {7, 8}, and 8 and 0 succeed with nothing.
    ASSERT_TRUE(plat::ReadFileBytes(path.c_str(), 0, 0, &out));
    EXPECT_EQ(out, data);
    ASSERT_TRUE(plat::ReadFileBytes(path.c_str(), 2, 3, &out));
    EXPECT_EQ(out, (Bytes{3, 4, 5}));
    ASSERT_TRUE(plat::ReadFileBytes(path.c_str(), 6, 0, &out));
    EXPECT_EQ(out, (Bytes{7, 8}));
    ASSERT_TRUE(plat::ReadFileBytes(path.c_str(), 8, 0, &out));
    EXPECT_TRUE(out.empty());

    // 6 + 3 is one past the end: the read fails as a whole and hands back none of the two bytes
    // that exist.
    EXPECT_FALSE(plat::ReadFileBytes(path.c_str(), 6, 3, &out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(plat::ReadFileBytes(path.c_str(), 9, 0, &out));
    EXPECT_FALSE(plat::ReadFileBytes(dir.File("missing").c_str(), 0, 0, &out));
    EXPECT_FALSE(plat::ReadFileBytes(dir.Path().c_str(), 0, 0, &out)) << "a folder is not a file";

    std::uint64_t size = 0;
    ASSERT_TRUE(plat::Files().Size(path.c_str(), &size));
    EXPECT_EQ(size, 8u);
}

TEST(FileIo, AtomicWriteReplacesWholeOrNotAtAll) {
    testing_support::TempDir dir;
    const std::string path = dir.File("save.dat");
    // The first content is longer than the second, so a tail left from it would show.
    ASSERT_TRUE(plat::WriteFileAtomic(path.c_str(), Bytes(100, 0xAA)));
    ASSERT_TRUE(plat::WriteFileAtomic(path.c_str(), Bytes{1, 2}));
    Bytes out;
    ASSERT_TRUE(plat::ReadFileBytes(path.c_str(), 0, 0, &out));
    EXPECT_EQ(out, (Bytes{1, 2}));

    // A temporary that a killed write left behind is replaced and renamed away.
    ASSERT_TRUE(plat::WriteFileAtomic((path + ".tmp").c_str(), Bytes(7, 0xEE)));
    ASSERT_TRUE(plat::WriteFileAtomic(path.c_str(), Bytes{3}));
    ASSERT_TRUE(plat::ReadFileBytes(path.c_str(), 0, 0, &out));
    EXPECT_EQ(out, (Bytes{3}));

    EXPECT_FALSE(plat::WriteFileAtomic(dir.File("no/such/folder/x").c_str(), Bytes{1}));
    // No temporary file is left beside the target.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
    // The one file is save.dat; a surviving temporary would make it two.
    EXPECT_EQ(files, 1);
}

}  // namespace
