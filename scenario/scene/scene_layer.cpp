/*
 * Keeps and draws the pictures of the scene layers, and gives the script's picture commands a way
 * to reach one object by layer, group and object number. SetObjectImage loads a picture into the
 * slot belonging to those three numbers and records its name, effect and offset in the matching
 * entry, from which it can be loaded again. The other setters find the object through FindObject
 * and pass the values on; they return 1 even when there is no such object. Draw then combines each
 * object's current element with its slot and its entry.
 */
#include "scenario/scene/scene_layer.h"

#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/core/engine.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/slot_drawing.h"

#include "engine/base/forbidden.h"

namespace {

bool ValidGroup(int group) { return group >= 0 && group < kSceneGroups; }
bool ValidObject(int object) { return object >= 0 && object < kSceneSlotsPerGroup; }

// The object of a table row: located with setVisible 0, visibleValue 1.
GraphicObject* Find(Engine& e, int layer, int group, int object, std::uint32_t onlyVisible = 1) {
    // With setVisible 0 the lookup changes nothing on the screen. Null comes back for a layer or
    // group out of range, and the callers then do nothing.
    return SceneLayer::FindObject(e, layer, group, object, 0, 1, onlyVisible);
}

}  // namespace

// Character numbers from back to front: 4 is drawn first, 0 covers 1 to 4, and a later number in
// the list covers 0.
SceneLayer::SceneLayer() : m_drawOrder{4, 3, 2, 1, 0, 5, 6, 7, 8, 9} {}

// The range check for layers that the lookups below rely on; they pass its null on to their
// callers.
SceneLayer* SceneLayer::Layer(Engine& e, int layer) {
    return layer >= 0 && layer < kSceneLayers ? &e.m_layers[layer] : nullptr;
}

ImageSet* SceneLayer::Group(int group) { return ValidGroup(group) ? &m_groups[group] : nullptr; }

SceneSlotEntry* SceneLayer::Entry(int group, int object) {
    return ValidGroup(group) && ValidObject(object) ? &m_entries[group][object] : nullptr;
}

// The picture groups go first in index order, then the layer's movie, then the characters, so a
// movie covers the pictures but not the characters.
std::uint32_t SceneLayer::Draw(Engine& e, int layer) {
    SceneLayer* l = Layer(e, layer);
    if (!l) return 0;
    for (int g = 0; g < kScenePictureGroups; ++g)
        DrawImageSet(e, SceneImageSlot(layer, g, 0), l->m_groups[g], l->m_entries[g]);
    DrawMovieWithElement(e, layer, l->m_movieOverlay.m_current, 0);
    for (std::uint32_t k : l->m_drawOrder) {
        // Guards the group index below: a number without a character group is passed over.
        if (k >= static_cast<std::uint32_t>(kSceneCharacters)) continue;
        const int g = kScenePictureGroups + static_cast<int>(k);
        DrawImageSet(e, SceneImageSlot(layer, g, 0), l->m_groups[g], l->m_entries[g]);
    }
    return 1;
}

// Slots from firstSlot on belong to the front half, and those from kImageSetHalf further on to the
// back half. The back half is drawn without the entries' offsets.
std::uint32_t SceneLayer::DrawImageSet(Engine& e, int firstSlot, ImageSet& set,
                                       const SceneSlotEntry* entries) {
    for (int i = 0; i < kImageSetHalf; ++i) {
        if (!set.Visible(i)) continue;
        // The offset goes on a copy. Added to m_current itself it would build up: position 10 with
        // offset 5 would give 15, then 20, then 25 instead of 15 in every frame.
        GraphicElement el = set.m_front[i].m_current;
        el.m_position[0] += static_cast<float>(entries[i].offsetX);
        el.m_position[1] += static_cast<float>(entries[i].offsetY);
        DrawImageWithElement(e, firstSlot + i, el, 0);
    }
    for (int i = 0; i < kImageSetHalf; ++i) {
        if (!set.Visible(kImageSetHalf + i)) continue;
        DrawImageWithElement(e, firstSlot + kImageSetHalf + i, set.m_back[i].m_current, 0);
    }
    return 1;
}

