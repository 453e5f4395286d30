/*
 * Turns run-length, Huffman and LZ packed planes into 32-bit pixels, and packed masks into one
 * byte per pixel. Decode checks the header, cuts the data into four plane streams, then either
 * writes run-length data straight into one byte channel of the pixels or unpacks each plane into a
 * buffer and composes the pixels last. The decoders that fill a buffer are called twice: a null
 * output asks for the declared size, a real one returns the bytes produced, and a negative result
 * means a bad stream. CanHold and CanHoldMask judge from sizes alone, without unpacking.
 */
#include "engine/graphics/grp_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/base/byte_order.h"
#include "platform/file_io.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Puts the byte at p in the lowest eight bits on either byte order, because Huffman codes are read
// from bit 0 of each byte upward. It reads eight bytes, so the caller must know they are all
// there.
std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Plane order in the file.
enum { PLANE_ALPHA = 0, PLANE_RED = 1, PLANE_GREEN = 2, PLANE_BLUE = 3 };
// Byte channel of each plane inside an A8R8G8B8 pixel.
constexpr int CHANNEL_OF_PLANE[4] = {3, 2, 1, 0};

// clang's fuzzing instrumentation skips functions so marked (kept out of line, where
// the mark holds); gcc has no such switch.
#if defined(__clang__)
#define GRP_NO_COVERAGE __attribute__((no_sanitize("coverage"), noinline))
#else
#define GRP_NO_COVERAGE
#endif

// ---- Huffman tree ----------------------------------------------------------------

constexpr int HUFFMAN_NODES = 511;
// 256 leaves need 255 merges, which makes 511 nodes; the last merge, index 510, joins everything.
constexpr int HUFFMAN_ROOT = 510;
constexpr int HUFFMAN_TABLE_BITS = 11;

// Build must run before child or table is read. Nodes 0 to 255 are the byte values themselves, so
// decoding a leaf is just taking its index.
struct HuffmanTree {
    // Indexed by node and then by the next code bit. Rows below 256 are never filled, so test
    // IsLeaf before following a child.
    std::uint16_t child[HUFFMAN_NODES][2];
    // Lookup by the next HUFFMAN_TABLE_BITS bits: a leaf's value and its code length, or
    // (length 0) the inner node reached after all of them.
    struct Entry {
        std::uint16_t node;
        // The root is an inner node, so a real code has at least one bit and 0 is free to mean
        // "longer than the table".
        std::uint8_t length;
    };
    Entry table[1 << HUFFMAN_TABLE_BITS];

    bool IsLeaf(int node) const { return node < 256; }

    // The format's tree: each merge joins the two parentless nodes of least weight, the
    // lower index first among equal weights. Merged weights never fall and new nodes get
    // rising indices, so the leaves sorted by (weight, index) and the merged nodes in
    // the order made are two sorted queues, and each merge takes the least heads: the
    // same tree as scanning every node per merge, without its 130,000 comparisons. No
    // coverage tracing: the build branches on no input, and its tracing held a fuzzer to
    // a few thousand streams a second.
    GRP_NO_COVERAGE void Build(const std::uint8_t* frequencies) {
        // 64 bits because the sum of 256 32-bit frequencies can pass 32 bits; a wrapped sum would
        // change the order of merges and so the codes.
        std::uint64_t weight[HUFFMAN_NODES];
        for (int v = 0; v < 256; ++v) weight[v] = GetU32(frequencies + 4 * v);
        // Leaves by weight, stable so that equal weights keep index order: a radix sort
        // over the four weight bytes.
        std::uint16_t leaves[256], scratch[256];
        for (int v = 0; v < 256; ++v) leaves[v] = static_cast<std::uint16_t>(v);
        // Lowest byte first: each pass keeps the order of the one before among equal bytes, so
        // after four passes the whole weight decides. Index order, the starting order, survives
        // among ties.
        for (int shift = 0; shift < 32; shift += 8) {
            std::uint16_t start[257] = {};
            // Counts go one slot up, so that after the running sum start[b] is the number of
            // leaves whose byte is below b, which is the first output slot for b.
            for (std::uint16_t v : leaves) ++start[((weight[v] >> shift) & 0xFF) + 1];
            for (int b = 0; b < 256; ++b) start[b + 1] = static_cast<std::uint16_t>(start[b + 1] + start[b]);
            for (std::uint16_t v : leaves) scratch[start[(weight[v] >> shift) & 0xFF]++] = v;
            std::memcpy(leaves, scratch, sizeof leaves);
        }
        std::uint16_t merged[HUFFMAN_NODES - 256];
        int leafHead = 0, mergedHead = 0, mergedTail = 0;
        // There is one parentless node fewer after each merge: 256 before the first, two before
        // the last. Both picks therefore find a node, and once the leaves run out the merged queue
        // is not empty.
        for (int node = 256; node < HUFFMAN_NODES; ++node) {
            std::uint16_t least[2];
            // The first pick becomes the child for bit 0 and the second the child for bit 1, so
            // swapping them would invert codes. If all frequencies are 0, the leaves pair up as
            // (0,1), (2,3) and so on, and every code is 8 bits long.
            for (std::uint16_t& pick : least) {
                // On equal weights the leaf goes first: its index is below every merged node's.
                const bool leaf = leafHead < 256 && (mergedHead == mergedTail ||
                                                     weight[leaves[leafHead]] <= weight[merged[mergedHead]]);
                pick = leaf ? leaves[leafHead++] : merged[mergedHead++];
            }
            weight[node] = weight[least[0]] + weight[least[1]];
            child[node][0] = least[0];
            child[node][1] = least[1];
            merged[mergedTail++] = static_cast<std::uint16_t>(node);
        }
        Fill(HUFFMAN_ROOT, 0, 0);
    }

