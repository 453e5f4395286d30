/*
 * Checks the message backlog, a ring of 32 page records in which a new page replaces the oldest
 * once it is full. Add moves m_head and keeps m_order, which lists the records from oldest to
 * newest. The scroll operations move m_position within the limit given by the page count and the
 * pages on a screen, and the knob is placed from that position. SetSnapshot keeps the pictures and
 * characters that belong to a page, and CapturePage takes both page and snapshots from an Engine.
 * The other tests use a bare Backlog and set its layout fields by hand.
 */
#include "scenario/message/backlog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "scenario/scene/scene_layer.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

// The number in the first text line identifies the page wherever the ring has stored it.
TextPage PageSaying(int n) {
    TextPage p;
    std::snprintf(p.m_text[0], sizeof p.m_text[0], "page %d", n);
    return p;
}

TEST(BacklogTest, FortyPagesLeaveTheLastThirtyTwoOldestFirst) {
    auto log = std::make_unique<Backlog>();
    for (int n = 1; n <= 40; ++n) {
        // The line count differs from page to page, so the check below notices a count that did
        // not stay with its page.
        log->Add(PageSaying(n), static_cast<std::uint16_t>(n % 10));
        if (n == 32) {
            // Full for the first time: the identity order still holds.
            EXPECT_EQ(log->m_head, 0);
            for (int i = 0; i < kBacklogPages; ++i) EXPECT_EQ(log->m_order[i], i);
        }
    }
    EXPECT_EQ(log->m_count, 32);
    EXPECT_EQ(log->m_head, 8);
    for (int i = 0; i < kBacklogPages; ++i) {
        const int record = log->m_order[i];
        // Pages 33 to 40 have replaced records 0 to 7, so the oldest page left is 9 in record 8.
        // For i = 24 the record is (8 + 24) % 32 = 0, which holds page 9 + 24 = 33 with line count
        // 3.
        EXPECT_EQ(record, (8 + i) % 32);
        EXPECT_EQ(std::string(log->m_pages[record].m_text[0]), "page " + std::to_string(9 + i));
        EXPECT_EQ(log->m_lineCounts[record], (9 + i) % 10);
    }
}

// The scroll operations on a ring of `count` pages with five on a screen: the new
// position and whether it changed.
TEST(BacklogTest, ScrollTable) {
    enum Op { kEnd, kBy, kFraction };
    // The last position is the page count less the five on a screen, and not below 0: 32 - 5 = 27,
    // and 0 for three or five pages. A fraction is taken of the scroll range, so 0.9 of 100 goes
    // past the ring and stops at 27, while a range of 0 leaves the position where it was.
    struct Row {
        const char* name;
        int count;
        std::int32_t range, start;
        Op op;
        // A number of pages for kBy, a part of the bar from 0 to 1 for kFraction, and not used by
        // kEnd.
        float arg;
        std::int32_t position;
        // 1 only if the position really moved; a step that is stopped at its starting place gives
        // 0.
        std::uint32_t changed;
    } rows[] = {
        {"fewer than a screen: no step", 3, 11, 0, kBy, 1, 0, 0},
        {"fewer than a screen: the end is the start", 3, 11, 0, kEnd, 0, 0, 0},
        {"fewer than a screen: the far end stays at 0", 3, 11, 0, kFraction, 1.0f, 0, 0},
        {"fewer than a screen: the middle stays at 0", 3, 11, 0, kFraction, 0.5f, 0, 0},
        {"exactly a screen: no step", 5, 11, 0, kBy, 1, 0, 0},
        {"to the end", 32, 11, 0, kEnd, 0, 27, 1},
        {"step down", 32, 11, 0, kBy, 3, 3, 1},
        {"step up past the start", 32, 11, 3, kBy, -5, 0, 1},
        {"step past the end", 32, 11, 20, kBy, 100, 27, 1},
        {"no step", 32, 11, 4, kBy, 0, 4, 0},
        {"step at the start", 32, 11, 0, kBy, -1, 0, 0},
        {"fraction at the end", 32, 11, 0, kFraction, 1.0f, 27, 1},
        {"fraction at the start", 32, 11, 9, kFraction, 0.00005f, 0, 1},
        {"fraction in the middle", 32, 11, 0, kFraction, 0.5f, 6, 1},
        {"the same place again", 32, 11, 6, kFraction, 0.5f, 6, 0},
        {"no scroll range", 32, 0, 4, kFraction, 0.5f, 4, 0},
        {"a range past the ring stops at the end", 32, 100, 0, kFraction, 0.9f, 27, 1},
    };
    for (const Row& r : rows) {
        auto log = std::make_unique<Backlog>();
        for (int n = 0; n < r.count; ++n) log->Add(PageSaying(n), 1);
        log->m_entriesPerPage = 5;
        log->m_scrollRange = r.range;
        log->m_position = r.start;
        // Beginning with the expected value lets the shared check after the switch pass for kEnd.
        std::uint32_t changed = r.changed;  // ScrollToEnd returns the position instead
        switch (r.op) {
            case kEnd:
                EXPECT_EQ(log->ScrollToEnd(), r.position) << r.name;
                break;
            case kBy:
                changed = log->ScrollBy(static_cast<std::int32_t>(r.arg));
                break;
            case kFraction:
                changed = log->ScrollToFraction(r.arg);
                break;
        }
        EXPECT_EQ(log->m_position, r.position) << r.name;
        EXPECT_EQ(changed, r.changed) << r.name;
    }
}

