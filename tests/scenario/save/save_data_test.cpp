// Save data end to end: an Engine started on a test game folder writes the system file
// and game slots, and a fresh Engine reads them back; damaged and failed writes keep the
// old files and the running game as they were.
#include "scenario/save/save_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/core/engine.h"
#include "engine/graphics/bitmap.h"
#include "engine/input/input.h"
#include "engine/shell/message_handler_table.h"
#include "platform/debug.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_format.h"
#include "scenario/scene/game_screen.h"
#include "scenario/script/script_interpreter.h"
#include "tests/common/faulty_files.h"
#include "tests/scenario/scene/scene_fixture.h"
#include "tools/sct/sct_assembler.h"
#include "tools/soundgen/sound_fixture.h"

namespace {

using testing_support::Sjis;
using Bytes = std::vector<std::uint8_t>;

using testing_support::FaultyFiles;

// 0xRRGGBB of a 24-bit bitmap's pixel.
std::uint32_t Rgb(const Bitmap& b, int x, int y) {
    // Row points at the first byte of row y, and a pixel is three bytes stored blue, green, red.
    // The bytes 00 00 FF therefore come back as 0xFF0000, which lets the tests write colours in
    // the usual order.
    const std::uint8_t* p = b.Row(static_cast<std::uint32_t>(y)) + x * 3;
    return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Three messages, and several tests lean on that number: BuildScene stops at the second one, and
// the damaged-slot test writes 3 as the message record and 4 as the pc, expecting both to be
// refused. Adding a line here means moving those two values as well.
constexpr const char* kScript =
    "0:0 z\"一つ目\"\n"
    "0:0 z\"二つ目\"\n"
    "0:0 z\"三つ目\"\n";

// SetUp only lays out the game folder; each test calls Boot itself, so it can add files first.
// Calling Boot again in the same test acts as a restart on the same folder, which is how data
// written by one Engine is read by a fresh one.
class SaveDataTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The handler table, the window flag and the input are globals that outlive an Engine, so
        // they are put into a known state here and cleared again in TearDown; otherwise one test's
        // input would reach the next.
        ClearMessageHandlers();
        g_windowActive = 1;
        g_input = ProgramInput{};
        std::string error;
        Bytes script = sct::AssembleToBytes(kScript, &error);
        ASSERT_TRUE(error.empty()) << error;
        Write("script/start.sct", std::string(script.begin(), script.end()));
        // Ten pages of three saves go with the auto-save base of 30 the tests expect, so the
        // player has slots 1 to 30 and the ring of three uses 31 to 33. TWB_RETURN has to be
        // present for the tests that look for the RETURN button.
        Pack("srp.pac", {{"_system", Sjis("[GAMESYSTEM]\r\n"
                                          "PLAYER_NAME01=ユウ\r\n"
                                          "[MESSAGEWINDOW]\r\n"
                                          "MW_DRAW_POS_X=20\r\n"
                                          "MW_DRAW_POS_Y=420\r\n"
                                          "MW_DRAW_WIDTH=760\r\n"
                                          "MW_DRAW_HEIGHT=170\r\n"
                                          "TEXT_FONT=20\r\n"
                                          "TEXT_DRAW_NEXT=30\r\n"
                                          "TWB_RETURN=1,0,500,10,0,0,24,24\r\n"
                                          "[SAVE]\r\n"
                                          "SAVE_PAGE_MAX=10\r\n"
                                          "SAVE_COUNT_MAX=3\r\n"
                                          "[ALBUM]\r\n"
                                          "CREATE_PHOTO_FOLDER=1\r\n"
                                          "[END]\r\n")}});
        WriteGrp("grp/bg_room.grp", Quadrants());
        // The size and the plain green are relied on later: the loaded image must be 200 wide, and
        // the thumbnail and photo tests look for 0x00FF00 inside a 200 x 300 area.
        WriteTga("chr/girl.tga", testing_support::SolidPicture(200, 300, 0xFF00FF00));
        const sndfix::Bytes tone = sndfix::ToBytes(sndfix::Tone(0.5, 22050, 1, 440.0));
        Write("se/se_rain.wav", AsString(sndfix::Wav(tone, 1, 22050, 16)));
        const sndfix::Bytes music = sndfix::ToBytes(sndfix::Tone(1.0, 44100, 2, 220.0));
        Write("mus/bgm_a.wav", AsString(sndfix::Wav(music, 2, 44100, 16)));
    }
    static std::string AsString(const sndfix::Bytes& b) { return std::string(b.begin(), b.end()); }
    void TearDown() override {
        // Comes first so that file access no longer goes through a FaultyFiles object that lived
        // on the stack of the finished test.
        plat::SetFiles(nullptr);
        ClearMessageHandlers();
        g_input = ProgramInput{};
        SceneFixture::TearDown();
    }
    // Left half red, right half blue, bottom quarter white.
    static grptool::Picture Quadrants() {
        grptool::Picture p = testing_support::SolidPicture(800, 600, 0xFFFF0000);
        for (std::uint32_t y = 0; y < 600; ++y)
            for (std::uint32_t x = 0; x < 800; ++x) {
                if (x >= 400) p.At(x, y) = 0xFF0000FF;
                // Must follow the test on x: the white strip overwrites both halves, so a pixel
                // such as (500, 500) is first blue and ends up white.
                if (y >= 450) p.At(x, y) = 0xFFFFFFFF;
            }
        return p;
    }
    // Replaces the running Engine, if there is one, with a new one. The old one is shut down, its
    // graphics released and the object destroyed before the next is made, so the two never share
    // the folder or the global pointer. The return type is void because the ASSERT macros need it.
    void Boot() {
        if (engine) {
            engine->Shutdown();
            engine->m_graphics.Release(1);
            engine.reset();
        }
        engine = std::make_unique<Engine>();
        SetTheEngine(engine.get());
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "save");
        ASSERT_EQ(engine->Init(0), 1u);
    }
    // Moves the test clock 40 units before each frame, so Frames(10) covers 400 units however long
    // the machine takes.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(40);
            engine->Frame();
        }
    }
    void Click() {
        // Press and release share one event field, so a frame has to run between them; setting
        // both at once would leave only the release for the engine to see.
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_DOWN;
        Frames(1);
        g_input.buttons[MOUSE_LEFT].event = BUTTON_EVENT_UP;
        Frames(2);
    }
    // Slot 0 is the settings file and the other numbers are games. The path is built from the
    // current engine, so it has to be fetched while one exists; a test that works on the file
    // between two engines keeps the string.
    std::string SlotFile(std::uint32_t slot) {
        char path[1100];
        SaveData::SlotPath(*engine, slot, path, sizeof path);
        return path;
    }
    Bytes FileBytes(const std::string& path) {
        Bytes out;
        // The result of the read is not looked at here; callers find out by comparing the size or
        // the bytes with what they expect.
        plat::ReadFileBytes(path.c_str(), 0, 0, &out);
        return out;
    }
    void Overwrite(const std::string& path, const Bytes& bytes) {
        ASSERT_TRUE(plat::WriteFileAtomic(path.c_str(), bytes));
    }
    // A scene with a background, a character over it, sounds and a calendar, at the
    // second message.
    void BuildScene() {
        // The fixed run of frames and clicks leads from the first message to the second, and the
        // assertion below catches a change in that timing. The text on the page starts with a
        // full-width space that the script line does not have.
        Frames(10);
        Click();
        Click();
        Frames(10);
        ASSERT_EQ(std::string(engine->m_textBox.m_page.m_text[0]), Sjis("　二つ目"));
        Engine& e = *engine;
        // The background goes to group 0 and the character to group 5 of layer 0, entry 0 in both.
        // The round-trip test computes file offsets from these numbers.
        ASSERT_EQ(SceneLayer::SetObjectImage(e, "bg_room", 0, 0, 0, RES_PICTURE, 0, 0, 1, 0), 1u);
        ASSERT_EQ(SceneLayer::SetObjectImage(e, "girl", 0, 5, 0, RES_CHARACTER, 0, 0, 1, 0), 1u);
        SceneLayer::SetObjectPosition(e, 0, 5, 0, 0.0f, 200.0f, 0.0f, 1);
        // From here on the fields are set by hand to values that differ from each other, so a
        // field that is dropped, or stored in another one's place, shows up after loading.
        e.m_vars.m_tmp[3] = 7;
        e.m_vars.m_glo[200] = 9;
        e.m_vars.m_map[99] = 4;
        e.m_vars.SetString(1, "register");
        // One call level is pushed by hand; the depth must be 1 for the entry to count. SetUp
        // writes no script named "caller", yet the slot is expected to load, so that name is
        // carried along without the script being needed at that point.
        std::snprintf(e.m_script.m_callStack[0].scriptName, 128, "caller");
        e.m_script.m_callStack[0].pc = 12;
        e.m_script.m_callDepth = 1;
        std::snprintf(e.m_channels[2].name, 32, "se_rain");
        e.m_channels[2].mode = SOUND_MODE_LOOP;
        e.m_channels[2].storedVolume = -700;
        // The same sound as on channel 2 but played once. With equal names, the mode alone decides
        // that channel 2 comes back after loading and channel 3 does not.
        std::snprintf(e.m_channels[3].name, 32, "se_rain");
        e.m_channels[3].mode = SOUND_MODE_ONESHOT;
        std::snprintf(e.m_channels[0].name, 32, "bgm_a");
        e.m_channels[0].mode = SOUND_MODE_MUSIC;
        std::snprintf(e.m_calendar.m_name, 32, "cal_05");
        e.m_calendar.m_place.m_x = -12;
        e.m_calendar.m_place.m_showLock = 3;
        e.m_gauge.m_value = 42;
        std::snprintf(e.m_layers[0].m_movieEntry.name, 32, "loop_mov");
    }
};

