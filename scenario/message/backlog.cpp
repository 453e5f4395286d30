/*
 * Records shown messages in a ring and turns scroll input into a list position and a knob place.
 * CapturePage fills the head record's snapshots and then calls Add, which stores the page there
 * and moves the head on; the order matters because SetSnapshot writes to whichever record is the
 * head. Scrolling goes through MoveTo, and the knob follows once UpdateScrollKnob and then
 * MoveKnobButton have run.
 */
#include "scenario/message/backlog.h"

#include <cstring>

#include "engine/core/engine.h"
#include "scenario/scene/scene_layer.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

void PictureSnapshot::Clear() {
    // The whole array is zeroed because SetSnapshot copies a name without its terminator.
    std::memset(m_name, 0, sizeof m_name);
    m_element.Reset(1);
}

Backlog::Backlog() { Reset(); }

void Backlog::Reset() {
    for (int i = 0; i < kBacklogPages; ++i) {
        m_pages[i].Clear();
        for (PictureSnapshot& s : m_pictures[i]) s.Clear();
        for (PictureSnapshot& s : m_characters[i]) s.Clear();
        m_lineCounts[i] = 0;
        // Until the ring is full, records fill from 0 up, so record i is also the i-th oldest.
        m_order[i] = static_cast<std::uint8_t>(i);
    }
    m_head = 0;
    m_count = 0;
    m_scrollRange = 0;
    m_knobButton = -1;
}

// The order is rebuilt when a full ring loses its oldest record: with the head at 5, the page
// replaces record 5, so m_order runs from 6 round to 5. The add that first fills the ring needs no
// rebuild, as it writes record 31 and the order 0 to 31 still holds.
void Backlog::Add(const TextPage& page, std::uint16_t lineCount) {
    // 1.
    m_pages[m_head].CopyFrom(page);
    m_lineCounts[m_head] = lineCount;
    // 2. Oldest first; the newest is the head record.
    if (m_count == kBacklogPages)
        for (int i = 0; i < kBacklogPages; ++i)
            m_order[i] = static_cast<std::uint8_t>((m_head + i + 1) % kBacklogPages);
    // 3.
    m_head = (m_head + 1) % kBacklogPages;
    if (m_count < kBacklogPages) ++m_count;
}

std::uint32_t Backlog::SetSnapshot(int kind, int index, const char* name, const GraphicElement* element,
                                   std::int32_t offsetX, std::int32_t offsetY) {
    PictureSnapshot* s = nullptr;
    if (kind == SNAPSHOT_PICTURE && index >= 0 && index < kSnapshotPictures) s = &m_pictures[m_head][index];
    if (kind == SNAPSHOT_CHARACTER && index >= 0 && index < kSnapshotCharacters)
        s = &m_characters[m_head][index];
    if (!s) return 0;
    // Cleared before the checks below, so neither a missing element nor a refused name leaves the
    // picture of the overwritten message behind.
    s->Clear();
    if (!element) return 1;
    // A cut name would name another picture.
    if (name && strnlen(name, kSnapshotNameSize) == kSnapshotNameSize) return 0;
    s->m_element = *element;
    s->m_element.m_position[0] += static_cast<float>(offsetX);
    s->m_element.m_position[1] += static_cast<float>(offsetY);
    if (name) std::memcpy(s->m_name, name, strnlen(name, kSnapshotNameSize));
    return 1;
}

std::uint32_t Backlog::CapturePage(Engine& e, const TextPage& page, std::uint16_t lineCount) {
    Backlog& log = e.m_backlog;
    SceneLayer& layer = e.m_layers[0];
    for (int g = 0; g < kSceneGroups; ++g) {
        GraphicObject* front = layer.m_groups[g].GetFrontObject(0, 1);
        GraphicElement target;
        if (front) front->GetTargetElement(&target);
        const SceneSlotEntry& entry = layer.m_entries[g][0];
        // One byte longer than the entry's field, so the copy is terminated even when the field is
        // full.
        char name[sizeof entry.name + 1] = {};
        std::memcpy(name, entry.name, sizeof entry.name);
        const bool picture = g < kScenePictureGroups;
        log.SetSnapshot(picture ? SNAPSHOT_PICTURE : SNAPSHOT_CHARACTER,
                        picture ? g : g - kScenePictureGroups, name, front ? &target : nullptr, entry.offsetX,
                        entry.offsetY);
    }
    log.Add(page, lineCount);
    return 1;
}

std::int32_t Backlog::EndPosition() const {
    // With 10 messages and 4 per screen the end is 6, which shows messages 6 to 9.
    return m_count >= m_entriesPerPage ? m_count - m_entriesPerPage : 0;
}

std::int32_t Backlog::ScrollToEnd() {
    m_position = EndPosition();
    return m_position;
}

std::uint32_t Backlog::MoveTo(std::int32_t position) {
    // Never before the oldest nor past the last full screen, also while the ring holds
    // less than one screen.
    const std::int32_t end = EndPosition();
    if (position > end) position = end;
    if (position < 0) position = 0;
    const bool changed = position != m_position;
    m_position = position;
    return changed ? 1 : 0;
}

std::uint32_t Backlog::ScrollBy(std::int32_t delta) {
    if (delta == 0 || m_count <= m_entriesPerPage) return 0;
    return MoveTo(m_position + delta);
}

// Fractions between the two ends never give position 0. With a range of 10, 0.5 gives 9 * 0.5 =
// 4.5, cut to 4, plus 1 = 5.
std::uint32_t Backlog::ScrollToFraction(float fraction) {
    if (fraction < 0.0001f) return MoveTo(0);
    if (fraction > 0.9999f) return MoveTo(EndPosition());
    if (m_scrollRange < 1) return 0;
    return MoveTo(static_cast<std::int32_t>(static_cast<float>(m_scrollRange - 1) * fraction) + 1);
}

std::uint32_t Backlog::UpdateScrollKnob() {
    std::int32_t x = m_knobBarX, y = m_knobBarY;
    if (m_position == 0) {
        // At the bar.
    } else if (m_position == m_count - m_entriesPerPage) {
        x += m_knobEndX;
        y += m_knobEndY;
    } else {
        // Between the ends the knob stands in the middle of its step: with a step of 8, position 3
        // lies 4 + 8 * 2 = 20 from the bar.
        x += m_knobStepX / 2 + m_knobStepX * (m_position - 1);
        y += m_knobStepY / 2 + m_knobStepY * (m_position - 1);
    }
    m_knobX = static_cast<std::uint16_t>(x);
    m_knobY = static_cast<std::uint16_t>(y);
    return 1;
}

void Backlog::MoveKnobButton(Engine& e) {
    const Backlog& b = e.m_backlog;
    ButtonList& list = e.m_buttonList;
    if (b.m_knobButton < 0 || b.m_knobButton >= list.InUse()) return;
    list.m_buttons[b.m_knobButton].m_image.SetPosition(b.m_knobX, b.m_knobY, 0);
}
