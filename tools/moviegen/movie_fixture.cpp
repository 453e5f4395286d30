/*
 * Turns a MovieSpec into an AVI file through FFmpeg and supplies the painters that draw the
 * frames. WriteMovie checks the spec, opens an encoder for each wanted stream, then goes frame by
 * frame: the painter fills an RGB buffer, swscale converts it to YUV, and a matching stretch of
 * sine tone is generated. Both kinds of data pass through Writer::Send, which encodes and
 * interleaves them into the file. At the end both encoders are drained before the trailer is
 * written. Painters are closures that keep their own data and work out each picture from the frame
 * index alone.
 */
#include "tools/moviegen/movie_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace moviegen {
namespace {

// Owns every FFmpeg object of one WriteMovie call, so that any early return there releases
// whatever had been made so far. Pointers still null are accepted by the free functions.
struct Writer {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* samples = nullptr;
    AVPacket* packet = nullptr;

    // The output file is closed before its format context is freed, because the context holds the
    // pb pointer.
    ~Writer() {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_frame_free(&samples);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (out) {
            if (out->pb) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }

    // Encodes one frame and writes the packets that are ready, which may be none or several. A
    // null f puts the encoder into draining, so the loop then yields what it still held back.
    // Timestamps go from codec units to stream units, as the muxer may have chosen its own time
    // base when the header was written.
    bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* f) {
        if (avcodec_send_frame(codec, f) < 0) return false;
        while (avcodec_receive_packet(codec, packet) == 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
        return true;
    }
};

// Returns false so that callers can set the reason and leave in one statement; a null error is
// allowed.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string* error) {
    // Both sides must be even because YUV 4:2:0 keeps one chroma sample for each 2 x 2 block of
    // pixels.
    if (spec.width <= 0 || spec.height <= 0 || spec.width % 2 || spec.height % 2 || spec.frames <= 0 ||
        spec.fps <= 0)
        return Fail(error, "bad movie size");
    if (!spec.video && spec.toneHz <= 0) return Fail(error, "neither video nor sound");
    Writer w;
    if (avformat_alloc_output_context2(&w.out, nullptr, "avi", path.c_str()) < 0)
        return Fail(error, "no AVI muxer");

