// Decode speed of every GRP picture type against libpng on the same picture, in
// megapixels per second, with the ratio GRP / PNG. The goal: every type at least as fast
// as libpng (ratio >= 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/grp_image.h"
#include "tools/grp/grp_encoder.h"
#include "tools/grp/png_io.h"

namespace {

// Builds painting-like and panel-like pictures at two sizes and encodes each in memory as one PNG
// and one GRP per type, all before timing starts. One benchmark is registered for each encoded
// buffer, and its callback holds plain pointers into the samples, so the samples must outlive the
// run. The reporter stores each rate under the benchmark's name. The closing table rebuilds the
// same names to pair GRP with PNG, so both places must spell them alike.
std::uint32_t Noise(std::uint32_t* state) {
    *state = *state * 1103515245u + 12345u;
    return *state >> 16;
}

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Smooth colour fields with fine noise, opaque: what a background painting looks like.
grptool::Picture PhotoLike(std::uint32_t w, std::uint32_t h) {
    grptool::Picture p;
    p.width = w, p.height = h;
    p.pixels.resize(static_cast<std::size_t>(w) * h);
    // The fixed seed gives identical pixels, and so comparable figures, on every run.
    std::uint32_t s = 17;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            // Yields -4..4; the cast comes before the subtraction so that it is signed. One value
            // shifts all three channels, so the grain changes brightness rather than hue.
            const int n = static_cast<int>(Noise(&s) % 9) - 4;
            const int r = static_cast<int>(128 + 100 * std::sin(fx * 6.0 + fy * 2.0)) + n;
            const int g = static_cast<int>(110 + 90 * std::cos(fy * 5.0 - fx)) + n;
            const int b = static_cast<int>(90 + 80 * std::sin((fx + fy) * 4.0)) + n;
            // With the constants above the channels stay within 6..232, so the clamp only acts if
            // the amplitudes are raised.
            p.At(x, y) = 0xFF000000u | Clamp(r) << 16 | Clamp(g) << 8 | Clamp(b);
        }
    return p;
}

// Flat panels, frames and transparent gaps: what a window or button sheet looks like.
grptool::Picture UiLike(std::uint32_t w, std::uint32_t h) {
    grptool::Picture p;
    p.width = w, p.height = h;
    p.pixels.resize(static_cast<std::size_t>(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Tiles of 200 x 120: 800 x 600 holds 4 x 5 whole ones, while 1280 x 720 cuts its
            // seventh column after 80 pixels.
            const std::uint32_t cx = x % 200, cy = y % 120;
            std::uint32_t v;
            // The order of the tests matters: cx = 12, cy = 5 meets both of the first two and
            // stays a gap. Strokes are three pixels wide in every twelve, such as cx 24..26. The
            // band term adds at most 5 << 2 = 20 to the blue 0x60, so it never carries into green.
            if (cx < 10 || cy < 10) v = 0x00000000u;                         // transparent gap
            else if (cx < 14 || cy < 14 || cx > 195 || cy > 115) v = 0xFFE0D0B0u;  // frame
            else if (cy > 40 && cy < 56 && (cx / 3) % 4 == 0) v = 0xFF202020u;     // text strokes
            else v = 0xC0304060u + ((cy / 20) << 2);                            // translucent panel bands
            p.At(x, y) = v;
        }
    return p;
}

struct Sample {
    std::string label;
    std::uint32_t width, height;
    std::vector<std::uint8_t> png;
    std::map<std::string, std::vector<std::uint8_t>> grp;  // by type name
};

// The text is the key into Sample::grp and the last part of the benchmark name; the number is what
// the encoder receives.
const std::pair<const char*, std::uint8_t> kTypes[] = {
    {"1", 1}, {"2", 2}, {"3", 3}, {"A1", 0xA1}, {"A2", 0xA2},
};

std::vector<std::unique_ptr<Sample>> MakeSamples() {
    std::vector<std::unique_ptr<Sample>> samples;
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{800, 600}, {1280, 720}};
    for (auto [w, h] : sizes) {
        for (int kind = 0; kind < 2; ++kind) {
            auto s = std::make_unique<Sample>();
            const grptool::Picture picture = kind == 0 ? PhotoLike(w, h) : UiLike(w, h);
            s->label = std::string(kind == 0 ? "photo" : "ui") + "/" + std::to_string(w) + "x" + std::to_string(h);
            s->width = w, s->height = h;
            std::string error;
            if (!grptool::EncodePng(picture, &s->png, &error)) std::fprintf(stderr, "png: %s\n", error.c_str());
            for (auto [name, type] : kTypes) {
                grptool::EncodeOptions o;
                o.type = type;
                o.bitsPerPixel = 32;
                o.alpha = 1;
                // The subscript creates the entry even if encoding fails, so the later at(name)
                // calls find a key.
                if (!grptool::EncodeGrp(picture, o, &s->grp[name], &error))
                    std::fprintf(stderr, "grp: %s\n", error.c_str());
            }
            samples.push_back(std::move(s));
        }
    }
    return samples;
}