TEST(BacklogTest, KnobStandsAtTheBarTheEndOrItsStep) {
    auto log = std::make_unique<Backlog>();
    for (int n = 0; n < 32; ++n) log->Add(PageSaying(n), 1);
    // With 32 pages this makes 27 the end position, which the second row below depends on.
    log->m_entriesPerPage = 5;
    log->m_knobBarX = 100;
    log->m_knobBarY = 50;
    log->m_knobEndX = 4;
    log->m_knobEndY = 300;
    log->m_knobStepX = -10;
    log->m_knobStepY = 11;
    // Position 0 is the bar itself, and position 27 is the bar plus the end offset: 100 + 4 and 50
    // + 300. Between them the knob moves half a step for the first position and a whole step for
    // each further one. Position 6 gives x = 100 - 5 - 5 x 10 = 45 and y = 50 + 5 + 5 x 11 = 110,
    // where half of 11 is cut to 5.
    struct Row {
        std::int32_t position;
        std::uint16_t x, y;
    } rows[] = {
        {0, 100, 50},
        {27, 104, 350},
        // Half a step, then whole steps; signed halving.
        {1, 95, 55},
        {6, 45, 110},
    };
    for (const Row& r : rows) {
        log->m_position = r.position;
        EXPECT_EQ(log->UpdateScrollKnob(), 1u);
        EXPECT_EQ(log->m_knobX, r.x) << r.position;
        EXPECT_EQ(log->m_knobY, r.y) << r.position;
    }
}

TEST(BacklogTest, SnapshotsTakeTheirPlaceOrNothing) {
    auto log = std::make_unique<Backlog>();
    GraphicElement el;
    el.Reset(1);
    el.m_position[0] = 10;
    el.m_position[1] = 20;
    el.m_alpha = 0.5f;
    el.m_rect[RECT_WIDTH] = 64;

    // The last two arguments are added to the element's position: 10 + 5 = 15 and 20 - 100 = -80.
    // The other values are copied unchanged.
    EXPECT_EQ(log->SetSnapshot(SNAPSHOT_PICTURE, 4, "bg01", &el, 5, -100), 1u);
    // A reference, so the later checks through s see what the refused calls and the clearing call
    // do to this same slot.
    const PictureSnapshot& s = log->m_pictures[0][4];
    EXPECT_EQ(std::string(s.m_name), "bg01");
    EXPECT_EQ(s.m_element.m_position[0], 15.0f);
    EXPECT_EQ(s.m_element.m_position[1], -80.0f);
    EXPECT_EQ(s.m_element.m_alpha, 0.5f);
    EXPECT_EQ(s.m_element.m_rect[RECT_WIDTH], 64);

    // Outside their ranges nothing changes.
    EXPECT_EQ(log->SetSnapshot(SNAPSHOT_PICTURE, 5, "x", &el, 0, 0), 0u);
    EXPECT_EQ(log->SetSnapshot(2, 0, "x", &el, 0, 0), 0u);
    EXPECT_EQ(log->SetSnapshot(SNAPSHOT_CHARACTER, -1, "x", &el, 0, 0), 0u);
    EXPECT_EQ(std::string(s.m_name), "bg01");
    EXPECT_EQ(log->SetSnapshot(SNAPSHOT_CHARACTER, 9, "chr_09", &el, 0, 0), 1u);
    EXPECT_EQ(std::string(log->m_characters[0][9].m_name), "chr_09");

    // 31 bytes fit; 32 would be cut into another name and are refused, leaving it empty.
    const std::string fits(31, 'a');
    EXPECT_EQ(log->SetSnapshot(SNAPSHOT_PICTURE, 1, fits.c_str(), &el, 0, 0), 1u);
    EXPECT_EQ(std::string(log->m_pictures[0][1].m_name), fits);
    const std::string tooLong(32, 'b');
    // The slot held the 31-byte name until now. A name that is too long empties name and element,
    // whereas an index out of range leaves the stored snapshot alone.
    EXPECT_EQ(log->SetSnapshot(SNAPSHOT_PICTURE, 1, tooLong.c_str(), &el, 0, 0), 0u);
    EXPECT_EQ(log->m_pictures[0][1].m_name[0], 0);
    EXPECT_EQ(log->m_pictures[0][1].m_element.m_rect[RECT_WIDTH], 0);

    // No element: cleared, with scale and colour 1 and an empty rectangle.
    EXPECT_EQ(log->SetSnapshot(SNAPSHOT_PICTURE, 4, "bg01", nullptr, 5, 5), 1u);
    EXPECT_EQ(s.m_name[0], 0);
    EXPECT_EQ(s.m_element.m_scale[0], 1.0f);
    EXPECT_EQ(s.m_element.m_colour[3], 1.0f);
    EXPECT_EQ(s.m_element.m_position[0], 0.0f);
    EXPECT_EQ(s.m_element.m_rect[RECT_WIDTH], 0);
}

