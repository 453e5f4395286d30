/*
 * Turns one draw request into either a sprite call with a matrix or a four-vertex strip with a
 * world transform. Draw folds the opacity into a colour, then m_mode picks the road, so SetDevice
 * must have supplied the matching pointer first. The sprite road chains RotateAbout and
 * ScaleAbout, while the world quad builds its matrix inline. Both multiply each new step on the
 * right, so a point is transformed in the order of the Append calls.
 */
#include "engine/graphics/texture_mesh.h"

#include <cmath>

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

constexpr float kDegrees = 0.017453292f;

// The result overwrites the left operand, so MatrixMultiply has to accept one matrix as both input
// and output.
void Append(plat::Matrix* m, const plat::Matrix& next) { plat::MatrixMultiply(m, m, &next); }

}  // namespace

TextureMesh::TextureMesh() { Reset(); }

TextureMesh::~TextureMesh() = default;

void TextureMesh::Reset() {
    m_device = nullptr;
    m_sprite = nullptr;
    m_mode = MESH_MODE_SPRITE;
    for (auto& c : m_vertexColor) c = 0xFFFFFFFF;
    m_baseColor = 0xFFFFFFFF;
}

void TextureMesh::SetDevice(plat::GpuDevice* device, plat::GpuSprite* sprite) {
    m_device = device;
    m_sprite = sprite;
}

int TextureMesh::SetBlendMode(std::uint32_t mode) {
    m_mode = mode;
    return 1;
}

