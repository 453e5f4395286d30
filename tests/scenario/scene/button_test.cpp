/*
 * Checks a single button: how Update turns a pointer position and a left-button state into a
 * result, a state and a checked flag, how the state picks the picture, and how a slider follows
 * the pointer. The input tests set a button up and feed it one or more frames; their order counts,
 * because a press records the grab point that Drag later subtracts. Separate tests cover which
 * fields Setup and Reset clear or keep, and the limits on sound names and text.
 */
#include "scenario/scene/button.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/input/input.h"
#include "tests/common/test_support.h"

namespace {

using testing_support::Sjis;

// A 40 x 20 button at (100, 50) on a vertical strip starting at (0, 10) of slot 7.
void SetUpButton(Button& b, std::uint16_t kind) {
    b.Reset();
    b.Setup(100, 50, 0, 10, 40, 20, kind, STRIP_VERTICAL, HIT_RECT, 7, 1, 0x1234, 3);
}

// The strip picture shown: 0 normal, 1 hover, 2 pressed.
std::int32_t ShownPicture(const Button& b) { return (b.m_image.m_current.m_rect[RECT_Y] - 10) / 20; }

struct Point {
    std::int32_t x, y;
};
// The button spans x 100 to 140 and y 50 to 70 with both ends included, so the misses lie exactly
// one pixel outside, at 141, 71 and 99.
constexpr Point kInside{110, 60};
constexpr Point kFarCorner{140, 70};  // position + size: still inside
constexpr Point kRightOf{141, 60};
constexpr Point kBelow{110, 71};
constexpr Point kLeftOf{99, 60};

// One row is a single Update call: the fields up to the pointer position set the scene, the last
// three are what must come out.
struct UpdateCase {
    const char* what;
    std::uint16_t kind;
    std::uint8_t checked;
    std::uint32_t state;  // before the update
    std::uint32_t left;
    Point at;
    std::uint32_t result;
    std::uint32_t stateAfter;
    std::uint8_t checkedAfter;
};

// A hit returns 1 for press, held and release, and 0 for hover. A press toggles SW_PUSH but only
// ever sets SW_GROUP. On a miss the state falls back to 2 if checked and to 0 if not, except that
// a pressed slider held outside stays at 2 while returning 0. Inert and picture kinds leave state
// and flag untouched.
const UpdateCase kUpdateCases[] = {
    {"one hover", SW_ONE, 0, 0, INPUT_UP, kInside, 0, 1, 0},
    {"one hover on far corner", SW_ONE, 0, 0, INPUT_UP, kFarCorner, 0, 1, 0},
    {"one press", SW_ONE, 0, 1, INPUT_PRESSED, kInside, 1, 2, 0},
    {"one held", SW_ONE, 0, 2, INPUT_HELD, kInside, 1, 2, 0},
    {"one release", SW_ONE, 0, 2, INPUT_RELEASED, kFarCorner, 1, 2, 0},
    {"one unknown left state", SW_ONE, 0, 1, 4, kInside, 0, 1, 0},
    {"one miss right", SW_ONE, 0, 1, INPUT_UP, kRightOf, 0, 0, 0},
    {"one miss below", SW_ONE, 0, 1, INPUT_UP, kBelow, 0, 0, 0},
    {"one miss left held", SW_ONE, 0, 2, INPUT_HELD, kLeftOf, 0, 0, 0},
    {"one text press", SW_ONE_TEXT, 0, 0, INPUT_PRESSED, kInside, 1, 2, 0},
    {"push press checks", SW_PUSH, 0, 1, INPUT_PRESSED, kInside, 1, 2, 1},
    {"push press unchecks", SW_PUSH, 1, 1, INPUT_PRESSED, kInside, 1, 2, 0},
    {"push held keeps", SW_PUSH, 1, 2, INPUT_HELD, kInside, 1, 2, 1},
    {"push checked hover", SW_PUSH, 1, 2, INPUT_UP, kInside, 0, 1, 1},
    {"push checked miss", SW_PUSH, 1, 1, INPUT_UP, kRightOf, 0, 2, 1},
    {"push press outside", SW_PUSH, 0, 0, INPUT_PRESSED, kRightOf, 0, 0, 0},
    {"group press checks", SW_GROUP, 0, 1, INPUT_PRESSED, kInside, 1, 2, 1},
    {"group checked stays", SW_GROUP, 1, 1, INPUT_PRESSED, kInside, 1, 2, 1},
    {"group checked miss", SW_GROUP, 1, 0, INPUT_UP, kLeftOf, 0, 2, 1},
    {"slide press", SW_SLIDE, 0, 1, INPUT_PRESSED, kInside, 1, 2, 0},
    {"slide held outside stays", SW_SLIDE, 0, 2, INPUT_HELD, kRightOf, 0, 2, 0},
    {"slide released outside", SW_SLIDE, 0, 2, INPUT_RELEASED, kRightOf, 0, 0, 0},
    {"slide up outside", SW_SLIDE, 0, 1, INPUT_UP, kBelow, 0, 0, 0},
    {"inert", BUTTON_INERT, 0, 1, INPUT_PRESSED, kInside, 0, 1, 0},
    {"picture", BUTTON_PICTURE, 1, 0, INPUT_PRESSED, kInside, 0, 0, 1},
};

TEST(ButtonTest, UpdateByKindLeftStateAndHit) {
    for (const UpdateCase& c : kUpdateCases) {
        SCOPED_TRACE(c.what);
        Button b;
        SetUpButton(b, c.kind);
        b.m_checked = c.checked;
        // SetState also applies the picture, so the picture check below holds even for kinds whose
        // Update changes nothing.
        b.SetState(c.state);
        EXPECT_EQ(b.Update(c.at.x, c.at.y, c.left), c.result);
        EXPECT_EQ(b.m_state, c.stateAfter);
        EXPECT_EQ(b.m_checked, c.checkedAfter);
        EXPECT_EQ(ShownPicture(b), static_cast<std::int32_t>(c.stateAfter));
    }
}

TEST(ButtonTest, FadedButtonOrParentTakesNoInput) {
    Button b;
    SetUpButton(b, SW_PUSH);
    // Input needs full alpha: even 0.999 is refused, so a button that is still fading in cannot be
    // pressed.
    b.m_image.SetAlphaValue(0.999f);
    EXPECT_EQ(b.Update(kInside.x, kInside.y, INPUT_PRESSED), 0u);
    EXPECT_EQ(b.m_state, 0u);
    EXPECT_EQ(b.m_checked, 0);
    EXPECT_EQ(b.m_appliedState, BUTTON_NO_STATE);  // the picture was not applied either

    GraphicObject parent;
    parent.SetPosition(200, 100, 0);
    b.m_image.SetAlphaValue(1.0f);
    // Positions add up: parent (200, 100) plus button (100, 50) puts the hit rectangle at (300,
    // 150). The point kInside, a hit without the parent, therefore misses further down.
    b.SetParent(&parent);
    parent.SetAlphaValue(0.5f);
    EXPECT_EQ(b.Update(300 + 10, 150 + 10, INPUT_PRESSED), 0u);
    EXPECT_EQ(b.m_checked, 0);
    // Visible parent: its position moves the hit rectangle.
    parent.SetAlphaValue(1.0f);
    EXPECT_EQ(b.Update(kInside.x, kInside.y, INPUT_UP), 0u);
    EXPECT_EQ(b.m_state, 0u);
    EXPECT_EQ(b.Update(300 + 40, 150 + 20, INPUT_PRESSED), 1u);
    EXPECT_EQ(b.m_checked, 1);
    // The hit offset is measured from the rectangle's moved corner: 340 - 300 = 40 and 170 - 150 =
    // 20.
    EXPECT_EQ(b.m_hitOffsetX, 40);
    EXPECT_EQ(b.m_hitOffsetY, 20);
}

TEST(ButtonTest, ResultOverOneClickInside) {
    Button b;
    SetUpButton(b, SW_ONE);
    const std::uint32_t left[] = {INPUT_UP, INPUT_PRESSED, INPUT_HELD, INPUT_HELD, INPUT_RELEASED, INPUT_UP};
    // The result stays 1 from the press through the release, four frames for this one click, so it
    // does not by itself mark a single moment.
    const std::uint32_t result[] = {0, 1, 1, 1, 1, 0};
    const std::uint32_t state[] = {1, 2, 2, 2, 2, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(b.Update(kInside.x, kInside.y, left[i]), result[i]) << i;
        EXPECT_EQ(b.m_state, state[i]) << i;
    }
}

TEST(ButtonTest, CheckedToggleShowsHoverThenCheckedAgain) {
    Button b;
    SetUpButton(b, SW_PUSH);
    b.Update(kInside.x, kInside.y, INPUT_PRESSED);
    // The release leaves the flag alone, since only the press toggles. Hover then takes precedence
    // over the checked picture until the pointer moves away.
    b.Update(kInside.x, kInside.y, INPUT_RELEASED);
    b.Update(kInside.x, kInside.y, INPUT_UP);
    EXPECT_EQ(b.m_checked, 1);
    EXPECT_EQ(ShownPicture(b), 1);
    b.Update(kRightOf.x, kRightOf.y, INPUT_UP);
    EXPECT_EQ(ShownPicture(b), 2);
}

TEST(ButtonTest, GrabPointIsRecordedOnceFromTheTruncatedPosition) {
    Button b;
    SetUpButton(b, SW_SLIDE);
    // Truncation gives the corner (100, 50), so the press at (107, 58) records 7 and 8; rounding x
    // up to 101 would give 6. The hover at (105, 55) before it must not fix the grab point.
    b.m_image.SetPosition(100.75f, 50.5f, 0);
    b.Update(105, 55, INPUT_UP);
    b.Update(107, 58, INPUT_PRESSED);
    EXPECT_EQ(b.m_grabX, 7);
    EXPECT_EQ(b.m_grabY, 8);
    b.Update(110, 60, INPUT_HELD);  // later hits keep the grab point
    EXPECT_EQ(b.m_grabX, 7);
    EXPECT_EQ(b.m_hitOffsetX, 10);
}

struct LayoutCase {
    std::uint8_t layout;
    std::uint32_t state;
    std::uint32_t slot;
    std::int32_t rect[4];
};

TEST(ButtonTest, StripLayouts) {
    // Starting from slot 7 and source (5, 10), slots add the state to the slot number: 7 + 2 = 9.
    // The vertical strip adds state * height to y: 10 + 2 * 20 = 50. Steps add state * step to
    // both axes: 5 + 2 * 3 = 11 and 10 - 2 * 4 = 2.
    const LayoutCase cases[] = {
        {STRIP_SLOTS, 0, 7, {5, 10, 40, 20}},
        {STRIP_SLOTS, 2, 9, {5, 10, 40, 20}},
        {STRIP_VERTICAL, 1, 7, {5, 30, 40, 20}},
        {STRIP_VERTICAL, 2, 7, {5, 50, 40, 20}},
        {STRIP_STEPS, 1, 7, {8, 6, 40, 20}},
        {STRIP_STEPS, 2, 7, {11, 2, 40, 20}},
        {2, 2, 7, {5, 10, 40, 20}},  // unknown layout: no picture change
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << int(c.layout) << " state " << c.state);
        Button b;
        b.Setup(0, 0, 5, 10, 40, 20, SW_ONE, c.layout, HIT_RECT, 7, 0, 1, 0);
        // The steps have to be in place before SetState, which computes the source rectangle at
        // once.
        b.m_stripStepX = 3;
        b.m_stripStepY = -4;
        b.SetState(c.state);
        EXPECT_EQ(b.m_currentSlot, c.slot);
        EXPECT_EQ(b.m_baseSlot, 7u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b.m_image.m_current.m_rect[i], c.rect[i]) << i;
        // The state counts as applied even for the unknown layout, where the picture stays as it
        // was.
        EXPECT_EQ(b.m_appliedState, c.state);
    }
}

