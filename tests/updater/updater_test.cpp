#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/dialog.h"
#include "platform/file_ops.h"
#include "platform/files.h"
#include "platform/install_record.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/shell_links.h"
#include "tests/common/faulty_files.h"
#include "tests/common/test_support.h"
#include "updater/installer.h"
#include "updater/update_app.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Sjis;
using testing_support::Utf8;

// Shift-JIS like the other texts passed to the program; the checks turn box and dialog texts back
// to UTF-8 instead.
const std::string kKey = Sjis("SOFTWARE\\PAVO\\トリヴェナ");

// Gives an empty string for a missing file too, so a comparison with "" does not prove that the
// file exists.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the contents of an existing file. The stream is a temporary, so the data is written out
// and the file closed when the call returns.
void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A temp folder with the updater in upd/ (its package in upd/BELMORAN/) and the game
// installed in game/; records, dialogs and drives are the test versions.
class UpdaterTest : public testing_support::PlatformFixture {
protected:
    // The base class goes first because it makes the temporary folder that every path here starts
    // from. The platform layer keeps pointers to this fixture's members until TearDown takes them
    // back.
    void SetUp() override {
        PlatformFixture::SetUp();
        root = temp->Path();
        plat::SetProgramPathForTest(root + "/upd/update");
        plat::SetInstallRecords(&records);
        plat::SetDialogs(&dialogs);
        plat::SetDrives(&drives);
        plat::SetLauncher(&launcher);
        plat::SetApplicationsFoldersForTest(root + "/apps", root + "/apps-all");
        fs::create_directories(root + "/upd/BELMORAN");
        fs::create_directories(root + "/game");
    }
    // Global hooks still pointing at members of this fixture would dangle in the next test, so all
    // are reset before the members are destroyed. The free space is reset here as well, though
    // only InstallTest sets it.
    void TearDown() override {
        plat::SetProgramPathForTest("");
        plat::SetInstallRecords(nullptr);
        plat::SetDialogs(nullptr);
        plat::SetDrives(nullptr);
        plat::SetLauncher(nullptr);
        plat::SetApplicationsFoldersForTest("", "");
        plat::SetFreeBytesForTest(-1);
        PlatformFixture::TearDown();
    }

    // Writes a record as a finished install leaves it. Without the type, the record is incomplete
    // and counts as not installed.
    void WriteRecord(bool withType = true) {
        auto key = records.Create(kKey.c_str());
        key->WriteText("Dir", root + "/game");
        key->WriteText("CD", "d:");
        if (withType) key->WriteNumber("InstType", 1);
    }

    // The first entry of the global list is filled in at run time and must be set before Configure
    // reads the list. Configure also loads the record, so a later change to the record needs a new
    // Installer.
    void Configure(upd::Installer& installer) {
        upd::kInstallList[0] = upd::kProgramFile;
        installer.Configure(upd::kInstallList, upd::kUpdateList, upd::kLabelList, plat::kNoWindow, 0,
                            upd::kBrand, upd::kTitle, upd::kFolderWord, upd::kRequiredMegabytes);
    }

    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& r : boxes.Records()) texts.push_back(Utf8(r.text));
        return texts;
    }

    std::string root;
    plat::MemoryInstallRecords records;
    plat::MemoryDialogs dialogs;
    plat::FixedDrives drives;
    plat::RecordingLauncher launcher;
};

TEST_F(UpdaterTest, TheRecordIsCompleteOnlyWithAllThreeValues) {
    struct Case {
        const char* what;
        bool key, type, denyWrites;
        int expected;
    };
    const Case cases[] = {
        {"complete", true, true, false, 1},
        {"no InstType", true, false, false, 0},
        {"no key", false, false, false, 0},
        {"complete, but the user may not write it", true, true, true, 1},
    };
    // Denied writes are lifted before the record is written and set again only afterwards;
    // otherwise the last case would have no record to read. That case shows that reading needs no
    // right to write.
    for (const Case& c : cases) {
        records.Keys().clear();
        records.DenyWrites(false);
        if (c.key) WriteRecord(c.type);
        records.DenyWrites(c.denyWrites);
        upd::Installer installer;
        Configure(installer);
        EXPECT_EQ(installer.Installed(), static_cast<std::uint32_t>(c.expected)) << c.what;
        if (c.expected) {
            EXPECT_EQ(std::string(installer.InstallFolder()), root + "/game") << c.what;
            EXPECT_EQ(std::string(installer.SourceFolder()), "d:") << c.what;
            EXPECT_EQ(installer.InstallType(), 1u);
        }
    }
    // Writing: a denied write and a write that fails half way both give 0.
    upd::Installer installer;
    Configure(installer);
    records.DenyWrites(true);
    EXPECT_EQ(installer.SaveInstallRecord(), 0);
    records.DenyWrites(false);
    // Dir and CD can still be written here and only the last value fails, yet the whole save must
    // report 0.
    records.FailWritesOf("InstType");
    EXPECT_EQ(installer.SaveInstallRecord(), 0);
}