int TextureMesh::Draw(plat::GpuTexture* texture, float x, float y, float z, int textureWidth,
                      int textureHeight, float srcLeft, float srcTop, float srcWidth, float srcHeight,
                      float alpha, float scaleX, float scaleY, float rotX, float rotY, float rotZ,
                      float centerX, float centerY) {
    // 1. NaN fails the comparison below as well.
    if (!texture) return 0;
    if (!(alpha > 0.0f)) return 0;
    // 2.
    std::uint32_t colour = m_baseColor;
    // At exactly 1 the base colour keeps its own alpha byte; any other opacity replaces it. With a
    // white base, 0.5 gives 127.5, truncated to 127, hence 0x7FFFFFFF. The cap at 255 keeps
    // opacities above 1 within the byte.
    if (alpha != 1.0f) {
        float scaled = alpha * 255.0f;
        std::uint32_t a = scaled >= 255.0f ? 255u : static_cast<std::uint32_t>(scaled);
        colour = (m_baseColor & 0x00FFFFFFu) | a << 24;
    }
    for (auto& c : m_vertexColor) c = colour;
    // 3.
    float right = srcLeft + srcWidth;
    float bottom = srcTop + srcHeight;

    if (m_mode == MESH_MODE_SPRITE) {
        // 4. No clipping to the texture in this mode.
        if (!m_sprite) return 0;
        // Each edge is truncated by itself: left 10.6 and width 5.6 select columns 10 up to 16,
        // while the matrix below still centres on 5.6.
        plat::GpuRect source{static_cast<std::int32_t>(srcLeft), static_cast<std::int32_t>(srcTop),
                             static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
        plat::Matrix m;
        BuildSpriteTransform(&m, x, y, srcWidth, srcHeight, scaleX, scaleY, rotX, rotY, rotZ, centerX,
                             centerY);
        m_sprite->Draw(texture, source, m, colour);
        return 1;
    }

    // 5. Any other mode draws the world quad.
    if (!m_device) return 0;
    // Lighting is always off in the GPU service.
    m_device->SetTexture(texture);
    scaleX *= 0.9998f;
    scaleY *= 0.9998f;
    const float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
    // The excess comes off both the edge and the size, so the rest is not stretched: on a 256-wide
    // texture, left 200 and width 100 become right edge 256 and width 56.
    if (tw < right) {
        srcWidth -= right - tw;
        right = tw;
    }
    if (th < bottom) {
        srcHeight -= bottom - th;
        bottom = th;
    }
    // Taken after clipping, so the default centre is that of the remaining part, 28 for a width of
    // 56.
    float cx = srcWidth * 0.5f, cy = srcHeight * 0.5f;
    if (centerX < MESH_NO_CENTER) cx = centerX;
    if (centerY < MESH_NO_CENTER) cy = centerY;
    // A size of 0 would divide by zero; the coordinates are then 0.
    auto u = [&](float v) { return tw != 0.0f ? v / tw : 0.0f; };
    auto v = [&](float w) { return th != 0.0f ? w / th : 0.0f; };
    m_quad[0] = {cx, srcHeight - cy, 0.0f, m_vertexColor[0], u(right), v(bottom)};
    m_quad[1] = {cx - srcWidth, srcHeight - cy, 0.0f, m_vertexColor[1], u(srcLeft), v(bottom)};
    m_quad[2] = {cx, -cy, 0.0f, m_vertexColor[2], u(right), v(srcTop)};
    m_quad[3] = {cx - srcWidth, -cy, 0.0f, m_vertexColor[3], u(srcLeft), v(srcTop)};

    plat::Matrix w, r;
    plat::MatrixScaling(&w, scaleX * 0.001f, scaleY * 0.001f, 0.001f);
    // The vertices are already relative to the centre, so no translation is needed first. At rotZ
    // 0 this is a half turn that negates both local axes, putting the bottom row, at srcHeight -
    // cy, below the centre.
    Append(&w, *plat::MatrixRotationZ(&r, (360.0f - (rotZ + 180.0f)) * kDegrees));
    Append(&w, *plat::MatrixRotationY(&r, (360.0f - rotY) * kDegrees));
    Append(&w, *plat::MatrixRotationX(&r, (360.0f - rotX) * kDegrees));
    Append(&w, *plat::MatrixTranslation(&r, x * 0.001f, -y * 0.001f, z * 0.001f));
    m_world = w;
    m_device->SetTransform(plat::GPU_TS_WORLD, w);
    m_device->DrawTriangleStrip(m_quad, 4);
    return 1;
}

int TextureMesh::BuildSpriteTransform(plat::Matrix* out, float x, float y, float width, float height,
                                      float scaleX, float scaleY, float rotX, float rotY, float rotZ,
                                      float centerX, float centerY) {
    float cx = centerX < MESH_NO_CENTER ? centerX : width * 0.5f;
    float cy = centerY < MESH_NO_CENTER ? centerY : height * 0.5f;
    plat::Matrix m, t;
    plat::MatrixIdentity(&m);
    RotateAbout(&m, rotX, rotY, rotZ, cx, cy, 1, 0);
    ScaleAbout(&m, scaleX, scaleY, cx, cy, 0, 0);
    // Adding the centre back makes x and y the top-left corner of the unscaled picture. With x
    // 100, width 64 and scale 2, the left edge goes 0, -32, -64, then 68, and the right edge ends
    // at 196.
    Append(&m, *plat::MatrixTranslation(&t, cx + x, cy + y, 0.0f));
    *out = m;
    return 1;
}

int TextureMesh::RotateAbout(plat::Matrix* m, float rotX, float rotY, float rotZ, float centerX,
                             float centerY, int translateBefore, int translateAfter) {
    plat::Matrix t;
    // The sprite road moves the centre to the origin once, here; ScaleAbout then scales around
    // that same origin without translating again.
    if (translateBefore) Append(m, *plat::MatrixTranslation(&t, -centerX, -centerY, 1.0f));
    if (rotZ != 0.0f) Append(m, *plat::MatrixRotationZ(&t, rotZ * kDegrees));
    if (rotY != 0.0f) Append(m, *plat::MatrixRotationY(&t, rotY * kDegrees));
    if (rotX != 0.0f) Append(m, *plat::MatrixRotationX(&t, rotX * kDegrees));
    if (translateAfter) Append(m, *plat::MatrixTranslation(&t, centerX, centerY, 1.0f));
    return 1;
}

int TextureMesh::ScaleAbout(plat::Matrix* m, float scaleX, float scaleY, float centerX, float centerY,
                            int translateBefore, int translateAfter) {
    plat::Matrix t;
    if (translateBefore) Append(m, *plat::MatrixTranslation(&t, -centerX, -centerY, 1.0f));
    if (scaleX != 1.0f || scaleY != 1.0f) Append(m, *plat::MatrixScaling(&t, scaleX, scaleY, 0.001f));
    if (translateAfter) Append(m, *plat::MatrixTranslation(&t, centerX, centerY, 1.0f));
    return 1;
}
