// The test movie system: nothing decodes; frames and events come from the test.
#include <algorithm>
#include <cstring>

#include "platform/movie.h"

namespace plat {

// The stream enters itself in the owner's list and its destructor takes it out again, so the owner
// has to outlive its streams.
TestMovies::Stream::Stream(TestMovies* owner, const Clip& clip, const MovieFile& file)
    : m_file(file), m_clip(clip), m_owner(owner) {
    m_owner->m_streams.push_back(this);
}

TestMovies::Stream::~Stream() {
    auto& list = m_owner->m_streams;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool TestMovies::Stream::ConnectVideo(VideoSink* sink, std::string* why) {
    if (!m_clip.video || !sink) {
        if (why) *why = "no video stream";
        return false;
    }
    // m_sink is set only after both calls succeed, so Feed keeps returning false when the sink
    // refused the format.
    if (!sink->CheckFormat(m_clip.format) || !sink->SetFormat(m_clip.format)) {
        if (why) *why = "the renderer refused the video format";
        return false;
    }
    m_sink = sink;
    return true;
}

bool TestMovies::Stream::ConnectAudio(AudioDevice* device) {
    if (!m_clip.audio || !device) return false;
    m_audio = device;
    return true;
}

bool TestMovies::Stream::Run() {
    m_running = true;
    return true;
}

bool TestMovies::Stream::Stop() {
    m_running = false;
    return true;
}

bool TestMovies::Stream::Seek(std::int64_t position) {
    m_position = position;
    ++m_seeks;
    return true;
}

// Hands out events in the order they were queued. The wait time is ignored: an empty queue answers
// false at once and leaves code as it was.
bool TestMovies::Stream::GetEvent(std::int32_t* code, std::uint32_t) {
    if (m_events.empty()) return false;
    *code = m_events.front();
    m_events.erase(m_events.begin());
    return true;
}

bool TestMovies::Stream::Feed(const std::uint8_t* data, std::size_t bytes) {
    return m_sink ? m_sink->RenderFrame(data, bytes) : false;
}

bool TestMovies::Stream::FeedColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::uint32_t stride = Rgb24Stride(m_clip.format.width);
    // One factor is widened before the multiplication, so a large frame is not computed in 32
    // bits. Bytes of a row past width x 3 stay 0.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(stride) * m_clip.format.height, 0);
    for (std::int32_t y = 0; y < m_clip.format.height; ++y) {
        std::uint8_t* row = frame.data() + static_cast<std::size_t>(y) * stride;
        for (std::int32_t x = 0; x < m_clip.format.width; ++x) {
            // The bytes of a pixel lie in the order blue, green, red.
            row[x * 3 + 0] = blue;
            row[x * 3 + 1] = green;
            row[x * 3 + 2] = red;
        }
    }
    return Feed(frame.data(), frame.size());
}

TestMovies::~TestMovies() = default;

// A path that is already there gets its clip replaced, so the list holds one clip per path.
void TestMovies::Add(const std::string& path, const Clip& clip) {
    for (auto& entry : m_clips) {
        if (entry.first == path) {
            entry.second = clip;
            return;
        }
    }
    m_clips.emplace_back(path, clip);
}

std::unique_ptr<MovieStream> TestMovies::Open(const MovieFile& file, std::string* why) {
    // Noted before the lookup, so failed opens are recorded as well.
    m_opened.push_back(file);
    for (const auto& entry : m_clips) {
        if (entry.first != file.path) continue;
        // A clip with a failure text stands for a file that is there but will not open; the text
        // becomes the reason.
        if (!entry.second.failure.empty()) {
            if (why) *why = entry.second.failure;
            return nullptr;
        }
        return std::make_unique<Stream>(this, entry.second, file);
    }
    if (why) *why = "cannot open the file";
    return nullptr;
}

}  // namespace plat
