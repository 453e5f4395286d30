/*
 * Holds a 24-bit or 32-bit picture in memory and converts it from and to BMP files. Loading checks
 * the header, obtains a buffer through Allocate and copies the rows; saving clips a rectangle,
 * encodes it as 24-bit and hands the bytes to the file layer. Rows in memory are packed without
 * padding, whereas BMP rows are padded to four bytes, so both directions copy row by row. The
 * kind, format and pixel pointer change together through Allocate, Free and Clear.
 */
#include "engine/graphics/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/byte_order.h"
#include "platform/file_io.h"
#include "engine/base/forbidden.h"

namespace {

// Rounds up to a multiple of four: 5 pixels of 3 bytes make 15, stored as 16, while 4 pixels make
// 12 and stay 12.
std::size_t RowSize(std::uint32_t width, std::uint32_t bytesPerPixel) {
    return (static_cast<std::size_t>(width) * bytesPerPixel + 3) / 4 * 4;
}

}  // namespace

// Forgets the buffer without releasing it. Free is the call for a bitmap that still owns one.
void Bitmap::Clear() {
    m_kind = KIND_EMPTY;
    m_bitsPerPixel = 0;
    m_pixels = nullptr;
    m_width = m_height = 0;
    m_byteSize = m_pixelCount = m_stride = 0;
}

void Bitmap::Free() {
    // Owned and attached buffers both come from new[].
    if (m_kind != KIND_EMPTY || m_pixels) delete[] m_pixels;
    // Resetting the pointer and kind makes a second Free harmless.
    Clear();
}

// The old picture is released before anything is checked, so a wrong kind or a failed allocation
// returns 0 and leaves the bitmap empty.
int Bitmap::Allocate(std::uint32_t width, std::uint32_t height, std::uint8_t kind) {
    Free();
    if (kind != KIND_OWNED_24 && kind != KIND_OWNED_32) return 0;
    // Sizes wrap at 16 bits: 65536 becomes 0 and 65537 becomes 1. LoadBmpBytes refuses such sizes
    // beforehand.
    width &= 0xFFFF;
    height &= 0xFFFF;
    const std::uint32_t bytesPerPixel = kind == KIND_OWNED_24 ? 3 : 4;
    const std::size_t size = static_cast<std::size_t>(width) * height * bytesPerPixel;
    // A zero-sized picture still gets one byte.
    std::uint8_t* pixels = new (std::nothrow) std::uint8_t[size > 0 ? size : 1];
    if (!pixels) {
        Clear();
        return 0;
    }
    std::memset(pixels, 0, size);
    SetFormat(kind == KIND_OWNED_24 ? FORMAT_24 : FORMAT_32, kind, width, height);
    m_pixels = pixels;
    return 1;
}

// Only describes the picture and neither allocates nor frees. The stride has no padding: 5 pixels
// at 24 bits give 15, not the 16 of a file row.
void Bitmap::SetFormat(int format, std::uint8_t kind, std::uint32_t width, std::uint32_t height) {
    m_bitsPerPixel = format == FORMAT_24 ? 24 : 32;
    m_stride = width * (format == FORMAT_24 ? 3 : 4);
    m_byteSize = width * height * 3;
    m_pixelCount = width * height;
    m_width = width;
    m_height = height;
    m_kind = kind;
}

int Bitmap::LoadBmp(const char* path, int flip) {
    std::vector<std::uint8_t> file;
    if (!plat::ReadFileBytes(path, 0, 0, &file)) return 0;
    return LoadBmpBytes(file, flip);
}

