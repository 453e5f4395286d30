#pragma once
// What the photo album knows of the photos "photo/photo_NNN.bmp": which numbers exist
// (a bit each, rebuilt by every scan), the one shown and where it stands in the framed
// or the full-size view, and the number the next photo taken gets, which the system
// file keeps. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

class FileLocator;

constexpr std::int32_t kPhotoNumbers = 1000;
constexpr std::uint32_t kPhotoBitsSize = 128;
constexpr std::uint16_t PHOTO_VIEW_FRAMED = 0;
constexpr std::uint16_t PHOTO_VIEW_FULL = 1;

struct PhotoRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class PhotoIndex {
public:
    PhotoIndex();
    virtual ~PhotoIndex() = default;
    PhotoIndex(const PhotoIndex&) = delete;
    PhotoIndex& operator=(const PhotoIndex&) = delete;

    // A fresh, empty bitset; count, last, current and the view back to 0.
    void Clear();
    void FreeBits();
    void SetLocator(FileLocator* locator) { m_locator = locator; }
    // 0 without a bitset or for a number outside 0..999.
    std::uint32_t SetPresent(std::int32_t n);
    std::uint32_t Has(std::int32_t n) const;
    // Sets the bit of every photo file that can be opened; nothing without a locator.
    void Scan();
    // Moves current by n to the next existing photo in that direction, wrapping past
    // either end (0 stays at or moves after current). 0 when there is no photo.
    std::uint32_t Step(std::int32_t n);
    // "photo_%03d" of current; 0 (out untouched) when there is no photo.
    std::uint32_t CurrentName(char* out, std::size_t outSize) const;
    // Where the current photo of w x h stands in the view. 1.
    std::uint32_t Layout(std::int32_t width, std::int32_t height);

    std::int32_t m_count = 0;
    std::int32_t m_last = 0;
    std::int32_t m_current = 0;
    std::unique_ptr<std::uint8_t[]> m_bits;
    std::uint32_t m_bitsSize = kPhotoBitsSize;
    FileLocator* m_locator = nullptr;
    // The number the next photo taken gets, 0 to 999.
    std::uint32_t m_photoCounter = 0;
    std::uint16_t m_viewMode = PHOTO_VIEW_FRAMED;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_spriteX = 0;
    std::int32_t m_frameX = 0;
    std::int32_t m_spriteY = 0;
    std::int32_t m_frameY = 0;
    float m_scale = 0.0f;
    float m_frameScale = 0.0f;
    PhotoRect m_photoRect;
};