TEST_F(UpdaterTest, AFolderThatDoesNotFitTheRecordIsRefused) {
    using testing_support::TempDir;
    auto key = records.Create(kKey.c_str());
    key->WriteText("Dir", "/" + std::string(259, 'a'));
    key->WriteText("CD", "d:");
    key->WriteNumber("InstType", 1);
    upd::Installer installer;
    Configure(installer);
    EXPECT_EQ(installer.Installed(), 0u);
    // A folder that fits, but not with a file name after it: the update says so.
    const std::string nearlyFullFolder = root + "/" + std::string(250 - root.size() - 1, 'a');
    fs::create_directories(nearlyFullFolder);
    key->WriteText("Dir", nearlyFullFolder);
    WriteText(root + "/upd/BELMORAN/srp_2.pac", "new");
    upd::Installer nearlyFull;
    Configure(nearlyFull);
    ASSERT_EQ(nearlyFull.Installed(), 1u);
    nearlyFull.ApplyUpdate();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], nearlyFullFolder + "\nフォルダのパスが長すぎます。");
    // The file record too: a value cut before its closing quote is not read.
    TempDir recordRoot;
    plat::SetInstallRecordRoot(recordRoot.Path());
    plat::SetInstallRecords(nullptr);
    WriteText(plat::InstallRecordFile(kKey.c_str()),
              "Dir=\"/games/cut\nCD=\"d:\"\nInstType=dword:00000001\n");
    upd::Installer fromFile;
    Configure(fromFile);
    EXPECT_EQ(fromFile.Installed(), 0u);
    WriteText(plat::InstallRecordFile(kKey.c_str()),
              "Dir=\"" + root + "/game\"\nCD=\"d:\"\nInstType=dword:00000001\n");
    upd::Installer whole;
    Configure(whole);
    EXPECT_EQ(whole.Installed(), 1u);
    plat::SetInstallRecordRoot("");
}

// The source array ends with a null pointer, while the copy ends with an empty string that is
// included in the count: 17 names and the end make 18.
TEST_F(UpdaterTest, NameListsEndWithAnEmptyEntry) {
    int count = 0;
    upd::kInstallList[0] = upd::kProgramFile;
    upd::StringList list = upd::CopyStringList(upd::kInstallList, &count);
    EXPECT_EQ(count, 18);
    EXPECT_EQ(list.size(), 18u);
    EXPECT_EQ(list[0], "belmoran");
    EXPECT_EQ(list[16], "Setting.exe");
    EXPECT_EQ(list[17], "");
    // An entry keeps at most 31 characters, so the 40 given here are cut. The count may be left
    // out by passing null.
    const char* longName[] = {"0123456789012345678901234567890123456789", nullptr};
    EXPECT_EQ(upd::CopyStringList(longName, nullptr)[0].size(), 31u);
}

// Without an install record the source folder is searched for. Drive c is no disc, d has the right
// label but no program file, and e has another label, so f is the first that fits.
TEST_F(UpdaterTest, TheMediaSearchSkipsADiscWithoutTheGameAndElseUsesTheUpdatersFolder) {
    fs::create_directories(root + "/discD/BELMORAN");
    fs::create_directories(root + "/discF/BELMORAN");
    WriteText(root + "/discF/BELMORAN/belmoran", "game");
    drives.Set('c', {plat::kDriveFixed, "", "/"});
    drives.Set('d', {plat::kDriveCdRom, "BELMORAN", root + "/discD"});
    drives.Set('e', {plat::kDriveCdRom, "OTHER", root + "/discE"});
    drives.Set('f', {plat::kDriveCdRom, "BELMORAN", root + "/discF"});
    upd::Installer installer;
    Configure(installer);
    EXPECT_EQ(std::string(installer.SourceFolder()), "f:\\BELMORAN");
    // The program folder stays empty when a disc supplies the source; it is set only when the
    // search falls back to the updater's own folder.
    EXPECT_EQ(std::string(installer.ProgramFolder()), "");

    drives.Clear();
    upd::Installer noMedia;
    Configure(noMedia);
    EXPECT_EQ(std::string(noMedia.SourceFolder()), root + "/upd\\BELMORAN");
    EXPECT_EQ(std::string(noMedia.ProgramFolder()), root + "/upd");
}

// The package name is in capitals and the installed one is not. The installed file has to be
// replaced under its own name, which the folder listing below proves: a second file differing only
// in case would show up there.
TEST_F(UpdaterTest, APackageOfOneArchiveUpdatesOnlyThatFileWithItsTimes) {
    WriteRecord();
    WriteText(root + "/upd/BELMORAN/SRP_2.PAC", "new scripts");
    WriteText(root + "/game/srp_2.pac", "old");
    WriteText(root + "/game/grd.pac", "pictures");
    std::string package = root + "/upd/BELMORAN/SRP_2.PAC";
    // The two times differ, so swapping them or setting both from one would be noticed.
    plat::FileTimes times{1300000000000000000LL, 1200000000000000000LL};
    ASSERT_TRUE(plat::SetFileTimes(package.c_str(), times));

    upd::Installer installer;
    Configure(installer);
    installer.ApplyUpdate();
    // Times first: reading the file would move its access time.
    plat::FileTimes copied;
    ASSERT_TRUE(plat::GetFileTimes((root + "/game/srp_2.pac").c_str(), &copied));
    EXPECT_EQ(copied.lastWrite, times.lastWrite);
    EXPECT_EQ(copied.lastAccess, times.lastAccess);
    EXPECT_EQ(ReadText(root + "/game/srp_2.pac"), "new scripts");
    EXPECT_EQ(ReadText(root + "/game/grd.pac"), "pictures");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root + "/game"))
        names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order. The exact list also shows that no .part file is
    // left behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({"grd.pac", "srp_2.pac"}));
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(Utf8(boxes.Records()[0].text), "アップデートが完了しました。");
    EXPECT_EQ(Utf8(boxes.Records()[0].caption), "終了");
}

TEST_F(UpdaterTest, AFileThatCannotBeReplacedStopsTheUpdateAndSaysWhich) {
    WriteRecord();
    for (const char* name : {"grd.pac", "srp_2.pac", "srp_3.pac"})
        WriteText(root + "/upd/BELMORAN/" + name, "new");
    // A folder where the archive belongs: no copy can take its place.
    WriteText(root + "/game/srp_2.pac/inside", "installed");
    upd::Installer installer;
    Configure(installer);
    installer.ApplyUpdate();
    EXPECT_EQ(ReadText(root + "/game/grd.pac"), "new");
    EXPECT_EQ(ReadText(root + "/game/srp_2.pac/inside"), "installed");
    EXPECT_FALSE(fs::exists(root + "/game/srp_3.pac"));
    EXPECT_FALSE(fs::exists(root + "/game/srp_2.pac.part"));
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>({"srp_2.pac のコピーに失敗しました。\n処理を中止します。"}));

    // An install folder that is gone is reported too, never passed over in silence.
    boxes.Clear();
    fs::remove_all(root + "/game");
    installer.ApplyUpdate();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"grd.pac のコピーに失敗しました。\n処理を中止します。"}));
}

