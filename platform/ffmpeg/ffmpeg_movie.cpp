// The real movie system on FFmpeg. The file is read through the file service (so paths
// resolve as every engine path does, and an archive entry is a byte range); a decode
// thread per movie paces frames by the installed clock, converts video to bottom-up
// 24-bit rows and writes the sound into a looping buffer of our mixer, a little ahead of
// its play cursor. Nothing here touches the GPU.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio.h"
#include "platform/ffmpeg/ffmpeg_sys.h"
#include "platform/ffmpeg/movie_module.h"
#include "platform/files.h"
#include "platform/movie.h"

namespace plat {
namespace {

// Set by the module's entry point before it hands out the movie system; the streams reach files,
// clock and mixer through it, down to their destructors. Not owned.
MovieModuleHost* g_host = nullptr;

constexpr int kIoBufferBytes = 32768;
// The sound ring: one second of output; sound is written up to this far ahead of its time.
constexpr std::uint32_t kRingBytes = kAudioOutputRate * 4;
constexpr std::int64_t kSoundLead = kMovieUnitsPerSecond * 3 / 10;
// Silence written after the newest sound, so a late refill never replays old sound.
constexpr std::uint32_t kSilenceBytes = kAudioOutputRate / 10 * 4;
constexpr std::int32_t kMaxVideoSide = 8192;
// The scaler writes its rows in whole vector blocks, past a row's last pixel: its rows
// are given room for whole blocks of up to this many pixels.
constexpr std::int32_t kScaleBlockPixels = 64;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class FfmpegStream : public MovieStream {
public:
    ~FfmpegStream() override;
    bool Open(const MovieFile& file, std::string* why);

    bool HasVideo() override { return m_video != nullptr; }
    bool ConnectVideo(VideoSink* sink, std::string* why) override;
    bool ConnectAudio(AudioDevice* device) override;
    bool Run() override;
    bool Stop() override;
    bool Seek(std::int64_t position) override;
    std::int64_t Position() override { return m_position.load(); }
    std::int64_t Duration() override;
    bool GetEvent(std::int32_t* code, std::uint32_t timeoutMs) override;

private:
    // FFmpeg calls these two through plain function pointers, so they are static and get the
    // stream back from opaque.
    static int ReadPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence);
    const AVInputFormat* FormatOfHeader();
    int OpenInput(const AVInputFormat* reader);

    void Decode();
    void SendAndReceive(AVCodecContext* codec, const AVPacket* packet);
    std::int64_t FramePosition(const AVFrame* frame, const AVStream* stream) const;
    bool WaitUntil(std::int64_t position);
    std::int64_t Now() const;
    void DeliverVideo(const AVFrame* frame);
    void DeliverSound(const AVFrame* frame);
    void WriteRing(const std::uint8_t* data, std::uint32_t bytes);
    void WriteAt(std::uint64_t at, const std::uint8_t* data, std::uint32_t bytes);
    void Post(std::int32_t code);

    // File range.
    std::unique_ptr<File> m_file;
    // The movie occupies m_size bytes from m_base in the file; m_read is the next byte to read,
    // counted from m_base.
    std::uint64_t m_base = 0;
    std::uint64_t m_size = 0;
    std::uint64_t m_read = 0;

    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_sound = nullptr;
    int m_videoIndex = -1;
    int m_soundIndex = -1;
    AVPacket* m_packet = nullptr;
    AVFrame* m_decoded = nullptr;
    // Time stamp at which the container starts, in movie units. It is subtracted from frame times
    // so that positions begin at zero.
    std::int64_t m_start = 0;

    // Video out.
    VideoSink* m_sink = nullptr;
    SwsContext* m_scale = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::uint32_t m_stride = 0;
    // What the sink gets: stride x height, bottom-up.
    std::vector<std::uint8_t> m_frame;
    // What the scaler writes where the frame's rows cannot take its last block: top-down
    // rows of m_scaledStride bytes; null when it writes into the frame.
    std::uint8_t* m_scaled = nullptr;
    int m_scaledStride = 0;

    // Sound out.
    AudioDevice* m_audio = nullptr;
    AudioBuffer* m_buffer = nullptr;
    SwrContext* m_resample = nullptr;
    std::vector<std::uint8_t> m_pcm;
    // Running totals of bytes written to the ring and played from it. They do not wrap; WriteAt
    // reduces them to an offset in the ring. m_lastPlay is the play cursor seen at the last write.
    std::uint64_t m_written = 0;
    std::uint64_t m_consumed = 0;
    std::uint32_t m_lastPlay = 0;

