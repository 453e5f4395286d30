/*
 * Packs 32-bit pictures into GRP files and unpacks them through GrpImage. EncodeGrp cuts the
 * content rectangle into four byte planes, may reorder them into tiles or drop hidden pixels,
 * compresses each one and joins the streams behind a fixed header. The RLE, LZ and Huffman coders
 * are independent steps that are chained by picture type. Each must follow the decoder's
 * conventions exactly, including tie-breaking in the Huffman tree and the LZ escape rule, because
 * the files carry no code table.
 */
#include "tools/grp/grp_encoder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/graphics/grp_image.h"

namespace grptool {
namespace {

// Overwrites two bytes in place, low byte first, so the vector must already reach past at + 1.
void Put16(std::vector<std::uint8_t>* out, std::size_t at, std::uint32_t v) {
    (*out)[at] = static_cast<std::uint8_t>(v);
    (*out)[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>* out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Append32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Each chunk starts with a count from 1 to 127, which keeps the high bit clear and so apart from a
// run marker. 300 bytes become chunks of 127, 127 and 46, and a zero count writes nothing.
void AppendLiterals(std::vector<std::uint8_t>* out, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        const std::size_t n = std::min<std::size_t>(count, 127);
        out->push_back(static_cast<std::uint8_t>(n));
        out->insert(out->end(), data, data + n);
        data += n;
        count -= n;
    }
}

// The decoder's tree: 255 merges of the two lightest parentless nodes, scanned in index
// order with strict comparisons, so ties keep the lower index.
struct CodeBook {
    // Stays empty for a byte value that never occurs.
    std::vector<std::uint8_t> bits[256];  // root to leaf

    explicit CodeBook(const std::uint32_t* frequency) {
        // 256 leaves plus 255 merged nodes. Leaves of zero weight are merged too, so any value
        // that occurs gets at least one bit, even if it is the only one in the data.
        constexpr int nodes = 511;
        std::uint64_t weight[nodes];
        int parent[nodes];
        int side[nodes];
        for (int i = 0; i < nodes; ++i) parent[i] = -1, side[i] = 0;
        for (int v = 0; v < 256; ++v) weight[v] = frequency[v];
        for (int node = 256; node < nodes; ++node) {
            int min1 = -1, min2 = -1;
            for (int i = 0; i < node; ++i) {
                if (parent[i] >= 0) continue;
                if (min1 < 0 || weight[i] < weight[min1]) {
                    // The old lightest node is still the second lightest, so it moves down instead
                    // of being lost.
                    min2 = min1;
                    min1 = i;
                } else if (min2 < 0 || weight[i] < weight[min2]) {
                    min2 = i;
                }
            }
            weight[node] = weight[min1] + weight[min2];
            parent[min1] = node;
            // The lighter child is always bit 0. With A twice and B once, the empty leaves
            // collapse first, then join B, then A, giving A the code 1 and B the code 01.
            side[min1] = 0;
            parent[min2] = node;
            side[min2] = 1;
        }
        for (int v = 0; v < 256; ++v) {
            if (frequency[v] == 0) continue;
            // Climbs from the leaf to the root, the one node left without a parent, so the bits
            // come out backwards and need the reverse below.
            for (int n = v; parent[n] >= 0; n = parent[n]) bits[v].push_back(static_cast<std::uint8_t>(side[n]));
            std::reverse(bits[v].begin(), bits[v].end());
        }
    }
};

// Pulls one channel out of the content rectangle, which must already lie inside the picture. Rows
// are taken from the highest y downwards: with height 10 and top 2, the first row read is y = 7.
std::vector<std::uint8_t> ContentPlane(const Picture& picture, const GrpHeader& h, int shift) {
    const std::uint32_t cw = h.right - h.left, ch = h.bottom - h.top;
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(cw) * ch);
    std::size_t i = 0;
    for (std::uint32_t j = 0; j < ch; ++j) {
        const std::uint32_t y = h.height - 1u - (h.top + j);
        for (std::uint32_t x = 0; x < cw; ++x) plane[i++] = static_cast<std::uint8_t>(picture.At(h.left + x, y) >> shift);
    }
    return plane;
}

}  // namespace

// Turns runs of 3 to 127 equal bytes into a marker and a value, and leaves the rest as literals.
// The bytes 5 5 5 5 7 become 84 05 01 07 in hex. Empty input gives empty output.
std::vector<std::uint8_t> RleEncode(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    std::size_t literalStart = 0, i = 0;
    while (i < data.size()) {
        std::size_t run = 1;
        while (i + run < data.size() && run < 127 && data[i + run] == data[i]) ++run;
        // A run costs two bytes and may split a literal chunk, so a pair is not worth coding and
        // stays among the literals.
        if (run >= 3) {
            // Pending literals must go out before the run to keep the byte order.
            AppendLiterals(&out, data.data() + literalStart, i - literalStart);
            out.push_back(static_cast<std::uint8_t>(0x80 | run));
            out.push_back(data[i]);
            i += run;
            literalStart = i;
        } else {
            ++i;
        }
    }
    AppendLiterals(&out, data.data() + literalStart, data.size() - literalStart);
    return out;
}

// Prefixes the RLE body with the raw size and the body size. The second excludes these 8 bytes,
// and the result is never empty, even for empty input.
std::vector<std::uint8_t> RleEncodeBlock(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> body = RleEncode(data);
    std::vector<std::uint8_t> out;
    out.reserve(body.size() + 8);
    Append32(&out, static_cast<std::uint32_t>(data.size()));
    Append32(&out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Makes two passes, one to count bytes and one to write codes. The 256 counts are stored from byte
// 8 so that the same tree can be rebuilt from them.
std::vector<std::uint8_t> HuffmanEncode(std::span<const std::uint8_t> data) {
    std::uint32_t frequency[256] = {};
    for (std::uint8_t b : data) ++frequency[b];
    CodeBook book(frequency);
    std::vector<std::uint8_t> out(GRP_HUFFMAN_BITS_OFFSET, 0);
    Put32(&out, 0, static_cast<std::uint32_t>(data.size()));
    for (int v = 0; v < 256; ++v) Put32(&out, 8 + 4 * v, frequency[v]);
    std::uint32_t accumulator = 0;
    int count = 0;
    for (std::uint8_t b : data) {
        for (std::uint8_t bit : book.bits[b]) {
            // Bits fill each byte from the lowest upwards. For A A B with the codes 1, 1 and 01,
            // the bits 1 1 0 1 give 0x0B.
            accumulator |= static_cast<std::uint32_t>(bit) << count;
            if (++count == 8) {
                out.push_back(static_cast<std::uint8_t>(accumulator));
                accumulator = 0;
                count = 0;
            }
        }
    }
    if (count) out.push_back(static_cast<std::uint8_t>(accumulator));
    // The total includes the header and is known only once the last partial byte is out.
    Put32(&out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

// Greedy LZ77 with one escape byte. A match is written as escape, distance code and length;
// everything else is copied as it is.
std::vector<std::uint8_t> LzEncode(std::span<const std::uint8_t> data) {
    std::size_t counts[256] = {};
    for (std::uint8_t b : data) ++counts[b];
    // The rarest byte value serves as the escape, since each literal use of it costs an extra
    // byte. Ties go to the lowest value.
    const int escape = static_cast<int>(std::min_element(counts, counts + 256) - counts);

    // A match takes three bytes, so four is the shortest that saves anything. Distances stop at
    // 254 because the code may be one higher and must still fit in a byte.
    constexpr std::size_t minLength = 4, maxLength = 255, minDistance = 4, maxDistance = 254;
    constexpr int hashBits = 16, maxChain = 48;
    // head holds the newest position for each hash and previous links it to older ones, with -1
    // ending a chain.
    std::vector<std::int32_t> head(1u << hashBits, -1);
    std::vector<std::int32_t> previous(data.size(), -1);
    // Reads four bytes, so i + 4 must not pass the end. Collisions do no harm because candidates
    // are compared byte by byte.
    auto hashAt = [&](std::size_t i) {
        std::uint32_t v;
        std::memcpy(&v, data.data() + i, 4);
        return (v * 2654435761u) >> (32 - hashBits);
    };
    auto insert = [&](std::size_t i) {
        if (i + 4 > data.size()) return;
        const std::uint32_t h = hashAt(i);
        previous[i] = head[h];
        head[h] = static_cast<std::int32_t>(i);
    };

    std::vector<std::uint8_t> out(GRP_LZ_HEADER_SIZE, 0);
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t bestLength = 0, bestDistance = 0;
        if (i + minLength <= data.size()) {
            const std::size_t limit = std::min(maxLength, data.size() - i);
            std::int32_t candidate = head[hashAt(i)];
            for (int depth = 0; candidate >= 0 && depth < maxChain; ++depth) {
                const std::size_t d = i - static_cast<std::size_t>(candidate);
                // Chains run from newer to older positions, so all later candidates would be
                // farther still.
                if (d > maxDistance) break;
                if (d >= minDistance) {
                    std::size_t length = 0;
                    // The source may run on past i, so a match can be longer than its distance and
                    // repeat its own output.
                    while (length < limit && data[static_cast<std::size_t>(candidate) + length] == data[i + length])
                        ++length;
                    // The strict comparison keeps the nearest of equally long matches.
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = d;
                        if (length == limit) break;
                    }
                }
                candidate = previous[static_cast<std::size_t>(candidate)];
            }
        }
        if (bestLength >= minLength) {
            out.push_back(static_cast<std::uint8_t>(escape));
            // The decoder takes one off codes above the escape, so the escape never
            // appears as a distance.
            const std::size_t code = bestDistance < static_cast<std::size_t>(escape) ? bestDistance : bestDistance + 1;
            // With escape 10, distance 9 is stored as 9, distance 10 as 11 and distance 254 as
            // 255.
            out.push_back(static_cast<std::uint8_t>(code));
            out.push_back(static_cast<std::uint8_t>(bestLength));
            // Positions inside the match are indexed too, so later matches can start there.
            for (std::size_t k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            out.push_back(data[i]);
            // A literal escape is doubled. As no distance code equals the escape, the byte after
            // it tells the two cases apart.
            if (data[i] == escape) out.push_back(data[i]);
            insert(i);
            ++i;
        }
    }
    Put32(&out, 0, static_cast<std::uint32_t>(data.size()));
    Put32(&out, 4, static_cast<std::uint32_t>(out.size()));
    Put32(&out, 8, static_cast<std::uint32_t>(escape));
    return out;
}

// Lists the plane tile by tile, left to right and top to bottom, with narrower tiles at the right
// and shorter ones at the bottom. A 5 by 3 plane with tile 2 gives indices 0 1 5 6, 2 3 7 8, 4 9,
// 10 11, 12 13, 14. The tile edge must not be zero.
std::vector<std::uint8_t> TileOrder(std::span<const std::uint8_t> plane, std::uint32_t width, std::uint32_t height,
                                    std::uint32_t tile) {
    std::vector<std::uint8_t> out;
    out.reserve(plane.size());
    const std::uint32_t fullCols = width / tile, fullRows = height / tile;
    const std::uint32_t rightWidth = width % tile, bottomHeight = height % tile;
    auto block = [&](std::uint32_t rows, std::uint32_t cols, std::uint32_t row0, std::uint32_t col0) {
        for (std::uint32_t k = 0; k < rows; ++k) {
            const std::uint8_t* src = plane.data() + static_cast<std::size_t>(row0 + k) * width + col0;
            out.insert(out.end(), src, src + cols);
        }
    };
    for (std::uint32_t tr = 0; tr < fullRows; ++tr) {
        for (std::uint32_t tc = 0; tc < fullCols; ++tc) block(tile, tile, tr * tile, tc * tile);
        if (rightWidth) block(tile, rightWidth, tr * tile, fullCols * tile);
    }
    if (bottomHeight) {
        for (std::uint32_t tc = 0; tc < fullCols; ++tc) block(bottomHeight, tile, fullRows * tile, tc * tile);
        if (rightWidth) block(bottomHeight, rightWidth, fullRows * tile, fullCols * tile);
    }
    return out;
}

// All checks on options and size come before any plane is cut. On failure out is left empty and
// error is set.
bool EncodeGrp(const Picture& picture, const EncodeOptions& options, std::vector<std::uint8_t>* out,
               std::string* error) {
    out->clear();
    const std::uint8_t type = options.type;
    if (type != GRP_TYPE_RLE_CHANNEL && type != GRP_TYPE_RLE_TILED && type != GRP_TYPE_RLE &&
        type != GRP_TYPE_HUFFMAN_RLE_CHANNEL && type != GRP_TYPE_HUFFMAN_LZ) {
        if (type == GRP_TYPE_MASK) return EncodeMask(picture, out, error);
        *error = "unknown picture type";
        return false;
    }
    // Sizes are stored in 16 bits, and the pixel count must match them because the planes are read
    // by coordinate.
    if (picture.width > 0xFFFF || picture.height > 0xFFFF ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
        *error = "picture too large";
        return false;
    }
    GrpHeader h;
    h.type = type;
    h.width = static_cast<std::uint16_t>(picture.width);
    h.height = static_cast<std::uint16_t>(picture.height);
    h.bitsPerPixel = options.bitsPerPixel;
    if (options.hasRect) {
        h.left = options.left;
        h.right = options.right;
        h.top = options.top;
        h.bottom = options.bottom;
    } else {
        h.right = h.width;
        h.bottom = h.height;
    }
    // Ordered edges keep the unsigned width and height from wrapping. An empty rectangle passes.
    if (h.right < h.left || h.right > h.width || h.bottom < h.top || h.bottom > h.height) {
        *error = "content rectangle outside the picture";
        return false;
    }
    if (type == GRP_TYPE_RLE_TILED && options.tile == 0) {
        *error = "tile edge must be at least 1";
        return false;
    }
    // A negative setting means automatic: alpha is stored only for 32 bits per pixel.
    const bool alpha = options.alpha < 0 ? options.bitsPerPixel == 32 : options.alpha != 0;
    const std::uint32_t cw = h.right - h.left, ch = h.bottom - h.top;

    // File order: alpha, red, green, blue.
    std::vector<std::uint8_t> planes[4] = {ContentPlane(picture, h, 24), ContentPlane(picture, h, 16),
                                           ContentPlane(picture, h, 8), ContentPlane(picture, h, 0)};
    // Colour bytes of fully transparent pixels are left out, so the colour planes can be placed
    // only with the help of alpha. Alpha 255 0 128 with red 10 20 30 keeps red 10 30.
    if (type == GRP_TYPE_RLE && alpha) {
        for (int c = 1; c < 4; ++c) {
            std::vector<std::uint8_t> kept;
            for (std::size_t i = 0; i < planes[0].size(); ++i)
                if (planes[0][i] != 0) kept.push_back(planes[c][i]);
            planes[c].swap(kept);
        }
    }
    std::vector<std::uint8_t> streams[4];
    // Without alpha, stream 0 stays empty and its size is written as zero.
    for (int c = alpha ? 0 : 1; c < 4; ++c) {
        switch (type) {
        case GRP_TYPE_RLE_CHANNEL: streams[c] = RleEncode(planes[c]); break;
        case GRP_TYPE_HUFFMAN_RLE_CHANNEL: streams[c] = HuffmanEncode(RleEncode(planes[c])); break;
        case GRP_TYPE_RLE_TILED: streams[c] = RleEncodeBlock(TileOrder(planes[c], cw, ch, options.tile)); break;
        case GRP_TYPE_RLE: streams[c] = RleEncodeBlock(planes[c]); break;
        // The type check at the top leaves only GRP_TYPE_HUFFMAN_LZ for this case.
        default: streams[c] = HuffmanEncode(LzEncode(planes[c])); break;
        }
    }
    // A zero size already stands for no alpha, so an empty alpha stream could not be told from a
    // missing one. Only GRP_TYPE_RLE_CHANNEL can get here, as the other coders always write a
    // header.
    if (alpha && streams[0].empty()) {
        *error = "an empty alpha plane cannot be stored";
        return false;
    }

    out->assign(GRP_HEADER_SIZE, 0);
    (*out)[1] = type;
    Put16(out, 2, h.width);
    Put16(out, 4, h.height);
    Put16(out, 6, h.bitsPerPixel);
    Put16(out, 8, h.left);
    Put16(out, 10, h.right);
    Put16(out, 12, h.top);
    Put16(out, 14, h.bottom);
    // The sizes sit together in the header while the streams follow it in the same order, so each
    // start is found by adding up the sizes before it.
    for (int c = 0; c < 4; ++c) {
        Put32(out, 16 + 4 * c, static_cast<std::uint32_t>(streams[c].size()));
        out->insert(out->end(), streams[c].begin(), streams[c].end());
    }
    if (type == GRP_TYPE_RLE_TILED) {
        const std::uint32_t t = options.tile;
        // The tile layout trails the streams. For a 100 by 64 rectangle with tile 16 it is 16, 0,
        // 1, 4, 0, 0, 0: a right strip 4 wide and no bottom strip.
        const std::uint32_t block[7] = {t, 0, cw % t != 0, cw % t, 0, ch % t != 0, ch % t};
        for (std::uint32_t v : block) Append32(out, v);
    }
    return true;
}

// Stores the whole picture as one 8-bit plane taken from the red channel; the other channels are
// dropped.
bool EncodeMask(const Picture& picture, std::vector<std::uint8_t>* out, std::string* error) {
    out->clear();
    if (picture.width > 0xFFFF || picture.height > 0xFFFF ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
        *error = "picture too large";
        return false;
    }
    GrpHeader h;
    h.width = static_cast<std::uint16_t>(picture.width);
    h.height = static_cast<std::uint16_t>(picture.height);
    h.right = h.width;
    h.bottom = h.height;
    const std::vector<std::uint8_t> stream = RleEncodeBlock(ContentPlane(picture, h, 16));
    out->assign(GRP_HEADER_SIZE, 0);
    (*out)[1] = GRP_TYPE_MASK;
    Put16(out, 2, h.width);
    Put16(out, 4, h.height);
    Put16(out, 6, 8);
    Put16(out, 10, h.width);
    Put16(out, 14, h.height);
    // The single stream uses the second size slot, where red goes in other types, and the
    // remaining three stay zero.
    Put32(out, 20, static_cast<std::uint32_t>(stream.size()));
    out->insert(out->end(), stream.begin(), stream.end());
    return true;
}

// A texture size of zero means the picture's own size. Masks ignore the texture size altogether.
bool DecodeGrp(std::span<const std::uint8_t> bytes, std::uint32_t textureWidth, std::uint32_t textureHeight,
               Picture* out, std::string* error) {
    GrpHeader h;
    if (!GrpImage::ReadHeader(bytes, &h)) {
        *error = "shorter than a GRP header";
        return false;
    }
    if (h.type == GRP_TYPE_MASK) {
        std::vector<std::uint8_t> levels(static_cast<std::size_t>(h.width) * h.height);
        if (!GrpImage::DecodeMask(bytes, levels.data(), levels.size())) {
            *error = "bad mask";
            return false;
        }
        out->width = h.width;
        out->height = h.height;
        out->pixels.resize(levels.size());
        // Spreads the level over the three colour bytes with full alpha, so 0x80 becomes
        // 0xFF808080.
        for (std::size_t i = 0; i < levels.size(); ++i) out->pixels[i] = 0xFF000000u | levels[i] * 0x010101u;
        return true;
    }
    if (textureWidth == 0) textureWidth = h.width;
    if (textureHeight == 0) textureHeight = h.height;
    if (textureWidth < h.width || textureHeight < h.height) {
        *error = "texture smaller than the picture";
        return false;
    }
    out->width = textureWidth;
    out->height = textureHeight;
    // The fill comes before decoding so that texture pixels the picture does not cover have a
    // defined value.
    out->pixels.assign(static_cast<std::size_t>(textureWidth) * textureHeight, GrpImage::ClearValue(h));
    // A failure here leaves out resized and filled, while the earlier ones leave it untouched.
    if (!GrpImage::Decode(bytes, out->pixels.data(), textureWidth, textureHeight)) {
        *error = "not a picture this decoder accepts";
        return false;
    }
    return true;
}

// The tool takes native paths from its command line, so it reads and writes them as given.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error, such as a full disk, still shows in the
    // result.
    out.close();
    return !out.fail();
}

}  // namespace grptool
