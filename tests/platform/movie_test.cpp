// The FFmpeg movie service on tiny movies made by the test: frames in the 24-bit
// bottom-up layout, paced by the test clock, the end event, a byte range of a larger
// file, sound into the mixer, and clean failures.
#include "platform/movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "tests/common/test_support.h"
#include "tools/moviegen/movie_fixture.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class Recorder : public plat::VideoSink {
public:
    bool CheckFormat(const plat::VideoFormat& f) override { return f.layout == plat::VideoLayout::kRgb24; }
    bool SetFormat(const plat::VideoFormat& f) override {
        format = f;
        return true;
    }
    bool RenderFrame(const std::uint8_t* data, std::size_t bytes) override {
        std::lock_guard<std::mutex> guard(lock);
        frames.emplace_back(data, data + bytes);
        return true;
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> guard(lock);
        return frames.size();
    }
    // Red, green and blue of pixel x of row y counted from the top.
    std::vector<int> Pixel(std::size_t frame, int x, int y) {
        std::lock_guard<std::mutex> guard(lock);
        const std::uint32_t stride = plat::Rgb24Stride(format.width);
        const std::uint8_t* p = frames[frame].data() + (format.height - 1 - y) * stride + x * 3;
        return {p[2], p[1], p[0]};
    }
    plat::VideoFormat format;
    std::mutex lock;
    std::vector<std::vector<std::uint8_t>> frames;
};

// Within a step of what was encoded (the video is lossy, its colours subsampled).
void ExpectColour(const std::vector<int>& got, std::uint32_t rgb) {
    const int want[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                         static_cast<int>(rgb & 0xFF)};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 12) << "channel " << i;
}

class MovieServiceTest : public testing_support::PlatformFixture {
protected:
    // Frames alternate: the top half red and the bottom half blue, then all green.
    std::string Make(const std::string& name, int frames, double tone = 0) {
        moviegen::MovieSpec spec;
        spec.width = 64;
        spec.height = 32;
        spec.frames = frames;
        spec.fps = 10;
        spec.toneHz = tone;
        spec.painter = [](int index, int w, int h, std::uint8_t* rgb) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t c = index % 2 ? kGreen : (y < h / 2 ? kRed : kBlue);
                    std::uint8_t* p = rgb + (y * w + x) * 3;
                    p[0] = c >> 16 & 0xFF;
                    p[1] = c >> 8 & 0xFF;
                    p[2] = c & 0xFF;
                }
        };
        std::string error;
        const std::string path = temp->File(name);
        EXPECT_TRUE(moviegen::WriteMovie(path, spec, &error)) << error;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Opens the file with the sink (and a sound device), runs it with the clock moved past
    // its end and checks that the end is reported; null when it cannot be opened.
    std::unique_ptr<plat::MovieStream> PlayToEnd(const plat::MovieFile& file, Recorder* sink,
                                                 plat::AudioDevice* device = nullptr) {
        std::string why;
        std::unique_ptr<plat::MovieStream> s = plat::Movies().Open(file, &why);
        EXPECT_TRUE(s) << why;
        if (!s) return nullptr;
        EXPECT_TRUE(s->ConnectVideo(sink, &why)) << why;
        if (device) {
            EXPECT_TRUE(s->ConnectAudio(device));
        }
        EXPECT_TRUE(s->Run());
        clock.Advance(10000);
        EXPECT_EQ(NextEvent(*s), plat::MOVIE_EVENT_COMPLETE);
        return s;
    }
    // Waits (in real time, for the decode thread) for the next event.
    static std::int32_t NextEvent(plat::MovieStream& s) {
        std::int32_t code = 0;
        for (int i = 0; i < 200; ++i)
            if (s.GetEvent(&code, 25)) return code;
        return 0;
    }
};