    // The thread and its clock: position m_clockBase at m_runStartMs.
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    std::atomic<std::int64_t> m_position{0};
    std::int64_t m_clockBase = 0;
    std::uint32_t m_runStartMs = 0;
    std::int64_t m_skipBefore = 0;
    // The film time at which the sound written so far ends.
    std::int64_t m_soundEnd = 0;

    std::mutex m_eventLock;
    std::condition_variable m_eventReady;
    std::deque<std::int32_t> m_events;
};

FfmpegStream::~FfmpegStream() {
    Stop();
    if (m_buffer) g_host->DestroyBuffer(m_audio, m_buffer);
    sws_freeContext(m_scale);
    av_freep(&m_scaled);
    swr_free(&m_resample);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_sound);
    avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    av_packet_free(&m_packet);
    av_frame_free(&m_decoded);
}

int FfmpegStream::ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
    auto* s = static_cast<FfmpegStream*>(opaque);
    if (size <= 0) return 0;
    // The end of the range counts as the end of the file, so an archive entry does not run on into
    // the next one.
    if (s->m_read >= s->m_size) return AVERROR_EOF;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, s->m_size - s->m_read));
    // The place is set before each read, since SeekPacket only changes m_read and FormatOfHeader
    // moves the file on its own.
    if (!s->m_file->Seek(s->m_base + s->m_read)) return AVERROR(EIO);
    const std::size_t got = s->m_file->Read(buffer, want);
    if (got == 0) return AVERROR_EOF;
    s->m_read += got;
    return static_cast<int>(got);
}

// Moves m_read without touching the file. For an entry of 500 bytes at offset 1000, SEEK_END with
// -100 gives m_read 400, and the next read starts at file byte 1400.
std::int64_t FfmpegStream::SeekPacket(void* opaque, std::int64_t offset, int whence) {
    auto* s = static_cast<FfmpegStream*>(opaque);
    const auto size = static_cast<std::int64_t>(s->m_size);
    // AVSEEK_FORCE is a flag added to whence and has to go before the comparisons. AVSEEK_SIZE
    // asks for the size and must not move the position.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return size;
    std::int64_t at = offset;
    if (whence == SEEK_CUR)
        at += static_cast<std::int64_t>(s->m_read);
    else if (whence == SEEK_END)
        at += size;
    else if (whence != SEEK_SET)
        return -1;
    // A position exactly at the end is allowed; the next read then reports the end of the file.
    if (at < 0 || at > size) return -1;
    s->m_read = static_cast<std::uint64_t>(at);
    return at;
}

// A header that names its container opens with that reader alone: probing asks every
// reader FFmpeg has, which faults in a page or more of each one's code.
const AVInputFormat* FfmpegStream::FormatOfHeader() {
    struct Header {
        const char* at0;
        const char* at8;
        const char* reader;
    };
    // Bytes 4 to 7 of a RIFF file hold a length, which differs from file to file, so only the
    // words on either side are compared.
    static constexpr Header kHeaders[] = {{"RIFF", "AVI ", "avi"}};
    std::uint8_t head[12] = {};
    // Reads past m_io, so m_read stays at zero. A file shorter than the header is left to probing.
    if (m_size < sizeof head || !m_file->Seek(m_base) || m_file->Read(head, sizeof head) != sizeof head)
        return nullptr;
    for (const Header& h : kHeaders)
        if (std::memcmp(head, h.at0, 4) == 0 && std::memcmp(head + 8, h.at8, 4) == 0)
            return av_find_input_format(h.reader);
    return nullptr;
}

// Opens the container with the given reader, or by probing with none; a reader that
// refuses the file leaves no context behind, and the stream goes back to its start.
int FfmpegStream::OpenInput(const AVInputFormat* reader) {
    // A first attempt may have read some of the file; the second has to begin at byte zero again.
    if (avio_seek(m_io, 0, SEEK_SET) < 0) return AVERROR(EIO);
    m_format = avformat_alloc_context();
    // Zero together with a null m_format is how Open recognises a lack of memory.
    if (!m_format) return 0;
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure FFmpeg frees the context and sets m_format to null, which Open relies on to
    // decide whether to try again.
    return avformat_open_input(&m_format, nullptr, reader, nullptr);
}

