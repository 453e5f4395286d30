/*
 * Pins down how a graphic object plays its queue of keys and its cell animation. BeginKey prepares
 * the slot behind the last committed key, the SetKey calls change it, PushKey commits it, and
 * SetTimeBase says when the first key starts. Update then starts, blends and finishes keys, taking
 * each one off the queue as it starts. Time comes in only as an argument, so results can be
 * checked to the millisecond. Update returns 0 when nothing moves or changes, 1 for motion and the
 * frame duration when a cell frame changes.
 */
#include "engine/animation/graphic_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Queues one key that moves x (and alpha) linearly to the given values.
void QueueLinearKey(GraphicObject& o, float x, float alpha, std::uint32_t ms) {
    o.BeginKey();
    // z gets the mode and value of x, which lets a test see that it isn't blended like x.
    o.SetKeyPosition(MOTION_LINEAR, x, 0, 0.0f, MOTION_LINEAR, x);
    o.SetKeyAlpha(MOTION_LINEAR, alpha);
    o.SetKeyDuration(ms);
    // ASSERT_EQ returns from the function it stands in, so this helper has to be void; a failure
    // here doesn't stop the calling test.
    ASSERT_EQ(o.PushKey(), 1u);
}

// An object at rest at (0, 0) with three queued linear keys, started at 1000 ms:
// x 0 -> 100 in 100 ms, -> 300 in 200 ms, -> -100 in 400 ms.
GraphicObject ThreeKeys() {
    GraphicObject o;
    o.ClearKeys();
    // The resting pose comes before the first BeginKey, which copies the current element while the
    // queue is empty. Set later, the keys would miss it.
    o.SetPosition(0.0f, 0.0f, 5.0f);
    o.SetAlpha(1.0f, 0);
    QueueLinearKey(o, 100.0f, 0.5f, 100);
    QueueLinearKey(o, 300.0f, 0.0f, 200);
    QueueLinearKey(o, -100.0f, 1.0f, 400);
    o.SetTimeBase(1000);
    return o;
}

TEST(GraphicObjectTest, ThreeLinearKeysFollowOneAnotherWithoutDrift) {
    GraphicObject o = ThreeKeys();
    // An update exactly at the time base starts the first key, which leaves two of the three in
    // the queue.
    EXPECT_EQ(o.Update(1000, 0), 1u);
    EXPECT_EQ(o.m_current.m_position[0], 0.0f);
    EXPECT_EQ(o.m_keyCount, 2);

    EXPECT_EQ(o.Update(1050, 0), 1u);
    EXPECT_FLOAT_EQ(o.m_current.m_position[0], 50.0f);
    // Halfway from 1 to 0.5.
    EXPECT_FLOAT_EQ(o.m_current.m_alpha, 0.75f);
    EXPECT_EQ(o.m_current.m_position[2], 5.0f);  // z is never animated...

    // A late frame: the second key still starts at 1100, not at the frame's time.
    EXPECT_EQ(o.Update(1130, 0), 1u);
    EXPECT_EQ(o.m_keyStart, 1100u);
    EXPECT_EQ(o.m_keyEnd, 1300u);
    // 30 of 200 ms on the way from 100 to 300: 100 + 200 x 0.15 = 130.
    EXPECT_FLOAT_EQ(o.m_current.m_position[0], 130.0f);
    EXPECT_EQ(o.m_start.m_position[0], 100.0f);    // exactly the previous target
    EXPECT_EQ(o.m_current.m_position[2], 100.0f);  // ...only carried over from the key

    // The end time belongs to the next key: at 1300 the second one is finished, x is exactly its
    // target, and the third already runs.
    EXPECT_EQ(o.Update(1300, 0), 1u);
    EXPECT_EQ(o.m_keyStart, 1300u);
    EXPECT_EQ(o.m_keyEnd, 1700u);
    EXPECT_EQ(o.m_current.m_position[0], 300.0f);
    EXPECT_EQ(o.m_current.m_alpha, 0.0f);

    EXPECT_EQ(o.Update(1500, 0), 1u);
    EXPECT_FLOAT_EQ(o.m_current.m_position[0], 100.0f);

    // The last end time gives 0 at once, with the exact target in place and the motion mode
    // cleared.
    EXPECT_EQ(o.Update(1700, 0), 0u);
    EXPECT_EQ(o.m_current.m_position[0], -100.0f);
    EXPECT_EQ(o.m_current.m_alpha, 1.0f);
    EXPECT_EQ(o.m_current.m_positionMode[0], 0);
    EXPECT_EQ(o.m_keyCount, 0);
    EXPECT_EQ(o.Update(2000, 0), 0u);
}