TEST_F(SaveDataTest, GameSlotRoundTripIntoAFreshEngine) {
    Boot();
    BuildScene();
    // A copy, not a reference: the second Boot destroys the engine it comes from, and the copy is
    // still compared after that.
    const ScriptPosition saved = engine->m_script.m_position;
    ASSERT_EQ(SaveData::Write(*engine, 4), 1u);
    EXPECT_EQ(engine->m_saveSlots.m_lastSaved, 4u);

    const Bytes file = FileBytes(SlotFile(4));
    ASSERT_EQ(file.size(), GAME_SLOT_SIZE);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[SLOT_POSITION_OFFSET]), "start");
    // The position record holds the script name in its first 128 bytes, the pc at + 128 and the
    // record of the message on screen at + 132. These checks use raw offsets on purpose: writing
    // and reading that change together would still pass a plain round trip, but old slots would no
    // longer load.
    EXPECT_EQ(GetU32(&file[SLOT_POSITION_OFFSET + 132]), saved.currentMessageRecord);
    EXPECT_EQ(GetU32(&file[SLOT_CALL_DEPTH_OFFSET]), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[SLOT_CALL_DEPTH_OFFSET + 4]), "caller");
    // The temporary variables take one byte each from offset 144, so m_tmp[3] is at byte 147.
    EXPECT_EQ(file[144 + 3], 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[80]), "register");
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[SLOT_ENTRIES_OFFSET]), "bg_room");
    // Each group has 30 entries in the file, so 5 * 30 = 150 stored entries come before the first
    // one of group 5.
    const std::size_t girl = SLOT_ENTRIES_OFFSET + 5 * 30 * kSceneSlotEntryStoredSize;
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[girl]), "girl");
    EXPECT_EQ(GetI32(&file[girl + 37]), kCharacterOffsetY);
    // The snapshot of group 5 holds where the character rests.
    EXPECT_EQ(GetF32(&file[SLOT_SNAPSHOTS_OFFSET + 5 * 128 + 4]), 200.0f);
    const std::size_t rain = SLOT_CHANNELS_OFFSET + 2 * SLOT_CHANNEL_RECORD_SIZE;
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[rain]), "se_rain");
    EXPECT_EQ(GetU16(&file[rain + 196]), SOUND_MODE_LOOP);
    EXPECT_EQ(GetI32(&file[rain + 200]), -700);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[SLOT_CALENDAR_OFFSET + 3856]), "cal_05");
    EXPECT_EQ(GetU16(&file[SLOT_CALENDAR_OFFSET + 3916]), 3u);
    EXPECT_EQ(GetU32(&file[SLOT_GAUGE_OFFSET + 3856]), 42u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[SLOT_MOVIE_OFFSET]), "loop_mov");
    char thumbnail[1100];
    SaveData::ThumbnailPath(*engine, 4, thumbnail, sizeof thumbnail);
    EXPECT_TRUE(plat::Files().Exists(thumbnail));

    Boot();
    Engine& e = *engine;
    // The return point is made before the slot is read so that its deletion can be seen further
    // down; without it, the check that it is gone would pass for no reason.
    ASSERT_EQ(SaveData::TempSave(e, 0), 1u);
    ASSERT_EQ(SaveData::Read(e, 4, 0), 1u);
    EXPECT_EQ(e.m_vars.m_tmp[3], 7);
    EXPECT_EQ(e.m_vars.m_glo[200], 9);
    EXPECT_EQ(e.m_vars.m_map[99], 4);
    EXPECT_STREQ(e.m_vars.m_stringRegister[1], "register");
    EXPECT_STREQ(e.m_script.m_position.scriptName, "start");
    // The pc is not the saved one but the record of the message that was showing. The script runs
    // that record again, which is how the same text returns to the screen in the frames below.
    EXPECT_EQ(e.m_script.m_position.pc, saved.currentMessageRecord);
    EXPECT_EQ(e.m_script.m_callDepth, 1);
    EXPECT_EQ(e.m_script.m_callStack[0].pc, 12u);
    EXPECT_STREQ(e.m_layers[0].m_entries[0][0].name, "bg_room");
    EXPECT_STREQ(e.m_layers[0].m_entries[5][0].name, "girl");
    GraphicObject* character = e.m_layers[0].m_groups[5].GetFrontObject(0, 1);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->m_current.m_position[1], 200.0f);
    // The entry's name alone could be restored without a picture; the width of 200 shows that
    // girl.tga was loaded into the slot again.
    EXPECT_EQ(e.m_graphics.m_imageSlots[SceneImageSlot(0, 5, 0)].m_imageWidth, 200u);
    // What looped or was music starts again at 100 percent; a one-shot effect does not.
    EXPECT_STREQ(e.m_channels[2].name, "se_rain");
    EXPECT_EQ(e.m_channels[2].mode, SOUND_MODE_LOOP);
    EXPECT_STREQ(e.m_channels[3].name, "");
    EXPECT_STREQ(e.m_channels[0].name, "bgm_a");
    EXPECT_EQ(e.m_calendar.m_place.m_x, -12);
    EXPECT_EQ(e.m_calendar.m_place.m_showLock, 3);
    EXPECT_EQ(e.m_gauge.m_value, 42u);
    // Straight after the read no message is up yet. The text box is filled by the script once
    // frames run, so code that needs the page must let the engine run first.
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_NONE);
    EXPECT_FALSE(SaveData::SlotExists(e, SAVE_SLOT_TEMP)) << "reading a slot deletes the return point";
    EXPECT_EQ(e.m_saveSlots.m_tempSaveExists, 0u);

    // The script resumes by itself at the message that was on screen.
    Frames(5);
    EXPECT_EQ(e.m_uiSubMode, UI_SUBMODE_MESSAGE);
    EXPECT_EQ(std::string(e.m_textBox.m_page.m_text[0]), Sjis("　二つ目"));
}

