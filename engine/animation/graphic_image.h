#pragma once
// The stored forms of a GraphicElement (128 bytes) and of a GraphicObject (3,852 bytes)
// as save files hold them: little-endian fields at fixed offsets, written and read one by
// one. Reading refuses a block that is too short or would break the object's invariants.
#include <cstddef>
#include <cstdint>

#include "engine/animation/graphic_element.h"
#include "engine/animation/graphic_object.h"

constexpr std::size_t kGraphicElementImageSize = 128;
constexpr std::size_t kGraphicObjectImageSize = 3852;

// Each returns 1, or 0 (nothing written or changed) when size is below the image size.
std::uint32_t WriteGraphicElement(const GraphicElement& element, std::uint8_t* out, std::size_t size);
std::uint32_t ReadGraphicElement(const std::uint8_t* in, std::size_t size, GraphicElement* element);

// The word at offset 0 is written 0 and not read back. Reading also refuses a key count
// outside 0..19 and a frame name without its terminating zero.
std::uint32_t WriteGraphicObject(const GraphicObject& object, std::uint8_t* out, std::size_t size);
std::uint32_t ReadGraphicObject(const std::uint8_t* in, std::size_t size, GraphicObject* object);