    // Table entries whose low `length` bits (first bit lowest) lead from the root to
    // node: a leaf, or the inner node reached after all HUFFMAN_TABLE_BITS bits.
    GRP_NO_COVERAGE void Fill(int node, int length, int bits) {
        // Stopping at the table width bounds the recursion to 11 levels, although a skewed tree
        // can have codes of up to 255 bits.
        if (IsLeaf(node) || length == HUFFMAN_TABLE_BITS) {
            const Entry e{static_cast<std::uint16_t>(node),
                          IsLeaf(node) ? static_cast<std::uint8_t>(length) : std::uint8_t{0}};
            // The bits above the code belong to whatever follows it, so each of their values gets
            // the same entry. A leaf of length 3 with bits 5 fills 256 entries: 5, 13, 21 and so
            // on in steps of 8.
            for (int high = 0; high < (1 << (HUFFMAN_TABLE_BITS - length)); ++high)
                table[bits | high << length] = e;
            return;
        }
        Fill(child[node][0], length + 1, bits);
        Fill(child[node][1], length + 1, bits | 1 << length);
    }
};

// ---- plane placement -------------------------------------------------------------

struct Placement {
    // The whole texture, top row first, with textureWidth pixels from one row to the next. height
    // is the picture's height, not the texture's, so a smaller picture sits at the top left.
    std::uint32_t* pixels;
    std::uint32_t textureWidth;
    std::uint32_t height;
    std::uint32_t left, top;
    std::uint32_t cw, ch;

    // First pixel of plane row j: plane rows are stored bottom row first.
    std::uint32_t* Row(std::uint32_t j) const {
        // Needs top + j below height, or the unsigned subtraction wraps. With height 10 and top 2,
        // plane row 0 lands in texture row 7 and plane row 1 in row 6.
        return pixels + static_cast<std::size_t>(height - 1 - (top + j)) * textureWidth + left;
    }
    std::size_t Count() const { return static_cast<std::size_t>(cw) * ch; }
};

// Each plane must hold Count() bytes, since nothing is checked here. A null alpha means the
// picture has no alpha plane, and its pixels become fully opaque.
void ComposeDense(const Placement& at, const std::uint8_t* alpha, const std::uint8_t* red,
                  const std::uint8_t* green, const std::uint8_t* blue) {
    std::size_t i = 0;
    for (std::uint32_t j = 0; j < at.ch; ++j) {
        std::uint32_t* row = at.Row(j);
        if (alpha) {
            for (std::uint32_t x = 0; x < at.cw; ++x, ++i)
                row[x] = static_cast<std::uint32_t>(alpha[i]) << 24 |
                         static_cast<std::uint32_t>(red[i]) << 16 |
                         static_cast<std::uint32_t>(green[i]) << 8 | blue[i];
        } else {
            for (std::uint32_t x = 0; x < at.cw; ++x, ++i)
                row[x] = 0xFF000000u | static_cast<std::uint32_t>(red[i]) << 16 |
                         static_cast<std::uint32_t>(green[i]) << 8 | blue[i];
        }
    }
}

// Colour planes hold one byte per pixel whose alpha is not 0; composition stops where
// the alpha plane ends.
void ComposeSparse(const Placement& at, const std::uint8_t* alpha, std::size_t alphaSize,
                   const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue) {
    // i counts pixels and k counts colour bytes used. With alpha 0, 255, 0, 128 the second pixel
    // takes colour byte 0 and the fourth takes byte 1. The caller makes sure the colour planes
    // reach the last k.
    std::size_t i = 0, k = 0;
    for (std::uint32_t j = 0; j < at.ch; ++j) {
        std::uint32_t* row = at.Row(j);
        for (std::uint32_t x = 0; x < at.cw; ++x, ++i) {
            if (i >= alphaSize) return;
            // Transparent pixels are skipped, not written as 0, so they keep what the texture held
            // before.
            if (alpha[i] == 0) continue;
            row[x] = static_cast<std::uint32_t>(alpha[i]) << 24 | static_cast<std::uint32_t>(red[k]) << 16 |
                     static_cast<std::uint32_t>(green[k]) << 8 | blue[k];
            ++k;
        }
    }
}

// Rearranges a type-2 plane from tile order into row order. The caller has checked that
// the tiles fit the rectangle and that src holds every byte they take.
void Untile(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t cw, std::uint32_t ch,
            const GrpTileBlock& tiles) {
    // A strip may be absent or narrower than the space left over, and the bytes no tile covers
    // must read as 0. This also lets the caller pass a used buffer as dst.
    std::memset(dst, 0, static_cast<std::size_t>(cw) * ch);
    const std::uint32_t t = tiles.edge;
    const std::uint32_t fullCols = cw / t, fullRows = ch / t;
    const std::uint32_t rightWidth = tiles.rightPresent ? tiles.rightWidth : 0;
    const std::uint32_t bottomHeight = tiles.bottomPresent ? tiles.bottomHeight : 0;
    // Copies one tile of rows by cols bytes to its place and moves src past it, so the order of
    // the calls below is the order of tiles in the stream.
    auto block = [&](std::uint32_t rows, std::uint32_t cols, std::uint32_t row0, std::uint32_t col0) {
        for (std::uint32_t k = 0; k < rows; ++k) {
            std::memcpy(dst + static_cast<std::size_t>(row0 + k) * cw + col0, src, cols);
            src += cols;
        }
    };
    // Each row of full tiles is followed by its piece of the right strip; the bottom strip comes
    // last, with the corner at its end. For a 10 by 10 rectangle and edge 4, full tiles cover 8 by
    // 8 and the strips start at column 8 and row 8.
    for (std::uint32_t tr = 0; tr < fullRows; ++tr) {
        for (std::uint32_t tc = 0; tc < fullCols; ++tc) block(t, t, tr * t, tc * t);
        if (rightWidth) block(t, rightWidth, tr * t, fullCols * t);
    }
    if (bottomHeight) {
        for (std::uint32_t tc = 0; tc < fullCols; ++tc) block(bottomHeight, t, fullRows * t, tc * t);
        if (rightWidth) block(bottomHeight, rightWidth, fullRows * t, fullCols * t);
    }
}

