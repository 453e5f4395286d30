/*
 * Pins down the byte image of graphic elements and objects, whose offsets, sizes and little-endian
 * order are fixed. The sample builders give known states; the tests write them out, look at single
 * offsets, read them back and write again to compare bytes. Short or damaged images have to be
 * refused without touching the output object, while stored frame indexes outside the list are
 * accepted and brought into range.
 */
#include "engine/animation/graphic_image.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

// The top byte is widened before its shift, because a promoted int shifted by 24 could run into
// the sign bit. The lower three bytes fit an int.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Goes through U32At, so a float is taken as little-endian on any host too.
float F32At(const std::vector<std::uint8_t>& b, std::size_t at) { return std::bit_cast<float>(U32At(b, at)); }

// Fills single slots at varying indexes, so an array written from the wrong base or in the wrong
// order gives a wrong value at a tested offset.
GraphicElement SampleElement() {
    GraphicElement e;
    e.Reset(1);
    e.m_position[1] = -12.5f;
    e.m_rotation[2] = 270.0f;
    e.m_scale[0] = 2.0f;
    e.m_alpha = 0.25f;
    e.m_colour[3] = 0.5f;
    e.m_swing[2] = 45.0f;
    e.m_rect[RECT_WIDTH] = -640;
    e.m_positionMode[0] = MOTION_SINE;
    e.m_rotationMode[2] = MOTION_SPIN_DOWN;
    e.m_scaleMode[1] = MOTION_LINEAR;
    e.m_alphaMode = ALPHA_PULSE_UP;
    e.m_reservedMode[3] = 0xBEEF;
    e.m_rectMode[RECT_HEIGHT] = RECT_GROW_BACK;
    e.m_reserved = 0x01020304;
    e.m_duration = 1500;
    return e;
}

// An object in the middle of a chain with a running cell animation.
GraphicObject SampleObject() {
    GraphicObject o;
    o.SetPosition(10.0f, 20.0f, 30.0f);
    o.SetSourceRect(1, 2, 3, 4);
    for (int i = 0; i < 3; ++i) {
        o.BeginKey();
        o.SetKeyPosition(MOTION_LINEAR, 100.0f * i, MOTION_LINEAR, -50.0f * i, 0, 0.0f);
        o.SetKeyRect(MOTION_LINEAR, 0, 0, static_cast<std::int16_t>(64 + i), 32);
        o.SetKeyDuration(200 + i);
        o.PushKey();
    }
    o.SetCellAnimation("ch%03d", 7, 10, 4, 2, 3, 90);
    o.StartCellAnimation(5000);
    o.SetTimeBase(5000);
    // At 5150 the first key has run 150 of its 200 ms, so x is 10 - 10 x 0.75 = 2.5. Two keys are
    // still queued, and the first 90 ms cell frame has given way to the second.
    o.Update(5150, 0);
    o.m_centreX = 400.0f;
    o.m_reserved = 77;
    return o;
}

TEST(GraphicImageTest, ElementFieldsSitAtTheirOffsets) {
    // The 0xAA filling shows up any tested field that the writer leaves out; a zeroed buffer could
    // hide it.
    std::vector<std::uint8_t> b(kGraphicElementImageSize, 0xAA);
    ASSERT_EQ(WriteGraphicElement(SampleElement(), b.data(), b.size()), 1u);
    EXPECT_EQ(F32At(b, 4), -12.5f);
    EXPECT_EQ(F32At(b, 20), 270.0f);
    EXPECT_EQ(F32At(b, 24), 2.0f);
    EXPECT_EQ(F32At(b, 36), 0.25f);
    EXPECT_EQ(F32At(b, 52), 0.5f);
    EXPECT_EQ(F32At(b, 64), 45.0f);
    EXPECT_EQ(static_cast<std::int32_t>(U32At(b, 76)), -640);
    // Modes are 16 bits wide from 84 on, three each for position, rotation and scale: rotation 2
    // sits at 84 + 6 + 4 = 94.
    EXPECT_EQ(U16At(b, 84), MOTION_SINE);
    EXPECT_EQ(U16At(b, 94), MOTION_SPIN_DOWN);
    EXPECT_EQ(U16At(b, 98), MOTION_LINEAR);
    EXPECT_EQ(U16At(b, 102), ALPHA_PULSE_UP);
    EXPECT_EQ(U16At(b, 110), 0xBEEF);
    EXPECT_EQ(U16At(b, 118), RECT_GROW_BACK);
    EXPECT_EQ(U32At(b, 120), 0x01020304u);
    EXPECT_EQ(U32At(b, 124), 1500u);
    // Little-endian byte order, whatever the host.
    EXPECT_EQ(b[124], 0xDC);
    // 1500 is 0x05DC, so the low byte DC comes before 05.
    EXPECT_EQ(b[125], 0x05);
}

