/*
 * Drives an ImageSet at simulated clock times and checks its visibility flags, object lookup and
 * update results. The set holds five front and five back objects, and a joint index counts them as
 * 0 to 4 and 5 to 9. Update passes over hidden objects, and both its result and the marks read by
 * TakeChanged come from that pass, so an object must be started and shown before Update can report
 * it.
 */
#include "engine/animation/image_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives the object one linear key of 100 ms, started at 1000.
void StartMoving(GraphicObject& o) {
    o.BeginKey();
    // The move starts from 0, so an update at 1050 is halfway through the key and gives x = 100 *
    // 50 / 100 = 50, the value HiddenObjectsWaitUntilShown expects.
    o.SetKeyPosition(MOTION_LINEAR, 100.0f, 0, 0.0f, 0, 0.0f);
    o.SetKeyDuration(100);
    o.PushKey();
    o.SetTimeBase(1000);
}

// Gives the object a cell animation of 1 ms frames whose first change is due after 1000.
void StartFrames(GraphicObject& o) {
    ASSERT_EQ(o.SetCellAnimation("c%d", 1, 3, 3, 1, 0, 1), 1u);
    o.StartCellAnimation(999);
}

std::vector<std::uint32_t> VisibleFlags(const ImageSet& set) {
    std::vector<std::uint32_t> v;
    for (int i = 0; i < kImageSetObjects; ++i) v.push_back(set.Visible(i));
    return v;
}

TEST(ImageSetTest, SavesAndRestoresVisibility) {
    auto set = std::make_unique<ImageSet>();
    set->SetVisible(1, 1);
    set->SetVisible(7, 1);
    const std::vector<std::uint32_t> shown = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0};
    // The ten flags are copied aside before they are overwritten, so SavedVisible(7) still gives 1
    // while the live flags are all 0.
    EXPECT_EQ(set->SetAllVisible(0, VISIBLE_SAVE_AND_SET_ALL), 1u);
    EXPECT_EQ(VisibleFlags(*set), std::vector<std::uint32_t>(10, 0));
    EXPECT_EQ(set->SavedVisible(7), 1u);
    EXPECT_EQ(set->SetAllVisible(1, VISIBLE_RESTORE), 1u);  // the flag is not used
    EXPECT_EQ(VisibleFlags(*set), shown);

    EXPECT_EQ(set->SetAllVisible(0, 300), 1u);  // unknown code: nothing
    EXPECT_EQ(VisibleFlags(*set), shown);
    EXPECT_EQ(set->SetAllVisible(1, VISIBLE_SET_ALL), 1u);
    EXPECT_EQ(VisibleFlags(*set), std::vector<std::uint32_t>(10, 1));
    // Flag 0 was 0 at the earlier save and is 1 now, so a 0 here shows that the saved copy was
    // left alone.
    EXPECT_EQ(set->SavedVisible(0), 0u);  // 256 does not save

    EXPECT_EQ(set->SetVisible(10, 1), 0u);
    EXPECT_EQ(set->SetVisible(-1, 1), 0u);
}

TEST(ImageSetTest, FlagsAreThirtyWordsInTheirStoredOrder) {
    auto set = std::make_unique<ImageSet>();
    set->SetVisible(2, 1);
    set->SaveVisible();
    set->SetVisible(2, 0);
    set->SetVisible(9, 1);
    StartFrames(set->m_back[4]);
    set->Update(1001, 0);
    // The 30 words are three runs of ten: live flags, saved flags, frame-change marks. Object 9 is
    // shown, giving word 9. Object 2 was shown only at the save, giving word 10 + 2 = 12.
    // m_back[4] is object 9 and changed frame, giving word 20 + 9 = 29.
    const std::uint32_t* words = set->FlagWords();
    for (int w = 0; w < kImageSetFlagWords; ++w) {
        std::uint32_t expected = (w == 9 || w == 12 || w == 29) ? 1u : 0u;
        EXPECT_EQ(words[w], expected) << w;
        EXPECT_EQ(set->FlagWord(w), expected) << w;
    }
    EXPECT_EQ(set->FlagWord(30), 0u);
}