// Checks the tile block against the rectangle; the bytes a plane must hold, or -1.
std::int64_t TileBytes(const GrpTileBlock& tiles, std::uint32_t cw, std::uint32_t ch) {
    if (tiles.edge == 0) return -1;
    const std::uint64_t t = tiles.edge;
    // Whole tiles only. In a 10 by 10 rectangle with edge 4 this gives 8 by 8; strips of 2 and 2
    // then make 10 * 10 = 100 bytes, and without the right strip 10 * 8 = 80. An edge larger than
    // the rectangle leaves only the strips.
    const std::uint64_t coveredCols = cw / t * t, coveredRows = ch / t * t;
    const std::uint64_t rightWidth = tiles.rightPresent ? tiles.rightWidth : 0;
    const std::uint64_t bottomHeight = tiles.bottomPresent ? tiles.bottomHeight : 0;
    // A strip wider than the remainder would make Untile write past its row or past the plane.
    // Passing this test also keeps the result within cw * ch.
    if (rightWidth > cw - coveredCols || bottomHeight > ch - coveredRows) return -1;
    return static_cast<std::int64_t>((coveredRows + bottomHeight) * (coveredCols + rightWidth));
}

// Reads up to byte 28 of the block, so the caller checks that the block is present. The words at
// offsets 4 and 16 are not used.
GrpTileBlock ReadTileBlock(const std::uint8_t* t) {
    GrpTileBlock tiles;
    tiles.edge = GetU32(t);
    tiles.rightPresent = GetU32(t + 8);
    tiles.rightWidth = GetU32(t + 12);
    tiles.bottomPresent = GetU32(t + 20);
    tiles.bottomHeight = GetU32(t + 24);
    return tiles;
}

// The most bytes a plane stream of n bytes can decode to: a run-length group gives 127
// bytes for 2, a Huffman code takes at least one bit, an LZ copy gives 255 bytes for 3.
std::uint64_t MostPlaneBytes(std::uint8_t type, std::uint64_t n) {
    // 127 / 2 is 63.5, rounded up to 64 so that the result stays an upper bound; 255 / 3 is
    // exactly 85. Being too generous only lets a stream through to the real decoder, while being
    // too strict would refuse a good picture.
    constexpr std::uint64_t kRun = 64, kCopy = 85;
    switch (type) {
        case GRP_TYPE_RLE_CHANNEL:
            return n * kRun;
        case GRP_TYPE_RLE_TILED:
        case GRP_TYPE_RLE:
            return n < GRP_RLE_HEADER_SIZE ? 0 : (n - GRP_RLE_HEADER_SIZE) * kRun;
        case GRP_TYPE_HUFFMAN_RLE_CHANNEL:
            return n < GRP_HUFFMAN_BITS_OFFSET ? 0 : (n - GRP_HUFFMAN_BITS_OFFSET) * 8 * kRun;
        case GRP_TYPE_HUFFMAN_LZ:
            return n < GRP_HUFFMAN_BITS_OFFSET ? 0 : (n - GRP_HUFFMAN_BITS_OFFSET) * 8 * kCopy;
        default:
            return 0;
    }
}

// Masks are not in this list, so Decode and CanHold refuse them; they go through DecodeMask and
// CanHoldMask.
bool KnownPictureType(std::uint8_t type) {
    return type == GRP_TYPE_RLE_CHANNEL || type == GRP_TYPE_RLE_TILED || type == GRP_TYPE_RLE ||
           type == GRP_TYPE_HUFFMAN_RLE_CHANNEL || type == GRP_TYPE_HUFFMAN_LZ;
}

// Huffman output can never be longer than one byte per code bit.
std::size_t HuffmanCapacity(std::span<const std::uint8_t> stream, std::int64_t declared) {
    if (declared <= 0 || stream.size() <= GRP_HUFFMAN_BITS_OFFSET) return 0;
    std::uint64_t bits = static_cast<std::uint64_t>(stream.size() - GRP_HUFFMAN_BITS_OFFSET) * 8;
    return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(declared), bits));
}

}  // namespace

// ---- GrpPlaneBuffers ---------------------------------------------------------------

std::uint8_t* GrpPlaneBuffers::Grow(int index, std::size_t size) {
    // Buffers grow but do not shrink, and old contents are not cleared. The length in use is
    // therefore sizes[index], not the vector's size, and the returned pointer lasts until a later
    // Grow reallocates the same buffer.
    std::vector<std::uint8_t>& buffer = buffers[index];
    if (buffer.size() < size) buffer.resize(size);
    sizes[index] = static_cast<std::uint32_t>(std::min<std::size_t>(size, 0xFFFFFFFFu));
    return buffer.data();
}

