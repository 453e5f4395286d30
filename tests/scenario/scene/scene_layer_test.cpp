/*
 * Tests the scene layer, which ties an object in a layer's group to a numbered image slot, a
 * recorded entry and a visible flag. The two record tests need no Engine; they check slot
 * numbering, construction and the stored form of an entry. The others write pictures of telling
 * sizes into a game folder, build the Engine after that, and set images through the static
 * SceneLayer functions. Each result is then read back where it lands: the entry, the image slot,
 * the object's rectangle and position, or the visible flag. Picture widths and heights tell which
 * file was loaded.
 */
#include "scenario/scene/scene_layer.h"

#include <cstring>
#include <functional>
#include <string>

#include "tests/scenario/scene/scene_fixture.h"

namespace {

using testing_support::SceneFixture;
using testing_support::SolidPicture;

// A slot number is layer * 450 + group * 30 + object: 30 objects to a group and 15 groups to a
// layer. For layer 3, group 14, object 29 that is 1350 + 420 + 29 = 1799, and layer 1 starts at
// 450, right after layer 0's last slot, 449.
TEST(SceneLayerRecord, SlotNumbersAndConstruction) {
    EXPECT_EQ(SceneImageSlot(0, 0, 0), 0);
    EXPECT_EQ(SceneImageSlot(0, 5, 0), 150);
    EXPECT_EQ(SceneImageSlot(0, 14, 4), 424);
    EXPECT_EQ(SceneImageSlot(0, 14, 29), 449);
    EXPECT_EQ(SceneImageSlot(1, 0, 0), 450);
    EXPECT_EQ(SceneImageSlot(3, 14, 29), 1799);

    auto layer = std::make_unique<SceneLayer>();
    // A new layer has its first five draw entries reversed and the rest in rising order.
    const std::uint32_t order[] = {4, 3, 2, 1, 0, 5, 6, 7, 8, 9};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(layer->m_drawOrder[i], order[i]);
    for (int g = 0; g < kSceneGroups; ++g) {
        for (int o = 0; o < kImageSetObjects; ++o) EXPECT_EQ(layer->m_groups[g].Visible(o), 0u);
        for (int o = 0; o < kSceneSlotsPerGroup; ++o) EXPECT_EQ(layer->m_entries[g][o].name[0], 0);
    }
    // Group and Entry answer an index out of range with null, at both ends for groups; entry 29 is
    // the last in its group.
    EXPECT_EQ(layer->Group(15), nullptr);
    EXPECT_EQ(layer->Group(-1), nullptr);
    EXPECT_EQ(layer->Entry(14, 30), nullptr);
    EXPECT_NE(layer->Entry(14, 29), nullptr);
}

// The save data's 41-byte form: name, effect byte, then the two offsets little-endian.
TEST(SceneLayerRecord, SlotEntryStoredForm) {
    SceneSlotEntry e;
    std::memcpy(e.name, "bg_room", 8);
    e.effect = 2;
    e.offsetX = 100;
    e.offsetY = -100;
    // The extra byte, filled with 0xAA like the rest, shows whether the store writes past its 41
    // bytes.
    std::uint8_t bytes[kSceneSlotEntryStoredSize + 1];
    std::memset(bytes, 0xAA, sizeof bytes);
    StoreSceneSlotEntry(e, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes)), "bg_room");
    EXPECT_EQ(bytes[31], 0);
    EXPECT_EQ(bytes[32], 2);
    // The name fills bytes 0 to 31, the effect byte 32, offsetX bytes 33 to 36 and offsetY bytes
    // 37 to 40. In two's complement -100 is 0xFFFFFF9C, so its lowest byte, 0x9C, comes first.
    const std::uint8_t x[] = {100, 0, 0, 0}, y[] = {0x9C, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes + 33, x, 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 37, y, 4), 0);
    EXPECT_EQ(bytes[41], 0xAA);  // nothing past the 41 bytes

    SceneSlotEntry back;
    LoadSceneSlotEntry(bytes, &back);
    EXPECT_STREQ(back.name, "bg_room");
    EXPECT_EQ(back.effect, 2);
    EXPECT_EQ(back.offsetX, 100);
    EXPECT_EQ(back.offsetY, -100);
    // A stored name without its terminator is cut inside the field.
    std::memset(bytes, 'a', 32);
    // The 32 letters fill the name field to its last byte, so a length of 31 means that the loader
    // put the terminator there itself.
    LoadSceneSlotEntry(bytes, &back);
    EXPECT_EQ(std::strlen(back.name), 31u);
}

