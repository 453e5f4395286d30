// Fuzz entry for movie containers: the input as a movie file (or, for an odd length, as
// an entry inside a larger file, as an archive holds it) opened through the movie
// module, its video and sound connected and decoded to the end, then sought to its
// middle. Every frame handed over has the size of the format the sink took.
// Slow (one decode thread per input): short runs are enough.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/movie.h"
#include "tools/moviegen/movie_fixture.h"

namespace {

// Every reading moves time on, so a decode that waits for its frames' times never waits.
class RacingClock : public plat::ManualClock {
public:
    std::uint32_t NowMs() override {
        Advance(40);
        return ManualClock::NowMs();
    }
};

class CheckingSink : public plat::VideoSink {
public:
    bool CheckFormat(const plat::VideoFormat& format) override {
        return format.layout == plat::VideoLayout::kRgb24 && format.width > 0 && format.height > 0;
    }
    bool SetFormat(const plat::VideoFormat& format) override {
        m_bytes = static_cast<std::size_t>(plat::Rgb24Stride(format.width)) * format.height;
        return true;
    }
    bool RenderFrame(const std::uint8_t* data, std::size_t bytes) override {
        if (!data || bytes != m_bytes) std::abort();
        return true;
    }

private:
    std::size_t m_bytes = 0;
};

struct Movies {
    RacingClock clock;
    plat::AudioDevice* audio = nullptr;
    // One movie stays open for the run: the module is unloaded with the last open movie,
    // and an instrumented module must not go while the fuzzer reads its counters.
    std::unique_ptr<plat::MovieStream> keep;

    Movies() {
        const std::string path = fuzz::GameFolder() + "/keep.avi";
        std::string why;
        if (!moviegen::WriteMovie(path, moviegen::SolidMovie(32, 8, 2, 0x336699), &why)) std::abort();
        plat::SetClock(&clock);
        audio = plat::Audio().Open(plat::kNoWindow);
        keep = plat::Movies().Open(plat::MovieFile{path, 0, 0}, &why);
        if (!keep) std::abort();
    }
};

Movies& TheMovies() {
    static Movies* movies = new Movies;
    return *movies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Movies& movies = TheMovies();
    plat::MovieFile file{"input.avi", 0, 0};
    if (size % 2) {
        // Behind seven bytes of something else, and followed by one.
        std::vector<std::uint8_t> padded(7, 0x5A);
        padded.insert(padded.end(), data, data + size);
        padded.push_back(0xA5);
        fuzz::WriteInput(file.path.c_str(), padded.data(), padded.size());
        file.offset = 7;
        file.size = size;
    } else {
        fuzz::WriteInput(file.path.c_str(), data, size);
    }
    std::string why;
    std::unique_ptr<plat::MovieStream> stream = plat::Movies().Open(file, &why);
    if (!stream) return 0;
    CheckingSink sink;
    stream->ConnectVideo(&sink, &why);
    stream->ConnectAudio(movies.audio);
    const std::int64_t duration = stream->Duration();
    stream->Run();
    std::int32_t code = 0;
    while (stream->GetEvent(&code, 2000) && code != plat::MOVIE_EVENT_COMPLETE) {
    }
    stream->Stop();
    if (duration > 0) stream->Seek(duration / 2);
    stream->Position();
    return 0;
}
