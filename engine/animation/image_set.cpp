/*
 * Runs ten animated objects as one group and filters access to them by visibility. Update advances
 * the visible objects only, front half first, and records frame changes in flags that stay set
 * until TakeChanged clears them. Indexes 0-4 mean the front half and 5-9 the back half, in the
 * flags as in GetObject.
 */
#include "engine/animation/image_set.h"

#include <algorithm>

#include "engine/base/forbidden.h"

GraphicObject* ImageSet::GetFrontObject(int index, std::uint32_t onlyVisible) {
    if (index < 0 || index >= kImageSetHalf) return nullptr;
    if (onlyVisible && !VisibleFlags()[index]) return nullptr;
    return &m_front[index];
}

GraphicObject* ImageSet::GetBackObject(int index) {
    if (index < 0 || index >= kImageSetHalf) return nullptr;
    if (!VisibleFlags()[kImageSetHalf + index]) return nullptr;
    return &m_back[index];
}

// Index 7 becomes back object 2. Hidden objects and indexes out of range give nullptr.
GraphicObject* ImageSet::GetObject(int index) {
    if (index >= kImageSetHalf && index < kImageSetObjects) return GetBackObject(index - kImageSetHalf);
    return GetFrontObject(index, 1);
}

std::uint32_t ImageSet::SetVisible(int index, std::uint32_t flag) {
    if (!InRange(index)) return 0;
    VisibleFlags()[index] = flag;
    return 1;
}

std::uint32_t ImageSet::SaveVisible() {
    std::copy_n(VisibleFlags(), kImageSetObjects, SavedFlags());
    return 1;
}

std::uint32_t ImageSet::SetAllVisible(std::uint32_t flag, std::uint32_t code) {
    switch (code) {
        // Saving must come first, as the fill overwrites the flags; a second save replaces the
        // first. An unknown code changes nothing and still returns 1.
        case VISIBLE_SAVE_AND_SET_ALL:
            SaveVisible();
            [[fallthrough]];
        case VISIBLE_SET_ALL:
            std::fill_n(VisibleFlags(), kImageSetObjects, flag);
            break;
        case VISIBLE_RESTORE:
            std::copy_n(SavedFlags(), kImageSetObjects, VisibleFlags());
            break;
        default:
            break;
    }
    return 1;
}

std::uint32_t ImageSet::TakeChanged(int index, std::uint32_t clear) {
    if (!InRange(index)) return 0;
    std::uint32_t changed = ChangedFlags()[index];
    if (clear) ChangedFlags()[index] = 0;
    return changed;
}

const char* ImageSet::GetCurrentFrameName(int index) {
    GraphicObject* object = GetObject(index);
    return object != nullptr ? object->CurrentFrameName() : nullptr;
}

std::uint32_t ImageSet::Update(std::uint32_t now, std::uint32_t force) {
    std::uint32_t result = UPDATE_REST;
    for (int i = 0; i < kImageSetHalf; ++i) {
        if (!VisibleFlags()[i]) continue;
        std::uint32_t u = m_front[i].Update(now, force);
        // A front object that moves later in the loop replaces an earlier frame change in the
        // result, but the changed flag remains.
        if (u == UPDATE_MOVING) result = UPDATE_MOVING;
        if (u == UPDATE_FRAME_CHANGED) {
            ChangedFlags()[i] = 1;
            result = UPDATE_FRAME_CHANGED;
        }
    }
    for (int i = 0; i < kImageSetHalf; ++i) {
        if (!VisibleFlags()[kImageSetHalf + i]) continue;
        if (m_back[i].Update(now, force) == UPDATE_FRAME_CHANGED) {
            ChangedFlags()[kImageSetHalf + i] = 1;
            result = UPDATE_FRAME_CHANGED;
        }
    }
    return result;
}
