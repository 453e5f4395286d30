#include "engine/graphics/grp_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/common/grp_fixtures.h"
#include "tests/common/test_support.h"
#include "tools/grp/grp_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::DecodeToTexture;
using testing_support::EncodeOrDie;
using testing_support::ExpectedTexture;
using testing_support::GeneratedPicture;

void Put32(Bytes* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes Block(std::uint32_t decodedSize, const Bytes& data) {
    Bytes b;
    Put32(&b, decodedSize);
    Put32(&b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes Lz(std::uint32_t decodedSize, std::uint8_t escape, const Bytes& codes) {
    Bytes b;
    Put32(&b, decodedSize);
    Put32(&b, static_cast<std::uint32_t>(codes.size() + 12));
    Put32(&b, escape);
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

Bytes Huffman(std::uint32_t decodedSize, const std::uint32_t* frequency, const Bytes& bits) {
    Bytes b;
    Put32(&b, decodedSize);
    Put32(&b, 0);
    for (int v = 0; v < 256; ++v) Put32(&b, frequency[v]);
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

Bytes Decoded(std::int64_t (*codec)(std::span<const std::uint8_t>, std::uint8_t*, std::size_t),
              const Bytes& stream) {
    const std::int64_t size = codec(stream, nullptr, 0);
    if (size < 0) return Bytes{0xEE};  // marks a refused stream
    Bytes out(static_cast<std::size_t>(size), 0);
    const std::int64_t got = codec(stream, out.data(), out.size());
    if (got < 0) return Bytes{0xEE};
    out.resize(static_cast<std::size_t>(got));
    return out;
}

// A picture assembled field by field, for streams the encoder would never make.
struct Assembly {
    std::uint8_t type = 3;
    std::uint16_t width = 8, height = 4, bpp = 24;
    std::uint16_t left = 0, right = 8, top = 0, bottom = 4;
    Bytes planes[4];  // alpha, red, green, blue
    Bytes tail;

    Bytes Build() const {
        Bytes b(32, 0);
        b[1] = type;
        auto put16 = [&](int at, std::uint16_t v) {
            b[at] = static_cast<std::uint8_t>(v);
            b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        };
        put16(2, width), put16(4, height), put16(6, bpp);
        put16(8, left), put16(10, right), put16(12, top), put16(14, bottom);
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t s = static_cast<std::uint32_t>(planes[i].size());
            for (int k = 0; k < 4; ++k) b[16 + 4 * i + k] = static_cast<std::uint8_t>(s >> (8 * k));
        }
        for (const Bytes& p : planes) b.insert(b.end(), p.begin(), p.end());
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    }
};

// ---- codec vectors -------------------------------------------------------------------

TEST(GrpCodecs, RunLengthVectors) {
    struct Case {
        const char* name;
        Bytes data;
        std::uint32_t decodedSize;
        Bytes expected;
    } cases[] = {
        {"repeat", {0x83, 0x41}, 3, {0x41, 0x41, 0x41}},
        {"literal", {0x03, 0x41, 0x42, 0x43}, 3, {0x41, 0x42, 0x43}},
        {"empty repeat consumes its value", {0x80, 0x41, 0x01, 0x42}, 1, {0x42}},
        {"empty literal", {0x00, 0x82, 0x43}, 2, {0x43, 0x43}},
        {"stops at the decoded size", {0x85, 0x41}, 2, {0x41, 0x41}},
        {"data ends inside a literal", {0x05, 0x41, 0x42}, 5, {0x41, 0x42}},
        {"data ends before a value", {0x81, 0x41, 0x85}, 6, {0x41}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decoded(RleDecode, Block(c.decodedSize, c.data)), c.expected) << c.name;

    EXPECT_EQ(RleDecode(Block(77, {}), nullptr, 0), 77);
    EXPECT_EQ(RleDecode(Bytes{}, nullptr, 0), 0);
    Bytes overlong = Block(3, {0x83, 0x41});
    overlong[4] = 3;  // data count past the stream
    EXPECT_EQ(RleDecode(overlong, nullptr, 0), GRP_BAD_STREAM);
    EXPECT_EQ(RleDecode(Bytes{1, 0, 0}, nullptr, 0), GRP_BAD_STREAM);
}

TEST(GrpCodecs, RunLengthToChannelFillsRowsUpwards) {
    // A 4 x 3 texture, plane 3 wide and 2 high starting at the bottom row, column 1.
    std::vector<std::uint32_t> pixels(12, 0x11223344u);
    const Bytes data = {0x83, 0xAA, 0x02, 0x01, 0x02, 0x85, 0x07};  // AA AA AA 01 02 07 (07 07 07 dropped)
    RleDecodeToChannel(pixels.data(), 2 * 4 + 1, data, 2, -(4 + 3), 3, 6);
    const std::vector<std::uint32_t> expected = {
        0x11223344, 0x11223344, 0x11223344, 0x11223344,  //
        0x11223344, 0x11013344, 0x11023344, 0x11073344,  // plane row 1
        0x11223344, 0x11AA3344, 0x11AA3344, 0x11AA3344,  // plane row 0
    };
    EXPECT_EQ(pixels, expected);
}

TEST(GrpCodecs, LzVectors) {
    Bytes seventeen;
    for (std::uint8_t b = 0x20; b < 0x31; ++b) seventeen.push_back(b);
    Bytes farCopy = seventeen;
    farCopy.insert(farCopy.end(), {0x10, 0x12, 0x05});
    Bytes farExpected = seventeen;
    farExpected.insert(farExpected.end(), {0x20, 0x21, 0x22, 0x23, 0x24});

    struct Case {
        const char* name;
        std::uint8_t escape;
        Bytes codes;
        std::uint32_t decodedSize;
        Bytes expected;
    } cases[] = {
        {"doubled escape", 0x10, {0x10, 0x10}, 1, {0x10}},
        {"code above the escape is one less", 0x10, farCopy, 22, farExpected},
        {"overlapping copy", 0x10, {1, 2, 3, 4, 0x10, 4, 8}, 12, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
        // Distance 1: the group of four reads three bytes this copy has not produced yet
        // (the buffer is cleared), the remainder is copied byte by byte.
        {"short distance groups", 0x10, {9, 0x10, 1, 5}, 6, {9, 9, 0, 0, 0, 0}},
        {"distance 2, bytes only", 0x10, {5, 6, 0x10, 2, 3}, 5, {5, 6, 5, 6, 5}},
        {"escape 3: code 5 is distance 4", 0x03, {1, 2, 3, 3, 4, 0x03, 0x05, 4}, 8, {1, 2, 3, 4, 1, 2, 3, 4}},
        {"stops at the decoded size", 0x10, {1, 2, 3, 4, 0x10, 4, 200}, 6, {1, 2, 3, 4, 1, 2}},
        {"escape at the end", 0x10, {1, 0x10}, 2, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decoded(LzDecode, Lz(c.decodedSize, c.escape, c.codes)), c.expected) << c.name;

    EXPECT_EQ(Decoded(LzDecode, Lz(10, 0x10, {1, 2, 0x10, 5, 3})), Bytes{0xEE}) << "copy before the start";
    Bytes wrongSize = Lz(1, 0x10, {1});
    wrongSize[4] = 50;
    EXPECT_EQ(LzDecode(wrongSize, nullptr, 0), GRP_BAD_STREAM);
}

TEST(GrpCodecs, HuffmanEqualFrequencies) {
    // Equal weights: merges pair 0 with 1, 2 with 3 ... so every code is the byte value
    // in 8 bits, most significant first; the stream takes bits least significant first.
    std::uint32_t frequency[256];
    for (auto& f : frequency) f = 1;
    EXPECT_EQ(Decoded(HuffmanDecode, Huffman(5, frequency, {0x00, 0x80, 0xF0, 0xFF, 0x01})),
              (Bytes{0x00, 0x01, 0x0F, 0xFF, 0x80}));
    // Bits run out: only the whole codes are produced.
    EXPECT_EQ(Decoded(HuffmanDecode, Huffman(4, frequency, {0x80, 0x80})), (Bytes{0x01, 0x01}));
    EXPECT_EQ(HuffmanDecode(Bytes(1031, 0), nullptr, 0), GRP_BAD_STREAM);
}

TEST(GrpCodecs, HuffmanSkewedTreeTieRules) {
    // Skewed weights beside zero-weight leaves, which merge first: the encoder builds its
    // tree on its own from the same rules, so its stream must decode back.
    Bytes data;
    for (int i = 0; i < 5; ++i) data.push_back(0);
    data.insert(data.end(), {1, 1, 2, 2});
    EXPECT_EQ(Decoded(HuffmanDecode, grptool::HuffmanEncode(data)), data);
    // A long stream over many values takes the table path and the deep-code path.
    Bytes text;
    std::uint32_t s = 7;
    for (int i = 0; i < 20000; ++i) {
        s = s * 1103515245u + 12345u;
        const std::uint32_t r = (s >> 16) & 0xFFFF;
        text.push_back(static_cast<std::uint8_t>(r < 40000 ? 'e' : r < 60000 ? (r & 15) : (r & 0xFF)));
    }
    EXPECT_EQ(Decoded(HuffmanDecode, grptool::HuffmanEncode(text)), text);
}

TEST(GrpCodecs, HuffmanTiesBetweenLeavesAndMergedNodes) {
    // Small counts make merged nodes weigh the same as leaves again and again; which of
    // two equal nodes merges first decides every code, and the encoder's own scan over
    // all nodes is the rule.
    std::uint32_t s = 3;
    auto next = [&s](std::uint32_t n) {
        s = s * 1103515245u + 12345u;
        return (s >> 16) % n;
    };
    for (int round = 0; round < 200; ++round) {
        Bytes data;
        const std::uint32_t symbols = 2 + next(60);
        for (std::uint32_t k = 0; k < symbols; ++k) {
            const auto value = static_cast<std::uint8_t>(next(256));
            for (std::uint32_t n = 1 + next(4); n > 0; --n) data.push_back(value);
        }
        std::shuffle(data.begin(), data.end(), std::minstd_rand(round));
        EXPECT_EQ(Decoded(HuffmanDecode, grptool::HuffmanEncode(data)), data) << round;
    }
}

TEST(GrpCodecs, HuffmanLongAndShortCodesMixed) {
    // Geometric weights give codes from 1 to far past the decoder's lookup width; long
    // codes between runs of 10- and 11-bit ones catch a bit buffer that loses its place.
    for (double ratio : {0.97, 0.93, 0.85}) {
        std::vector<std::uint32_t> cumulative;
        double w = 1e6, sum = 0;
        for (int v = 0; v < 256; ++v, w *= ratio)
            cumulative.push_back(static_cast<std::uint32_t>(sum += w + 1));
        Bytes data;
        std::uint32_t s = 99;
        for (int i = 0; i < 60000; ++i) {
            s = s * 1103515245u + 12345u;
            const std::uint32_t r =
                static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) * cumulative.back()) >> 32);
            data.push_back(static_cast<std::uint8_t>(
                std::upper_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin()));
        }
        EXPECT_EQ(Decoded(HuffmanDecode, grptool::HuffmanEncode(data)), data) << ratio;
        // The same bytes (so the same tree) ordered rarest first: long codes run straight
        // into ones just inside the lookup width.
        std::sort(data.begin(), data.end(), std::greater<>());
        EXPECT_EQ(Decoded(HuffmanDecode, grptool::HuffmanEncode(data)), data) << ratio << " sorted";
    }
}

TEST(GrpCodecs, EncodersRoundTrip) {
    const grptool::Picture p = GeneratedPicture(61, 23, 5);
    Bytes data;
    for (std::uint32_t v : p.pixels) data.push_back(static_cast<std::uint8_t>(v >> 8));
    Bytes runs(3000, 0x44);
    for (std::uint8_t b : data) runs.push_back(b);
    for (const Bytes& d : {data, runs, Bytes{}, Bytes{7}}) {
        EXPECT_EQ(Decoded(RleDecode, grptool::RleEncodeBlock(d)), d);
        EXPECT_EQ(Decoded(LzDecode, grptool::LzEncode(d)), d);
        EXPECT_EQ(Decoded(HuffmanDecode, grptool::HuffmanEncode(d)), d);
    }
    EXPECT_LT(grptool::LzEncode(runs).size(), runs.size() / 2);
}

// ---- pictures ------------------------------------------------------------------------

TEST(GrpImage, PlaneRowsLandBottomUp) {
    // 32 x 16 picture, rectangle left 10, right 20, top 5, bottom 8: plane rows 0, 1, 2
    // land on picture rows 10, 9, 8. Red holds the plane row number.
    Assembly a;
    a.type = 1;
    a.width = 32, a.height = 16, a.bpp = 24;
    a.left = 10, a.right = 20, a.top = 5, a.bottom = 8;
    a.planes[1] = {0x8A, 0x00, 0x8A, 0x01, 0x8A, 0x02};
    a.planes[2] = {0x9E, 0x55};
    a.planes[3] = {0x9E, 0x66};
    int result = 0;
    const std::vector<std::uint32_t> px = DecodeToTexture(a.Build(), 32, 16, &result);
    ASSERT_EQ(result, 1);
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 8 && y <= 10;
            const std::uint32_t want = inside ? (0xFF000000u | (10 - y) << 16 | 0x5566) : 0xFFFFFFFFu;
            ASSERT_EQ(px[y * 32 + x], want) << x << "," << y;
        }
    }
}

TEST(GrpImage, PlacementAndAlphaForEveryType) {
    const grptool::Picture picture = GeneratedPicture(23, 13, 3);
    const std::uint8_t types[] = {1, 2, 3, 0xA1, 0xA2};
    for (std::uint8_t type : types) {
        for (int alpha : {0, 1}) {
            for (std::uint16_t bpp : {24, 32}) {
                grptool::EncodeOptions o;
                o.type = type;
                o.alpha = alpha;
                o.bitsPerPixel = bpp;
                o.tile = 4;
                o.hasRect = true;
                o.left = 3, o.right = 19, o.top = 2, o.bottom = 10;
                const Bytes bytes = EncodeOrDie(picture, o);
                ASSERT_FALSE(bytes.empty());
                int result = 0;
                // A texture wider and higher than the picture, as the loader's power-of-two one.
                const auto got = DecodeToTexture(bytes, 32, 16, &result);
                EXPECT_EQ(result, 1);
                EXPECT_EQ(got, ExpectedTexture(picture, o, 32, 16))
                    << "type " << int(type) << " alpha " << alpha << " bpp " << bpp;
            }
        }
    }
}

TEST(GrpImage, SparseWithoutOpaquePixelsWritesNothing) {
    grptool::Picture p = GeneratedPicture(9, 5);
    for (auto& v : p.pixels) v &= 0x00FFFFFFu;
    grptool::EncodeOptions o;
    o.type = 3;
    o.alpha = 1;
    const Bytes bytes = EncodeOrDie(p, o);
    GrpHeader h;
    ASSERT_TRUE(GrpImage::ReadHeader(bytes, &h));
    EXPECT_EQ(h.redSize, 8u) << "colour planes hold no bytes";
    int result = 0;
    EXPECT_EQ(DecodeToTexture(bytes, 9, 5, &result), std::vector<std::uint32_t>(45, 0u));
    EXPECT_EQ(result, 1);
}

TEST(GrpImage, TiledEqualsDense) {
    const grptool::Picture picture = GeneratedPicture(10, 10, 9);
    grptool::EncodeOptions dense;
    dense.type = 3;
    dense.alpha = 0;
    const auto want = DecodeToTexture(EncodeOrDie(picture, dense), 16, 16);
    for (std::uint32_t tile : {1u, 3u, 4u, 7u, 10u, 16u}) {
        grptool::EncodeOptions tiled = dense;
        tiled.type = 2;
        tiled.tile = tile;
        int result = 0;
        EXPECT_EQ(DecodeToTexture(EncodeOrDie(picture, tiled), 16, 16, &result), want) << "tile " << tile;
        EXPECT_EQ(result, 1);
    }
}

TEST(GrpImage, TileOrderOfTenByTen) {
    Bytes plane(100);
    for (int i = 0; i < 100; ++i) plane[i] = static_cast<std::uint8_t>(i);
    const Bytes order = grptool::TileOrder(plane, 10, 10, 4);
    ASSERT_EQ(order.size(), 100u);
    auto at = [](int row, int col) { return static_cast<std::uint8_t>(row * 10 + col); };
    EXPECT_EQ(order[0], at(0, 0));
    EXPECT_EQ(order[4], at(1, 0));   // second row of tile (0, 0)
    EXPECT_EQ(order[16], at(0, 4));  // tile (0, 1)
    EXPECT_EQ(order[32], at(0, 8));  // right piece of tile row 0: 4 rows of 2
    EXPECT_EQ(order[34], at(1, 8));
    EXPECT_EQ(order[40], at(4, 0));  // tile (1, 0)
    EXPECT_EQ(order[72], at(4, 8));  // right piece of tile row 1
    EXPECT_EQ(order[80], at(8, 0));  // bottom piece under column 0: 2 rows of 4
    EXPECT_EQ(order[84], at(9, 0));
    EXPECT_EQ(order[88], at(8, 4));
    EXPECT_EQ(order[96], at(8, 8));  // corner: 2 rows of 2
    EXPECT_EQ(order[99], at(9, 9));
}

TEST(GrpImage, UnknownTypesReturnZero) {
    const grptool::Picture picture = GeneratedPicture(8, 4);
    grptool::EncodeOptions o;
    Bytes bytes = EncodeOrDie(picture, o);
    for (std::uint8_t type : {0x00, 0x04, 0xA0, 0xA3, 0xFE, 0xFF}) {
        bytes[1] = type;
        int result = 1;
        EXPECT_EQ(DecodeToTexture(bytes, 8, 4, &result), std::vector<std::uint32_t>(32, 0u));
        EXPECT_EQ(result, 0) << int(type);
    }
}

TEST(GrpImage, MaskVariant) {
    grptool::Picture p;
    p.width = 5;
    p.height = 3;
    for (std::uint32_t i = 0; i < 15; ++i) p.pixels.push_back((i * 17) << 16);
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(grptool::EncodeMask(p, &bytes, &error));
    EXPECT_EQ(bytes[1], 0xFE);
    Bytes levels(15, 0xCC);
    ASSERT_EQ(GrpImage::DecodeMask(bytes, levels.data(), levels.size()), 1);
    for (std::uint32_t i = 0; i < 15; ++i) EXPECT_EQ(levels[i], i * 17) << i;
    // Stored bottom row first: the first stored row is the picture's last row.
    EXPECT_EQ(bytes[32 + 8 + 1], 10 * 17);
}

TEST(GrpImage, DecodeFileAtAnOffset) {
    testing_support::TempDir dir;
    const grptool::Picture picture = GeneratedPicture(12, 7);
    grptool::EncodeOptions o;
    o.type = 0xA2;
    const Bytes grp = EncodeOrDie(picture, o);
    Bytes archive(1000, 0x5A);
    archive.insert(archive.end(), grp.begin(), grp.end());
    archive.insert(archive.end(), 40, 0x5A);
    const std::string path = dir.File("pictures.pac");
    ASSERT_TRUE(plat::WriteFileAtomic(path.c_str(), archive));

    GrpHeader h;
    ASSERT_EQ(GrpImage::ReadHeaderFile(path.c_str(), 1000, &h), 1);
    EXPECT_EQ(h.width, 12);
    std::vector<std::uint32_t> px(16 * 8, GrpImage::ClearValue(h));
    ASSERT_EQ(GrpImage::DecodeFile(path.c_str(), 1000, px.data(), 16, 8), 1);
    EXPECT_EQ(px, ExpectedTexture(picture, o, 16, 8));

    // The file ends inside the picture.
    const std::string cut = dir.File("cut.grp");
    ASSERT_TRUE(plat::WriteFileAtomic(cut.c_str(), std::span(grp).first(grp.size() - 1)));
    EXPECT_EQ(GrpImage::DecodeFile(cut.c_str(), 0, px.data(), 16, 8), 0);
    EXPECT_EQ(GrpImage::DecodeFile(dir.File("missing.grp").c_str(), 0, px.data(), 16, 8), 0);
}

}  // namespace
