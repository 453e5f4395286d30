// Movies end to end: the Engine runs an assembled script headless on the test movie
// service; the full-screen movie holds the script until it ends or a click skips it,
// and a movie on the layer is drawn in the scene, loops and stops, and goes with its
// scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/resource/file_locator.h"
#include "engine/shell/program.h"
#include "platform/debug.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/movie.h"
#include "platform/thread.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/game_screen.h"
#include "scenario/script/script_interpreter.h"
#include "tests/scenario/script_run_fixture.h"
#include "tools/moviegen/movie_fixture.h"

namespace {

using plat::TestMovies;
using testing_support::Sjis;

class MovieEndToEndTest : public testing_support::ScriptRunFixture {
protected:
    void SetUp() override {
        ScriptRunFixture::SetUp();
        plat::SetMovies(&movies);
        plat::SetDebugQuiet(true);
        // The opening lies in the movie archive, the layer movie in the movie folder.
        Pack("mov.pac", {{"opening", std::string(300, 'o')}});
        Write("movie/fountain.avi", std::string(100, 'f'));
        ASSERT_EQ(FileLocator::PacLookup(Game("mov.pac").c_str(), "opening", &openingOffset, &openingSize),
                  1u);
        movies.Add("mov.pac", TestMovies::Clip{});
        TestMovies::Clip fountain;
        fountain.format.width = 32;
        fountain.format.height = 16;
        movies.Add("movie/fountain.avi", fountain);
    }
    void TearDown() override {
        // The movies play into the sound device, which the fixture releases first.
        if (engine) {
            engine->m_moviePlayer.Close();
            engine->m_graphics.CloseMovies();
        }
        ScriptRunFixture::TearDown();
        plat::SetMovies(nullptr);
        plat::SetDebugQuiet(false);
    }
    void Start(const std::string& source) {
        ScriptRunFixture::Start(source, "[GAMESYSTEM]\r\n[END]\r\n");
        // The scene stays in the back buffer, where the test reads it.
        engine->m_vars.m_sys[10] = 0;
    }
    // The opening plays full screen, skippable, before a page; its test stream.
    TestMovies::Stream* PlayOpening() {
        Start(
            "32:300 u8 0 u16 0 z\"opening\"\n"
            "0:0 z\"映画のあと\"\n");
        Frames(2);
        EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MOVIE);
        return movies.Last();
    }
    // Red, green and blue of a back-buffer pixel.
    std::vector<int> Pixel(int x, int y) {
        std::vector<std::uint8_t> pixels;
        std::uint32_t pitch = 0;
        if (engine->m_graphics.m_device.Device()->ReadBackBuffer(&pixels, &pitch) != plat::GPU_OK) return {};
        const std::uint8_t* p = pixels.data() + y * pitch + x * 4;
        return {p[2], p[1], p[0]};
    }
    std::string Text() const { return engine->m_textBox.m_page.m_text[0]; }
    static void ExpectColour(const std::vector<int>& pixel, std::vector<int> rgb) {
        ASSERT_EQ(pixel.size(), 3u);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], rgb[c], 3) << c;
    }

    TestMovies movies;
    std::uint32_t openingOffset = 0, openingSize = 0;
};

