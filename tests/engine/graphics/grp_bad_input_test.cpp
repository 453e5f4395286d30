// Malformed pictures: each must return 0 and leave the texture as cleared, reading and
// writing nothing out of bounds (scripts/test also runs these under ASan + UBSan).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/grp_image.h"
#include "tests/common/grp_fixtures.h"
#include "tools/grp/grp_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::EncodeOrDie;
using testing_support::GeneratedPicture;

// Stores the low byte first, the byte order of the picture's 16-bit header fields. Neither at nor
// at + 1 is checked, so both must lie inside the vector.
void Set16(Bytes* b, std::size_t at, std::uint16_t v) {
    (*b)[at] = static_cast<std::uint8_t>(v);
    (*b)[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Set32(Bytes* b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The top byte is widened to unsigned before its shift: as a promoted int, a value of 0x80 or more
// shifted by 24 would not fit. The other three shifts stay within an int.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Splits a picture into its plane streams and what follows them.
struct Parts {
    // The planes sit in file order: alpha, red, green, blue. The tail is whatever follows them,
    // which for type 2 is the 28-byte tile block.
    Bytes header, planes[4], tail;

    // Takes the four plane sizes at offsets 16, 20, 24 and 28 at their word, so it may only be
    // given a well-formed picture. A size past the end would form iterators outside the file.
    explicit Parts(const Bytes& file) {
        header.assign(file.begin(), file.begin() + 32);
        std::size_t pos = 32;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t size = Get32(file, 16 + 4 * i);
            planes[i].assign(file.begin() + pos, file.begin() + pos + size);
            pos += size;
        }
        tail.assign(file.begin() + pos, file.end());
    }
    Bytes Build() const {
        Bytes b = header;
        for (int i = 0; i < 4; ++i) {
            // Sizes are rewritten from the current planes, so a replaced stream of another length
            // does not shift the planes behind it. The decoder then meets the fault inside the
            // stream and not as a size mismatch.
            Set32(&b, 16 + 4 * i, static_cast<std::uint32_t>(planes[i].size()));
            b.insert(b.end(), planes[i].begin(), planes[i].end());
        }
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    }
};

// A well-formed 12 x 8 picture, 96 pixels, to be damaged by the cases. Tile edge 4 divides it into
// 3 x 2 whole tiles, leaving no right or bottom remainder.
Bytes Base(std::uint8_t type, bool alpha) {
    grptool::EncodeOptions o;
    o.type = type;
    o.alpha = alpha;
    o.bitsPerPixel = 32;
    o.tile = 4;
    return EncodeOrDie(GeneratedPicture(12, 8, 11), o);
}

// Swaps one whole stream and keeps the header consistent with it, whereas Mutated changes bytes
// and leaves every size field as it was.
Bytes WithPlane(const Bytes& file, int plane, const Bytes& stream) {
    Parts p(file);
    p.planes[plane] = stream;
    return p.Build();
}

// Hand-made LZ stream for codes the encoder would not emit. The second field counts the 12 header
// bytes too. With escape 0x10, codes 1, 2, 0x10, 5, 3 put out two bytes and then ask for three
// from distance 5, which is before the start.
Bytes LzStream(std::uint32_t decodedSize, std::uint8_t escape, const Bytes& codes) {
    Bytes b(12, 0);
    Set32(&b, 0, decodedSize);
    Set32(&b, 4, static_cast<std::uint32_t>(codes.size() + 12));
    Set32(&b, 8, escape);
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

// Works on a copy, so one base picture can serve many cases.
Bytes Mutated(const Bytes& file, const std::function<void(Bytes*)>& change) {
    Bytes b = file;
    change(&b);
    return b;
}

TEST(GrpBadInput, EveryFaultReturnsZeroAndWritesNothing) {
    // The bases reach different decoding paths: type 1 is plain run-length, 2 is tiled, 3 is
    // sparse with alpha and dense without. 0xA1 holds Huffman-coded channels, and 0xA2 holds LZ
    // streams inside Huffman ones.
    const Bytes t1 = Base(1, true), t2 = Base(2, false), t3a = Base(3, true), t3 = Base(3, false);
    const Bytes a1 = Base(0xA1, true), a2 = Base(0xA2, false);
    const Bytes plane95(95, 0x33);  // one byte short of the 12 x 8 rectangle
    // Two bytes go from the end of the bits while the declared decoded size stays. Build stores
    // the shortened plane size, so only running out of bits can reveal the fault.
    Bytes cutBits = Parts(a1).planes[1];
    cutBits.resize(cutBits.size() - 2);
    Bytes cutBitsLz = Parts(a2).planes[1];
    cutBitsLz.resize(cutBitsLz.size() - 2);

    struct Case {
        std::string name;
        Bytes file;
        // The default texture is four columns wider than the picture and exactly as high, so a
        // write to the right of the rectangle would show up in the spare columns.
        std::uint32_t textureWidth = 16, textureHeight = 8;
    };
    // Offsets 8, 10, 12 and 14 are left, right, top and bottom; plane sizes start at 16. In the
    // wrap-around case, 32 + alpha size + 0xFFFFFFF0 is just alpha size + 16 in 32 bits, which
    // would seem to fit. Counted from the end, the tile edge is at 28, the right remainder's flag
    // and width at 20 and 16, the bottom one's flag and height at 8 and 4.
    std::vector<Case> cases = {
        {"header shorter than 32 bytes", Bytes(t3.begin(), t3.begin() + 31)},
        {"right before left", Mutated(t3, [](Bytes* b) { Set16(b, 8, 5), Set16(b, 10, 4); })},
        {"right past the width", Mutated(t3, [](Bytes* b) { Set16(b, 10, 13); })},
        {"bottom before top", Mutated(t3, [](Bytes* b) { Set16(b, 12, 3), Set16(b, 14, 2); })},
        {"bottom past the height", Mutated(t1, [](Bytes* b) { Set16(b, 14, 9); })},
        {"picture wider than the texture", t3, 8, 8},
        {"picture higher than the texture", t1, 16, 4},
        {"stream sizes past the file", Mutated(t3a, [](Bytes* b) { Set32(b, 16, 0xFFFFFFFFu); })},
        {"stream sizes wrap around", Mutated(t3a, [](Bytes* b) { Set32(b, 20, 0xFFFFFFF0u); })},
        {"dense plane shorter than the rectangle", WithPlane(t3, 1, grptool::RleEncodeBlock(plane95))},
        {"tiled plane shorter than its tiles", WithPlane(t2, 2, grptool::RleEncodeBlock(plane95))},
        {"sparse colour plane shorter than the opaque pixels",
         WithPlane(t3a, 3, grptool::RleEncodeBlock(Bytes{1}))},
        {"huge decoded size over short data",
         WithPlane(t3, 1,
                   Mutated(grptool::RleEncodeBlock(Bytes{1}), [](Bytes* b) { Set32(b, 0, 0xFFFFFFFFu); }))},
        {"run-length data count past its stream",
         WithPlane(t3, 1, Mutated(grptool::RleEncodeBlock(Bytes(96, 2)), [](Bytes* b) { Set32(b, 4, 3); }))},
        {"run-length stream shorter than its header", WithPlane(t3, 2, Bytes{96, 0, 0})},
        {"empty dense plane", WithPlane(t3, 3, Bytes{})},
        {"LZ plane shorter than the rectangle",
         WithPlane(a2, 1, grptool::HuffmanEncode(grptool::LzEncode(plane95)))},
        {"LZ copy before the start of the output",
         WithPlane(a2, 1, grptool::HuffmanEncode(LzStream(96, 0x10, {1, 2, 0x10, 5, 3})))},
        {"LZ stream size past its stream",
         WithPlane(a2, 2,
                   grptool::HuffmanEncode(
                       Mutated(grptool::LzEncode(Bytes(96, 4)), [](Bytes* b) { Set32(b, 4, 900); })))},
        {"LZ stream shorter than its header", WithPlane(a2, 3, grptool::HuffmanEncode(Bytes{96, 0, 0, 0}))},
        {"Huffman bits end early (channel)", WithPlane(a1, 1, cutBits)},
        {"Huffman bits end early (LZ)", WithPlane(a2, 1, cutBitsLz)},
        {"Huffman stream shorter than its table", WithPlane(a1, 2, Bytes(1000, 0))},
        {"Huffman declares more than its bits can hold",
         WithPlane(a2, 3, Mutated(Parts(a2).planes[3], [](Bytes* b) { Set32(b, 0, 0xFFFFFFFFu); }))},
        {"tile edge 0", Mutated(t2, [](Bytes* b) { Set32(b, b->size() - 28, 0); })},
        {"right remainder wider than what is left",
         Mutated(t2, [](Bytes* b) { Set32(b, b->size() - 20, 1), Set32(b, b->size() - 16, 5); })},
        {"bottom remainder higher than what is left",
         Mutated(t2, [](Bytes* b) { Set32(b, b->size() - 8, 1), Set32(b, b->size() - 4, 9); })},
        {"tile block missing", Bytes(t2.begin(), t2.end() - 28)},
    };
    // The type is printed in decimal, so 0xA1 appears as 161, and both type 3 pictures share one
    // name.
    for (const Bytes* file : {&t1, &t2, &t3a, &t3, &a1, &a2})
        cases.push_back(
            {"truncated type " + std::to_string((*file)[1]), Bytes(file->begin(), file->end() - 1)});

    for (const Case& c : cases) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.textureWidth) * c.textureHeight, 0u);
        EXPECT_EQ(GrpImage::Decode(c.file, pixels.data(), c.textureWidth, c.textureHeight), 0) << c.name;
        // Compares the whole texture, so a decoder that composes before all planes are accepted
        // fails here. Without alpha even black pixels would show, as 0xFF000000.
        EXPECT_EQ(pixels, std::vector<std::uint32_t>(pixels.size(), 0u)) << c.name;
    }
}

