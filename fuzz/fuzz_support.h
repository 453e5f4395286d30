#pragma once
// What the fuzz entries that read through the file service share: a private game folder
// (also HOME and the XDG folders, so that nothing leaves it) with the test platform
// services installed (headless windows, boxes answered at once and unrecorded, a manual
// clock, the null audio system), made on first use and removed at exit.
#include <cstddef>
#include <cstdint>
#include <string>

class SoundDevice;

namespace fuzz {

// The game folder; the services are installed by the first call.
const std::string& GameFolder();
// Writes size bytes to the path below the game folder, making its folders; the path as
// the engine names it (relative to the game folder).
const char* WriteInput(const char* relative, const std::uint8_t* data, std::size_t size);
// A sound device on the null audio system, opened once for the run.
SoundDevice* Sound();
// The input as a terminated text, cut to at most limit bytes.
std::string Text(const std::uint8_t* data, std::size_t size, std::size_t limit = 4096);
// The name of the first section header among the input's first 512 bytes, so that an
// entry can reach every section; fallback when there is none.
std::string FirstSection(const std::uint8_t* data, std::size_t size, const char* fallback);

}  // namespace fuzz