TEST_F(MovieServiceTest, DecodesEveryFrameBottomUpAndReportsTheEnd) {
    const std::string path = Make("six.avi", 6);
    std::string why;
    std::unique_ptr<plat::MovieStream> s = plat::Movies().Open({path, 0, 0}, &why);
    ASSERT_TRUE(s) << why;
    EXPECT_NEAR(static_cast<double>(s->Duration()), 6e6, 2e5);
    Recorder sink;
    ASSERT_TRUE(s->ConnectVideo(&sink, &why)) << why;
    EXPECT_EQ(sink.format.width, 64);
    EXPECT_EQ(sink.format.height, 32);
    ASSERT_TRUE(s->Run());
    // The clock has not moved: nothing after the first frame is due yet.
    std::int32_t code = 0;
    EXPECT_FALSE(s->GetEvent(&code, 50));
    EXPECT_LE(sink.Count(), 1u);
    clock.Advance(1000);
    EXPECT_EQ(NextEvent(*s), plat::MOVIE_EVENT_COMPLETE);
    ASSERT_EQ(sink.Count(), 6u);
    for (const auto& f : sink.frames) EXPECT_EQ(f.size(), plat::Rgb24Stride(64) * 32u);
    ExpectColour(sink.Pixel(0, 0, 0), kRed);
    ExpectColour(sink.Pixel(0, 63, 31), kBlue);
    ExpectColour(sink.Pixel(1, 10, 10), kGreen);
    EXPECT_FALSE(s->GetEvent(&code, 10));  // the end is reported once

    // Back to the start: the frames come again, then the end again.
    ASSERT_TRUE(s->Seek(0));
    ASSERT_TRUE(s->Run());
    clock.Advance(1000);
    EXPECT_EQ(NextEvent(*s), plat::MOVIE_EVENT_COMPLETE);
    EXPECT_EQ(sink.Count(), 12u);
    ExpectColour(sink.Pixel(6, 0, 0), kRed);
}

// FFmpeg and what it links stay mapped only while a movie is open: each open stream keeps
// the decoder's module, and the last one closed (or an open that fails) lets it go.
TEST_F(MovieServiceTest, TheDecoderIsMappedOnlyWhileAMovieIsOpen) {
    const auto mapped = [] {
        std::ifstream maps("/proc/self/maps");
        const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        return text.find("belmoran_ffmpeg.so") != std::string::npos;
    };
    const std::string path = Make("two.avi", 2);
    EXPECT_FALSE(mapped());
    std::string why;
    EXPECT_EQ(plat::Movies().Open({temp->File("none.avi"), 0, 0}, &why), nullptr);
    EXPECT_FALSE(mapped());
    Recorder first, second;
    std::unique_ptr<plat::MovieStream> a = plat::Movies().Open({path, 0, 0}, &why);
    std::unique_ptr<plat::MovieStream> b = plat::Movies().Open({path, 0, 0}, &why);
    ASSERT_TRUE(a && b) << why;
    EXPECT_TRUE(mapped());
    a.reset();
    EXPECT_TRUE(mapped());
    ASSERT_TRUE(b->ConnectVideo(&second, &why)) << why;
    ASSERT_TRUE(b->Run());
    clock.Advance(1000);
    EXPECT_EQ(NextEvent(*b), plat::MOVIE_EVENT_COMPLETE);
    EXPECT_EQ(second.Count(), 2u);
    b.reset();
    EXPECT_FALSE(mapped());
    // Loaded again, it plays as the first time.
    std::unique_ptr<plat::MovieStream> again = PlayToEnd({path, 0, 0}, &first);
    EXPECT_TRUE(mapped());
    EXPECT_EQ(first.Count(), 2u);
    again.reset();
    EXPECT_FALSE(mapped());
}

// An archive entry is a byte range: the movie inside a larger file plays the same.
TEST_F(MovieServiceTest, PlaysAByteRangeOfALargerFile) {
    const std::string movie = Read(Make("inner.avi", 4));
    const std::string prefix(1000, 'P');
    WriteFile(temp->File("mov.pac"), prefix + movie + std::string(500, 'T'));
    Recorder sink;
    ASSERT_TRUE(PlayToEnd({"mov.pac", prefix.size(), movie.size()}, &sink));
    EXPECT_EQ(sink.Count(), 4u);
    ExpectColour(sink.Pixel(0, 5, 2), kRed);
}

TEST_F(MovieServiceTest, SoundGoesIntoTheMixer) {
    const std::string path = Make("tone.avi", 5, 440.0);
    plat::AudioDevice* device = audio.Open(plat::kNoWindow);
    ASSERT_NE(device, nullptr);
    Recorder sink;
    std::unique_ptr<plat::MovieStream> s = PlayToEnd({path, 0, 0}, &sink, device);
    ASSERT_TRUE(s);
    EXPECT_EQ(device->BufferCount(), 1u);
    audio.SetCapture(true);
    audio.AdvanceMs(200);
    const auto& out = audio.Output();
    ASSERT_FALSE(out.empty());
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 2000);
    s.reset();
    EXPECT_EQ(device->BufferCount(), 0u);
    audio.Close(device);
    // Without a device the movie plays silent.
    std::string why;
    s = plat::Movies().Open({path, 0, 0}, &why);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->ConnectAudio(nullptr));
}

