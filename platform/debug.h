#pragma once
// Developer diagnostics go to stderr (the debugger output of the desktop build).
// Any thread.
#include <string>

namespace plat {

void DebugWrite(const char* text);
// Silences DebugWrite (tests that provoke many diagnostics).
void SetDebugQuiet(bool quiet);
// Tests: every text written is also appended here (null stops it), quiet or not.
void SetDebugRecord(std::string* record);

}  // namespace plat
