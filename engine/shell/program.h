#pragma once
// Program entry and the handlers the shell installs. Main thread only.
#include "platform/types.h"

class Engine;
namespace plat {
class ModalTurn;
}

// Runs the whole program on an Engine that is already constructed; returns the exit
// status: 0, or 1 when the start failed or the display was lost.
int ProgramMain(Engine& engine);
// One main-loop turn; false once the loop must end.
bool MainLoopTurn(Engine& engine);
// What the program's modal dialogs and boxes run while they are up (ProgramMain installs
// it): waiting messages are dispatched, the owner takes no input, and an ending session
// closes them by their cancel path.
plat::ModalTurn& ProgramModalTurn();

plat::LResult OnKeyDown(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
plat::LResult OnClose(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);
plat::LResult OnPaint(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);

// The quit question; 1 when the player said yes (the running flag is then 0).
int AskQuit(Engine& engine);
// The window's close button: during play the game screen's own box asks on its next
// frame; elsewhere the shell asks at once.
void RequestQuit(Engine& engine);