// Only a record that names an existing folder by its full path is an installation: an
// empty folder would put the update at the root, a relative one wherever the updater was
// started.
TEST_F(UpdaterTest, ARecordWhoseFolderIsNotAnExistingFullPathIsNoInstallation) {
    WriteText(root + "/upd/BELMORAN/srp_2.pac", "new");
    WriteText(root + "/a file", "not a folder");
    // "game" also names a folder below the working folder (the temp folder).
    struct Case {
        const char* what;
        std::string dir;
        bool installed;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"relative", "game", false},
        {"relative with a dot", "./game", false},
        {"missing", root + "/gone", false},
        {"a file in its place", root + "/a file", false},
        {"good", root + "/game", true},
        {"good, with its separator", root + "/game/", true},
    };
    const std::string warning =
        "インストールがされてませんでした。\nインストールを行ってからアップデートしてください。";
    for (const Case& c : cases) {
        records.Keys().clear();
        auto key = records.Create(kKey.c_str());
        key->WriteText("Dir", c.dir);
        key->WriteText("CD", "d:");
        key->WriteNumber("InstType", 1);
        boxes.Clear();
        upd::Installer installer;
        Configure(installer);
        EXPECT_EQ(installer.Installed(), c.installed ? 1u : 0u) << c.what;
        // Pressing update on a record taken for an installation would write where it
        // points: only the cases that pass the check go on.
        if ((installer.Installed() != 0) != c.installed) continue;
        dialogs.QueueScript([](plat::MemoryDialogs& d, plat::DialogHandle dialog) {
            d.Press(dialog, 1008);
            d.Cancel(dialog);
        });
        EXPECT_EQ(upd::RunUpdater(installer), 0) << c.what;
        EXPECT_EQ(BoxTexts(),
                  std::vector<std::string>({c.installed ? "アップデートが完了しました。" : warning}))
            << c.what;
        EXPECT_EQ(fs::exists(root + "/game/srp_2.pac"), c.installed) << c.what;
        fs::remove(root + "/game/srp_2.pac");
    }
    EXPECT_FALSE(fs::exists(root + "/srp_2.pac"));
    EXPECT_FALSE(fs::exists(root + "/gone"));
    EXPECT_EQ(ReadText(root + "/a file"), "not a folder");
}

// No package beside the program, or one with none of the listed files, is said as such,
// with the folder looked in: never a completion when nothing was copied.
TEST_F(UpdaterTest, AMissingOrEmptyPackageIsSaidWithItsPath) {
    WriteRecord();
    WriteText(root + "/game/srp_2.pac", "installed");
    const std::string said =
        root + "/upd/BELMORAN\nアップデートデータがプログラムと同じ場所に見つかりませんでした。";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"no package folder", [&] { fs::remove_all(root + "/upd/BELMORAN"); }},
        {"an empty package folder", [&] { fs::create_directories(root + "/upd/BELMORAN"); }},
        {"only other files",
         [&] {
             WriteText(root + "/upd/BELMORAN/notes.txt", "hello");
             WriteText(root + "/upd/BELMORAN/srp_7.pac", "not listed");
             fs::create_directories(root + "/upd/BELMORAN/srp_2.pac");
         }},
    };
    for (const Case& c : cases) {
        fs::remove_all(root + "/upd/BELMORAN");
        c.make();
        boxes.Clear();
        upd::Installer installer;
        Configure(installer);
        ASSERT_EQ(installer.Installed(), 1u);
        installer.ApplyUpdate();
        ASSERT_EQ(boxes.Records().size(), 1u) << c.what;
        EXPECT_EQ(Utf8(boxes.Records()[0].text), said) << c.what;
        EXPECT_EQ(Utf8(boxes.Records()[0].caption), "確認") << c.what;
        EXPECT_EQ(boxes.Records()[0].type, MB_ICONWARNING) << c.what;
        EXPECT_EQ(ReadText(root + "/game/srp_2.pac"), "installed") << c.what;
    }
}

// A read-only installed archive is made writable before the copy, so the update
// replaces it and says so.
TEST_F(UpdaterTest, AReadOnlyInstalledFileIsReplaced) {
    WriteRecord();
    WriteText(root + "/upd/BELMORAN/srp_2.pac", "new scripts");
    WriteText(root + "/upd/BELMORAN/srp_3.pac", "more");
    const std::string installed = root + "/game/srp_2.pac";
    WriteText(installed, "old");
    ASSERT_TRUE(plat::SetFileAttributes(installed.c_str(), plat::FILE_ATTRIBUTE_READONLY));
    plat::FileTimes times{1300000000000000000LL, 1200000000000000000LL};
    ASSERT_TRUE(plat::SetFileTimes((root + "/upd/BELMORAN/srp_2.pac").c_str(), times));
    upd::Installer installer;
    Configure(installer);
    installer.ApplyUpdate();
    EXPECT_EQ(ReadText(installed), "new scripts");
    EXPECT_EQ(ReadText(root + "/game/srp_3.pac"), "more");
    EXPECT_EQ(plat::GetFileAttributes(installed.c_str()) & plat::FILE_ATTRIBUTE_READONLY, 0u);
    plat::FileTimes copied;
    ASSERT_TRUE(plat::GetFileTimes(installed.c_str(), &copied));
    EXPECT_EQ(copied.lastWrite, times.lastWrite);
    EXPECT_FALSE(fs::exists(installed + ".part"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"アップデートが完了しました。"}));
}

