// Movie textures and the full-screen player on the test movie service: the renderer's
// sizes, copy and dropped frames, the poll tables of both players, the repaint tick,
// refused files and the movie slots across a device rebuild.
#include "platform/movie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/graphics_system.h"
#include "engine/movie/movie_slot.h"
#include "engine/movie/texture_renderer.h"
#include "engine/movie/windowed_movie_player.h"
#include "platform/debug.h"
#include "platform/thread.h"
#include "tests/engine/graphics/graphics_test_support.h"
#include "tools/moviegen/movie_fixture.h"

namespace {

using plat::TestMovies;
using plat::VideoFormat;
using plat::VideoLayout;

// Fixture for the movie tests: a 64 x 64 device without a window, a scripted movie service holding
// one default clip, and a string that collects debug output. The clock, audio service and
// temporary directory used below are inherited. A test that needs its own device or the real
// decoder undoes part of this setup first.
class MovieTest : public testing_support::GraphicsFixture {
protected:
    // The base runs first because the device is created on what it sets up. A failed ASSERT leaves
    // SetUp early and skips the test body, but TearDown still runs, so TearDown must cope with a
    // service that was not installed.
    void SetUp() override {
        GraphicsFixture::SetUp();
        ASSERT_EQ(device.Create(plat::kNoWindow, 0, 64, 64, 0), 1);
        plat::SetMovies(&movies);
        plat::SetDebugRecord(&debug);
        plat::SetDebugQuiet(true);
        movies.Add("clip.avi", TestMovies::Clip{});
    }
    // The platform layer holds plain pointers to members of this fixture, so they are detached
    // before the object goes away; otherwise the next test would start with dangling pointers.
    void TearDown() override {
        plat::SetMovies(nullptr);
        plat::SetDebugRecord(nullptr);
        plat::SetDebugQuiet(false);
        GraphicsFixture::TearDown();
    }
    // Bytes blue, green, red, alpha of texel (x, y).
    static std::vector<int> Texel(plat::GpuTexture* t, int x, int y) {
        std::uint8_t* bits = nullptr;
        std::uint32_t pitch = 0;
        // A null texture or a failed lock gives an empty vector, so a comparison with four
        // expected bytes fails as a normal test failure instead of crashing.
        if (!t || !t->Lock(&bits, &pitch, true)) return {};
        // Rows are stepped by the pitch reported by the lock, not by width times four, since a row
        // may be longer than its texels.
        const std::uint8_t* p = bits + y * pitch + x * 4;
        std::vector<int> out{p[0], p[1], p[2], p[3]};
        t->Unlock();
        return out;
    }
    // A frame of a width x 2 video: the bottom row (first in the data) and the top row.
    static std::vector<std::uint8_t> TwoRows(int width, std::vector<int> bottom, std::vector<int> top) {
        // The stride is three bytes a pixel rounded up to a multiple of four: width 3 gives 9
        // bytes, padded to 12. Both colours are given blue, green, red and need at least three
        // values.
        const std::uint32_t stride = plat::Rgb24Stride(width);
        // Everything starts as 0x55, so padding bytes copied by mistake as a pixel would show up
        // as 85 in a texel.
        std::vector<std::uint8_t> data(stride * 2, 0x55);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                data[x * 3 + c] = static_cast<std::uint8_t>(bottom[c]);
                data[stride + x * 3 + c] = static_cast<std::uint8_t>(top[c]);
            }
        return data;
    }
    TestMovies movies;
    // Text accumulates here over a whole test, so tests that loop over cases clear it before each
    // one; a reason left by an earlier case could otherwise satisfy a later search.
    std::string debug;
};