// Checks the byte range, opens the container, then starts one decoder each for video and sound. A
// failure may leave members half set up; the destructor copes with that, so the stream is simply
// dropped.
bool FfmpegStream::Open(const MovieFile& file, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    m_file = g_host->OpenFile(file.path.c_str());
    if (!m_file) return fail("cannot open the file");
    const std::uint64_t total = m_file->Size();
    if (file.offset > total) return fail("the entry lies beyond the end of the file");
    m_base = file.offset;
    // Size zero means up to the end of the file: with 10000 bytes in total and offset 4000, m_size
    // becomes 6000, while an explicit 7000 is refused below. The offset was checked first, so the
    // subtraction cannot wrap.
    m_size = file.size ? file.size : total - file.offset;
    if (m_size > total - file.offset) return fail("the entry runs past the end of the file");

    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
    if (!buffer) return fail("out of memory");
    m_io = avio_alloc_context(buffer, kIoBufferBytes, 0, this, ReadPacket, nullptr, SeekPacket);
    // Until this call succeeds the buffer belongs to Open; afterwards it belongs to m_io.
    if (!m_io) {
        av_free(buffer);
        return fail("out of memory");
    }
    int r = 0;
    if (const AVInputFormat* known = FormatOfHeader()) r = OpenInput(known);
    // Reached with a null m_format either when no header matched or when the named reader refused
    // the file.
    if (!m_format) r = OpenInput(nullptr);
    if (r < 0) return fail("not a movie file (" + AvError(r) + ")");
    if (!m_format) return fail("out of memory");
    r = avformat_find_stream_info(m_format, nullptr);
    if (r < 0) return fail("damaged file (" + AvError(r) + ")");
    // FFmpeg gives the start in microseconds and a movie unit is a tenth of one, so 1400000
    // becomes 14000000.
    m_start = m_format->start_time == AV_NOPTS_VALUE ? 0 : m_format->start_time * 10;

    m_videoIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoIndex >= 0) {
        const AVCodecParameters* par = m_format->streams[m_videoIndex]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        // Unlike sound, a video stream that cannot be decoded fails the whole open.
        if (!codec)
            return fail(std::string("no decoder for the video codec ") + avcodec_get_name(par->codec_id));
        m_video = avcodec_alloc_context3(codec);
        if (!m_video || avcodec_parameters_to_context(m_video, par) < 0 ||
            (r = avcodec_open2(m_video, codec, nullptr)) < 0)
            return fail(std::string("the video decoder cannot start (") + avcodec_get_name(par->codec_id) +
                        ")");
        if (m_video->width <= 0 || m_video->height <= 0 || m_video->width > kMaxVideoSide ||
            m_video->height > kMaxVideoSide)
            return fail("bad video size");
    }
    m_soundIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_soundIndex >= 0) {
        // A movie whose sound cannot be decoded plays silent.
        const AVCodecParameters* par = m_format->streams[m_soundIndex]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (codec) m_sound = avcodec_alloc_context3(codec);
        // Freeing the context also sets m_sound to null, so each way of failing ends in the check
        // below, which clears the index.
        if (m_sound &&
            (avcodec_parameters_to_context(m_sound, par) < 0 || avcodec_open2(m_sound, codec, nullptr) < 0))
            avcodec_free_context(&m_sound);
        if (!m_sound) m_soundIndex = -1;
    }
    if (!m_video && !m_sound) {
        // Names the codec of the first stream, whatever its kind, to give the message something
        // concrete.
        if (m_format->nb_streams > 0)
            return fail(std::string("no decoder for the codec ") +
                        avcodec_get_name(m_format->streams[0]->codecpar->codec_id));
        return fail("no video or sound stream");
    }
    m_packet = av_packet_alloc();
    m_decoded = av_frame_alloc();
    if (!m_packet || !m_decoded) return fail("out of memory");
    return true;
}