void GrpPlaneBuffers::Free() {
    for (int i = 0; i < 4; ++i) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<std::uint8_t>().swap(buffers[i]);
        sizes[i] = 0;
    }
}

// ---- codecs ------------------------------------------------------------------------

std::int64_t RleDecode(std::span<const std::uint8_t> stream, std::uint8_t* out, std::size_t capacity) {
    if (stream.empty()) return 0;
    if (stream.size() < GRP_RLE_HEADER_SIZE) return GRP_BAD_STREAM;
    const std::uint32_t decodedSize = GetU32(stream.data());
    const std::uint32_t dataCount = GetU32(stream.data() + 4);
    if (dataCount > stream.size() - GRP_RLE_HEADER_SIZE) return GRP_BAD_STREAM;
    // The size query comes after the header checks, so a negative answer already shows a broken
    // header. The declared size itself is not checked against the data.
    if (!out) return decodedSize;
    const std::uint8_t* data = stream.data() + GRP_RLE_HEADER_SIZE;
    const std::size_t limit = std::min<std::size_t>(decodedSize, capacity);
    std::size_t o = 0, r = 0;
    while (r < dataCount && o < limit) {
        const std::uint8_t c = data[r++];
        const std::size_t n = c & 0x7F;
        // High bit set: repeat the next byte n times; clear: copy the next n bytes. The bytes 83
        // 41 02 10 20 (hex) give 41 41 41 10 20.
        if (c & 0x80) {
            if (r >= dataCount) break;
            const std::size_t m = std::min(n, limit - o);
            std::memset(out + o, data[r++], m);
            o += m;
        } else {
            // Cut to the input left as well as the output left. r still moves by the full n, which
            // may pass dataCount and simply ends the loop.
            const std::size_t m = std::min({n, dataCount - r, limit - o});
            std::memcpy(out + o, data + r, m);
            r += n;
            o += m;
        }
    }
    return static_cast<std::int64_t>(o);
}

// Same run and literal groups as RleDecode, but without a header, and written into one byte of
// each pixel. Data that ends early leaves the remaining pixels as they were, and nothing is
// reported to the caller.
void RleDecodeToChannel(std::uint32_t* pixels, std::ptrdiff_t start, std::span<const std::uint8_t> data,
                        int channel, std::ptrdiff_t rowJump, std::uint32_t rowWidth,
                        std::uint32_t pixelCount) {
    if (rowWidth == 0) return;
    const int shift = 8 * channel;
    // The other three channels must survive, since the planes are written one after another into
    // the same pixels.
    const std::uint32_t keep = ~(0xFFu << shift);
    // rowJump leads from the end of one row to the start of the next. Decode passes minus
    // textureWidth minus the row width, so a step comes out as minus textureWidth: one texture row
    // up.
    const std::ptrdiff_t rowStep = rowJump + static_cast<std::ptrdiff_t>(rowWidth);
    std::uint32_t out = 0;  // plane bytes produced so far
    std::size_t r = 0;
    // Stores count bytes (value, or the literals at src) at plane positions out onward.
    auto emit = [&](const std::uint8_t* src, std::uint8_t value, std::uint32_t count) {
        while (count > 0) {
            const std::uint32_t row = out / rowWidth, column = out % rowWidth;
            // A group may run across rows, so it is split at each row end. With rowWidth 10, out 8
            // and count 5, two bytes fill columns 8 and 9 and three go to the start of the next
            // row.
            const std::uint32_t k = std::min(count, rowWidth - column);
            std::uint32_t* p = pixels + (start + static_cast<std::ptrdiff_t>(row) * rowStep + column);
            if (src) {
                for (std::uint32_t i = 0; i < k; ++i)
                    p[i] = (p[i] & keep) | static_cast<std::uint32_t>(src[i]) << shift;
                src += k;
            } else {
                const std::uint32_t bits = static_cast<std::uint32_t>(value) << shift;
                for (std::uint32_t i = 0; i < k; ++i) p[i] = (p[i] & keep) | bits;
            }
            out += k;
            count -= k;
        }
    };
    while (out < pixelCount && r < data.size()) {
        const std::uint8_t c = data[r++];
        const std::uint32_t n = c & 0x7F;
        if (c & 0x80) {
            if (r >= data.size()) break;
            emit(nullptr, data[r++], std::min(n, pixelCount - out));
        } else {
            const std::uint32_t available =
                static_cast<std::uint32_t>(std::min<std::size_t>(n, data.size() - r));
            emit(data.data() + r, 0, std::min(available, pixelCount - out));
            r += n;
        }
    }
}

