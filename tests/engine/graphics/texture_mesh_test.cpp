#include "engine/graphics/texture_mesh.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/graphics/texture.h"
#include "tests/engine/graphics/graphics_test_support.h"

namespace {

class MeshTest : public testing_support::GraphicsFixture {
protected:
    void Start(std::uint32_t width, std::uint32_t height) {
        ASSERT_EQ(device.Create(plat::kNoWindow, 0, width, height, 0), 1);
        mesh.SetDevice(device.Device(), device.Sprite());
        m_width = width;
        m_height = height;
    }
    // A picture in four quadrants: top-left red, top-right green, bottom-left blue,
    // bottom-right white.
    void Quadrants(Texture& t, std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
        ASSERT_EQ(t.Create(device.Device(), w, h, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
        LockedRect r;
        ASSERT_EQ(t.Lock(&r), 1);
        for (std::uint32_t y = 0; y < t.m_textureHeight; ++y)
            for (std::uint32_t x = 0; x < t.m_textureWidth; ++x) {
                bool right = x >= w / 2, bottom = y >= h / 2;
                std::uint32_t c =
                    !bottom ? (!right ? 0xFF0000u : 0x00FF00u) : (!right ? 0x0000FFu : 0xFFFFFFu);
                reinterpret_cast<std::uint32_t*>(r.bits + y * r.pitch)[x] =
                    static_cast<std::uint32_t>(alpha) << 24 | c;
            }
        ASSERT_EQ(t.Unlock(), 1);
    }
    // Draws with scale 1, no rotation and no centre unless given.
    int Draw(Texture& t, float x, float y, float alpha, float rotZ = 0, float scale = 1) {
        return mesh.Draw(t.Gpu(), x, y, 0, static_cast<int>(t.m_textureWidth),
                         static_cast<int>(t.m_textureHeight), 0, 0, static_cast<float>(t.m_imageWidth),
                         static_cast<float>(t.m_imageHeight), alpha, scale, scale, 0, 0, rotZ, MESH_NO_CENTER,
                         MESH_NO_CENTER);
    }
    std::vector<std::uint8_t> Capture() {
        std::vector<std::uint8_t> out(m_width * m_height * 3);
        EXPECT_EQ(
            device.CaptureBackBuffer(out.data(), 0, 0, static_cast<int>(m_width), static_cast<int>(m_height)),
            1);
        return out;
    }
    std::uint32_t Px(const std::vector<std::uint8_t>& out, int x, int y) {
        const std::uint8_t* p = &out[(y * m_width + x) * 3];
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }

    TextureMesh mesh;
    std::uint32_t m_width = 0, m_height = 0;
};

TEST_F(MeshTest, ColourAndRefusals) {
    Start(16, 16);
    Texture t;
    Quadrants(t, 8, 8);
    struct Row {
        const char* name;
        float alpha;
        int result;
        std::uint32_t colour;
    } rows[] = {
        {"half", 0.5f, 1, 0x7FFFFFFFu},  // trunc(127.5)
        {"whole", 1.0f, 1, 0xFFFFFFFFu},
        {"above one is limited", 1.5f, 1, 0xFFFFFFFFu},
        {"just above zero", 0.001f, 1, 0x00FFFFFFu},
        {"zero", 0.0f, 0, 0},
        {"negative", -0.5f, 0, 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0, 0},
    };
    for (const Row& r : rows) {
        for (auto& c : mesh.m_vertexColor) c = 0x12345678u;
        EXPECT_EQ(Draw(t, 0, 0, r.alpha), r.result) << r.name;
        if (r.result) {
            for (std::uint32_t c : mesh.m_vertexColor) EXPECT_EQ(c, r.colour) << r.name;
        }
    }
    // The base colour's alpha is the one replaced.
    mesh.m_baseColor = 0xFF102030u;
    ASSERT_EQ(Draw(t, 0, 0, 0.5f), 1);
    EXPECT_EQ(mesh.m_vertexColor[0], 0x7F102030u);
    mesh.m_baseColor = 0xFFFFFFFFu;

    EXPECT_EQ(mesh.Draw(nullptr, 0, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 0, 0, 0, 9990, 9990), 0);
    mesh.SetDevice(device.Device(), nullptr);
    EXPECT_EQ(Draw(t, 0, 0, 1), 0);  // sprite mode needs the sprite
    mesh.SetBlendMode(MESH_MODE_WORLD);
    EXPECT_EQ(Draw(t, 0, 0, 1), 1);  // the world quad only the device
    mesh.Reset();
    EXPECT_EQ(mesh.m_mode, MESH_MODE_SPRITE);
    mesh.SetBlendMode(MESH_MODE_WORLD);
    EXPECT_EQ(Draw(t, 0, 0, 1), 0);
}

plat::Vector3 Apply(const plat::Matrix& m, float x, float y) { return plat::TransformCoord({x, y, 0}, m); }

TEST_F(MeshTest, SpriteTransforms) {
    plat::Matrix m;
    // Unturned and unscaled: the rectangle's top-left corner lands at (x, y).
    TextureMesh::BuildSpriteTransform(&m, 10, 20, 64, 32, 1, 1, 0, 0, 0, 9990, 9990);
    plat::Vector3 a = Apply(m, 0, 0), b = Apply(m, 64, 32);
    EXPECT_FLOAT_EQ(a.x, 10);
    EXPECT_FLOAT_EQ(a.y, 20);
    EXPECT_FLOAT_EQ(b.x, 74);
    EXPECT_FLOAT_EQ(b.y, 52);

    // A quarter turn about the centre: the centre stays, the top-left corner goes to
    // the top right of the turned footprint (clockwise on a screen whose y runs down).
    TextureMesh::BuildSpriteTransform(&m, 10, 20, 64, 32, 1, 1, 0, 0, 90, 9990, 9990);
    plat::Vector3 c = Apply(m, 32, 16);
    EXPECT_NEAR(c.x, 42, 1e-4);
    EXPECT_NEAR(c.y, 36, 1e-4);
    a = Apply(m, 0, 0);
    EXPECT_NEAR(a.x, 58, 1e-4);
    EXPECT_NEAR(a.y, 4, 1e-4);

    // Centres of 9990 and above mean none; 9989.9 is a centre. Scaling by 2 about a
    // centre c puts the corner at x - c.
    struct Row {
        float centre;
        float usedCentre;
    } rows[] = {{9990.0f, 32.0f}, {10000.0f, 32.0f}, {9989.9f, 9989.9f}, {0.0f, 0.0f}, {16.0f, 16.0f}};
    for (const Row& r : rows) {
        TextureMesh::BuildSpriteTransform(&m, 100, 100, 64, 64, 2, 2, 0, 0, 0, r.centre, r.centre);
        plat::Vector3 corner = Apply(m, 0, 0);
        EXPECT_NEAR(corner.x, 100 - r.usedCentre, 1e-2) << r.centre;
        EXPECT_NEAR(corner.y, 100 - r.usedCentre, 1e-2) << r.centre;
    }

    // The helpers on their own: a scale about a centre with both translations keeps it.
    plat::MatrixIdentity(&m);
    TextureMesh::ScaleAbout(&m, 3, 3, 5, 7, 1, 1);
    plat::Vector3 fixed = Apply(m, 5, 7);
    EXPECT_NEAR(fixed.x, 5, 1e-5);
    EXPECT_NEAR(fixed.y, 7, 1e-5);
    plat::MatrixIdentity(&m);
    TextureMesh::RotateAbout(&m, 0, 0, 180, 5, 7, 1, 1);
    plat::Vector3 turned = Apply(m, 6, 7);
    EXPECT_NEAR(turned.x, 4, 1e-5);
    EXPECT_NEAR(turned.y, 7, 1e-5);
}

TEST_F(MeshTest, SpriteDrawsLandExactlyTurnAndAdd) {
    Start(48, 32);
    Texture t;
    Quadrants(t, 8, 8);
    ASSERT_EQ(device.BeginScene(1), 1);
    device.Device()->Clear(0xFF202020);
    // 1:1 at (5, 3).
    ASSERT_EQ(Draw(t, 5, 3, 1), 1);
    // A quarter turn about the centre at (20, 3).
    ASSERT_EQ(Draw(t, 20, 3, 1, 90), 1);
    // Additive at (35, 3), half opaque: half of each colour is added to the clear colour.
    device.SetBlendAdditive();
    ASSERT_EQ(Draw(t, 35, 3, 0.5f), 1);
    device.SetBlendNormal();
    // Normal blending at (5, 20), half opaque.
    ASSERT_EQ(Draw(t, 5, 20, 0.5f), 1);
    ASSERT_EQ(device.EndScene(1), 1);
    std::vector<std::uint8_t> out = Capture();

    // Every pixel of the 1:1 draw, and nothing around it.
    for (int y = 2; y <= 11; ++y)
        for (int x = 4; x <= 13; ++x) {
            std::uint32_t expected = 0x202020u;
            if (x >= 5 && x < 13 && y >= 3 && y < 11) {
                bool right = x >= 9, bottom = y >= 7;
                expected = !bottom ? (!right ? 0xFF0000u : 0x00FF00u) : (!right ? 0x0000FFu : 0xFFFFFFu);
            }
            EXPECT_EQ(Px(out, x, y), expected) << x << "," << y;
        }
    // Turned clockwise about its centre: the same footprint, red now top right.
    EXPECT_EQ(Px(out, 22, 5), 0x0000FFu);
    EXPECT_EQ(Px(out, 26, 5), 0xFF0000u);
    EXPECT_EQ(Px(out, 22, 9), 0xFFFFFFu);
    EXPECT_EQ(Px(out, 26, 9), 0x00FF00u);
    EXPECT_EQ(Px(out, 19, 5), 0x202020u);
    EXPECT_EQ(Px(out, 28, 5), 0x202020u);
    // Additive: 0x20 + 0xFF x 127 / 255.
    auto near = [](std::uint32_t got, std::uint32_t want) {
        for (int s = 0; s < 24; s += 8) {
            int g = (got >> s) & 0xFF, w = (want >> s) & 0xFF;
            if (std::abs(g - w) > 1) return false;
        }
        return true;
    };
    EXPECT_PRED2(near, Px(out, 36, 4), 0x9F2020u);
    EXPECT_PRED2(near, Px(out, 41, 9), 0x9F9F9Fu);
    // Normal: halfway between the clear colour and the picture.
    EXPECT_PRED2(near, Px(out, 6, 21), 0x8F1010u);
}

TEST_F(MeshTest, WorldQuadCoordinatesClippingAndScale) {
    Start(800, 600);
    Texture t;
    ASSERT_EQ(t.Create(device.Device(), 1024, 1024, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    mesh.SetBlendMode(MESH_MODE_WORLD);
    ASSERT_EQ(mesh.Draw(t.Gpu(), 100, 50, 0, 1024, 1024, 0, 0, 800, 600, 1, 1, 1, 0, 0, 0, 9990, 9990), 1);
    EXPECT_FLOAT_EQ(mesh.m_quad[0].u, 0.78125f);
    EXPECT_FLOAT_EQ(mesh.m_quad[0].v, 0.5859375f);
    EXPECT_FLOAT_EQ(mesh.m_quad[3].u, 0.0f);
    EXPECT_FLOAT_EQ(mesh.m_quad[3].v, 0.0f);
    // Corners about the middle of the source.
    EXPECT_FLOAT_EQ(mesh.m_quad[0].x, 400);
    EXPECT_FLOAT_EQ(mesh.m_quad[0].y, 300);
    EXPECT_FLOAT_EQ(mesh.m_quad[3].x, -400);
    EXPECT_FLOAT_EQ(mesh.m_quad[3].y, -300);
    // Scale 1 becomes 0.9998 before the 0.001 pixel scale; the 180-degree turn in z
    // makes it negative; the translation is in world units, y up.
    EXPECT_NEAR(mesh.m_world.m[0][0], -0.9998e-3, 1e-9);
    EXPECT_NEAR(mesh.m_world.m[1][1], -0.9998e-3, 1e-9);
    EXPECT_NEAR(mesh.m_world.m[3][0], 0.1, 1e-6);
    EXPECT_NEAR(mesh.m_world.m[3][1], -0.05, 1e-6);

    // A rectangle reaching past the texture is cut at its edge.
    ASSERT_EQ(mesh.Draw(t.Gpu(), 0, 0, 0, 1024, 1024, 900, 1000, 200, 100, 1, 1, 1, 0, 0, 0, 9990, 9990), 1);
    EXPECT_FLOAT_EQ(mesh.m_quad[0].u, 1.0f);
    EXPECT_FLOAT_EQ(mesh.m_quad[0].v, 1.0f);
    EXPECT_FLOAT_EQ(mesh.m_quad[3].u, 900.0f / 1024);
    EXPECT_FLOAT_EQ(mesh.m_quad[3].v, 1000.0f / 1024);
    EXPECT_FLOAT_EQ(mesh.m_quad[0].x, 62);  // the cut width is 124
    EXPECT_FLOAT_EQ(mesh.m_quad[0].y, 12);  // the cut height is 24
    // A given centre replaces the middle.
    ASSERT_EQ(mesh.Draw(t.Gpu(), 0, 0, 0, 1024, 1024, 0, 0, 64, 32, 1, 1, 1, 0, 0, 0, 10, 9989.0f), 1);
    EXPECT_FLOAT_EQ(mesh.m_quad[0].x, 10);
    EXPECT_FLOAT_EQ(mesh.m_quad[0].y, 32 - 9989.0f);
}

TEST_F(MeshTest, WorldQuadMovesLeftAndDownFromTheCentre) {
    Start(800, 600);
    Texture t;
    Quadrants(t, 64, 64);
    mesh.SetBlendMode(MESH_MODE_WORLD);
    ASSERT_EQ(device.BeginScene(1), 1);
    ASSERT_EQ(mesh.Draw(t.Gpu(), 100, 50, 0, 64, 64, 0, 0, 64, 64, 1, 1, 1, 0, 0, 0, 9990, 9990), 1);
    ASSERT_EQ(device.EndScene(1), 1);
    std::vector<std::uint8_t> out = Capture();
    // The picture's middle at (400 - 100, 300 + 50), upright and unmirrored.
    EXPECT_EQ(Px(out, 300 - 16, 350 - 16), 0xFF0000u);
    EXPECT_EQ(Px(out, 300 + 16, 350 - 16), 0x00FF00u);
    EXPECT_EQ(Px(out, 300 - 16, 350 + 16), 0x0000FFu);
    EXPECT_EQ(Px(out, 300 + 16, 350 + 16), 0xFFFFFFu);
    EXPECT_EQ(Px(out, 300 - 40, 350), 0x000000u);
    EXPECT_EQ(Px(out, 300 + 40, 350), 0x000000u);
}

}  // namespace