// Nothing is written explicitly here. All values are set on one engine, and only the shutdown and
// start inside Boot carry them to the next.
TEST_F(SaveDataTest, SettingsReadMarksAndNamesSurviveARestart) {
    Boot();
    Engine& e = *engine;
    e.m_vars.m_sys[40] = 1;
    e.m_vars.m_sys[5] = 0x10;  // thumbnails composed in memory
    // High indexes in the tables, so that a table stored or read only in part would lose these
    // marks.
    e.m_vars.m_hsc[1999] = 1;
    e.m_vars.m_cgv[2999] = 1;
    e.m_vars.SetRead(1999, 4095);
    e.m_textBox.SetName(0, Sjis("アキ").c_str());
    std::snprintf(e.m_keyLines[9], 256, "line nine");
    e.m_channels[3].storedVolume = -1234;
    // The channel looks as if it were playing at shutdown. Of its fields the volume has to
    // survive, while name and mode must come back cleared.
    std::snprintf(e.m_channels[3].name, 32, "se_x");
    e.m_channels[3].mode = SOUND_MODE_LOOP;
    e.m_volumeSlots[1].attenuation = -300;
    // The count has to be 2 for the entry at index 1 to belong to the list.
    e.m_charaParams.m_count = 2;
    std::snprintf(e.m_charaParams.m_entries[1].name, 32, "mio");
    e.m_saveSlots.m_autoIndex = 2;
    e.m_saveSlots.m_lastSaved = 17;
    e.m_photoIndex.m_photoCounter = 12;
    Boot();  // shutdown writes the system file, start-up reads it

    EXPECT_EQ(FileBytes(SlotFile(0)).size(), SYSTEM_FILE_SIZE);
    Engine& f = *engine;
    EXPECT_EQ(f.m_vars.m_sys[40], 1);
    // Never set directly in this test: it follows from the 0x10 put into m_sys[5] before the
    // restart, so it shows that the setting was both stored and put into effect.
    EXPECT_EQ(f.m_thumbnailCaptureType, 1u) << "display options applied after reading";
    EXPECT_EQ(f.m_vars.m_hsc[1999], 1);
    EXPECT_EQ(f.m_vars.m_cgv[2999], 1);
    EXPECT_EQ(f.m_vars.IsRead(1999, 4095), 1u);
    EXPECT_EQ(std::string(f.m_textBox.m_currentNames[0]), Sjis("アキ"));
    EXPECT_EQ(f.m_textBox.m_nameChanged[0], 1u);
    EXPECT_STREQ(f.m_keyLines[9], "line nine");
    EXPECT_EQ(f.m_channels[3].storedVolume, -1234);
    EXPECT_STREQ(f.m_channels[3].name, "") << "nothing plays after start-up";
    EXPECT_EQ(f.m_channels[3].mode, SOUND_MODE_IDLE);
    EXPECT_EQ(f.m_volumeSlots[1].attenuation, -300);
    EXPECT_EQ(f.m_charaParams.m_count, 2);
    EXPECT_STREQ(f.m_charaParams.m_entries[1].name, "mio");
    EXPECT_EQ(f.m_saveSlots.m_autoIndex, 2u);
    EXPECT_EQ(f.m_saveSlots.m_lastSaved, 17u);
    EXPECT_EQ(f.m_photoIndex.m_photoCounter, 12u);
}