// The 256 frequencies start at byte 8 and the codes at GRP_HUFFMAN_BITS_OFFSET. A stream that ends
// early is no error here: the result is then smaller than declared, and the caller must compare.
std::int64_t HuffmanDecode(std::span<const std::uint8_t> stream, std::uint8_t* out, std::size_t capacity) {
    if (stream.size() < GRP_HUFFMAN_BITS_OFFSET) return GRP_BAD_STREAM;
    const std::uint32_t decodedSize = GetU32(stream.data());
    // Answered before the tree is built, so asking for the size is cheap.
    if (!out) return decodedSize;
    const std::size_t limit = std::min<std::size_t>(decodedSize, capacity);
    if (limit == 0) return 0;

    HuffmanTree tree;
    tree.Build(stream.data() + 8);

    const std::uint8_t* bytes = stream.data() + GRP_HUFFMAN_BITS_OFFSET;
    const std::size_t byteCount = stream.size() - GRP_HUFFMAN_BITS_OFFSET;
    const std::uint64_t totalBits = static_cast<std::uint64_t>(byteCount) * 8;
    std::uint64_t pos = 0;
    std::size_t o = 0;
    constexpr std::uint32_t mask = (1u << HUFFMAN_TABLE_BITS) - 1;

    // One code from bit pos on, bit by bit and never past the stream; -1 when the bits
    // end inside the code.
    auto slowCode = [&]() -> int {
        // Starts at the root and moves pos itself, so pos must stand on the first bit of a code.
        // With no bits left the node stays the root and the result is -1.
        int node = HUFFMAN_ROOT;
        while (!tree.IsLeaf(node) && pos < totalBits) {
            node = tree.child[node][(bytes[pos >> 3] >> (pos & 7)) & 1];
            ++pos;
        }
        return tree.IsLeaf(node) ? node : -1;
    };

    // Fast path: a 64-bit bit buffer refilled by whole bytes; each refill leaves at least
    // 56 bits (and nothing above them), enough for five codes that the table resolves.
    constexpr std::size_t perRefill = 56 / HUFFMAN_TABLE_BITS;
    // An eight-byte load needs eight bytes of codes; shorter streams go straight to the bitwise
    // loop at the end.
    if (byteCount >= 8) {
        const std::uint8_t* p = bytes;
        const std::uint8_t* const lastLoad = bytes + (byteCount - 8);
        std::uint64_t buffer = 0;
        unsigned count = 0;
        bool atPos = false;  // pos, not the buffer, holds the place
        // Up to five bytes are written per round without testing limit again, so there must be
        // room for five, and all eight bytes at p must lie inside the stream.
        while (limit - o >= perRefill && p <= lastLoad) {
            // count is the number of bits known to be in the buffer. The load may also set bits
            // above count, but they are the low bits of the byte now at p, so OR-ing that byte in
            // again at the next refill changes nothing.
            buffer |= Load64(p) << count;
            p += (63 - count) >> 3;
            // Adds the same whole bytes that p moved over. With count 13, p moves (63 - 13) >> 3 =
            // 6 bytes and count becomes 13 | 56 = 61, which is 13 + 48.
            count |= 56;
            std::size_t k = 0;
            for (; k < perRefill; ++k) {
                const HuffmanTree::Entry e = tree.table[buffer & mask];
                // Nothing has been taken from the buffer for this code yet, so the slow path can
                // start again from its first bit.
                if (!e.length) break;
                out[o++] = static_cast<std::uint8_t>(e.node);
                buffer >>= e.length;
                count -= e.length;
            }
            if (k == perRefill) continue;
            // A code longer than the table: bit by bit, then the buffer starts again at
            // the first byte not wholly consumed.
            pos = static_cast<std::uint64_t>(p - bytes) * 8 - count;
            const int node = slowCode();
            if (node < 0) return static_cast<std::int64_t>(o);
            out[o++] = static_cast<std::uint8_t>(node);
            p = bytes + (pos >> 3);
            atPos = true;
            // Too near the end for another full load. pos already holds the place and the buffer
            // is stale, so atPos stays true to stop pos being worked out again from p and count.
            if (p > lastLoad) break;
            const unsigned skip = static_cast<unsigned>(pos & 7);
            // Seven bytes are taken in, less the skip bits of the first byte already used, which
            // matches p moving by 7. With pos 77, p is byte 9, skip is 5 and count is 51.
            count = 56 - skip;
            buffer = (Load64(p) >> skip) & ((std::uint64_t{1} << count) - 1);
            p += 7;
            atPos = false;
        }
        // Hands the bits still in the buffer back to the bitwise loop, which would otherwise start
        // too late.
        if (!atPos) pos = static_cast<std::uint64_t>(p - bytes) * 8 - count;
    }
    // The last bytes, one bit at a time and never past the stream.
    while (o < limit) {
        const int node = slowCode();
        if (node < 0) break;
        out[o++] = static_cast<std::uint8_t>(node);
    }
    return static_cast<std::int64_t>(o);
}

