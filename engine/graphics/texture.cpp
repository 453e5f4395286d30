/*
 * Creates or loads a GPU texture and edits its pixels on the CPU. Load chooses by file extension
 * between ordinary pictures, whose texture has exactly their size, and LoadGrp, which goes through
 * Create and so asks for power-of-two sides. A texture thus has a picture size and a texture size,
 * with any padding to the right of and below the picture. The pixel methods take Lock, work
 * through the returned pointer and pitch, and Unlock; locks do not nest, so a caller holding one
 * must release it before using them. Create and Load start with Release, so the previous texture
 * is gone even when they fail.
 */
#include "engine/graphics/texture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/base/random.h"
#include "engine/graphics/grp_image.h"
#include "platform/picture.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// ext must be four upper-case characters, since only the path is folded: "a.Png" matches ".PNG".
// Paths shorter than that never match.
bool EndsWith(const char* path, const char* ext) {
    std::size_t n = std::strlen(path);
    if (n < 4) return false;
    for (int i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(path[n - 4 + i])) != ext[i]) return false;
    return true;
}

// Smallest power of two not below v: 640 gives 1024, 512 stays 512 and 0 gives 1. The loop stops
// at 0x80000000 because another shift would make p 0 and the loop would never end.
std::uint32_t PowerOfTwo(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Pixels that already hold the value are not written: pages of a texture's copy that are
// never written (its padding, mostly) cost no memory.
void FillRow(std::uint32_t* row, std::uint32_t count, std::uint32_t value) {
    for (std::uint32_t x = 0; x < count; ++x)
        if (row[x] != value) row[x] = value;
}

// On a little-endian machine the bytes lie in memory as blue, green, red, alpha, so code that
// works on bytes finds blue at p[0] and alpha at p[3].
std::uint32_t Argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | b;
}

}  // namespace

Texture::Texture() = default;

Texture::~Texture() { Release(); }

void Texture::Release() {
    // A texture still locked is unlocked before it is destroyed, so failure paths may call Release
    // without Unlock.
    if (m_texture && m_locked) m_texture->Unlock();
    m_texture.reset();
    m_imageWidth = m_imageHeight = m_textureWidth = m_textureHeight = 0;
    m_locked = 0;
    m_effect = 0;
}

// The picture keeps the size asked for while the texture is rounded up: 640 x 480 asks the device
// for 1024 x 512. The new pixels are not cleared here.
int Texture::Create(plat::GpuDevice* device, std::uint32_t width, std::uint32_t height,
                    plat::GpuFormat format, plat::GpuPool pool) {
    Release();
    if (!device) return 0;
    std::uint32_t tw = PowerOfTwo(width), th = PowerOfTwo(height);
    if (device->CreateTexture(tw, th, 0, format, pool, &m_texture) != plat::GPU_OK || !m_texture) {
        m_texture.reset();
        return 0;
    }
    // The sizes come from the texture that was made, not from tw and th, so row loops stay inside
    // the real one. Methods that work on the picture take the smaller of both sizes for the same
    // reason.
    m_textureWidth = m_texture->Width();
    m_textureHeight = m_texture->Height();
    m_imageWidth = width;
    m_imageHeight = height;
    return 1;
}

// A path without one of the loose extensions goes to LoadGrp, which accepts only .GRP and .PAC;
// offset is used only there.
int Texture::Load(plat::GpuDevice* device, const char* path, std::uint32_t offset, plat::GpuPool pool) {
    Release();
    if (!device || !path) return 0;
    static const char* const kLoose[] = {".BMP", ".TGA", ".DDS", ".DIB", ".JPG", ".PNG"};
    bool loose = false;
    for (const char* ext : kLoose) loose = loose || EndsWith(path, ext);
    if (!loose) return LoadGrp(device, path, offset);
    // Loose pictures are whole files: the offset does not apply. The texture takes the
    // picture's own size.
    plat::Picture picture;
    if (!plat::LoadPictureFile(path, &picture, device->MaxTextureSize())) return 0;
    plat::GpuFormat format = picture.hasAlpha ? plat::GPU_FMT_A8R8G8B8 : plat::GPU_FMT_X8R8G8B8;
    if (device->CreateTexture(picture.width, picture.height, 0, format, pool, &m_texture) != plat::GPU_OK ||
        !m_texture) {
        m_texture.reset();
        return 0;
    }
    m_imageWidth = m_textureWidth = picture.width;
    m_imageHeight = m_textureHeight = picture.height;
    LockedRect rect;
    if (!Lock(&rect)) {
        Release();
        return 0;
    }
    // Copied row by row because the texture's pitch may be larger than the picture's width x 4
    // bytes.
    for (std::uint32_t y = 0; y < picture.height; ++y)
        std::memcpy(rect.bits + static_cast<std::size_t>(y) * rect.pitch,
                    picture.pixels.data() + static_cast<std::size_t>(y) * picture.width * 4,
                    static_cast<std::size_t>(picture.width) * 4);
    Unlock();
    return 1;
}