TEST(ButtonTest, ApplyStateOnlyOnChangeAndSetStateAlwaysApplies) {
    Button b;
    SetUpButton(b, SW_ONE);
    // Writing the field directly bypasses the picture; ApplyState notices the difference from the
    // applied state once and then reports 0.
    b.m_state = 2;
    EXPECT_EQ(b.ApplyState(), 1u);
    EXPECT_EQ(b.ApplyState(), 0u);
    b.m_image.SetSourceRect(0, 0, 1, 1);  // someone else drew over it
    // The state is already 2, so ApplyState would skip the work. SetState redraws regardless,
    // which repairs a source rectangle changed from outside.
    b.SetState(2);
    EXPECT_EQ(ShownPicture(b), 2);
    // A huge state written from outside must not overflow the strip offset.
    b.SetState(0x7FFFFFFF);
    EXPECT_EQ(b.m_appliedState, 0x7FFFFFFFu);
}

TEST(ButtonTest, SetupAndResetFields) {
    Button b;
    // Fields are filled before Setup so that the checks can tell what it clears from what it
    // keeps. The parent is only compared by address here, so the button's own image will do.
    b.SetText("label");
    const ButtonRect label{1, 2, 3, 4};
    b.SetExtraRect(1, &label);
    b.SetParent(&b.m_image);
    b.SetDragRange(1, 2, 3, 4, SW_SLIDE);
    b.Setup(10, 20, 30, 40, 50, 60, SW_ONE, STRIP_SLOTS, HIT_RECT, 9, 2, 77, 5);
    EXPECT_EQ(b.m_kind, SW_ONE);
    EXPECT_EQ(b.m_dragRange.maxY, 0);   // cleared by the set-up
    EXPECT_EQ(b.m_parent, &b.m_image);  // kept by the set-up
    EXPECT_EQ(b.m_hitRect.width, 50);
    EXPECT_EQ(b.m_hitRect.height, 60);
    // The image holds start, current and target elements, and Setup has to fill all of them;
    // checking different elements catches one that was left out.
    EXPECT_EQ(b.m_image.m_target.m_position[1], 20.0f);
    EXPECT_EQ(b.m_image.m_start.m_rect[RECT_X], 30);
    EXPECT_EQ(b.m_appliedState, BUTTON_NO_STATE);
    b.SetDragRange(0, 0, 5, 5, 0);  // kind 0 keeps the kind
    EXPECT_EQ(b.m_kind, SW_ONE);
    EXPECT_EQ(b.m_dragRange.maxX, 5);
    b.Reset();
    EXPECT_EQ(b.m_parent, nullptr);
    EXPECT_EQ(b.m_tag, BUTTON_NO_TAG);
    EXPECT_STREQ(b.m_text, "");
    EXPECT_EQ(b.m_labelMode, 0);
    EXPECT_EQ(b.m_labelRect.height, 4);  // kept; mode 0 hides it
    EXPECT_EQ(b.m_image.m_current.m_rect[RECT_WIDTH], 0);
    // Reset brings alpha back to 1, not 0, because a button at alpha 0 would refuse input after
    // the next set-up.
    EXPECT_EQ(b.m_image.m_current.m_alpha, 1.0f);
    EXPECT_EQ(b.m_kind, 0);
}

