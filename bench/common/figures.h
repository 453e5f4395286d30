#pragma once
// One line of a benchmark's figures: min / median / max of the values, or "(no value)".
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline void PrintFigures(const char* what, const char* unit, std::vector<double> v, int width, int decimals) {
    if (v.empty()) {
        std::printf("  %-*s (no value)\n", width, what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("  %-*s %9.*f / %9.*f / %9.*f %s\n", width, what, decimals, v.front(), decimals,
                v[v.size() / 2], decimals, v.back(), unit);
}

}  // namespace bench