// Texture sides are the next power of two at or above the video size, so 642 x 480 needs 1024 x
// 512 while 64 x 32 stays as it is. The stride follows the padded row: 642 pixels are 1926 bytes,
// rounded up to 1928, and a single pixel takes 4.
TEST_F(MovieTest, RendererSizesAndStrides) {
    struct Case {
        int width, height, textureWidth, textureHeight, stride;
    } cases[] = {
        {640, 480, 1024, 512, 1920}, {642, 480, 1024, 512, 1928}, {64, 32, 64, 32, 192}, {1, 1, 1, 1, 4},
        {300, 200, 512, 256, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TextureRenderer r;
        r.SetDevice(device.Device());
        ASSERT_EQ(r.SetMediaType(VideoFormat{VideoLayout::kRgb24, c.width, c.height}), MOVIE_S_OK);
        EXPECT_EQ(r.m_textureWidth, c.textureWidth);
        EXPECT_EQ(r.m_textureHeight, c.textureHeight);
        EXPECT_EQ(r.m_stride, c.stride);
        ASSERT_NE(r.m_defaultTexture, nullptr);
        EXPECT_EQ(r.m_defaultTexture->Width(), static_cast<std::uint32_t>(c.textureWidth));
        EXPECT_EQ(r.m_systemTexture->Height(), static_cast<std::uint32_t>(c.textureHeight));
        EXPECT_EQ(r.GetTexture(), nullptr);  // no frame yet
    }
}

TEST_F(MovieTest, RendererTakesOnly24BitVideo) {
    TextureRenderer r;
    r.SetDevice(device.Device());
    // A wrong layout and an empty picture give different codes: a layout other than 24 bit is a
    // plain failure, a zero side an invalid argument.
    EXPECT_EQ(r.CheckMediaType({VideoLayout::kRgb32, 64, 32}), MOVIE_E_FAIL);
    EXPECT_EQ(r.CheckMediaType({VideoLayout::kYuv, 64, 32}), MOVIE_E_FAIL);
    EXPECT_EQ(r.CheckMediaType({VideoLayout::kRgb24, 0, 32}), MOVIE_E_INVALIDARG);
    EXPECT_EQ(r.CheckMediaType({VideoLayout::kRgb24, 64, 0}), MOVIE_E_INVALIDARG);
    // The sign of the height is no reason for refusal; just zero is.
    EXPECT_EQ(r.CheckMediaType({VideoLayout::kRgb24, 64, -32}), MOVIE_S_OK);
    // CheckMediaType judges the format alone, but SetMediaType also creates the textures, so a
    // good format still fails when no device was set.
    TextureRenderer noDevice;
    EXPECT_EQ(noDevice.SetMediaType({VideoLayout::kRgb24, 64, 32}), MOVIE_E_FAIL);
}

// Rows arrive bottom-up and padded to four bytes; texels are opaque; a frame that comes
// before the last one was uploaded is dropped.
TEST_F(MovieTest, RendererCopiesBottomUpOpaqueAndDropsFramesInBetween) {
    TextureRenderer r;
    r.SetDevice(device.Device());
    ASSERT_EQ(r.SetMediaType({VideoLayout::kRgb24, 3, 2}), MOVIE_S_OK);
    ASSERT_EQ(r.m_stride, 12);
    const auto first = TwoRows(3, {255, 0, 0}, {0, 0, 255});  // bottom blue, top red
    const auto second = TwoRows(3, {0, 255, 0}, {0, 255, 0});
    // A rendered sample waits in the renderer until UploadFrame moves it to the texture that
    // GetTexture hands out, which is why the texture is still null after this call succeeds.
    ASSERT_EQ(r.DoRenderSample(first.data(), first.size()), MOVIE_S_OK);
    EXPECT_EQ(r.GetTexture(), nullptr);
    // A dropped frame still returns success, so the decoder sees no error; m_dropped is the sign
    // that it was lost.
    EXPECT_EQ(r.DoRenderSample(second.data(), second.size()), MOVIE_S_OK);
    EXPECT_EQ(r.m_dropped, 1u);
    ASSERT_EQ(r.UploadFrame(), 1);
    plat::GpuTexture* t = r.GetTexture();
    ASSERT_NE(t, nullptr);
    // Red in the top row shows that the first frame was kept. Green here would mean the second
    // sample had overwritten the one still waiting.
    EXPECT_EQ(Texel(t, 0, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(Texel(t, 2, 0), (std::vector<int>{0, 0, 255, 255}));
    // The bottom row comes first in the sample, so its blue must land in texel row 1.
    EXPECT_EQ(Texel(t, 0, 1), (std::vector<int>{255, 0, 0, 255}));
    // The texel beside the picture is filled, not left from an earlier frame.
    EXPECT_EQ(Texel(t, 3, 0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(r.UploadFrame(), 0);  // nothing new
    // The upload freed the waiting place, so the same green frame that was dropped before is now
    // accepted.
    ASSERT_EQ(r.DoRenderSample(second.data(), second.size()), MOVIE_S_OK);
    ASSERT_EQ(r.UploadFrame(), 1);
    EXPECT_EQ(Texel(r.GetTexture(), 1, 1), (std::vector<int>{0, 255, 0, 255}));
}

// Sizes from the decoder are checked before anything is copied.
TEST_F(MovieTest, RendererRefusesShortSamples) {
    TextureRenderer r;
    r.SetDevice(device.Device());
    ASSERT_EQ(r.SetMediaType({VideoLayout::kRgb24, 3, 2}), MOVIE_S_OK);
    const auto frame = TwoRows(3, {1, 2, 3}, {4, 5, 6});
    // A 3 x 2 frame needs 2 rows of 12 bytes, 24 in all, so 23 bytes are refused.
    EXPECT_EQ(r.DoRenderSample(frame.data(), frame.size() - 1), MOVIE_E_FAIL);
    EXPECT_EQ(r.DoRenderSample(nullptr, frame.size()), MOVIE_E_FAIL);
    // A refused sample must not count as a waiting frame, or the upload would show data that was
    // never copied.
    EXPECT_EQ(r.UploadFrame(), 0);
    // Without an accepted format there is no stride or size to check a sample against, so even a
    // well-formed one fails.
    TextureRenderer unset;
    EXPECT_EQ(unset.DoRenderSample(frame.data(), frame.size()), MOVIE_E_FAIL);
}

// One row of the poll tables: loop and skippable go to Play, skip goes to Poll, and event is
// posted to the stream in between. The remaining fields are the expected outcome, with finished
// being the value Poll returns.
struct PollCase {
    const char* name;
    std::uint32_t loop, skippable, skip;
    std::int32_t event;  // 0: none
    int finished;
    // These two are checked as they stand for MovieSlot. The full-screen player's test works out
    // its open and playing state from finished instead, because that player closes itself at the
    // end.
    bool stillOpen, playing;
    int seeks;
};

// Shared by both players so that their rules stay the same: a skip ends a skippable movie, an end
// event finishes one that does not loop, a looping movie seeks once and goes on, and other events
// change nothing.
const PollCase kPollCases[] = {
    {"skipped", 0, 1, 1, 0, 1, false, false, 0},
    {"a skip on a movie that cannot be skipped", 0, 0, 1, 0, 0, true, true, 0},
    {"nothing happened", 0, 1, 0, 0, 0, true, true, 0},
    {"the end", 0, 0, 0, plat::MOVIE_EVENT_COMPLETE, 1, true, false, 0},
    {"the end of a segment", 0, 0, 0, plat::MOVIE_EVENT_END_OF_SEGMENT, 1, true, false, 0},
    {"the end of a looping movie", 1, 0, 0, plat::MOVIE_EVENT_COMPLETE, 0, true, true, 1},
    {"another event", 0, 0, 0, 0x0E, 0, true, true, 0},
};

TEST_F(MovieTest, MovieSlotPollTable) {
    for (const PollCase& c : kPollCases) {
        SCOPED_TRACE(c.name);
        MovieSlot slot;
        ASSERT_EQ(slot.Open(device.Device(), nullptr, "clip.avi"), 1);
        // MovieSlot::Play takes the loop flag first, while WindowedMoviePlayer::Play takes the
        // skippable flag first. Both are plain integers, so a swap compiles without complaint.
        ASSERT_EQ(slot.Play(c.loop, c.skippable), 1);
        TestMovies::Stream* s = movies.Last();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->m_running);
        ASSERT_TRUE(s->FeedColour(10, 20, 30));
        if (c.event) s->Post(c.event);
        EXPECT_EQ(slot.Poll(c.skip), c.finished);
        EXPECT_EQ(movies.Last() != nullptr, c.stillOpen);
        EXPECT_EQ(slot.m_graph.m_playing != 0, c.playing);
        // A skip closes the stream, so s must not be used after this point in that case. A movie
        // that ran to its end stays open and keeps its last picture.
        if (!c.stillOpen) {
            EXPECT_EQ(slot.GetTexture(), nullptr);
            continue;
        }
        EXPECT_EQ(s->m_seeks, c.seeks);
        // The poll uploaded the frame.
        EXPECT_EQ(Texel(slot.GetTexture(), 0, 0), (std::vector<int>{30, 20, 10, 255}));
    }
}

TEST_F(MovieTest, FullScreenPlayerPollTable) {
    for (const PollCase& c : kPollCases) {
        SCOPED_TRACE(c.name);
        WindowedMoviePlayer player;
        player.SetOutput(&device, nullptr);
        ASSERT_EQ(player.Open(plat::kNoWindow, "clip.avi"), 1);
        ASSERT_EQ(player.Play(c.skippable, c.loop), 1);
        TestMovies::Stream* s = movies.Last();
        ASSERT_NE(s, nullptr);
        // Seeks made by Play itself are taken as the baseline, so that the table counts just those
        // caused by the poll.
        const int seeksAtPlay = s->m_seeks;
        if (c.event) s->Post(c.event);
        // The player closes itself when the movie is over.
        const bool closed = c.finished == 1;
        EXPECT_EQ(player.Poll(c.skip), c.finished);
        EXPECT_EQ(player.m_stream == nullptr, closed);
        EXPECT_EQ(player.m_playing != 0, !closed);
        // Once the player has closed itself its stream is released, so s is read just while the
        // player is open.
        if (!closed) {
            EXPECT_EQ(s->m_seeks - seeksAtPlay, c.seeks);
            EXPECT_TRUE(s->m_running);
        }
        // A closed player answers 0, the same as one that is still playing, so a caller has to act
        // on the single 1 when it comes.
        EXPECT_EQ(player.Poll(c.skip), closed ? 0 : c.finished);  // the end is reported once
    }
}

// Frames fill the back buffer as they arrive; the forced repaint comes at most every 500 ms.
TEST_F(MovieTest, FullScreenPlayerDrawsFramesAndRepaintsEveryHalfSecond) {
    WindowedMoviePlayer player;
    player.SetOutput(&device, nullptr);
    // The nonzero owner window matters here: the forced repaints counted below happen just for a
    // player that has one.
    ASSERT_EQ(player.Open(7, "clip.avi"), 1);
    ASSERT_EQ(player.Play(1, 0), 1);
    ASSERT_TRUE(movies.Last()->FeedColour(200, 40, 0));
    EXPECT_EQ(player.Poll(0), 0);
    std::vector<std::uint8_t> pixels;
    std::uint32_t pitch = 0;
    ASSERT_EQ(device.Device()->ReadBackBuffer(&pixels, &pitch), plat::GPU_OK);
    // The first and last rows of the 64-row back buffer are both checked, so a picture that did
    // not cover the full height would fail.
    for (int y : {0, 63}) {
        const std::uint8_t* p = pixels.data() + y * pitch + 40 * 4;
        EXPECT_NEAR(p[2], 200, 2);
        EXPECT_NEAR(p[1], 40, 2);
        EXPECT_NEAR(p[0], 0, 2);
    }
    // A device made again while the movie plays: the next frame shows on the new one.
    device.Release();
    // The player was given the address of the device object, not the GPU device inside it, so it
    // can find the new one without another SetOutput.
    ASSERT_EQ(device.Create(plat::kNoWindow, 0, 64, 64, 0), 1);
    // A poll between the rebuild and the next frame must neither fail nor report the end of the
    // movie.
    EXPECT_EQ(player.Poll(0), 0);
    ASSERT_TRUE(movies.Last()->FeedColour(0, 90, 180));
    EXPECT_EQ(player.Poll(0), 0);
    ASSERT_EQ(device.Device()->ReadBackBuffer(&pixels, &pitch), plat::GPU_OK);
    EXPECT_NEAR(pixels[20 * pitch + 20 * 4 + 0], 180, 2);
    EXPECT_NEAR(pixels[20 * pitch + 20 * 4 + 1], 90, 2);
    std::vector<std::uint32_t> at;
    // Twenty steps of 100 ms cover two seconds. A repaint needs more than 500 ms since the last,
    // so it falls on every sixth step, at 600, 1200 and 1800 ms, which makes three. Repainting at
    // exactly 500 ms would give four.
    for (int i = 0; i < 20; ++i) {
        clock.Advance(100);
        const std::uint32_t before = player.m_repaints;
        player.Poll(0);
        if (player.m_repaints != before) at.push_back(clock.NowMs());
    }
    ASSERT_EQ(at.size(), 3u);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], 500u);
    // Without an owner window there is nothing to repaint.
    ASSERT_EQ(player.Open(plat::kNoWindow, "clip.avi"), 1);
    // Opening a second movie on a player in use starts the repaint count again, so the zero below
    // is not spoiled by the repaints above.
    ASSERT_EQ(player.Play(1, 0), 1);
    clock.Advance(2000);
    player.Poll(0);
    EXPECT_EQ(player.m_repaints, 0u);
}

// A movie that cannot be played is never reported as open; a line names file and reason.
TEST_F(MovieTest, FilesThatCannotPlayAreRefusedWithAReason) {
    TestMovies::Clip yuv;
    // This file opens in the service and is turned down later, by the renderer's format check, so
    // it also tests that an already opened stream is released.
    yuv.format.layout = VideoLayout::kYuv;
    movies.Add("yuv.avi", yuv);
    TestMovies::Clip damaged;
    damaged.failure = "damaged file";
    movies.Add("bad.avi", damaged);
    const std::string longPath = "movie/" + std::string(58, 'a');  // 64 bytes: one too many
    struct Case {
        std::string path;
        std::string reason;
        bool reachesTheService;
    } cases[] = {
        {"yuv.avi", "refused the video format", true},
        {"bad.avi", "damaged file", true},
        {"missing.avi", "cannot open", true},
        {longPath, "too long", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        debug.clear();
        movies.m_opened.clear();
        MovieSlot slot;
        EXPECT_EQ(slot.Open(device.Device(), nullptr, c.path.c_str()), 0);
        EXPECT_EQ(slot.m_renderer, nullptr);
        EXPECT_EQ(slot.m_path[0], 0);
        // Even a skip request on a slot that failed to open returns 0, not the 1 that means
        // finished.
        EXPECT_EQ(slot.Poll(1), 0);
        // A path that is too long is refused before the service is asked, so it is never opened
        // under a shortened name.
        EXPECT_EQ(movies.m_opened.empty(), !c.reachesTheService);
        EXPECT_NE(debug.find(c.path), std::string::npos) << debug;
        EXPECT_NE(debug.find(c.reason), std::string::npos) << debug;
        EXPECT_EQ(movies.Streams().size(), 0u);
    }
    // The longest path that fits is opened whole.
    const std::string fits = longPath.substr(1);
    movies.Add(fits, TestMovies::Clip{});
    MovieSlot slot;
    ASSERT_EQ(slot.Open(device.Device(), nullptr, fits.c_str()), 1);
    EXPECT_EQ(std::string(slot.m_path), fits);

    WindowedMoviePlayer player;
    player.SetOutput(&device, nullptr);
    debug.clear();
    EXPECT_EQ(player.Open(7, "bad.avi"), 0);
    EXPECT_NE(debug.find("bad.avi: damaged file"), std::string::npos) << debug;
    EXPECT_EQ(player.Play(1, 0), 0);
    // A loop that waits for Poll to return 1 would never end after a failed open, so callers must
    // check the result of Open or Play.
    EXPECT_EQ(player.Poll(1), 0);
}

// A file of sound alone plays over a black screen while a device can play its sound;
// without one it is refused, with the reason.
TEST_F(MovieTest, FullScreenPlayerTakesSoundAloneWhenItCanPlayIt) {
    // The test owns this device and closes it at the end, after the player of each case has been
    // destroyed.
    plat::AudioDevice* speaker = audio.Open(plat::kNoWindow);
    ASSERT_NE(speaker, nullptr);
    TestMovies::Clip song;
    song.video = false;
    song.audio = true;
    movies.Add("song.wav", song);
    TestMovies::Clip silent;
    silent.video = false;
    movies.Add("silent.avi", silent);
    struct Case {
        const char* path;
        bool withDevice;
        int opened;
        const char* line;
    } cases[] = {
        {"song.wav", true, 1, nullptr},
        {"song.wav", false, 0, "belmoran: song.wav: no video, and no sound device"},
        {"silent.avi", true, 0, "belmoran: silent.avi: no video, and the sound cannot be played"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.withDevice ? " with a device" : " without one"));
        debug.clear();
        WindowedMoviePlayer player;
        player.SetOutput(&device, c.withDevice ? speaker : nullptr);
        ASSERT_EQ(player.Open(7, c.path), c.opened);
        if (c.line) {
            // The newline is part of the search, so the message must end right there with nothing
            // added to the reason.
            EXPECT_NE(debug.find(std::string(c.line) + "\n"), std::string::npos) << debug;
        }
        if (!c.opened) continue;
        // The picture before the film is gone at once; only the sound plays.
        ASSERT_EQ(device.BeginScene(0), 1);
        // The back buffer is painted white first, so the black pixel read later can come just from
        // Play and not from a buffer that was already black.
        device.Device()->Clear(0xFFFFFFFF);
        device.EndScene(1);
        ASSERT_EQ(player.Play(1, 0), 1);
        EXPECT_EQ(movies.Last()->m_audio, speaker);
        std::vector<std::uint8_t> pixels;
        std::uint32_t pitch = 0;
        ASSERT_EQ(device.Device()->ReadBackBuffer(&pixels, &pitch), plat::GPU_OK);
        EXPECT_EQ(pixels[32 * pitch + 32 * 4 + 0], 0);
        EXPECT_EQ(pixels[32 * pitch + 32 * 4 + 1], 0);
        EXPECT_EQ(pixels[32 * pitch + 32 * 4 + 2], 0);
        EXPECT_EQ(player.Poll(0), 0);
        // The movie was started as skippable, so sound without a picture can be skipped like any
        // other movie.
        EXPECT_EQ(player.Poll(1), 1);
    }
    audio.Close(speaker);
}

TEST_F(MovieTest, MovieSlotsOfTheGraphicsSystem) {
    // GraphicsSystem brings its own device, so the one from the fixture is released first.
    device.Release();
    GraphicsSystem gs;
    EXPECT_EQ(gs.OpenMovie(0, "clip.avi"), 0);  // no device
    ASSERT_EQ(gs.Init(plat::kNoWindow, 0, 64, 64, 0), 1);
    EXPECT_EQ(gs.OpenMovie(10, "clip.avi"), 0);
    EXPECT_EQ(gs.OpenMovie(-1, "clip.avi"), 0);
    EXPECT_EQ(gs.PlayMovie(10, 0, 0), 0);
    EXPECT_EQ(gs.StopMovie(10), 0);
    // The last two arguments are the offset and size of the movie inside the file; the rebuild
    // below has to pass them on unchanged.
    ASSERT_EQ(gs.OpenMovie(3, "clip.avi", 100, 200), 1);
    ASSERT_EQ(gs.PlayMovie(3, 1, 0), 1);
    ASSERT_EQ(gs.OpenMovie(4, "clip.avi"), 1);  // open, never played
    // Every draw uses the same arguments except the slot, so a different result comes from the
    // state of the slot.
    auto draw = [&](int slot) {
        return gs.DrawMovieSlot(slot, 0, 0, 0, 64, 32, 0, 0, 64, 32, 1, 1, 1, 0, 0, 0, 9990, 9990);
    };
    ASSERT_EQ(gs.m_device.BeginScene(1), 1);
    EXPECT_EQ(draw(3), 0);  // no frame yet
    EXPECT_EQ(draw(10), 0);
    // Stream 0 belongs to slot 3, which was opened first; slot 4 has the second one.
    ASSERT_TRUE(movies.Streams()[0]->FeedColour(1, 2, 3));
    // The 1 returned here does not mean finished, as it does for MovieSlot::Poll: slot 3 goes on
    // looping and can now be drawn.
    EXPECT_EQ(gs.PollMovies(0), 1);
    EXPECT_EQ(draw(3), 1);
    gs.m_device.EndScene(0);

    // A device rebuild reopens the playing movie from its start with its flags.
    movies.m_opened.clear();
    // The backup has to come before ReleaseAll, which closes every stream; RestoreSlots then
    // reopens from the saved path, range and flags.
    ASSERT_EQ(gs.BackupSlots(), 1);
    gs.ReleaseAll();
    EXPECT_TRUE(movies.Streams().empty());
    ASSERT_EQ(gs.RestoreSlots(plat::kNoWindow), 1);
    // Slot 4 was open but not playing, so it is not reopened and the service sees one request
    // instead of two.
    ASSERT_EQ(movies.m_opened.size(), 1u);
    EXPECT_EQ(movies.m_opened[0].path, "clip.avi");
    EXPECT_EQ(movies.m_opened[0].offset, 100u);
    EXPECT_EQ(movies.m_opened[0].size, 200u);
    EXPECT_EQ(gs.m_movieSlots[3].m_graph.m_playing, 1u);
    EXPECT_EQ(gs.m_movieSlots[3].m_graph.m_loop, 1u);
    // The two flags differ on purpose in this check: a restore that swapped loop and skippable
    // would be caught.
    EXPECT_EQ(gs.m_movieSlots[3].m_graph.m_skippable, 0u);
    EXPECT_TRUE(movies.Last()->m_running);
    EXPECT_EQ(gs.m_movieSlots[4].m_renderer, nullptr);
    // The restore uses up the backup, so nothing is left over for a later rebuild to pick up.
    EXPECT_EQ(gs.m_movieBackup, nullptr);
    gs.Release(0);
    EXPECT_TRUE(movies.Streams().empty());
}

// A real movie through a slot: decoded on its thread, uploaded by the poll, ended by
// the test clock.
TEST_F(MovieTest, ARealMovieReachesTheSlotTexture) {
    // Taking the test service away lets the slot open a real file through the platform's own
    // decoder.
    plat::SetMovies(nullptr);
    std::string error;
    ASSERT_TRUE(
        moviegen::WriteMovie(temp->File("real.avi"), moviegen::SolidMovie(48, 16, 3, 0x2040E0), &error))
        << error;
    MovieSlot slot;
    ASSERT_EQ(slot.Open(device.Device(), nullptr, "real.avi"), 1) << debug;
    // The 48-pixel width is rounded up to a 64-texel texture, and 48 pixels of three bytes make
    // 144, already a multiple of four, so no padding is added.
    EXPECT_EQ(slot.m_renderer->m_textureWidth, 64);
    EXPECT_EQ(slot.m_renderer->m_stride, 144);
    ASSERT_EQ(slot.Play(0, 0), 1);
    // The first frame is due at once; the decode thread is given real time to deliver it.
    for (int i = 0; i < 500 && !slot.GetTexture(); ++i) {
        slot.Poll(0);
        if (!slot.GetTexture()) plat::ThreadSleep(10);
    }
    const std::vector<int> texel = Texel(slot.GetTexture(), 5, 5);
    // If no frame arrived in time the texture is null and Texel returns an empty vector, so the
    // size is checked before the elements are read.
    ASSERT_EQ(texel.size(), 4u);
    // The colour 0x2040E0 holds red, green, blue from the top byte down, so blue 0xE0 comes first
    // in the texel. Colours may shift a little in encoding and decoding; alpha is set to opaque
    // and must match exactly.
    EXPECT_NEAR(texel[0], 0xE0, 12);
    EXPECT_NEAR(texel[1], 0x40, 12);
    EXPECT_NEAR(texel[2], 0x20, 12);
    EXPECT_EQ(texel[3], 255);
    clock.Advance(1000);
    int finished = 0;
    // The loop stops at the first 1, so a later poll returning 0 cannot overwrite the result.
    for (int i = 0; i < 500 && !finished; ++i) finished = slot.Poll(0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(slot.m_graph.m_playing, 0u);
}

}  // namespace
