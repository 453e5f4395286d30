/*
 * Builds a screen's buttons in a fixed table and looks them up by id. The entry at m_count is the
 * one under construction: setters called with advance 0 keep refining it, and the one called with
 * advance nonzero closes it and moves on. Searches cover only closed entries, so a button cannot
 * be found before that step. Ids need not be unique, and most searches act on every match. The
 * radio methods treat SW_GROUP buttons with equal id, and mostly equal group, as one set.
 */
#include "scenario/scene/button_list.h"

#include "engine/base/forbidden.h"

// Bounds every search to the table, whatever value m_count holds.
std::int32_t ButtonList::InUse() const {
    if (m_count < 0) return 0;
    return m_count > kMaxButtons ? kMaxButtons : m_count;
}

// Dropped buttons are not cleared. Call ResetCurrent before filling such an entry again, or old
// text, sounds and checked flags show through.
void ButtonList::CutBack(std::int32_t count) {
    if (count < 0) count = 0;
    if (count > kMaxButtons) count = kMaxButtons;
    m_count = count;
}

// Null once the table is full; the setters then return 0 and change nothing.
Button* ButtonList::Current() {
    if (m_count < 0 || m_count >= kMaxButtons) return nullptr;
    return &m_buttons[m_count];
}

std::uint32_t ButtonList::Done(std::uint32_t advance) {
    if (advance) ++m_count;
    return 1;
}

std::uint32_t ButtonList::ResetCurrent() {
    Button* b = Current();
    if (!b) return 0;
    b->Reset();
    return 1;
}

// Call it before the setters that refine the button: Setup empties the drag range and overwrites
// the kind.
std::uint32_t ButtonList::Add(std::int32_t x, std::int32_t y, std::int32_t srcX, std::int32_t srcY,
                              std::int32_t width, std::int32_t height, std::uint16_t kind,
                              std::uint8_t layout, std::uint8_t hitShape, std::uint32_t baseSlot,
                              std::uint16_t group, std::uint32_t id, std::uint16_t tag, GraphicObject* parent,
                              std::uint32_t advance) {
    Button* b = Current();
    if (!b) return 0;
    b->Setup(x, y, srcX, srcY, width, height, kind, layout, hitShape, baseSlot, group, id, tag);
    b->SetParent(parent);
    return Done(advance);
}

std::uint32_t ButtonList::SetDragRange(std::int32_t minX, std::int32_t minY, std::int32_t maxX,
                                       std::int32_t maxY, std::uint16_t kind, std::uint32_t advance) {
    Button* b = Current();
    if (!b) return 0;
    b->SetDragRange(minX, minY, maxX, maxY, kind);
    return Done(advance);
}

std::uint32_t ButtonList::SetExtraRect(std::uint16_t labelMode, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height, std::uint32_t advance) {
    Button* b = Current();
    if (!b) return 0;
    const ButtonRect rect{x, y, width, height};
    b->SetExtraRect(labelMode, &rect);
    return Done(advance);
}

std::uint32_t ButtonList::SetText(const char* text, std::uint32_t advance) {
    Button* b = Current();
    if (!b) return 0;
    b->SetText(text);
    return Done(advance);
}

std::uint32_t ButtonList::SetStripStep(std::int16_t stepX, std::int16_t stepY, std::uint32_t advance) {
    Button* b = Current();
    if (!b) return 0;
    // May follow Add, because state 0 multiplies the steps by 0 and the first picture is the same.
    b->m_stripStepX = stepX;
    b->m_stripStepY = stepY;
    return Done(advance);
}

std::uint32_t ButtonList::SetSounds(std::int32_t preset, const char* hoverName, const char* clickName,
                                    std::uint32_t advance) {
    Button* b = Current();
    if (!b) return 0;
    // 99 takes the two given names; other values go to the preset table, where an unknown one
    // changes nothing.
    if (preset == 99)
        b->SetSounds(hoverName, clickName);
    else
        b->SetSoundPreset(preset);
    return Done(advance);
}

// Returns 1 even when no button has the id.
std::uint32_t ButtonList::SetCheckedById(std::uint32_t id, std::uint32_t checked) {
    for (std::int32_t i = 0; i < InUse(); ++i) {
        Button& b = m_buttons[i];
        if (b.m_id != id) continue;
        b.m_checked = checked ? 1 : 0;
        b.m_state = checked ? BUTTON_PRESSED : BUTTON_NORMAL;
        b.m_appliedState = b.m_state + 1;  // the next application changes the picture
    }
    return 1;
}

