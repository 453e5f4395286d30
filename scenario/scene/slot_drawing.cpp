/*
 * Turns a graphic element into the long argument list of a draw call and issues it for an image
 * slot, a render target, a text slot or a movie slot. Each of these functions checks the number
 * against the range of its kind, reads the texture size, lets MakeSlotDrawArgs map the element by
 * the mesh's draw mode and passes the result on through one shared helper. DrawButtonRange sits on
 * top and draws buttons and their labels through the image and text paths.
 */
#include "scenario/scene/slot_drawing.h"

#include "engine/core/engine.h"

#include "engine/base/forbidden.h"

namespace {

// The four slot kinds share one parameter list, so the arguments are unpacked in this one place.
// The order here has to match that list, as nearly all of it is float and a swap would still
// compile.
int Draw(GraphicsSystem& g,
         int (GraphicsSystem::*draw)(int, float, float, float, int, int, float, float, float, float, float,
                                     float, float, float, float, float, float, float),
         int slot, const SlotDrawArgs& a) {
    return (g.*draw)(slot, a.x, a.y, a.z, a.textureWidth, a.textureHeight, a.srcLeft, a.srcTop, a.srcWidth,
                     a.srcHeight, a.alpha, a.scaleX, a.scaleY, a.rotX, a.rotY, a.rotZ, a.centerX, a.centerY);
}

}  // namespace

SlotDrawArgs MakeSlotDrawArgs(const Engine& e, const GraphicElement& el, int textureWidth, int textureHeight,
                              std::uint32_t centring) {
    const bool sprite = e.m_graphics.m_mesh.m_mode == MESH_MODE_SPRITE;
    SlotDrawArgs a;
    a.z = el.m_position[2];
    a.textureWidth = textureWidth;
    a.textureHeight = textureHeight;
    a.srcLeft = static_cast<float>(el.m_rect[RECT_X]);
    a.srcTop = static_cast<float>(el.m_rect[RECT_Y]);
    a.srcWidth = static_cast<float>(el.m_rect[RECT_WIDTH]);
    a.srcHeight = static_cast<float>(el.m_rect[RECT_HEIGHT]);
    a.alpha = el.m_alpha;
    a.scaleX = el.m_scale[0];
    a.scaleY = el.m_scale[1];
    // The turn about x is negated in both modes; only the turn about z depends on the mode.
    a.rotX = -el.m_rotation[0];
    a.rotY = el.m_rotation[1];
    a.rotZ = el.m_rotation[2];
    a.centerX = MESH_NO_CENTER;
    a.centerY = MESH_NO_CENTER;
    if (sprite) {
        a.x = el.m_position[0] + static_cast<float>(e.m_drawOffsetX);
        a.y = el.m_position[1] + static_cast<float>(e.m_drawOffsetY);
        return a;
    }
    // The world quad's axes: x and the turn about z run the other way.
    a.x = -el.m_position[0];
    a.y = el.m_position[1] + static_cast<float>(e.m_drawOffsetY);
    if (centring) {
        // With the source top at 0, a picture 1000 high in a game 720 high gives 500 - 360 = 140,
        // which is added to y. A picture as high as the game is not moved.
        const std::int64_t lift =
            (static_cast<std::int64_t>(el.m_rect[RECT_HEIGHT]) - el.m_rect[RECT_Y]) / 2 -
            e.m_gameSize.height / 2;
        a.y += static_cast<float>(lift);
    }
    a.rotZ = -el.m_rotation[2];
    return a;
}

std::uint32_t DrawImageWithElement(Engine& e, int slot, GraphicElement element, std::uint32_t centring) {
    if (slot < 0 || slot >= IMAGE_SLOT_COUNT) return 0;
    const Texture& t = e.m_graphics.m_imageSlots[slot];
    const SlotDrawArgs a = MakeSlotDrawArgs(e, element, static_cast<int>(t.m_textureWidth),
                                            static_cast<int>(t.m_textureHeight), centring);
    return Draw(e.m_graphics, &GraphicsSystem::DrawImageSlot, slot, a) ? 1 : 0;
}

