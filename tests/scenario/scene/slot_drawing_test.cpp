#include "scenario/scene/slot_drawing.h"

#include <functional>
#include <string>
#include <vector>

#include "scenario/scene/scene_layer.h"
#include "tests/scenario/scene/scene_fixture.h"

namespace {

using testing_support::SceneFixture;

constexpr std::uint32_t kRed = 0xFF0000u;
constexpr std::uint32_t kGreen = 0x00FF00u;
constexpr std::uint32_t kBlue = 0x0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFu;
constexpr std::uint32_t kBlack = 0x000000u;

class SlotDrawingTest : public SceneFixture {
protected:
    // The back buffer after drawing, as 0xRRGGBB per pixel.
    std::vector<std::uint32_t> Frame(const std::function<void()>& draw) {
        GraphicsDevice& d = engine->m_graphics.m_device;
        EXPECT_EQ(d.BeginScene(1), 1);
        draw();
        std::vector<std::uint8_t> bgr(800 * 600 * 3);
        EXPECT_EQ(d.CaptureBackBuffer(bgr.data(), 0, 0, 800, 600), 1);
        d.EndScene(0);
        std::vector<std::uint32_t> out(800 * 600);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::uint32_t>(bgr[i * 3 + 2]) << 16 | bgr[i * 3 + 1] << 8 | bgr[i * 3];
        return out;
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& f, int x, int y) { return f[y * 800 + x]; }
    // A colour picture shown at (x, y) with a size x size source rectangle.
    void Show(const char* colour, int group, int object, float x, float y, int size) {
        ASSERT_EQ(SceneLayer::SetObjectImage(*engine, colour, 0, group, object, 2, 0, 0, 1, 0), 1u);
        GraphicObject* o = object < 5 ? &engine->m_layers[0].m_groups[group].m_front[object]
                                      : &engine->m_layers[0].m_groups[group].m_back[object - 5];
        o->SetPosition(x, y, 0);
        o->SetSourceRect(0, 0, size, size);
    }
};

// The argument list handed to the draw path, by draw mode.
TEST_F(SlotDrawingTest, ArgumentsByDrawMode) {
    engine = std::make_unique<Engine>();
    engine->m_drawOffsetX = 80;
    engine->m_drawOffsetY = 20;
    GraphicElement el;
    el.Reset(1);
    el.m_position[0] = 10;
    el.m_position[1] = 30;
    el.m_position[2] = 0.5f;
    el.m_rotation[0] = 1;
    el.m_rotation[1] = 2;
    el.m_rotation[2] = 3;
    el.m_scale[0] = 2;
    el.m_scale[1] = 3;
    el.m_alpha = 0.5f;
    el.m_rect[RECT_X] = 4;
    el.m_rect[RECT_Y] = 100;
    el.m_rect[RECT_WIDTH] = 50;
    el.m_rect[RECT_HEIGHT] = 300;

    struct Row {
        const char* name;
        std::uint32_t mode;
        std::uint32_t centring;
        std::uint16_t gameHeight;
        std::int32_t rectY, rectHeight;
        float x, y, rotZ;
    } rows[] = {
        {"sprite", MESH_MODE_SPRITE, 0, 600, 100, 300, 90, 50, 3},
        {"sprite ignores centring", MESH_MODE_SPRITE, 1, 600, 100, 300, 90, 50, 3},
        {"world", MESH_MODE_WORLD, 0, 600, 100, 300, -10, 50, -3},
        {"world centred", MESH_MODE_WORLD, 1, 600, 100, 300, -10, 30 + 20 + 100 - 300, -3},
        // (2 - 5) / 2 truncates to -1; 601 / 2 rounds down to 300.
        {"world centred, odd sizes", MESH_MODE_WORLD, 1, 601, 5, 2, -10, 30 + 20 - 1 - 300, -3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        engine->m_graphics.m_mesh.m_mode = r.mode;
        engine->m_gameSize.height = r.gameHeight;
        el.m_rect[RECT_Y] = r.rectY;
        el.m_rect[RECT_HEIGHT] = r.rectHeight;
        const SlotDrawArgs a = MakeSlotDrawArgs(*engine, el, 64, 128, r.centring);
        EXPECT_EQ(a.x, r.x);
        EXPECT_EQ(a.y, r.y);
        EXPECT_EQ(a.z, 0.5f);
        EXPECT_EQ(a.textureWidth, 64);
        EXPECT_EQ(a.textureHeight, 128);
        EXPECT_EQ(a.srcLeft, 4.0f);
        EXPECT_EQ(a.srcTop, static_cast<float>(r.rectY));
        EXPECT_EQ(a.srcWidth, 50.0f);
        EXPECT_EQ(a.srcHeight, static_cast<float>(r.rectHeight));
        EXPECT_EQ(a.alpha, 0.5f);
        EXPECT_EQ(a.scaleX, 2.0f);
        EXPECT_EQ(a.scaleY, 3.0f);
        EXPECT_EQ(a.rotX, -1.0f);
        EXPECT_EQ(a.rotY, 2.0f);
        EXPECT_EQ(a.rotZ, r.rotZ);
        EXPECT_EQ(a.centerX, 9990.0f);
        EXPECT_EQ(a.centerY, 9990.0f);
    }
    // Without a device nothing is drawn.
    EXPECT_EQ(DrawImageWithElement(*engine, 0, el, 0), 0u);
}

TEST_F(SlotDrawingTest, SlotRangesAndEmptySlots) {
    StartEngine();
    Engine& e = *engine;
    GraphicElement el;
    el.Reset(1);
    el.m_rect[RECT_WIDTH] = el.m_rect[RECT_HEIGHT] = 8;
    ASSERT_EQ(e.m_graphics.CreateImageSlot(4095, 8, 8, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    ASSERT_EQ(e.m_graphics.CreateTextSlot(99, 8, 8, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    EXPECT_EQ(DrawImageWithElement(e, 4095, el, 0), 1u);
    EXPECT_EQ(DrawImageWithElement(e, 4096, el, 0), 0u);
    EXPECT_EQ(DrawImageWithElement(e, -1, el, 0), 0u);
    EXPECT_EQ(DrawImageWithElement(e, 4094, el, 0), 0u);  // empty
    EXPECT_EQ(DrawTextWithElement(e, 99, el), 1u);
    EXPECT_EQ(DrawTextWithElement(e, 100, el), 0u);
    EXPECT_EQ(DrawRenderTargetWithElement(e, 9, el, 0, 0), 1u);
    EXPECT_EQ(DrawRenderTargetWithElement(e, 10, el, 0, 0), 0u);
    EXPECT_EQ(DrawRenderTargetWithElement(e, 2, el, 0, 0), 0u);  // never made
    EXPECT_EQ(DrawMovieWithElement(e, 0, el, 0), 0u);            // no movie frame
    EXPECT_EQ(DrawMovieWithElement(e, 10, el, 0), 0u);
}

// The layer draws groups 0-4, each front half then back half, then the characters in
// the layer's draw order, each picture at its position plus its entry's offsets plus
// the draw offset.
TEST_F(SlotDrawingTest, LayerDrawOrderReadBack) {
    StartEngine();
    Engine& e = *engine;
    Show("rd", 0, 0, 0, 0, 300);      // background
    Show("wh", 0, 5, 0, 0, 20);       // a back object of the background's group
    Show("bu", 1, 0, 0, 0, 10);       // group 1 over it
    Show("gr", 5, 0, 50, 150, 100);   // character 0: drawn 100 pixels higher
    Show("bu", 9, 0, 100, 200, 100);  // character 4
    Show("wh", 6, 0, 250, 0, 10);     // character 1, hidden below
    e.m_layers[0].m_groups[6].SetVisible(0, 0);
    ASSERT_EQ(e.m_layers[0].m_entries[5][0].offsetY, -100);

    auto f = Frame([&] { EXPECT_EQ(SceneLayer::Draw(e, 0), 1u); });
    EXPECT_EQ(At(f, 5, 5), kBlue);
    EXPECT_EQ(At(f, 15, 15), kWhite);
    EXPECT_EQ(At(f, 30, 30), kRed);
    EXPECT_EQ(At(f, 60, 60), kGreen);
    EXPECT_EQ(At(f, 120, 120), kGreen);  // character 0 is drawn after character 4
    EXPECT_EQ(At(f, 180, 180), kBlue);
    EXPECT_EQ(At(f, 255, 5), kRed);  // the hidden character
    EXPECT_EQ(At(f, 350, 350), kBlack);

    // Draw order 0 to 9 puts character 4 over character 0; a number outside 0-9 draws
    // nothing in its place.
    for (std::uint32_t i = 0; i < 10; ++i) e.m_layers[0].m_drawOrder[i] = i;
    f = Frame([&] { SceneLayer::Draw(e, 0); });
    EXPECT_EQ(At(f, 120, 120), kBlue);
    e.m_layers[0].m_drawOrder[4] = 12;
    f = Frame([&] { SceneLayer::Draw(e, 0); });
    EXPECT_EQ(At(f, 120, 120), kGreen);
    EXPECT_EQ(At(f, 180, 180), kRed);

    // The draw offset moves every picture.
    e.m_drawOffsetX = 30;
    e.m_drawOffsetY = 10;
    f = Frame([&] { SceneLayer::Draw(e, 0); });
    EXPECT_EQ(At(f, 5, 5), kBlack);
    EXPECT_EQ(At(f, 35, 15), kBlue);
    EXPECT_EQ(At(f, 90, 70), kGreen);
    e.m_drawOffsetX = e.m_drawOffsetY = 0;

    // Layers other than 0-3 draw nothing; layer 1 is empty.
    EXPECT_EQ(SceneLayer::Draw(e, 4), 0u);
    f = Frame([&] { SceneLayer::Draw(e, 1); });
    EXPECT_EQ(At(f, 60, 60), kBlack);
}

// A button's picture and its label follow the parent's position and alpha.
TEST_F(SlotDrawingTest, ButtonRangeWithParentAndLabel) {
    StartEngine();
    Engine& e = *engine;
    ASSERT_EQ(e.m_graphics.CreateImageSlot(2100, 64, 64, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED), 1);
    e.m_graphics.m_imageSlots[2100].Fill(255, 0, 0, 255);
    ASSERT_EQ(e.m_graphics.CreateTextSlot(BUTTON_LABEL_TEXT_SLOT, 64, 64, plat::GPU_FMT_A8R8G8B8,
                                          plat::GPU_POOL_MANAGED),
              1);
    e.m_graphics.m_textSlots[BUTTON_LABEL_TEXT_SLOT].Fill(255, 255, 255, 255);
    GraphicObject parent;
    parent.SetPosition(100, 50, 0);
    parent.SetAlphaValue(0.5f);
    ButtonList& list = e.m_buttonList;
    for (int i = 0; i < 4; ++i) list.Add(0, 0, 0, 0, 4, 4, SW_ONE, 0, 1, 2100, 0, 0, 0, nullptr, 1);
    ASSERT_EQ(list.Add(10, 10, 0, 0, 20, 20, SW_ONE, 0, 1, 2100, 0, 0, 0, &parent, 0), 1u);
    ASSERT_EQ(list.SetExtraRect(1, 0, 0, 40, 5, 1), 1u);
    ASSERT_EQ(list.m_count, 5);

    EXPECT_EQ(DrawButtonRange(e, 3, 3), 0u);
    EXPECT_EQ(DrawButtonRange(e, 4, 3), 0u);
    auto f = Frame([&] { EXPECT_EQ(DrawButtonRange(e, 4, 5), 1u); });
    const std::uint32_t halfRed = At(f, 115, 70);
    EXPECT_NEAR(static_cast<int>(halfRed >> 16), 128, 2);
    EXPECT_EQ(halfRed & 0xFFFF, 0u);
    const std::uint32_t halfWhite = At(f, 140, 61);  // the label alone, past the picture
    EXPECT_NEAR(static_cast<int>(halfWhite & 0xFF), 128, 2);
    EXPECT_EQ(At(f, 5, 5), kBlack);    // buttons 0-3 are not in the range
    EXPECT_EQ(At(f, 15, 15), kBlack);  // nor at the button's own position
    EXPECT_EQ(At(f, 140, 70), kBlack);

    // Ranges are held inside the list.
    f = Frame([&] { EXPECT_EQ(DrawButtonRange(e, -5, 1000), 1u); });
    EXPECT_EQ(At(f, 2, 2), kRed);
}

}  // namespace
