#include "platform/debug.h"

#include <atomic>
#include <cstdio>

#include "platform/text.h"

namespace plat {
namespace {
std::atomic<bool> g_quiet{false};
}

void DebugWrite(const char* text) {
    if (g_quiet || text == nullptr) return;
    std::fputs(text, stderr);
}

void SetDebugQuiet(bool quiet) { g_quiet = quiet; }

void ReportFailure(const char* file, const char* reason) {
    if (g_quiet) return;
    std::fprintf(stderr, "belmoran: %s: %s\n", Cp932ToUtf8(file ? file : "").c_str(),
                 reason ? reason : "failed");
}

}  // namespace plat