TEST(GraphicObjectTest, ForcedUpdateJumpsToTheLastKey) {
    GraphicObject o = ThreeKeys();
    // The nonzero second argument plays the whole queue out in one call, although no time has
    // passed since the time base.
    o.Update(1000, 1);
    EXPECT_EQ(o.m_current.m_position[0], -100.0f);
    EXPECT_EQ(o.m_current.m_alpha, 1.0f);
    EXPECT_EQ(o.m_keyCount, 0);
    EXPECT_EQ(o.m_keyPending, 0u);
    EXPECT_EQ(o.m_keyEnd, o.m_keyStart);
}

TEST(GraphicObjectTest, NonForcedAdvanceStartsFromWhereTheObjectIs) {
    GraphicObject o = ThreeKeys();
    o.Update(1000, 0);
    o.Update(1050, 0);  // x is 50, the first key half done
    ASSERT_EQ(o.AdvanceKey(0), 1u);
    EXPECT_FLOAT_EQ(o.m_start.m_position[0], 50.0f);
    // The blend restarts from the x of 50 reached so far, so the way left is 300 - 50 = 250. After
    // a key that ran to its end it would be 300 - 100 = 200.
    EXPECT_FLOAT_EQ(o.m_delta.m_position[0], 250.0f);
    EXPECT_EQ(o.m_target.m_position[0], 300.0f);
}

TEST(GraphicObjectTest, PushKeyRefusesTheTwentiethKey) {
    GraphicObject o;
    // The keys carry 0 to 18, so the value in the last committed slot tells whether the refused
    // key has overwritten it.
    for (int i = 0; i < kMaxKeys; ++i) {
        o.BeginKey();
        o.SetKeyPosition(MOTION_LINEAR, static_cast<float>(i), 0, 0.0f, 0, 0.0f);
        ASSERT_EQ(o.PushKey(), 1u) << i;
    }
    o.BeginKey();
    o.SetKeyPosition(MOTION_LINEAR, 99.0f, 0, 0.0f, 0, 0.0f);
    EXPECT_EQ(o.PushKey(), 0u);
    EXPECT_EQ(o.m_keyCount, kMaxKeys);
    EXPECT_EQ(o.m_keys[kMaxKeys].m_position[0], 99.0f);  // stays in the edit slot
    EXPECT_EQ(o.m_keys[kMaxKeys - 1].m_position[0], 18.0f);
}

TEST(GraphicObjectTest, KeyAtRestStillTakesItsTime) {
    // Neither mode moves anything, yet the key holds its place for 500 ms: Update returns 1 up to
    // 1499 and 0 from 1500 on. Keys like this can serve as pauses.
    for (std::uint16_t positionMode : {std::uint16_t{0}, MOTION_HOLD}) {
        SCOPED_TRACE(positionMode);
        GraphicObject o;
        o.BeginKey();
        o.SetKeyPosition(positionMode, 10.0f, positionMode, 20.0f, 0, 0.0f);
        o.SetKeyDuration(500);
        o.PushKey();
        o.SetTimeBase(1000);
        EXPECT_EQ(o.Update(1000, 0), 1u);
        EXPECT_EQ(o.Update(1499, 0), 1u);
        EXPECT_EQ(o.Update(1500, 0), 0u);
        EXPECT_EQ(o.Update(1600, 0), 0u);
        EXPECT_EQ(o.m_current.m_position[0], 0.0f);  // a value without motion stays
        EXPECT_EQ(o.m_current.m_positionMode[0], 0);
    }
}

struct RotationCase {
    const char* name;
    std::uint16_t mode;
    float from;
    float to;
    float delta;
    float middle;  // at half time, before any wrap
    float end;
};