TEST(ButtonTest, SoundPresetsAndNames) {
    const char* const hover[] = {"sse_001", "sse_011", "sse_021", "sse_031", "sse_041", "sse_051", "sse_061"};
    const char* const click[] = {"sse_002", "sse_012", "sse_022", "sse_032", "sse_042", "sse_052", "sse_062"};
    for (int p = 0; p < 7; ++p) {
        Button b;
        b.SetSoundPreset(p);
        EXPECT_STREQ(b.m_hoverSound, hover[p]);
        EXPECT_STREQ(b.m_clickSound, click[p]);
    }
    Button b;
    b.SetSounds("hover", "click");
    // Numbers outside 0 to 6 leave the names already set unchanged.
    b.SetSoundPreset(7);
    b.SetSoundPreset(-1);
    EXPECT_STREQ(b.m_hoverSound, "hover");
    EXPECT_STREQ(b.m_clickSound, "click");
    b.SetSounds(nullptr, "");
    EXPECT_STREQ(b.m_hoverSound, "");
    EXPECT_STREQ(b.m_clickSound, "");
    // A name of 31 characters is the longest one kept; at 32 the name becomes empty.
    const std::string fits(31, 'a');
    const std::string tooLong(32, 'b');
    b.SetSounds(fits.c_str(), tooLong.c_str());
    EXPECT_EQ(std::string(b.m_hoverSound), fits);
    EXPECT_STREQ(b.m_clickSound, "");  // a cut name would name another sound
}