    if (spec.video) {
        const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!videoCodec) return Fail(error, "no MPEG-4 encoder");
        w.videoStream = avformat_new_stream(w.out, nullptr);
        w.video = avcodec_alloc_context3(videoCodec);
        if (!w.videoStream || !w.video) return Fail(error, "out of memory");
        w.video->width = spec.width;
        w.video->height = spec.height;
        // One tick is one frame, so the frame index serves directly as pts.
        w.video->time_base = AVRational{1, spec.fps};
        w.video->framerate = AVRational{spec.fps, 1};
        w.video->pix_fmt = AV_PIX_FMT_YUV420P;
        w.video->gop_size = 10;
        // Without B-frames, packets leave the encoder in display order.
        w.video->max_b_frames = 0;
        // Constant quality instead of a bit rate: the quantiser is fixed at 2, given in lambda
        // units.
        w.video->flags |= AV_CODEC_FLAG_QSCALE;
        w.video->global_quality = FF_QP2LAMBDA * 2;
        if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(w.video, videoCodec, nullptr) < 0)
            return Fail(error, "the video encoder cannot start");
        avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
        w.videoStream->time_base = w.video->time_base;
    }

    if (spec.toneHz > 0) {
        const AVCodec* soundCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!soundCodec) return Fail(error, "no PCM encoder");
        w.soundStream = avformat_new_stream(w.out, nullptr);
        w.sound = avcodec_alloc_context3(soundCodec);
        if (!w.soundStream || !w.sound) return Fail(error, "out of memory");
        w.sound->sample_fmt = AV_SAMPLE_FMT_S16;
        w.sound->sample_rate = spec.sampleRate;
        av_channel_layout_default(&w.sound->ch_layout, 1);
        w.sound->time_base = AVRational{1, spec.sampleRate};
        if (avcodec_open2(w.sound, soundCodec, nullptr) < 0)
            return Fail(error, "the sound encoder cannot start");
        avcodec_parameters_from_context(w.soundStream->codecpar, w.sound);
        w.soundStream->time_base = w.sound->time_base;
    }

    // The file is opened only after the encoders have started, so a bad setting or missing encoder
    // leaves an existing file at path untouched. The header needs the streams' codec parameters
    // set above.
    if (avio_open(&w.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, "cannot write " + path);
    if (avformat_write_header(w.out, nullptr) < 0) return Fail(error, "cannot write the header");

    w.frame = av_frame_alloc();
    w.samples = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.frame || !w.samples || !w.packet) return Fail(error, "out of memory");
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = spec.width;
    w.frame->height = spec.height;
    if (av_frame_get_buffer(w.frame, 0) < 0) return Fail(error, "out of memory");
    w.scale = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height,
                             AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!w.scale) return Fail(error, "no colour conversion");

    // The scaler reads whole vector blocks, past the last pixel of a small picture.
    constexpr std::size_t kScalerSlack = 64;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(spec.width) * spec.height * 3 + kScalerSlack);
    // Sound per picture in whole samples: 22050 / 15 gives 1470.
    const int samplesPerFrame = spec.sampleRate / spec.fps;
    std::int64_t sampleCount = 0;
    for (int i = 0; i < spec.frames; ++i) {
        // Cleared each time, so a painter that returns without drawing gives a black frame, not
        // the previous one.
        std::fill(rgb.begin(), rgb.end(), 0);
        if (spec.painter) spec.painter(i, spec.width, spec.height, rgb.data());
        if (w.video) {
            // The encoder may still hold a reference to the last picture; this gives the frame a
            // buffer of its own before it is overwritten.
            if (av_frame_make_writable(w.frame) < 0) return Fail(error, "out of memory");
            const std::uint8_t* planes[1] = {rgb.data()};
            const int lines[1] = {spec.width * 3};
            sws_scale(w.scale, planes, lines, 0, spec.height, w.frame->data, w.frame->linesize);
            w.frame->pts = i;
            if (!w.Send(w.video, w.videoStream, w.frame)) return Fail(error, "cannot encode a frame");
        }

        if (!w.sound) continue;
        // Unref drops the old buffer and resets the fields too, so all of them are set again for
        // each block.
        av_frame_unref(w.samples);
        w.samples->format = AV_SAMPLE_FMT_S16;
        w.samples->sample_rate = spec.sampleRate;
        w.samples->nb_samples = samplesPerFrame;
        av_channel_layout_default(&w.samples->ch_layout, 1);
        if (av_frame_get_buffer(w.samples, 0) < 0) return Fail(error, "out of memory");
        auto* pcm = reinterpret_cast<std::int16_t*>(w.samples->data[0]);
        for (int s = 0; s < samplesPerFrame; ++s) {
            // Time runs on from the samples already sent, so the sine continues across blocks
            // without a click.
            const double t = static_cast<double>(sampleCount + s) / spec.sampleRate;
            pcm[s] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * M_PI * spec.toneHz * t));
        }
        // Counted in samples: at 1470 per frame, the third block starts at 2940.
        w.samples->pts = sampleCount;
        sampleCount += samplesPerFrame;
        if (!w.Send(w.sound, w.soundStream, w.samples)) return Fail(error, "cannot encode the sound");
    }
    if (w.video && !w.Send(w.video, w.videoStream, nullptr)) return Fail(error, "cannot finish the video");
    if (w.sound && !w.Send(w.sound, w.soundStream, nullptr)) return Fail(error, "cannot finish the sound");
    if (av_write_trailer(w.out) < 0) return Fail(error, "cannot finish the file");
    return true;
}