TEST(GraphicObjectTest, RotationModesTurnTheWayTheyName) {
    // Turning up to a smaller angle goes through 360: 10 + 360 - 350 = 20, so the halfway point is
    // 360 and the end 370 wraps to 10. Turning down mirrors this: 350 - 360 - 10 = -20, halfway 0,
    // and the end -10 wraps to 350. A linear turn takes the plain difference and wraps only its
    // end, 370 to 10.
    const RotationCase cases[] = {
        {"linear", MOTION_LINEAR, 10.0f, 100.0f, 90.0f, 55.0f, 100.0f},
        {"up through 360", MOTION_TURN_UP, 350.0f, 10.0f, 20.0f, 360.0f, 10.0f},
        {"up plain", MOTION_TURN_UP, 10.0f, 350.0f, 340.0f, 180.0f, 350.0f},
        {"down through 0", MOTION_TURN_DOWN, 10.0f, 350.0f, -20.0f, 0.0f, 350.0f},
        {"down plain", MOTION_TURN_DOWN, 350.0f, 10.0f, -340.0f, 180.0f, 10.0f},
        {"linear end wraps", MOTION_LINEAR, 0.0f, 370.0f, 370.0f, 185.0f, 10.0f},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicObject o;
        o.SetRotation(0.0f, 0.0f, c.from);
        o.BeginKey();
        o.SetKeyRotation(0, 0.0f, 0, 0.0f, c.mode, c.to);
        o.SetKeyDuration(100);
        o.PushKey();
        o.SetTimeBase(1000);
        EXPECT_EQ(o.Update(1000, 0), 1u);
        // The delta is worked out when the key starts, so the update at 1000 has to come first.
        EXPECT_FLOAT_EQ(o.m_delta.m_rotation[2], c.delta);
        EXPECT_EQ(o.Update(1050, 0), 1u);
        EXPECT_FLOAT_EQ(o.m_current.m_rotation[2], c.middle);
        EXPECT_EQ(o.Update(1100, 0), 0u);
        EXPECT_FLOAT_EQ(o.m_current.m_rotation[2], c.end);
        EXPECT_EQ(o.m_current.m_rotationMode[2], 0);
    }
}

TEST(GraphicObjectTest, SpinsWrapAndNeverEnd) {
    struct SpinCase {
        std::uint16_t mode;
        float from;
        float step;
        std::vector<float> angles;
    };
    // The step is added once per update, whatever time has passed: 358 + 5 = 363 wraps to 3, and 2
    // - 5 = -3 wraps to 357.
    const SpinCase cases[] = {
        {MOTION_SPIN_UP, 358.0f, 5.0f, {3.0f, 8.0f, 13.0f}},
        {MOTION_SPIN_DOWN, 2.0f, 5.0f, {357.0f, 352.0f}},
        {MOTION_SPIN_UP, 355.0f, 5.0f, {360.0f, 5.0f}},  // exactly 360 stays
        {MOTION_SPIN_UP, 0.0f, 1.0e30f, {0.0f}},         // a huge step must not hang the wrap
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.from);
        GraphicObject o;
        o.SetRotation(c.from, 0.0f, 0.0f);
        o.BeginKey();
        o.SetKeyRotation(c.mode, c.step, 0, 0.0f, 0, 0.0f);
        // With no duration the key has nothing left to wait for, so the 0 that Update returns
        // below shows how a spin by itself is counted.
        o.SetKeyDuration(0);
        o.PushKey();
        o.SetTimeBase(1000);
        std::uint32_t now = 1000;
        for (float expected : c.angles) {
            EXPECT_EQ(o.Update(now++, 0), 0u);  // a spin alone never counts as moving
            float angle = o.m_current.m_rotation[0];
            EXPECT_GE(angle, 0.0f);
            EXPECT_LE(angle, 360.0f);
            // The angle after a step of 1e30 has no meaningful digits left, so only its range is
            // checked. Floats of that size lie so far apart that taking off 360 changes nothing,
            // and a loop doing so would not end.
            if (c.step < 1.0e6f) {
                EXPECT_FLOAT_EQ(angle, expected);
            }
        }
        EXPECT_EQ(o.m_current.m_rotationMode[0], c.mode);
        // A spin survives the next key's BeginKey.
        o.BeginKey();
        EXPECT_EQ(o.m_keys[0].m_rotationMode[0], c.mode);
    }
}