// The arguments are checked before Release, so a direct call with a wrong extension keeps the
// current texture. Later failures leave the object empty.
int Texture::LoadGrp(plat::GpuDevice* device, const char* path, std::uint32_t offset) {
    if (!device || !path || !(EndsWith(path, ".GRP") || EndsWith(path, ".PAC"))) return 0;
    Release();
    // The whole picture (header, planes, tile block) from the offset; a file cut short fails.
    std::vector<std::uint8_t> bytes;
    GrpHeader header;
    if (!GrpImage::ReadFile(path, offset, &bytes) || !GrpImage::ReadHeader(bytes, &header)) return 0;
    // Sizes from the file are checked before the texture takes memory: one the device
    // cannot make, or one the data cannot fill, is refused at once.
    const std::uint32_t limit = device->MaxTextureSize();
    // The rounded sides are compared because Create will ask for those: a width of 1100 needs 2048
    // and fails on a device limited to 1024.
    if (PowerOfTwo(header.width) > limit || PowerOfTwo(header.height) > limit || !GrpImage::CanHold(bytes))
        return 0;
    if (!Create(device, header.width, header.height, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED))
        return 0;
    LockedRect rect;
    if (!Lock(&rect)) {
        Release();
        return 0;
    }
    const std::uint32_t clear = GrpImage::ClearValue(header);
    // Decode writes only the content rectangle, so the whole texture, padding included, must hold
    // the clear value first.
    for (std::uint32_t y = 0; y < m_textureHeight; ++y) FillRow(PixelRow(rect, y), m_textureWidth, clear);
    // A damaged picture takes the failure path rather than showing a blank texture.
    int decoded = GrpImage::Decode(bytes, PixelRow(rect, 0), m_textureWidth, m_textureHeight);
    Unlock();
    if (!decoded) {
        Release();
        return 0;
    }
    return 1;
}

// Fails when the texture is missing or already locked; out is filled only on success. Each
// successful call needs one Unlock, or all later locks fail.
int Texture::Lock(LockedRect* out) {
    if (!out || !m_texture || m_locked) return 0;
    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    if (!m_texture->Lock(&bits, &pitch)) return 0;
    out->bits = bits;
    out->pitch = static_cast<std::int32_t>(pitch);
    m_locked = 1;
    return 1;
}

int Texture::Unlock() {
    if (!m_texture || !m_locked) return 0;
    // Cleared before the device call, so a failed unlock does not block later locks.
    m_locked = 0;
    return m_texture->Unlock() ? 1 : 0;
}

// Covers the padding too, unlike FillRectRgb, which stops at the picture's edge.
int Texture::Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    LockedRect rect;
    if (!Lock(&rect)) return 0;
    std::uint32_t colour = Argb(alpha, red, green, blue);
    for (std::uint32_t y = 0; y < m_textureHeight; ++y) FillRow(PixelRow(rect, y), m_textureWidth, colour);
    Unlock();
    return 1;
}

int Texture::FillRectRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int x, int y, int w,
                         int h) {
    LockedRect rect;
    if (!Lock(&rect)) return 0;
    // Clipped to the picture (and so to the texture) on every side.
    std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
    // The sum is made in 64 bits so that x + w cannot overflow. With a picture 100 wide, x = -10
    // and w = 30 fill columns 0 to 19; a rectangle wholly outside leaves the range empty.
    std::int64_t x1 =
        std::min<std::int64_t>(static_cast<std::int64_t>(x) + w, std::min(m_imageWidth, m_textureWidth));
    std::int64_t y1 =
        std::min<std::int64_t>(static_cast<std::int64_t>(y) + h, std::min(m_imageHeight, m_textureHeight));
    // Alpha 0 in the colour lets the OR below keep each pixel's own alpha.
    std::uint32_t colour = Argb(0, red, green, blue);
    for (std::int64_t row = y0; row < y1; ++row) {
        std::uint32_t* p = PixelRow(rect, static_cast<std::uint32_t>(row));
        for (std::int64_t col = x0; col < x1; ++col) p[col] = (p[col] & 0xFF000000u) | colour;
    }
    Unlock();
    return 1;
}