TEST_F(MovieEndToEndTest, TheOpeningHoldsTheScriptUntilItEnds) {
    // The opening cannot be skipped while $glo[5] is 0.
    Start(
        "32:300 u8 2 u16 5 z\"opening\"\n"
        "0:0 z\"映画のあと\"\n");
    Frames(2);
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MOVIE);
    ASSERT_EQ(engine->m_moviePlayer.m_playing, 1u);
    ASSERT_EQ(movies.m_opened.size(), 1u);
    EXPECT_EQ(movies.m_opened[0].path, "mov.pac");
    EXPECT_EQ(movies.m_opened[0].offset, openingOffset);
    EXPECT_EQ(movies.m_opened[0].size, openingSize);
    TestMovies::Stream* s = movies.Last();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->m_running);
    // The movie's picture fills the window; the game screen does not draw over it.
    ASSERT_TRUE(s->FeedColour(220, 30, 30));
    Frame();
    const std::vector<int> red{220, 30, 30};
    for (auto [x, y] : {std::pair{10, 10}, std::pair{400, 500}, std::pair{790, 590}}) {
        const std::vector<int> p = Pixel(x, y);
        ASSERT_EQ(p.size(), 3u);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], red[c], 3) << x << "," << y;
    }
    Click();
    EXPECT_EQ(engine->m_moviePlayer.m_playing, 1u);
    EXPECT_NE(Text(), Sjis("映画のあと"));
    // Its end resumes the script once.
    s->Post(plat::MOVIE_EVENT_COMPLETE);
    Frames(2);
    EXPECT_EQ(engine->m_moviePlayer.m_playing, 0u);
    EXPECT_EQ(engine->m_moviePlayer.m_stream, nullptr);
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(Text(), Sjis("　映画のあと"));
}

TEST_F(MovieEndToEndTest, AClickSkipsTheOpeningAndAMissingMovieIsPassedBy) {
    Start(
        "32:300 u8 0 u16 0 z\"opening\"\n"
        "32:300 u8 0 u16 0 z\"nothing\"\n"
        "0:0 z\"本編\"\n");
    Frames(2);
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MOVIE);
    Click();
    Frames(2);
    EXPECT_EQ(engine->m_moviePlayer.m_playing, 0u);
    EXPECT_TRUE(movies.Streams().empty());
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(Text(), Sjis("　本編"));
}

TEST_F(MovieEndToEndTest, AMovieOnTheLayerIsDrawnLoopsAndStops) {
    Start(
        "32:310 u16 100 u16 50 u8 1 z\"fountain.avi,unused\"\n"
        "0:0 z\"噴水\"\n"
        "32:311\n"
        "0:0 z\"止まった\"\n");
    Frames(2);
    const SceneLayer& layer = engine->m_layers[0];
    const MovieSlot& slot = engine->m_graphics.m_movieSlots[0];
    ASSERT_NE(slot.m_renderer, nullptr);
    EXPECT_STREQ(slot.m_path, "movie/fountain.avi");
    EXPECT_STREQ(layer.m_movieEntry.name, "fountain.avi");
    EXPECT_EQ(layer.m_movieEntry.effect, 1);
    EXPECT_EQ(layer.m_movieEntry.offsetX, 100);
    EXPECT_EQ(layer.m_movieEntry.offsetY, 50);
    EXPECT_EQ(layer.m_movieOverlay.m_current.m_position[0], 100.0f);
    EXPECT_EQ(layer.m_movieOverlay.m_current.m_rect[RECT_WIDTH], 32);
    EXPECT_EQ(layer.m_movieOverlay.m_current.m_rect[RECT_HEIGHT], 16);
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    // The movie is not the full-screen one: the scene is drawn, with the frame in it.
    TestMovies::Stream* s = movies.Last();
    ASSERT_TRUE(s->FeedColour(20, 200, 40));
    Frame();
    const std::vector<int> inside = Pixel(115, 57), outside = Pixel(140, 57);
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_NEAR(inside[1], 200, 3);
    EXPECT_NEAR(inside[0], 20, 3);
    EXPECT_LT(outside[1], 100);
    // The end of a looping movie starts it again.
    s->Post(plat::MOVIE_EVENT_COMPLETE);
    Frame();
    EXPECT_EQ(s->m_seeks, 1);
    EXPECT_EQ(slot.m_graph.m_playing, 1u);
    // The next message goes on to the stop.
    Click();
    Click();
    Frames(2);
    EXPECT_EQ(Text(), Sjis("　止まった"));
    EXPECT_EQ(slot.m_renderer, nullptr);
    EXPECT_TRUE(movies.Streams().empty());
    EXPECT_EQ(layer.m_movieEntry.name[0], 0);
    EXPECT_EQ(layer.m_movieEntry.offsetX, 0);
}

