/*
 * Runs FileLocator on real files in a temporary game folder. A lookup turns a name and a category
 * into a path with a byte range, trying loose files, then archives, then a disc with the right
 * label, and leaves the result in the locator's members, which the tests read after the call.
 * PacLookup, the archive step, is also tested alone with intact, damaged and randomly altered
 * archives. The other tests cover the choice of the save folder, which depends on environment
 * variables, and the stderr lines for names that are not found.
 */
#include "engine/resource/file_locator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/files.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

using testing_support::GameFolderFixture;
using testing_support::Sjis;

class FileLocatorTest : public GameFolderFixture {
protected:
    // Reads back the range a lookup gave, so a wrong offset shows up as wrong content. A failed
    // read is recorded as a test failure, but the function still returns.
    std::string ReadAt(const std::string& path, std::uint32_t offset, std::uint32_t size) {
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(plat::Files().ReadRange(path.c_str(), offset, size, &out));
        return std::string(out.begin(), out.end());
    }
};

TEST_F(FileLocatorTest, SearchOrderAndArchiveEntries) {
    Write("grp/loose.bmp", "BM-loose");
    Write("CHR/Other.GRP", "chr-other");
    // "longname" is the longest name and therefore fills the name field. That makes the query
    // "longnamex" the hard case: a comparison that stopped at the end of the field would accept
    // it.
    Pack("grd.pac", {{"loose", "in-grd"},
                     {"shared", "grd-shared"},
                     {"ab", "grd-ab"},
                     {"Mixed", "grd-mixed"},
                     {"longname", "grd-long"}});
    // The file is named in capitals, yet the expected path is "Agrd.pac": the locator reports its
    // own spelling, and files are opened without regard to letter case.
    Pack("AGRD.PAC", {{"shared", "agrd-shared"}, {"ab", "agrd-ab"}});
    Pack("grd_2.pac", {{"shared", "grd2-shared"}});

    struct Case {
        const char* name;
        std::uint32_t category;
        std::uint32_t found;
        const char* path;
        // Place in the category's search order, where a lower number is tried earlier. For
        // pictures the loose .bmp is 0, grd_2.pac is 2 and Agrd.pac is 3, which is why "shared"
        // comes from grd_2.pac although all three archives have it.
        std::uint32_t slot;
        const char* data;  // bytes at (offset, size) for archive hits
    } cases[] = {
        {"loose", RES_PICTURE, 1, "grp/loose.bmp", 0, nullptr},     // loose beats the archive
        {"other", RES_CHARACTER, 1, "chr/other.grp", 1, nullptr},   // letter case of the folder and file
        {"shared", RES_PICTURE, 1, "grd_2.pac", 2, "grd2-shared"},  // grd_2 beats Agrd beats grd
        {"ab", RES_PICTURE, 1, "Agrd.pac", 3, "agrd-ab"},
        {"AB", RES_PICTURE, 1, "Agrd.pac", 3, "agrd-ab"},
        {"mixed", RES_CHARACTER, 1, "grd.pac", 7, "grd-mixed"},
        {"long", RES_PICTURE, 0, nullptr, 0, nullptr},       // a prefix does not match
        {"longnamex", RES_PICTURE, 0, nullptr, 0, nullptr},  // nor does a longer name
        {"shared", RES_VOICE, 0, nullptr, 0, nullptr},
        {"", RES_PICTURE, 0, nullptr, 0, nullptr},
        {"shared", RES_PICTURE_PATH, 0, nullptr, 0, nullptr},  // two-name patterns are refused
        {"shared", RES_SAVE_FILE, 0, nullptr, 0, nullptr},
        {"shared", 16, 0, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A new locator for each case, so no result or remembered state of an earlier lookup can
        // satisfy a later one.
        FileLocator locator;
        ASSERT_EQ(locator.Find(c.name, c.category, 1), c.found) << c.name << " in " << c.category;
        if (!c.found) continue;
        EXPECT_STREQ(locator.m_resultPath, c.path) << c.name;
        EXPECT_EQ(locator.m_resultSlot, c.slot) << c.name;
        if (c.data) {
            EXPECT_EQ(ReadAt(locator.m_resultPath, locator.m_resultOffset, locator.m_resultSize), c.data)
                << c.name;
        } else {
            // A loose hit has the range 0, 0, and its path names the file itself.
            EXPECT_EQ(locator.m_resultOffset, 0u);
            EXPECT_EQ(locator.m_resultSize, 0u);
            EXPECT_TRUE(plat::Files().Exists(locator.m_resultPath));
        }
    }
    EXPECT_TRUE(boxes.Records().empty());
}

// The offset returned counts from the start of the archive file, not from its data. Here the
// directory ends at 7 + 20 = 27, and the 5 bytes of "first" put "second!" at 32.
TEST_F(FileLocatorTest, EntryOffsetIsBasePlusOffset) {
    Pack("srp.pac", {{"a", "first"}, {"bb", "second!"}});
    std::uint32_t offset = 0, size = 0;
    ASSERT_EQ(FileLocator::PacLookup("srp.pac", "bb", &offset, &size), 1u);
    // Header 7 bytes, two entries of name field 2 + 8 bytes, then "first".
    EXPECT_EQ(offset, 7u + 2 * 10 + 5);
    EXPECT_EQ(size, 7u);
    // A name that fills the whole name field has no terminator.
    ASSERT_EQ(FileLocator::PacLookup("srp.pac", "BB", &offset, &size), 1u);
    // "b" is only the beginning of "bb". This and the two calls below, with a missing archive and
    // an empty name, count as plain misses.
    EXPECT_EQ(FileLocator::PacLookup("srp.pac", "b", &offset, &size), 0u);
    EXPECT_EQ(FileLocator::PacLookup("missing.pac", "a", &offset, &size), 0u);
    EXPECT_EQ(FileLocator::PacLookup("srp.pac", "", &offset, &size), 0u);
}

TEST_F(FileLocatorTest, DamagedArchivesFindNothing) {
    Pack("good.pac", {{"one", "1111"}, {"two", "2222"}});
    std::ifstream in(Game("good.pac"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An entry is its 3-byte name and 8 bytes for offset and size, so the directory ends at 7 + 22
    // = 29 and the whole file is 37 bytes long.
    const std::size_t directoryEnd = 7 + 2 * (3 + 8);
    std::string zeroNames = bytes;
    zeroNames[2] = 0;
    std::string hugeSize = bytes;
    // The index is 25: past the header, the entry "one", the name "two" and its 4-byte offset.
    // With 0x7F there the size is at least 127, more than the 37 bytes of the file.
    hugeSize[7 + 11 + 3 + 4] = static_cast<char>(0x7F);  // size of "two" beyond the end
    std::string hugeBase = bytes;
    hugeBase[6] = static_cast<char>(0xFF);
    struct Case {
        const char* label;
        std::string archive;
    } cases[] = {
        {"header only", bytes.substr(0, 5)},
        {"short directory", bytes.substr(0, directoryEnd - 4)},
        {"data cut", bytes.substr(0, bytes.size() - 2)},
        {"name length 0", zeroNames},
        {"size past the end", hugeSize},
        {"base past the end", hugeBase},
    };
    for (const Case& c : cases) {
        Write("grd.pac", c.archive);
        FileLocator locator;
        // The lookup is for the second entry because its data comes last, so cutting even two
        // bytes from the end makes its range run out of the file.
        EXPECT_EQ(locator.Find("two", RES_PICTURE, 1), 0u) << c.label;
    }
    // The entry before the damage is still found when only the later data is cut.
    Write("grd.pac", bytes.substr(0, bytes.size() - 2));
    FileLocator locator;
    EXPECT_EQ(locator.Find("one", RES_PICTURE, 1), 1u);
}

// The limit is on the whole path, not on the name. "grp/", 60 letters and ".bmp" make 68
// characters, which is too long, while the same name inside grd.pac gives a path of 7.
TEST_F(FileLocatorTest, ResultsLongerThanTheResultPathAreNotFound) {
    const std::string name(60, 'n');
    Write("grp/" + name + ".bmp", "BM");
    FileLocator locator;
    EXPECT_EQ(locator.Find(name.c_str(), RES_PICTURE, 1), 0u);
    // The archive path is short, so a long entry name inside an archive is found.
    Pack("grd.pac", {{name, "data"}});
    EXPECT_EQ(locator.Find(name.c_str(), RES_PICTURE, 1), 1u);
    EXPECT_STREQ(locator.m_resultPath, "grd.pac");
}

// Adds a locator that looks for a disc labelled GAMEDISC with the game in its folder DATA. SetUp
// adds no drive, so each test decides which ones exist.
class DiscFallbackTest : public FileLocatorTest {
protected:
    void SetUp() override {
        FileLocatorTest::SetUp();
        disc = std::make_unique<testing_support::TempDir>();
        locator.SetDisc("GAMEDISC", "DATA");
        locator.EnableDiscSearch(1);
    }
    // Every disc added here shows the same folder; only the letter and the label tell them apart.
    void AddDisc(char letter, const char* label) {
        drives.Set(letter, plat::DriveInfo{plat::kDriveCdRom, label, disc->Path()});
    }
    std::unique_ptr<testing_support::TempDir> disc;
    FileLocator locator;
};

TEST_F(DiscFallbackTest, FindsTheNameOnTheDiscWithTheLabel) {
    std::filesystem::create_directories(disc->File("data"));
    std::vector<pac::Entry> entries = {{"pic", testing_support::Bytes("on-disc")}};
    std::string error;
    ASSERT_TRUE(pac::Write(disc->File("data/GRD.PAC"), entries, &error));
    // Drive d has the right label but is a fixed disk, and e is a disc drive with another label.
    // Only f meets both conditions, so the expected path proves that type and label are both
    // checked.
    drives.Set('d', plat::DriveInfo{plat::kDriveFixed, "GAMEDISC", disc->Path()});
    drives.Set('e', plat::DriveInfo{plat::kDriveCdRom, "OTHER", disc->Path()});
    AddDisc('f', "GAMEDISC");
    ASSERT_EQ(locator.Find("pic", RES_PICTURE, 1), 1u);
    // The path is the drive's root, the folder given to SetDisc and the archive name. The folder
    // on disk is "data" and the file "GRD.PAC", so letter case is ignored on the disc as well.
    EXPECT_STREQ(locator.m_resultPath, "f:\\DATA/grd.pac");
    EXPECT_EQ(ReadAt(locator.m_resultPath, locator.m_resultOffset, locator.m_resultSize), "on-disc");
    EXPECT_TRUE(boxes.Records().empty());
    // A name the disc lacks either: 0 without a prompt.
    EXPECT_EQ(locator.Find("absent", RES_PICTURE, 1), 0u);
    EXPECT_TRUE(boxes.Records().empty());
}

// A disc with another label counts as no disc. The last argument of Find sets the patience: with 1
// the box comes six times before the lookup gives up, with 0 just once.
TEST_F(DiscFallbackTest, NoDiscPromptsSixTimesThenGivesUp) {
    AddDisc('d', "WRONG");
    EXPECT_EQ(locator.Find("pic", RES_PICTURE, 1), 0u);
    ASSERT_EQ(boxes.Records().size(), 6u);
    for (const auto& r : boxes.Records()) {
        EXPECT_EQ(r.text, Sjis("ゲームディスクをドライブに入れてください。"));
        EXPECT_EQ(r.caption, Sjis("確認"));
        EXPECT_EQ(r.type, 0u);
    }
    boxes.Clear();
    EXPECT_EQ(locator.Find("pic", RES_PICTURE, 0), 0u);
    EXPECT_EQ(boxes.Records().size(), 1u);
}

// For pictures and movies a local archive or folder is enough to keep the prompt away, even when
// it lacks the name. The file "Dgrd.pac" holds a single "x" and is no valid archive, so its
// presence alone counts.
TEST_F(DiscFallbackTest, NoPromptWhenTheArchivesAreHereOrTheCategoryHasNoDisc) {
    struct Case {
        const char* label;
        std::uint32_t category;
        const char* localFile;
    } cases[] = {
        {"sound effects never use the disc", RES_SE, nullptr},
        {"a local picture archive", RES_PICTURE, "Dgrd.pac"},
        {"a local movie folder", RES_MOVIE, "movie/keep"},
    };
    for (const Case& c : cases) {
        if (c.localFile) Write(c.localFile, "x");
        boxes.Clear();
        EXPECT_EQ(locator.Find("absent", c.category, 1), 0u) << c.label;
        EXPECT_TRUE(boxes.Records().empty()) << c.label;
    }
    // SetDisc and EnableDiscSearch were not called on this one. A voice is missing just the same,
    // but without the disc search nobody is asked for a disc.
    FileLocator off;
    EXPECT_EQ(off.Find("absent", RES_VOICE, 1), 0u);
    EXPECT_TRUE(boxes.Records().empty());
}

// The search starts at the drive found last, not after it, so a second call gives e again although
// g matches too. Once e is gone it moves on to g, and when nothing matches the start goes back to
// 0.
TEST_F(DiscFallbackTest, SearchResumesAtTheLastFoundDrive) {
    AddDisc('e', "GAMEDISC");
    AddDisc('g', "GAMEDISC");
    char root[8];
    ASSERT_EQ(locator.FindDiscDrive(root, sizeof root), 1u);
    EXPECT_STREQ(root, "e:\\");
    ASSERT_EQ(locator.FindDiscDrive(root, sizeof root), 1u);
    EXPECT_STREQ(root, "e:\\");
    drives.Remove('e');
    ASSERT_EQ(locator.FindDiscDrive(root, sizeof root), 1u);
    EXPECT_STREQ(root, "g:\\");
    drives.Remove('g');
    EXPECT_EQ(locator.FindDiscDrive(root, sizeof root), 0u);
    EXPECT_EQ(locator.m_nextDrive, 0u);
    // An empty label is refused, while one that is too long is accepted and cut to 15 characters.
    EXPECT_EQ(locator.SetDisc("", "DATA"), 0u);
    EXPECT_EQ(locator.SetDisc("A-VERY-LONG-VOLUME-LABEL", "DATA"), 1u);
    EXPECT_STREQ(locator.m_discLabel, "A-VERY-LONG-VOL");
}

// Environment of one test, restored afterwards.
class ScopedEnv {
public:
    // A null value removes the variable, which is not the same as setting it to an empty text. The
    // old value is copied because the pointer from getenv may not survive the setenv that follows.
    ScopedEnv(const char* name, const std::string* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Guards end in reverse order, so a second guard on the same variable first brings back the
    // value the first one had set.
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name has to outlive the guard; string literals do.
    const char* m_name;
    std::string m_old;
    // Tells a variable that was not set from one that was set but empty.
    bool m_had = false;
};

TEST_F(FileLocatorTest, SaveFolderTypes) {
    const std::string home = temp->File("home");
    const std::string shared = temp->File("shared");
    std::filesystem::create_directories(home + "/Documents");
    std::filesystem::create_directories(shared);
    // No folder can be made below /proc, not even by root, so the failure case does not depend on
    // who runs the test.
    const std::string proc = "/proc";
    ScopedEnv h("HOME", &home);
    // With these two variables unset, the data folder follows from HOME alone and the settings of
    // whoever runs the test have no influence.
    ScopedEnv d("XDG_DATA_HOME", nullptr);
    ScopedEnv c("XDG_CONFIG_HOME", nullptr);
    // Two entries, of which the first is expected as the shared folder.
    std::string dirs = shared + ":/usr/share";
    ScopedEnv s("XDG_DATA_DIRS", &dirs);

    struct Case {
        std::int32_t type;
        std::string folder;  // expected save folder
    } cases[] = {
        {0, "save/"},
        {1, home + "/.local/share/Brand/Game/"},
        {2, shared + "/Brand/Game/"},
        {3, home + "/Documents/Brand/Game/"},
    };
    for (const Case& k : cases) {
        FileLocator locator;
        EXPECT_EQ(locator.InitSaveFolder(k.type, "Brand", "Game"), 1u);
        EXPECT_EQ(std::string(locator.m_saveFolder), k.folder) << k.type;
        EXPECT_TRUE(plat::Files().DirectoryExists(locator.m_saveFolder)) << k.type;
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp->File("save")));
    EXPECT_TRUE(boxes.Records().empty());
    // Existing folders are no error.
    FileLocator again;
    EXPECT_EQ(again.InitSaveFolder(1, "Brand", "Game"), 1u);
    EXPECT_TRUE(boxes.Records().empty());

    // A base where nothing can be made: both levels fail, each with its caption.
    ScopedEnv unwritable("XDG_DATA_DIRS", &proc);
    FileLocator locator;
    // The call returns 1 although neither folder could be made, so the return value does not tell
    // a caller of the failure; the boxes do.
    EXPECT_EQ(locator.InitSaveFolder(2, "Brand", "Game"), 1u);
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[0].text, Sjis("セーブファイルを作成できませんでした"));
    EXPECT_EQ(boxes.Records()[0].caption, "Data Error 1");
    EXPECT_EQ(boxes.Records()[1].caption, "Data Error 2");
    EXPECT_EQ(boxes.Records()[0].owner, plat::kNoWindow);
}

// Missing special folders are made; where there is none (no home) or it would be the
// root, and for a type outside 0-3, the game folder's "save" is the save folder.
TEST_F(FileLocatorTest, SaveFolderWithoutHomeOrItsFolders) {
    const std::string home = temp->File("new home");  // nothing made yet
    // Three missing levels, so the parents have to be made as well and not just the last folder.
    const std::string shared = temp->File("no/shared/yet");
    const std::string empty;
    const std::string root = "/";
    ScopedEnv d("XDG_DATA_HOME", nullptr);
    ScopedEnv c("XDG_CONFIG_HOME", nullptr);
    struct Case {
        // A pointer, so that null can mean that HOME is not set at all, apart from the case where
        // it is empty.
        const std::string* home;
        const std::string* dataDirs;
        std::int32_t type;
        std::string folder;
    } cases[] = {
        {&home, &shared, 1, home + "/.local/share/Brand/Game/"},
        {&home, &shared, 2, shared + "/Brand/Game/"},
        {&home, &shared, 3, home + "/Documents/Brand/Game/"},
        {&empty, &shared, 1, "save/"},
        {nullptr, &shared, 3, "save/"},
        {&home, &root, 2, "save/"},
        {&home, &shared, 4, "save/"},
        {&home, &shared, -1, "save/"},
        {&home, &shared, 0x7FFFFFFF, "save/"},
    };
    for (const Case& k : cases) {
        // Set inside the loop, so each case starts from the same environment and not from what the
        // case before left.
        ScopedEnv h("HOME", k.home);
        ScopedEnv s("XDG_DATA_DIRS", k.dataDirs);
        FileLocator locator;
        EXPECT_EQ(locator.InitSaveFolder(k.type, "Brand", "Game"), 1u);
        EXPECT_EQ(std::string(locator.m_saveFolder), k.folder) << k.type;
        EXPECT_TRUE(plat::Files().DirectoryExists(locator.m_saveFolder)) << k.type;
    }
    EXPECT_TRUE(boxes.Records().empty());
}

// The brand and game names become folders below the special folder, never a way out of
// it: a name that is not one plain folder name gives the game folder's "save/" instead,
// with a line on stderr.
TEST_F(FileLocatorTest, SaveFolderNamesStayInsideTheSpecialFolder) {
    const std::string home = temp->File("home");
    ScopedEnv h("HOME", &home);
    ScopedEnv d("XDG_DATA_HOME", nullptr);
    const std::string data = home + "/.local/share/";
    // "ソフト": the second byte of "ソ" is the byte of "\".
    const std::string soft = Sjis("ソフト");
    struct Case {
        // Names made of dots alone are refused, including "...", as are names with either slash
        // and empty ones. A dot inside or at the start of a longer name is fine, as in "Game 2.0"
        // and ".hidden".
        std::string brand, game;
        std::string folder;
    } cases[] = {
        {"Brand", "Game", data + "Brand/Game/"},
        {"Brand", "Game 2.0", data + "Brand/Game 2.0/"},
        {soft, ".hidden", data + soft + "/.hidden/"},
        {"Brand", "..", "save/"},
        {"..", "Game", "save/"},
        {"Brand", "../escape", "save/"},
        {"Brand", "a/b", "save/"},
        {"a\\b", "Game", "save/"},
        {"Brand", "...", "save/"},
        {".", "Game", "save/"},
        {"Brand", "", "save/"},
        {"", "Game", "save/"},
        {"", "", "save/"},
    };
    for (const Case& k : cases) {
        std::string record;
        plat::SetDebugRecord(&record);
        FileLocator locator;
        EXPECT_EQ(locator.InitSaveFolder(1, k.brand.c_str(), k.game.c_str()), 1u);
        // Unhooked at once, because the string lives only for this round and must not be written
        // to afterwards.
        plat::SetDebugRecord(nullptr);
        EXPECT_EQ(std::string(locator.m_saveFolder), k.folder) << k.brand << " | " << k.game;
        EXPECT_TRUE(plat::Files().DirectoryExists(locator.m_saveFolder)) << k.brand << " | " << k.game;
        // Holds in both directions: the line appears when the fallback is taken and is absent when
        // the names are used.
        EXPECT_EQ(record.find("not a plain folder name") != std::string::npos, k.folder == "save/")
            << k.brand << " | " << k.game << ": " << record;
    }
    // Nothing was made beside the user's data folder or in the home folder itself.
    std::vector<std::string> made;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home))
        made.push_back(std::filesystem::relative(e.path(), home).string());
    // Directory iteration has no fixed order, so the list is sorted before it is compared.
    std::sort(made.begin(), made.end());
    // The home folder did not exist before, so this is the full list of what the accepted names
    // made. The Shift-JIS brand is expected on disk in the encoding of this source text.
    EXPECT_EQ(made, (std::vector<std::string>{".local", ".local/share", ".local/share/Brand",
                                              ".local/share/Brand/Game", ".local/share/Brand/Game 2.0",
                                              ".local/share/ソフト", ".local/share/ソフト/.hidden"}));
    EXPECT_TRUE(boxes.Records().empty());
    // Type 0 takes no names at all, so none is refused.
    std::string record;
    plat::SetDebugRecord(&record);
    FileLocator plain;
    EXPECT_EQ(plain.InitSaveFolder(0, "..", "../escape"), 1u);
    plat::SetDebugRecord(nullptr);
    EXPECT_EQ(std::string(plain.m_saveFolder), "save/");
    EXPECT_EQ(record, "");
}