// Reads go through a hook: to cut them short as a failing disc does, or to act while
// the copy runs.
class HookedReads : public testing_support::ForwardingFiles {
public:
    using Hook = std::function<std::size_t(plat::File& file, void* buffer, std::size_t size)>;
    HookedReads(plat::FileSystem& real, Hook hook) : ForwardingFiles(real), m_hook(std::move(hook)) {}
    std::unique_ptr<plat::File> Open(const char* path, plat::FileMode mode) override {
        auto f = m_real.Open(path, mode);
        if (!f || mode != plat::FileMode::Read) return f;
        return std::make_unique<Hooked>(std::move(f), m_hook);
    }

private:
    struct Hooked : plat::File {
        Hooked(std::unique_ptr<plat::File> f, Hook h) : file(std::move(f)), hook(std::move(h)) {}
        // The hook gets the real file and decides both what lands in the buffer and what count the
        // caller sees.
        std::size_t Read(void* b, std::size_t s) override { return hook(*file, b, s); }
        std::size_t Write(const void* d, std::size_t s) override { return file->Write(d, s); }
        bool Seek(std::uint64_t o) override { return file->Seek(o); }
        std::uint64_t Tell() override { return file->Tell(); }
        std::uint64_t Size() override { return file->Size(); }
        bool Sync() override { return file->Sync(); }
        std::unique_ptr<plat::File> file;
        Hook hook;
    };
    Hook m_hook;
};

TEST_F(UpdaterTest, AShortCopyOrACancelNeverCutsTheInstalledFile) {
    WriteRecord();
    WriteText(root + "/upd/BELMORAN/srp_2.pac", std::string(200000, 'n'));
    WriteText(root + "/game/srp_2.pac", "installed");
    upd::Installer installer;
    Configure(installer);
    // The bytes are read but reported as none, so the copy sees the end long before the 200000
    // bytes the file has. Files() is called before SetFiles, so the wrapper holds the real file
    // system and not itself.
    HookedReads failing(plat::Files(), [](plat::File& f, void* b, std::size_t s) {
        f.Read(b, s);
        return std::size_t{0};
    });
    plat::SetFiles(&failing);
    installer.ApplyUpdate();
    // Taken back before the wrapper goes out of scope, and so that the second part copies through
    // the real file system.
    plat::SetFiles(nullptr);
    EXPECT_EQ(ReadText(root + "/game/srp_2.pac"), "installed");
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>({"srp_2.pac のコピーに失敗しました。\n処理を中止します。"}));

    // A cancel requested before the copy: nothing replaced, the hand-shake moves on.
    installer.RequestCancel();
    std::string source = root + "/upd/BELMORAN/srp_2.pac", destination = root + "/game/srp_2.pac";
    // The result is 1 although nothing was copied: a cancel is not a copy error and must not bring
    // up the failure message. CopyFile acknowledges the request by moving the flag to 2; a whole
    // Install goes on to 3.
    EXPECT_EQ(installer.CopyFile(destination.c_str(), source.c_str(), "srp_2.pac"), 1);
    EXPECT_EQ(installer.CancelFlag(), 2u);
    EXPECT_EQ(ReadText(destination), "installed");
    EXPECT_FALSE(fs::exists(destination + ".part"));
}

TEST_F(UpdaterTest, TheUpdateDialogWarnsWithoutARecordAndCancelEndsTheProgram) {
    // The script runs inside RunUpdater, once the dialog is open, and stands in for the user. It
    // must close the dialog itself, since without a record the update button leaves it open.
    dialogs.QueueScript([&](plat::MemoryDialogs& d, plat::DialogHandle dialog) {
        EXPECT_EQ(Utf8(d.Find(dialog)->caption), "トリヴェナ Updata");
        EXPECT_EQ(Utf8(d.GetText(dialog, 1009)), "トリヴェナ　を\nアップデートしますか？");
        plat::Rect r = d.DialogRect(dialog);
        // The dialog is centred on a 1920 x 1080 screen; its size of 187 x 51 is in dialog units
        // and is turned into pixels first.
        EXPECT_EQ(r.left, (1920 - 187 * plat::kDialogUnitPixels) / 2);
        EXPECT_EQ(r.top, (1080 - 51 * plat::kDialogUnitPixels) / 2);
        d.Press(dialog, 1008);
        EXPECT_TRUE(d.IsOpen(dialog));
        d.Cancel(dialog);
    });
    upd::Installer installer;
    EXPECT_EQ(upd::RunUpdater(installer), 0);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(Utf8(boxes.Records()[0].text),
              "インストールがされてませんでした。\nインストールを行ってからアップデートしてください。");
    EXPECT_EQ(Utf8(boxes.Records()[0].caption), "確認");
    EXPECT_EQ(boxes.Records()[0].type, MB_ICONWARNING);
    EXPECT_EQ(dialogs.Opened().size(), 1u);
}

TEST_F(UpdaterTest, TheUpdateButtonCopiesThePackageAndEndsTheDialog) {
    WriteRecord();
    WriteText(root + "/upd/BELMORAN/mus_2.pac", "music");
    // The script does not cancel here: with a record present, the button itself must end the
    // dialog after the copy.
    dialogs.QueueScript([](plat::MemoryDialogs& d, plat::DialogHandle dialog) { d.Press(dialog, 1008); });
    upd::Installer installer;
    EXPECT_EQ(upd::RunUpdater(installer), 0);
    EXPECT_EQ(ReadText(root + "/game/mus_2.pac"), "music");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"アップデートが完了しました。"}));
    EXPECT_FALSE(dialogs.IsOpen(dialogs.Opened().at(0)));
}