// Hiding also stops the mouse, since Update ignores a button with alpha below 1. Returns the index
// of the last match, or -1 when there is none.
std::int32_t ButtonList::SetVisibleById(std::uint32_t id, std::uint32_t visible) {
    std::int32_t last = -1;
    for (std::int32_t i = 0; i < InUse(); ++i) {
        if (m_buttons[i].m_id != id) continue;
        m_buttons[i].m_image.SetAlpha(visible ? 1.0f : 0.0f, 0);
        last = i;
    }
    return last;
}

std::int32_t ButtonList::FindGroupById(std::uint32_t id) const {
    // The last match wins: groups 3 and 5 under one id give 5. The wider return type keeps -1
    // apart from group 65535.
    std::int32_t group = -1;
    for (std::int32_t i = 0; i < InUse(); ++i)
        if (m_buttons[i].m_id == id) group = m_buttons[i].m_group;
    return group;
}

// exceptIndex is a table index, not a place within the group; -1 clears every member. Only the
// flag changes here: the picture follows at an Update with the pointer outside.
std::uint32_t ButtonList::UncheckRadioGroup(std::uint16_t kind, std::uint16_t group, std::uint32_t id,
                                            std::int32_t exceptIndex) {
    if (kind != SW_GROUP || InUse() == 0) return 0;
    for (std::int32_t i = 0; i < InUse(); ++i) {
        Button& b = m_buttons[i];
        if (i != exceptIndex && b.m_kind == SW_GROUP && b.m_group == group && b.m_id == id) b.m_checked = 0;
    }
    return 1;
}

// n counts members only: with members at indexes 4, 5 and 7, n = 2 checks index 7. An n outside
// the group leaves all of them unchecked and still returns 1.
std::uint32_t ButtonList::SelectRadio(std::uint16_t kind, std::uint16_t group, std::uint32_t id,
                                      std::int32_t n, std::uint32_t applyNow) {
    if (kind != SW_GROUP || InUse() == 0) return 0;
    std::int32_t member = 0;
    for (std::int32_t i = 0; i < InUse(); ++i) {
        Button& b = m_buttons[i];
        if (b.m_kind != SW_GROUP || b.m_group != group || b.m_id != id) continue;
        if (member++ != n) {
            b.m_checked = 0;
            continue;
        }
        b.m_checked = 1;
        if (applyNow) {
            b.SetState(BUTTON_PRESSED);
        } else {
            b.m_state = BUTTON_PRESSED;
            // Differs from the state, so the picture is chosen at the next ApplyState, normally
            // from Update.
            b.m_appliedState = BUTTON_PRESSED + 1;
        }
    }
    return 1;
}

// The reverse of SelectRadio: with members at 4, 5 and 7, index 5 gives 1. A null group accepts
// every group.
std::int32_t ButtonList::RadioPosition(std::uint16_t kind, const std::uint16_t* group, std::uint32_t id,
                                       std::int32_t index) const {
    if (kind != SW_GROUP || InUse() == 0) return -1;
    std::int32_t members = 0;
    for (std::int32_t i = 0; i < InUse(); ++i) {
        const Button& b = m_buttons[i];
        if (b.m_kind != SW_GROUP || (group && b.m_group != *group) || b.m_id != id) continue;
        if (i == index) return members;
        ++members;
    }
    // The index was no member: the answer is the last member's position, or -1 when there are no
    // members.
    return members - 1;
}

std::int32_t ButtonList::RadioIndex(std::uint16_t kind, std::uint16_t group, std::uint32_t id,
                                    std::int32_t index) const {
    return RadioPosition(kind, &group, id, index);
}

std::int32_t ButtonList::RadioIndexById(std::uint16_t kind, std::uint32_t id, std::int32_t index) const {
    return RadioPosition(kind, nullptr, id, index);
}

// Sets the kind of every button with the id, whatever it was before. Disabled ones no longer count
// as members, so positions in SelectRadio and RadioPosition shift; their checked flag stays.
std::int32_t ButtonList::SetRadioEnabled(std::uint32_t id, std::uint32_t enabled) {
    if (InUse() == 0) return -1;
    for (std::int32_t i = 0; i < InUse(); ++i)
        if (m_buttons[i].m_id == id) m_buttons[i].m_kind = enabled ? SW_GROUP : BUTTON_INERT;
    return 0;
}
