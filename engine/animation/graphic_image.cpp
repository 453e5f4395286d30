/*
 * Turns animation elements and whole picture objects into fixed-size byte blocks and back. The
 * public functions check pointers and size first, then leave the fields to PutElement and
 * GetElement, which check nothing themselves. An object's block holds element blocks at fixed
 * places, with its own fields between and after them. Writing and reading share one table of
 * offsets, so a change to the layout alters both directions and no longer fits blocks already
 * stored.
 */
#include "engine/animation/graphic_image.h"

#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/forbidden.h"

namespace {

// Element field offsets.
constexpr std::size_t kPosition = 0;
// Each offset is the one before plus the size of that field: three floats take 12 bytes, so
// rotation starts at 12, scale at 24 and alpha at 36.
constexpr std::size_t kRotation = 12;
constexpr std::size_t kScale = 24;
constexpr std::size_t kAlpha = 36;
constexpr std::size_t kColour = 40;
constexpr std::size_t kSwing = 56;
constexpr std::size_t kRect = 68;
// From here the modes are two-byte words: three of them take 6 bytes, which leads from 84 to 90,
// 96 and 102.
constexpr std::size_t kPositionMode = 84;
constexpr std::size_t kRotationMode = 90;
constexpr std::size_t kScaleMode = 96;
constexpr std::size_t kAlphaMode = 102;
constexpr std::size_t kReservedMode = 104;
constexpr std::size_t kRectMode = 112;
constexpr std::size_t kReserved = 120;
// The last four bytes, 124 to 127, complete the 128 of an element.
constexpr std::size_t kDuration = 124;

// Object field offsets.
constexpr std::size_t kCurrent = 4;
// Elements follow each other 128 bytes apart, after the four-byte word at the front: 4, 132, 260,
// 388.
constexpr std::size_t kStart = 132;
constexpr std::size_t kTarget = 260;
constexpr std::size_t kDelta = 388;
constexpr std::size_t kCentreX = 516;
constexpr std::size_t kCentreY = 520;
constexpr std::size_t kObjectReserved = 524;
constexpr std::size_t kKeys = 528;
constexpr std::size_t kKeyCount = 3088;
constexpr std::size_t kKeyPending = 3092;
constexpr std::size_t kFrames = 3096;
// A frame is its four-byte duration followed by the name in a field of fixed length.
constexpr std::size_t kFrameSize = 4 + kFrameNameSize;
constexpr std::size_t kLastFrameNumber = 3816;
constexpr std::size_t kLoopFirst = 3820;
constexpr std::size_t kLoopLast = 3824;
constexpr std::size_t kExtraFrameIndex = 3828;
constexpr std::size_t kCurrentFrame = 3832;
constexpr std::size_t kKeyStart = 3836;
constexpr std::size_t kKeyEnd = 3840;
constexpr std::size_t kCellStart = 3844;
constexpr std::size_t kNextFrameTime = 3848;

// These checks tie the tables to the slot counts and sizes. The key slots must fill 528 to 3088
// exactly, the frames 3096 to 3816, and the last field must end at 3852; changing a constant alone
// stops the build instead of shifting stored fields.
static_assert(kKeys + kKeySlots * kGraphicElementImageSize == kKeyCount);
static_assert(kFrames + kCellFrames * kFrameSize == kLastFrameNumber);
static_assert(kNextFrameTime + 4 == kGraphicObjectImageSize);

// The caller guarantees 128 writable bytes at p. Fields with three values share the first loop and
// those with four the second; the order of writing does not matter, as each has its own offset.
void PutElement(std::uint8_t* p, const GraphicElement& e) {
    for (int i = 0; i < 3; ++i) {
        PutF32(p + kPosition + 4 * i, e.m_position[i]);
        PutF32(p + kRotation + 4 * i, e.m_rotation[i]);
        PutF32(p + kScale + 4 * i, e.m_scale[i]);
        PutF32(p + kSwing + 4 * i, e.m_swing[i]);
        PutU16(p + kPositionMode + 2 * i, e.m_positionMode[i]);
        PutU16(p + kRotationMode + 2 * i, e.m_rotationMode[i]);
        PutU16(p + kScaleMode + 2 * i, e.m_scaleMode[i]);
    }
    PutF32(p + kAlpha, e.m_alpha);
    for (int i = 0; i < 4; ++i) {
        PutF32(p + kColour + 4 * i, e.m_colour[i]);
        PutI32(p + kRect + 4 * i, e.m_rect[i]);
        PutU16(p + kReservedMode + 2 * i, e.m_reservedMode[i]);
        PutU16(p + kRectMode + 2 * i, e.m_rectMode[i]);
    }
    PutU16(p + kAlphaMode, e.m_alphaMode);
    PutU32(p + kReserved, e.m_reserved);
    PutU32(p + kDuration, e.m_duration);
}

// Mirror of PutElement: a field added to one needs the same offset and width in the other, or
// stored values come back in the wrong place.
void GetElement(const std::uint8_t* p, GraphicElement* e) {
    for (int i = 0; i < 3; ++i) {
        e->m_position[i] = GetF32(p + kPosition + 4 * i);
        e->m_rotation[i] = GetF32(p + kRotation + 4 * i);
        e->m_scale[i] = GetF32(p + kScale + 4 * i);
        e->m_swing[i] = GetF32(p + kSwing + 4 * i);
        e->m_positionMode[i] = GetU16(p + kPositionMode + 2 * i);
        e->m_rotationMode[i] = GetU16(p + kRotationMode + 2 * i);
        e->m_scaleMode[i] = GetU16(p + kScaleMode + 2 * i);
    }
    e->m_alpha = GetF32(p + kAlpha);
    for (int i = 0; i < 4; ++i) {
        e->m_colour[i] = GetF32(p + kColour + 4 * i);
        e->m_rect[i] = GetI32(p + kRect + 4 * i);
        e->m_reservedMode[i] = GetU16(p + kReservedMode + 2 * i);
        e->m_rectMode[i] = GetU16(p + kRectMode + 2 * i);
    }
    e->m_alphaMode = GetU16(p + kAlphaMode);
    e->m_reserved = GetU32(p + kReserved);
    e->m_duration = GetU32(p + kDuration);
}

}  // namespace