TEST_F(UpdaterTest, ASecondInstanceEndsWithoutAWindowOrAWord) {
    // The test holds the lock under the same class name and title as the updater, so RunUpdater
    // finds itself to be the second instance.
    int lock = plat::AcquireInstanceLock(upd::kClassName, upd::kTitle);
    ASSERT_GE(lock, 0);
    upd::Installer installer;
    EXPECT_EQ(upd::RunUpdater(installer), 0);
    EXPECT_TRUE(dialogs.Opened().empty());
    EXPECT_TRUE(boxes.Records().empty());

    // The program itself, started beside the first.
    std::string command =
        "XDG_RUNTIME_DIR='" + root + "' '" BELMORAN_BINARY_DIR "/update' 2>'" + root + "/err'";
    // Leaving quietly counts as success, so the exit status is 0 as well. The shell collects what
    // the program prints on its error output in the err file.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadText(root + "/err"), "");
    plat::ReleaseInstanceLock(lock);
}

// The installer operations.

class InstallTest : public UpdaterTest {
protected:
    // The base SetUp has to come first, since it sets root. The package has only four of the
    // listed files; the others are absent from the source, and the installs below succeed without
    // them.
    void SetUp() override {
        UpdaterTest::SetUp();
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        // With HOME at the root, the base folder lies below the user's home, which selects the
        // user's own menu entries over those for all users.
        setenv("HOME", root.c_str(), 1);
        for (const char* name : {"belmoran", "grd.pac", "readme.txt", "uninst.exe"})
            WriteText(root + "/upd/BELMORAN/" + name, std::string("data of ") + name);
        fs::permissions(root + "/upd/BELMORAN/belmoran", fs::perms::owner_all);
        // 5000 megabytes in bytes, above the 4000 an install asks for, so only the space test has
        // to set its own value.
        plat::SetFreeBytesForTest(std::int64_t{5000} << 20);
        Configure(installer);
        installer.SetBaseFolder((root + "/base").c_str());
        // The installer reports progress to a dialog that is already open. Ignore handles no
        // message, so every change seen in the controls comes from the installer.
        progress = dialogs.CreateModeless(kProgressDialog, plat::kNoWindow, Ignore, 0);
        installer.SetDialog(progress);
    }

    static plat::LResult Ignore(plat::DialogHandle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }
    // Only the controls the tests look at or the installer addresses are present: 1000 is the
    // install button, 1005 the progress bar and 1019 a text that is empty again after an install.
    static constexpr plat::DialogControl kProgressControls[] = {
        {1000, plat::ControlKind::Button, 0, 0, 10, 10, "インストール"},
        {1005, plat::ControlKind::Progress, 0, 0, 10, 10, nullptr},
        {1019, plat::ControlKind::Static, 0, 0, 10, 10, nullptr},
        {1021, plat::ControlKind::Static, 0, 0, 10, 10, nullptr},
    };
    static constexpr plat::DialogTemplate kProgressDialog{101, "", 100, 100, kProgressControls};

    // Lists the files below the user's applications folder, as sorted paths relative to it. The
    // check for the folder is needed because the iterator throws when it is missing.
    std::vector<std::string> Entries() {
        std::vector<std::string> names;
        if (!fs::exists(root + "/apps")) return names;
        for (const auto& e : fs::recursive_directory_iterator(root + "/apps"))
            if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root + "/apps").string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The environment belongs to the whole test process, so the old HOME is put back for the tests
    // that follow.
    void TearDown() override {
        setenv("HOME", savedHome.c_str(), 1);
        UpdaterTest::TearDown();
    }

    std::string savedHome;
    upd::Installer installer;
    plat::DialogHandle progress = plat::kNoDialog;
};

// Follows one install from the folder question to the record and the menu entries, then removes it
// all again through the same Installer. The boxes accept the questions here, as no answer is
// queued.
TEST_F(InstallTest, InstallCopiesWithProgressRecordsAndAddsThreeEntriesThatUninstallRemoves) {
    // This is the text kept in the record. On disk, the backslashes stand for folder levels, so
    // the files are found under base/PAVO/BELMORAN.
    std::string folder = root + "/base\\PAVO\\BELMORAN";
    ASSERT_EQ(installer.RunInstall(), 1);
    EXPECT_EQ(installer.Installed(), 1u);
    EXPECT_EQ(std::string(installer.InstallFolder()), folder);
    EXPECT_EQ(ReadText(root + "/base/PAVO/BELMORAN/grd.pac"), "data of grd.pac");
    // The bar runs from 0 to 1000, whatever the number of bytes.
    EXPECT_EQ(dialogs.ProgressPosition(progress, 1005), 1000);
    EXPECT_EQ(installer.CopiedBytes(), installer.SumSelectedSizes());
    EXPECT_EQ(dialogs.GetText(progress, 1019), "");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({folder + "\nフォルダを作成します。\nよろしいですか？",
                                                    "インストールが完了しました。"}));
    auto key = records.Open(kKey.c_str(), plat::RecordAccess::Read);
    ASSERT_NE(key, nullptr);
    std::string dir;
    EXPECT_TRUE(key->ReadText("Dir", &dir));
    EXPECT_EQ(dir, folder);
    // An install below the user's home gets the user's own entries.
    std::vector<std::string> expected = {"PAVO/トリヴェナ/README.desktop",
                                         "PAVO/トリヴェナ/アンインストール.desktop",
                                         "PAVO/トリヴェナ/トリヴェナ.desktop"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
    EXPECT_FALSE(fs::exists(root + "/apps-all"));
    // The menu entry is read by the desktop, not by the game's platform layer, so its path must be
    // written with slashes only.
    EXPECT_NE(ReadText(root + "/apps/PAVO/トリヴェナ/トリヴェナ.desktop")
                  .find("Exec=\"" + root + "/base/PAVO/BELMORAN/belmoran\""),
              std::string::npos);
    // An entry the installer did not make. Uninstall has to leave it and the applications folder
    // alone while it removes its own emptied folders.
    WriteText(root + "/apps/other.desktop", "keep");

    boxes.Clear();
    ASSERT_EQ(installer.Uninstall(), 1);
    EXPECT_EQ(installer.Installed(), 0u);
    EXPECT_EQ(Entries(), std::vector<std::string>({"other.desktop"}));
    EXPECT_FALSE(fs::exists(root + "/apps/PAVO"));
    // The game folder itself stays, without any file in it.
    EXPECT_TRUE(fs::is_empty(root + "/base/PAVO/BELMORAN"));
    EXPECT_EQ(records.Open(kKey.c_str(), plat::RecordAccess::Read), nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(
                              {"トリヴェナ のアンインストールを開始します。\n開始してもよろしいですか？",
                               "アンインストールが完了しました。"}));
}

