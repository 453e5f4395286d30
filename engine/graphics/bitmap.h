#pragma once
// A picture in system memory with a 24-bit BMP reader and writer: save thumbnails and
// album photos. Main thread only (it is not shared).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr std::size_t BMP_HEADER_SIZE = 54;

class Bitmap {
public:
    enum : std::uint8_t {
        KIND_EMPTY = 0,
        KIND_OWNED_24 = 1,
        KIND_OWNED_32 = 17,
        // A 32-bit buffer made by Texture::CopyPixels with new[]; released with delete[].
        KIND_ATTACHED_32 = 18,
    };
    enum : int { FORMAT_24 = 1, FORMAT_32 = 17 };

    Bitmap() { Clear(); }
    ~Bitmap() { Free(); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Zeroes every field without releasing anything.
    void Clear();
    // Releases the buffer by kind, then Clear.
    void Free();
    // Owned buffer of width x height (each taken modulo 65536) for kind 1 or 17.
    int Allocate(std::uint32_t width, std::uint32_t height, std::uint8_t kind);
    // Describes a buffer that the caller attaches with SetPixels; allocates nothing.
    void SetFormat(int format, std::uint8_t kind, std::uint32_t width, std::uint32_t height);
    void SetPixels(std::uint8_t* pixels) { m_pixels = pixels; }

    // Reads a 24- or 32-bit uncompressed BMP. With flip the memory rows are top row first,
    // without it they keep the file's bottom-up order. 0 when the file cannot be read, its
    // headers disagree with its size, or the buffer cannot be allocated (the bitmap is
    // then unchanged).
    int LoadBmp(const char* path, int flip);
    int LoadBmpBytes(std::span<const std::uint8_t> file, int flip);

    // Writes the rectangle x, y, w, h (clipped to the bitmap) as a 24-bit BMP; a 32-bit
    // bitmap loses its alpha. flip writes the memory rows last to first. 0 for an empty
    // bitmap or rectangle, or when the file cannot be written.
    int SaveBmp(const char* path, int x, int y, int w, int h, int flip) const;
    bool EncodeBmp(int x, int y, int w, int h, int flip, std::vector<std::uint8_t>* out) const;

    std::uint8_t Kind() const { return m_kind; }
    std::uint8_t BitsPerPixel() const { return m_bitsPerPixel; }
    std::uint8_t* Pixels() const { return m_pixels; }
    std::uint32_t Width() const { return m_width; }
    std::uint32_t Height() const { return m_height; }
    // width x height x 3, whatever the bit count, as the format record keeps it.
    std::uint32_t ByteSize() const { return m_byteSize; }
    std::uint32_t PixelCount() const { return m_pixelCount; }
    std::uint32_t Stride() const { return m_stride; }
    std::uint8_t* Row(std::uint32_t row) const { return m_pixels + static_cast<std::size_t>(row) * m_stride; }

private:
    std::uint8_t m_kind;
    std::uint8_t m_bitsPerPixel;
    std::uint8_t* m_pixels;
    std::uint32_t m_width;
    std::uint32_t m_height;
    std::uint32_t m_byteSize;
    std::uint32_t m_pixelCount;
    std::uint32_t m_stride;
};