TEST(ButtonTest, TextIsCutWithoutSplittingACharacter) {
    Button b;
    // The added character takes two bytes in Shift-JIS, making 1024 bytes against a limit of 1023.
    // Cutting at the limit would leave half a character, so the whole character goes and 1022
    // bytes remain. With 1021 bytes in front, the same character fits exactly.
    std::string text(1022, 'x');
    text += Sjis("あ");
    b.SetText(text.c_str());
    EXPECT_EQ(std::strlen(b.m_text), 1022u);
    const std::string fits = std::string(1021, 'y') + Sjis("あ");
    b.SetText(fits.c_str());
    EXPECT_EQ(std::string(b.m_text), fits);
    b.SetText(nullptr);
    EXPECT_STREQ(b.m_text, "");
}

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 20 x 20 knob at (100, 50) that slides along x from 100 to 300.
        knob.Setup(100, 50, 0, 0, 20, 20, SW_ONE, STRIP_SLOTS, HIT_RECT, 0, 0, 5, 0);
        // This has to follow Setup, which clears the drag range and sets the kind; the call also
        // turns the SW_ONE button into a slider.
        knob.SetDragRange(100, 50, 300, 50, SW_SLIDE);
        knob.Update(105, 56, INPUT_UP);
        // The press at (105, 56) fixes the grab point at (5, 6), which the expected positions in
        // the drag tests subtract.
        ASSERT_EQ(knob.Update(105, 56, INPUT_PRESSED), 1u);
    }
    float X() const { return knob.m_image.m_current.m_position[0]; }
    Button knob;
};