// The result depends on what out held before the call: short distances can read bytes not yet
// produced. Callers that need a repeatable result clear out first, as Decode does.
std::int64_t LzDecode(std::span<const std::uint8_t> stream, std::uint8_t* out, std::size_t capacity) {
    if (stream.size() < GRP_LZ_HEADER_SIZE) return GRP_BAD_STREAM;
    const std::uint32_t decodedSize = GetU32(stream.data());
    const std::uint32_t streamSize = GetU32(stream.data() + 4);
    const std::uint32_t escape = GetU32(stream.data() + 8);
    // streamSize counts the header too, since r below starts after the header and is compared with
    // it.
    if (streamSize < GRP_LZ_HEADER_SIZE || streamSize > stream.size()) return GRP_BAD_STREAM;
    if (!out) return decodedSize;
    const std::size_t limit = std::min<std::size_t>(decodedSize, capacity);
    const std::uint8_t* codes = stream.data();
    std::size_t r = GRP_LZ_HEADER_SIZE, o = 0;
    while (r < streamSize && o < limit) {
        const std::uint8_t b = codes[r++];
        // The comparison uses the full 32 bits, so an escape above 255 matches no byte and every
        // byte is then a literal.
        if (b != escape) {
            out[o++] = b;
            continue;
        }
        if (r >= streamSize) break;
        std::size_t d = codes[r++];
        if (d == escape) {
            out[o++] = b;
            continue;
        }
        // The escape value in this position already means a literal, so distances from that value
        // up are stored one higher. With escape 100, byte 99 is distance 99 and byte 101 is
        // distance 100.
        if (d > escape) --d;
        if (r >= streamSize) break;
        const std::size_t length = codes[r++];
        // The copy would start before the first output byte.
        if (d > o) return GRP_BAD_STREAM;
        const std::size_t end = std::min(o + length, limit);
        if (d >= 4) {
            // Groups of four never read bytes they have not produced: a plain copy.
            if (d >= length) {
                std::memcpy(out + o, out + o - d, end - o);
            } else {
                for (std::size_t i = o; i < end; ++i) out[i] = out[i - d];
            }
            o = end;
            continue;
        }
        // Short distances: each group of four is read whole before it is written, so it
        // sees bytes at and after o as they were before this copy.
        const std::size_t groupsEnd = o + length / 4 * 4;
        while (o < groupsEnd && o < limit) {
            std::uint8_t group[4];
            for (std::size_t k = 0; k < 4; ++k) {
                const std::size_t from = o - d + k;
                // from can run past the buffer when the copy stands near its end, and such bytes
                // count as 0.
                group[k] = from < capacity ? out[from] : 0;
            }
            for (std::size_t k = 0; k < 4 && o + k < limit; ++k) out[o + k] = group[k];
            o = std::min(o + 4, limit);
        }
        while (o < end) {
            out[o] = out[o - d];
            ++o;
        }
    }
    return static_cast<std::int64_t>(o);
}

// ---- GrpImage ----------------------------------------------------------------------

bool GrpImage::ReadHeader(std::span<const std::uint8_t> data, GrpHeader* header) {
    if (data.size() < GRP_HEADER_SIZE) return false;
    const std::uint8_t* p = data.data();
    header->type = p[1];
    header->width = GetU16(p + 2);
    header->height = GetU16(p + 4);
    header->bitsPerPixel = GetU16(p + 6);
    header->left = GetU16(p + 8);
    header->right = GetU16(p + 10);
    header->top = GetU16(p + 12);
    header->bottom = GetU16(p + 14);
    header->alphaSize = GetU32(p + 16);
    header->redSize = GetU32(p + 20);
    header->greenSize = GetU32(p + 24);
    header->blueSize = GetU32(p + 28);
    return true;
}

// Summed in 64 bits, as four 32-bit plane sizes can overflow 32 bits and a wrapped length would
// pass the comparison with the data size. A mask has one stream, measured by redSize; tiled
// pictures carry the tile block after the last plane.
std::uint64_t GrpImage::StreamLength(const GrpHeader& header) {
    if (header.type == GRP_TYPE_MASK) return GRP_HEADER_SIZE + static_cast<std::uint64_t>(header.redSize);
    std::uint64_t length = GRP_HEADER_SIZE + static_cast<std::uint64_t>(header.alphaSize) + header.redSize +
                           header.greenSize + header.blueSize;
    if (header.type == GRP_TYPE_RLE_TILED) length += GRP_TILE_BLOCK_SIZE;
    return length;
}

// Compares the most each plane could unpack to with what the rectangle needs, so true does not
// promise that Decode succeeds. A 64 by 64 rectangle of type GRP_TYPE_RLE_CHANNEL needs 4096 bytes
// per plane, hence at least 4096 / 64 = 64 stream bytes in each.
bool GrpImage::CanHold(std::span<const std::uint8_t> data) {
    GrpHeader h;
    if (!ReadHeader(data, &h) || !KnownPictureType(h.type) || StreamLength(h) > data.size()) return false;
    if (h.right < h.left || h.right > h.width || h.bottom < h.top || h.bottom > h.height) return false;
    const std::uint32_t cw = h.right - h.left, ch = h.bottom - h.top;
    std::uint64_t needed = static_cast<std::uint64_t>(cw) * ch;
    if (h.type == GRP_TYPE_RLE_TILED) {
        // The tiles say how many bytes each plane holds.
        const std::int64_t tiles =
            TileBytes(ReadTileBlock(data.data() + StreamLength(h) - GRP_TILE_BLOCK_SIZE), cw, ch);
        if (tiles < 0) return false;
        needed = static_cast<std::uint64_t>(tiles);
    }
    const std::uint32_t sizes[4] = {h.alphaSize, h.redSize, h.greenSize, h.blueSize};
    for (int i = h.alphaSize ? PLANE_ALPHA : PLANE_RED; i < 4; ++i) {
        // With alpha, type 3 keeps colour only for the pixels whose alpha is not 0.
        if (h.type == GRP_TYPE_RLE && h.alphaSize && i != PLANE_ALPHA) continue;
        if (MostPlaneBytes(h.type, sizes[i]) < needed) return false;
    }
    return true;
}

bool GrpImage::CanHoldMask(std::span<const std::uint8_t> data) {
    GrpHeader h;
    if (!ReadHeader(data, &h) || h.type != GRP_TYPE_MASK || StreamLength(h) > data.size()) return false;
    const std::uint64_t count = static_cast<std::uint64_t>(h.width) * h.height;
    // The declared size alone proves little, since it is just a number in the stream; the stream
    // must also be long enough to produce that many bytes.
    const std::int64_t declared = RleDecode(data.subspan(GRP_HEADER_SIZE, h.redSize), nullptr, 0);
    return declared >= 0 && static_cast<std::uint64_t>(declared) >= count &&
           MostPlaneBytes(GRP_TYPE_RLE, h.redSize) >= count;
}

