#pragma once
// One group of a scene layer: ten graphic objects in two halves (front 0-4, back 5-9)
// updated together, with their visible, saved-visible and changed flags. Main thread only.
// Drawing joins with the scene layer, which draws each visible object's current element.
#include <cstdint>

#include "engine/animation/graphic_object.h"

constexpr int kImageSetHalf = 5;
constexpr int kImageSetObjects = 10;
constexpr int kImageSetFlagWords = 30;

// SetAllVisible codes.
constexpr std::uint32_t VISIBLE_SET_ALL = 256;
constexpr std::uint32_t VISIBLE_SAVE_AND_SET_ALL = 257;
constexpr std::uint32_t VISIBLE_RESTORE = 512;

class ImageSet {
public:
    ImageSet() = default;
    virtual ~ImageSet() = default;

    // nullptr stands for "none".
    GraphicObject* GetFrontObject(int index, std::uint32_t onlyVisible);
    GraphicObject* GetBackObject(int index);
    GraphicObject* GetObject(int index);
    std::uint32_t SetVisible(int index, std::uint32_t flag);
    std::uint32_t SaveVisible();
    std::uint32_t SetAllVisible(std::uint32_t flag, std::uint32_t code);
    std::uint32_t TakeChanged(int index, std::uint32_t clear);
    const char* GetCurrentFrameName(int index);
    // 0 at rest, 1 while a front object moves, 100 when the last notable event was a
    // frame change. Back objects count only for their frame changes.
    std::uint32_t Update(std::uint32_t now, std::uint32_t force);

    std::uint32_t Visible(int index) const { return InRange(index) ? m_flags[index] : 0; }
    std::uint32_t SavedVisible(int index) const {
        return InRange(index) ? m_flags[kImageSetObjects + index] : 0;
    }
    // The 30 flag words in their stored order: visible, saved visible, changed.
    const std::uint32_t* FlagWords() const { return m_flags; }
    std::uint32_t FlagWord(int word) const {
        return word >= 0 && word < kImageSetFlagWords ? m_flags[word] : 0;
    }
    // Reading a save puts back the words that the object operations cannot reach.
    void SetFlagWord(int word, std::uint32_t value) {
        if (word >= 0 && word < kImageSetFlagWords) m_flags[word] = value;
    }

    GraphicObject m_front[kImageSetHalf];
    GraphicObject m_back[kImageSetHalf];

private:
    static bool InRange(int index) { return index >= 0 && index < kImageSetObjects; }
    std::uint32_t* VisibleFlags() { return m_flags; }
    std::uint32_t* SavedFlags() { return m_flags + kImageSetObjects; }
    std::uint32_t* ChangedFlags() { return m_flags + 2 * kImageSetObjects; }

    // Kept as one block of words because the save data stores them in this order.
    std::uint32_t m_flags[kImageSetFlagWords] = {};
};