// 32 bytes: one more than a slot entry holds.
std::string LongName() { return "n" + std::string(31, 'x'); }

// Runs SceneLayer against a real Engine whose pictures differ in size, so that the size of a slot
// or rectangle names the file behind it.
class SceneLayerTest : public SceneFixture {
protected:
    // The files must be written before StartEngine. ch40 and ca40 are the plain and the changed
    // clothes of one character, 40 and 44 pixels wide; the long-named picture is the only one 9
    // pixels high.
    void SetUp() override {
        SceneFixture::SetUp();
        Write("script/_var.txt", "[HCG]\r\ncg_a\r\nch600\r\n[END]\r\n");
        WriteGrp("chr/ch600.grp", SolidPicture(600, 8, 0xFF0000FFu));
        WriteGrp("chr/ch801.grp", SolidPicture(801, 8, 0xFF0000FFu));
        WriteGrp("chr/ch40.grp", SolidPicture(40, 30, 0xFF0000FFu));
        WriteGrp("chr/ca40.grp", SolidPicture(44, 30, 0xFF0000FFu));
        WriteGrp("grp/bg600.grp", SolidPicture(600, 8, 0xFF0000FFu));
        WriteGrp("chr/cg_a.grp", SolidPicture(8, 8, 0xFF0000FFu));
        WriteGrp("chr/" + LongName() + ".grp", SolidPicture(8, 9, 0xFF0000FFu));
        StartEngine();
    }
    SceneLayer& L0() { return engine->m_layers[0]; }
    // Passes on to SetObjectImage with the defaults of the common case: category 2, no effect,
    // object shown and reset. The layer comes last here, though SetObjectImage takes it right
    // after the name. In these tests category 2 names lie in chr/ and the category 1 name in grp/.
    std::uint32_t Set(const char* name, int group, int object, std::uint32_t category = 2,
                      std::uint32_t effect = 0, std::uint32_t keepState = 0, std::uint32_t visible = 1,
                      std::uint32_t keepVisibility = 0, int layer = 0) {
        return SceneLayer::SetObjectImage(*engine, name, layer, group, object, category, effect, keepState,
                                          visible, keepVisibility);
    }
    // Points at the live rectangle of a front object in layer 0, so a later image change shows
    // through it. The index goes straight into m_front, so it must be a front object, 0 to 4.
    const std::int32_t* Rect(int group, int object) {
        return L0().m_groups[group].m_front[object].m_current.m_rect;
    }
};

// Character groups centre their picture in sprite mode and lift it by 100 pixels; the
// other groups draw at the object's own position.
TEST_F(SceneLayerTest, SetObjectImageRecordsTheEntryAndOffsets) {
    // One case for each rule. On a screen 800 wide, a picture of 600 in group 5 gets (800 - 600) /
    // 2 = 100. World mode drops the centring but keeps the lift of 100, and groups 0 and 4 get
    // neither.
    struct Row {
        const char* name;
        std::uint32_t category;
        int group;
        std::uint32_t mode;
        std::int32_t offsetX, offsetY;
    } rows[] = {
        {"ch600", 2, 5, MESH_MODE_SPRITE, 100, -100}, {"ch600", 2, 14, MESH_MODE_SPRITE, 100, -100},
        {"ch801", 2, 5, MESH_MODE_SPRITE, 0, -100},  // -1 / 2 truncates to 0
        {"ch600", 2, 5, MESH_MODE_WORLD, 0, -100},    {"bg600", 1, 0, MESH_MODE_SPRITE, 0, 0},
        {"ch600", 2, 4, MESH_MODE_SPRITE, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " group " + std::to_string(r.group) + " mode " +
                     std::to_string(r.mode));
        engine->m_graphics.m_mesh.m_mode = r.mode;
        SceneSlotEntry& e = L0().m_entries[r.group][2];
        // 77 is no expected offset, so rows that expect 0 pass only if the call really wrote it.
        e.offsetX = e.offsetY = 77;
        ASSERT_EQ(Set(r.name, r.group, 2, r.category, 0), 1u);
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.offsetX, r.offsetX);
        EXPECT_EQ(e.offsetY, r.offsetY);
        EXPECT_EQ(engine->m_graphics.m_imageSlots[SceneImageSlot(0, r.group, 2)].m_imageWidth,
                  std::string(r.name) == "ch801" ? 801u : 600u);
        EXPECT_EQ(L0().m_groups[r.group].Visible(2), 1u);
        EXPECT_EQ(Rect(r.group, 2)[RECT_WIDTH], std::string(r.name) == "ch801" ? 801 : 600);
        EXPECT_EQ(Rect(r.group, 2)[RECT_HEIGHT], 8);
    }
    engine->m_graphics.m_mesh.m_mode = MESH_MODE_SPRITE;

    // Layer 1 has its own slots and entries.
    ASSERT_EQ(Set("ch40", 5, 0, 2, 0, 0, 1, 0, 1), 1u);
    // Layer 1, group 5, object 0 is slot 450 + 150 = 600. The same place in layer 0 stays empty,
    // as the rows above used object 2.
    EXPECT_EQ(engine->m_graphics.m_imageSlots[SceneImageSlot(1, 5, 0)].m_imageWidth, 40u);
    EXPECT_STREQ(engine->m_layers[1].m_entries[5][0].name, "ch40");
    EXPECT_EQ(L0().m_entries[5][0].name[0], 0);
    // Names outside the layer address nothing.
    EXPECT_EQ(Set("ch40", 15, 0), 0u);
    // Object 30 and layer 4 are each one past the last valid index.
    EXPECT_EQ(Set("ch40", 5, 30), 0u);
    EXPECT_EQ(Set("ch40", 5, 0, 2, 0, 0, 1, 0, 4), 0u);
}

