#include "platform/debug.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace plat {
namespace {
std::atomic<bool> g_quiet{false};
std::mutex g_recordLock;
std::string* g_record = nullptr;
}  // namespace

void DebugWrite(const char* text) {
    if (text == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(g_recordLock);
        if (g_record) g_record->append(text);
    }
    if (g_quiet) return;
    std::fputs(text, stderr);
}

void SetDebugQuiet(bool quiet) { g_quiet = quiet; }

void SetDebugRecord(std::string* record) {
    std::lock_guard<std::mutex> guard(g_recordLock);
    g_record = record;
}

}  // namespace plat
