#include "engine/shell/program.h"

#include <cstdio>
#include <map>

#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/dialogs/display_settings_dialog.h"
#include "engine/shell/message_handler_table.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/session.h"
#include "platform/window.h"
#include "scenario/scene/game_screen.h"
#include "screens/mini_game.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// A box or dialog that a handler opens holds the game until it is answered: the
// mini-game's clock does not count that time. A handler run by a box's own loop is held
// by the outer one already.
int g_miniGameHolds = 0;

class MiniGameHold {
public:
    MiniGameHold() : m_game(g_miniGameHolds++ == 0 ? TheMiniGame() : nullptr), m_from(plat::TimeGetTime()) {}
    ~MiniGameHold() {
        --g_miniGameHolds;
        if (m_game && TheMiniGame() == m_game) m_game->HoldClock(plat::TimeGetTime() - m_from);
    }
    MiniGameHold(const MiniGameHold&) = delete;
    MiniGameHold& operator=(const MiniGameHold&) = delete;

private:
    MiniGame* m_game;
    std::uint32_t m_from;
};

}  // namespace

int AskQuit(Engine& engine) {
    engine.m_window.ShowCursorIfHidden();
    char text[512];
    std::snprintf(text, sizeof text, "[ %s ]を終了してもよろしいですか？", engine.m_gameTitle);
    if (plat::MessageBox(engine.m_window.m_window, text, "確認", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        engine.m_running = 0;
        return 1;
    }
    return 0;
}

// The window's close button: during play the game screen asks through its own
// confirmation box; anywhere else the shell asks.
void RequestQuit(Engine& engine) {
    const bool miniGame = TheMiniGame() != nullptr;
    const bool fullScreenMovie = engine.m_moviePlayer.m_playing != 0;
    if (engine.m_mode != MODE_DISPLAY_TEST && !miniGame && !fullScreenMovie) {
        engine.m_closeRequested = 1;
        return;
    }
    AskQuit(engine);
}

plat::LResult OnKeyDown(plat::WindowHandle, plat::WParam wParam, plat::LParam) {
    Engine* engine = TheEngine();
    if (!engine) return 0;
    const MiniGameHold hold;
    if (wParam == VK_ESCAPE) AskQuit(*engine);
    if (wParam == VK_F8) DisplaySettingsDialog::Show(*engine);
    return 0;
}

plat::LResult OnClose(plat::WindowHandle, plat::WParam, plat::LParam) {
    Engine* engine = TheEngine();
    if (!engine) return 0;
    const MiniGameHold hold;
    RequestQuit(*engine);
    return 0;
}

plat::LResult OnPaint(plat::WindowHandle window, plat::WParam, plat::LParam) {
    Engine* engine = TheEngine();
    // The full-screen movie paints itself.
    if (engine && !engine->m_moviePlayer.m_playing) {
        if (engine->m_mode == MODE_GAME || engine->m_mode == MODE_DISPLAY_TEST)
            GameScreen::Draw(*engine);
        else if (engine->m_mode == MODE_MINIGAME)
            engine->MiniGameFrame(0);
    }
    plat::Windows().ValidateWindow(window);
    return 0;
}

namespace {

// Skip mode makes a frame due on every turn: the frames start at least this far apart.
constexpr std::uint32_t kSkipFrameMs = 5;

// How long the loop waits for messages before the next skip-mode frame; 0 when a frame
// may run now (or skip mode is off, where the frame timer decides).
std::uint32_t SkipFrameWait(const Engine& engine) {
    if (!engine.m_textBox.m_skipMode) return 0;
    const std::uint32_t since = plat::TimeGetTime() - engine.m_frameTime;
    return since < kSkipFrameMs ? kSkipFrameMs - since : 0;
}

// A signal or a lost display ends the loop as a yes to the quit question would, so the
// shutdown still writes what it writes; a lost display is not touched by another frame.
bool SessionEnding(Engine& engine) {
    if (plat::SessionEndReason() == plat::SessionEnd::kNone) return false;
    engine.m_running = 0;
    return true;
}

// While a modal dialog or box is up, its loop dispatches the messages waiting, so the
// game's window is painted, and a full-screen film goes on showing its frames as they
// arrive (its sound goes on too); its owner is disabled meanwhile, so input on the window
// makes none. A session that ends closes the dialog, and the main loop ends on its next
// turn.
class ShellModalTurn : public plat::ModalTurn {
public:
    void Begin(plat::WindowHandle owner) override {
        if (owner != plat::kNoWindow && m_depth[owner]++ == 0) plat::Windows().EnableWindow(owner, false);
    }
    void End(plat::WindowHandle owner) override {
        auto it = m_depth.find(owner);
        if (it == m_depth.end() || --it->second > 0) return;
        m_depth.erase(it);
        plat::Windows().EnableWindow(owner, true);
    }
    bool Turn() override {
        auto& windows = plat::Windows();
        plat::Message msg;
        while (!Ending() && windows.PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) {
                // Left for the main loop, which ends on it.
                windows.PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            windows.DispatchMessage(msg);
        }
        if (Engine* engine = TheEngine(); engine && !Ending()) engine->m_moviePlayer.ShowArrivedFrame();
        return !Ending();
    }

private:
    static bool Ending() { return plat::SessionEndReason() != plat::SessionEnd::kNone; }

    std::map<plat::WindowHandle, int> m_depth;  // dialogs open over each owner
};

}  // namespace

plat::ModalTurn& ProgramModalTurn() {
    static ShellModalTurn turn;
    return turn;
}

bool MainLoopTurn(Engine& engine) {
    if (SessionEnding(engine)) return false;
    auto& windows = plat::Windows();
    plat::Message msg;
    // Modeless dialogs live on the loop too, as the desktop system's dispatch served them.
    plat::Dialogs().Pump();
    if (windows.PeekMessage(&msg)) {
        if (msg.message == WM_QUIT) {
            engine.m_running = 0;
            return false;
        }
        // Input is taken as it comes: the messages waiting go first, then the frame
        // that sees them, without a pause between.
        windows.DispatchMessage(msg);
    } else {
        if (SessionEnding(engine)) return false;
        // With nothing to do the loop sleeps until a message comes, the next frame is
        // due or a full-screen movie's frame arrives; the wizard's modeless dialogs,
        // served by the pump above, are not seen by the wait, so the loop looks at them
        // often while they are up.
        if (const std::uint32_t skipWait = SkipFrameWait(engine)) {
            windows.WaitMessage(skipWait);
        } else if (!engine.Frame()) {
            std::uint32_t wait = engine.m_frameTimer.MsUntilDue();
            if (engine.m_mode == MODE_DISPLAY_TEST && wait > 10) wait = 10;
            windows.WaitMessage(wait);
        }
    }
    // A full-screen movie runs at its own rate: each frame goes on the screen as it
    // arrives, between the game's frames.
    engine.m_moviePlayer.ShowArrivedFrame();
    // The scripts' random sequence advances once per loop turn.
    NextRandom();
    return engine.m_running == 1;
}

int ProgramMain(Engine& engine) {
    SetTheEngine(&engine);
    engine.m_self = &engine;
    plat::WatchSessionEnd();
    plat::Dialogs().SetModalTurn(&ProgramModalTurn());
    // A start that fails ends with a failure status, as the box has told the player.
    if (!engine.Init(0)) {
        plat::Dialogs().SetModalTurn(nullptr);
        return 1;
    }
    RegisterMessageHandler(WM_KEYDOWN, OnKeyDown);
    RegisterMessageHandler(WM_CLOSE, OnClose);
    RegisterMessageHandler(WM_PAINT, OnPaint);
    DisplayWizard::Start(engine);
    while (engine.m_running == 1 && MainLoopTurn(engine)) {
    }
    engine.Shutdown();
    plat::Dialogs().SetModalTurn(nullptr);
    return plat::SessionEndReason() == plat::SessionEnd::kDisplayLost ? 1 : 0;
}