bool FfmpegStream::ConnectVideo(VideoSink* sink, std::string* why) {
    if (!m_video || !sink) {
        if (why) *why = "no video stream";
        return false;
    }
    const VideoFormat format{VideoLayout::kRgb24, m_video->width, m_video->height};
    if (!sink->CheckFormat(format) || !sink->SetFormat(format)) {
        if (why) *why = "the renderer refused the video format";
        return false;
    }
    // Rows that end on a whole block are written straight into the frame; others go
    // through rows of their own with room for the last block.
    const std::int32_t blocks = (format.width + kScaleBlockPixels - 1) / kScaleBlockPixels;
    av_freep(&m_scaled);
    m_scaledStride = blocks * kScaleBlockPixels * 3;
    if (static_cast<std::uint32_t>(m_scaledStride) != Rgb24Stride(format.width)) {
        m_scaled =
            static_cast<std::uint8_t*>(av_malloc(static_cast<std::size_t>(m_scaledStride) * format.height));
        if (!m_scaled) {
            if (why) *why = "out of memory";
            return false;
        }
    }
    m_sink = sink;
    m_width = format.width;
    m_height = format.height;
    m_stride = Rgb24Stride(m_width);
    m_frame.assign(static_cast<std::size_t>(m_stride) * m_height, 0);
    return true;
}

// Sets up conversion to 16-bit stereo at the mixer's rate, 4 bytes per sample pair, which the byte
// counts in DeliverSound and WriteRing depend on. A second call is refused, because the buffer
// already exists.
bool FfmpegStream::ConnectAudio(AudioDevice* device) {
    if (!m_sound || !device || m_buffer) return false;
    AVChannelLayout in{};
    // Some streams give just a number of channels; the resampler needs a real layout, so the usual
    // one for that number is used.
    if (m_sound->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, m_sound->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &m_sound->ch_layout) < 0)
        return false;
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    const int r = swr_alloc_set_opts2(&m_resample, &out, AV_SAMPLE_FMT_S16, kAudioOutputRate, &in,
                                      m_sound->sample_fmt, m_sound->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (r < 0 || swr_init(m_resample) < 0) {
        swr_free(&m_resample);
        return false;
    }
    const AudioFormat format{1, 2, kAudioOutputRate, 16};
    m_buffer = g_host->CreateBuffer(device, format, kRingBytes);
    if (!m_buffer) {
        swr_free(&m_resample);
        return false;
    }
    m_audio = device;
    return true;
}

// Starts or resumes from m_position. When the movie ends by itself m_running stays true, so
// another Run does nothing until Stop or Seek is called.
bool FfmpegStream::Run() {
    if (m_running) return true;
    // The clock fields and m_stop must be set before the thread starts, because it reads them at
    // once.
    m_clockBase = m_position.load();
    m_runStartMs = g_host->NowMs();
    m_stop = false;
    m_thread = std::thread([this] { Decode(); });
    if (m_buffer) g_host->Play(m_audio, m_buffer, true);
    m_running = true;
    return true;
}

// May be called when nothing runs, but not from the decode thread, for instance inside
// RenderFrame, as that thread would then join itself. The position is kept for the next Run.
bool FfmpegStream::Stop() {
    // Must precede the join; the thread looks at this flag in its loops and while waiting for a
    // frame's time.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_buffer) g_host->Stop(m_audio, m_buffer);
    m_running = false;
    return true;
}

bool FfmpegStream::Seek(std::int64_t position) {
    const bool wasRunning = m_running;
    Stop();
    if (position < 0) position = 0;
    const std::int64_t target = m_start / 10 + position / 10;
    if (av_seek_frame(m_format, -1, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    if (m_video) avcodec_flush_buffers(m_video);
    if (m_sound) avcodec_flush_buffers(m_sound);
    if (m_resample) swr_init(m_resample);
    m_position = position;
    m_skipBefore = position;
    m_soundEnd = position;
    if (wasRunning) Run();
    return true;
}

std::int64_t FfmpegStream::Duration() {
    // An unknown length is reported as -1.
    if (!m_format || m_format->duration == AV_NOPTS_VALUE || m_format->duration < 0) return -1;
    return m_format->duration * 10;
}

bool FfmpegStream::GetEvent(std::int32_t* code, std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_eventLock);
    // The queue is checked before sleeping, so an event posted earlier is returned at once, and a
    // timeout of zero merely looks.
    if (!m_eventReady.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return !m_events.empty(); }))
        return false;
    *code = m_events.front();
    m_events.pop_front();
    return true;
}

// Called on the decode thread. Events are queued, so one posted while nobody waits is kept for the
// next GetEvent.
void FfmpegStream::Post(std::int32_t code) {
    {
        std::lock_guard<std::mutex> lock(m_eventLock);
        m_events.push_back(code);
    }
    m_eventReady.notify_all();
}