// A movie on the layer belongs to its scene: a loaded game brings back the one it was
// saved with, or none, and going back to the title takes it away with the background.
TEST_F(MovieEndToEndTest, ALayerMovieGoesWithItsScene) {
    Start(
        "0:0 z\"前\"\n"
        "32:310 u16 100 u16 50 u8 1 z\"fountain.avi\"\n"
        "0:0 z\"噴水\"\n");
    Frames(2);
    ASSERT_EQ(Text(), Sjis("　前"));
    ASSERT_EQ(SaveData::Write(*engine, 1), 1u);
    for (int i = 0; i < 5 && Text() != Sjis("　噴水"); ++i) ClickOn();
    ASSERT_EQ(Text(), Sjis("　噴水"));
    const SceneLayer& layer = engine->m_layers[0];
    const MovieSlot& slot = engine->m_graphics.m_movieSlots[0];
    ASSERT_NE(slot.m_renderer, nullptr);
    ASSERT_EQ(SaveData::Write(*engine, 2), 1u);
    const std::int32_t buttons = engine->m_textBox.m_windowButtonsWithBar;

    ASSERT_EQ(SaveData::Read(*engine, 1, buttons), 1u);
    EXPECT_EQ(slot.m_renderer, nullptr) << "saved without a movie";
    EXPECT_EQ(layer.m_movieEntry.name[0], 0);
    EXPECT_TRUE(movies.Streams().empty());

    ASSERT_EQ(SaveData::Read(*engine, 2, buttons), 1u);
    ASSERT_NE(slot.m_renderer, nullptr) << "saved with the movie";
    EXPECT_STREQ(slot.m_path, "movie/fountain.avi");
    EXPECT_EQ(slot.m_graph.m_playing, 1u);
    EXPECT_STREQ(layer.m_movieEntry.name, "fountain.avi");
    EXPECT_EQ(layer.m_movieEntry.effect, 1) << "it loops again";
    EXPECT_EQ(layer.m_movieOverlay.m_current.m_position[0], 100.0f);
    EXPECT_EQ(layer.m_movieOverlay.m_current.m_position[1], 50.0f);

    ASSERT_EQ(ScriptInterpreter::RestartFromBeginning(*engine), 1u);
    EXPECT_EQ(slot.m_renderer, nullptr) << "back to the title";
    EXPECT_EQ(layer.m_movieEntry.name[0], 0);
    EXPECT_TRUE(movies.Streams().empty());
}

// A name that the layer's movie entry would cut is refused: a saved game would reopen
// the cut name as another file.
TEST_F(MovieEndToEndTest, ALayerMovieNameTooLongForItsEntryIsRefused) {
    const std::string name(32, 'n');
    for (const std::string& n : {name, name.substr(1)}) {
        Write("movie/" + n, "x");
        movies.Add("movie/" + n, TestMovies::Clip{});
    }
    Start("32:310 u16 0 u16 0 u8 0 z\"" + name + "\"\n0:0 z\"続き\"\n");
    Frames(2);
    EXPECT_TRUE(movies.m_opened.empty());
    EXPECT_EQ(engine->m_graphics.m_movieSlots[0].m_renderer, nullptr);
    EXPECT_EQ(Text(), Sjis("　続き"));
    // The longest name that fits plays.
    EXPECT_EQ(engine->PlayLayerMovie(0, name.substr(1).c_str(), "", 0, 0, 0), 1u);
    EXPECT_EQ(std::string(engine->m_layers[0].m_movieEntry.name), name.substr(1));
}