TEST(GraphicObjectTest, AlphaPulsesTurnAtTheEndsAndStop) {
    struct PulseCase {
        std::uint16_t mode;
        float from;
        float step;
        std::vector<float> alphas;  // after each update; the last update stops the pulse
    };
    // A pulse is one round trip: up from 0 to 1 and back, or down from 1 to 0 and back, where the
    // downward one takes a negative step. One more update then finds it home, repeats the value
    // and returns 0.
    const PulseCase cases[] = {
        {ALPHA_PULSE_UP, 0.0f, 0.25f, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {ALPHA_PULSE_DOWN, 1.0f, -0.5f, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f}},
    };
    for (const PulseCase& c : cases) {
        SCOPED_TRACE(c.mode);
        GraphicObject o;
        o.SetAlpha(c.from, 0);
        o.BeginKey();
        o.SetKeyAlpha(c.mode, c.step);
        o.PushKey();
        o.SetTimeBase(1000);
        std::uint32_t now = 1000;
        for (std::size_t i = 0; i < c.alphas.size(); ++i) {
            bool last = i + 1 == c.alphas.size();
            // Unlike a spin, a pulse counts as moving, so Update returns 1 although the key was
            // given no duration.
            EXPECT_EQ(o.Update(now++, 0), last ? 0u : 1u) << i;
            EXPECT_FLOAT_EQ(o.m_current.m_alpha, c.alphas[i]) << i;
        }
        EXPECT_EQ(o.m_current.m_alphaMode, 0);
    }
}

TEST(GraphicObjectTest, PositionStepStopsAtTheEdges) {
    struct StepCase {
        float from;
        float step;
        float after;
        std::uint32_t moving;
    };
    // Steps past an edge are cut to it: 2840 + 10 = 2850 becomes 2848, and -2040 - 10 = -2050
    // becomes -2048. Reaching the edge this way also clears the mode, so the object counts as
    // resting in the same update.
    const StepCase cases[] = {
        {2840.0f, 10.0f, 2848.0f, 0},
        {-2040.0f, -10.0f, -2048.0f, 0},
        {0.0f, 10.0f, 10.0f, 1},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.from);
        GraphicObject o;
        o.SetPosition(0.0f, c.from, 0.0f);
        o.BeginKey();
        o.SetKeyPosition(0, 0.0f, MOTION_STEP, c.step, 0, 0.0f);
        o.PushKey();
        o.SetTimeBase(1000);
        EXPECT_EQ(o.Update(1000, 0), c.moving);
        EXPECT_EQ(o.m_current.m_position[1], c.after);
        EXPECT_EQ(o.m_current.m_positionMode[1], c.moving ? MOTION_STEP : 0);
    }
}

TEST(GraphicObjectTest, SwingFollowsTheWaveAndKeepsItsLastPosition) {
    GraphicObject o;
    o.SetPosition(100.0f, 100.0f, 0.0f);
    o.BeginKey();
    // Each axis takes a mode, a target and a swing angle. The angle runs from 0 to 180 over the
    // key, and its sine or cosine scales the distance of 150 - 100 = 50.
    o.SetKeyPositionSwing(MOTION_SINE, 150.0f, 180.0f, MOTION_COSINE, 150.0f, 180.0f, 0, 0.0f, 0.0f);
    o.SetKeyDuration(100);
    o.PushKey();
    o.SetTimeBase(1000);
    o.Update(1000, 0);
    EXPECT_EQ(o.Update(1050, 0), 1u);
    EXPECT_FLOAT_EQ(o.m_current.m_swing[0], 90.0f);
    EXPECT_FLOAT_EQ(o.m_current.m_position[0], 150.0f);    // sin 90 x delta 50
    EXPECT_NEAR(o.m_current.m_position[1], 100.0f, 1e-3);  // cos 90
    o.Update(1099, 0);
    float lastX = o.m_current.m_position[0];
    EXPECT_EQ(o.Update(1100, 0), 0u);
    // At 1099 the angle is 178.2, so x is about 101.57. The end of the key sets the angle to 180
    // but leaves x there; it jumps neither to the target 150 nor to the 100 that sin 180 would
    // give.
    EXPECT_EQ(o.m_current.m_position[0], lastX);
    EXPECT_EQ(o.m_current.m_swing[0], 180.0f);
    EXPECT_EQ(o.m_current.m_positionMode[0], 0);
}