std::int64_t FfmpegStream::Now() const {
    // The subtraction is done in 32 unsigned bits before widening, so it survives a wrap of the
    // millisecond counter: from 0xFFFFFFF0 to 0x10 is 32 ms.
    return m_clockBase +
           static_cast<std::int64_t>(g_host->NowMs() - m_runStartMs) * (kMovieUnitsPerSecond / 1000);
}

// False means the stream is stopping and the frame must not be delivered. A time already past
// returns at once, so late frames are shown rather than dropped.
bool FfmpegStream::WaitUntil(std::int64_t position) {
    while (!m_stop && Now() < position) g_host->Sleep(1);
    return !m_stop;
}

std::int64_t FfmpegStream::FramePosition(const AVFrame* frame, const AVStream* stream) const {
    std::int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = frame->pts;
    // A frame without any time stamp takes the current position and so is due immediately.
    if (ts == AV_NOPTS_VALUE) return m_position.load();
    // With a time base of 1/25, time stamp 50 is two seconds, from which the container's start is
    // then taken.
    return av_rescale_q(ts, stream->time_base, AVRational{1, static_cast<int>(kMovieUnitsPerSecond)}) -
           m_start;
}

void FfmpegStream::Decode() {
    while (!m_stop) {
        if (av_read_frame(m_format, m_packet) < 0) {
            // End of the file, or a read that cannot go on (a file cut short or damaged
            // inside): what the decoders hold still plays, then the end is reported
            // once, so that nothing waits for a movie that cannot go on.
            if (m_sink) SendAndReceive(m_video, nullptr);
            if (m_buffer) SendAndReceive(m_sound, nullptr);
            // The sound runs a little ahead of its time: the end comes once the last of
            // it has played, so a closing player does not cut it off.
            if (m_buffer) WaitUntil(m_soundEnd);
            if (!m_stop) Post(MOVIE_EVENT_COMPLETE);
            return;
        }
        if (m_packet->stream_index == m_videoIndex && m_sink)
            SendAndReceive(m_video, m_packet);
        else if (m_packet->stream_index == m_soundIndex && m_buffer)
            SendAndReceive(m_sound, m_packet);
        av_packet_unref(m_packet);
    }
}

// One packet may yield no frame or several. Taking frames until the decoder has none left makes
// room for the next packet. A packet the decoder rejects is passed over and playback goes on.
void FfmpegStream::SendAndReceive(AVCodecContext* codec, const AVPacket* packet) {
    if (avcodec_send_packet(codec, packet) < 0) return;
    while (!m_stop && avcodec_receive_frame(codec, m_decoded) == 0) {
        if (codec == m_video)
            DeliverVideo(m_decoded);
        else
            DeliverSound(m_decoded);
        av_frame_unref(m_decoded);
    }
}

void FfmpegStream::DeliverVideo(const AVFrame* frame) {
    const std::int64_t at = FramePosition(frame, m_format->streams[m_videoIndex]);
    if (at < m_skipBefore) return;
    if (frame->width <= 0 || frame->height <= 0) return;
    // A frame of another size is scaled to the size the sink took.
    m_scale =
        sws_getCachedContext(m_scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                             m_width, m_height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scale) return;
    // Written from the last row up, the rows come out bottom-up.
    std::uint8_t* planes[4] = {m_frame.data() + static_cast<std::size_t>(m_height - 1) * m_stride, nullptr,
                               nullptr, nullptr};
    int lines[4] = {-static_cast<int>(m_stride), 0, 0, 0};
    if (m_scaled) {
        planes[0] = m_scaled;
        lines[0] = m_scaledStride;
    }
    if (sws_scale(m_scale, frame->data, frame->linesize, 0, frame->height, planes, lines) != m_height) return;
    if (m_scaled) {
        const std::size_t row = static_cast<std::size_t>(m_width) * 3;
        for (std::int32_t y = 0; y < m_height; ++y)
            std::memcpy(m_frame.data() + static_cast<std::size_t>(m_height - 1 - y) * m_stride,
                        m_scaled + static_cast<std::size_t>(y) * m_scaledStride, row);
    }
    // Converted ahead of its time, the frame goes to the sink when it is due.
    if (!WaitUntil(at)) return;
    m_position = at;
    m_sink->RenderFrame(m_frame.data(), m_frame.size());
}