// Sets one alpha over the whole texture, padding included, and keeps the colours. Pixels that
// already have it are not written.
int Texture::SetAlpha(std::uint8_t alpha) {
    LockedRect rect;
    if (!Lock(&rect)) return 0;
    std::uint32_t a = static_cast<std::uint32_t>(alpha) << 24;
    for (std::uint32_t y = 0; y < m_textureHeight; ++y) {
        std::uint32_t* p = PixelRow(rect, y);
        for (std::uint32_t x = 0; x < m_textureWidth; ++x)
            if ((p[x] & 0xFF000000u) != a) p[x] = (p[x] & 0x00FFFFFFu) | a;
    }
    Unlock();
    return 1;
}

// Changes the picture area in place, so effects add up: 3 applied twice restores the colours, 11
// applied twice quarters the alpha. An effect number not listed here counts as success and changes
// nothing, even without a texture.
int Texture::ApplyEffect(std::uint32_t effect) {
    if (effect != 1 && effect != 2 && effect != 3 && effect != 10 && effect != 11) return 1;
    LockedRect rect;
    if (!Lock(&rect)) return 0;
    std::uint32_t w = std::min(m_imageWidth, m_textureWidth), h = std::min(m_imageHeight, m_textureHeight);
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = rect.bits + static_cast<std::size_t>(y) * rect.pitch;
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = row + x * 4;
            // Taken before the switch overwrites the channels; integer mean, so 10, 20 and 31 give
            // 20.
            int grey = (p[0] + p[1] + p[2]) / 3;
            switch (effect) {
                case 1:
                    p[0] = p[1] = p[2] = static_cast<std::uint8_t>(grey);
                    break;
                case 2: {
                    // Two draws per pixel, in separate statements so that red gets the first and
                    // green the second.
                    int r1 = NextRandom();
                    int r2 = NextRandom();
                    // The limit is applied before narrowing to a byte: grey 240 plus 30 is 270,
                    // which would wrap to 14 instead of staying at 255.
                    p[2] = static_cast<std::uint8_t>(std::min(grey + 30 + r1 % 20, 255));
                    p[1] = static_cast<std::uint8_t>(std::min(grey + 20 + r2 % 20, 255));
                    p[0] = static_cast<std::uint8_t>(grey);
                    break;
                }
                case 3:
                    p[0] = static_cast<std::uint8_t>(255 - p[0]);
                    p[1] = static_cast<std::uint8_t>(255 - p[1]);
                    p[2] = static_cast<std::uint8_t>(255 - p[2]);
                    break;
                // Rows 0, 2, 4 and so on become transparent, with their colours kept; odd rows are
                // untouched.
                case 10:
                    if (y % 2 == 0) p[3] = 0;
                    break;
                // The same rows at half alpha, rounded down: 255 becomes 127.
                case 11:
                    if (y % 2 == 0) p[3] = static_cast<std::uint8_t>(p[3] / 2);
                    break;
            }
        }
    }
    m_effect = effect;
    Unlock();
    return 1;
}

namespace {

// out[i] = max(out[i], in[i]), in blocks the compiler turns into vector code.
void MaxInto(std::uint8_t* __restrict out, const std::uint8_t* __restrict in, std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        for (std::size_t k = 0; k < 16; ++k) out[i + k] = std::max(out[i + k], in[i + k]);
    // The last n % 16 bytes: for n = 35 the blocks cover 32 and this loop the other 3.
    for (; i < n; ++i) out[i] = std::max(out[i], in[i]);
}

}  // namespace