TEST(GrpBadInput, CanHoldTellsBeforeDecodingWhetherTheDataFitsTheHeader) {
    const Bytes files[] = {Base(1, true),  Base(2, false),   Base(3, true),
                           Base(3, false), Base(0xA1, true), Base(0xA2, false)};
    for (const Bytes& file : files) {
        const int type = file[1];
        EXPECT_TRUE(GrpImage::CanHold(file)) << type;
        // The same planes under a header that claims 4096 x 4096 content pixels.
        const Bytes claim = Mutated(file, [](Bytes* b) {
            // Width, height, right and bottom grow together, which keeps the rectangle valid. The
            // refusal must therefore come from planes that hold far fewer than 4096 x 4096 values.
            for (std::size_t at : {2, 4, 10, 14}) Set16(b, at, 4096);
        });
        EXPECT_FALSE(GrpImage::CanHold(claim)) << type;
        EXPECT_FALSE(GrpImage::CanHold(Bytes(file.begin(), file.end() - 1))) << type;
        // Right 13 exceeds the width of 12, so the header itself is refused.
        EXPECT_FALSE(GrpImage::CanHold(Mutated(file, [](Bytes* b) { Set16(b, 10, 13); }))) << type;
        EXPECT_FALSE(GrpImage::CanHold(Mutated(file, [](Bytes* b) { (*b)[1] = 4; }))) << type;
    }
    // Type 3 with alpha keeps colour only where alpha is not 0: a clear picture needs none.
    Parts clear(Base(3, true));
    clear.planes[0] = grptool::RleEncodeBlock(Bytes(96, 0));
    // An encoded block of no bytes still has its 8-byte header, unlike the plane of zero length
    // that Decode refuses.
    for (int i = 1; i < 4; ++i) clear.planes[i] = grptool::RleEncodeBlock(Bytes{});
    EXPECT_TRUE(GrpImage::CanHold(clear.Build()));
    // Tiles larger than the rectangle without remainders place nothing, so need nothing.
    Parts tiles(Base(2, false));
    for (int i = 1; i < 4; ++i) tiles.planes[i] = grptool::RleEncodeBlock(Bytes{});
    // Edge 64 exceeds both 12 and 8. Clearing the flags at tail offsets 8 and 20 rules out
    // remainders, which would need plane data.
    Set32(&tiles.tail, 0, 64);
    Set32(&tiles.tail, 8, 0);
    Set32(&tiles.tail, 20, 0);
    EXPECT_TRUE(GrpImage::CanHold(tiles.Build()));
    // Edge 0 is refused although the planes are just as empty: it is an invalid edge, not one that
    // places nothing.
    Set32(&tiles.tail, 0, 0);
    EXPECT_FALSE(GrpImage::CanHold(tiles.Build()));
}