// A name the game asked for that is not there is named once until it has been found; a
// name only tried is never named.
TEST_F(FileLocatorTest, AMissingNameIsNamedOnceUntilItIsFound) {
    // The steps share one locator and build on each other, so their order matters. What has been
    // named is remembered by name and category together: "bg_a" is reported once as a picture and
    // once more as a voice. Finding it clears the memory, so it is named again after the file is
    // removed.
    struct Step {
        const char* label;
        std::function<void()> before;
        const char* name;
        std::uint32_t category;
        std::uint32_t report;
        std::uint32_t found;
        const char* line;  // what stderr gets
    } steps[] = {
        {"asked", nullptr, "bg_a", RES_PICTURE, LOOKUP_NAMED, 0, "belmoran: bg_a: picture not found\n"},
        {"asked again", nullptr, "bg_a", RES_PICTURE, LOOKUP_NAMED, 0, ""},
        {"tried", nullptr, "bg_a", RES_PICTURE, LOOKUP_TRY, 0, ""},
        {"another kind", nullptr, "bg_a", RES_VOICE, LOOKUP_NAMED, 0, "belmoran: bg_a: voice not found\n"},
        {"another name only tried", nullptr, "bg_b", RES_PICTURE, LOOKUP_TRY, 0, ""},
        {"sound", nullptr, "se_a", RES_SE, LOOKUP_NAMED, 0, "belmoran: se_a: sound not found\n"},
        {"music", nullptr, "bgm_a", RES_MUSIC, LOOKUP_NAMED, 0, "belmoran: bgm_a: music not found\n"},
        {"no name", nullptr, "", RES_PICTURE, LOOKUP_NAMED, 0, ""},
        {"found", [&] { Write("grp/bg_a.bmp", "BM"); }, "bg_a", RES_PICTURE, LOOKUP_NAMED, 1, ""},
        {"gone again", [&] { std::filesystem::remove(Game("grp/bg_a.bmp")); }, "bg_a", RES_PICTURE,
         LOOKUP_NAMED, 0, "belmoran: bg_a: picture not found\n"},
    };
    FileLocator locator;
    for (const Step& s : steps) {
        if (s.before) s.before();
        // The capture spans a single lookup, so each step is compared with exactly what it wrote,
        // and an empty expected line means silence.
        testing::internal::CaptureStderr();
        EXPECT_EQ(locator.FindAsked(s.name, s.category, 0, s.report), s.found) << s.label;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), s.line) << s.label;
    }
}