// The record is written after the copy, so its failure has to undo work already done: the copied
// files go, the partly written key goes, and no menu entry is left. The button is enabled again so
// that the user can retry.
TEST_F(InstallTest, AFailedRecordWriteRollsBackTheCopiedFiles) {
    records.FailWritesOf("InstType");
    EXPECT_EQ(installer.RunInstall(), 0);
    EXPECT_EQ(installer.Installed(), 0u);
    EXPECT_TRUE(fs::is_empty(root + "/base/PAVO/BELMORAN"));
    EXPECT_EQ(records.Open(kKey.c_str(), plat::RecordAccess::Read), nullptr);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(BoxTexts().back(),
              "インストールが正常に行われませんでした。\nもう一度ご確認の上、インストールを行ってください。");
    EXPECT_TRUE(dialogs.Enabled(progress, 1000));
}

TEST_F(InstallTest, ACancelDuringTheCopyLeavesNothingInstalled) {
    // Three blocks need several reads, so a request made at the first one comes while the copy
    // still has data ahead of it.
    WriteText(root + "/upd/BELMORAN/grd.pac", std::string(3 * upd::kCopyBlock, 'p'));
    // The player cancels while the copy thread reads the big archive.
    HookedReads cancelling(plat::Files(), [&](plat::File& f, void* b, std::size_t s) {
        // Only the enlarged grd.pac is bigger than one block, so the smaller files are copied
        // without a cancel. belmoran comes before it in the list and is the file the rollback has
        // to remove.
        if (f.Size() > upd::kCopyBlock) installer.RequestCancel();
        return f.Read(b, s);
    });
    plat::SetFiles(&cancelling);
    int result = installer.Install();
    plat::SetFiles(nullptr);
    EXPECT_EQ(result, 0);
    // The value 3 is the end of the exchange: the copy has stopped and Install has finished its
    // part.
    EXPECT_EQ(installer.CancelFlag(), 3u);
    EXPECT_TRUE(fs::is_empty(root + "/base/PAVO/BELMORAN"));
    EXPECT_EQ(records.Open(kKey.c_str(), plat::RecordAccess::Read), nullptr);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(InstallTest, TooLittleSpaceOrARefusedFolderStopsBeforeAnyCopy) {
    // One megabyte below the limit; exactly 4000, as set further down, passes the space check and
    // gets as far as the folder question.
    plat::SetFreeBytesForTest(std::int64_t{3999} << 20);
    EXPECT_EQ(installer.Install(), 0);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(Utf8(boxes.Records()[0].text),
              root +
                  "/base ドライブの空き容量が足りません。\n今現在のドライブの容量は "
                  "3999Mです。\nインストールするには 約4000Mの容量が必要です。");
    plat::SetFreeBytesForTest(std::int64_t{4000} << 20);
    boxes.Clear();
    boxes.Answer(IDNO);
    EXPECT_EQ(installer.Install(), 0);
    // The folder may be made only after a yes, so a no leaves even the base folder absent.
    EXPECT_FALSE(fs::exists(root + "/base"));
    // A base folder too long for the record is refused before anything is made.
    installer.SetBaseFolder(("/" + std::string(250, 'b')).c_str());
    boxes.Clear();
    EXPECT_EQ(installer.Install(), 0);
    EXPECT_NE(BoxTexts().at(0).find("フォルダのパスが長すぎます。"), std::string::npos);
}

TEST_F(InstallTest, ATinyInstallReachesTheEndOfItsProgressAndUnselectedItemsStayOut) {
    for (const char* name : {"belmoran", "grd.pac", "readme.txt", "uninst.exe"})
        WriteText(root + "/upd/BELMORAN/" + name, "x");
    fs::permissions(root + "/upd/BELMORAN/belmoran", fs::perms::owner_all);
    // Items are numbered like the install list, whose first entry is the program, so 1 is grd.pac.
    // Three files of one byte remain, which gives the sum of 3 checked below.
    installer.SetSelection(1, false);
    ASSERT_EQ(installer.Install(), 1);
    EXPECT_EQ(installer.SumSelectedSizes(), 3u);
    // The bar must reach its end even when the total is far smaller than its 1000 steps.
    EXPECT_EQ(dialogs.ProgressPosition(progress, 1005), 1000);
    EXPECT_FALSE(fs::exists(root + "/base/PAVO/BELMORAN/grd.pac"));
    EXPECT_TRUE(fs::exists(root + "/base/PAVO/BELMORAN/readme.txt"));
    // The shell opens what the installed game has.
    EXPECT_EQ(installer.LaunchGame(), 1);
    EXPECT_EQ(installer.OpenReadme(), 1);
    // The launcher only records the paths it is given, so no program is started. They keep the
    // backslashes of the install folder.
    EXPECT_EQ(launcher.opened, std::vector<std::string>({root + "/base\\PAVO\\BELMORAN\\belmoran",
                                                         root + "/base\\PAVO\\BELMORAN\\readme.txt"}));
}

TEST_F(InstallTest, TheItemSelectionShowsTheRequiredSpace) {
    struct Case {
        bool a, b, c;
        int megabytes;
    };
    // The base is 140, and the three items add 1200, 220 and 740: the second alone gives 360, and
    // all together 2300.
    for (const Case& c :
         {Case{false, false, false, 140}, Case{true, false, false, 1340}, Case{false, true, false, 360},
          Case{false, false, true, 880}, Case{true, true, true, 2300}})
        EXPECT_EQ(upd::ComputeRequiredMegabytes(c.a, c.b, c.c), c.megabytes);

    dialogs.QueueScript([](plat::MemoryDialogs& d, plat::DialogHandle dialog) {
        EXPECT_EQ(d.GetText(dialog, 1011), "140M");
        EXPECT_TRUE(d.Checked(dialog, 1020));
        d.Press(dialog, 1020);  // always on
        EXPECT_TRUE(d.Checked(dialog, 1020));
        // Control 1021 selects the first item, so the figure rises by 1200 to 1340.
        d.Press(dialog, 1021);
        EXPECT_EQ(d.GetText(dialog, 1011), "1340M");
        d.Press(dialog, 1015);
        EXPECT_EQ(d.GetText(dialog, 1011), "1340M byte");
        d.Press(dialog, 1012);
    });
    // The dialog procedure gets its Installer through the last parameter. The result is the id of
    // the button that closed the dialog, and the selection is stored in the Installer.
    EXPECT_EQ(dialogs.RunModal(upd::SelectItemsDialog(), plat::kNoWindow, upd::SelectItemsDialogProc,
                               reinterpret_cast<plat::LParam>(&installer)),
              1012);
    EXPECT_EQ(installer.RequiredMegabytes(), 1340u);
    EXPECT_EQ(installer.InstallType(), 1u);
    // No script is queued for this second run, and it returns 99, which differs from the 1012 of
    // an accepted selection.
    EXPECT_EQ(dialogs.RunModal(upd::SelectItemsDialog(), plat::kNoWindow, upd::SelectItemsDialogProc,
                               reinterpret_cast<plat::LParam>(&installer)),
              99);
}

// The full installer dialog (the shipped program has only dialog 105): its controls
// reach the installer operations through the update dialog's own procedure.
constexpr plat::DialogControl kFullControls[] = {
    {1000, plat::ControlKind::Button, 7, 7, 60, 14, "インストール"},
    {1001, plat::ControlKind::Button, 7, 23, 60, 14, "アンインストール"},
    {1002, plat::ControlKind::Button, 7, 39, 60, 14, "終了"},
    {1003, plat::ControlKind::Button, 70, 7, 40, 14, "参照"},
    {1004, plat::ControlKind::ReadOnlyEdit, 70, 23, 150, 14, nullptr},
    {1005, plat::ControlKind::Progress, 70, 39, 150, 10, nullptr},
    {1006, plat::ControlKind::Button, 7, 55, 60, 14, "README"},
    {1009, plat::ControlKind::Static, 70, 55, 150, 20, nullptr},
    {1014, plat::ControlKind::Button, 7, 71, 60, 14, "タイプ"},
    {1017, plat::ControlKind::Static, 70, 71, 150, 10, "トリヴェナ"},
    {1018, plat::ControlKind::Static, 70, 81, 150, 10, "トリヴェナ"},
    {1019, plat::ControlKind::Static, 70, 91, 150, 10, nullptr},
    {1020, plat::ControlKind::Button, 7, 87, 60, 14, "マニュアル"},
    {1021, plat::ControlKind::Static, 70, 101, 150, 10, nullptr},
};
constexpr plat::DialogTemplate kFullDialog{105, "", 230, 120, kFullControls};

TEST_F(InstallTest, TheUpdateDialogProcedureRunsTheInstallerControls) {
    plat::ScriptedFolderBrowser browser;
    plat::SetFolderBrowser(&browser);
    fs::create_directories(root + "/chosen");
    browser.Answer(root + "/chosen");
    const std::string folder = root + "/chosen\\PAVO\\BELMORAN";
    dialogs.QueueScript([&](plat::MemoryDialogs& d, plat::DialogHandle dialog) {
        EXPECT_EQ(d.GetText(dialog, 1004), root + "/base\\PAVO\\BELMORAN");
        // The path display on its light ground, the two headings bold at 16 pixels.
        plat::ControlStyle path = d.StyleOf(dialog, 1004);
        EXPECT_TRUE(path.hasBackground);
        EXPECT_EQ(path.background, plat::Rgb(236, 233, 216));
        EXPECT_FALSE(path.hasText);
        for (auto [id, colour] :
             {std::pair{1017, plat::Rgb(255, 255, 255)}, std::pair{1018, plat::Rgb(0, 0, 0)}}) {
            plat::ControlStyle heading = d.StyleOf(dialog, id);
            EXPECT_TRUE(heading.hasText) << id;
            EXPECT_EQ(heading.text, colour) << id;
            EXPECT_EQ(heading.fontPixels, 16) << id;
            EXPECT_TRUE(heading.bold) << id;
        }
        plat::ControlStyle plain = d.StyleOf(dialog, 1019);
        EXPECT_FALSE(plain.hasText || plain.hasBackground || plain.bold || plain.fontPixels);

        d.Press(dialog, 1003);
        EXPECT_EQ(d.GetText(dialog, 1004), folder);
        // Install: dialog 109 first (its script below chooses install).
        d.Press(dialog, 1000);
        EXPECT_EQ(installer.Installed(), 1u);
        EXPECT_EQ(std::string(installer.InstallFolder()), folder);
        EXPECT_EQ(ReadText(root + "/chosen/PAVO/BELMORAN/grd.pac"), "data of grd.pac");
        EXPECT_EQ(d.ProgressPosition(dialog, 1005), 1000);
        EXPECT_EQ(Utf8(d.GetText(dialog, 1000)), "インストール");
        EXPECT_FALSE(d.Enabled(dialog, 1000));
        EXPECT_TRUE(d.Enabled(dialog, 1001));
        d.Press(dialog, 1006);
        d.Press(dialog, 1020);
        EXPECT_EQ(launcher.opened,
                  std::vector<std::string>({folder + "\\readme.txt", root + "/upd\\manual\\manual.html"}));
        d.Press(dialog, 1014);
        EXPECT_EQ(installer.InstallType(), 1u);
        d.Press(dialog, 1014);
        EXPECT_EQ(installer.InstallType(), 0u);
        d.Press(dialog, 1001);
        EXPECT_EQ(installer.Installed(), 0u);
        EXPECT_FALSE(fs::exists(root + "/chosen/PAVO/BELMORAN/grd.pac"));
        // Installed no more: install can be chosen again, here cancelled in dialog 109.
        EXPECT_TRUE(d.Enabled(dialog, 1000));
        boxes.Clear();
        d.Press(dialog, 1000);
        EXPECT_EQ(installer.Installed(), 0u);
        EXPECT_TRUE(boxes.Records().empty());
        EXPECT_TRUE(d.IsOpen(dialog));
        d.Press(dialog, 1002);
        EXPECT_FALSE(d.IsOpen(dialog));
    });
    dialogs.QueueScript([](plat::MemoryDialogs& d, plat::DialogHandle dialog) {
        EXPECT_EQ(Utf8(d.Find(dialog)->caption), "インストールする項目の選択");
        d.Press(dialog, 1012);
    });
    dialogs.QueueScript([](plat::MemoryDialogs& d, plat::DialogHandle dialog) { d.Press(dialog, 1013); });
    EXPECT_EQ(dialogs.RunModal(kFullDialog, plat::kNoWindow, upd::UpdateDialogProc,
                               reinterpret_cast<plat::LParam>(&installer)),
              2);
    std::vector<int> opened;
    for (plat::DialogHandle h : dialogs.Opened()) opened.push_back(dialogs.DialogId(h));
    // The progress dialog of the fixture, the full dialog, dialog 109 twice.
    EXPECT_EQ(opened, std::vector<int>({101, 105, 109, 109}));
    plat::SetFolderBrowser(nullptr);
}

// Served while the install copies: the host's turn presses the dialog's cancel button.
class PumpingDialogs : public plat::MemoryDialogs {
public:
    void Pump() override {
        if (turn) turn();
    }
    std::function<void()> turn;
};

TEST_F(InstallTest, CancelInTheUpdateDialogWhileTheInstallCopiesStopsTheCopyNotTheDialog) {
    PumpingDialogs host;
    plat::SetDialogs(&host);
    WriteText(root + "/upd/BELMORAN/grd.pac", std::string(3 * upd::kCopyBlock, 'p'));
    // The big archive's copy waits until the cancel has been asked for.
    HookedReads waiting(plat::Files(), [&](plat::File& f, void* b, std::size_t s) {
        if (f.Size() > upd::kCopyBlock)
            for (long i = 0; i < 100000000L && installer.CancelFlag() == 0; ++i) std::this_thread::yield();
        return f.Read(b, s);
    });
    plat::DialogHandle full = plat::kNoDialog;
    bool pressed = false;
    host.turn = [&] {
        if (full == plat::kNoDialog || !installer.IsCopying() || pressed) return;
        pressed = true;
        host.Cancel(full);
    };
    host.QueueScript([&](plat::MemoryDialogs& d, plat::DialogHandle dialog) {
        full = dialog;
        plat::SetFiles(&waiting);
        d.Press(dialog, 1000);
        plat::SetFiles(nullptr);
        EXPECT_TRUE(d.IsOpen(dialog));
        EXPECT_EQ(installer.CancelFlag(), 3u);
        EXPECT_EQ(installer.Installed(), 0u);
        EXPECT_TRUE(d.Enabled(dialog, 1000));
        d.Cancel(dialog);
    });
    host.QueueScript([](plat::MemoryDialogs& d, plat::DialogHandle dialog) { d.Press(dialog, 1012); });
    EXPECT_EQ(host.RunModal(kFullDialog, plat::kNoWindow, upd::UpdateDialogProc,
                            reinterpret_cast<plat::LParam>(&installer)),
              2);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(fs::is_empty(root + "/base/PAVO/BELMORAN"));
    EXPECT_EQ(BoxTexts().back(),
              "インストールが正常に行われませんでした。\nもう一度ご確認の上、インストールを行ってください。");
    plat::SetDialogs(&dialogs);
}

TEST_F(InstallTest, TheFolderBrowserRefusesAFolderThatIsNotThere) {
    plat::ScriptedFolderBrowser browser;
    plat::SetFolderBrowser(&browser);
    fs::create_directories(root + "/chosen");
    browser.Answer(root + "/missing");
    browser.Answer(root + "/chosen");
    // One call asks twice: after the missing folder it shows the box and opens the browser again,
    // still starting from the old base folder. Only the existing folder is taken over.
    EXPECT_EQ(installer.BrowseForFolder(), 1);
    EXPECT_EQ(std::string(installer.BaseFolder()), root + "/chosen");
    EXPECT_EQ(browser.starts, std::vector<std::string>({root + "/base", root + "/base"}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"不正なフォルダです"}));
    // Both queued answers are used up, so this browser closes without a choice and the call gives
    // 0.
    EXPECT_EQ(installer.BrowseForFolder(), 0);
    // The browser is local to this test and TearDown does not reset it, so the pointer has to be
    // cleared here.
    plat::SetFolderBrowser(nullptr);
}

}  // namespace