// A larger buffer is accepted, and the bytes beyond the first 128 stay untouched.
std::uint32_t WriteGraphicElement(const GraphicElement& element, std::uint8_t* out, std::size_t size) {
    if (out == nullptr || size < kGraphicElementImageSize) return 0;
    PutElement(out, element);
    return 1;
}

std::uint32_t ReadGraphicElement(const std::uint8_t* in, std::size_t size, GraphicElement* element) {
    if (in == nullptr || element == nullptr || size < kGraphicElementImageSize) return 0;
    GetElement(in, element);
    return 1;
}

std::uint32_t WriteGraphicObject(const GraphicObject& o, std::uint8_t* out, std::size_t size) {
    if (out == nullptr || size < kGraphicObjectImageSize) return 0;
    PutU32(out, 0);
    PutElement(out + kCurrent, o.m_current);
    PutElement(out + kStart, o.m_start);
    PutElement(out + kTarget, o.m_target);
    PutElement(out + kDelta, o.m_delta);
    PutF32(out + kCentreX, o.m_centreX);
    PutF32(out + kCentreY, o.m_centreY);
    PutU32(out + kObjectReserved, o.m_reserved);
    // All key slots are written, not just the m_keyCount in use, so that the block has the same
    // length and layout for every object.
    for (int k = 0; k < kKeySlots; ++k) PutElement(out + kKeys + k * kGraphicElementImageSize, o.m_keys[k]);
    PutI32(out + kKeyCount, o.m_keyCount);
    PutU32(out + kKeyPending, o.m_keyPending);
    for (int f = 0; f < kCellFrames; ++f) {
        std::uint8_t* p = out + kFrames + f * kFrameSize;
        PutU32(p, o.m_frames[f].m_duration);
        // Copies the full name field, including whatever follows the terminating zero.
        std::memcpy(p + 4, o.m_frames[f].m_name, kFrameNameSize);
    }
    PutI32(out + kLastFrameNumber, o.m_lastFrameNumber);
    PutI32(out + kLoopFirst, o.m_loopFirst);
    PutI32(out + kLoopLast, o.m_loopLast);
    PutI32(out + kExtraFrameIndex, o.m_extraFrameIndex);
    PutI32(out + kCurrentFrame, o.m_currentFrame);
    PutU32(out + kKeyStart, o.m_keyStart);
    PutU32(out + kKeyEnd, o.m_keyEnd);
    PutU32(out + kCellStart, o.m_cellStart);
    PutU32(out + kNextFrameTime, o.m_nextFrameTime);
    return 1;
}

// Checks everything it may refuse before it changes the object, so a caller whose block is refused
// still has its old state whole.
std::uint32_t ReadGraphicObject(const std::uint8_t* in, std::size_t size, GraphicObject* object) {
    if (in == nullptr || object == nullptr || size < kGraphicObjectImageSize) return 0;
    std::int32_t keyCount = GetI32(in + kKeyCount);
    if (keyCount < 0 || keyCount > kMaxKeys) return 0;
    for (int f = 0; f < kCellFrames; ++f) {
        // Skips the four bytes of duration and looks for the zero only within the name field. A
        // name that fills the field to its last byte is refused, because reading it later as a
        // string would run past its end.
        if (std::memchr(in + kFrames + f * kFrameSize + 4, 0, kFrameNameSize) == nullptr) return 0;
    }
    // From here on nothing can fail.
    GraphicObject& o = *object;
    GetElement(in + kCurrent, &o.m_current);
    GetElement(in + kStart, &o.m_start);
    GetElement(in + kTarget, &o.m_target);
    GetElement(in + kDelta, &o.m_delta);
    o.m_centreX = GetF32(in + kCentreX);
    o.m_centreY = GetF32(in + kCentreY);
    o.m_reserved = GetU32(in + kObjectReserved);
    for (int k = 0; k < kKeySlots; ++k) GetElement(in + kKeys + k * kGraphicElementImageSize, &o.m_keys[k]);
    // Stores the value that passed the range check above.
    o.m_keyCount = keyCount;
    o.m_keyPending = GetU32(in + kKeyPending);
    for (int f = 0; f < kCellFrames; ++f) {
        const std::uint8_t* p = in + kFrames + f * kFrameSize;
        o.m_frames[f].m_duration = GetU32(p);
        std::memcpy(o.m_frames[f].m_name, p + 4, kFrameNameSize);
    }
    // These are signed, so a negative number survives the round trip; the times below are unsigned
    // and keep their full 32 bits.
    o.m_lastFrameNumber = GetI32(in + kLastFrameNumber);
    o.m_loopFirst = GetI32(in + kLoopFirst);
    o.m_loopLast = GetI32(in + kLoopLast);
    o.m_extraFrameIndex = GetI32(in + kExtraFrameIndex);
    o.m_currentFrame = GetI32(in + kCurrentFrame);
    o.m_keyStart = GetU32(in + kKeyStart);
    o.m_keyEnd = GetU32(in + kKeyEnd);
    o.m_cellStart = GetU32(in + kCellStart);
    o.m_nextFrameTime = GetU32(in + kNextFrameTime);
    return 1;
}