// Small pictures whose rows the scaler writes in whole blocks past their end, with
// sound: each plays to its end and closes with the heap intact, every frame handed over
// is its stride by its height, and no row's blocks spill over the row beside it (bands of
// two rows, black and white, come out as they went in).
TEST_F(MovieServiceTest, SmallMoviesPlayToTheirEndWholeAndClose) {
    plat::AudioDevice* device = audio.Open(plat::kNoWindow);
    ASSERT_NE(device, nullptr);
    const struct {
        int width, height;
    } sizes[] = {{2, 8},  {4, 8},  {6, 8},  {8, 8}, {10, 8},  {12, 8}, {14, 8},
                 {24, 8}, {30, 8}, {40, 8}, {8, 2}, {18, 16}, {100, 6}};
    const auto band = [](int y) { return (y / 2) % 2 ? 0xFF : 0x00; };
    for (const auto& size : sizes) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(name);
        moviegen::MovieSpec spec = moviegen::SolidMovie(size.width, size.height, 3, 0, 440.0);
        spec.painter = [&](int, int w, int h, std::uint8_t* rgb) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w * 3; ++x) rgb[y * w * 3 + x] = static_cast<std::uint8_t>(band(y));
        };
        const std::string path = temp->File("small_" + name + ".avi");
        std::string error;
        ASSERT_TRUE(moviegen::WriteMovie(path, spec, &error)) << error;
        Recorder sink;
        std::unique_ptr<plat::MovieStream> s = PlayToEnd({path, 0, 0}, &sink, device);
        ASSERT_TRUE(s);
        ASSERT_EQ(sink.Count(), 3u);
        for (std::size_t f = 0; f < sink.Count(); ++f) {
            EXPECT_EQ(sink.frames[f].size(),
                      static_cast<std::size_t>(plat::Rgb24Stride(size.width)) * size.height);
            int wrong = 0;
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    for (int c : sink.Pixel(f, x, y)) wrong += std::abs(c - band(y)) > 60;
            EXPECT_EQ(wrong, 0) << "frame " << f;
        }
        s.reset();
    }
    audio.Close(device);
}

// A header the service knows opens with its reader at once; any other goes through
// FFmpeg's probe. Both play the same frames.
TEST_F(MovieServiceTest, KnownAndProbedHeadersPlayAlike) {
    const std::string movie = Read(Make("known.avi", 4));
    ASSERT_EQ(movie.substr(8, 4), "AVI ");
    const struct {
        const char* name;
        const char* form;
    } cases[] = {{"known", "AVI "}, {"probed", "AVIX"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp->File(std::string(c.name) + "_form.avi");
        WriteFile(path, movie.substr(0, 8) + c.form + movie.substr(12));
        Recorder sink;
        ASSERT_TRUE(PlayToEnd({path, 0, 0}, &sink));
        ASSERT_EQ(sink.Count(), 4u);
        ExpectColour(sink.Pixel(0, 5, 2), kRed);
        ExpectColour(sink.Pixel(0, 5, 30), kBlue);
        ExpectColour(sink.Pixel(1, 60, 16), kGreen);
    }
}

// A file cut short plays what it holds and then ends, as a whole one does.
TEST_F(MovieServiceTest, AMovieCutShortEndsEarly) {
    const std::string whole = Read(Make("whole.avi", 20));
    WriteFile(temp->File("cut.avi"), whole.substr(0, whole.size() * 8 / 10));
    Recorder sink;
    ASSERT_TRUE(PlayToEnd({"cut.avi", 0, 0}, &sink));
    EXPECT_GT(sink.Count(), 0u);
    EXPECT_LT(sink.Count(), 20u);
}

TEST_F(MovieServiceTest, BadFilesFailWithAReason) {
    const std::string good = Read(Make("good.avi", 2));
    std::string unknown = good;
    for (std::size_t at = unknown.find("FMP4"); at != std::string::npos; at = unknown.find("FMP4", at))
        unknown.replace(at, 4, "QQQQ");
    ASSERT_NE(unknown, good);
    WriteFile(temp->File("unknown.avi"), unknown);
    std::string noise;
    for (int i = 0; i < 4000; ++i) noise.push_back(static_cast<char>(i * 7919 % 251));
    WriteFile(temp->File("noise.avi"), noise);
    WriteFile(temp->File("header.avi"), good.substr(0, 64));
    WriteFile(temp->File("short.pac"), good);
    struct Case {
        const char* name;
        plat::MovieFile file;
        const char* reason;
    } cases[] = {
        {"missing file", {"missing.avi", 0, 0}, "cannot open"},
        {"no decoder for the codec", {"unknown.avi", 0, 0}, "no decoder"},
        {"noise", {"noise.avi", 0, 0}, ""},
        {"only the header", {"header.avi", 0, 0}, ""},
        {"a range past the end", {"short.pac", 100, good.size()}, "past the end"},
        {"an offset past the end", {"short.pac", good.size() + 1, 0}, "beyond the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(plat::Movies().Open(c.file, &why), nullptr);
        EXPECT_FALSE(why.empty());
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
