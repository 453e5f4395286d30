#pragma once
// The last 32 messages shown, kept for the backlog screen: each page with its line count
// and what scene layer 0 showed at that moment (15 picture groups, each the name and the
// element of its picture), in a ring that overwrites the oldest. It also holds the
// backlog screen's scroll position and the arithmetic of its scroll bar and knob. Not
// saved. Main thread only.
#include <cstdint>

#include "engine/animation/graphic_element.h"
#include "scenario/message/message_text_box.h"

class Engine;

constexpr int kBacklogPages = 32;
constexpr int kSnapshotNameSize = 32;    // 31 bytes and the terminator
constexpr int kSnapshotPictures = 5;     // groups 0-4
constexpr int kSnapshotCharacters = 10;  // groups 5-14

// SetSnapshot kinds.
constexpr int SNAPSHOT_PICTURE = 0;
constexpr int SNAPSHOT_CHARACTER = 1;

// One picture group of scene layer 0 as it was when a message was shown.
struct PictureSnapshot {
    char m_name[kSnapshotNameSize] = {};  // empty: no picture
    GraphicElement m_element;             // with the name entry's offsets added

    void Clear();
};

// The backlog screen's layout of section BACKLOG; keys missing from it keep the values
// of the last opening.
struct BacklogLayout {
    std::int16_t type = 0;
    std::int16_t fontSize = 0;
    std::int16_t nextLine = 0;
    std::int16_t posX = 0, posY = 0;
    std::int16_t nextX = 0, nextY = 0;
    std::int16_t nameX = 0, nameY = 0;
    std::int16_t voice[6] = {};   // offset, source, size
    std::int32_t scroll[8] = {};  // place, source, size, the newer button's offset
    std::int32_t slide[8] = {};   // place, source, size, track size
};

class Backlog {
public:
    Backlog();
    virtual ~Backlog() = default;
    Backlog(const Backlog&) = delete;
    Backlog& operator=(const Backlog&) = delete;

    void Reset();
    // Stores the page in the head record; the ring then moves on.
    void Add(const TextPage& page, std::uint16_t lineCount);
    // On the head record. A kind or index outside its range changes nothing (0); a name
    // that does not fit is refused, leaving the snapshot empty (0).
    std::uint32_t SetSnapshot(int kind, int index, const char* name, const GraphicElement* element,
                              std::int32_t offsetX, std::int32_t offsetY);
    // Scene layer 0's 15 groups into the head record's snapshots, then Add.
    static std::uint32_t CapturePage(Engine& e, const TextPage& page, std::uint16_t lineCount);

    // The last position that still fills a screen: 0 while the ring holds less than one.
    std::int32_t EndPosition() const;
    std::int32_t ScrollToEnd();
    // 1 when the position changed.
    std::uint32_t ScrollBy(std::int32_t delta);
    std::uint32_t ScrollToFraction(float fraction);
    std::uint32_t UpdateScrollKnob();
    // The knob's button of the list to the knob position; nothing without a knob.
    static void MoveKnobButton(Engine& e);

    TextPage m_pages[kBacklogPages];
    PictureSnapshot m_pictures[kBacklogPages][kSnapshotPictures];
    PictureSnapshot m_characters[kBacklogPages][kSnapshotCharacters];
    std::uint16_t m_lineCounts[kBacklogPages] = {};
    std::uint8_t m_order[kBacklogPages] = {};  // record of the i-th oldest once the ring is full
    std::int32_t m_head = 0;                   // record the next message goes into
    std::int32_t m_count = 0;
    // The backlog screen's layout joins here with that screen; the store uses these.
    std::int32_t m_entriesPerPage = 0;  // BACKLOG_MAX
    std::int32_t m_position = 0;        // first message shown, from the oldest
    std::int32_t m_scrollRange = 0;     // positions the scroll bar maps onto
    std::int32_t m_knobButton = -1;     // index in the button list; -1 none
    std::int16_t m_knobBarX = 0;
    std::int16_t m_knobBarY = 0;
    std::int16_t m_knobEndX = 0;  // offset of the end position from the bar
    std::int16_t m_knobEndY = 0;
    std::int16_t m_knobStepX = 0;
    std::int16_t m_knobStepY = 0;
    std::uint16_t m_knobX = 0;
    std::uint16_t m_knobY = 0;
    BacklogLayout m_layout;
    std::int32_t m_firstButton = 0;     // after the screen's fixed buttons
    std::int32_t m_recordPosition = 0;  // record mode, from the oldest

private:
    std::uint32_t MoveTo(std::int32_t position);
};