// With mode 100 each alpha becomes the largest within radius pixels in both directions and the
// colour becomes white, which thickens text into an outline or shadow shape. Any other mode only
// sets the corner pixel. A radius below 1 does nothing and returns 1.
int Texture::DilateAlpha(int mode, int radius) {
    if (radius < 1) return 1;
    LockedRect rect;
    if (!Lock(&rect)) return 0;
    const std::uint32_t iw = std::min(m_imageWidth, m_textureWidth),
                        ih = std::min(m_imageHeight, m_textureHeight);
    const auto span = static_cast<std::uint32_t>(2 * radius);
    const auto r = static_cast<std::uint32_t>(radius);
    // The filter reads the alpha as it was before the corner pixel below is set. The
    // maximum over a square is the maximum over its rows of the maxima along them. Rows
    // without any alpha (most of a text page) give maxima of 0 without reading further.
    std::vector<std::uint8_t> rowMax, used;
    // The window is span + 1 pixels wide and must fit inside the picture. For a width of 10 and
    // radius 2, span is 4 and cols is 6: windows start at columns 0 to 5 and results go to columns
    // 2 to 7, so a border of radius pixels is not filtered.
    const bool filter = mode == 100 && span < iw && span < ih;
    const std::uint32_t cols = filter ? iw - span : 0;
    if (filter) {
        rowMax.assign(static_cast<std::size_t>(cols) * ih, 0);
        used.assign(ih, 0);
        std::vector<std::uint8_t> alpha(iw);
        for (std::uint32_t y = 0; y < ih; ++y) {
            const std::uint8_t* a = rect.bits + static_cast<std::size_t>(y) * rect.pitch + 3;
            std::uint8_t any = 0;
            for (std::uint32_t x = 0; x < iw; ++x) {
                alpha[x] = a[static_cast<std::size_t>(x) * 4];
                any |= alpha[x];
            }
            // The OR of a row's alphas is nonzero exactly when one of them is, so it serves as the
            // flag for a row with coverage.
            used[y] = any;
            if (!any) continue;
            std::uint8_t* out = rowMax.data() + static_cast<std::size_t>(y) * cols;
            std::memcpy(out, alpha.data(), cols);
            // Each pass compares with the row shifted one pixel further, so out[x] ends as the
            // maximum of alpha[x] to alpha[x + span]. Since cols + span equals iw, no shift reads
            // past the row.
            for (std::uint32_t xx = 1; xx <= span; ++xx) MaxInto(out, alpha.data() + xx, cols);
        }
    }
    // Makes the first pixel of the picture's bottom row opaque. The filter starts at column
    // radius, at least 1, so it never overwrites this pixel.
    if (ih > 0 && iw > 0) PixelRow(rect, ih - 1)[0] |= 0xFF000000u;
    if (filter) {
        std::vector<std::uint8_t> best(cols);
        for (std::uint32_t j = 0; j + span < ih; ++j) {
            // j is the window's top row and the result belongs to its centre, j + r. Writing into
            // the texture here is harmless because the filter now reads only rowMax.
            std::uint32_t* out = PixelRow(rect, j + r) + r;
            std::uint8_t any = 0;
            for (std::uint32_t yy = j; yy <= j + span; ++yy) any |= used[yy];
            if (!any) {
                std::fill_n(out, cols, 0x00FFFFFFu);
                continue;
            }
            // Second half of the filter: the row maxima of rows j to j + span are merged column by
            // column, giving the maximum over the square.
            std::memcpy(best.data(), rowMax.data() + static_cast<std::size_t>(j) * cols, cols);
            for (std::uint32_t yy = j + 1; yy <= j + span; ++yy)
                MaxInto(best.data(), rowMax.data() + static_cast<std::size_t>(yy) * cols, cols);
            for (std::uint32_t i = 0; i < cols; ++i)
                out[i] = static_cast<std::uint32_t>(best[i]) << 24 | 0x00FFFFFFu;
        }
    }
    Unlock();
    return 1;
}

// Gives the caller a new buffer of the picture's size without gaps between rows. *out is replaced
// only on success.
int Texture::CopyPixels(std::unique_ptr<std::uint8_t[]>* out) {
    if (!out) return 0;
    LockedRect rect;
    if (!Lock(&rect)) return 0;
    std::size_t rowBytes = static_cast<std::size_t>(m_imageWidth) * 4;
    auto copy = std::make_unique<std::uint8_t[]>(rowBytes * m_imageHeight);
    // Rows and columns beyond the texture stay zero.
    std::size_t copyBytes = static_cast<std::size_t>(std::min(m_imageWidth, m_textureWidth)) * 4;
    for (std::uint32_t y = 0; y < std::min(m_imageHeight, m_textureHeight); ++y)
        std::memcpy(copy.get() + y * rowBytes, rect.bits + static_cast<std::size_t>(y) * rect.pitch,
                    copyBytes);
    Unlock();
    *out = std::move(copy);
    return 1;
}