// The whole road on the real movie service: a movie encoded by the test, found in the
// movie archive, decoded on its thread, shown over the window, and its end resumes the
// script.
TEST_F(MovieEndToEndTest, ARealOpeningFromTheArchivePlaysToItsEnd) {
    plat::SetMovies(nullptr);
    std::string error;
    ASSERT_TRUE(
        moviegen::WriteMovie(Game("real.avi"), moviegen::SolidMovie(80, 60, 4, 0xE08020, 440.0), &error))
        << error;
    std::ifstream in(Game("real.avi"), std::ios::binary);
    Pack("mov.pac", {{"real", std::string(std::istreambuf_iterator<char>(in), {})}});
    Start(
        "32:300 u8 0 u16 0 z\"real\"\n"
        "0:0 z\"終わり\"\n");
    Frame();
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MOVIE);
    bool shown = false;
    // Frames on the test clock; the decode thread gets a little real time between them.
    for (int i = 0; i < 400 && engine->m_moviePlayer.m_playing; ++i) {
        Frame();
        const std::vector<int> p = Pixel(400, 300);
        shown = shown || (p.size() == 3 && std::abs(p[0] - 0xE0) < 12 && std::abs(p[1] - 0x80) < 12 &&
                          std::abs(p[2] - 0x20) < 12);
        plat::ThreadSleep(2);
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(engine->m_moviePlayer.m_playing, 0u);
    Frames(2);
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(Text(), Sjis("　終わり"));
}

// A 60 frames-per-second film on the test clock, its frames handed over by the test as
// the decode thread would at their times: every frame reaches the screen in the main-loop
// turn in which it arrives, not at the game's next 30 frames-per-second frame, and none
// is dropped.
TEST_F(MovieEndToEndTest, ASixtyFramesPerSecondFilmShowsEveryFrameWhenItArrives) {
    TestMovies::Stream* s = PlayOpening();
    ASSERT_NE(s, nullptr);
    const WindowedMoviePlayer& player = engine->m_moviePlayer;
    const std::uint32_t start = clock.NowMs();
    for (std::uint32_t k = 0; k < 60; ++k) {
        SCOPED_TRACE(k);
        const std::uint32_t due = start + k * 1000 / 60;
        ASSERT_LE(clock.NowMs(), due);
        clock.Advance(due - clock.NowMs());
        const auto red = static_cast<std::uint8_t>(k * 4);
        ASSERT_TRUE(s->FeedColour(red, static_cast<std::uint8_t>(255 - red), 60));
        ASSERT_TRUE(MainLoopTurn(*engine));
        EXPECT_EQ(player.m_framesShown, k + 1);
        EXPECT_EQ(clock.NowMs(), due) << "shown late";
        ExpectColour(Pixel(400, 300), {red, 255 - red, 60});
    }
    EXPECT_EQ(player.m_renderer->m_dropped, 0u);
    EXPECT_EQ(player.m_playing, 1u);
}

// The boxes of the program as its desktop shows them: dialogs with their own loop.
class BoxesAsDialogs : public plat::MessageBoxHost {
public:
    int Show(plat::WindowHandle owner, const char* text, const char* caption, std::uint32_t type) override {
        return plat::ShowBoxAsDialog(owner, text, caption, type);
    }
};

// While Escape's quit question is up over the film, the film goes on: each frame that
// arrives is shown under the box, as the game screen is painted under it. A no leaves the
// film playing.
TEST_F(MovieEndToEndTest, AFilmGoesOnUnderTheQuitQuestion) {
    TestMovies::Stream* s = PlayOpening();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->FeedColour(200, 40, 40));
    Frame();
    ExpectColour(Pixel(400, 300), {200, 40, 40});
    plat::MemoryDialogs dialogs;
    BoxesAsDialogs dialogBoxes;
    plat::SetDialogs(&dialogs);
    plat::SetMessageBoxes(&dialogBoxes);
    dialogs.SetModalTurn(&ProgramModalTurn());
    SetTheEngine(engine.get());
    const WindowedMoviePlayer& player = engine->m_moviePlayer;
    bool asked = false;
    dialogs.QueueScript([&](plat::MemoryDialogs& host, plat::DialogHandle h) {
        asked = true;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const std::uint32_t shown = player.m_framesShown;
            const auto green = static_cast<std::uint8_t>(60 + k * 60);
            ASSERT_TRUE(s->FeedColour(20, green, 200));
            host.Wait(h);
            EXPECT_EQ(player.m_framesShown, shown + 1);
            ExpectColour(Pixel(400, 300), {20, green, 200});
        }
        host.Press(h, IDNO);
    });
    OnKeyDown(engine->m_window.m_window, VK_ESCAPE, 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(engine->m_running, 1u);
    plat::SetMessageBoxes(&boxes);
    plat::SetDialogs(nullptr);
    SetTheEngine(nullptr);
    EXPECT_EQ(player.m_playing, 1u);
    ASSERT_TRUE(s->FeedColour(90, 90, 10));
    Frame();
    ExpectColour(Pixel(400, 300), {90, 90, 10});
}