TEST_F(FileLocatorTest, SaveFolderOfTypeZeroThatCannotBeMade) {
    Write("save", "a file in the way");
    FileLocator locator;
    // Type 0 has no brand folder above the save folder, so only one level can fail and only the
    // second caption appears.
    EXPECT_EQ(locator.InitSaveFolder(0, "", ""), 1u);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].caption, "Data Error 2");
}

}  // namespace

namespace {

// Damaged archives of every kind: a lookup either misses or gives a range inside the file.
TEST_F(FileLocatorTest, RandomlyDamagedArchivesStayInBounds) {
    std::vector<pac::Entry> entries;
    // Entry i holds i * 3 bytes, so "e0" is empty and "e11" has 33; an entry of size 0 is among
    // those looked up below.
    for (int i = 0; i < 12; ++i)
        entries.push_back({"e" + std::to_string(i), testing_support::Bytes(std::string(i * 3, 'd'))});
    std::vector<std::uint8_t> good;
    std::string error;
    ASSERT_TRUE(pac::Build(entries, &good, &error));
    std::uint32_t seed = 12345;
    // A small generator with a fixed seed, so each run damages the archives in the same way and a
    // failing round can be repeated. It yields 15 bits, 0 to 32767.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(next() % 6);
        for (int f = 0; f < flips; ++f) bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next());
        // About one round in three is also cut short, to anything from 0 bytes to one less than
        // the full length.
        if (next() % 3 == 0) bytes.resize(next() % bytes.size());
        ASSERT_TRUE(pac::WriteFile(Game("grd.pac"), bytes));
        for (int i = 0; i < 12; i += 5) {
            std::uint32_t offset = 0, size = 0;
            const std::string name = "e" + std::to_string(i);
            // A miss is a valid answer for a damaged archive; only a hit has to keep its range
            // inside the file.
            if (FileLocator::PacLookup("grd.pac", name.c_str(), &offset, &size)) {
                // The sum is taken in 64 bits, since in 32 bits an offset of 0xFFFFFFFF and a size
                // of 2 would wrap to 1 and pass the check.
                EXPECT_LE(static_cast<std::uint64_t>(offset) + size, bytes.size()) << "round " << round;
            }
        }
    }
}

}  // namespace