TEST_F(SceneLayerTest, SetObjectImageFailuresAndReloads) {
    ASSERT_EQ(Set("ch40", 5, 0, 2, 0), 1u);
    GraphicObject& o = L0().m_groups[5].m_front[0];
    // A successful call without keepState would reset this position, so finding it unchanged shows
    // that a failed call stops before touching the object.
    o.SetPosition(12, 34, 0);
    // A missing picture, an empty name or "-" of a slot never loaded change nothing.
    for (const char* name : {"missing", "", "-"}) {
        SCOPED_TRACE(name);
        // "-" needs an object without a recorded name, hence object 1; the other two names are
        // tried on the loaded object 0, where there is something to lose.
        const int object = std::string(name) == "-" ? 1 : 0;
        // Effect 3 is passed so that the 0 still recorded afterwards proves the entry was not
        // written.
        EXPECT_EQ(Set(name, 5, object, 2, 3), 0u);
    }
    EXPECT_EQ(Set(nullptr, 5, 0), 0u);
    EXPECT_STREQ(L0().m_entries[5][0].name, "ch40");
    EXPECT_EQ(L0().m_entries[5][0].effect, 0);
    EXPECT_EQ(o.m_current.m_position[0], 12.0f);
    EXPECT_EQ(engine->m_graphics.m_imageSlots[150].m_imageWidth, 40u);
    EXPECT_EQ(L0().m_groups[5].Visible(1), 0u);

    // "-" reloads the recorded picture; the clothes variant applies to the load, never
    // to the recorded name.
    engine->m_clothesChange[0] = 1;
    // With these settings the load of ch40 takes ca40 instead, seen by its width of 44, while the
    // entry keeps "ch40". Were the variant recorded, a later reload could not go back to the plain
    // name.
    engine->m_clothesChange[1] = 1;
    std::memcpy(engine->m_clothesNames[0], "a", 2);
    engine->m_vars.m_sys[14] = 1;
    ASSERT_EQ(Set("-", 5, 0, 2, 0, 1), 1u);
    EXPECT_EQ(engine->m_graphics.m_imageSlots[150].m_imageWidth, 44u);
    EXPECT_STREQ(L0().m_entries[5][0].name, "ch40");
    EXPECT_EQ(o.m_current.m_position[0], 12.0f);  // keepState

    // A name too long for the entry is loaded but not recorded (cut, it would name
    // another picture).
    ASSERT_EQ(Set(LongName().c_str(), 0, 1, 2), 1u);
    // Slot 1 is group 0, object 1, and the height of 9 marks the long-named picture. Since its
    // name was not recorded, "-" has nothing to reload there and fails.
    EXPECT_EQ(engine->m_graphics.m_imageSlots[1].m_imageHeight, 9u);
    EXPECT_EQ(L0().m_entries[0][1].name[0], 0);
    EXPECT_EQ(Set("-", 0, 1, 2), 0u);
}

