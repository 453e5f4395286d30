/*
 * Pins the byte layout of a PAC archive built in memory, then drives the pac program through the
 * shell: pack, list, extract, and a damaged archive. The command line test reads the packed
 * archive back with the library, so program and library must agree on the format.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/test_support.h"
#include "tools/pac/pac_archive.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

TEST(PacToolTest, BuildWritesTheExactLayout) {
    std::vector<std::uint8_t> out;
    std::string error;
    // Offsets count from the base, not from the start of the file: "ab" lies at 0 with 3 bytes,
    // and both the empty "c" and "d" start at 3. Numbers are little-endian.
    ASSERT_TRUE(pac::Build({{"ab", Bytes("xyz")}, {"c", Bytes("")}, {"d", Bytes("Q")}}, &out, &error));
    const std::vector<std::uint8_t> expected = {
        3,   0,   2, 37, 0, 0, 0,           // count, name field, base = 7 + 3 x 10
        'a', 'b', 0, 0,  0, 0, 3, 0, 0, 0,  // "ab" fills the field: no terminator
        'c', 0,   3, 0,  0, 0, 0, 0, 0, 0,  // an empty entry
        'd', 0,   3, 0,  0, 0, 1, 0, 0, 0, 'x', 'y', 'z', 'Q',
    };
    EXPECT_EQ(out, expected);
    // The seven-character name exceeds the limit of 3 passed last; an empty name is refused with
    // the default limit.
    EXPECT_FALSE(pac::Build({{"toolong", Bytes("")}}, &out, &error, 3));
    EXPECT_FALSE(pac::Build({{"", Bytes("")}}, &out, &error));
}

TEST(PacToolTest, CommandLinePacksListsAndExtracts) {
    testing_support::TempDir dir;
    const std::string tool = std::string(BELMORAN_BINARY_DIR) + "/bin/pac";
    ASSERT_TRUE(pac::WriteFile(dir.File("bg01.grp"), Bytes("picture")));
    ASSERT_TRUE(pac::WriteFile(dir.File("op.mpg"), Bytes("movie")));
    const std::string pack =
        tool + " pack " + dir.File("grd.pac") + " " + dir.File("bg01.grp") + " opening=" + dir.File("op.mpg");
    ASSERT_EQ(std::system(pack.c_str()), 0);
    std::vector<pac::EntryInfo> entries;
    std::string error;
    ASSERT_TRUE(pac::List(dir.File("grd.pac"), &entries, &error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "bg01");
    EXPECT_EQ(entries[1].name, "opening");
    // Entry names after the output folder narrow the extraction, so bg01 must not appear in it.
    const std::string extract = tool + " extract " + dir.File("grd.pac") + " " + dir.File("out") + " opening";
    ASSERT_EQ(std::system(extract.c_str()), 0);
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(pac::ReadFile(dir.File("out/opening"), &data));
    EXPECT_EQ(data, Bytes("movie"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out/bg01")));
    const std::string list = tool + " list " + dir.File("grd.pac") + " > /dev/null";
    EXPECT_EQ(std::system(list.c_str()), 0);
    // The file is shorter than the seven-byte header.
    ASSERT_TRUE(pac::WriteFile(dir.File("bad.pac"), Bytes("\x05\x00\x04")));
    const std::string bad = tool + " list " + dir.File("bad.pac") + " 2> /dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

}  // namespace
