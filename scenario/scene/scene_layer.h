#pragma once
// The scene behind the message window: a background, picture groups, ten character
// groups and a movie overlay, each picture in an image slot of its own. The Engine holds
// four layers; the scenario shows layer 0. The operations are the Engine's: they take
// the Engine and a layer index. Main thread only.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/animation/graphic_object.h"
#include "engine/animation/image_set.h"
#include "engine/base/byte_order.h"

class Engine;

constexpr int kSceneLayers = 4;
constexpr int kSceneGroups = 15;  // 0-4 background and pictures, 5-14 characters
constexpr int kScenePictureGroups = 5;
constexpr int kSceneCharacters = 10;     // character k is group 5 + k
constexpr int kSceneSlotsPerGroup = 30;  // objects 0-9 use the first ten
constexpr int kSceneSlotsPerLayer = kSceneGroups * kSceneSlotsPerGroup;
// A character picture is shown this far above its natural place.
constexpr std::int32_t kCharacterOffsetY = -100;

// The image slot of (layer, group, object).
constexpr int SceneImageSlot(int layer, int group, int object) {
    return object + (group + kSceneGroups * layer) * kSceneSlotsPerGroup;
}

// What was last loaded into one image slot of a layer. The save data stores it as 41
// bytes without gaps (StoreSceneSlotEntry).
struct SceneSlotEntry {
    char name[32] = {};  // all zero for a slot never loaded
    std::uint8_t effect = 0;
    std::int32_t offsetX = 0;  // added to the object's position when drawn
    std::int32_t offsetY = 0;

    void Clear() { *this = SceneSlotEntry{}; }
};

constexpr std::size_t kSceneSlotEntryStoredSize = 41;

inline void StoreSceneSlotEntry(const SceneSlotEntry& entry, std::uint8_t* out) {
    std::memcpy(out, entry.name, sizeof entry.name);
    out[32] = entry.effect;
    PutI32(out + 33, entry.offsetX);
    PutI32(out + 37, entry.offsetY);
}

inline void LoadSceneSlotEntry(const std::uint8_t* in, SceneSlotEntry* entry) {
    std::memcpy(entry->name, in, sizeof entry->name);
    // A stored name always ends inside its field.
    entry->name[sizeof entry->name - 1] = 0;
    entry->effect = in[32];
    entry->offsetX = GetI32(in + 33);
    entry->offsetY = GetI32(in + 37);
}

class SceneLayer {
public:
    SceneLayer();
    SceneLayer(const SceneLayer&) = delete;
    SceneLayer& operator=(const SceneLayer&) = delete;

    // Drawing.
    static std::uint32_t Draw(Engine& e, int layer);
    static std::uint32_t DrawImageSet(Engine& e, int firstSlot, ImageSet& set, const SceneSlotEntry* entries);

    // Loading. Failure leaves the slot entry and the object as they were.
    static std::uint32_t SetObjectImage(Engine& e, const char* name, int layer, int group, int object,
                                        std::uint32_t category, std::uint32_t effect, std::uint32_t keepState,
                                        std::uint32_t visible, std::uint32_t keepVisibility);
    static std::uint32_t ReloadCharacterImages(Engine& e, int layer);

    // Object access: none (null) for a layer or group outside the layer, an object
    // outside 0-4, or a hidden object when onlyVisible is set.
    static GraphicObject* FindObject(Engine& e, int layer, int group, int object, std::uint32_t setVisible,
                                     std::uint32_t visibleValue, std::uint32_t onlyVisible);

    // Object operations: nothing without an object; each returns 1.
    static std::uint32_t ApplyObjectEffect(Engine& e, int layer, int group, int object, std::uint32_t effect);
    static std::uint32_t SetObjectPosition(Engine& e, int layer, int group, int object, float x, float y,
                                           float z, std::uint32_t onlyVisible);
    static std::uint32_t SetObjectAlpha(Engine& e, int layer, int group, int object, float alpha,
                                        std::uint32_t onlyVisible);
    static std::uint32_t SetObjectRotation(Engine& e, int layer, int group, int object, float x, float y,
                                           float z, std::uint32_t onlyVisible);
    static std::uint32_t SetObjectScale(Engine& e, int layer, int group, int object, float x, float y,
                                        float z, std::uint32_t onlyVisible);
    static std::uint32_t ClearObjectKeys(Engine& e, int layer, int group, int object);
    static std::uint32_t FinishObjectMotion(Engine& e, int layer, int group, int object,
                                            std::uint32_t clearKeys);
    static std::uint32_t BeginObjectKey(Engine& e, int layer, int group, int object, std::uint32_t push);
    static std::uint32_t SetObjectKeyPosition(Engine& e, int layer, int group, int object,
                                              std::uint16_t modeX, float x, std::uint16_t modeY, float y,
                                              std::uint32_t push);
    static std::uint32_t SetObjectKeyAlpha(Engine& e, int layer, int group, int object, float alpha,
                                           std::uint16_t mode, std::uint32_t push);
    static std::uint32_t SetObjectKeyRotation(Engine& e, int layer, int group, int object,
                                              std::uint16_t modeX, float x, std::uint16_t modeY, float y,
                                              std::uint16_t modeZ, float z, std::uint32_t push);
    static std::uint32_t SetObjectKeyScale(Engine& e, int layer, int group, int object, std::uint16_t modeX,
                                           float x, std::uint16_t modeY, float y, std::uint32_t push);
    static std::uint32_t SetObjectTimeBase(Engine& e, int layer, int group, int object, std::uint32_t now);
    static std::uint32_t SetObjectKeyDuration(Engine& e, int layer, int group, int object, std::uint32_t ms);
    static std::uint32_t PushObjectKey(Engine& e, int layer, int group, int object);
    static std::uint32_t SetObjectCellAnimation(Engine& e, int layer, int group, int object,
                                                const char* pattern, std::int32_t first, std::int32_t last,
                                                std::int32_t loopEnd, std::int32_t loopStart,
                                                std::int32_t extra, std::uint32_t frameMs);
    static std::uint32_t StartObjectCellAnimation(Engine& e, int layer, int group, int object,
                                                  std::uint32_t unused);

    // Layer 0's character groups: show 0 hides every object, else the saved flags return.
    static std::uint32_t SetGroupVisible(Engine& e, std::uint32_t show);
    static std::uint32_t SetCharacterGroupVisible(Engine& e, int character, std::uint32_t show);

    // The group of the layer, or null outside 0-3 / 0-14.
    static SceneLayer* Layer(Engine& e, int layer);
    ImageSet* Group(int group);
    SceneSlotEntry* Entry(int group, int object);

    ImageSet m_groups[kSceneGroups];
    GraphicObject m_movieOverlay;
    std::uint32_t m_drawOrder[kSceneCharacters];  // character numbers, first drawn first
    SceneSlotEntry m_entries[kSceneGroups][kSceneSlotsPerGroup];
    // The layer's movie: name, loop flag in the effect byte, position in the offsets.
    SceneSlotEntry m_movieEntry;
};