// The value matters where Decode leaves pixels or channels alone. The types written channel by
// channel do not touch alpha when the picture has no alpha plane, so all bits set makes such
// pixels opaque.
std::uint32_t GrpImage::ClearValue(const GrpHeader& header) {
    return header.bitsPerPixel == 32 ? 0x00000000u : 0xFFFFFFFFu;
}

// pixels must hold textureWidth * textureHeight values. Each return of 0 comes before the first
// pixel is written, so a failed picture leaves the texture as it was.
int GrpImage::Decode(std::span<const std::uint8_t> data, std::uint32_t* pixels, std::uint32_t textureWidth,
                     std::uint32_t textureHeight) {
    GrpHeader h;
    if (!ReadHeader(data, &h) || !KnownPictureType(h.type) || !pixels) return 0;
    // The rectangle must lie inside the picture and the picture inside the texture.
    if (h.width > textureWidth || h.height > textureHeight) return 0;
    if (h.right < h.left || h.right > h.width || h.bottom < h.top || h.bottom > h.height) return 0;
    if (StreamLength(h) > data.size()) return 0;

    const Placement at{pixels,
                       textureWidth,
                       h.height,
                       h.left,
                       h.top,
                       static_cast<std::uint32_t>(h.right - h.left),
                       static_cast<std::uint32_t>(h.bottom - h.top)};
    const std::size_t count = at.Count();
    const bool hasAlpha = h.alphaSize != 0;

    std::span<const std::uint8_t> streams[4];
    const std::uint32_t sizes[4] = {h.alphaSize, h.redSize, h.greenSize, h.blueSize};
    std::size_t pos = GRP_HEADER_SIZE;
    for (int i = 0; i < 4; ++i) {
        // The length check above keeps these spans inside data. After the loop pos stands just
        // behind the blue plane, where a tiled picture has its tile block.
        streams[i] = data.subspan(pos, sizes[i]);
        pos += sizes[i];
    }
    const int firstPlane = hasAlpha ? PLANE_ALPHA : PLANE_RED;

    // Must come before Row(0) is used: with top equal to height its unsigned row number would
    // wrap.
    if (count == 0) return 1;

    // No buffers are needed here, but a stream that ends early still returns 1, with the rest of
    // its channel unchanged.
    if (h.type == GRP_TYPE_RLE_CHANNEL) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(at.Row(0) - pixels);
        const std::ptrdiff_t rowJump =
            -static_cast<std::ptrdiff_t>(textureWidth) - static_cast<std::ptrdiff_t>(at.cw);
        for (int i = firstPlane; i < 4; ++i)
            RleDecodeToChannel(pixels, start, streams[i], CHANNEL_OF_PLANE[i], rowJump, at.cw,
                               static_cast<std::uint32_t>(count));
        return 1;
    }

    GrpPlaneBuffers planes;

    if (h.type == GRP_TYPE_HUFFMAN_RLE_CHANNEL) {
        // Every Huffman stream is decoded before the first pixel is written.
        for (int i = firstPlane; i < 4; ++i) {
            const std::int64_t declared = HuffmanDecode(streams[i], nullptr, 0);
            if (declared < 0) return 0;
            const std::size_t capacity = HuffmanCapacity(streams[i], declared);
            if (capacity < static_cast<std::uint64_t>(declared)) return 0;
            std::uint8_t* buffer = planes.Grow(i, capacity);
            if (HuffmanDecode(streams[i], buffer, capacity) != declared) return 0;
        }
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(at.Row(0) - pixels);
        const std::ptrdiff_t rowJump =
            -static_cast<std::ptrdiff_t>(textureWidth) - static_cast<std::ptrdiff_t>(at.cw);
        for (int i = firstPlane; i < 4; ++i)
            RleDecodeToChannel(pixels, start,
                               std::span<const std::uint8_t>(planes.buffers[i].data(), planes.sizes[i]),
                               CHANNEL_OF_PLANE[i], rowJump, at.cw, static_cast<std::uint32_t>(count));
        return 1;
    }

    // Bytes really unpacked per plane. Composition reads without checks, so these counts are
    // tested against what each layout needs.
    std::size_t produced[4] = {};

    if (h.type == GRP_TYPE_HUFFMAN_LZ) {
        // One buffer serves all planes and only grows; the lz span below keeps leftovers of a
        // longer earlier plane out of reach.
        std::vector<std::uint8_t> codes;
        for (int i = firstPlane; i < 4; ++i) {
            const std::int64_t declared = HuffmanDecode(streams[i], nullptr, 0);
            if (declared < 0) return 0;
            const std::size_t capacity = HuffmanCapacity(streams[i], declared);
            if (capacity < static_cast<std::uint64_t>(declared)) return 0;
            if (codes.size() < capacity) codes.resize(capacity);
            if (HuffmanDecode(streams[i], codes.data(), capacity) != declared) return 0;
            const std::span<const std::uint8_t> lz(codes.data(), capacity);
            if (LzDecode(lz, nullptr, 0) < 0) return 0;
            std::uint8_t* plane = planes.Grow(i, count);
            // LzDecode can read bytes it has not produced yet, and for those this fill decides the
            // pixels.
            std::memset(plane, 0, count);
            const std::int64_t got = LzDecode(lz, plane, count);
            if (got < 0) return 0;
            produced[i] = static_cast<std::size_t>(got);
        }
    } else {
        for (int i = firstPlane; i < 4; ++i) {
            const std::int64_t declared = RleDecode(streams[i], nullptr, 0);
            if (declared < 0) return 0;
            // Limits memory to one byte per pixel however much the stream declares. That is enough
            // for tiled and sparse planes too, as neither needs more than the rectangle's area.
            const std::size_t capacity = std::min<std::size_t>(static_cast<std::size_t>(declared), count);
            std::uint8_t* plane = planes.Grow(i, capacity);
            const std::int64_t got = RleDecode(streams[i], plane, capacity);
            if (got < 0) return 0;
            produced[i] = static_cast<std::size_t>(got);
        }
    }

    const std::uint8_t* alpha = hasAlpha ? planes.buffers[PLANE_ALPHA].data() : nullptr;
    const std::uint8_t* red = planes.buffers[PLANE_RED].data();
    const std::uint8_t* green = planes.buffers[PLANE_GREEN].data();
    const std::uint8_t* blue = planes.buffers[PLANE_BLUE].data();

    if (h.type == GRP_TYPE_RLE && hasAlpha) {
        std::size_t opaque = 0;
        // ComposeSparse uses one colour byte per nonzero alpha, so a shorter colour plane would be
        // read past its end.
        for (std::size_t i = 0; i < produced[PLANE_ALPHA]; ++i) opaque += alpha[i] != 0;
        for (int i = PLANE_RED; i < 4; ++i)
            if (produced[i] < opaque) return 0;
        ComposeSparse(at, alpha, produced[PLANE_ALPHA], red, green, blue);
        return 1;
    }

    if (h.type == GRP_TYPE_RLE_TILED) {
        if (pos + GRP_TILE_BLOCK_SIZE > data.size()) return 0;
        const GrpTileBlock tiles = ReadTileBlock(data.data() + pos);
        const std::int64_t needed = TileBytes(tiles, at.cw, at.ch);
        if (needed < 0) return 0;
        for (int i = firstPlane; i < 4; ++i)
            if (produced[i] < static_cast<std::uint64_t>(needed)) return 0;
        // Untile cannot work in place, so each plane is unpacked into this spare buffer and
        // swapped with it. The plane's old storage becomes the next spare and may be shorter than
        // count, hence the resize.
        std::vector<std::uint8_t> rows(count);
        for (int i = firstPlane; i < 4; ++i) {
            Untile(planes.buffers[i].data(), rows.data(), at.cw, at.ch, tiles);
            planes.buffers[i].swap(rows);
            if (rows.size() < count) rows.resize(count);
        }
        // The swaps moved storage between vectors, so the pointers taken earlier no longer lead to
        // the row-ordered planes.
        alpha = hasAlpha ? planes.buffers[PLANE_ALPHA].data() : nullptr;
        red = planes.buffers[PLANE_RED].data();
        green = planes.buffers[PLANE_GREEN].data();
        blue = planes.buffers[PLANE_BLUE].data();
        ComposeDense(at, alpha, red, green, blue);
        return 1;
    }

    // Dense planes must cover the whole rectangle.
    for (int i = firstPlane; i < 4; ++i)
        if (produced[i] < count) return 0;
    ComposeDense(at, alpha, red, green, blue);
    return 1;
}