Painter SolidColours(std::vector<std::uint32_t> rgbColours) {
    return [colours = std::move(rgbColours)](int index, int width, int height, std::uint8_t* rgb) {
        if (colours.empty()) return;
        // The list repeats: with three colours, frame 4 takes the second. The top byte of the
        // value is ignored.
        const std::uint32_t c = colours[static_cast<std::size_t>(index) % colours.size()];
        for (int p = 0; p < width * height; ++p) {
            rgb[p * 3 + 0] = static_cast<std::uint8_t>(c >> 16);
            rgb[p * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
            rgb[p * 3 + 2] = static_cast<std::uint8_t>(c);
        }
    };
}

// Frame rate, sample rate and the video flag keep MovieSpec's defaults.
MovieSpec SolidMovie(int width, int height, int frames, std::uint32_t rgb, double toneHz) {
    MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.toneHz = toneHz;
    spec.painter = SolidColours({rgb});
    return spec;
}

// Dusk over a hill: the sky brightens, a sun rises and a bar of light sweeps across.
Painter OpeningPainter() {
    return [](int index, int width, int height, std::uint8_t* rgb) {
        // Timed for 45 frames: t runs from 0 to 44/45. The fade starts from black and is complete
        // at frame 10.
        const double t = index / 45.0;
        const double fade = std::min(1.0, index / 10.0);
        // At height 240 the sun's centre climbs from y = 180 to about 86, with a radius of 28.8.
        const double sunX = width * 0.5, sunY = height * (0.75 - 0.4 * t), sunR = height * 0.12;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double v = static_cast<double>(y) / height;
                double r = 40 + 180 * t * (1 - v), g = 30 + 90 * t * (1 - v), b = 90 + 80 * (1 - v);
                const double hill = height * (0.8 - 0.08 * std::sin(x * 6.283 / width));
                if (y > hill) r = 20, g = 60 + 40 * t, b = 30;
                const double dx = x - sunX, dy = y - sunY;
                // Drawn only above the hill line, so the sun appears to rise from behind it.
                if (dx * dx + dy * dy < sunR * sunR && y <= hill) r = 255, g = 220, b = 120;
                // The bar crosses the full width in 30 frames, then starts again at the left and
                // gets nearly halfway.
                const double bar = std::fabs(x - width * std::fmod(t * 1.5, 1.0));
                if (bar < 3) r += 60, g += 60, b += 60;
                std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
                // The bar can push a channel past 255, so it is capped before the narrowing cast.
                p[0] = static_cast<std::uint8_t>(std::min(255.0, r * fade));
                p[1] = static_cast<std::uint8_t>(std::min(255.0, g * fade));
                p[2] = static_cast<std::uint8_t>(std::min(255.0, b * fade));
            }
        }
    };
}

// Rings spreading from (cx, cy) over the water of the backdrop, the same at the first and
// the last of 20 frames so it loops. Only pixels of the water's blue move: the basin's
// stone and the column stand as the backdrop has them.
Painter FountainPainter(std::vector<std::uint8_t> backdrop, double cx, double cy) {
    return [backdrop = std::move(backdrop), cx, cy](int index, int width, int height, std::uint8_t* rgb) {
        const std::size_t size = static_cast<std::size_t>(width) * height * 3;
        // The backdrop must match the movie's size exactly; otherwise rgb is left as it came.
        if (backdrop.size() != size) return;
        std::memcpy(rgb, backdrop.data(), size);
        // Frame 20 would match frame 0, so frame 19 leads back into the start.
        const double phase = index / 20.0;
        constexpr double kWater[3] = {120, 170, 225};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
                double off = 0;
                // Summed distance from the water colour: 0 gives wet = 1, 30 gives 0.5, and 60 or
                // more leaves the pixel alone. It is taken before the pixel is changed.
                for (int c = 0; c < 3; ++c) off += std::fabs(p[c] - kWater[c]);
                // Full ripples on the water, fading out over its soft edge.
                const double wet = std::clamp(1.0 - off / 60.0, 0.0, 1.0);
                if (wet <= 0) continue;
                // The basin is seen from the side: its circles are flat ellipses.
                const double d = std::hypot(x + 0.5 - cx, (y + 0.5 - cy) * 4.4);
                // Crests lie about 52 pixels apart; subtracting the phase moves them outwards, one
                // spacing per loop.
                const double wave = std::sin(d * 0.12 - phase * 6.283);
                // All three channels shift equally, by at most 28, so the ripple changes
                // brightness more than hue.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(std::clamp(p[c] + wet * 28.0 * wave, 0.0, 255.0));
            }
        }
    };
}

}  // namespace moviegen
