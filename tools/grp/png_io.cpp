/*
 * Converts between PNG data and pictures through libpng, with byte vectors in memory as source and
 * target; the path versions wrap this in whole-file reads and writes. libpng moves the bytes
 * through the callbacks. An error raised there or inside the library jumps back to the setjmp of
 * the running function, which frees the libpng structs and returns false. Pixels cross the library
 * boundary as blue, green, red, alpha bytes, so the host swap comes after reading and before
 * writing.
 */
#include "tools/grp/png_io.h"

#include <png.h>

#include <bit>
#include <cstring>

namespace grptool {
namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// pos never passes size, so the subtraction cannot wrap, and comparing with the remainder avoids
// an overflowing pos + length. png_error does not return, so the copy is not reached on short
// data.
void ReadCallback(png_structp png, png_bytep out, png_size_t length) {
    Reader* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > r->size - r->pos) png_error(png, "PNG data ends early");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

void WriteCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although empty: given a null flush function, libpng falls back to its own, which treats
// the io pointer as a FILE.
void FlushCallback(png_structp) {}

// The swap is its own inverse, so one function serves both directions. Bytes 30 20 10 FF are
// 0xFF102030 on a little-endian host; a big-endian one sees 0x302010FF and the swap restores
// 0xFF102030.
void SwapForHost(std::vector<std::uint32_t>* pixels) {
    // libpng writes blue, green, red, alpha bytes; that is an A8R8G8B8 value only on a
    // little-endian host.
    if constexpr (std::endian::native == std::endian::big)
        for (std::uint32_t& p : *pixels) p = __builtin_bswap32(p);
}

}  // namespace

bool DecodePng(std::span<const std::uint8_t> bytes, Picture* out, std::string* error) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        *error = "not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        *error = "libpng failed";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    Reader reader{bytes.data(), bytes.size(), 0};
    // Declared before setjmp, so that a jump out of libpng does not skip its destructor.
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        *error = "bad PNG data";
        return false;
    }
    png_set_read_fn(png, &reader, ReadCallback);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // These calls bring the PNG colour types to four 8-bit channels: palette and low-bit grey are
    // expanded, 16-bit samples cut to 8, grey tripled, and opaque alpha added where the image has
    // none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Rows are decoded straight into the pixel vector, so each must take exactly four bytes per
    // pixel.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected row size");
    // A failure after this point leaves out resized and perhaps partly filled.
    out->width = width;
    out->height = height;
    out->pixels.resize(static_cast<std::size_t>(width) * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out->pixels.data() + static_cast<std::size_t>(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    SwapForHost(&out->pixels);
    return true;
}

bool EncodePng(const Picture& picture, std::vector<std::uint8_t>* out, std::string* error) {
    out->clear();
    // A copy, because the swap works in place and the caller's picture is const.
    std::vector<std::uint32_t> pixels = picture.pixels;
    SwapForHost(&pixels);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        *error = "libpng failed";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(picture.height);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        *error = "PNG encoding failed";
        return false;
    }
    png_set_write_fn(png, out, WriteCallback, FlushCallback);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Set after the header is written: it affects only the pixel rows, which are blue first in
    // memory and red first in the file.
    png_set_bgr(png);
    for (std::uint32_t y = 0; y < picture.height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<std::size_t>(y) * picture.width);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPng(const std::string& path, Picture* out, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) {
        *error = "cannot read " + path;
        return false;
    }
    return DecodePng(bytes, out, error);
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!EncodePng(picture, &bytes, error)) return false;
    if (!WriteWholeFile(path, bytes)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace grptool
