/*
 * Exercises a fixed-capacity button list: buttons are built in the slot at index m_count,
 * committed by raising that count, found by id, handled as radio groups and cut back. The base
 * fixture appends small buttons in rows, and the radio fixture adds six whose kinds, groups and
 * ids partly overlap. The tests read the buttons' fields directly, because several list calls
 * change a flag or a state while the picture follows only later, and the return value does not
 * show that.
 */
#include "scenario/scene/button_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input.h"

namespace {

class ButtonListTest : public ::testing::Test {
protected:
    // A button of kind at index count: 10 x 10 on a vertical strip, one row per index.
    std::uint32_t AddButton(std::uint16_t kind, std::uint16_t group, std::uint32_t id) {
        // The row equals the index the new button will get, so index 2 lies at y 40 and index 4 at
        // y 80; the pointer positions in the tests rely on this.
        const std::int32_t row = list->m_count;
        list->ResetCurrent();
        return list->Add(0, row * 20, 0, 0, 10, 10, kind, STRIP_VERTICAL, HIT_RECT, 0, group, id, 0xFFFF,
                         nullptr, 1);
    }
    Button& At(int i) { return list->m_buttons[i]; }
    std::unique_ptr<ButtonList> list = std::make_unique<ButtonList>();
};

TEST_F(ButtonListTest, StartsEmpty) {
    EXPECT_EQ(list->m_count, 0);
    EXPECT_EQ(list->m_firstDispatchIndex, -1);
    EXPECT_EQ(list->m_clickedIndex, -1);
    EXPECT_EQ(list->m_hoverIndex, -1);
}

TEST_F(ButtonListTest, TwoHundredButtonsAtMost) {
    for (int i = 0; i < kMaxButtons; ++i) ASSERT_EQ(AddButton(SW_ONE, 0, i), 1u);
    EXPECT_EQ(list->m_count, 200);
    // Ids equal indices here, so slot 199 holds id 199. The refused Add carries id 999 and would
    // show up in the comparison if it overwrote the last slot.
    Button before = At(199);
    EXPECT_EQ(list->ResetCurrent(), 0u);
    EXPECT_EQ(list->Add(1, 1, 1, 1, 1, 1, SW_ONE, 0, 1, 0, 0, 999, 0, nullptr, 1), 0u);
    EXPECT_EQ(list->SetDragRange(0, 0, 1, 1, SW_SLIDE, 1), 0u);
    EXPECT_EQ(list->SetExtraRect(1, 0, 0, 1, 1, 1), 0u);
    EXPECT_EQ(list->SetText("x", 1), 0u);
    EXPECT_EQ(list->SetStripStep(1, 1, 1), 0u);
    EXPECT_EQ(list->SetSounds(0, nullptr, nullptr, 1), 0u);
    EXPECT_EQ(list->m_count, 200);
    EXPECT_EQ(At(199).m_id, before.m_id);
    // A count that a caller or a save file pushed past the end stays harmless.
    list->m_count = 5000;
    EXPECT_EQ(list->SetText("x", 1), 0u);
    // Searching by id still works with the oversized count, so the search has to be bounded by the
    // array as well as by m_count.
    EXPECT_EQ(list->SetCheckedById(3, 1), 1u);
    EXPECT_EQ(At(3).m_checked, 1);
    list->m_count = -3;
    EXPECT_EQ(list->SetText("x", 1), 0u);
    EXPECT_EQ(list->FindGroupById(3), -1);
}

TEST_F(ButtonListTest, OneButtonFromSeveralCalls) {
    GraphicObject parent;
    list->ResetCurrent();
    // The last argument tells whether the call finishes the button. With 0 the count stays put and
    // the next setter writes to the same slot; SetText with 1 then raises the count from 0 to 1.
    EXPECT_EQ(list->Add(5, 6, 7, 8, 9, 10, SW_SLIDE, STRIP_STEPS, HIT_RECT, 40, 2, 0x300, 4, &parent, 0), 1u);
    // Kind 0 leaves the SW_SLIDE given to Add in place.
    EXPECT_EQ(list->SetDragRange(0, 1, 2, 3, 0, 0), 1u);
    EXPECT_EQ(list->SetExtraRect(1, 11, 12, 13, 14, 0), 1u);
    EXPECT_EQ(list->SetStripStep(9, -9, 0), 1u);
    EXPECT_EQ(list->SetSounds(99, "in", "", 0), 1u);
    EXPECT_EQ(list->m_count, 0);
    EXPECT_EQ(list->SetText("scene01", 1), 1u);
    EXPECT_EQ(list->m_count, 1);
    const Button& b = At(0);
    EXPECT_EQ(b.m_parent, &parent);
    EXPECT_EQ(b.m_kind, SW_SLIDE);
    EXPECT_EQ(b.m_baseSlot, 40u);
    EXPECT_EQ(b.m_tag, 4);
    EXPECT_EQ(b.m_dragRange.maxY, 3);
    EXPECT_EQ(b.m_labelMode, 1);
    EXPECT_EQ(b.m_labelRect.height, 14);
    EXPECT_EQ(b.m_stripStepY, -9);
    EXPECT_STREQ(b.m_hoverSound, "in");
    EXPECT_STREQ(b.m_clickSound, "");
    EXPECT_STREQ(b.m_text, "scene01");
    // Any preset number but 99 goes to the preset table.
    list->SetSounds(2, "ignored", "ignored", 0);
    // The count is 1 by now, so the preset landed in slot 1 and not in the finished button.
    EXPECT_STREQ(At(1).m_hoverSound, "sse_021");
    // The next screen resets its slot: nothing of a former button survives.
    list->m_count = 0;
    list->ResetCurrent();
    EXPECT_EQ(At(0).m_parent, nullptr);
    EXPECT_STREQ(At(0).m_text, "");
}

TEST_F(ButtonListTest, CheckedVisibleAndGroupById) {
    // SetCheckedById returns 1 even without a match, so its result does not tell whether a button
    // was found; the other two calls report -1.
    EXPECT_EQ(list->SetCheckedById(7, 1), 1u);
    EXPECT_EQ(list->SetVisibleById(7, 0), -1);
    EXPECT_EQ(list->FindGroupById(7), -1);
    AddButton(SW_PUSH, 3, 7);
    AddButton(SW_ONE, 1, 8);
    AddButton(SW_PUSH, 5, 7);
    // Ids may repeat: indices 0 and 2 both carry 7. The last match wins, which gives group 5 and
    // not 3.
    EXPECT_EQ(list->FindGroupById(7), 5);
    EXPECT_EQ(list->FindGroupById(9), -1);

    EXPECT_EQ(list->SetCheckedById(9, 1), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(At(i).m_checked, 0);
    EXPECT_EQ(list->SetCheckedById(7, 1), 1u);
    EXPECT_EQ(At(0).m_checked, 1);
    EXPECT_EQ(At(0).m_state, BUTTON_PRESSED);
    EXPECT_EQ(At(1).m_checked, 0);
    EXPECT_EQ(At(2).ApplyState(), 1u);  // forced: the picture follows
    // Pressed is picture 2 of the strip, so the source y is 0 + 2 * 10 = 20.
    EXPECT_EQ(At(2).m_image.m_current.m_rect[RECT_Y], 20);
    list->SetCheckedById(7, 0);
    EXPECT_EQ(At(0).m_state, BUTTON_NORMAL);
    EXPECT_EQ(At(0).m_checked, 0);
    EXPECT_EQ(At(0).ApplyState(), 1u);

    // Visibility is stored as alpha 0 or 1. Index 2 covers y 40 to 50, so both presses at (5, 45)
    // hit it and only the alpha makes their results differ.
    EXPECT_EQ(list->SetVisibleById(7, 0), 2);
    EXPECT_EQ(At(0).m_image.m_current.m_alpha, 0.0f);
    EXPECT_EQ(At(1).m_image.m_current.m_alpha, 1.0f);
    EXPECT_EQ(At(2).Update(5, 45, INPUT_PRESSED), 0u);  // hidden: no input
    EXPECT_EQ(list->SetVisibleById(7, 1), 2);
    EXPECT_EQ(At(2).Update(5, 45, INPUT_PRESSED), 1u);
}

// Index: kind, group, id.
//   0 SW_ONE 1 7; 1 SW_GROUP 1 7; 2 SW_GROUP 2 7; 3 SW_GROUP 1 7; 4 SW_GROUP 1 7; 5 SW_GROUP 1 8.
class RadioTest : public ButtonListTest {
protected:
    void SetUp() override {
        AddButton(SW_ONE, 1, 7);
        AddButton(SW_GROUP, 1, 7);
        AddButton(SW_GROUP, 2, 7);
        AddButton(SW_GROUP, 1, 7);
        AddButton(SW_GROUP, 1, 7);
        AddButton(SW_GROUP, 1, 8);
        // With every button checked at the start, a call that clears one too many shows up at its
        // index in the pattern.
        for (int i = 0; i < 6; ++i) At(i).m_checked = 1;
    }
    void ExpectChecked(const char* pattern) {
        for (int i = 0; i < 6; ++i) EXPECT_EQ(At(i).m_checked, pattern[i] - '0') << "index " << i;
    }
};

TEST_F(RadioTest, PositionsInGroup) {
    struct Case {
        std::uint16_t kind;
        std::uint16_t group;
        std::int32_t index;
        std::int32_t position;
        std::int32_t positionById;
    };
    // Kind, group and id select indices 1, 3 and 4 for group 1, at positions 0, 1 and 2. The
    // search by id ignores the group, so index 2 joins in and index 4 moves to position 3.
    const Case cases[] = {
        {SW_GROUP, 1, 1, 0, 0},  {SW_GROUP, 1, 3, 1, 2},
        {SW_GROUP, 1, 4, 2, 3},  {SW_GROUP, 1, 2, 2, 1},  // another group: members - 1 (by id it is a member)
        {SW_GROUP, 1, 0, 2, 3},                           // not a radio button
        {SW_GROUP, 1, 5, 2, 3},                           // another id
        {SW_GROUP, 1, 99, 2, 3}, {SW_GROUP, 9, 1, -1, 0},  // no member in group 9
        {SW_ONE, 1, 1, -1, -1},  {SW_PUSH, 1, 3, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " group " << c.group << " index " << c.index);
        EXPECT_EQ(list->RadioIndex(c.kind, c.group, 7, c.index), c.position);
        EXPECT_EQ(list->RadioIndexById(c.kind, 7, c.index), c.positionById);
    }
}

TEST_F(RadioTest, UncheckGroupLeavesOthersAndStates) {
    At(1).SetState(BUTTON_PRESSED);
    EXPECT_EQ(list->UncheckRadioGroup(SW_ONE, 1, 7, 3), 0u);
    ExpectChecked("111111");
    // The last argument is the list index to keep, so only 1 and 4 are cleared; 0, 2 and 5 differ
    // in kind, group or id.
    EXPECT_EQ(list->UncheckRadioGroup(SW_GROUP, 1, 7, 3), 1u);
    ExpectChecked("101101");
    EXPECT_EQ(At(1).m_state, BUTTON_PRESSED);  // the state follows at the next update
    At(1).Update(500, 500, INPUT_UP);
    EXPECT_EQ(At(1).m_state, BUTTON_NORMAL);
}

TEST_F(RadioTest, SelectRadio) {
    EXPECT_EQ(list->SelectRadio(SW_PUSH, 1, 7, 0, 1), 0u);
    ExpectChecked("111111");
    // Here the number is a position within the group, not a list index: position 1 is index 3. The
    // final 1 applies the picture at once, while 0 leaves that to a later ApplyState.
    EXPECT_EQ(list->SelectRadio(SW_GROUP, 1, 7, 1, 1), 1u);
    ExpectChecked("101101");
    EXPECT_EQ(At(3).m_state, BUTTON_PRESSED);
    EXPECT_EQ(At(3).m_appliedState, BUTTON_PRESSED);  // shown at once
    EXPECT_EQ(At(3).m_image.m_current.m_rect[RECT_Y], 20);

    EXPECT_EQ(list->SelectRadio(SW_GROUP, 1, 7, 2, 0), 1u);
    ExpectChecked("101011");
    EXPECT_EQ(At(4).m_state, BUTTON_PRESSED);
    EXPECT_EQ(At(4).ApplyState(), 1u);  // forced at the next application

    // Three members have positions 0 to 2. Position 3 selects none, yet the call succeeds and
    // clears all three.
    EXPECT_EQ(list->SelectRadio(SW_GROUP, 1, 7, 3, 1), 1u);  // past the last member
    ExpectChecked("101001");
}

TEST_F(RadioTest, PressOnAMemberThenTheDispatcherUnchecksTheRest) {
    // Index 4 sits at y 80; press it.
    EXPECT_EQ(At(4).Update(5, 85, INPUT_PRESSED), 1u);
    // Update changes only the button it is called on, so the other members stay checked until this
    // call names index 4 as the one to keep.
    list->UncheckRadioGroup(At(4).m_kind, At(4).m_group, At(4).m_id, 4);
    ExpectChecked("101011");
    EXPECT_EQ(list->RadioIndex(At(4).m_kind, 1, 7, 4), 2);
}

TEST_F(RadioTest, EnableAndDisable) {
    // Disabling goes by id alone and overwrites the kind, so the SW_ONE button at index 0 is
    // caught too. Its old kind is not restored: enabling makes it SW_GROUP.
    EXPECT_EQ(list->SetRadioEnabled(7, 0), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(At(i).m_kind, BUTTON_INERT) << i;
    EXPECT_EQ(At(5).m_kind, SW_GROUP);
    EXPECT_EQ(At(1).Update(5, 25, INPUT_PRESSED), 0u);
    EXPECT_EQ(list->SetRadioEnabled(7, 1), 0);
    EXPECT_EQ(At(0).m_kind, SW_GROUP);
    list->m_count = 0;
    EXPECT_EQ(list->SetRadioEnabled(7, 1), -1);
    EXPECT_EQ(list->SelectRadio(SW_GROUP, 1, 7, 0, 1), 0u);
    EXPECT_EQ(list->RadioIndex(SW_GROUP, 1, 7, 0), -1);
}

TEST_F(ButtonListTest, CutBackStaysInTheList) {
    for (int i = 0; i < 12; ++i) AddButton(SW_ONE, 0, i);
    list->CutBack(8);
    EXPECT_EQ(list->m_count, 8);
    list->CutBack(-1);
    EXPECT_EQ(list->m_count, 0);
    // The count was 0 and rises to 200: the call stores the clamped argument even when that is
    // more than the current count.
    list->CutBack(1000);
    EXPECT_EQ(list->m_count, kMaxButtons);
}

}  // namespace