std::uint32_t DrawRenderTargetWithElement(Engine& e, int target, GraphicElement element, float centerX,
                                          float centerY) {
    if (target < 0 || target >= RENDER_TARGET_COUNT) return 0;
    const RenderTexture& t = e.m_graphics.m_renderTargets[target];
    SlotDrawArgs a = MakeSlotDrawArgs(e, element, static_cast<int>(t.m_textureWidth),
                                      static_cast<int>(t.m_textureHeight), 0);
    // In world-quad mode the caller's centre is ignored and both values stay MESH_NO_CENTER.
    if (e.m_graphics.m_mesh.m_mode == MESH_MODE_SPRITE) {
        a.centerX = centerX;
        a.centerY = centerY;
    }
    return Draw(e.m_graphics, &GraphicsSystem::DrawRenderTarget, target, a) ? 1 : 0;
}

std::uint32_t DrawTextWithElement(Engine& e, int slot, GraphicElement element) {
    if (slot < 0 || slot >= TEXT_SLOT_COUNT) return 0;
    const Texture& t = e.m_graphics.m_textSlots[slot];
    const SlotDrawArgs a = MakeSlotDrawArgs(e, element, static_cast<int>(t.m_textureWidth),
                                            static_cast<int>(t.m_textureHeight), 0);
    return Draw(e.m_graphics, &GraphicsSystem::DrawTextSlot, slot, a) ? 1 : 0;
}

std::uint32_t DrawMovieWithElement(Engine& e, int slot, GraphicElement element, std::uint32_t centring) {
    if (slot < 0 || slot >= MOVIE_SLOT_COUNT) return 0;
    const TextureRenderer* r = e.m_graphics.m_movieSlots[slot].m_renderer;
    // Without a renderer there is no texture size to pass on.
    if (!r) return 0;
    const SlotDrawArgs a = MakeSlotDrawArgs(e, element, r->m_textureWidth, r->m_textureHeight, centring);
    return Draw(e.m_graphics, &GraphicsSystem::DrawMovieSlot, slot, a) ? 1 : 0;
}

std::uint32_t DrawButtonRange(Engine& e, std::int32_t first, std::int32_t last) {
    // The order is tested before the clamping. A range of -5 to 3 draws buttons 0 to 2, while -5
    // to -2 passes the test, draws nothing and still returns 1.
    if (first >= last) return 0;
    if (first < 0) first = 0;
    if (last > kMaxButtons) last = kMaxButtons;
    for (std::int32_t i = first; i < last; ++i) {
        const Button& b = e.m_buttonList.m_buttons[i];
        // Works on a copy, so the parent's share is added afresh for each draw and does not pile
        // up in the button. Only position and alpha are inherited: alpha 0.5 under a parent at 0.5
        // draws at 0.25.
        GraphicElement el = b.m_image.m_current;
        if (b.m_parent) {
            const GraphicElement& parent = b.m_parent->m_current;
            for (int k = 0; k < 3; ++k) el.m_position[k] += parent.m_position[k];
            el.m_alpha *= parent.m_alpha;
        }
        DrawImageWithElement(e, static_cast<int>(b.m_currentSlot), el, 0);
        if (b.m_labelMode == 1) {
            // Copied after the parent's share went in, so the label moves and fades with its
            // button; only the source rectangle differs.
            GraphicElement label = el;
            label.m_rect[RECT_X] = b.m_labelRect.x;
            label.m_rect[RECT_Y] = b.m_labelRect.y;
            label.m_rect[RECT_WIDTH] = b.m_labelRect.width;
            label.m_rect[RECT_HEIGHT] = b.m_labelRect.height;
            DrawTextWithElement(e, BUTTON_LABEL_TEXT_SLOT, label);
        }
    }
    return 1;
}
