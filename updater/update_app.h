#pragma once
// The update program: its fixed configuration, the update dialog (105), the item
// selection dialog of the installer operations (109) and the program entry.
// Main thread only.
#include <cstdint>

#include "platform/dialog.h"
#include "updater/installer.h"

namespace upd {

extern const char kClassName[];
extern const char kTitle[];
extern const char kBrand[];
extern const char kFolderWord[];
extern const char kProgramFile[];
constexpr std::uint32_t kRequiredMegabytes = 4000;
constexpr int kProgressControl = 1005;

// Null-ended name lists; entry 0 of the install list is set at start.
extern const char* kInstallList[];
extern const char* const kUpdateList[];
extern const char* const kLabelList[];

const plat::DialogTemplate& UpdateDialog();
const plat::DialogTemplate& SelectItemsDialog();

// lParam of WM_INITDIALOG: the Installer.
plat::LResult UpdateDialogProc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                               plat::LParam lParam);
// Ends with 1012 (install) or 99 (cancel); the chosen size is the Installer's required
// space.
plat::LResult SelectItemsDialogProc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                                    plat::LParam lParam);

// The program's one Installer, built before the entry and released at exit.
Installer& TheInstaller();

// The single-instance test: 1 (holding the lock) when no other updater runs.
int CreateMainWindow(int* lock);

// The program entry: 0, also at once when another instance runs.
int RunUpdater(Installer& installer);

}  // namespace upd