// Walks one object through the flag combinations in order; each step starts from the position,
// rectangle and visibility the step before left.
TEST_F(SceneLayerTest, SetObjectImageVisibilityAndState) {
    GraphicObject& o = L0().m_groups[0].m_front[3];
    ImageSet& set = L0().m_groups[0];
    // keepVisibility on a hidden object: the rectangle, still hidden.
    o.SetPosition(5, 6, 0);
    // The arguments after the effect are keepState 0, visible 1, keepVisibility 1. The position
    // survives although keepState is 0, because an object that stays hidden is not reset.
    ASSERT_EQ(Set("ch40", 0, 3, 2, 0, 0, 1, 1), 1u);
    EXPECT_EQ(set.Visible(3), 0u);
    EXPECT_EQ(o.m_current.m_rect[RECT_WIDTH], 40);
    EXPECT_EQ(o.m_current.m_position[0], 5.0f);
    // Shown without keepState: reset to its neutral state, then the rectangle.
    ASSERT_EQ(Set("ch600", 0, 3, 2, 0, 0, 1, 0), 1u);
    EXPECT_EQ(set.Visible(3), 1u);
    EXPECT_EQ(o.m_current.m_position[0], 0.0f);
    EXPECT_EQ(o.m_current.m_rect[RECT_WIDTH], 600);
    // keepState keeps the position.
    o.SetPosition(7, 8, 0);
    ASSERT_EQ(Set("ch40", 0, 3, 2, 0, 1, 1, 0), 1u);
    EXPECT_EQ(o.m_current.m_position[0], 7.0f);
    EXPECT_EQ(o.m_current.m_rect[RECT_WIDTH], 40);
    // visible 0 hides it and leaves it alone.
    ASSERT_EQ(Set("ch600", 0, 3, 2, 0, 0, 0, 0), 1u);
    EXPECT_EQ(set.Visible(3), 0u);
    EXPECT_EQ(o.m_current.m_position[0], 7.0f);
    // The call asked for the picture of width 600, yet the rectangle still has the 40 of the call
    // before.
    EXPECT_EQ(o.m_current.m_rect[RECT_WIDTH], 40);
    // A back object gets its picture and its visible flag.
    ASSERT_EQ(Set("ch40", 0, 7, 2), 1u);
    // Object 7 lies beyond the front objects, so there is no m_front rectangle to check, only the
    // flag and slot 7.
    EXPECT_EQ(set.Visible(7), 1u);
    EXPECT_EQ(engine->m_graphics.m_imageSlots[7].m_imageWidth, 40u);
}