TEST(GraphicObjectTest, RectangleGrowsBackwardsWithTheFarEdgeStill) {
    GraphicObject o;
    o.SetPosition(500.0f, 300.0f, 0.0f);
    o.SetSourceRect(200, 40, 0, 10);
    o.BeginKey();
    // In RECT_GROW_BACK the growth of the width is taken off both the source x and the position.
    // Halfway the width is 50, so x is 200 - 50 = 150 and the position 500 - 50 = 450, while x +
    // width stays 200. The 0 given for x isn't used as a target: x ends at 100.
    o.SetKeyRectModes(RECT_GROW_BACK, 0, MOTION_LINEAR, 80, RECT_GROW_BACK, 100, MOTION_LINEAR, 30);
    o.SetKeyDuration(100);
    o.PushKey();
    o.SetTimeBase(1000);
    o.Update(1000, 0);
    EXPECT_EQ(o.Update(1050, 0), 1u);
    EXPECT_EQ(o.m_current.m_rect[RECT_WIDTH], 50);
    EXPECT_EQ(o.m_current.m_rect[RECT_X], 150);
    EXPECT_EQ(o.m_current.m_position[0], 450.0f);
    EXPECT_EQ(o.m_current.m_rect[RECT_HEIGHT], 20);
    EXPECT_EQ(o.m_current.m_rect[RECT_Y], 60);
    EXPECT_EQ(o.m_current.m_rectMode[RECT_X], RECT_GROW_BACK);
    EXPECT_EQ(o.Update(1100, 0), 0u);
    EXPECT_EQ(o.m_current.m_rect[RECT_WIDTH], 100);
    EXPECT_EQ(o.m_current.m_rect[RECT_X], 100);
    EXPECT_EQ(o.m_current.m_position[0], 400.0f);
    EXPECT_EQ(o.m_current.m_rect[RECT_Y], 80);
    EXPECT_EQ(o.m_current.m_rectMode[RECT_WIDTH], 0);
    EXPECT_EQ(o.m_current.m_rectMode[RECT_X], 0);
}

TEST(GraphicObjectTest, BeginKeyKeepsValuesAndClearsMotionModes) {
    GraphicObject o;
    o.SetPosition(1.0f, 2.0f, 3.0f);
    o.SetPositionModes(MOTION_LINEAR, MOTION_STEP, 0);
    o.SetRotationModes(MOTION_SPIN_UP, MOTION_LINEAR, MOTION_SPIN_DOWN);
    o.SetScaleModes(MOTION_LINEAR, 0, 0);
    o.SetAlphaMode(ALPHA_HOLD);
    o.SetDuration(250);
    // No key is committed yet, so the slot is filled from the current element. Spins keep their
    // mode because they run on across keys; the other modes set above are cleared, so a new key
    // moves only what its own calls ask for.
    o.BeginKey();
    const GraphicElement& k0 = o.m_keys[0];
    EXPECT_EQ(k0.m_position[1], 2.0f);
    EXPECT_EQ(k0.m_positionMode[0], 0);
    EXPECT_EQ(k0.m_positionMode[1], 0);
    EXPECT_EQ(k0.m_rotationMode[0], MOTION_SPIN_UP);
    EXPECT_EQ(k0.m_rotationMode[1], 0);
    EXPECT_EQ(k0.m_rotationMode[2], MOTION_SPIN_DOWN);
    EXPECT_EQ(k0.m_scaleMode[0], 0);
    EXPECT_EQ(k0.m_alphaMode, 0);
    EXPECT_EQ(k0.m_duration, 250u);

    // With a committed key the next one starts from it, rectangle modes included.
    o.SetKeyRect(MOTION_LINEAR, 1, 2, -3, 4);
    o.SetKeyDuration(400);
    o.PushKey();
    o.BeginKey();
    EXPECT_EQ(o.m_keys[1].m_rect[RECT_WIDTH], -3);
    EXPECT_EQ(o.m_keys[1].m_rectMode[RECT_HEIGHT], MOTION_LINEAR);
    // The current element still has 250, so 400 proves that the copy came from keys[0].
    EXPECT_EQ(o.m_keys[1].m_duration, 400u);
}

TEST(GraphicObjectTest, TargetElementIsWhereThePictureComesToRest) {
    GraphicObject o = ThreeKeys();
    GraphicElement rest;
    o.GetTargetElement(&rest);
    EXPECT_EQ(rest.m_position[0], -100.0f);  // pending: the last committed key
    o.Update(1000, 0);
    o.GetTargetElement(&rest);
    // Two keys still wait in the queue, but once a key runs its own target is reported.
    EXPECT_EQ(rest.m_position[0], 100.0f);  // running: the target
    // A pending flag without a key (only a damaged image has that) reads the target.
    o.m_keyCount = 0;
    o.m_keyPending = 1;
    o.GetTargetElement(&rest);
    EXPECT_EQ(rest.m_position[0], 100.0f);
}

