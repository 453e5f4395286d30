#pragma once
// Animates a current element towards a target through a queue of timed keys, and runs a
// cell animation of up to 20 named frames. Pure logic: the owner passes the frame time
// in ms as now, reads m_current and draws it. Plain data; main thread only.
// Drawing joins here: the owner hands m_current to TextureMesh::Draw through its slot.
#include <cstdint>

#include "engine/animation/graphic_element.h"

constexpr int kKeySlots = 20;  // committed keys plus the one being edited
constexpr int kMaxKeys = 19;   // committed keys at most
constexpr int kCellFrames = 20;
constexpr int kFrameNameSize = 32;

// Results of GraphicObject::Update and ImageSet::Update.
constexpr std::uint32_t UPDATE_REST = 0;
constexpr std::uint32_t UPDATE_MOVING = 1;
constexpr std::uint32_t UPDATE_FRAME_CHANGED = 100;

struct CellFrame {
    std::uint32_t m_duration = 0;  // ms
    char m_name[kFrameNameSize] = {};
};

class GraphicObject {
public:
    GraphicObject();
    virtual ~GraphicObject() = default;
    GraphicObject(const GraphicObject&) = default;
    GraphicObject& operator=(const GraphicObject&) = default;

    void Reset(std::uint32_t resetRects);
    void ClearKeys();
    void InitFromElement(const GraphicElement& element);
    // Where the picture comes to rest: the last committed key while one is pending.
    void GetTargetElement(GraphicElement* out) const;

    // Direct setters: the same value into current, start and target.
    std::uint32_t SetPosition(float x, float y, float z);
    std::uint32_t SetPositionModes(std::uint16_t mx, std::uint16_t my, std::uint16_t mz);
    std::uint32_t SetRotation(float x, float y, float z);
    std::uint32_t SetRotationModes(std::uint16_t mx, std::uint16_t my, std::uint16_t mz);
    std::uint32_t SetScale(float x, float y, float z);
    std::uint32_t SetScaleModes(std::uint16_t mx, std::uint16_t my, std::uint16_t mz);
    std::uint32_t SetAlphaValue(float alpha);
    std::uint32_t SetAlphaMode(std::uint16_t mode);
    std::uint32_t SetAlpha(float alpha, std::uint16_t mode);
    std::uint32_t SetSourceRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    std::uint32_t SetDuration(std::uint32_t ms);

    // Key queue: BeginKey, key setters, PushKey; the setters edit keys[count].
    std::uint32_t BeginKey();
    std::uint32_t SetKeyPosition(std::uint16_t mx, float x, std::uint16_t my, float y, std::uint16_t mz,
                                 float z);
    std::uint32_t SetKeyPositionSwing(std::uint16_t mx, float x, float swingX, std::uint16_t my, float y,
                                      float swingY, std::uint16_t mz, float z, float swingZ);
    std::uint32_t SetKeyRotation(std::uint16_t mx, float x, std::uint16_t my, float y, std::uint16_t mz,
                                 float z);
    std::uint32_t SetKeyScale(std::uint16_t mx, float x, std::uint16_t my, float y, std::uint16_t mz,
                              float z);
    std::uint32_t SetKeyAlpha(std::uint16_t mode, float alpha);
    std::uint32_t SetKeyRect(std::uint16_t mode, std::int16_t x, std::int16_t y, std::int16_t width,
                             std::int16_t height);
    std::uint32_t SetKeyRectModes(std::uint16_t mx, std::int16_t x, std::uint16_t my, std::int16_t y,
                                  std::uint16_t mw, std::int16_t width, std::uint16_t mh,
                                  std::int16_t height);
    std::uint32_t SetKeyDuration(std::uint32_t ms);
    std::uint32_t PushKey();
    void CopyTargetToKey(int k, std::uint32_t resetModes);
    void CopyKey(int dst, int src, std::uint32_t resetModes);
    void CopyTargetToCurrent(std::uint32_t keepModes);
    std::uint32_t AdvanceKey(std::uint32_t force);
    std::uint32_t SetTimeBase(std::uint32_t now);
    // 1 while moving, 0 at rest, 100 when the cell-animation frame changed in this call.
    std::uint32_t Update(std::uint32_t now, std::uint32_t force);

    // Frame names come from script data: the pattern may hold one integer conversion at
    // most and every name must fit its 32 bytes, else nothing changes and the result is 0.
    std::uint32_t SetCellAnimation(const char* pattern, std::int32_t first, std::int32_t last,
                                   std::int32_t loopEnd, std::int32_t loopStart, std::int32_t extra,
                                   std::uint32_t frameMs);
    std::uint32_t StartCellAnimation(std::uint32_t now);
    const char* CurrentFrameName() const;

    GraphicElement m_current;
    GraphicElement m_start;
    GraphicElement m_target;  // in the step modes it holds the step per update
    GraphicElement m_delta;   // target minus start, taken when a key starts
    float m_centreX = kNoCentre;
    float m_centreY = kNoCentre;
    std::uint32_t m_reserved = 0;
    GraphicElement m_keys[kKeySlots];
    std::int32_t m_keyCount = 0;
    std::uint32_t m_keyPending = 0;
    CellFrame m_frames[kCellFrames];
    std::int32_t m_lastFrameNumber = 0;  // 0: no cell animation
    std::int32_t m_loopFirst = 0;
    std::int32_t m_loopLast = 0;
    std::int32_t m_extraFrameIndex = 0;
    std::int32_t m_currentFrame = 0;
    std::uint32_t m_keyStart = 0;
    std::uint32_t m_keyEnd = 0;
    std::uint32_t m_cellStart = 0;
    std::uint32_t m_nextFrameTime = 0;

private:
    void ClearCell();
    std::uint32_t StepPosition(float t);
    std::uint32_t StepRotation(float t);
    std::uint32_t StepScale(float t);
    std::uint32_t StepAlpha(float t);
    std::uint32_t StepRect(float t);
    // The count clamped to the queue, whatever a caller or a stored image put there.
    int CommittedKeys() const;
    GraphicElement& EditedKey() { return m_keys[CommittedKeys()]; }
};

// Updates the object and tells whether it is at rest with no key left in its queue.
// Update reports rest in the update that ends a key even while further keys wait (a
// late frame passes a whole key), so the queue decides.
inline bool ObjectSettled(GraphicObject& object, std::uint32_t now, std::uint32_t force) {
    return object.Update(now, force) == UPDATE_REST && object.m_keyCount == 0;
}