TEST(ImageSetTest, ObjectsAreFoundOnlyWhenShown) {
    auto set = std::make_unique<ImageSet>();
    EXPECT_EQ(set->GetFrontObject(2, 0), &set->m_front[2]);
    EXPECT_EQ(set->GetFrontObject(2, 1), nullptr);
    EXPECT_EQ(set->GetObject(2), nullptr);
    EXPECT_EQ(set->GetBackObject(1), nullptr);
    set->SetVisible(2, 1);
    set->SetVisible(6, 1);
    EXPECT_EQ(set->GetObject(2), &set->m_front[2]);
    EXPECT_EQ(set->GetObject(6), &set->m_back[1]);
    EXPECT_EQ(set->GetBackObject(1), &set->m_back[1]);
    for (int bad : {-1, 5}) {
        EXPECT_EQ(set->GetFrontObject(bad, 0), nullptr);
        EXPECT_EQ(set->GetBackObject(bad), nullptr);
    }
    EXPECT_EQ(set->GetObject(10), nullptr);
    EXPECT_EQ(set->GetObject(-1), nullptr);

    StartFrames(set->m_back[1]);
    set->m_back[1].Update(1001, 0);
    EXPECT_STREQ(set->GetCurrentFrameName(6), "c2");
    EXPECT_EQ(set->GetCurrentFrameName(7), nullptr);  // hidden
    EXPECT_EQ(set->GetCurrentFrameName(10), nullptr);
}

TEST(ImageSetTest, UpdateCountsFrontMotionAndAnyFrameChange) {
    enum Setup { kNone, kMoving, kFrames };
    struct Case {
        const char* name;
        Setup front0, front1, back0;
        std::uint32_t result;
    };
    // The result is overwritten, not summed. Front objects run in index order, a move writing 1
    // and a frame change 100, so the last of them to do either decides. A back object that only
    // moves leaves the result alone.
    const Case cases[] = {
        {"at rest", kNone, kNone, kNone, 0},
        {"only a back object moves", kNone, kNone, kMoving, 0},
        {"a front object moves", kNone, kMoving, kMoving, 1},
        {"a back frame change", kMoving, kNone, kFrames, 100},
        {"a later front move overwrites a frame change", kFrames, kMoving, kNone, 1},
        {"a later front frame change overwrites a move", kMoving, kFrames, kNone, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = std::make_unique<ImageSet>();
        auto prepare = [](GraphicObject& o, Setup s) {
            if (s == kMoving) StartMoving(o);
            if (s == kFrames) StartFrames(o);
        };
        prepare(set->m_front[0], c.front0);
        prepare(set->m_front[1], c.front1);
        prepare(set->m_back[0], c.back0);
        set->SetAllVisible(1, VISIBLE_SET_ALL);
        EXPECT_EQ(set->Update(1001, 0), c.result);
    }
}

TEST(ImageSetTest, HiddenObjectsWaitUntilShown) {
    auto set = std::make_unique<ImageSet>();
    StartMoving(set->m_front[3]);
    StartFrames(set->m_front[3]);
    EXPECT_EQ(set->Update(1050, 0), 0u);
    EXPECT_EQ(set->m_front[3].m_keyCount, 1);
    EXPECT_EQ(set->TakeChanged(3, 0), 0u);
    set->SetVisible(3, 1);
    // Time counts from the key's own base and not from the moment of showing, so the first visible
    // update at 1050 lands on 50 at once. The object moves and changes frame in the same update,
    // and 100 wins over 1.
    EXPECT_EQ(set->Update(1050, 0), 100u);
    EXPECT_FLOAT_EQ(set->m_front[3].m_current.m_position[0], 50.0f);
}

TEST(ImageSetTest, TakeChangedReportsAndClearsFrameChanges) {
    auto set = std::make_unique<ImageSet>();
    StartFrames(set->m_front[3]);
    set->SetVisible(3, 1);
    ASSERT_EQ(set->Update(1001, 0), 100u);
    EXPECT_EQ(set->TakeChanged(3, 0), 1u);
    // Passing 0 only peeks, so the mark survives repeated reads; passing 1 returns it and then
    // clears it.
    EXPECT_EQ(set->TakeChanged(3, 0), 1u);
    EXPECT_EQ(set->TakeChanged(3, 1), 1u);
    EXPECT_EQ(set->TakeChanged(3, 0), 0u);
    EXPECT_EQ(set->TakeChanged(2, 1), 0u);
    EXPECT_EQ(set->TakeChanged(10, 1), 0u);
    EXPECT_EQ(set->TakeChanged(-1, 1), 0u);
}

}  // namespace
