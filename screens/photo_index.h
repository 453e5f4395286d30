#pragma once
// What the photo album knows of the photos. The system file keeps the counter; the
// album's own fields join with the album screen. Main thread.
#include <cstdint>

class PhotoIndex {
public:
    PhotoIndex() = default;
    virtual ~PhotoIndex() = default;

    // The number the next photo taken gets, 0 to 999.
    std::uint32_t m_photoCounter = 0;
};
