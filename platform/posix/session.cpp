/*
 * Records why the session should end, for the program to poll through SessionEndReason. A signal
 * handler and ReportDisplayLost only set flags; StopWatchingSessionEnd clears both and restores
 * the earlier signal actions.
 */
#include "platform/session.h"

#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace plat {
namespace {

// The handler may interrupt any code, so it does no more than store to this type.
volatile std::sig_atomic_t g_signalled = 0;
std::atomic<bool> g_displayLost{false};
struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};
bool g_watching = false;

void OnSignal(int) { g_signalled = 1; }

}  // namespace

void WatchSessionEnd() {
    // A second pass would save OnSignal as the previous action, and the original could not be
    // restored.
    if (g_watching) return;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // The first signal asks; the handler then falls back to the default for the next.
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &sa, &g_previousTerm);
    sigaction(SIGINT, &sa, &g_previousInt);
    g_watching = true;
}

void StopWatchingSessionEnd() {
    if (g_watching) {
        sigaction(SIGTERM, &g_previousTerm, nullptr);
        sigaction(SIGINT, &g_previousInt, nullptr);
        g_watching = false;
    }
    g_signalled = 0;
    g_displayLost = false;
}

// A lost display takes precedence over a signal. Asking does not clear the reason.
SessionEnd SessionEndReason() {
    if (g_displayLost) return SessionEnd::kDisplayLost;
    if (g_signalled) return SessionEnd::kSignal;
    return SessionEnd::kNone;
}

void ReportDisplayLost() {
    // The exchange returns the old value, so repeated reports print the message once.
    if (!g_displayLost.exchange(true)) std::fputs("belmoran: the display connection was lost\n", stderr);
}

bool DisplayLost() { return g_displayLost; }

}  // namespace plat
