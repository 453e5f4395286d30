// PNG through libpng's simplified reader, JPEG through libjpeg; both report damaged
// data as failure rather than ending the program.
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/picture/picture_io.h"

namespace plat {

namespace {

// Whether the compressed rows of a PNG could fill its picture: deflate gives at most 1032
// bytes per byte, and each row takes a filter byte and its pixels at the header's depth.
bool PngDataCanHold(const std::uint8_t* data, std::size_t size, std::uint32_t width, std::uint32_t height) {
    // The reader has checked the header: IHDR first, its depth and colour type at 24 and 25.
    static const std::uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint32_t depth = data[24], colourType = data[25] < 7 ? data[25] : 0;
    const std::uint64_t rowBytes =
        (static_cast<std::uint64_t>(width) * kChannels[colourType] * depth + 7) / 8 + 1;
    return rowBytes * height <= static_cast<std::uint64_t>(size) * 1032;
}

}  // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, Picture* out, std::uint32_t maxSide) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    if (!picture::SidesFit(image.width, image.height, maxSide) ||
        !PngDataCanHold(data, size, image.width, image.height) ||
        !picture::StartPicture(out, image.width, image.height, alpha, maxSide)) {
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), static_cast<png_int_32>(out->width * 4),
                               nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int warnings;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Warnings are how libjpeg reports damaged data it papered over (a truncated file
// decodes as grey); a picture with any is refused.
void JpegQuiet(j_common_ptr info, int level) {
    if (level < 0) reinterpret_cast<JpegError*>(info->err)->warnings++;
}

// Kept apart from the caller so that no object with a destructor lives across setjmp.
bool JpegRead(jpeg_decompress_struct* info, JpegError* error, const std::uint8_t* data, std::size_t size,
              Picture* out, std::vector<std::uint8_t>* row, std::uint32_t maxSide) {
    if (setjmp(error->jump)) return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
    // Checked before the decoder takes its buffers (a progressive picture holds all its
    // coefficients): every 8 x 8 block of the fullest component takes at least one
    // Huffman-coded bit of data.
    const std::uint64_t pixels = static_cast<std::uint64_t>(info->image_width) * info->image_height;
    if (!picture::SidesFit(info->image_width, info->image_height, maxSide) ||
        (!info->arith_code && pixels > static_cast<std::uint64_t>(size) * 512))
        return false;
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    if (info->output_components != 3 ||
        !picture::StartPicture(out, info->output_width, info->output_height, false, maxSide))
        return false;
    row->resize(static_cast<std::size_t>(info->output_width) * 3);
    while (info->output_scanline < info->output_height) {
        std::uint32_t y = info->output_scanline;
        JSAMPROW rows[1] = {row->data()};
        if (jpeg_read_scanlines(info, rows, 1) != 1) return false;
        for (std::uint32_t x = 0; x < out->width; ++x)
            picture::PutPixel(out, x, y, (*row)[x * 3 + 2], (*row)[x * 3 + 1], (*row)[x * 3], 255);
    }
    jpeg_finish_decompress(info);
    return error->warnings == 0;
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Picture* out, std::uint32_t maxSide) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    std::vector<std::uint8_t> row;
    bool ok = JpegRead(&info, &error, data, size, out, &row, maxSide);
    jpeg_destroy_decompress(&info);
    return ok;
}

}  // namespace plat
