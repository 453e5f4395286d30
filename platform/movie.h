#pragma once
// Movie playback: a stream opened on a file (or on a byte range of an archive) that
// decodes on a thread of its own, hands video frames to a sink in the 24-bit layout of a
// device-independent bitmap (rows bottom-up, bytes blue, green, red, each row padded to
// four bytes) and plays its sound through a buffer of our own mixer. The real system is
// FFmpeg (ffmpeg/ffmpeg_movie.cpp); TestMovies feeds frames and events by hand.
// Positions are in 100 ns units. Threads are given per method.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class AudioDevice;

// Event codes of the desktop media interfaces.
constexpr std::int32_t MOVIE_EVENT_COMPLETE = 1;
constexpr std::int32_t MOVIE_EVENT_END_OF_SEGMENT = 0x1C;

// Position units per second.
constexpr std::int64_t kMovieUnitsPerSecond = 10'000'000;

struct MovieFile {
    std::string path;
    std::uint64_t offset = 0;
    // 0: to the end of the file.
    std::uint64_t size = 0;
};

enum class VideoLayout : std::uint32_t { kRgb24, kRgb32, kYuv };

struct VideoFormat {
    VideoLayout layout = VideoLayout::kRgb24;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Bytes of one row of a 24-bit frame: (width x 24 + 31) / 32 x 4.
inline std::uint32_t Rgb24Stride(std::int32_t width) {
    return (static_cast<std::uint32_t>(width) * 24 + 31) / 32 * 4;
}

// Where decoded video goes.
class VideoSink {
public:
    virtual ~VideoSink() = default;
    // Main thread, while the stream connects: true when the sink takes this format.
    virtual bool CheckFormat(const VideoFormat& format) = 0;
    // Main thread, after CheckFormat accepted it: false refuses the connection.
    virtual bool SetFormat(const VideoFormat& format) = 0;
    // The decode thread (or a test's): one frame of bytes in the format set. False when
    // the sink could not take it.
    virtual bool RenderFrame(const std::uint8_t* data, std::size_t bytes) = 0;
};

// One open movie. Main thread, unless a comment says otherwise.
class MovieStream {
public:
    virtual ~MovieStream() = default;
    // True when the file has a video stream that can be decoded; a file of sound alone
    // has none.
    virtual bool HasVideo() = 0;
    // Offers the video as 24-bit frames of the movie's size; false (and why) without a
    // video stream or when the sink refuses.
    virtual bool ConnectVideo(VideoSink* sink, std::string* why) = 0;
    // Plays the sound through a buffer of the device; false without sound or device.
    virtual bool ConnectAudio(AudioDevice* device) = 0;
    // Decoding runs from the current position, frames due by the installed clock.
    virtual bool Run() = 0;
    virtual bool Stop() = 0;
    // Absolute position; decoding goes on from there when it ran.
    virtual bool Seek(std::int64_t position) = 0;
    virtual std::int64_t Position() = 0;
    // -1 when unknown.
    virtual std::int64_t Duration() = 0;
    // The next event, waiting at most timeoutMs in real time; false when none came.
    virtual bool GetEvent(std::int32_t* code, std::uint32_t timeoutMs) = 0;
};

// A stream that hands every call to another; a wrapper overrides what it watches.
class ForwardingMovieStream : public MovieStream {
public:
    explicit ForwardingMovieStream(std::unique_ptr<MovieStream> inner) : m_inner(std::move(inner)) {}
    bool HasVideo() override { return m_inner->HasVideo(); }
    bool ConnectVideo(VideoSink* sink, std::string* why) override { return m_inner->ConnectVideo(sink, why); }
    bool ConnectAudio(AudioDevice* device) override { return m_inner->ConnectAudio(device); }
    bool Run() override { return m_inner->Run(); }
    bool Stop() override { return m_inner->Stop(); }
    bool Seek(std::int64_t position) override { return m_inner->Seek(position); }
    std::int64_t Position() override { return m_inner->Position(); }
    std::int64_t Duration() override { return m_inner->Duration(); }
    bool GetEvent(std::int32_t* code, std::uint32_t timeoutMs) override {
        return m_inner->GetEvent(code, timeoutMs);
    }

protected:
    std::unique_ptr<MovieStream> m_inner;
};

class MovieSystem {
public:
    virtual ~MovieSystem() = default;
    // Null, and why, for a file that is missing, damaged or has no decoder. Main thread.
    virtual std::unique_ptr<MovieStream> Open(const MovieFile& file, std::string* why) = 0;
};

// The process-wide movie system: FFmpeg unless a test installed another. Main thread.
MovieSystem& Movies();
void SetMovies(MovieSystem* movies);

// Test movie system: clips are registered by path; each open stream delivers only what
// the test feeds it and posts only the events the test posts.
class TestMovies : public MovieSystem {
public:
    struct Clip {
        VideoFormat format{VideoLayout::kRgb24, 64, 32};
        bool video = true;
        bool audio = false;
        std::int64_t duration = kMovieUnitsPerSecond;
        // Not empty: Open fails with this reason.
        std::string failure;
    };

    class Stream : public MovieStream {
    public:
        Stream(TestMovies* owner, const Clip& clip, const MovieFile& file);
        ~Stream() override;
        bool HasVideo() override { return m_clip.video; }
        bool ConnectVideo(VideoSink* sink, std::string* why) override;
        bool ConnectAudio(AudioDevice* device) override;
        bool Run() override;
        bool Stop() override;
        bool Seek(std::int64_t position) override;
        std::int64_t Position() override { return m_position; }
        std::int64_t Duration() override { return m_clip.duration; }
        bool GetEvent(std::int32_t* code, std::uint32_t timeoutMs) override;

        // Any thread: hands a frame to the connected sink; false without one.
        bool Feed(const std::uint8_t* data, std::size_t bytes);
        // A frame of the clip's size filled with one colour (rows bottom-up).
        bool FeedColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
        void Post(std::int32_t code) { m_events.push_back(code); }

        MovieFile m_file;
        Clip m_clip;
        VideoSink* m_sink = nullptr;
        AudioDevice* m_audio = nullptr;
        bool m_running = false;
        std::int64_t m_position = 0;
        int m_seeks = 0;
        std::vector<std::int32_t> m_events;

    private:
        TestMovies* m_owner;
    };

    ~TestMovies() override;
    void Add(const std::string& path, const Clip& clip);
    std::unique_ptr<MovieStream> Open(const MovieFile& file, std::string* why) override;
    // The open streams, oldest first.
    const std::vector<Stream*>& Streams() const { return m_streams; }
    Stream* Last() const { return m_streams.empty() ? nullptr : m_streams.back(); }
    // Every file asked for, in order.
    std::vector<MovieFile> m_opened;

private:
    friend class Stream;
    std::vector<std::pair<std::string, Clip>> m_clips;
    std::vector<Stream*> m_streams;
};

}  // namespace plat