TEST(GrpBadInput, HugeTileEdgeLeavesThePlaneEmpty) {
    // No tile fits and no remainder is present: nothing of the planes is placed, but the
    // rectangle is still composed, and only inside the texture.
    Bytes file = Mutated(Base(2, false), [](Bytes* b) {
        // The largest edge also tests the arithmetic: squared in 32 bits it wraps to 1, which
        // would look like a tiny tile.
        Set32(b, b->size() - 28, 0xFFFFFFFFu);
        Set32(b, b->size() - 20, 0);
        Set32(b, b->size() - 8, 0);
    });
    std::vector<std::uint32_t> pixels(16 * 8, 0u);
    EXPECT_EQ(GrpImage::Decode(file, pixels.data(), 16, 8), 1);
    // Columns 0 to 11 become opaque black, since the picture has no alpha and its colours are
    // empty. Columns 12 to 15 keep the cleared 0.
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) EXPECT_EQ(pixels[y * 16 + x], x < 12 ? 0xFF000000u : 0u);
}

TEST(GrpBadInput, MaskFaults) {
    grptool::Picture p = GeneratedPicture(6, 4);
    Bytes mask;
    std::string error;
    ASSERT_TRUE(grptool::EncodeMask(p, &mask, &error));
    Bytes levels(24);
    // The undamaged 6 x 4 mask must decode into exactly 24 bytes first, so that each later failure
    // is due to its own change.
    ASSERT_EQ(GrpImage::DecodeMask(mask, levels.data(), levels.size()), 1);

    // Capacity is part of the case: raising the height to 5 needs 30 levels, so that case gets a
    // buffer of 30 and only the 24-level plane is too short.
    struct Case {
        const char* name;
        Bytes file;
        std::size_t capacity;
    } cases[] = {
        {"another type", Mutated(mask, [](Bytes* b) { (*b)[1] = 0x01; }), 24},
        {"buffer smaller than the picture", mask, 23},
        {"truncated", Bytes(mask.begin(), mask.end() - 1), 24},
        {"plane shorter than the picture", Mutated(mask, [](Bytes* b) { Set16(b, 4, 5); }), 30},
        {"plane size past the file", Mutated(mask, [](Bytes* b) { Set32(b, 20, 0xFFFFFFFFu); }), 24},
        {"header only", Bytes(mask.begin(), mask.begin() + 32), 24},
    };
    for (const Case& c : cases) {
        // The buffer has exactly the stated capacity, so a sanitizer can catch a write past it.
        // Only the return value is compared; the contents after a failure are left open.
        Bytes out(c.capacity, 0xCC);
        EXPECT_EQ(GrpImage::DecodeMask(c.file, out.data(), out.size()), 0) << c.name;
    }
}

}  // namespace
