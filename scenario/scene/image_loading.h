#pragma once
// Loading a picture by name into an image slot: solid colours, file-macro composites,
// the clothes variant of character pictures, then the files and archives of a resource
// category. Every screen loads its pictures through here. Main thread only.
#include <cstdint>

#include "engine/resource/file_locator.h"

class Engine;

// Scratch slot of a composite's later parts; a composite nested d levels deep uses
// the slot d above it, so nested composites never overwrite each other's parts.
constexpr int COMPOSITE_SCRATCH_SLOT = 2248;
// Composites nested deeper (a macro naming itself, directly or through others) fail.
constexpr int kCompositeDepthLimit = 8;

// 1 when the picture was loaded; 0 leaves a picture that was not found in the slot.
// A picture the game asked for that is not found is named on stderr; a caller that only
// tries a name (an optional picture, one it made up itself) passes LOOKUP_TRY.
std::uint32_t LoadImageToSlot(Engine& e, const char* name, int slot, std::uint32_t category,
                              std::uint32_t report = LOOKUP_NAMED);
// 1 for one of the five colour names ("bl", "wh", "rd", "gr", "bu", case ignored).
std::uint32_t ParseColourName(const char* name, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
// "/"-separated picture names drawn one over the other; 0 when the first part fails.
std::uint32_t LoadCompositeImage(Engine& e, int slot, const char* text);