TEST_F(SaveDataTest, SystemFileReadRules) {
    Boot();
    Engine& e = *engine;
    ASSERT_EQ(SaveData::Write(e, 0), 1u);
    const Bytes good = FileBytes(SlotFile(0));
    ASSERT_EQ(good.size(), SYSTEM_FILE_SIZE);
    // The slot state keeps the auto-save base at + 10, the place in the ring at + 14 and the count
    // at + 18, each as 32 bits; the patches below use the same three places.
    EXPECT_EQ(GetU32(&good[SYSTEM_SLOT_STATE_OFFSET + 10]), 30u) << "auto-save base";
    EXPECT_EQ(GetU32(&good[SYSTEM_SLOT_STATE_OFFSET + 18]), 3u) << "auto-save count";

    // Base and count stay those of the configuration; a place outside the ring restarts it.
    Bytes changed = good;
    PutU32(&changed[SYSTEM_SLOT_STATE_OFFSET + 10], 2);
    // 7 would fit the count of 9 written below but not the configured count of 3. The index is
    // expected to become 0, so the check has to use the configured count and not the one in the
    // file.
    PutU32(&changed[SYSTEM_SLOT_STATE_OFFSET + 14], 7);
    PutU32(&changed[SYSTEM_SLOT_STATE_OFFSET + 18], 9);
    // The system variables take one byte each from offset 256, so this is m_sys[77]. It serves as
    // a marker: 5 shows that this file was taken.
    changed[256 + 77] = 5;
    Overwrite(SlotFile(0), changed);
    ASSERT_EQ(SaveData::Read(e, 0, 0), 1u);
    EXPECT_EQ(e.m_vars.m_sys[77], 5);
    EXPECT_EQ(e.m_saveSlots.m_autoBase, 30u);
    EXPECT_EQ(e.m_saveSlots.m_autoCount, 3u);
    EXPECT_EQ(e.m_saveSlots.m_autoIndex, 0u);

    // Refused whole: nothing of the file is taken.
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"short", Bytes(good.begin(), good.end() - 1)});
    cases.push_back({"long", good});
    cases.back().bytes.push_back(0);
    cases.push_back({"character count past the table", good});
    // The count lies behind the six channel records of 262 bytes and further fixed blocks. 51 only
    // has to be more than the table holds, so a larger table needs a larger number here.
    PutU32(&cases.back().bytes[SYSTEM_CHANNELS_OFFSET + 6 * 262 + 36 + 3272], 51);
    cases.push_back({"name without terminator", good});
    // Fills all 16 bytes of the name, leaving no room for a zero; reading it as a C string would
    // run on into the next field.
    std::memset(&cases.back().bytes[SYSTEM_SLOT_STATE_OFFSET + 30], 'A', 16);
    for (Case& c : cases) {
        // The marker is 99 in every refused file while memory holds 5. If a value were copied
        // before the last check had passed, the comparison below would find 99.
        c.bytes[256 + 77] = 99;
        Overwrite(SlotFile(0), c.bytes);
        EXPECT_EQ(SaveData::Read(e, 0, 0), 0u) << c.what;
        EXPECT_EQ(e.m_vars.m_sys[77], 5) << c.what;
    }
    plat::Files().Remove(SlotFile(0).c_str());
    EXPECT_EQ(SaveData::Read(e, 0, 0), 0u) << "missing";
}

