#pragma once
// The display settings dialog (F8, resource 116, modal) and the display test wizard
// (resources 120-126, modeless, one at a time), which share one procedure. While the
// wizard runs, the mode word is MODE_DISPLAY_TEST and the UI sub-mode word holds its
// step. Main thread only.
#include <cstdint>

#include "platform/dialog.h"
#include "platform/types.h"

class Engine;

constexpr int DISPLAY_SETTINGS_DIALOG = 116;

// Wizard steps in the UI sub-mode word.
constexpr std::uint16_t WIZARD_STEP_WAIT = 0xFFFF;
constexpr std::uint16_t WIZARD_STEP_FINISHED = 0xFFF0;
constexpr std::uint16_t WIZARD_STEP_CONFIRM = 0xFF00;

namespace DisplaySettingsDialog {
// The F8 dialog, run modally over the game window.
plat::LResult Show(Engine& engine);
plat::LResult Proc(plat::DialogHandle dialog, std::uint32_t message, plat::WParam wParam,
                   plat::LParam lParam);
// The kind of a dialog made from the resource: 0 for the F8 dialog, the wizard page's
// own value otherwise (-1 for no dialog of these).
std::int32_t KindOf(int resource);
// The dialog of the resource (116, 120-126), or null.
const plat::DialogTemplate* Template(int resource);
}  // namespace DisplaySettingsDialog

namespace DisplayWizard {
// 1 when the wizard started; 0 when $sys[7] is 0, or where no dialog can be shown (the
// test then stays due for the next start).
std::uint32_t Start(Engine& engine);
void Explain(Engine& engine);
// The frame handler of MODE_DISPLAY_TEST.
void Step(Engine& engine);
void Finish(Engine& engine);
void NextStep(Engine& engine, std::int32_t kind);
void PreviousStep(Engine& engine, std::int32_t kind);
// The wizard dialog open now, or kNoDialog.
plat::DialogHandle OpenDialog();
}  // namespace DisplayWizard