TEST(GraphicImageTest, ElementRoundTripAndShortBuffers) {
    std::vector<std::uint8_t> b(kGraphicElementImageSize);
    GraphicElement in = SampleElement();
    ASSERT_EQ(WriteGraphicElement(in, b.data(), b.size()), 1u);
    GraphicElement out;
    ASSERT_EQ(ReadGraphicElement(b.data(), b.size(), &out), 1u);
    std::vector<std::uint8_t> again(kGraphicElementImageSize);
    WriteGraphicElement(out, again.data(), again.size());
    // Comparing two images also covers the stored fields that no line here names.
    EXPECT_EQ(again, b);
    EXPECT_EQ(out.m_reservedMode[3], 0xBEEF);

    GraphicElement untouched;
    EXPECT_EQ(ReadGraphicElement(b.data(), b.size() - 1, &untouched), 0u);
    // A default element has duration 0 and the image 1500, so a reader that stored fields before
    // checking the size would be caught.
    EXPECT_EQ(untouched.m_duration, 0u);
    EXPECT_EQ(WriteGraphicElement(in, b.data(), b.size() - 1), 0u);
}

TEST(GraphicImageTest, ObjectFieldsSitAtTheirOffsets) {
    GraphicObject o = SampleObject();
    std::vector<std::uint8_t> b(kGraphicObjectImageSize, 0xAA);
    ASSERT_EQ(WriteGraphicObject(o, b.data(), b.size()), 1u);
    // Four elements of 128 bytes follow this leading word, at 4, 132, 260 and 388. Twenty key
    // slots start at 528 and end where the key count sits: 528 + 20 x 128 = 3088.
    EXPECT_EQ(U32At(b, 0), 0u);
    EXPECT_EQ(F32At(b, 4 + 0), o.m_current.m_position[0]);
    EXPECT_EQ(F32At(b, 132 + 4), o.m_start.m_position[1]);
    EXPECT_EQ(U32At(b, 260 + 124), 200u);  // the running key's duration
    EXPECT_EQ(F32At(b, 388 + 0), o.m_delta.m_position[0]);
    EXPECT_EQ(F32At(b, 516), 400.0f);
    EXPECT_EQ(F32At(b, 520), kNoCentre);
    EXPECT_EQ(U32At(b, 524), 77u);
    // Starting the first key moved the other two up one slot, so keys[1] is the third, with 200 +
    // 2 ms.
    EXPECT_EQ(U32At(b, 528 + 128 + 124), 202u);  // keys[1]: the last committed key
    EXPECT_EQ(U32At(b, 3088), 2u);
    EXPECT_EQ(U32At(b, 3092), 0u);
    EXPECT_EQ(U32At(b, 3096), 90u);
    // A frame record is 36 bytes, a 4-byte duration and then the name. Index 3 carries number 7 +
    // 3.
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[3096 + 36 * 3 + 4]), "ch010");
    EXPECT_EQ(U32At(b, 3816), 10u);
    EXPECT_EQ(U32At(b, 3820), 1u);
    EXPECT_EQ(U32At(b, 3824), 3u);
    EXPECT_EQ(U32At(b, 3828), 2u);
    EXPECT_EQ(U32At(b, 3832), 1u);
    EXPECT_EQ(U32At(b, 3836), 5000u);
    EXPECT_EQ(U32At(b, 3840), 5200u);
    EXPECT_EQ(U32At(b, 3844), 5000u);
    // The second frame counts from the end of the first at 5090, not from the update at 5150: 5090
    // + 90 = 5180.
    EXPECT_EQ(U32At(b, 3848), 5180u);
}