// Fills levels with width * height bytes, top row first, and uses the full picture size rather
// than the header's rectangle.
int GrpImage::DecodeMask(std::span<const std::uint8_t> data, std::uint8_t* levels, std::size_t capacity) {
    GrpHeader h;
    if (!ReadHeader(data, &h) || h.type != GRP_TYPE_MASK || !levels) return 0;
    if (StreamLength(h) > data.size()) return 0;
    const std::size_t width = h.width, height = h.height, count = width * height;
    if (capacity < count) return 0;
    const std::span<const std::uint8_t> stream = data.subspan(GRP_HEADER_SIZE, h.redSize);
    const std::int64_t declared = RleDecode(stream, nullptr, 0);
    if (declared < 0) return 0;
    std::vector<std::uint8_t> plane(std::min<std::size_t>(static_cast<std::size_t>(declared), count));
    // A stream may declare more than count, as decoding stops there, but one that gives less fails
    // before levels is touched.
    if (RleDecode(stream, plane.data(), plane.size()) != static_cast<std::int64_t>(count)) return 0;
    // The plane is stored bottom row first: with height 3, output row 0 comes from plane row 2.
    for (std::size_t r = 0; r < height; ++r)
        std::memcpy(levels + r * width, plane.data() + (height - 1 - r) * width, width);
    return 1;
}

int GrpImage::ReadHeaderFile(const char* path, std::uint64_t offset, GrpHeader* header) {
    std::vector<std::uint8_t> bytes;
    if (!plat::ReadFileBytes(path, offset, GRP_HEADER_SIZE, &bytes)) return 0;
    return ReadHeader(bytes, header) ? 1 : 0;
}

// The total length is known only from the header, so that is read first. The second read starts at
// the same offset, because Decode expects the header at the front of bytes.
int GrpImage::ReadFile(const char* path, std::uint64_t offset, std::vector<std::uint8_t>* bytes) {
    GrpHeader header;
    if (!ReadHeaderFile(path, offset, &header)) return 0;
    return plat::ReadFileBytes(path, offset, StreamLength(header), bytes) ? 1 : 0;
}

int GrpImage::DecodeFile(const char* path, std::uint64_t offset, std::uint32_t* pixels,
                         std::uint32_t textureWidth, std::uint32_t textureHeight) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, offset, &bytes)) return 0;
    return Decode(bytes, pixels, textureWidth, textureHeight);
}
