/*
 * Generates sine tones as 16-bit samples and packs sound data in memory as a WAV file, a raw block
 * with a short head or an Ogg Vorbis stream. Tone yields interleaved samples; ToBytes turns them
 * into the bytes that Wav and RawMusic wrap, while Ogg encodes the samples themselves. WriteFile
 * stores a finished buffer, and nothing is kept between calls.
 */
#include "tools/soundgen/sound_fixture.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/byte_order.h"

namespace sndfix {
namespace {

void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// libogg lends the header and body memory and reuses it in later calls on the stream, so both
// parts are copied at once.
void AppendPage(Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

Bytes Wav(const Bytes& data, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes b;
    const std::uint32_t align = static_cast<std::uint32_t>(bits / 8) * channels;
    PutTag(b, "RIFF");
    // 36 covers "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's head (8); the first 8
    // bytes of the file do not count.
    AppendU32(b, 36 + static_cast<std::uint32_t>(data.size()));
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    AppendU32(b, 16);
    AppendU16(b, 1);
    AppendU16(b, channels);
    AppendU32(b, rate);
    AppendU32(b, rate * align);
    AppendU16(b, align);
    AppendU16(b, bits);
    PutTag(b, "data");
    AppendU32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes RawMusic(const Bytes& data, std::uint32_t loopStart) {
    Bytes b;
    b.push_back(0);
    AppendU32(b, loopStart);
    AppendU32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes Ogg(const std::vector<std::int16_t>& samples, int channels, long rate, float quality) {
    Bytes out;
    if (channels < 1 || rate <= 0) return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);

    // Samples that do not fill a frame at the end are dropped: 5 samples in stereo make 2 frames.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const std::size_t chunk = 1024;
    bool eos = false;
    for (std::size_t at = 0; !eos;) {
        const std::size_t n = frames - at < chunk ? frames - at : chunk;
        // A write of 0 tells the encoder that input has ended; the blocks drained after it include
        // the last one, whose page carries the end mark that stops the loop.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            // The encoder wants one float array per channel, so the interleaved samples are split;
            // dividing by 32768 keeps them from -1 to just under 1.
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);
            eos = true;
        }
    }
    // Teardown runs the block before the dsp state, and the dsp state before the info it points
    // to.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<std::int16_t> Tone(double seconds, long rate, int channels, double hz, double amplitude) {
    // Half a second at 44100 Hz in stereo is 22050 frames and 44100 values, as a frame repeats one
    // value for each channel.
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<std::int16_t> s(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate) * amplitude * 32767.0;
        for (int c = 0; c < channels; ++c) s[i * channels + c] = static_cast<std::int16_t>(std::lround(v));
    }
    return s;
}

Bytes ToBytes(const std::vector<std::int16_t>& samples) {
    Bytes b;
    b.reserve(samples.size() * 2);
    for (std::int16_t v : samples) AppendU16(b, static_cast<std::uint16_t>(v));
    return b;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it can also fail
    // itself when buffered bytes go out.
    return std::fclose(f) == 0 && ok;
}

}  // namespace sndfix