TEST_F(SaveDataTest, AutoSaveRingAndLastSavedSlot) {
    Boot();
    Engine& e = *engine;
    ASSERT_EQ(e.m_saveSlots.m_autoBase, 30u);
    ASSERT_EQ(e.m_saveSlots.m_autoCount, 3u);
    // With base 30 and count 3 the auto-saves go to 31, 32, 33 and then round to 31 again, which
    // leaves the index at 1.
    for (std::uint32_t slot : {31u, 32u, 33u, 31u}) {
        // Needed above all for the second visit to 31: the file from the first round would
        // otherwise make the check pass even if nothing was written.
        plat::Files().Remove(SlotFile(slot).c_str());
        EXPECT_EQ(SaveData::AutoSave(e, 1), 1u);
        EXPECT_TRUE(SaveData::SlotExists(e, slot)) << slot;
    }
    EXPECT_EQ(e.m_saveSlots.m_autoIndex, 1u);
    EXPECT_EQ(e.m_saveSlots.m_lastSaved, 0u) << "auto-saves leave the last saved slot";
    // A number outside the player's slots must not become the last saved slot, whereas 30, the
    // highest of them, must. Deleting the slot that is marked sets the mark back to 0.
    SaveData::Write(e, 999);
    EXPECT_EQ(e.m_saveSlots.m_lastSaved, 0u);
    SaveData::Write(e, 30);
    EXPECT_EQ(e.m_saveSlots.m_lastSaved, 30u);
    EXPECT_EQ(SaveData::Delete(e, 30), 1u);
    EXPECT_EQ(e.m_saveSlots.m_lastSaved, 0u);
    EXPECT_EQ(SaveData::Delete(e, 30), 1u) << "missing files are no error";

    // Reading an auto-save slot skips the next auto-save when the ring has no page.
    e.m_vars.m_sys[105] = 0;
    ASSERT_EQ(SaveData::Read(e, 31, 0), 1u);
    EXPECT_EQ(e.m_saveSlots.m_skipNextAutoSave, 1u);
    // The last auto-save went to 31, so 32 is next in turn. Its file from the loop above is
    // removed so that the skipped save can be told from one that wrote.
    plat::Files().Remove(SlotFile(32).c_str());
    EXPECT_EQ(SaveData::AutoSave(e, 1), 0u);
    EXPECT_FALSE(SaveData::SlotExists(e, 32));
    SaveData::Write(e, 30);
    ASSERT_EQ(SaveData::Read(e, 30, 0), 1u);
    EXPECT_EQ(e.m_saveSlots.m_skipNextAutoSave, 0u);

    // Saving not allowed: the temporary save and checked auto-saves write nothing.
    e.m_vars.m_sys[104] = 0;
    EXPECT_EQ(SaveData::TempSave(e, 0), 0u);
    EXPECT_FALSE(SaveData::SlotExists(e, SAVE_SLOT_TEMP));
    EXPECT_EQ(SaveData::AutoSave(e, 1), 0u);
    EXPECT_FALSE(SaveData::SlotExists(e, 32));
    // The second argument decides whether the permission in m_sys[104] is looked at: 1 respects
    // it, 0 saves regardless. The file still goes to 32, so neither the skipped nor the forbidden
    // auto-save moved the ring on.
    EXPECT_EQ(SaveData::AutoSave(e, 0), 1u);
    EXPECT_TRUE(SaveData::SlotExists(e, 32));

    // A ring without slots writes none (the index would walk into the player's slots).
    e.m_saveSlots.m_autoCount = 0;
    e.m_saveSlots.m_autoBase = 0;
    // With base 0 and count 0 the next place would be 0 + 0 + 1 = 1, the player's first slot,
    // hence the check on slot 1.
    EXPECT_EQ(SaveData::AutoSave(e, 0), 0u);
    EXPECT_FALSE(SaveData::SlotExists(e, 1));
}

TEST_F(SaveDataTest, DamagedSlotsAreRefusedAndChangeNothing) {
    Boot();
    BuildScene();
    ASSERT_EQ(SaveData::Write(*engine, 2), 1u);
    const Bytes good = FileBytes(SlotFile(2));
    Engine& e = *engine;
    struct Case {
        const char* what;
        std::size_t offset;  // patched with value, or the file cut to offset when value < 0
        // Some values select a kind of damage: -1 cuts the file, -2 writes 32 letters over a name
        // so that it has no terminator, and 'x' puts in the name of a script that does not exist.
        // Others are stored as 32 bits. As 'x' is the number 120, a case cannot use 120 as a plain
        // count.
        std::int64_t value;
    };
    const std::size_t channel2 = SLOT_CHANNELS_OFFSET + 2 * SLOT_CHANNEL_RECORD_SIZE;
    const Case cases[] = {
        {"truncated", GAME_SLOT_SIZE - 1, -1},
        {"empty", 0, -1},
        {"call depth 1000", SLOT_CALL_DEPTH_OFFSET, 1000},
        {"call depth 21", SLOT_CALL_DEPTH_OFFSET, 21},
        {"message record past the script", SLOT_POSITION_OFFSET + 132, 3},
        {"pc past the script", SLOT_POSITION_OFFSET + 128, 4},
        {"missing script", SLOT_POSITION_OFFSET, 'x'},
        {"random-set count past its names", channel2 + 198, 6},
        {"entry name without terminator", SLOT_ENTRIES_OFFSET, -2},
        {"calendar key count past its keys", SLOT_CALENDAR_OFFSET + 4 + 3088, 20},
        {"calendar name without terminator", SLOT_CALENDAR_OFFSET + 3856, -2},
        {"gauge name without terminator", SLOT_GAUGE_OFFSET + 3860, -2},
    };
    // The slot was saved with 7 in this variable, so 55 in memory tells a refused load from one
    // that had already begun to copy.
    e.m_vars.m_tmp[3] = 55;
    const ScriptPosition before = e.m_script.m_position;
    std::string debug;
    plat::SetDebugRecord(&debug);
    for (const Case& c : cases) {
        // Emptied for each case, so the message found below belongs to this file and not to an
        // earlier one.
        debug.clear();
        Bytes bad = good;
        if (c.value == -1) {
            bad.resize(c.offset);
        } else if (c.value == -2) {
            std::memset(&bad[c.offset], 'A', 32);
        } else if (c.value == 'x') {
            // Seven bytes are the six letters and the zero, which makes the name itself well
            // formed; the slot is refused because the script is not there.
            std::memcpy(&bad[c.offset], "nosuch", 7);
        } else {
            PutU32(&bad[c.offset], static_cast<std::uint32_t>(c.value));
        }
        Overwrite(SlotFile(2), bad);
        EXPECT_EQ(SaveData::Read(e, 2, 0), 0u) << c.what;
        EXPECT_EQ(e.m_vars.m_tmp[3], 55) << c.what;
        EXPECT_STREQ(e.m_script.m_position.scriptName, before.scriptName) << c.what;
        EXPECT_EQ(e.m_script.m_position.pc, before.pc) << c.what;
        EXPECT_EQ(FileBytes(SlotFile(2)), bad) << c.what << ": the file is left as it is";
        EXPECT_NE(debug.find(SlotFile(2) + ": "), std::string::npos) << c.what << ": named on stderr";
        EXPECT_NE(debug.find("the game is not loaded"), std::string::npos) << c.what;
    }
    debug.clear();
    Overwrite(SlotFile(2), Bytes(good.begin(), good.begin() + 100));
    SaveData::Read(e, 2, 0);
    // The size is written out as text, so a change to GAME_SLOT_SIZE has to be made here too.
    EXPECT_NE(debug.find(SlotFile(2) + ": is 100 bytes where a game slot has 33219"), std::string::npos)
        << debug;

    // A damaged thumbnail is named too; a missing one says nothing.
    char thumbnail[1100];
    SaveData::ThumbnailPath(e, 2, thumbnail, sizeof thumbnail);
    ASSERT_TRUE(plat::Files().Exists(thumbnail));
    Bytes picture = FileBytes(thumbnail);
    // Leaves little more than the bitmap's header, so the file is there and can be opened but
    // lacks its pixels.
    picture.resize(60);
    Overwrite(thumbnail, picture);
    debug.clear();
    EXPECT_EQ(SaveData::LoadThumbnail(e, 2, THUMBNAIL_SCENE_SLOT, 0, 0), 0u);
    EXPECT_NE(debug.find(std::string(thumbnail) + ": the thumbnail cannot be read"), std::string::npos)
        << debug;
    plat::Files().Remove(thumbnail);
    debug.clear();
    EXPECT_EQ(SaveData::LoadThumbnail(e, 2, THUMBNAIL_SCENE_SLOT, 0, 0), 0u);
    EXPECT_EQ(debug, "");
    plat::SetDebugRecord(nullptr);
}