TEST(GraphicObjectTest, ResetsAndCopies) {
    GraphicObject o = ThreeKeys();
    o.SetSourceRect(1, 2, 3, 4);
    o.m_centreX = 12.0f;
    // The first update comes 50 ms after the time base, and x is already halfway to 100.
    o.Update(1050, 0);
    o.ClearKeys();
    EXPECT_EQ(o.m_keyCount, 0);
    EXPECT_EQ(o.m_target.m_duration, 0u);
    EXPECT_FLOAT_EQ(o.m_current.m_position[0], 50.0f);  // current stays where it is
    EXPECT_EQ(o.m_centreX, 12.0f);

    o.Reset(0);
    EXPECT_EQ(o.m_current.m_position[0], 0.0f);
    EXPECT_EQ(o.m_current.m_scale[1], 1.0f);
    EXPECT_EQ(o.m_current.m_colour[3], 1.0f);
    EXPECT_EQ(o.m_current.m_rect[RECT_HEIGHT], 4);  // kept without resetRects
    EXPECT_EQ(o.m_centreX, kNoCentre);
    o.Reset(1);
    EXPECT_EQ(o.m_current.m_rect[RECT_HEIGHT], 0);

    GraphicElement e;
    e.Reset(1);
    e.m_position[0] = 7.0f;
    o.InitFromElement(e);
    EXPECT_EQ(o.m_start.m_position[0], 7.0f);
    EXPECT_EQ(o.m_target.m_position[0], 7.0f);

    o.m_target.m_positionMode[0] = MOTION_LINEAR;
    // The target's linear mode must not reach the key with a second argument of 1, whereas
    // CopyTargetToCurrent(1) further down does carry it over.
    o.CopyTargetToKey(3, 1);
    EXPECT_EQ(o.m_keys[3].m_position[0], 7.0f);
    EXPECT_EQ(o.m_keys[3].m_positionMode[0], 0);
    o.CopyKey(4, 3, 0);
    EXPECT_EQ(o.m_keys[4].m_position[0], 7.0f);
    // Slots run from 0 to 19, the last being the edit slot, so 20 is the first index outside and
    // -1 the nearest one below.
    o.CopyKey(20, 3, 0);  // outside the queue: ignored
    o.CopyTargetToKey(-1, 0);
    o.CopyTargetToCurrent(1);
    EXPECT_EQ(o.m_current.m_positionMode[0], MOTION_LINEAR);

    // A time base of 0 is turned into 1, and the key's start and end are both set to it.
    EXPECT_EQ(o.SetTimeBase(0), 1u);
    EXPECT_EQ(o.m_keyStart, 1u);
    EXPECT_EQ(o.m_keyEnd, 1u);
}

// Drives the cell animation and returns the frame shown after each update.
std::vector<int> FrameSequence(GraphicObject& o, std::uint32_t from, std::uint32_t step, int updates,
                               std::vector<std::uint32_t>* results) {
    std::vector<int> frames;
    for (int i = 0; i < updates; ++i) {
        // Results are added to the caller's vector, which must exist; the frames are returned
        // separately.
        results->push_back(o.Update(from + step * i, 0));
        frames.push_back(o.m_currentFrame);
    }
    return frames;
}

TEST(GraphicObjectTest, CellAnimationLoopsBetweenItsLoopFrames) {
    GraphicObject o;
    // The loop end comes before the loop start in the arguments, and both count from 1: 4 and 2
    // mean indexes 3 and 1.
    ASSERT_EQ(o.SetCellAnimation("e%02d", 1, 4, 4, 2, 0, 100), 1u);
    EXPECT_STREQ(o.m_frames[0].m_name, "e01");
    EXPECT_STREQ(o.m_frames[3].m_name, "e04");
    EXPECT_EQ(o.m_frames[4].m_name[0], '\0');
    EXPECT_EQ(o.m_frames[2].m_duration, 100u);
    EXPECT_EQ(o.m_extraFrameIndex, -1);
    o.StartCellAnimation(1000);
    EXPECT_EQ(o.Update(1100, 0), 0u);  // strictly after the frame time
    EXPECT_EQ(o.m_currentFrame, 0);

    std::vector<std::uint32_t> results;
    // Updates fall at 1101, 1151, 1201 and so on, while frames end at 1100, 1200 and 1300, so
    // every second call changes the frame and returns its 100 ms. After index 3 the loop goes back
    // to 1; frame 0 belongs to the lead-in and isn't shown again.
    std::vector<int> frames = FrameSequence(o, 1101, 50, 12, &results);
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(results, (std::vector<std::uint32_t>{100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0}));
    EXPECT_STREQ(o.CurrentFrameName(), "e04");
}