// Takes one pixel per grid cell, at its top-left corner, without averaging. out must hold countX x
// countY x 3 bytes, with counts below 1 taken as 1, and receives blue, green, red.
int Texture::SampleGrid(std::uint8_t* out, int countX, int countY) {
    if (!out) return 0;
    countX = std::max(countX, 1);
    countY = std::max(countY, 1);
    LockedRect rect;
    if (!Lock(&rect)) return 0;
    // Whole steps: width 100 with 8 columns gives step 12 and samples at 0, 12 up to 84. More
    // columns than pixels give step 0, so every sample comes from column 0.
    std::uint32_t stepX = m_imageWidth / static_cast<std::uint32_t>(countX);
    std::uint32_t stepY = m_imageHeight / static_cast<std::uint32_t>(countY);
    for (int j = 0; j < countY; ++j)
        for (int i = 0; i < countX; ++i) {
            std::uint32_t x = static_cast<std::uint32_t>(i) * stepX,
                          y = static_cast<std::uint32_t>(j) * stepY;
            std::uint8_t* o = out + (static_cast<std::size_t>(j) * countX + i) * 3;
            // Points of the picture that lie beyond the texture read as black.
            if (x >= m_textureWidth || y >= m_textureHeight) {
                o[0] = o[1] = o[2] = 0;
                continue;
            }
            const std::uint8_t* p = rect.bits + static_cast<std::size_t>(y) * rect.pitch + x * 4;
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
        }
    Unlock();
    return 1;
}

// Copies the picture at a new size by picking single source pixels, without smoothing. The result
// is nw x nh pixels without gaps, where each side is the scaled size rounded down, so a caller
// must round the same way to know the row length.
int Texture::CopyScaled(std::unique_ptr<std::uint8_t[]>* out, float scaleX, float scaleY,
                        std::uint32_t maxSide) {
    if (!out) return 0;
    if (scaleX == 1.0f && scaleY == 1.0f) return CopyPixels(out);
    double nwd = static_cast<double>(m_imageWidth) * scaleX,
           nhd = static_cast<double>(m_imageHeight) * scaleY;
    // A scale that leaves no pixel (or is not a number) gives nothing to copy; one past
    // the largest texture could never be shown, and is refused before it takes memory.
    if (!(nwd >= 1.0) || !(nhd >= 1.0) || nwd >= static_cast<double>(maxSide) + 1.0 ||
        nhd >= static_cast<double>(maxSide) + 1.0)
        return 0;
    // Rounds down: 101 x 0.5 = 50.5 gives 50. The test above lets a fraction past maxSide through
    // because it is dropped here.
    auto nw = static_cast<std::uint32_t>(nwd), nh = static_cast<std::uint32_t>(nhd);
    LockedRect rect;
    if (!Lock(&rect)) return 0;
    auto copy = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(nw) * nh * 4);
    // The step comes from the rounded size, so the samples span the whole picture: 101 / 50 = 2.02
    // picks columns 0, 2, 4 and so on.
    float stepX = static_cast<float>(m_imageWidth) / static_cast<float>(nw);
    float stepY = static_cast<float>(m_imageHeight) / static_cast<float>(nh);
    std::uint32_t maxX = std::min(m_imageWidth, m_textureWidth),
                  maxY = std::min(m_imageHeight, m_textureHeight);
    double rowSum = 0.0;
    for (std::uint32_t j = 0; j < nh; ++j) {
        // The limit keeps the index inside the texture when it is smaller than the picture or the
        // added steps drift upwards. maxY - 1 does not wrap for a picture height of 0, since that
        // was refused above.
        std::uint32_t sy = std::min(static_cast<std::uint32_t>(rowSum), maxY - 1);
        const std::uint32_t* src = PixelRow(rect, sy);
        auto* dst = reinterpret_cast<std::uint32_t*>(copy.get() + static_cast<std::size_t>(j) * nw * 4);
        double colSum = 0.0;
        for (std::uint32_t i = 0; i < nw; ++i) {
            dst[i] = src[std::min(static_cast<std::uint32_t>(colSum), maxX - 1)];
            colSum += stepX;
        }
        rowSum += stepY;
    }
    Unlock();
    *out = std::move(copy);
    return 1;
}

// For a source that is exactly w pixels per row, read from its first pixel.
int Texture::BlitWhole(int x, int y, int w, int h, const std::uint8_t* pixels, int format) {
    return Blit(x, y, 0, 0, w, h, pixels, w, format);
}