TEST(GraphicImageTest, ObjectRoundTripRestoresTheMotion) {
    GraphicObject o = SampleObject();
    std::vector<std::uint8_t> b(kGraphicObjectImageSize);
    ASSERT_EQ(WriteGraphicObject(o, b.data(), b.size()), 1u);
    b[0] = 0xEF;  // the leading word is not read
    GraphicObject back;
    ASSERT_EQ(ReadGraphicObject(b.data(), b.size(), &back), 1u);
    std::vector<std::uint8_t> again(kGraphicObjectImageSize);
    WriteGraphicObject(back, again.data(), again.size());
    // The writer puts 0 in the leading word, so the changed byte is set back before comparing.
    b[0] = 0;
    EXPECT_EQ(again, b);
    // Both go on moving the same way.
    for (std::uint32_t now = 5200; now < 5800; now += 37) {
        EXPECT_EQ(back.Update(now, 0), o.Update(now, 0));
        EXPECT_EQ(back.m_current.m_position[0], o.m_current.m_position[0]);
        EXPECT_EQ(back.m_currentFrame, o.m_currentFrame);
    }
}

TEST(GraphicImageTest, DamagedObjectImagesAreRefused) {
    std::vector<std::uint8_t> good(kGraphicObjectImageSize);
    ASSERT_EQ(WriteGraphicObject(SampleObject(), good.data(), good.size()), 1u);
    struct Damage {
        const char* name;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
    };
    // The queue takes 19 keys at most, so 20 and -1 both fall outside. The 32 letters fill a whole
    // name field and leave no terminator.
    const Damage cases[] = {
        {"key count 20", 3088, {20, 0, 0, 0}},
        {"key count -1", 3088, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"unterminated name", 3096 + 36 * 5 + 4, std::vector<std::uint8_t>(32, 'x')},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> b = good;
        std::memcpy(&b[d.at], d.bytes.data(), d.bytes.size());
        GraphicObject o;
        o.SetPosition(3.0f, 0.0f, 0.0f);
        EXPECT_EQ(ReadGraphicObject(b.data(), b.size(), &o), 0u);
        // The position set before the call must survive, which shows that a refused image isn't
        // half applied.
        EXPECT_EQ(o.m_current.m_position[0], 3.0f);
    }
    GraphicObject o;
    EXPECT_EQ(ReadGraphicObject(good.data(), good.size() - 1, &o), 0u);
    EXPECT_EQ(WriteGraphicObject(o, good.data(), good.size() - 1), 0u);
}

TEST(GraphicImageTest, StoredFrameIndexesOutsideTheListStayInside) {
    std::vector<std::uint8_t> b(kGraphicObjectImageSize);
    ASSERT_EQ(WriteGraphicObject(SampleObject(), b.data(), b.size()), 1u);
    struct Indexes {
        std::int32_t loopFirst, loopLast, current;
    };
    // The cases cover indexes below and above the list, a loop whose ends are crossed, and the
    // largest int, which would overflow if raised by one before being limited.
    const Indexes cases[] = {{-1, 50, 19}, {30, -7, -5}, {0, 19, 2147483647}};
    for (const Indexes& c : cases) {
        SCOPED_TRACE(c.current);
        auto put = [&](std::size_t at, std::int32_t v) {
            auto u = static_cast<std::uint32_t>(v);
            for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
        };
        put(3820, c.loopFirst);
        put(3824, c.loopLast);
        put(3832, c.current);
        GraphicObject o;
        ASSERT_EQ(ReadGraphicObject(b.data(), b.size(), &o), 1u);
        EXPECT_NE(o.CurrentFrameName(), nullptr);
        // These are 33 updates, more than the 20 frames of the list, so that even the widest loop
        // can come round.
        for (std::uint32_t now = 6000; now < 9000; now += 91) {
            o.Update(now, 0);
            ASSERT_GE(o.m_currentFrame, 0);
            ASSERT_LT(o.m_currentFrame, kCellFrames);
        }
    }
}

}  // namespace
