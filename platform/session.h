#pragma once
// The end of a session: SIGTERM and SIGINT (a desktop logging out, Ctrl+C in a
// terminal) and a lost display connection ask the program to end through its normal
// shutdown, without the quit question. The main loop polls; nothing is done inside a
// signal handler but setting a flag.
namespace plat {

enum class SessionEnd { kNone, kSignal, kDisplayLost };

// Takes SIGTERM and SIGINT. A second signal ends the process at once, so a shutdown
// that hangs can still be interrupted. Main thread.
void WatchSessionEnd();
// Gives the two signals back their previous handling and forgets a pending end (tests).
void StopWatchingSessionEnd();
// Why the session is ending, or kNone. Any thread.
SessionEnd SessionEndReason();
// The window system lost its display: every later window call must leave it alone.
// Any thread.
void ReportDisplayLost();
bool DisplayLost();

}  // namespace plat