// A file of sound alone plays as a film: the screen goes black over the scene, the script
// waits for its end, and a click ends it.
TEST_F(MovieEndToEndTest, SoundAloneHoldsTheScriptOverABlackScreenUntilItEndsOrAClick) {
    TestMovies::Clip song;
    song.video = false;
    song.audio = true;
    Write("movie/song", "s");
    movies.Add("movie/song", song);
    Start(
        "32:0 u16 0 z\"wh\"\n"
        "0:0 z\"前\"\n"
        "32:300 u8 0 u16 0 z\"song\"\n"
        "32:300 u8 0 u16 0 z\"song\"\n"
        "0:0 z\"歌のあと\"\n");
    Frames(4);
    ExpectColour(Pixel(400, 150), {255, 255, 255});
    for (int i = 0; i < 6 && engine->m_uiSubMode != UI_SUBMODE_MOVIE; ++i) ClickOn();
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MOVIE);
    const WindowedMoviePlayer& player = engine->m_moviePlayer;
    ASSERT_EQ(player.m_playing, 1u);
    TestMovies::Stream* s = movies.Last();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->m_running);
    EXPECT_NE(s->m_audio, nullptr);
    EXPECT_EQ(s->m_sink, nullptr);
    ExpectColour(Pixel(400, 150), {0, 0, 0});
    Frames(10);
    EXPECT_EQ(player.m_playing, 1u);
    EXPECT_NE(Text(), Sjis("　歌のあと"));
    // Its end resumes the script, which plays it again; a click ends that one.
    s->Post(plat::MOVIE_EVENT_COMPLETE);
    Frames(2);
    ASSERT_EQ(player.m_playing, 1u);
    ASSERT_NE(movies.Last(), nullptr);
    EXPECT_TRUE(movies.Last()->m_running);
    EXPECT_EQ(movies.m_opened.size(), 2u);
    EXPECT_NE(Text(), Sjis("　歌のあと"));
    Click();
    Frames(2);
    EXPECT_EQ(player.m_playing, 0u);
    EXPECT_TRUE(movies.Streams().empty());
    EXPECT_EQ(engine->m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(Text(), Sjis("　歌のあと"));
}

// The real movie service with a file that holds only sound: it plays, and the script goes
// on once the sound has played to its end (its sound is written ahead of its time).
TEST_F(MovieEndToEndTest, ARealFileOfSoundAloneIsWaitedForToItsEnd) {
    plat::SetMovies(nullptr);
    moviegen::MovieSpec spec = moviegen::SolidMovie(16, 16, 5, 0, 440.0);
    spec.video = false;
    std::string error;
    ASSERT_TRUE(moviegen::WriteMovie(Game("movie/song.avi"), spec, &error)) << error;
    Start(
        "32:300 u8 0 u16 0 z\"song.avi\"\n"
        "0:0 z\"歌のあと\"\n");
    Frame();
    ASSERT_EQ(engine->m_uiSubMode, UI_SUBMODE_MOVIE);
    ASSERT_EQ(engine->m_moviePlayer.m_playing, 1u);
    const std::uint32_t start = clock.NowMs();
    for (int i = 0; i < 400 && engine->m_moviePlayer.m_playing; ++i) {
        Frame(10);
        plat::ThreadSleep(1);
    }
    EXPECT_EQ(engine->m_moviePlayer.m_playing, 0u);
    EXPECT_GE(clock.NowMs() - start, 500u) << "the script went on before the sound was over";
    Frames(2);
    EXPECT_EQ(Text(), Sjis("　歌のあと"));
}