TEST_F(SliderTest, DragFollowsClampsAndReportsAFrameLate) {
    float fx = -7.0f, fy = -7.0f;
    // The new x is 205 - 5 = 200. The fraction is taken before the move, (100 - 100) / 200 = 0,
    // and the next call reports (200 - 100) / 200 = 0.5. An axis whose range has no length gets no
    // fraction, which avoids dividing by zero.
    ASSERT_EQ(knob.Drag(205, 80, &fx, &fy), 1u);
    EXPECT_EQ(X(), 200.0f);
    EXPECT_EQ(knob.m_image.m_current.m_position[1], 50.0f);  // minY equals maxY
    EXPECT_FLOAT_EQ(fx, 0.0f);                               // where the knob stood
    EXPECT_EQ(fy, -7.0f);                                    // left unwritten
    knob.Drag(205, 80, &fx, nullptr);
    EXPECT_FLOAT_EQ(fx, 0.5f);
    // The pointer asks for 995 and the range stops the knob at 300. The fraction 1.0 for that
    // position appears only with the following call.
    knob.Drag(1000, 0, &fx, nullptr);
    EXPECT_EQ(X(), 300.0f);
    knob.Drag(-1000, 0, &fx, nullptr);
    EXPECT_EQ(X(), 100.0f);
    EXPECT_FLOAT_EQ(fx, 1.0f);
    EXPECT_EQ(knob.m_image.m_start.m_position[0], 100.0f);  // all three elements move
}

TEST_F(SliderTest, HeldOutsideKeepsFollowingReleaseOutsideLetsGo) {
    // The result is 0 outside the knob, so a caller has to go by the state, not the result, to
    // keep a drag alive.
    EXPECT_EQ(knob.Update(500, 300, INPUT_HELD), 0u);
    EXPECT_EQ(knob.m_state, BUTTON_PRESSED);
    EXPECT_EQ(knob.Drag(255, 300, nullptr, nullptr), 1u);
    EXPECT_EQ(X(), 250.0f);
    EXPECT_EQ(knob.Update(500, 300, INPUT_RELEASED), 0u);
    EXPECT_EQ(knob.m_state, BUTTON_NORMAL);
    EXPECT_EQ(knob.Drag(155, 300, nullptr, nullptr), 0u);
    EXPECT_EQ(X(), 250.0f);
}

TEST_F(SliderTest, VerticalOnlyAndReversedRange) {
    knob.SetDragRange(100, 0, 100, 100, 0);
    float fx = -7.0f, fy = -7.0f;
    // The knob moves to y 30 - 6 = 24, while the fraction still describes the old position: 50 /
    // 100 = 0.5. This time x has no length, so fx keeps its -7.
    knob.Drag(400, 30, &fx, &fy);
    EXPECT_EQ(X(), 100.0f);
    EXPECT_EQ(knob.m_image.m_current.m_position[1], 24.0f);  // grab y is 6
    EXPECT_EQ(fx, -7.0f);
    EXPECT_FLOAT_EQ(fy, 0.5f);
    // The limits are put in order before clamping, so 995 still stops at 300 and -5 at 100.
    knob.SetDragRange(300, 0, 100, 100, 0);  // given the wrong way round
    knob.Drag(1000, 30, nullptr, nullptr);
    EXPECT_EQ(X(), 300.0f);
    knob.Drag(0, 30, nullptr, nullptr);
    EXPECT_EQ(X(), 100.0f);
}

TEST_F(SliderTest, OtherKindsOrStatesDoNotDrag) {
    Button push;
    SetUpButton(push, SW_PUSH);
    // The press puts this button in the pressed state, so it is the kind that makes Drag refuse.
    // The knob below has the right kind but is merely hovered.
    push.Update(kInside.x, kInside.y, INPUT_PRESSED);
    EXPECT_EQ(push.Drag(0, 0, nullptr, nullptr), 0u);
    knob.Update(105, 56, INPUT_UP);
    EXPECT_EQ(knob.Drag(200, 56, nullptr, nullptr), 0u);
}

}  // namespace
