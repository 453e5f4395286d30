#pragma once
// Drawing one slot with a graphic element, for every screen: the element becomes the
// argument list of the draw path by the mesh's draw mode, and the slot's own texture
// size goes with it. Main thread only. Results: 1 drawn, 0 nothing drawn (a slot number
// outside its kind's range, an empty slot, no device).
#include <cstdint>

#include "engine/animation/graphic_element.h"

class Engine;

// Text slot of the button labels.
constexpr int BUTTON_LABEL_TEXT_SLOT = 25;

// The arguments of TextureMesh::Draw after the texture.
struct SlotDrawArgs {
    float x = 0, y = 0, z = 0;
    int textureWidth = 0, textureHeight = 0;
    float srcLeft = 0, srcTop = 0, srcWidth = 0, srcHeight = 0;
    float alpha = 0;
    float scaleX = 0, scaleY = 0;
    float rotX = 0, rotY = 0, rotZ = 0;
    float centerX = 0, centerY = 0;
};

// Sprite mode: at the draw offset, no centre given. World-quad mode: x mirrored, only
// the y offset, the centring flag lifts the picture by half its height over the game's.
SlotDrawArgs MakeSlotDrawArgs(const Engine& e, const GraphicElement& element, int textureWidth,
                              int textureHeight, std::uint32_t centring);

std::uint32_t DrawImageWithElement(Engine& e, int slot, GraphicElement element, std::uint32_t centring);
std::uint32_t DrawRenderTargetWithElement(Engine& e, int target, GraphicElement element, float centerX,
                                          float centerY);
std::uint32_t DrawTextWithElement(Engine& e, int slot, GraphicElement element);
std::uint32_t DrawMovieWithElement(Engine& e, int slot, GraphicElement element, std::uint32_t centring);
// Buttons first to last - 1 of the button list, each with its label; 0 when first >= last.
std::uint32_t DrawButtonRange(Engine& e, std::int32_t first, std::int32_t last);
