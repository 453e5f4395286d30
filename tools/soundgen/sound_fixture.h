#pragma once
// Sound files made from PCM: the canonical 44-byte WAV, raw music with its 9-byte loop
// header, and Ogg Vorbis.
#include <cstdint>
#include <string>
#include <vector>

namespace sndfix {

using Bytes = std::vector<std::uint8_t>;

// Canonical WAV: "RIFF", "WAVE", "fmt " (16 bytes), "data" at 36.
Bytes Wav(const Bytes& data, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// Raw music: 1 unread byte, loop start, data size, then 16-bit stereo 44100 Hz samples.
Bytes RawMusic(const Bytes& data, std::uint32_t loopStart);
// Ogg Vorbis of interleaved 16-bit samples (VBR, quality 0..1). Empty on failure.
Bytes Ogg(const std::vector<std::int16_t>& samples, int channels, long rate, float quality = 0.4f);

// A sine tone of 16-bit samples, interleaved for channels.
std::vector<std::int16_t> Tone(double seconds, long rate, int channels, double hz, double amplitude = 0.5);
Bytes ToBytes(const std::vector<std::int16_t>& samples);
bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace sndfix