// Copies a rectangle of caller pixels to (dstX, dstY), clipped to the texture. Formats 3 and 24
// read 3 bytes per pixel and become opaque, 4 and 132 copy 4 bytes unchanged, and 32 blends by
// source alpha; other formats return 1 and do nothing. Only the destination is clipped, so the
// caller must make sure the source rectangle lies inside pixels.
int Texture::Blit(int dstX, int dstY, int srcX, int srcY, int w, int h, const std::uint8_t* pixels,
                  int srcWidth, int format) {
    if (format != 3 && format != 24 && format != 4 && format != 32 && format != 132) return 1;
    if (!pixels) return 0;
    LockedRect rect;
    if (!Lock(&rect)) return 0;
    auto tw = static_cast<std::int64_t>(m_textureWidth), th = static_cast<std::int64_t>(m_textureHeight);
    if (format == 4) {
        // Whole source rows, clipped to the texture.
        for (std::int64_t r = 0; r < h; ++r) {
            std::int64_t dy = dstY + r;
            if (dy < 0 || dy >= th) continue;
            // from and to are source columns. With dstX = -5, srcWidth 100 and a texture 64 wide
            // they are 5 and 69, so 64 pixels land in columns 0 to 63.
            std::int64_t from = std::max<std::int64_t>(0, -static_cast<std::int64_t>(dstX));
            std::int64_t to = std::min<std::int64_t>(srcWidth, tw - dstX);
            if (to <= from) continue;
            std::memcpy(rect.bits + dy * rect.pitch + (dstX + from) * 4, pixels + (r * srcWidth + from) * 4,
                        static_cast<std::size_t>(to - from) * 4);
        }
        Unlock();
        return 1;
    }
    if (format == 132) {
        // Pixels as they are: each row's part inside the texture in one copy.
        const std::int64_t from = std::max<std::int64_t>(0, -static_cast<std::int64_t>(dstX));
        const std::int64_t to = std::min<std::int64_t>(w, tw - dstX);
        for (std::int64_t r = 0; r < h && to > from; ++r) {
            std::int64_t dy = dstY + r;
            if (dy < 0 || dy >= th) continue;
            std::memcpy(rect.bits + dy * rect.pitch + (dstX + from) * 4,
                        pixels + ((static_cast<std::int64_t>(srcY) + r) * srcWidth + srcX + from) * 4,
                        static_cast<std::size_t>(to - from) * 4);
        }
        Unlock();
        return 1;
    }
    std::size_t bytes = (format == 3 || format == 24) ? 3 : 4;
    for (std::int64_t r = 0; r < h; ++r) {
        std::int64_t dy = dstY + r;
        if (dy < 0 || dy >= th) continue;
        std::uint8_t* drow = rect.bits + dy * rect.pitch;
        const std::uint8_t* srow = pixels + (static_cast<std::int64_t>(srcY + r) * srcWidth + srcX) *
                                                static_cast<std::int64_t>(bytes);
        for (std::int64_t c = 0; c < w; ++c) {
            std::int64_t dx = dstX + c;
            if (dx < 0 || dx >= tw) continue;
            std::uint8_t* d = drow + dx * 4;
            const std::uint8_t* s = srow + c * static_cast<std::int64_t>(bytes);
            if (bytes == 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            } else if (format == 132) {
                std::memcpy(d, s, 4);
            } else {
                unsigned a = s[3];
                // A fully transparent source pixel leaves the destination alone, its alpha
                // included.
                if (a == 0) continue;
                // Copied directly because the division by 256 below would fall short: 255 over 0
                // at alpha 255 would give 254.
                if (a == 255) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                } else {
                    for (int k = 0; k < 3; ++k) {
                        // Moves the old value towards the source by alpha / 256: 200 over 100 at
                        // alpha 128 adds 12800 / 256 = 50 and gives 150. Downwards, 100 over 101
                        // has diff -128, which rounds to -1 where plain division would give 0 and
                        // leave the value unchanged.
                        int diff = (static_cast<int>(s[k]) - static_cast<int>(d[k])) * static_cast<int>(a);
                        // floor of a possibly negative quotient
                        int step = diff >= 0 ? diff / 256 : -((-diff + 255) / 256);
                        d[k] = static_cast<std::uint8_t>(d[k] + step);
                    }
                }
                // Any pixel that was touched ends opaque, even where the source was only partly
                // so.
                d[3] = 255;
            }
        }
    }
    Unlock();
    return 1;
}
