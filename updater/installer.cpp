#include "updater/installer.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/shell_links.h"
#include "updater/cp932.h"

namespace upd {
namespace {

// Loading, saving and deleting the install record all go through this one path, so a change here
// orphans the records of existing installs.
const char kRecordPath[] = "SOFTWARE\\PAVO\\トリヴェナ";
const char kConfirm[] = "確認";
const char kEnd[] = "終了";

// Null becomes an empty string and longer text is cut to kPathSize - 1 bytes. The text must not
// lie inside out, because snprintf does not allow overlapping buffers.
void CopyBounded(char (&out)[kPathSize], const char* text) {
    std::snprintf(out, kPathSize, "%s", text ? text : "");
}

// An install folder the updater may write into: absolute (a relative one would follow
// the working folder, an empty one the root) and an existing folder.
bool IsInstallFolder(const char* path) {
    bool absolute = path[0] == '/' || path[0] == '\\' ||
                    (((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/'));
    return absolute && plat::Files().DirectoryExists(path);
}

void DropTrailingSeparator(char* path) {
    std::string s = path;
    // For an empty string size() - 1 wraps round to npos, which is also what LastSeparator
    // returns, so the empty test keeps path[npos] from being written. "c:\games\" has its last
    // separator at 8 of 9 bytes and becomes "c:\games"; a lone "\" stays.
    std::size_t last = LastSeparator(s);
    if (!s.empty() && last == s.size() - 1 && s.size() > 1) path[last] = '\0';
}

}  // namespace

// Copies a null-terminated array, each name cut to kNameSize - 1 bytes, and appends an empty
// string as end mark. Loops over the lists stop at that mark, and element 0 exists even when names
// is null. The count handed out includes the mark.
StringList CopyStringList(const char* const* names, int* outCount) {
    StringList list;
    for (int i = 0; names && names[i]; ++i) list.push_back(std::string(names[i]).substr(0, kNameSize - 1));
    list.push_back("");
    if (outCount) *outCount = static_cast<int>(list.size());
    return list;
}

void FreeStringList(StringList* list) {
    if (list) list->clear();
}

// The first option replaces the base amount and the others add to it: with none the result is 140,
// with the first and third 1340 + 740 = 2080.
int ComputeRequiredMegabytes(bool option1021, bool option1022, bool option1023) {
    int megabytes = option1021 ? 1340 : 140;
    if (option1022) megabytes += 220;
    if (option1023) megabytes += 740;
    return megabytes;
}

bool JoinPath(char (&out)[kPathSize], const char* folder, const char* name) {
    int n = std::snprintf(out, kPathSize, "%s\\%s", folder, name);
    // snprintf returns the length the whole text needs, without its terminator, so a result equal
    // to kPathSize is already cut. The output is emptied then, so that a shortened path cannot
    // name some other file.
    if (n < 0 || static_cast<std::size_t>(n) >= kPathSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool JoinPath(char (&out)[kPathSize], const char* folder, const char* middle, const char* name) {
    int n = std::snprintf(out, kPathSize, "%s\\%s\\%s", folder, middle, name);
    if (n < 0 || static_cast<std::size_t>(n) >= kPathSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Yields the text before the last separator: "c:\a\b" gives "c:\a" and "c:\a" gives "c:", while a
// name without a separator gives an empty string.
std::string FolderOf(const std::string& path) {
    std::size_t last = LastSeparator(path);
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

Installer::Installer() : m_buffer(kCopyBlock) {
    std::string base;
    // Installs go below the user's data folder: a system folder needs privileges the
    // updater does not ask for.
    if (!plat::Files().SpecialFolder(plat::kFolderUserData, &base)) base = "c:\\Program Files";
    CopyBounded(m_baseFolder, base.c_str());
    // Everything starts selected, so SetSelection is needed only to leave files out. The fill
    // works per byte and gives the 1 that the copy loops test for only while an element is one
    // byte wide.
    std::memset(m_selection, 1, sizeof m_selection);
}

Installer::~Installer() { Release(); }

// May run more than once, since clearing an empty list or resetting an empty key does nothing. The
// lists lose their end marks too, so element 0 no longer exists until Configure runs again.
void Installer::Release() {
    FreeStringList(&m_installList);
    FreeStringList(&m_updateList);
    FreeStringList(&m_labelList);
    CloseRegistryKey();
}

void Installer::SetBaseFolder(const char* folder) { CopyBounded(m_baseFolder, folder); }
void Installer::SetInstallFolder(const char* folder) { CopyBounded(m_installFolder, folder); }
void Installer::SetSourceFolder(const char* folder) { CopyBounded(m_sourceFolder, folder); }

// The order matters: the media search compares against m_labelList and builds its paths from
// m_folderWord and the first install name, so these are set before it. The unnamed int is ignored.
void Installer::Configure(const char* const* installList, const char* const* updateList,
                          const char* const* labelList, plat::WindowHandle mainWindow, int, const char* brand,
                          const char* title, const char* folderWord, std::uint32_t requiredMegabytes) {
    m_mainWindow = mainWindow;
    m_requiredMegabytes = requiredMegabytes;
    m_installList = CopyStringList(installList, nullptr);
    m_updateList = CopyStringList(updateList, nullptr);
    m_labelList = CopyStringList(labelList, nullptr);
    CopyBounded(m_brand, brand);
    CopyBounded(m_title, title);
    CopyBounded(m_folderWord, folderWord);
    FindSourceMedia(m_folderWord, m_installList[0].c_str());
    // Joined in a local buffer because m_sourceFolder is also an input. If the result is too long,
    // the source folder stays as the search left it.
    char source[kPathSize];
    if (JoinPath(source, m_sourceFolder, m_folderWord)) CopyBounded(m_sourceFolder, source);
    // Loaded after the search on purpose: a complete record replaces the source folder just found,
    // and an absent or partial one leaves it alone.
    m_installed = LoadInstallRecord() ? 1 : 0;
}

// One key is held at a time; an earlier one is closed first, even if the new one then fails to
// open. The Read and Write helpers work on whichever key is open and return 0 when there is none.
int Installer::OpenRegistryKey(const char* path, plat::RecordAccess access) {
    CloseRegistryKey();
    m_key = plat::InstallRecords().Open(path, access);
    return m_key ? 1 : 0;
}

int Installer::CreateRegistryKey(const char* path) {
    CloseRegistryKey();
    m_key = plat::InstallRecords().Create(path);
    return m_key ? 1 : 0;
}

void Installer::CloseRegistryKey() { m_key.reset(); }

int Installer::ReadRegistryText(const char* name, char* buffer, std::size_t size) {
    std::string text;
    // The extra byte is for the terminator. A value that does not fit is refused rather than cut,
    // and the buffer is then left untouched.
    if (!m_key || !m_key->ReadText(name, &text) || text.size() + 1 > size) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

int Installer::ReadRegistryNumber(const char* name, std::uint32_t* out) {
    return m_key && m_key->ReadNumber(name, out) ? 1 : 0;
}

int Installer::WriteRegistryText(const char* name, const char* text) {
    return m_key && m_key->WriteText(name, text) ? 1 : 0;
}

int Installer::WriteRegistryNumber(const char* name, std::uint32_t value) {
    return m_key && m_key->WriteNumber(name, value) ? 1 : 0;
}

int Installer::DeleteRegistryKey(const char* path) {
    CloseRegistryKey();
    return plat::InstallRecords().Delete(path) ? 1 : 0;
}

int Installer::LoadInstallRecord() {
    // Reading needs read access only, so a user who may not write the record can update.
    if (!OpenRegistryKey(kRecordPath, plat::RecordAccess::Read)) return 0;
    char install[kPathSize], source[kPathSize];
    std::uint32_t type = 0;
    int ok = ReadRegistryText("Dir", install, sizeof install) &&
             ReadRegistryText("CD", source, sizeof source) && ReadRegistryNumber("InstType", &type);
    CloseRegistryKey();
    if (!ok || !IsInstallFolder(install)) return 0;
    CopyBounded(m_installFolder, install);
    CopyBounded(m_sourceFolder, source);
    m_installType = type;
    return 1;
}

int Installer::SaveInstallRecord() {
    if (!CreateRegistryKey(kRecordPath)) return 0;
    // Stops at the first value that cannot be written and may leave a partial record behind;
    // Install deletes the record when this returns 0.
    int ok = WriteRegistryText("Dir", m_installFolder) && WriteRegistryText("CD", m_sourceFolder) &&
             WriteRegistryNumber("InstType", m_installType);
    CloseRegistryKey();
    return ok;
}

int Installer::GetDriveKindAndLabel(const char* root, char* outLabel, std::size_t size) {
    if (!root || !*root) return plat::kDriveUnknown;
    // Setting bit 0x20 lowers an ASCII letter: 'D' (0x44) becomes 'd' (0x64).
    char letter = static_cast<char>(root[0] | 0x20);
    plat::DriveInfo info;
    if (!plat::GetDrives().Drive(letter, &info)) return plat::kDriveUnknown;
    if (outLabel && size) std::snprintf(outLabel, size, "%s", info.label.c_str());
    return info.kind;
}

// Looks for a CD-ROM drive whose label equals a wanted one, case included, and which holds the
// program file in folderWord. The first such drive wins; otherwise the program's own folder
// becomes the source. Either way the result is 1, so it does not tell which was chosen.
int Installer::FindSourceMedia(const char* folderWord, const char* programFile) {
    for (char letter = 'c'; letter <= 'z'; ++letter) {
        char root[4] = {letter, ':', '\\', '\0'};
        char label[kPathSize] = {};
        if (GetDriveKindAndLabel(root, label, sizeof label) != plat::kDriveCdRom) continue;
        for (const std::string& wanted : m_labelList) {
            // The list's end mark is an empty string and would match a disc without a label, hence
            // the test for empty.
            if (wanted.empty() || wanted != label) continue;
            // "d:" rather than "d:\": every path below is joined with its own separator.
            char drive[3] = {letter, ':', '\0'};
            CopyBounded(m_sourceFolder, drive);
            char program[kPathSize];
            if (JoinPath(program, drive, folderWord, programFile) && plat::Files().Exists(program)) return 1;
        }
    }
    // Also overwrites the drive stored above for a disc with the right label but without the
    // program file.
    std::string own = FolderOf(plat::ProgramPath());
    CopyBounded(m_sourceFolder, own.c_str());
    CopyBounded(m_programFolder, own.c_str());
    return 1;
}

// The name as the folder holds it: data made on the desktop system names one file
// "Agrd.pac" or "AGRD.PAC".
std::string Installer::Resolve(const char* folder, const char* name) {
    // The exact name is tried first, then the folder's listing without regard to letter case. An
    // empty result means only that the path is too long, never that the file is absent.
    char path[kPathSize];
    if (!JoinPath(path, folder, name)) return "";
    if (plat::Files().Exists(path)) return path;
    std::vector<std::string> names;
    if (plat::Files().List(folder, &names)) {
        for (const std::string& n : names) {
            if (EqualNoCase(n, name) && JoinPath(path, folder, n.c_str())) return path;
        }
    }
    // Nothing matched, so the name is returned as given; for a destination this is the name under
    // which the new file is created.
    JoinPath(path, folder, name);
    return path;
}

std::uint64_t Installer::GetFileSize(const char* path) {
    std::uint64_t size = 0;
    // A file that cannot be measured counts as 0 bytes, the same as an empty one.
    return plat::Files().Size(path, &size) ? size : 0;
}

// Returns 1 when the file is copied but also when a cancel stopped it, so that a cancel is not
// reported as a copy error. A caller that allows cancelling must therefore look at m_cancel, which
// is 2 after such a stop.
int Installer::CopyFile(const char* destination, const char* source, const char* name) {
    (void)name;
    std::unique_ptr<plat::File> in = plat::Files().Open(source, plat::FileMode::Read);
    if (!in) return 0;
    // A read-only file refuses to be opened for writing, whoever runs the program.
    std::uint32_t attributes = plat::GetFileAttributes(destination);
    // The data goes to a temporary name, so opening that file would not show that the destination
    // is read-only; the attribute is tested here instead. A destination without attributes, such
    // as one that does not exist yet, passes.
    if (attributes != plat::INVALID_FILE_ATTRIBUTES && (attributes & plat::FILE_ATTRIBUTE_READONLY)) return 0;
    // The copy goes beside the destination and replaces it only when whole, so a cancel
    // or a failure never empties or cuts an installed file.
    std::string temp = std::string(destination) + ".part";
    std::unique_ptr<plat::File> out = plat::Files().Open(temp.c_str(), plat::FileMode::Write);
    if (!out) return 0;
    std::uint64_t expected = in->Size();
    std::uint64_t total = 0;
    bool failed = false, cancelled = false;
    // m_cancel runs from 0 (none) through 1 (requested) and 2 (seen here) to 3 (copy loop
    // stopped). A failed exchange writes the current value into requested, which is why it is set
    // back to 1 before each later try.
    std::uint32_t requested = 1;
    if (m_cancel.compare_exchange_strong(requested, 2)) {
        cancelled = true;
    } else {
        for (;;) {
            std::size_t n = in->Read(m_buffer.data(), kCopyBlock);
            total += n;
            m_copied += n;
            // A file whose size is a multiple of kCopyBlock ends with a read of 0 bytes, which
            // must not count as a write error. For two full blocks there are three reads and two
            // writes.
            if (n && out->Write(m_buffer.data(), n) != n) {
                failed = true;
                break;
            }
            if (n < kCopyBlock) break;
            requested = 1;
            if (m_cancel.compare_exchange_strong(requested, 2)) {
                cancelled = true;
                break;
            }
        }
    }
    // Both files are closed before the size check and the rename, so that buffered data has been
    // written out and no handle holds the temporary file.
    in.reset();
    out.reset();
    // A write error may only show when the file is closed: the file's size tells.
    if (!failed && !cancelled && (total != expected || GetFileSize(temp.c_str()) != total)) failed = true;
    // The rename comes last, so the destination changes only after the data and the file mode are
    // complete. Whatever fails, the temporary file is removed.
    if (failed || cancelled || !plat::CopyFileMode(source, temp.c_str()) ||
        !plat::Files().Rename(temp.c_str(), destination)) {
        plat::Files().Remove(temp.c_str());
        return cancelled ? 1 : 0;
    }
    return 1;
}

void Installer::ReportCopyFailure(const char* name) {
    char text[512];
    std::snprintf(text, sizeof text, "%s のコピーに失敗しました。\n処理を中止します。", name);
    plat::MessageBox(m_mainWindow, text, kConfirm, MB_ICONWARNING);
}

void Installer::ReportTooLong(const char* folder) {
    char text[512];
    std::snprintf(text, sizeof text, "%s\nフォルダのパスが長すぎます。", folder);
    plat::MessageBox(m_mainWindow, text, kConfirm, MB_ICONWARNING);
}

bool Installer::PackageHoldsAny(const char* package) {
    if (!plat::Files().DirectoryExists(package)) return false;
    for (const StringList* list : {&m_installList, &m_updateList}) {
        for (const std::string& name : *list) {
            if (name.empty()) break;
            std::string source = Resolve(package, name.c_str());
            if (!source.empty() && plat::Files().Exists(source.c_str())) return true;
        }
    }
    return false;
}

void Installer::ApplyUpdate() {
    // The package lies beside the updater, whatever disc was found.
    std::string own = FolderOf(plat::ProgramPath());
    CopyBounded(m_sourceFolder, own.c_str());
    char package[kPathSize];
    if (!JoinPath(package, m_sourceFolder, m_folderWord)) return ReportTooLong(m_sourceFolder);
    // Without a package there is nothing to update: never a completion for no copy.
    if (!PackageHoldsAny(package)) {
        char text[kPathSize * 2 + 128];
        std::snprintf(text, sizeof text,
                      "%s\nアップデートデータがプログラムと同じ場所に見つかりませんでした。",
                      plat::Files().FullPath(package).c_str());
        plat::MessageBox(m_mainWindow, text, kConfirm, MB_ICONWARNING);
        return;
    }
    for (const StringList* list : {&m_installList, &m_updateList}) {
        for (const std::string& name : *list) {
            if (name.empty()) break;
            std::string source = Resolve(package, name.c_str());
            std::string destination = Resolve(m_installFolder, name.c_str());
            if (source.empty()) return ReportTooLong(package);
            if (destination.empty()) return ReportTooLong(m_installFolder);
            // A file the package lacks is not part of this update.
            if (!plat::Files().Exists(source.c_str())) continue;
            // A read-only installed file is made writable first, so the update replaces it
            // rather than stamping the old content with the new times.
            std::uint32_t attributes = plat::GetFileAttributes(destination.c_str());
            if (attributes != plat::INVALID_FILE_ATTRIBUTES && (attributes & plat::FILE_ATTRIBUTE_READONLY))
                plat::SetFileAttributes(destination.c_str(), plat::FILE_ATTRIBUTE_NORMAL);
            // The times are taken before the copy reads the file and moves its access time.
            plat::FileTimes times;
            if (!plat::GetFileTimes(source.c_str(), &times) ||
                !CopyFile(destination.c_str(), source.c_str(), name.c_str()) ||
                !plat::SetFileAttributes(destination.c_str(), plat::FILE_ATTRIBUTE_NORMAL) ||
                !plat::SetFileTimes(destination.c_str(), times))
                return ReportCopyFailure(name.c_str());
        }
    }
    plat::MessageBox(m_mainWindow, "アップデートが完了しました。", kEnd, MB_ICONWARNING);
}

// Installer operations.

void Installer::SetInstallSelection(std::uint32_t installType, int first, int end) {
    m_installType = installType;
    // The range is half open: first 0 and end 12 cover the entries 0 to 11. Both copy loops also
    // stop at the end of the list.
    m_listFirst = first;
    m_listEnd = end;
}

void Installer::SetSelection(int index, bool selected) {
    if (index >= 0 && index < kSelectionCount) m_selection[index] = selected ? 1 : 0;
}

// Rounds down to whole units of 1048576 bytes. A failed query gives 0, which Install treats as a
// full drive whenever space is required.
std::uint32_t Installer::GetFreeMegabytes(const char* folder) {
    std::uint64_t bytes = 0;
    if (!plat::GetFreeBytes(folder, &bytes)) return 0;
    return static_cast<std::uint32_t>(bytes >> 20);
}

// Uses the same range, end mark and selection tests as CopySelected, so that the total matches the
// bytes counted during the copy. A change to one filter must be made in the other, or the bar ends
// early or short.
std::uint64_t Installer::SumSelectedSizes() {
    std::uint64_t total = 0;
    for (int i = m_listFirst; i < m_listEnd && i < static_cast<int>(m_installList.size()); ++i) {
        const std::string& name = m_installList[static_cast<std::size_t>(i)];
        if (name.empty()) break;
        if (i >= kSelectionCount || m_selection[i] != 1) continue;
        total += GetFileSize(Resolve(m_sourceFolder, name.c_str()).c_str());
    }
    return total;
}

int Installer::EnsureDirectory(const char* path) {
    std::string p = path ? path : "";
    if (p.empty()) return 0;
    if (plat::Files().DirectoryExists(p.c_str())) return 1;
    // Each level in turn, by character, so a double-byte name is never split.
    for (std::size_t i = 0; i < p.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (IsLeadByte(c) && i + 1 < p.size()) {
            ++i;
            continue;
        }
        // A leading separator has no level before it and is skipped, as is a bare drive such as
        // "c:" below. For "c:\a\b" the loop makes "c:\a", and the code after it makes the whole
        // path.
        if ((c == '\\' || c == '/') && i > 0) {
            std::string level = p.substr(0, i);
            if (level.size() == 2 && level[1] == ':') continue;
            if (!plat::Files().DirectoryExists(level.c_str())) plat::Files().MakeDirectory(level.c_str());
        }
    }
    if (!plat::Files().DirectoryExists(p.c_str())) plat::Files().MakeDirectory(p.c_str());
    // Failures to make single levels are not checked one by one; only whether the full path exists
    // at the end counts.
    return plat::Files().DirectoryExists(p.c_str()) ? 1 : 0;
}

int Installer::CreateInstallFolder() {
    char text[512];
    // The question is asked only for a folder that does not exist yet, and a refusal makes the
    // install fail before anything is written.
    if (!plat::Files().DirectoryExists(m_installFolder)) {
        std::snprintf(text, sizeof text, "%s\nフォルダを作成します。\nよろしいですか？", m_installFolder);
        if (plat::MessageBox(m_mainWindow, text, kConfirm, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    }
    if (!EnsureDirectory(m_installFolder)) {
        std::snprintf(text, sizeof text, "%s フォルダを作成できませんでした。", m_installFolder);
        plat::MessageBox(m_mainWindow, text, kConfirm, MB_OK);
        return 0;
    }
    return 1;
}

void Installer::ResetProgressBar() {
    m_progressPosition = 0;
    plat::Dialogs().SetProgressRange(m_dialog, m_progressControl, 0, 1000);
    plat::Dialogs().SetProgressPosition(m_dialog, m_progressControl, 0);
}

void Installer::StepProgressBar() {
    // Exact with any total, also one under 1000 bytes or none at all.
    std::uint64_t copied = m_copied.load();
    // Positions are thousandths: 300 of 1200 bytes give 250. With a total of 0 there is nothing to
    // divide by, so the bar stays at 0 while the thread runs and jumps to 1000 afterwards. Copied
    // bytes beyond the total are held at 1000.
    int position = m_totalBytes == 0
                       ? (m_copyRunning.load() ? 0 : 1000)
                       : static_cast<int>(copied >= m_totalBytes ? 1000 : copied * 1000 / m_totalBytes);
    if (position == m_progressPosition) return;
    m_progressPosition = position;
    plat::Dialogs().SetProgressPosition(m_dialog, m_progressControl, position);
}

void Installer::SetStatusText(int id, const char* text) { plat::Dialogs().SetText(m_dialog, id, text); }

void Installer::UpdateCopyStatus() {
    static const char* const kTurns[] = {"", ".", "..", "..."};
    // The copy thread sets the index; it is -1 until the first file starts, and no name is shown
    // then.
    int index = m_currentIndex.load();
    if (index >= 0 && index < static_cast<int>(m_installList.size())) {
        char line[128];
        // Masking with 3 walks through the four endings on successive calls, so the dots keep
        // moving during a long file.
        std::snprintf(line, sizeof line, "%s%s", m_installList[static_cast<std::size_t>(index)].c_str(),
                      kTurns[m_statusTurn++ & 3]);
        SetStatusText(1019, line);
    }
    std::uint32_t now = plat::TimeGetTime();
    // Unsigned subtraction stays right when the millisecond clock wraps: from 4294966796 to 500 is
    // 1000. The elapsed time is renewed at most once a second, and 3725 seconds show as "1:02:05".
    if (now - m_lastStatusMs >= 1000) {
        m_lastStatusMs = now;
        std::uint32_t seconds = (now - m_copyStartMs) / 1000;
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
        SetStatusText(1021, elapsed);
    }
}

void Installer::UpdateProgress() {
    UpdateCopyStatus();
    StepProgressBar();
}

void Installer::RequestCancel() {
    std::uint32_t none = 0;
    // Only 0 turns into 1, so a repeated request cannot put a cancel already seen or finished back
    // to an earlier state.
    m_cancel.compare_exchange_strong(none, 1);
}

// Runs on the copy thread and shows no message: it leaves the outcome in m_failedIndex,
// m_copyFailed and m_cancel for RunCopyWithProgress to report after the thread has ended.
void Installer::CopySelected() {
    char source[kPathSize], destination[kPathSize];
    for (int i = m_listFirst; i < m_listEnd && i < static_cast<int>(m_installList.size()); ++i) {
        const std::string& name = m_installList[static_cast<std::size_t>(i)];
        if (name.empty()) break;
        if (i >= kSelectionCount || m_selection[i] != 1) continue;
        std::string from = Resolve(m_sourceFolder, name.c_str());
        // A file this package does not carry is not installed.
        if (!from.empty() && !plat::Files().Exists(from.c_str())) continue;
        m_currentIndex = i;
        std::snprintf(source, sizeof source, "%s", from.c_str());
        // An empty source means its path was too long. It is let past the existence test above so
        // that it ends here as a failure instead of being skipped like an absent file.
        if (from.empty() || !JoinPath(destination, m_installFolder, name.c_str()) ||
            !CopyFile(destination, source, name.c_str())) {
            m_failedIndex = i;
            m_copyFailed = true;
            return;
        }
        // CopyFile reported success although it stopped for a cancel; without this test the loop
        // would go on to the next file.
        if (m_cancel.load() == 2) {
            m_cancel = 3;
            return;
        }
    }
}

std::uint32_t Installer::CopyThreadMain(void* installer) {
    auto* self = static_cast<Installer*>(installer);
    self->CopySelected();
    // Cleared last, because the waiting loop ends on this flag and the results must be in place by
    // then.
    self->m_copyRunning = false;
    return 0;
}

// Returns 1 only when every chosen file the source holds was copied without a cancel. Shared state
// is reset before the thread starts, so that nothing from an earlier run is read.
int Installer::RunCopyWithProgress() {
    m_totalBytes = SumSelectedSizes();
    m_copied = 0;
    m_cancel = 0;
    m_copyFailed = false;
    m_failedIndex = -1;
    m_currentIndex = -1;
    ResetProgressBar();
    m_copyStartMs = m_lastStatusMs = plat::TimeGetTime();
    // Set before the thread starts: a very short copy could otherwise clear the flag first, and
    // setting it afterwards would make the loop below wait for ever.
    m_copyRunning = true;
    std::uint32_t id = 0;
    plat::ThreadHandle* thread = plat::StartThread(&Installer::CopyThreadMain, this, &id);
    if (!thread) {
        m_copyRunning = false;
        return 0;
    }
    while (m_copyRunning.load()) {
        // Pumping keeps the dialog responsive, which also lets a cancel request arrive while the
        // files are copied.
        plat::Dialogs().Pump();
        UpdateProgress();
        plat::ThreadSleep(1);
    }
    plat::JoinThread(thread, 60000);
    // The thread may finish between the last update and the loop's test, so the final position is
    // drawn once more.
    UpdateProgress();
    int failed = m_failedIndex.load();
    if (failed >= 0) ReportCopyFailure(m_installList[static_cast<std::size_t>(failed)].c_str());
    // Any cancel state but 0 fails, so a request that comes too late to stop the last file still
    // makes Install undo the copy.
    return !m_copyFailed.load() && m_cancel.load() == 0 ? 1 : 0;
}

// Besides checking the length it sets m_installFolder to base, brand and folder word, so it must
// run before any step that uses that folder. The base's trailing separator is dropped first to
// avoid a doubled one.
bool Installer::InstallPathsFit() {
    DropTrailingSeparator(m_baseFolder);
    char folder[kPathSize];
    if (!JoinPath(folder, m_baseFolder, m_brand, m_folderWord)) return false;
    CopyBounded(m_installFolder, folder);
    return true;
}

int Installer::CreateShortcut(const char* folder, const char* linkName, const char* target) {
    char path[kPathSize];
    std::string file = std::string(linkName) + ".desktop";
    if (!JoinPath(path, folder, file.c_str())) return 0;
    plat::DesktopEntry entry;
    entry.name = linkName;
    entry.target = target;
    entry.workingFolder = FolderOf(target);
    entry.icon = target;
    return plat::WriteDesktopEntry(path, entry) ? 1 : 0;
}

int Installer::CreateStartMenuEntries(int allUsers) {
    std::string applications;
    if (!plat::ApplicationsFolder(allUsers != 0, &applications)) return 0;
    char folder[kPathSize];
    if (!JoinPath(folder, applications.c_str(), m_brand, m_title) || !EnsureDirectory(folder)) return 0;
    // Remembered before the links are made, so that RemoveStartMenuEntries can clear a half-made
    // set.
    CopyBounded(m_startMenuFolder, folder);
    struct Link {
        const char* name;
        std::size_t entry;
    };
    // The numbers are positions in m_installList, so the caller's list must keep the program at 0
    // and the other two targets at 10 and 11. A missing or empty position makes the whole step
    // fail.
    const Link links[] = {{m_title, 0}, {"README", 10}, {"アンインストール", 11}};
    for (const Link& link : links) {
        char target[kPathSize];
        if (link.entry >= m_installList.size() || m_installList[link.entry].empty() ||
            !JoinPath(target, m_installFolder, m_installList[link.entry].c_str()) ||
            !CreateShortcut(folder, link.name, target))
            return 0;
    }
    return 1;
}

int Installer::RemoveStartMenuEntries() {
    if (!m_startMenuFolder[0]) {
        std::string applications;
        // Set for a folder found in either place, that of all users included; it only tells
        // whether there is something to remove.
        bool perUser = false;
        // Entries of a record read back: the user's, else those of all users.
        for (int allUsers : {0, 1}) {
            char folder[kPathSize];
            if (!plat::ApplicationsFolder(allUsers != 0, &applications) ||
                !JoinPath(folder, applications.c_str(), m_brand, m_title))
                continue;
            if (plat::Files().DirectoryExists(folder)) {
                CopyBounded(m_startMenuFolder, folder);
                perUser = true;
                break;
            }
        }
        if (!perUser) return 0;
    }
    // These names must match the links made by CreateStartMenuEntries, or entries are left behind.
    for (const char* name : {static_cast<const char*>(m_title), "README", "アンインストール"}) {
        char path[kPathSize];
        std::string file = std::string(name) + ".desktop";
        if (JoinPath(path, m_startMenuFolder, file.c_str())) plat::Files().Remove(path);
    }
    // The title's folder goes first, then the brand's folder that held it. Forgetting the path
    // afterwards makes a later call search again.
    plat::RemoveFolder(m_startMenuFolder);
    plat::RemoveFolder(FolderOf(m_startMenuFolder).c_str());
    m_startMenuFolder[0] = '\0';
    return 1;
}

// Works from the lists, not from what was selected or copied, and ignores files that are absent.
// It serves both as the undo step of Install and as the main step of Uninstall; the folder itself
// stays.
void Installer::DeleteInstalledFiles() {
    for (const StringList* list : {&m_installList, &m_updateList}) {
        for (const std::string& name : *list) {
            if (name.empty()) break;
            std::string path = Resolve(m_installFolder, name.c_str());
            if (!path.empty()) plat::Files().Remove(path.c_str());
        }
    }
}

int Installer::Install() {
    char text[512];
    if (!InstallPathsFit()) {
        ReportTooLong(m_baseFolder);
        return 0;
    }
    // Measured on the base folder, since the install folder below it may not exist yet.
    std::uint32_t free = GetFreeMegabytes(m_baseFolder);
    if (free < m_requiredMegabytes) {
        std::snprintf(text, sizeof text,
                      "%s ドライブの空き容量が足りません。\n今現在のドライブの容量は %dMです。\n"
                      "インストールするには 約%dMの容量が必要です。",
                      m_baseFolder, static_cast<int>(free), static_cast<int>(m_requiredMegabytes));
        plat::MessageBox(m_mainWindow, text, kConfirm, MB_ICONWARNING);
        return 0;
    }
    if (!CreateInstallFolder()) return 0;
    if (!RunCopyWithProgress()) {
        DeleteInstalledFiles();
        return 0;
    }
    SetStatusText(1019, "レジストリにゲーム情報を書き込んでいます。");
    if (!SaveInstallRecord()) {
        DeleteInstalledFiles();
        // Saving may have written some of the values, so the record is deleted even though the
        // save failed.
        DeleteRegistryKey(kRecordPath);
        return 0;
    }
    SetStatusText(1019, "スタートメニューに登録しています。");
    // An install below the user's home is the user's own: its entries are too.
    bool perUser = plat::InUserHome(m_installFolder);
    if (!CreateStartMenuEntries(perUser ? 0 : 1)) {
        RemoveStartMenuEntries();
        DeleteInstalledFiles();
        DeleteRegistryKey(kRecordPath);
        return 0;
    }
    SetStatusText(1019, "インストールが完了しました。");
    plat::MessageBox(m_mainWindow, "インストールが完了しました。", kEnd, MB_ICONWARNING);
    SetStatusText(1019, "");
    m_installed = 1;
    return 1;
}

int Installer::RunInstall() {
    plat::DialogHost& d = plat::Dialogs();
    // The copy pumps the dialog's messages, so controls left enabled could start another operation
    // in the middle of the install.
    for (int id : {1000, 1001, 1002, 1003, 1006, 1014, 1020}) d.Enable(m_dialog, id, false);
    int ok = Install();
    d.SetText(m_dialog, 1000, "インストール");
    if (ok) {
        // The two outcomes enable different sets: 1000 and 1003 stay disabled after success, 1001
        // and 1014 after failure.
        for (int id : {1002, 1001, 1006, 1020, 1014}) d.Enable(m_dialog, id, true);
    } else {
        plat::MessageBox(
            m_mainWindow,
            "インストールが正常に行われませんでした。\nもう一度ご確認の上、インストールを行ってください。",
            kConfirm, MB_ICONWARNING);
        for (int id : {1000, 1003, 1006, 1020, 1002}) d.Enable(m_dialog, id, true);
    }
    return ok;
}

int Installer::Uninstall() {
    char text[512];
    std::snprintf(text, sizeof text, "%s のアンインストールを開始します。\n開始してもよろしいですか？",
                  m_title);
    if (plat::MessageBox(m_mainWindow, text, kConfirm, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    DeleteInstalledFiles();
    RemoveStartMenuEntries();
    // The record goes last. If it cannot be deleted the result is 0 and m_installed keeps its
    // value, though the files have already been dealt with.
    if (!DeleteRegistryKey(kRecordPath)) return 0;
    plat::MessageBox(m_mainWindow, "アンインストールが完了しました。", kEnd, MB_ICONWARNING);
    m_installed = 0;
    return 1;
}

int Installer::LaunchGame() {
    char path[kPathSize];
    // The first install name is the program to start. The list is empty only before Configure or
    // after Release, and element 0 must not be read then.
    return JoinPath(path, m_installFolder, m_installList.empty() ? "" : m_installList[0].c_str()) &&
                   plat::Launchers().Open(path)
               ? 1
               : 0;
}

int Installer::OpenReadme() {
    char path[kPathSize];
    const char* folder = m_installed ? m_installFolder : m_sourceFolder;
    // The join serves as a length test only; the path opened comes from Resolve, which also finds
    // the name in other letter case. Before an install the source's copy is shown.
    return JoinPath(path, folder, "readme.txt") &&
                   plat::Launchers().Open(Resolve(folder, "readme.txt").c_str())
               ? 1
               : 0;
}

int Installer::OpenManual() {
    char path[kPathSize];
    // The manual lies beside the source folder, not in it: for "d:\game" the parent is "d:" and
    // the file "d:\manual\manual.html".
    std::string parent = FolderOf(m_sourceFolder);
    return JoinPath(path, parent.c_str(), "manual", "manual.html") && plat::Launchers().Open(path) ? 1 : 0;
}

int Installer::BrowseForFolder() {
    // Asks again after an unusable choice, until a folder is accepted or the user gives up;
    // m_baseFolder changes only on acceptance.
    for (;;) {
        std::string chosen;
        if (!plat::FolderBrowsers().Browse(m_mainWindow, "フォルダを選択してください", m_baseFolder, &chosen))
            return 0;
        if (chosen.empty() || chosen.size() >= kPathSize || !plat::Files().DirectoryExists(chosen.c_str())) {
            plat::MessageBox(m_mainWindow, "不正なフォルダです", "Error", MB_OK);
            continue;
        }
        // A drive's root comes as "d:\" and is stored as "d:", since later joins add their own
        // separator.
        if (chosen.size() == 3 && chosen[1] == ':') chosen.resize(2);
        CopyBounded(m_baseFolder, chosen.c_str());
        return 1;
    }
}

}  // namespace upd
