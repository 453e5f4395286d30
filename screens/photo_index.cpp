#include "screens/photo_index.h"

#include <cstdio>
#include <limits>

#include "platform/files.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

bool InRange(std::int32_t n) { return n >= 0 && n < kPhotoNumbers; }

// w x scale truncated, kept inside the int range whatever scale the configuration gives.
std::int32_t Scaled(std::int32_t w, float scale) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const double v = static_cast<double>(w) * static_cast<double>(scale);
    if (v != v) return 0;
    if (v <= kMin) return kMin;
    if (v >= kMax) return kMax;
    return static_cast<std::int32_t>(v);
}

}  // namespace

PhotoIndex::PhotoIndex() { Clear(); }

void PhotoIndex::Clear() {
    FreeBits();
    m_count = m_last = m_current = 0;
    m_viewMode = PHOTO_VIEW_FRAMED;
    m_bits = std::make_unique<std::uint8_t[]>(m_bitsSize);
}

void PhotoIndex::FreeBits() { m_bits.reset(); }

std::uint32_t PhotoIndex::SetPresent(std::int32_t n) {
    if (!m_bits || !InRange(n)) return 0;
    m_bits[n / 8] = static_cast<std::uint8_t>(m_bits[n / 8] | 1u << (n & 7));
    return 1;
}

std::uint32_t PhotoIndex::Has(std::int32_t n) const {
    if (!m_bits || !InRange(n)) return 0;
    return (m_bits[n / 8] >> (n & 7)) & 1u;
}

void PhotoIndex::Scan() {
    if (!m_locator) return;
    for (std::int32_t n = 0; n < kPhotoNumbers; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "photo/photo_%03d.bmp", n);
        if (!plat::Files().Open(path, plat::FileMode::Read)) continue;
        SetPresent(n);
        m_last = n;
        ++m_count;
    }
}

std::uint32_t PhotoIndex::Step(std::int32_t n) {
    if (m_count == 0) return 0;
    const std::int32_t kept = m_current;
    const std::int32_t direction = n >= 0 ? 1 : -1;
    std::int64_t step = n;
    // A count left without its bits (freed, or set past the last number) would search for
    // ever: one round over every number is enough for a photo that is there.
    for (std::int32_t round = 0; round <= kPhotoNumbers + 1; ++round) {
        std::int64_t next = static_cast<std::int64_t>(m_current) + step;
        if (step >= 1 && next > m_last) next = 0;
        if (step < 0 && next < 0) next = m_last;
        m_current = static_cast<std::int32_t>(next);
        if (Has(m_current)) return 1;
        step = direction;
    }
    m_current = kept;
    return 0;
}

std::uint32_t PhotoIndex::CurrentName(char* out, std::size_t outSize) const {
    if (m_count == 0 || !out || outSize == 0) return 0;
    std::snprintf(out, outSize, "photo_%03d", m_current);
    return 1;
}

std::uint32_t PhotoIndex::Layout(std::int32_t width, std::int32_t height) {
    m_width = width;
    m_height = height;
    if (m_viewMode == PHOTO_VIEW_FRAMED) {
        m_scale = m_frameScale;
        const std::int32_t sw = Scaled(width, m_scale), sh = Scaled(height, m_scale);
        // The sprite is scaled about its middle: its scaled corner lands on the frame.
        m_spriteX = static_cast<std::int32_t>(m_frameX - (static_cast<std::int64_t>(width) - sw) / 2);
        m_spriteY = static_cast<std::int32_t>(m_frameY - (static_cast<std::int64_t>(height) - sh) / 2);
        m_photoRect = {m_frameX, m_frameY, static_cast<std::int32_t>(std::int64_t{m_frameX} + sw),
                       static_cast<std::int32_t>(std::int64_t{m_frameY} + sh)};
    } else if (m_viewMode == PHOTO_VIEW_FULL) {
        m_scale = 1.0f;
        m_spriteX = m_spriteY = 0;
        m_photoRect = {-1, -1, -1, -1};
    }
    return 1;
}