// A full disk: neither a game slot nor its thumbnail nor the settings written at
// shutdown is reported as saved; each file is named on stderr with the reason, the old
// files stay, and the slot written last keeps its mark.
TEST_F(SaveDataTest, AFullDiskIsNamedWithItsReasonAndKeepsTheOldFiles) {
    Boot();
    BuildScene();
    Engine& e = *engine;
    ASSERT_EQ(SaveData::Write(e, 2), 1u);
    // Slot 1 is written after slot 2 so that the mark rests on 1. When the next write to slot 2
    // fails, a mark moved too early would show as 2.
    ASSERT_EQ(SaveData::Write(e, 1), 1u);
    const Bytes old2 = FileBytes(SlotFile(2));
    char thumbnail[1100];
    SaveData::ThumbnailPath(e, 2, thumbnail, sizeof thumbnail);
    ASSERT_TRUE(plat::Files().Exists(thumbnail));
    std::string debug;
    plat::SetDebugRecord(&debug);
    FaultyFiles faulty(plat::Files());
    // Declared after faulty and therefore destroyed before it, so the installed pointer is not
    // left aimed at a dead object.
    const testing_support::FilesInstalled installed(&faulty);
    faulty.diskFull = true;

    EXPECT_EQ(SaveData::Write(e, 2), 0u);
    EXPECT_EQ(FileBytes(SlotFile(2)), old2);
    EXPECT_EQ(e.m_saveSlots.m_lastSaved, 1u);
    EXPECT_NE(debug.find(SlotFile(2) +
                         ": cannot be written in full (No space left on device); the game is not saved"),
              std::string::npos)
        << debug;
    EXPECT_TRUE(plat::Files().Exists(thumbnail)) << "the slot's thumbnail with it";

    // Room for the slot but not for its thumbnail: saved, without the old scene's picture.
    faulty.diskFull = true;
    // Limits the fault to names with this ending. Files are written under a .tmp name first, so
    // the picture fails while the slot itself goes through.
    faulty.diskFullSuffix = ".bmp.tmp";
    debug.clear();
    EXPECT_EQ(SaveData::Write(e, 2), 1u);
    EXPECT_EQ(e.m_saveSlots.m_lastSaved, 2u);
    // The slot now holds a new scene, so keeping the old picture would show the player the wrong
    // one; no thumbnail is the better result. When the slot itself failed, above, the old picture
    // still matched and stayed.
    EXPECT_FALSE(plat::Files().Exists(thumbnail));
    EXPECT_NE(debug.find(std::string(thumbnail) + ": cannot be written in full"), std::string::npos) << debug;

    // The settings at shutdown.
    faulty.diskFullSuffix.clear();
    debug.clear();
    // Boot shuts the old engine down first, and that shutdown is what tries to write the settings
    // to the full disk.
    Boot();
    EXPECT_NE(debug.find(SlotFile(0) + ": cannot be written in full (No space left on device); the settings"),
              std::string::npos)
        << debug;
    plat::SetDebugRecord(nullptr);
}

// A settings file that start-up refuses is named with the reason and kept aside beside
// itself, so the settings written at the end never take the read marks and names that
// it holds; the next start finds the new settings.
TEST_F(SaveDataTest, ARefusedSettingsFileIsKeptAside) {
    Boot();
    engine->m_vars.SetRead(3, 7);
    const std::string file = SlotFile(0);
    // The steps of Boot's first half are done by hand because the file must be damaged after the
    // shutdown has written it and before the next start reads it.
    engine->Shutdown();
    engine->m_graphics.Release(1);
    engine.reset();
    Bytes damaged = FileBytes(file);
    ASSERT_EQ(damaged.size(), SYSTEM_FILE_SIZE);
    // One byte short is enough: 1037421 instead of 1037422. The contents are otherwise intact, so
    // the refusal rests on the size alone.
    damaged.pop_back();
    Overwrite(file, damaged);
    std::string debug;
    plat::SetDebugRecord(&debug);
    Boot();
    plat::SetDebugRecord(nullptr);
    const std::string aside = SlotFile(0) + ".bad";
    EXPECT_NE(
        debug.find(SlotFile(0) +
                   ": is 1037421 bytes where the settings file has 1037422; refused and kept as " + aside),
        std::string::npos)
        << debug;
    EXPECT_EQ(FileBytes(aside), damaged);
    EXPECT_EQ(engine->m_vars.IsRead(3, 7), 0u) << "the defaults";
    // A new mark is set on the engine that began with defaults. The next Boot writes it to the
    // normal file and reads it back, while the file kept aside must not change by a single byte.
    engine->m_vars.SetRead(4, 9);
    Boot();
    EXPECT_EQ(FileBytes(aside), damaged) << "the shutdown wrote beside it";
    EXPECT_EQ(FileBytes(SlotFile(0)).size(), SYSTEM_FILE_SIZE);
    EXPECT_EQ(engine->m_vars.IsRead(4, 9), 1u);
}

