#include <atomic>
#include <cstdio>

#include "platform/debug.h"

namespace plat {
namespace {
std::atomic<bool> g_quiet{false};
}

void DebugWrite(const char* text) {
    if (g_quiet || text == nullptr) return;
    std::fputs(text, stderr);
}

void SetDebugQuiet(bool quiet) { g_quiet = quiet; }

}  // namespace plat