// All checks on the file come before the bitmap is changed, so a refused file leaves the old
// picture in place. Only a failed Allocate loses it.
int Bitmap::LoadBmpBytes(std::span<const std::uint8_t> file, int flip) {
    if (file.size() < BMP_HEADER_SIZE) return 0;
    const std::uint8_t* h = file.data();
    const std::uint32_t offBits = GetU32(h + 10);
    const std::int32_t width = static_cast<std::int32_t>(GetU32(h + 18));
    const std::int32_t height = static_cast<std::int32_t>(GetU32(h + 22));
    const std::uint16_t bitCount = GetU16(h + 28);
    // Only the uncompressed bottom-up rows this program writes and reads; sizes must fit
    // the 16-bit dimensions of a Bitmap and the rows must all be in the file.
    if (bitCount != 24 && bitCount != 32) return 0;
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return 0;
    const std::uint32_t bytesPerPixel = bitCount / 8;
    const std::size_t rowSize = RowSize(static_cast<std::uint32_t>(width), bytesPerPixel);
    // Added up in 64 bits so that a huge offset cannot wrap past the size test. With an offset of
    // 54, a 100 by 50 picture at 24 bits needs 54 + 300 * 50 = 15054 bytes.
    const std::uint64_t need = static_cast<std::uint64_t>(offBits) + static_cast<std::uint64_t>(rowSize) * height;
    if (need > file.size()) return 0;

    const std::uint8_t kind = bitCount == 24 ? KIND_OWNED_24 : KIND_OWNED_32;
    // A 24-bit picture of the same size is overwritten in its existing buffer. Every row is copied
    // below, so nothing of the old one shows through. A 32-bit file takes a fresh buffer.
    const bool reuse = m_kind == KIND_OWNED_24 && kind == KIND_OWNED_24 && m_pixels &&
                       m_width == static_cast<std::uint32_t>(width) && m_height == static_cast<std::uint32_t>(height) &&
                       m_bitsPerPixel == bitCount;
    if (!reuse && !Allocate(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), kind)) return 0;

    const std::size_t copy = static_cast<std::size_t>(width) * bytesPerPixel;
    const std::uint8_t* rows = file.data() + offBits;
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(height); ++r) {
        // With flip, a file of three rows lands in rows 2, 1, 0. Saving and loading with the same
        // flip keeps the row order.
        const std::uint32_t to = flip ? static_cast<std::uint32_t>(height) - 1 - r : r;
        std::memcpy(Row(to), rows + r * rowSize, copy);
    }
    return 1;
}

// The output is 24-bit whatever the source format. On failure the vector is left empty.
bool Bitmap::EncodeBmp(int x, int y, int w, int h, int flip, std::vector<std::uint8_t>* out) const {
    out->clear();
    if (m_kind == KIND_EMPTY || !m_pixels) return false;
    // Clip the rectangle to the bitmap.
    const std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
    // The sums are 64-bit, so a large x + w cannot overflow. For x = -10 and w = 50 in a bitmap
    // 100 wide, columns 0 to 39 remain. A negative width leaves nothing and returns false.
    const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(x) + w, m_width);
    const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + h, m_height);
    if (x1 <= x0 || y1 <= y0) return false;
    const std::uint32_t width = static_cast<std::uint32_t>(x1 - x0), height = static_cast<std::uint32_t>(y1 - y0);
    const std::size_t rowSize = RowSize(width, 3);
    const std::uint32_t sourceBytes = m_bitsPerPixel == 24 ? 3 : 4;

    // Zero filling also supplies the row padding and the header fields not written below, among
    // them compression 0, meaning uncompressed.
    out->assign(BMP_HEADER_SIZE + rowSize * height, 0);
    std::uint8_t* p = out->data();
    p[0] = 'B';
    p[1] = 'M';
    PutU32(p + 2, static_cast<std::uint32_t>(out->size()));
    PutU32(p + 10, BMP_HEADER_SIZE);
    PutU32(p + 14, 40);
    PutU32(p + 18, width);
    PutU32(p + 22, height);
    PutU16(p + 26, 1);
    PutU16(p + 28, 24);
    std::uint8_t* dst = p + BMP_HEADER_SIZE;
    for (std::uint32_t k = 0; k < height; ++k, dst += rowSize) {
        // With flip, a rectangle of three rows starting at 10 is written as 12, 11, 10.
        const std::uint32_t row = static_cast<std::uint32_t>(y0) + (flip ? height - 1 - k : k);
        const std::uint8_t* src = Row(row) + static_cast<std::size_t>(x0) * sourceBytes;
        if (sourceBytes == 3) {
            std::memcpy(dst, src, static_cast<std::size_t>(width) * 3);
        } else {
            // Keeps the first three bytes of each pixel and drops the fourth.
            for (std::uint32_t i = 0; i < width; ++i) std::memcpy(dst + 3 * i, src + 4 * i, 3);
        }
    }
    return true;
}

// Encoding is finished before the file is touched, so a rectangle wholly outside the picture
// returns 0 without writing anything.
int Bitmap::SaveBmp(const char* path, int x, int y, int w, int h, int flip) const {
    std::vector<std::uint8_t> bytes;
    if (!EncodeBmp(x, y, w, h, flip, &bytes)) return 0;
    return plat::WriteFileAtomic(path, bytes) ? 1 : 0;
}