TEST_F(SceneLayerTest, EffectAndCgFlag) {
    // The picture comes out as the negative of white, so its colour bits are 0; the mask leaves
    // alpha out of the comparison.
    ASSERT_EQ(Set("wh", 1, 0, 2, 3), 1u);  // 3: negative
    EXPECT_EQ(SlotPixel(SceneImageSlot(0, 1, 0), 0, 0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(L0().m_entries[1][0].effect, 3);
    // The effect works on the pixels already in the slot, so a second negative brings white back.
    // Effect 0 then leaves the pixels as they are, and a group outside the layer still returns 1.
    EXPECT_EQ(SceneLayer::ApplyObjectEffect(*engine, 0, 1, 0, 3), 1u);
    EXPECT_EQ(SlotPixel(SceneImageSlot(0, 1, 0), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SceneLayer::ApplyObjectEffect(*engine, 0, 1, 0, 0), 1u);
    EXPECT_EQ(SlotPixel(SceneImageSlot(0, 1, 0), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SceneLayer::ApplyObjectEffect(*engine, 0, 15, 0, 3), 1u);

    // cg_a is listed under [HCG] in the _var.txt written by SetUp; setting it as an object's image
    // turns its seen flag from 0 to 1.
    EXPECT_EQ(engine->m_vars.IsCgSeen("cg_a"), 0u);
    ASSERT_EQ(Set("cg_a", 0, 0, 2), 1u);
    EXPECT_EQ(engine->m_vars.IsCgSeen("cg_a"), 1u);
}

TEST_F(SceneLayerTest, ReloadCharacterImagesTakesTheNewClothes) {
    ASSERT_EQ(Set("ch40", 5, 0, 2, 0), 1u);
    ASSERT_EQ(Set("ch40", 14, 0, 2, 0), 1u);
    // The 0 is the visible argument: the slot is loaded but the object is not shown, so the reload
    // passes it by and its width stays 40.
    ASSERT_EQ(Set("ch40", 6, 0, 2, 0, 0, 0), 1u);  // hidden
    L0().m_groups[5].m_front[0].SetPosition(30, 40, 0);
    engine->m_clothesChange[0] = 1;
    engine->m_clothesChange[1] = 1;
    std::memcpy(engine->m_clothesNames[1], "a", 2);
    // The value 2 goes with the second clothes name, as 1 went with the first in the test of
    // reloads.
    engine->m_vars.m_sys[14] = 2;
    EXPECT_EQ(SceneLayer::ReloadCharacterImages(*engine, 0), 1u);
    EXPECT_EQ(engine->m_graphics.m_imageSlots[SceneImageSlot(0, 5, 0)].m_imageWidth, 44u);
    EXPECT_EQ(engine->m_graphics.m_imageSlots[SceneImageSlot(0, 14, 0)].m_imageWidth, 44u);
    EXPECT_EQ(engine->m_graphics.m_imageSlots[SceneImageSlot(0, 6, 0)].m_imageWidth, 40u);
    EXPECT_EQ(L0().m_groups[5].m_front[0].m_current.m_position[0], 30.0f);
    EXPECT_EQ(L0().m_groups[5].m_front[0].m_current.m_rect[RECT_WIDTH], 44);
    // The entry is centred anew for the wider picture: 378 instead of the 380 that a width of 40
    // gave. The object's own position stays at 30.
    EXPECT_EQ(L0().m_entries[5][0].offsetX, (800 - 44) / 2);
    EXPECT_STREQ(L0().m_entries[5][0].name, "ch40");
}

// Every object operation reaches front objects 0-4 of groups 0-14, leaves hidden ones
// alone unless told otherwise, and returns 1 also when it finds nothing.
TEST_F(SceneLayerTest, ObjectOperations) {
    Engine& e = *engine;
    ImageSet& set = L0().m_groups[9];
    set.SetVisible(1, 1);
    EXPECT_EQ(SceneLayer::FindObject(e, 0, 9, 1, 0, 1, 1), &set.m_front[1]);
    // The last argument limits the search to visible objects: hidden object 2 is not found with 1,
    // but is found with 0.
    EXPECT_EQ(SceneLayer::FindObject(e, 0, 9, 2, 0, 1, 1), nullptr);
    EXPECT_EQ(SceneLayer::FindObject(e, 0, 9, 2, 0, 1, 0), &set.m_front[2]);
    EXPECT_EQ(SceneLayer::FindObject(e, 0, 9, 5, 0, 1, 0), nullptr);
    EXPECT_EQ(SceneLayer::FindObject(e, 0, 15, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(SceneLayer::FindObject(e, 4, 0, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(SceneLayer::FindObject(e, 0, 9, 3, 1, 1, 1), &set.m_front[3]);  // shown first
    EXPECT_EQ(set.Visible(3), 1u);
    // FindObject left object 3 shown; it is hidden again so that only object 1 is visible below.
    set.SetVisible(3, 0);

    using Op = std::function<std::uint32_t(int object)>;
    using Check = std::function<bool(const GraphicObject&)>;
    // Pairs an operation with a check that holds only after it has worked; the check must fail on
    // a fresh GraphicObject, or the hidden case below could not pass.
    struct Row {
        const char* name;
        Op op;
        Check changed;
    } rows[] = {
        {"position", [&](int o) { return SceneLayer::SetObjectPosition(e, 0, 9, o, 10, 20, 3, 1); },
         [](const GraphicObject& g) {
             return g.m_current.m_position[1] == 20 && g.m_target.m_position[0] == 10;
         }},
        {"alpha", [&](int o) { return SceneLayer::SetObjectAlpha(e, 0, 9, o, 0.25f, 1); },
         [](const GraphicObject& g) { return g.m_current.m_alpha == 0.25f; }},
        {"rotation", [&](int o) { return SceneLayer::SetObjectRotation(e, 0, 9, o, 1, 2, 90, 1); },
         [](const GraphicObject& g) { return g.m_current.m_rotation[2] == 90; }},
        {"scale", [&](int o) { return SceneLayer::SetObjectScale(e, 0, 9, o, 2, 3, 1, 1); },
         [](const GraphicObject& g) { return g.m_current.m_scale[1] == 3; }},
        {"key position",
         [&](int o) { return SceneLayer::SetObjectKeyPosition(e, 0, 9, o, 16, 50, 16, 60, 1); },
         [](const GraphicObject& g) { return g.m_keyCount == 1 && g.m_keys[0].m_position[1] == 60; }},
        {"key alpha", [&](int o) { return SceneLayer::SetObjectKeyAlpha(e, 0, 9, o, 0.5f, 16, 1); },
         [](const GraphicObject& g) { return g.m_keyCount == 1 && g.m_keys[0].m_alpha == 0.5f; }},
        {"key rotation",
         [&](int o) { return SceneLayer::SetObjectKeyRotation(e, 0, 9, o, 32, 1, 32, 2, 32, 3, 1); },
         [](const GraphicObject& g) { return g.m_keyCount == 1 && g.m_keys[0].m_rotation[2] == 3; }},
        {"key scale", [&](int o) { return SceneLayer::SetObjectKeyScale(e, 0, 9, o, 16, 2, 16, 4, 1); },
         [](const GraphicObject& g) {
             // The key takes only x and y scales, so z must stay at 1.
             return g.m_keyCount == 1 && g.m_keys[0].m_scale[1] == 4 && g.m_keys[0].m_scale[2] == 1.0f;
         }},
        {"begin and push", [&](int o) { return SceneLayer::BeginObjectKey(e, 0, 9, o, 1); },
         [](const GraphicObject& g) { return g.m_keyCount == 1; }},
        {"push", [&](int o) { return SceneLayer::PushObjectKey(e, 0, 9, o); },
         [](const GraphicObject& g) { return g.m_keyCount == 1; }},
        {"time base", [&](int o) { return SceneLayer::SetObjectTimeBase(e, 0, 9, o, 777); },
         [](const GraphicObject& g) { return g.m_keyStart == 777; }},
        {"key duration", [&](int o) { return SceneLayer::SetObjectKeyDuration(e, 0, 9, o, 321); },
         [](const GraphicObject& g) { return g.m_keys[0].m_duration == 321; }},
        {"cell animation",
         [&](int o) { return SceneLayer::SetObjectCellAnimation(e, 0, 9, o, "cf%02d", 1, 3, 3, 1, 0, 100); },
         [](const GraphicObject& g) {
             return g.m_lastFrameNumber == 3 && std::string(g.m_frames[2].m_name) == "cf03";
         }},
    };
    // Each operation runs on visible object 1, hidden object 2 and object 5, which is past the
    // front ones. All three return 1, so only the object's state tells whether anything happened.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Replacing the objects clears the previous row's keys and values. The visible flags
        // belong to the set, so object 1 stays shown and object 2 hidden.
        for (int o : {1, 2}) set.m_front[o] = GraphicObject();
        EXPECT_EQ(r.op(1), 1u);
        EXPECT_TRUE(r.changed(set.m_front[1]));
        EXPECT_EQ(r.op(2), 1u);  // hidden
        EXPECT_FALSE(r.changed(set.m_front[2]));
        EXPECT_EQ(r.op(5), 1u);
    }
    // onlyVisible 0 reaches hidden objects.
    EXPECT_EQ(SceneLayer::SetObjectPosition(e, 0, 9, 2, 4, 5, 6, 0), 1u);
    EXPECT_EQ(set.m_front[2].m_current.m_position[0], 4.0f);
    EXPECT_EQ(SceneLayer::SetObjectAlpha(e, 0, 15, 0, 0.5f, 0), 1u);

    // Cell animation starts at the frame time.
    e.m_frameTime = 5000;
    SceneLayer::SetObjectCellAnimation(e, 0, 9, 1, "cf%02d", 1, 3, 3, 1, 0, 100);
    EXPECT_EQ(SceneLayer::StartObjectCellAnimation(e, 0, 9, 1, 12345), 1u);
    // The start is the Engine's frame time, 5000, not the 12345 passed in; with 100 per frame the
    // next one falls due at 5100.
    EXPECT_EQ(set.m_front[1].m_cellStart, 5000u);
    EXPECT_EQ(set.m_front[1].m_nextFrameTime, 5100u);

    // Finishing a motion finishes the whole group's, then clears the object's keys.
    set.SetVisible(0, 1);
    // Both objects get two keys of 1000 each, to 100 or 200 and then to 500. The time base equals
    // the frame time, so the motion has not advanced when it is finished.
    for (int o : {0, 1}) {
        GraphicObject& g = set.m_front[o];
        g.Reset(1);
        g.ClearKeys();
        g.SetTimeBase(5000);
        g.BeginKey();
        g.SetKeyPosition(MOTION_LINEAR, 100.0f * (o + 1), MOTION_LINEAR, 0, 0, 0);
        g.SetKeyDuration(1000);
        g.PushKey();
        g.BeginKey();
        g.SetKeyPosition(MOTION_LINEAR, 500, MOTION_LINEAR, 0, 0, 0);
        g.SetKeyDuration(1000);
        g.PushKey();
    }
    // Only object 1 is named, yet object 0 also jumps to the end of its last key, 500.
    EXPECT_EQ(SceneLayer::FinishObjectMotion(e, 0, 9, 1, 0), 1u);
    EXPECT_EQ(set.m_front[0].m_current.m_position[0], 500.0f);
    EXPECT_EQ(set.m_front[1].m_current.m_position[0], 500.0f);
    SceneLayer::BeginObjectKey(e, 0, 9, 1, 1);
    EXPECT_EQ(set.m_front[1].m_keyCount, 1);
    EXPECT_EQ(SceneLayer::FinishObjectMotion(e, 0, 9, 1, 1), 1u);
    EXPECT_EQ(set.m_front[1].m_keyCount, 0);
    SceneLayer::BeginObjectKey(e, 0, 9, 1, 1);
    EXPECT_EQ(SceneLayer::ClearObjectKeys(e, 0, 9, 1), 1u);
    EXPECT_EQ(set.m_front[1].m_keyCount, 0);
}

TEST_F(SceneLayerTest, GroupVisibility) {
    // Shows every third object and saves that pattern, so that a later restore can be told apart
    // from simply showing everything.
    for (int g = 0; g < kSceneGroups; ++g)
        for (int o = 0; o < kImageSetObjects; ++o) L0().m_groups[g].SetVisible(o, (o % 3) == 0);
    for (int g = 0; g < kSceneGroups; ++g) L0().m_groups[g].SaveVisible();
    engine->m_layers[1].m_groups[5].SetVisible(0, 1);

    EXPECT_EQ(SceneLayer::SetGroupVisible(*engine, 0), 1u);
    // Hiding touches groups 5 to 14 only; groups 0 to 4 keep the pattern.
    for (int g = 0; g < kSceneGroups; ++g)
        for (int o = 0; o < kImageSetObjects; ++o)
            EXPECT_EQ(L0().m_groups[g].Visible(o), g < 5 ? (o % 3 == 0 ? 1u : 0u) : 0u) << g << " " << o;
    EXPECT_EQ(engine->m_layers[1].m_groups[5].Visible(0), 1u);  // layer 0 only

    // Showing brings back the saved flags, so objects hidden before the hide stay hidden.
    EXPECT_EQ(SceneLayer::SetGroupVisible(*engine, 1), 1u);
    for (int g = 5; g < kSceneGroups; ++g)
        for (int o = 0; o < kImageSetObjects; ++o)
            EXPECT_EQ(L0().m_groups[g].Visible(o), o % 3 == 0 ? 1u : 0u);

    // The number counts character groups from 0, so 9 means group 5 + 9 = 14, and group 13 is left
    // alone.
    EXPECT_EQ(SceneLayer::SetCharacterGroupVisible(*engine, 9, 0), 1u);
    EXPECT_EQ(L0().m_groups[14].Visible(0), 0u);
    EXPECT_EQ(L0().m_groups[13].Visible(0), 1u);
    EXPECT_EQ(SceneLayer::SetCharacterGroupVisible(*engine, 9, 1), 1u);
    EXPECT_EQ(L0().m_groups[14].Visible(0), 1u);
    // 10 is past the last character group: the call still returns 1 but changes nothing.
    EXPECT_EQ(SceneLayer::SetCharacterGroupVisible(*engine, 10, 0), 1u);
    EXPECT_EQ(L0().m_groups[14].Visible(0), 1u);
}

}  // namespace