void SetRate(benchmark::State& state, const Sample& s) {
    // The library multiplies this by the iterations and divides by the measured time: 800 x 600 is
    // 0.48 MP, so 2 ms per decode reads as 240 MP/s.
    state.counters["MP/s"] = benchmark::Counter(double(s.width) * s.height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Collects the rates and prints the ratio table after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("MP/s");
            // A later run of the same name replaces the earlier rate.
            if (it != r.counters.end()) m_rates[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintTable(const std::vector<std::unique_ptr<Sample>>& samples) const {
        std::printf("\n%-16s %-4s %10s %10s %8s %10s %10s\n", "picture", "type", "GRP MP/s", "PNG MP/s", "GRP/PNG",
                    "GRP bytes", "PNG bytes");
        bool allFaster = true;
        for (const auto& s : samples) {
            const double png = Rate("PNG/" + s->label);
            for (auto [name, type] : kTypes) {
                const double grp = Rate("GRP/" + s->label + "/" + name);
                // A rate that was not collected counts as 0. If a filter leaves out a PNG run, its
                // ratios become 0 and the final line says "no".
                const double ratio = png > 0 ? grp / png : 0;
                allFaster = allFaster && ratio >= 1.0;
                std::printf("%-16s %-4s %10.1f %10.1f %8.2f %10zu %10zu\n", s->label.c_str(), name, grp, png, ratio,
                            s->grp.at(name).size(), s->png.size());
            }
        }
        std::printf("every type at least as fast as libpng: %s\n", allFaster ? "yes" : "no");
    }

private:
    double Rate(const std::string& name) const {
        auto it = m_rates.find(name);
        return it == m_rates.end() ? 0 : it->second;
    }
    std::map<std::string, double> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::unique_ptr<Sample>> samples = MakeSamples();
    for (const auto& sp : samples) {
        const Sample* s = sp.get();
        for (auto [name, type] : kTypes) {
            const std::vector<std::uint8_t>* bytes = &s->grp.at(name);
            benchmark::RegisterBenchmark(("GRP/" + s->label + "/" + name).c_str(), [s, bytes](benchmark::State& state) {
                GrpHeader h;
                // Read once, outside the timed loop, only to learn the clear value.
                GrpImage::ReadHeader(*bytes, &h);
                // Allocated before the loop so that only the clear and the decode are timed.
                std::vector<std::uint32_t> texture(static_cast<std::size_t>(s->width) * s->height);
                for (auto _ : state) {
                    // The loader's clear is part of every load.
                    std::fill(texture.begin(), texture.end(), GrpImage::ClearValue(h));
                    if (!GrpImage::Decode(*bytes, texture.data(), s->width, s->height)) state.SkipWithError("decode");
                    // Keeps the compiler from discarding the decoded pixels as unused.
                    benchmark::DoNotOptimize(texture.data());
                }
                SetRate(state, *s);
            })->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("PNG/" + s->label).c_str(), [s](benchmark::State& state) {
            grptool::Picture out;
            std::string error;
            for (auto _ : state) {
                if (!grptool::DecodePng(s->png, &out, &error)) state.SkipWithError("png");
                benchmark::DoNotOptimize(out.pixels.data());
            }
            SetRate(state, *s);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the run, which fills the rates; before it every ratio would be 0.
    reporter.PrintTable(samples);
    benchmark::Shutdown();
    return 0;
}