void FfmpegStream::DeliverSound(const AVFrame* frame) {
    const std::int64_t at = FramePosition(frame, m_format->streams[m_soundIndex]);
    if (at < m_skipBefore) return;
    if (!WaitUntil(at - kSoundLead)) return;
    const int room = swr_get_out_samples(m_resample, frame->nb_samples);
    if (room <= 0) return;
    m_pcm.resize(static_cast<std::size_t>(room) * 4);
    std::uint8_t* out = m_pcm.data();
    const int got = swr_convert(m_resample, &out, room,
                                const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got > 0) WriteRing(m_pcm.data(), static_cast<std::uint32_t>(got) * 4);
    if (m_sound->sample_rate > 0)
        m_soundEnd = std::max(m_soundEnd, at + static_cast<std::int64_t>(frame->nb_samples) *
                                                   kMovieUnitsPerSecond / m_sound->sample_rate);
    if (!m_sink) m_position = at;
}

// Copies bytes into the ring at a running total, or writes silence when data is null. A range that
// crosses the end comes back from Lock in two parts: 400 bytes starting 100 before the end become
// 100 there and 300 at the beginning.
void FfmpegStream::WriteAt(std::uint64_t at, const std::uint8_t* data, std::uint32_t bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t b1 = 0, b2 = 0;
    const auto offset = static_cast<std::uint32_t>(at % kRingBytes);
    if (g_host->Lock(m_audio, m_buffer, offset, bytes, &p1, &b1, &p2, &b2) != AudioResult::kOk) return;
    if (data) {
        std::memcpy(p1, data, b1);
        if (p2) std::memcpy(p2, data + b1, b2);
    } else {
        std::memset(p1, 0, b1);
        if (p2) std::memset(p2, 0, b2);
    }
    g_host->Unlock(m_audio, m_buffer, p1, b1, p2, b2);
}

void FfmpegStream::WriteRing(const std::uint8_t* data, std::uint32_t bytes) {
    std::uint32_t play = 0, write = 0;
    if (g_host->GetPosition(m_audio, m_buffer, &play, &write) != AudioResult::kOk) return;
    // Distance the cursor moved since the last call, allowing for a wrap: in a ring of 1000 bytes,
    // going from 900 to 100 counts as 200. This holds while less than one full turn passes between
    // calls.
    m_consumed += (play + kRingBytes - m_lastPlay) % kRingBytes;
    m_lastPlay = play;
    // Behind the cursor: the mixer has played silence meanwhile; go on from where it is.
    if (m_written < m_consumed) m_written = m_consumed;
    const std::uint64_t filled = m_written - m_consumed;
    // Four bytes stay free, so the write place cannot catch up with the play cursor, where a full
    // ring would look like an empty one.
    if (filled + 4 >= kRingBytes) return;
    // Rounding down to 4 keeps whole stereo pairs; a partial one would shift the channels of what
    // follows.
    const auto room = static_cast<std::uint32_t>(kRingBytes - filled - 4) & ~3u;
    // Sound that does not fit (nobody plays the output) is dropped, never waited for.
    const std::uint32_t n = std::min(bytes & ~3u, room);
    if (n) WriteAt(m_written, data, n);
    m_written += n;
    // The silence is not added to m_written, so the next sound overwrites it and follows on
    // without a gap.
    const std::uint32_t silence = std::min(room - n, kSilenceBytes);
    if (silence) WriteAt(m_written, nullptr, silence);
}

class FfmpegMovies : public MovieSystem {
public:
    // The log level is global to FFmpeg; errors reach the caller through the why text instead.
    FfmpegMovies() { av_log_set_level(AV_LOG_QUIET); }
    std::unique_ptr<MovieStream> Open(const MovieFile& file, std::string* why) override {
        auto stream = std::make_unique<FfmpegStream>();
        // Dropping the stream here runs its destructor, which releases whatever Open had set up.
        if (!stream->Open(file, why)) return nullptr;
        return stream;
    }
};

}  // namespace
}  // namespace plat

// C linkage and default visibility keep the name as written, so the program can look it up in the
// loaded module by kMovieModuleEntry.
extern "C" __attribute__((visibility("default"))) bool belmoran_ffmpeg_open(int version,
                                                                            plat::MovieModuleHost* host,
                                                                            plat::MovieSystem** out) {
    // Checked before anything else, so a mismatched host is not stored or called.
    if (version != plat::kMovieModuleVersion || !host || !out) return false;
    // Built on the first accepted call and owned by the module; the caller must not delete it, and
    // must close its streams before unloading.
    static plat::FfmpegMovies movies;
    plat::g_host = host;
    *out = &movies;
    return true;
}