TEST_F(SaveDataTest, FailedWritesKeepTheOldSlot) {
    Boot();
    BuildScene();
    Engine& e = *engine;
    ASSERT_EQ(SaveData::Write(e, 31), 1u);
    ASSERT_EQ(SaveData::Write(e, 1), 1u);
    const Bytes old1 = FileBytes(SlotFile(1));
    const Bytes old31 = FileBytes(SlotFile(31));
    // Memory now differs from both slots, which were saved with 7. Any write that got through
    // would store 99 and change the files compared below.
    e.m_vars.m_tmp[3] = 99;

    FaultyFiles faulty(plat::Files());
    plat::SetFiles(&faulty);
    faulty.failCreate = true;  // a save folder that takes no files
    EXPECT_EQ(SaveData::Write(e, 1), 0u);
    // Points the ring back at slot 31, so the failing auto-save aims at a slot that already has
    // something to lose.
    e.m_saveSlots.m_autoIndex = 0;
    EXPECT_EQ(SaveData::AutoSave(e, 1), 0u);
    EXPECT_EQ(SaveData::TempSave(e, 0), 0u);
    EXPECT_EQ(e.m_saveSlots.m_tempSaveExists, 0u);
    faulty.failCreate = false;
    // Here the data reaches the temporary file and only the last step fails. The old slot must
    // stay whole, and the temporary must not be left behind.
    faulty.failRename = true;  // killed between the data and the rename
    EXPECT_EQ(SaveData::Write(e, 1), 0u);
    EXPECT_EQ(SaveData::Write(e, 0), 0u);
    // The checks below, and the read and write after them, have to work on the real folder again.
    plat::SetFiles(nullptr);

    EXPECT_EQ(FileBytes(SlotFile(1)), old1);
    EXPECT_EQ(FileBytes(SlotFile(31)), old31);
    EXPECT_FALSE(plat::Files().Exists((SlotFile(1) + ".tmp").c_str()));
    ASSERT_EQ(SaveData::Read(e, 1, 0), 1u);
    EXPECT_EQ(e.m_vars.m_tmp[3], 7) << "the old slot still reads";

    // A temporary left by a killed write is ignored by reading and gone after the next save.
    Overwrite(SlotFile(1) + ".tmp", Bytes(100, 0xEE));
    ASSERT_EQ(SaveData::Read(e, 1, 0), 1u);
    ASSERT_EQ(SaveData::Write(e, 1), 1u);
    EXPECT_FALSE(plat::Files().Exists((SlotFile(1) + ".tmp").c_str()));
    EXPECT_EQ(FileBytes(SlotFile(1)).size(), GAME_SLOT_SIZE);
}