// Returns 0 without touching the entry when the name is empty, the numbers are out of range or the
// picture does not load, so the record keeps describing the last picture that was loaded.
std::uint32_t SceneLayer::SetObjectImage(Engine& e, const char* name, int layer, int group, int object,
                                         std::uint32_t category, std::uint32_t effect,
                                         std::uint32_t keepState, std::uint32_t visible,
                                         std::uint32_t keepVisibility) {
    // 1.
    if (!name || name[0] == 0) return 0;
    SceneLayer* l = Layer(e, layer);
    SceneSlotEntry* entry = l ? l->Entry(group, object) : nullptr;
    if (!entry) return 0;
    // 2. The entry is rewritten below, so its name is taken first.
    char picture[sizeof entry->name];
    // "-" stands for the picture already recorded, for instance to load it again with another
    // effect. With nothing recorded there is nothing to load.
    if (std::strcmp(name, "-") == 0) {
        std::memcpy(picture, entry->name, sizeof picture);
        picture[sizeof picture - 1] = 0;
        if (picture[0] == 0) return 0;
        name = picture;
    }
    // 3.
    const int slot = SceneImageSlot(layer, group, object);
    if (!LoadImageToSlot(e, name, slot, category)) return 0;
    // 4.
    ApplyObjectEffect(e, layer, group, object, effect);
    // 5. A longer name would name another picture once cut: it is not recorded.
    const Texture& texture = e.m_graphics.m_imageSlots[slot];
    // Starts from a new entry, so the old picture's name and offsets do not carry over to the new
    // one.
    SceneSlotEntry recorded;
    if (std::strlen(name) < sizeof recorded.name) std::memcpy(recorded.name, name, std::strlen(name) + 1);
    recorded.effect = static_cast<std::uint8_t>(effect);
    // 6.
    if (group >= kScenePictureGroups) {
        // Centres the picture horizontally: a width of 800 in a game 1280 wide gives 240. The
        // signed casts let a wider picture work too: 1480 gives -100, half of the excess on each
        // side.
        if (e.m_graphics.m_mesh.m_mode == MESH_MODE_SPRITE)
            recorded.offsetX = (static_cast<std::int32_t>(e.m_gameSize.width) -
                                static_cast<std::int32_t>(texture.m_imageWidth)) /
                               2;
        recorded.offsetY = kCharacterOffsetY;
    }
    *entry = recorded;
    // 7.
    e.m_vars.SetCgFlag(name);
    // 8.
    const std::int32_t w = static_cast<std::int16_t>(texture.m_imageWidth);
    const std::int32_t h = static_cast<std::int16_t>(texture.m_imageHeight);
    // With keepVisibility, even a hidden object gets the new source size, and nothing else about
    // it changes. Otherwise the visibility is set first and the object is looked up as a visible
    // one.
    if (keepVisibility) {
        if (GraphicObject* o = FindObject(e, layer, group, object, 0, 1, 0)) o->SetSourceRect(0, 0, w, h);
    } else if (GraphicObject* o = FindObject(e, layer, group, object, 1, visible, 1)) {
        // Reset comes before the source rectangle, so it cannot undo the new size.
        if (!keepState) o->Reset(1);
        o->SetSourceRect(0, 0, w, h);
    }
    // 9.
    return 1;
}

// Loads the picture of object 0 again for each character that is visible. The entry holds the name
// as it was asked for, before the clothes code was spliced in, so a changed clothes setting takes
// effect here. keepState is 1, so the objects are not reset.
std::uint32_t SceneLayer::ReloadCharacterImages(Engine& e, int layer) {
    SceneLayer* l = Layer(e, layer);
    if (!l) return 1;
    for (int k = 0; k < kSceneCharacters; ++k) {
        const int g = kScenePictureGroups + k;
        if (!l->m_groups[g].Visible(0)) continue;
        const SceneSlotEntry& entry = l->m_entries[g][0];
        // SetObjectImage overwrites the entry and still uses the name after that, so it must not
        // be given a pointer into the entry.
        char name[sizeof entry.name];
        std::memcpy(name, entry.name, sizeof name);
        name[sizeof name - 1] = 0;
        SetObjectImage(e, name, layer, g, 0, RES_CHARACTER, entry.effect, 1, 1, 0);
    }
    return 1;
}

