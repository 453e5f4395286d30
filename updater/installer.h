#pragma once
// The updater's one Installer: the name lists, the game's fixed words, the install
// record, the folders derived from them, the update copy and the installer operations.
// Paths are CP932 with "\" or "/" between levels, bounded to the record's 260 bytes.
// Main thread, except where a method says the copy thread calls it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/install_record.h"
#include "platform/thread.h"
#include "platform/types.h"

namespace upd {

constexpr std::size_t kPathSize = 260;
constexpr std::size_t kNameSize = 32;
constexpr int kSelectionCount = 20;
constexpr std::size_t kCopyBlock = 65536;

// A name list: names of at most 31 bytes, the last entry empty.
using StringList = std::vector<std::string>;
// names ends with a null pointer. outCount (when given) := entries including the empty one.
StringList CopyStringList(const char* const* names, int* outCount);
void FreeStringList(StringList* list);

// The megabytes the chosen items need (item selection dialog).
int ComputeRequiredMegabytes(bool option1021, bool option1022, bool option1023);

// Bounded "%s\%s" joins; false (and out empty) when the result does not fit.
bool JoinPath(char (&out)[kPathSize], const char* folder, const char* name);
bool JoinPath(char (&out)[kPathSize], const char* folder, const char* middle, const char* name);
// The folder part of a path: everything before its last separator.
std::string FolderOf(const std::string& path);

class Installer {
public:
    Installer();
    ~Installer();
    Installer(const Installer&) = delete;
    Installer& operator=(const Installer&) = delete;

    // Install record and media search.
    void Configure(const char* const* installList, const char* const* updateList,
                   const char* const* labelList, plat::WindowHandle mainWindow, int unused, const char* brand,
                   const char* title, const char* folderWord, std::uint32_t requiredMegabytes);
    int LoadInstallRecord();
    int SaveInstallRecord();
    int FindSourceMedia(const char* folderWord, const char* programFile);
    int OpenRegistryKey(const char* path, plat::RecordAccess access);
    int CreateRegistryKey(const char* path);
    // A text must fit with its terminating zero into size bytes.
    int ReadRegistryText(const char* name, char* buffer, std::size_t size);
    int ReadRegistryNumber(const char* name, std::uint32_t* out);
    int WriteRegistryText(const char* name, const char* text);
    int WriteRegistryNumber(const char* name, std::uint32_t value);
    int DeleteRegistryKey(const char* path);
    void CloseRegistryKey();
    static int GetDriveKindAndLabel(const char* root, char* outLabel, std::size_t size);
    void Release();

    // The update copy.
    void ApplyUpdate();
    // 1 copied (or cancelled), 0 not copied; the destination is replaced whole or not at
    // all. The copy thread calls it too.
    int CopyFile(const char* destination, const char* source, const char* name);
    static std::uint64_t GetFileSize(const char* path);

    // Installer operations.
    int Install();
    int Uninstall();
    // The install as its button runs it: the other buttons off meanwhile, the result
    // reported and the buttons set for what can follow.
    int RunInstall();
    int RunCopyWithProgress();
    int CreateInstallFolder();
    static int EnsureDirectory(const char* path);
    std::uint32_t GetFreeMegabytes(const char* folder);
    std::uint64_t SumSelectedSizes();
    void SetInstallSelection(std::uint32_t installType, int first, int end);
    void SetSelection(int index, bool selected);
    void SetRequiredMegabytes(std::uint32_t megabytes) { m_requiredMegabytes = megabytes; }
    bool IsCopying() const { return m_copyRunning.load(); }
    int CreateStartMenuEntries(int allUsers);
    int RemoveStartMenuEntries();
    int CreateShortcut(const char* folder, const char* linkName, const char* target);
    void DeleteInstalledFiles();
    int LaunchGame();
    int OpenReadme();
    int OpenManual();
    int BrowseForFolder();
    void RequestCancel();

    // Progress and status on the installer's dialog (controls absent from a dialog are
    // ignored).
    void SetDialog(plat::DialogHandle dialog) { m_dialog = dialog; }
    void SetProgressControlId(int id) { m_progressControl = id; }
    void ResetProgressBar();
    void StepProgressBar();
    void UpdateProgress();
    void SetStatusText(int id, const char* text);

    // Fields the dialogs and tests read.
    std::uint32_t Installed() const { return m_installed; }
    void SetInstalled(std::uint32_t flag) { m_installed = flag; }
    const char* InstallFolder() const { return m_installFolder; }
    const char* SourceFolder() const { return m_sourceFolder; }
    const char* ProgramFolder() const { return m_programFolder; }
    const char* BaseFolder() const { return m_baseFolder; }
    const char* Title() const { return m_title; }
    const char* Brand() const { return m_brand; }
    const char* FolderWord() const { return m_folderWord; }
    const char* StartMenuFolder() const { return m_startMenuFolder; }
    std::uint32_t InstallType() const { return m_installType; }
    std::uint32_t RequiredMegabytes() const { return m_requiredMegabytes; }
    const StringList& InstallList() const { return m_installList; }
    const StringList& UpdateList() const { return m_updateList; }
    void SetBaseFolder(const char* folder);
    void SetInstallFolder(const char* folder);
    void SetSourceFolder(const char* folder);
    std::uint64_t CopiedBytes() const { return m_copied.load(); }
    std::uint32_t CancelFlag() const { return m_cancel.load(); }
    int ProgressPosition() const { return m_progressPosition; }

private:
    static std::uint32_t CopyThreadMain(void* installer);
    void CopySelected();
    bool InstallPathsFit();
    // The package folder exists and holds at least one of the listed names.
    bool PackageHoldsAny(const char* package);
    void UpdateCopyStatus();
    void ReportCopyFailure(const char* name);
    void ReportTooLong(const char* folder);
    std::string Resolve(const char* folder, const char* name);

    StringList m_installList, m_updateList, m_labelList;
    char m_brand[kPathSize] = {};
    char m_folderWord[kPathSize] = {};
    char m_title[kPathSize] = {};
    char m_installFolder[kPathSize] = {};
    char m_sourceFolder[kPathSize] = {};
    char m_programFolder[kPathSize] = {};
    char m_baseFolder[kPathSize] = {};
    char m_startMenuFolder[kPathSize] = {};
    std::uint32_t m_installed = 0;
    std::uint32_t m_installType = 0;
    std::unique_ptr<plat::RecordKey> m_key;
    plat::WindowHandle m_mainWindow = plat::kNoWindow;
    std::uint32_t m_requiredMegabytes = 0;

    // Copy state, shared with the copy thread.
    std::atomic<std::uint64_t> m_copied{0};
    std::atomic<std::uint32_t> m_cancel{0};
    std::atomic<bool> m_copyRunning{false};
    std::atomic<bool> m_copyFailed{false};
    std::atomic<int> m_currentIndex{-1};  // install list entry being copied
    std::atomic<int> m_failedIndex{-1};
    std::vector<std::uint8_t> m_buffer;

    std::uint8_t m_selection[kSelectionCount];
    int m_listFirst = 0, m_listEnd = 9999;
    std::uint64_t m_totalBytes = 0;
    int m_progressControl = 1005;
    int m_progressPosition = 0;
    plat::DialogHandle m_dialog = plat::kNoDialog;
    std::uint32_t m_copyStartMs = 0;
    std::uint32_t m_lastStatusMs = 0;
    int m_statusTurn = 0;
};

}  // namespace upd