class BacklogCaptureTest : public testing_support::GameFolderFixture {};

// The visible front object of each group, where it comes to rest, with its name entry's
// offsets; hidden groups leave their snapshot empty.
TEST_F(BacklogCaptureTest, CaptureTakesLayerZeroThenStoresThePage) {
    auto engine = std::make_unique<Engine>();
    SceneLayer& layer = engine->m_layers[0];
    // Gives a group a visible front object that stands at (0, 0) with one 500 ms key to (x, 7). No
    // time passes before the capture, so a snapshot at x rather than at 0 shows that the end of
    // the motion is taken and not the present place.
    auto place = [&](int group, const char* name, float x, std::int32_t offsetX, std::int32_t offsetY) {
        ImageSet& set = layer.m_groups[group];
        set.SetVisible(0, 1);
        GraphicObject& o = set.m_front[0];
        o.SetPosition(0, 0, 0);
        o.SetTimeBase(1000);
        o.BeginKey();
        o.SetKeyPosition(MOTION_LINEAR, x, MOTION_LINEAR, 7, 0, 0);
        o.SetKeyDuration(500);
        o.PushKey();
        SceneSlotEntry& entry = layer.m_entries[group][0];
        std::snprintf(entry.name, sizeof entry.name, "%s", name);
        entry.offsetX = offsetX;
        entry.offsetY = offsetY;
    };
    place(0, "bg_park", 30, 0, 0);
    // Groups 0 to 4 become pictures and the characters follow from group 5, so group 7 is
    // character 2. Its snapshot stands at 200 + 5 = 205 and 7 - 100 = -93.
    place(7, "chr_b01", 200, 5, -100);
    // This group gets a name but is not made visible, so its empty snapshot below shows that a
    // name alone is not enough.
    SceneSlotEntry& hidden = layer.m_entries[3][0];
    std::snprintf(hidden.name, sizeof hidden.name, "ev_hidden");

    TextPage page = PageSaying(1);
    EXPECT_EQ(Backlog::CapturePage(*engine, page, 2), 1u);
    const Backlog& log = engine->m_backlog;
    EXPECT_EQ(log.m_count, 1);
    // The capture has added exactly one page: it lies in record 0, and the next one will go to
    // record 1.
    EXPECT_EQ(log.m_head, 1);
    EXPECT_EQ(std::string(log.m_pages[0].m_text[0]), "page 1");
    EXPECT_EQ(log.m_lineCounts[0], 2);
    EXPECT_EQ(std::string(log.m_pictures[0][0].m_name), "bg_park");
    EXPECT_EQ(log.m_pictures[0][0].m_element.m_position[0], 30.0f);
    EXPECT_EQ(std::string(log.m_characters[0][2].m_name), "chr_b01");
    EXPECT_EQ(log.m_characters[0][2].m_element.m_position[0], 205.0f);
    EXPECT_EQ(log.m_characters[0][2].m_element.m_position[1], -93.0f);
    EXPECT_EQ(log.m_pictures[0][3].m_name[0], 0);
    EXPECT_EQ(log.m_characters[0][0].m_name[0], 0);
}

}  // namespace
