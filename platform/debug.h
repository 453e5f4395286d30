#pragma once
// Developer diagnostics go to stderr (the debugger output of the desktop build) when
// the player asks for them with the environment variable BELMORAN_DEBUG (set, not "0");
// failures that name a file always do. Any thread.
#include <string>

namespace plat {

constexpr char kDebugVariable[] = "BELMORAN_DEBUG";

void DebugWrite(const char* text);
// Silences DebugWrite and ReportFailure (tests that provoke many diagnostics).
void SetDebugQuiet(bool quiet);
// One line on stderr, always, for a failure that the game shows in a box or passes
// over, so that a player or a packager can see which file failed and why:
// "belmoran: FILE: REASON".
// The file name is CP932, as the engine holds it.
void ReportFailure(const char* file, const char* reason);
// Tests: every text written is also appended here (null stops it), quiet or not.
void SetDebugRecord(std::string* record);

}  // namespace plat