TEST_F(SaveDataTest, ComposedThumbnailShowsTheSceneAt96By72) {
    Boot();
    BuildScene();
    Engine& e = *engine;
    e.m_thumbnailCaptureType = 1;
    ASSERT_EQ(SaveData::Write(e, 5), 1u);
    char path[1100];
    SaveData::ThumbnailPath(e, 5, path, sizeof path);
    // A row is 96 * 3 = 288 bytes, already a multiple of four, so the bitmap needs no padding and
    // the pixels come to 288 * 72 = 20736 bytes.
    EXPECT_EQ(FileBytes(path).size(), BMP_HEADER_SIZE + 96u * 3 * 72);
    Bitmap thumbnail;
    ASSERT_EQ(thumbnail.LoadBmp(path, 1), 1);
    ASSERT_EQ(thumbnail.Width(), 96u);
    ASSERT_EQ(thumbnail.Height(), 72u);
    // One thumbnail pixel per 8 x 8 block of the 800 x 600 scene.
    const SceneSlotEntry& girl = e.m_layers[0].m_entries[5][0];
    // The character's place on screen is the entry's own offset plus the position from BuildScene,
    // which moved it down by 200 and not sideways.
    const int left = girl.offsetX, top = girl.offsetY + 200;
    // The tests run from front to back: the character covers everything, then the white strip,
    // then the two halves.
    auto expected = [&](int x, int y) -> std::uint32_t {
        if (x >= left && x < left + 200 && y >= top && y < top + 300) return 0x00FF00;
        if (y >= 450) return 0xFFFFFF;
        return x >= 400 ? 0x0000FF : 0xFF0000;
    };
    int mismatches = 0;
    for (int j = 0; j < 72; ++j)
        for (int i = 0; i < 96; ++i) {
            // Each thumbnail pixel is compared with the top left pixel of its block. Row 56 stands
            // for y = 448 and is not yet white, row 57 for y = 456 and is. 96 by 72 blocks cover
            // 768 x 576, so the right and bottom edges of the scene do not appear.
            mismatches += Rgb(thumbnail, i, j) != expected(i * 8, j * 8);
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(SaveDataTest, CapturedThumbnailIsTheSceneShrunkFromTheMiddle) {
    Boot();
    BuildScene();
    Engine& e = *engine;
    e.m_thumbnailCaptureType = 0;
    ASSERT_EQ(SaveData::Write(e, 6), 1u);
    char path[1100];
    SaveData::ThumbnailPath(e, 6, path, sizeof path);
    Bitmap thumbnail;
    ASSERT_EQ(thumbnail.LoadBmp(path, 1), 1);
    ASSERT_EQ(thumbnail.Width(), 96u);
    ASSERT_EQ(thumbnail.Height(), 72u);
    // The scene drawn at 0.13 about its middle; the thumbnail is the 96 x 72 around it.
    auto pixel = [&](int x, int y) { return Rgb(thumbnail, x, y); };
    // At 0.13 the scene is 104 x 78, so 4 columns and 3 rows are cut off on each side. Thumbnail
    // pixel (8, 20) thus shows about (8 + 4) / 0.13 = 92 across and (20 + 3) / 0.13 = 177 down,
    // well inside the red half.
    EXPECT_EQ(pixel(8, 20), 0xFF0000u) << "left half";
    EXPECT_EQ(pixel(88, 20), 0x0000FFu) << "right half";
    EXPECT_EQ(pixel(48, 30), 0x00FF00u) << "the character";
    EXPECT_EQ(pixel(20, 70), 0xFFFFFFu) << "bottom quarter";
    EXPECT_EQ(e.m_vars.m_sys[10], 0) << "the transition setting is put back";
}

TEST_F(SaveDataTest, PhotoIsTheFullSceneInItsFrame) {
    WriteTga("system/sys_photoframe_001.tga", [] {
        // Fully transparent apart from an opaque yellow band 20 pixels wide at the left, so one
        // picture shows both that the frame is drawn and that the scene is seen through it.
        grptool::Picture frame = testing_support::SolidPicture(800, 600, 0x00000000);
        for (std::uint32_t y = 0; y < 600; ++y)
            for (std::uint32_t x = 0; x < 20; ++x) frame.At(x, y) = 0xFFFFFF00;
        return frame;
    }());
    Boot();
    BuildScene();
    Engine& e = *engine;
    e.m_thumbnailCaptureType = 1;
    ASSERT_EQ(SaveData::WritePhoto(e, 3), 1u);
    Bitmap photo;
    ASSERT_EQ(photo.LoadBmp("photo/photo_003.bmp", 1), 1);
    ASSERT_EQ(photo.Width(), 800u);
    ASSERT_EQ(photo.Height(), 600u);
    // Captures photo by reference, so after the second LoadBmp the same lambda reads the second
    // photo.
    auto pixel = [&](int x, int y) { return Rgb(photo, x, y); };
    EXPECT_EQ(pixel(5, 300), 0xFFFF00u) << "the frame";
    EXPECT_EQ(pixel(100, 50), 0xFF0000u);
    EXPECT_EQ(pixel(700, 50), 0x0000FFu);
    EXPECT_EQ(pixel(400, 250), 0x00FF00u);
    EXPECT_EQ(pixel(100, 550), 0xFFFFFFu);

    // Without its frame picture the photo is the scene alone.
    e.m_vars.m_sys[71] = 4;
    ASSERT_EQ(SaveData::WritePhoto(e, 4), 1u);
    ASSERT_EQ(photo.LoadBmp("photo/photo_004.bmp", 1), 1);
    // The same pixel that was yellow in the first photo is now the red of the background.
    EXPECT_EQ(pixel(5, 300), 0xFF0000u);
}

TEST_F(SaveDataTest, ReturnButtonShowsWhileTheTemporarySlotExists) {
    Boot();
    Engine& e = *engine;
    const Button* returnButton = nullptr;
    // The button is found by its id, as its place in the list depends on the configuration. The
    // pointer goes into the list itself and is good only while the list is not rebuilt; no frame
    // runs in this test.
    for (std::int32_t i = 0; i < e.m_buttonList.InUse(); ++i)
        if (e.m_buttonList.m_buttons[i].m_id == TWB_RETURN_ID) returnButton = &e.m_buttonList.m_buttons[i];
    ASSERT_NE(returnButton, nullptr);
    // Called by hand after each change because no frames run here to refresh the button. The
    // picture's alpha is what shows or hides it: 1 for shown, 0 for hidden.
    MessageWindow::UpdateReturnButton(e);
    EXPECT_EQ(returnButton->m_image.m_current.m_alpha, 0.0f);
    EXPECT_EQ(SaveData::TempSave(e, 0), 1u);
    EXPECT_EQ(e.m_saveSlots.m_tempSaveExists, 1u);
    MessageWindow::UpdateReturnButton(e);
    EXPECT_EQ(returnButton->m_image.m_current.m_alpha, 1.0f);
    // With 1 as the second argument the call deletes the temporary slot instead of writing it, and
    // reports success for that too.
    EXPECT_EQ(SaveData::TempSave(e, 1), 1u);
    EXPECT_FALSE(SaveData::SlotExists(e, SAVE_SLOT_TEMP));
    EXPECT_EQ(e.m_saveSlots.m_tempSaveExists, 0u);
    MessageWindow::UpdateReturnButton(e);
    EXPECT_EQ(returnButton->m_image.m_current.m_alpha, 0.0f);
}

// Back to the title takes the return point of the play-through with it: the next one
// starts without a RETURN button, and nothing of the last one can be reloaded.
TEST_F(SaveDataTest, BackToTheTitleDeletesTheReturnPoint) {
    Boot();
    Engine& e = *engine;
    Frames(10);
    Click();
    Frames(10);
    // Done with a message on screen, as in a real play-through. The check after it makes sure
    // there is a file to delete, so the restart below has something to prove.
    ASSERT_EQ(SaveData::TempSave(e, 0), 1u);
    ASSERT_TRUE(SaveData::SlotExists(e, SAVE_SLOT_TEMP));
    ASSERT_EQ(ScriptInterpreter::RestartFromBeginning(e), 1u);
    EXPECT_FALSE(SaveData::SlotExists(e, SAVE_SLOT_TEMP));
    // The file and the flag are checked separately: the flag drives the button, so a flag left at
    // 1 would offer a return to a slot that is gone.
    EXPECT_EQ(e.m_saveSlots.m_tempSaveExists, 0u);

    // The title's first page comes back with the RETURN button hidden.
    Frames(40);
    ASSERT_EQ(std::string(e.m_textBox.m_page.m_text[0]), Sjis("　一つ目"));
    // Looked up after the restart and not before, so the pointer refers to the button list as it
    // is on the title's page.
    const Button* returnButton = nullptr;
    for (std::int32_t i = 0; i < e.m_buttonList.InUse(); ++i)
        if (e.m_buttonList.m_buttons[i].m_id == TWB_RETURN_ID) returnButton = &e.m_buttonList.m_buttons[i];
    ASSERT_NE(returnButton, nullptr);
    EXPECT_EQ(returnButton->m_image.m_current.m_alpha, 0.0f);
}

}  // namespace
