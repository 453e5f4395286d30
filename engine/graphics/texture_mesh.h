#pragma once
// The single draw routine: a source rectangle of a texture with a position, a scale,
// three rotations, a centre and an opacity. Sprite mode (768) draws in screen pixels
// through the sprite road; world-quad mode (512) draws a quad in the device's 3D space
// through its fixed camera, one pixel being 0.001 world units. Main thread only.
#include <cstdint>

#include "platform/gpu.h"
#include "platform/matrix.h"

constexpr std::uint32_t MESH_MODE_SPRITE = 768;
constexpr std::uint32_t MESH_MODE_WORLD = 512;

// Centre values from this one up mean that no centre is given.
constexpr float MESH_NO_CENTER = 9990.0f;

class TextureMesh {
public:
    TextureMesh();
    virtual ~TextureMesh();
    TextureMesh(const TextureMesh&) = delete;
    TextureMesh& operator=(const TextureMesh&) = delete;

    void Reset();
    void SetDevice(plat::GpuDevice* device, plat::GpuSprite* sprite);
    int SetBlendMode(std::uint32_t mode);
    // 1 when drawn; 0 without a texture, for alpha 0 or below (or not a number), in
    // sprite mode without a sprite and in world-quad mode without a device.
    int Draw(plat::GpuTexture* texture, float x, float y, float z, int textureWidth, int textureHeight,
             float srcLeft, float srcTop, float srcWidth, float srcHeight, float alpha, float scaleX,
             float scaleY, float rotX, float rotY, float rotZ, float centerX, float centerY);
    static int BuildSpriteTransform(plat::Matrix* out, float x, float y, float width, float height,
                                    float scaleX, float scaleY, float rotX, float rotY, float rotZ,
                                    float centerX, float centerY);
    static int RotateAbout(plat::Matrix* m, float rotX, float rotY, float rotZ, float centerX, float centerY,
                           int translateBefore, int translateAfter);
    static int ScaleAbout(plat::Matrix* m, float scaleX, float scaleY, float centerX, float centerY,
                          int translateBefore, int translateAfter);

    plat::GpuDevice* m_device = nullptr;
    plat::GpuSprite* m_sprite = nullptr;
    std::uint32_t m_mode = MESH_MODE_SPRITE;
    std::uint32_t m_vertexColor[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    std::uint32_t m_baseColor = 0xFFFFFFFF;
    // The last world-quad's vertices and world matrix, as handed to the device.
    plat::GpuVertex m_quad[4] = {};
    plat::Matrix m_world{};
};
