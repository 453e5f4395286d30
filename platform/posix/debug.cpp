#include "platform/debug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/text.h"

namespace plat {
namespace {
std::atomic<bool> g_quiet{false};
std::mutex g_recordLock;
std::string* g_record = nullptr;

void Record(const std::string& text) {
    std::lock_guard<std::mutex> guard(g_recordLock);
    if (g_record) g_record->append(text);
}

// Asked for by the player: set and neither empty nor "0". Read at every line, so that
// it holds from the moment it is set.
bool DebugAsked() {
    const char* v = std::getenv(kDebugVariable);
    return v && v[0] && std::strcmp(v, "0") != 0;
}
}  // namespace

void DebugWrite(const char* text) {
    if (text == nullptr) return;
    Record(text);
    if (g_quiet || !DebugAsked()) return;
    // The engine's texts are CP932; the terminal reads UTF-8.
    std::fputs(Cp932ToUtf8(text).c_str(), stderr);
}

void SetDebugQuiet(bool quiet) { g_quiet = quiet; }

// The string stays the caller's: pass null before it is destroyed.
void SetDebugRecord(std::string* record) {
    std::lock_guard<std::mutex> guard(g_recordLock);
    g_record = record;
}

void ReportFailure(const char* file, const char* reason) {
    const std::string line =
        "belmoran: " + Cp932ToUtf8(file ? file : "") + ": " + (reason ? reason : "failed") + "\n";
    Record(line);
    if (g_quiet) return;
    std::fputs(line.c_str(), stderr);
}

}  // namespace plat