// Visibility is set before the lookup, so an object shown by this very call can be found with
// onlyVisible set.
GraphicObject* SceneLayer::FindObject(Engine& e, int layer, int group, int object, std::uint32_t setVisible,
                                      std::uint32_t visibleValue, std::uint32_t onlyVisible) {
    SceneLayer* l = Layer(e, layer);
    ImageSet* set = l ? l->Group(group) : nullptr;
    if (!set) return nullptr;
    if (setVisible) set->SetVisible(object, visibleValue);
    return set->GetFrontObject(object, onlyVisible);
}

// Works on the texture in the slot, so a fresh load loses the effect. That is why SetObjectImage
// calls this after each load and records the number for the next one.
std::uint32_t SceneLayer::ApplyObjectEffect(Engine& e, int layer, int group, int object,
                                            std::uint32_t effect) {
    if (effect == 0) return 1;
    if (!Layer(e, layer) || !ValidGroup(group) || !ValidObject(object)) return 1;
    e.m_graphics.m_imageSlots[SceneImageSlot(layer, group, object)].ApplyEffect(effect);
    return 1;
}

// Sets the value directly and puts the three modes to 0, unlike the key setters below, which
// describe a motion.
std::uint32_t SceneLayer::SetObjectPosition(Engine& e, int layer, int group, int object, float x, float y,
                                            float z, std::uint32_t onlyVisible) {
    if (GraphicObject* o = Find(e, layer, group, object, onlyVisible)) {
        o->SetPosition(x, y, z);
        o->SetPositionModes(0, 0, 0);
    }
    return 1;
}

std::uint32_t SceneLayer::SetObjectAlpha(Engine& e, int layer, int group, int object, float alpha,
                                         std::uint32_t onlyVisible) {
    if (GraphicObject* o = Find(e, layer, group, object, onlyVisible)) o->SetAlpha(alpha, 0);
    return 1;
}

std::uint32_t SceneLayer::SetObjectRotation(Engine& e, int layer, int group, int object, float x, float y,
                                            float z, std::uint32_t onlyVisible) {
    if (GraphicObject* o = Find(e, layer, group, object, onlyVisible)) {
        o->SetRotation(x, y, z);
        o->SetRotationModes(0, 0, 0);
    }
    return 1;
}

// Same pattern as the position and the rotation: the value first, then its modes back to 0.
std::uint32_t SceneLayer::SetObjectScale(Engine& e, int layer, int group, int object, float x, float y,
                                         float z, std::uint32_t onlyVisible) {
    if (GraphicObject* o = Find(e, layer, group, object, onlyVisible)) {
        o->SetScale(x, y, z);
        o->SetScaleModes(0, 0, 0);
    }
    return 1;
}

std::uint32_t SceneLayer::ClearObjectKeys(Engine& e, int layer, int group, int object) {
    if (GraphicObject* o = Find(e, layer, group, object)) o->ClearKeys();
    return 1;
}

// Updates with force 1 and clears the keys only afterwards, so the update still has them to work
// with.
std::uint32_t SceneLayer::FinishObjectMotion(Engine& e, int layer, int group, int object,
                                             std::uint32_t clearKeys) {
    GraphicObject* o = Find(e, layer, group, object);
    if (!o) return 1;
    // A found object proves that layer and group are in range. The update covers the whole group,
    // so the other objects of the group are forced along with this one.
    e.m_layers[layer].m_groups[group].Update(e.m_frameTime, 1);
    if (clearKeys) o->ClearKeys();
    return 1;
}

// Keys are built over several calls, and push belongs on the last. To move and fade in one key:
// BeginObjectKey and SetObjectKeyPosition with push 0, then SetObjectKeyAlpha with push 1.
std::uint32_t SceneLayer::BeginObjectKey(Engine& e, int layer, int group, int object, std::uint32_t push) {
    if (GraphicObject* o = Find(e, layer, group, object)) {
        o->BeginKey();
        if (push) o->PushKey();
    }
    return 1;
}

// Keys move in the plane only: z is passed with mode 0 and value 0.
std::uint32_t SceneLayer::SetObjectKeyPosition(Engine& e, int layer, int group, int object,
                                               std::uint16_t modeX, float x, std::uint16_t modeY, float y,
                                               std::uint32_t push) {
    if (GraphicObject* o = Find(e, layer, group, object)) {
        o->SetKeyPosition(modeX, x, modeY, y, 0, 0.0f);
        if (push) o->PushKey();
    }
    return 1;
}

