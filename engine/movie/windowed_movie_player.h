#pragma once
// The full-screen movie (opening and ending films): played over the whole game picture
// while the game screen does not draw. Frames go through a texture renderer of its own,
// which wakes the main loop as each one arrives; the loop shows it at once
// (ShowArrivedFrame), and the last one is drawn again at least every 500 ms (the repaint
// tick), so a covered or resized window shows the picture again. A file of sound alone
// plays over a black screen. Mouse and keyboard stay with the game window. Main thread.
// Results: 1 success, 0 failure.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/movie/texture_renderer.h"
#include "platform/movie.h"
#include "platform/types.h"

class GraphicsDevice;
namespace plat {
class AudioDevice;
}

class WindowedMoviePlayer {
public:
    WindowedMoviePlayer() = default;
    virtual ~WindowedMoviePlayer();
    WindowedMoviePlayer(const WindowedMoviePlayer&) = delete;
    WindowedMoviePlayer& operator=(const WindowedMoviePlayer&) = delete;

    // Where pictures and sound go; either may be null (nothing drawn, no sound).
    void SetOutput(GraphicsDevice* device, plat::AudioDevice* audio) {
        m_device = device;
        m_audio = audio;
    }

    int Create(plat::WindowHandle owner);
    // 0, with a line on stderr naming the file and the reason, when it cannot be played:
    // a missing or damaged file, video that cannot be shown, or sound alone without a
    // device to play it.
    int Load(const char* path, std::uint32_t offset = 0, std::uint32_t size = 0);
    int Open(plat::WindowHandle owner, const char* path, std::uint32_t offset = 0, std::uint32_t size = 0);
    int Play(std::uint32_t skippable, std::uint32_t loop);
    int Stop();
    void Close();
    // 1 when the movie has finished (the player is then closed).
    int Poll(std::uint32_t skipRequest);
    // Puts a frame that has come since the last one on the screen; 1 when there was one.
    int ShowArrivedFrame();

    std::unique_ptr<plat::MovieStream> m_stream;
    std::unique_ptr<TextureRenderer> m_renderer;
    std::uint32_t m_created = 0;
    std::uint32_t m_loop = 0;
    std::uint32_t m_skippable = 0;
    plat::WindowHandle m_owner = plat::kNoWindow;
    std::uint32_t m_playing = 0;
    std::uint32_t m_lastRepaint = 0;
    // Forced repaints since Create.
    std::uint32_t m_repaints = 0;
    // New frames put on the screen since Create; read by the benchmark's watcher thread.
    std::atomic<std::uint32_t> m_framesShown{0};

private:
    void FollowDevice();
    void Show();

    GraphicsDevice* m_device = nullptr;
    // The device the renderer's textures were made on.
    std::uint32_t m_deviceGeneration = 0;
    plat::AudioDevice* m_audio = nullptr;
};