TEST(GraphicObjectTest, CellAnimationRefusesUnsafePatterns) {
    // A pattern is filled with a single int, so conversions that read a second argument, expect
    // another type or write through a pointer are refused, as are a lone percent sign and widths
    // too long for a name.
    const char* refused[] = {
        "e%s",
        "e%d%d",
        "e%n",
        "e%ld",
        "e%*d",
        "e%",
        "e%f",
        "e%100d",
        "e%.100d",
        "abcdefghijklmnopqrstuvwxyz_%05d",  // 32 characters: no room for the terminator
    };
    for (const char* pattern : refused) {
        SCOPED_TRACE(pattern);
        GraphicObject o;
        // A valid animation of two frames goes in first, so a refusal can be seen to leave its
        // names, durations and last number alone. The refused call asks for three frames, which is
        // why the third name must stay empty.
        ASSERT_EQ(o.SetCellAnimation("keep%d", 1, 2, 2, 1, 0, 50), 1u);
        EXPECT_EQ(o.SetCellAnimation(pattern, 1, 3, 3, 1, 0, 100), 0u);
        EXPECT_STREQ(o.m_frames[0].m_name, "keep1");
        EXPECT_EQ(o.m_frames[0].m_duration, 50u);
        EXPECT_EQ(o.m_frames[2].m_name[0], '\0');
        EXPECT_EQ(o.m_lastFrameNumber, 2);
    }
    struct Accepted {
        const char* pattern;
        const char* second;
    };
    // A pattern without a number gives the same name to each frame, and a doubled percent sign
    // doesn't count as a conversion. In the last case 26 letters and 5 digits make 31 characters,
    // which with the terminator fill the 32 bytes.
    const Accepted accepted[] = {
        {"e%02d", "e02"},
        {"bg_%03d_a", "bg_002_a"},
        {"plain", "plain"},
        {"100%%_%x", "100%_2"},
        {"abcdefghijklmnopqrstuvwxyz%05d", "abcdefghijklmnopqrstuvwxyz00002"},  // 31 fit
    };
    for (const Accepted& a : accepted) {
        SCOPED_TRACE(a.pattern);
        GraphicObject o;
        EXPECT_EQ(o.SetCellAnimation(a.pattern, 1, 3, 3, 1, 0, 100), 1u);
        EXPECT_STREQ(o.m_frames[1].m_name, a.second);
    }
    GraphicObject o;
    EXPECT_EQ(o.SetCellAnimation(nullptr, 1, 3, 3, 1, 0, 100), 0u);
}

TEST(GraphicObjectTest, CellLoopFramesOutsideTheListAreClamped) {
    struct LoopCase {
        std::int32_t first, last, loopEnd, loopStart;
        std::int32_t loopFirst, loopLast;  // stored, 0-based
    };
    // Loop values lose 1 and are then limited to the filled frames: with four frames an end of 9
    // becomes 3, a start of 7 becomes 3 and an end of -5 becomes 0. The start may thus lie behind
    // the end, as in the second case.
    const LoopCase cases[] = {
        {1, 4, 9, 0, 0, 3},  // loop start 0 would be index -1
        {1, 4, -5, 7, 3, 0},
        {1, 30, 30, 25, 19, 19},  // 20 frames at most
        {5, 3, 2, 1, 0, 0},       // no frame filled
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.loopEnd);
        GraphicObject o;
        ASSERT_EQ(o.SetCellAnimation("f%d", c.first, c.last, c.loopEnd, c.loopStart, 0, 10), 1u);
        EXPECT_EQ(o.m_loopFirst, c.loopFirst);
        EXPECT_EQ(o.m_loopLast, c.loopLast);
        o.StartCellAnimation(1000);
        // Steps of 11 ms outlast the 10 ms frames, so the index is pushed on again and again, and
        // even the crossed loop has to keep it inside the list.
        for (std::uint32_t now = 1001; now < 1500; now += 11) {
            o.Update(now, 0);
            ASSERT_GE(o.m_currentFrame, 0);
            ASSERT_LT(o.m_currentFrame, kCellFrames);
        }
    }
}

}  // namespace