// The fountain that played when the slot was saved plays again in the loaded scene, once,
// in its place over the background, after the movie that ran before it was stopped.
TEST_F(MovieEndToEndTest, ALoadedLayerMovieIsDrawnInTheLoadedScene) {
    Start(
        "32:310 u16 100 u16 50 u8 1 z\"fountain.avi\"\n"
        "0:0 z\"噴水\"\n"
        "32:311\n"
        "0:0 z\"止まった\"\n");
    Frames(2);
    Engine& e = *engine;
    ASSERT_EQ(SaveData::Write(e, 1), 1u);
    for (int i = 0; i < 6 && Text() != Sjis("　止まった"); ++i) ClickOn();
    ASSERT_EQ(Text(), Sjis("　止まった"));
    ASSERT_EQ(e.m_graphics.m_movieSlots[0].m_renderer, nullptr);
    movies.m_opened.clear();

    ASSERT_EQ(SaveData::Read(e, 1, 0), 1u);
    ASSERT_EQ(movies.m_opened.size(), 1u);
    EXPECT_EQ(movies.m_opened[0].path, "movie/fountain.avi");
    ASSERT_NE(movies.Last(), nullptr);
    ASSERT_TRUE(movies.Last()->FeedColour(20, 200, 40));
    Frames(30);
    EXPECT_EQ(Text(), Sjis("　噴水"));
    ExpectColour(Pixel(115, 57), {20, 200, 40});
    ExpectColour(Pixel(140, 57), {0, 0, 0});
}

// A movie that is missing or damaged, or a movie archive that is damaged, is named on
// stderr with the reason; the command fails as before (a damaged patch archive is named
// while the movie comes from the base archive).
TEST_F(MovieEndToEndTest, MissingAndDamagedMoviesAndArchivesAreNamedOnStderr) {
    Start("0:0 z\"本編\"\n");
    Frames(2);
    std::string debug;
    plat::SetDebugRecord(&debug);
    const std::string goodArchive = [&] {
        std::ifstream in(Game("mov.pac"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Five entries of 16-byte names announced, the directory missing.
    const std::string cutDirectory(
        "\x05\x00\x10\x00\x00\x00\x00"
        "abc",
        10);
    TestMovies::Clip damaged;
    damaged.failure = "not a movie file (Invalid data)";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool layer;
        const char* name;
        std::uint32_t result;
        std::string line;
    } cases[] = {
        {"missing film", [] {}, false, "nothing", 0, "belmoran: nothing: movie not found"},
        {"movie archive cut short", [&] { Write("mov.pac", cutDirectory); }, false, "opening", 0,
         "belmoran: mov.pac: damaged archive: its directory is cut short; the movie opening cannot be found"},
        {"damaged film", [&] { movies.Add("mov.pac", damaged); }, false, "opening", 0,
         "belmoran: mov.pac: not a movie file (Invalid data)"},
        {"damaged patch archive", [&] { Write("mov_2.pac", "ab"); }, false, "opening", 1,
         "belmoran: mov_2.pac: damaged archive: its header is cut short; the movie opening was taken from "
         "another file"},
        {"missing layer movie", [] {}, true, "gone.avi", 0, "belmoran: gone.avi: movie not found"},
        {"damaged layer movie", [&] { movies.Add("movie/fountain.avi", damaged); }, true, "fountain.avi", 0,
         "belmoran: movie/fountain.avi: not a movie file (Invalid data)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("mov.pac", goodArchive);
        std::remove(Game("mov_2.pac").c_str());
        movies.Add("mov.pac", TestMovies::Clip{});
        movies.Add("movie/fountain.avi", TestMovies::Clip{});
        c.arrange();
        debug.clear();
        const std::uint32_t result =
            c.layer ? engine->PlayLayerMovie(0, c.name, "", 0, 0, 0) : engine->PlayMovie(c.name, 0, 0);
        EXPECT_EQ(result, c.result);
        EXPECT_NE(debug.find(c.line + "\n"), std::string::npos) << debug;
        engine->m_moviePlayer.Close();
        engine->StopLayerMovie(0);
        engine->m_uiSubMode = UI_SUBMODE_MESSAGE;
    }
    plat::SetDebugRecord(nullptr);
}

}  // namespace
