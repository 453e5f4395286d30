#pragma once
// Developer diagnostics go to stderr (the debugger output of the desktop build).
// Any thread.
namespace plat {

void DebugWrite(const char* text);
// Silences DebugWrite (tests that provoke many diagnostics).
void SetDebugQuiet(bool quiet);

}  // namespace plat