// Takes the value before the mode, whereas SetKeyAlpha and the other key setters here take the
// mode first.
std::uint32_t SceneLayer::SetObjectKeyAlpha(Engine& e, int layer, int group, int object, float alpha,
                                            std::uint16_t mode, std::uint32_t push) {
    if (GraphicObject* o = Find(e, layer, group, object)) {
        o->SetKeyAlpha(mode, alpha);
        if (push) o->PushKey();
    }
    return 1;
}

std::uint32_t SceneLayer::SetObjectKeyRotation(Engine& e, int layer, int group, int object,
                                               std::uint16_t modeX, float x, std::uint16_t modeY, float y,
                                               std::uint16_t modeZ, float z, std::uint32_t push) {
    if (GraphicObject* o = Find(e, layer, group, object)) {
        o->SetKeyRotation(modeX, x, modeY, y, modeZ, z);
        if (push) o->PushKey();
    }
    return 1;
}

// z is passed as 1, the neutral factor for a scale, where the position key passes 0.
std::uint32_t SceneLayer::SetObjectKeyScale(Engine& e, int layer, int group, int object, std::uint16_t modeX,
                                            float x, std::uint16_t modeY, float y, std::uint32_t push) {
    if (GraphicObject* o = Find(e, layer, group, object)) {
        o->SetKeyScale(modeX, x, modeY, y, 0, 1.0f);
        if (push) o->PushKey();
    }
    return 1;
}

// The caller supplies the time. It has to be on the same clock as m_frameTime, which the image
// sets are updated with.
std::uint32_t SceneLayer::SetObjectTimeBase(Engine& e, int layer, int group, int object, std::uint32_t now) {
    if (GraphicObject* o = Find(e, layer, group, object)) o->SetTimeBase(now);
    return 1;
}

std::uint32_t SceneLayer::SetObjectKeyDuration(Engine& e, int layer, int group, int object,
                                               std::uint32_t ms) {
    if (GraphicObject* o = Find(e, layer, group, object)) o->SetKeyDuration(ms);
    return 1;
}

// Closes a key whose setters were all called with push 0.
std::uint32_t SceneLayer::PushObjectKey(Engine& e, int layer, int group, int object) {
    if (GraphicObject* o = Find(e, layer, group, object)) o->PushKey();
    return 1;
}

// Loads no picture itself. When the animation changes frame, UpdateSceneLayers fetches the frame's
// name and loads it into the object's slot.
std::uint32_t SceneLayer::SetObjectCellAnimation(Engine& e, int layer, int group, int object,
                                                 const char* pattern, std::int32_t first, std::int32_t last,
                                                 std::int32_t loopEnd, std::int32_t loopStart,
                                                 std::int32_t extra, std::uint32_t frameMs) {
    if (GraphicObject* o = Find(e, layer, group, object))
        o->SetCellAnimation(pattern, first, last, loopEnd, loopStart, extra, frameMs);
    return 1;
}

// Starts at m_frameTime, the clock that UpdateSceneLayers passes to the sets. The last argument is
// ignored.
std::uint32_t SceneLayer::StartObjectCellAnimation(Engine& e, int layer, int group, int object,
                                                   std::uint32_t) {
    if (GraphicObject* o = Find(e, layer, group, object)) o->StartCellAnimation(e.m_frameTime);
    return 1;
}

// Applies to the characters of layer 0; picture groups and the other layers stay as they are.
std::uint32_t SceneLayer::SetGroupVisible(Engine& e, std::uint32_t show) {
    for (int k = 0; k < kSceneCharacters; ++k) SetCharacterGroupVisible(e, k, show);
    return 1;
}

// Hiding uses VISIBLE_SET_ALL but showing uses VISIBLE_RESTORE, so the two calls have to be kept
// as a pair. A character number out of range is ignored and still gives 1.
std::uint32_t SceneLayer::SetCharacterGroupVisible(Engine& e, int character, std::uint32_t show) {
    if (character < 0 || character >= kSceneCharacters) return 1;
    ImageSet& set = e.m_layers[0].m_groups[kScenePictureGroups + character];
    if (show == 0)
        set.SetAllVisible(0, VISIBLE_SET_ALL);
    else
        set.SetAllVisible(1, VISIBLE_RESTORE);
    return 1;
}
