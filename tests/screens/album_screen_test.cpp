#include "screens/album_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/photo_index.h"
#include "tests/common/faulty_files.h"
#include "tests/common/test_support.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace testing_support;

// ----- the index of the photos -----

void AddPhotos(PhotoIndex& index, std::initializer_list<int> numbers) {
    for (int n : numbers) {
        index.SetPresent(n);
        index.m_last = n > index.m_last ? n : index.m_last;
        ++index.m_count;
    }
}

// Stepping visits only the photos that exist, wraps past either end, and step 0 stays
// on or moves after the current number.
TEST(PhotoIndexTest, StepGoesToTheNextPresentPhotoAndWraps) {
    struct Case {
        const char* name;
        std::initializer_list<int> photos;
        std::int32_t current, n;
        std::uint32_t result;
        std::int32_t after;
    } cases[] = {
        {"step 0 finds the first", {3, 10}, 0, 0, 1, 3},
        {"step 0 stays on a photo", {3, 10}, 10, 0, 1, 10},
        {"next", {3, 10}, 3, 1, 1, 10},
        {"next past the last wraps", {3, 10}, 10, 1, 1, 3},
        {"previous before the first wraps", {3, 10}, 3, -1, 1, 10},
        {"previous", {3, 10}, 10, -1, 1, 3},
        {"one photo, next", {5}, 5, 1, 1, 5},
        {"one photo, previous", {5}, 5, -1, 1, 5},
        {"999 to 0", {0, 999}, 999, 1, 1, 0},
        {"0 to 999", {0, 999}, 0, -1, 1, 999},
        {"a long step forward wraps to the start", {4, 8}, 4, 500, 1, 4},
        {"no photo", {}, 7, 1, 0, 7},
    };
    for (const Case& c : cases) {
        PhotoIndex index;
        AddPhotos(index, c.photos);
        index.m_current = c.current;
        EXPECT_EQ(index.Step(c.n), c.result) << c.name;
        EXPECT_EQ(index.m_current, c.after) << c.name;
    }
    // A count without its bits ends the search and keeps the current number.
    PhotoIndex index;
    AddPhotos(index, {2});
    index.FreeBits();
    index.m_current = 2;
    EXPECT_EQ(index.Step(1), 0u);
    EXPECT_EQ(index.m_current, 2);
}

// The presence bits hold the numbers 0 to 999 only; a scan with no locator finds nothing.
TEST(PhotoIndexTest, PresenceBitsKeepToTheNumbers) {
    PhotoIndex index;
    EXPECT_EQ(index.m_bitsSize, kPhotoBitsSize);
    for (int n : {-1, 1000, 1023}) EXPECT_EQ(index.SetPresent(n), 0u) << n;
    for (int n : {0, 7, 8, 999}) {
        EXPECT_EQ(index.SetPresent(n), 1u) << n;
        EXPECT_EQ(index.Has(n), 1u) << n;
    }
    EXPECT_EQ(index.Has(1), 0u);
    EXPECT_EQ(index.m_bits[0], 0x81) << "bit n & 7 of byte n / 8, least significant first";
    char name[16] = "untouched";
    EXPECT_EQ(index.CurrentName(name, sizeof name), 0u) << "no photo counted";
    EXPECT_EQ(std::string(name), "untouched");
    index.m_count = 1;
    index.m_current = 7;
    EXPECT_EQ(index.CurrentName(name, sizeof name), 1u);
    EXPECT_EQ(std::string(name), "photo_007");
    index.Clear();
    EXPECT_EQ(index.Has(0), 0u);
    index.Scan();
    EXPECT_EQ(index.m_count, 0) << "no locator";
    index.FreeBits();
    EXPECT_EQ(index.SetPresent(3), 0u);
    EXPECT_EQ(index.Has(3), 0u);
}

// The framed view puts the scaled photo's corner on the frame; the full view puts the
// photo at the origin and has no photo rectangle; another view only keeps the size.
TEST(PhotoIndexTest, LayoutPlacesThePhotoInTheView) {
    struct At {
        std::int32_t x, y;
        float scale;
    };
    constexpr std::uint16_t kFramed = PHOTO_VIEW_FRAMED, kFull = PHOTO_VIEW_FULL;
    struct Case {
        const char* name;
        std::uint16_t view;
        std::int32_t w, h;
        At frame, sprite;
        PhotoRect rect;
    } cases[] = {
        {"half in the frame", kFramed, 800, 600, {100, 50, 0.5f}, {-100, -100, 0.5f}, {100, 50, 500, 350}},
        {"odd sizes truncate", kFramed, 801, 601, {100, 50, 0.5f}, {-100, -100, 0.5f}, {100, 50, 500, 350}},
        {"whole size", kFramed, 320, 240, {10, 20, 1.0f}, {10, 20, 1.0f}, {10, 20, 330, 260}},
        {"full size", kFull, 800, 600, {100, 50, 0.5f}, {0, 0, 1.0f}, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        PhotoIndex index;
        index.m_viewMode = c.view;
        index.m_frameX = c.frame.x;
        index.m_frameY = c.frame.y;
        index.m_frameScale = c.frame.scale;
        EXPECT_EQ(index.Layout(c.w, c.h), 1u) << c.name;
        EXPECT_EQ(index.m_width, c.w) << c.name;
        EXPECT_EQ(index.m_spriteX, c.sprite.x) << c.name;
        EXPECT_EQ(index.m_spriteY, c.sprite.y) << c.name;
        EXPECT_EQ(index.m_scale, c.sprite.scale) << c.name;
        const PhotoRect& r = index.m_photoRect;
        EXPECT_TRUE(r.left == c.rect.left && r.top == c.rect.top && r.right == c.rect.right &&
                    r.bottom == c.rect.bottom)
            << c.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    PhotoIndex other;
    other.m_viewMode = 2;
    other.m_spriteX = 33;
    other.Layout(64, 48);
    EXPECT_EQ(other.m_height, 48);
    EXPECT_EQ(other.m_spriteX, 33) << "only the size is stored";
    // A scale from the configuration far past any picture stays inside the numbers.
    PhotoIndex huge;
    huge.m_frameScale = 1e30f;
    huge.Layout(800, 600);
    EXPECT_GT(huge.m_photoRect.right, huge.m_photoRect.left);
}

// ----- the album screen -----

constexpr std::uint32_t kBase = 0xFF203040u;
constexpr std::uint32_t kRed = 0xFF0000u, kGreen = 0x00FF00u, kBlue = 0x0000FFu;

// The photo frame at (100, 50) at half size: an 800 x 600 photo fills (100, 50)-(500, 350).
// The buttons 40 x 20 along the foot.
const char kAlbumSection[] =
    "[ALBUM]\r\n"
    "POSITION=100,50,0.5\r\n"
    "RETURN=700,550,0,0,40,20\r\n"
    "NEXT=600,550,40,0,40,20\r\n"
    "PREV=500,550,80,0,40,20\r\n";
constexpr int kReturnX = 710, kNextX = 610, kPrevX = 510, kButtonsY = 560;

// The mode menu along the foot, with its save button.
const char kModeMenuSection[] =
    "[MAPMENU]\r\n"
    "MODE_MENU_TYPE=3\r\n"
    "MMB_WIDTH=800\r\n"
    "MMB_HEIGHT=40\r\n"
    "MMB_SAVE=1,20,570,0,0,40,20\r\n";

const char kAlbumScript[] =
    "64:63 z\"album_base,album_button\"\n"
    "0:0 z\"アルバムのあと\"\n";

class AlbumScreenTest : public ScreenFixture {
protected:
    // An 800 x 600 photo of one colour (0xRRGGBB).
    void WritePhoto(int n, std::uint32_t rgb, std::uint32_t w = 800, std::uint32_t h = 600) {
        Bitmap bmp;
        ASSERT_EQ(bmp.Allocate(w, h, Bitmap::KIND_OWNED_24), 1);
        for (std::uint32_t i = 0; i < w * h; ++i) {
            bmp.Pixels()[i * 3] = static_cast<std::uint8_t>(rgb);
            bmp.Pixels()[i * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
            bmp.Pixels()[i * 3 + 2] = static_cast<std::uint8_t>(rgb >> 16);
        }
        std::filesystem::create_directories(Game("photo"));
        ASSERT_EQ(bmp.SaveBmp(PhotoFile(n).c_str(), 0, 0, static_cast<int>(w), static_cast<int>(h), 1), 1);
    }
    // Photos 003 (red) and 010 (green).
    void WriteTwoPhotos() {
        WritePhoto(3, kRed);
        WritePhoto(10, kGreen);
    }
    std::string PhotoFile(int n) const {
        char path[64];
        std::snprintf(path, sizeof path, "photo/photo_%03d.bmp", n);
        return Game(path);
    }
    void StartAlbum(const std::string& sections = kAlbumSection, const char* script = kAlbumScript) {
        WriteGrp("chr/album_base.grp", 800, 600, kBase);
        WriteGrp("chr/album_button.grp", 120, 60, 0xFF808080u);
        Start(script, (kScreenTestSystem + sections + "[END]\r\n").c_str());
        Frames(3);
    }
    SystemScreen& Page() { return engine->m_pages[EXTRA_PAGE]; }
    PhotoIndex& Index() { return engine->m_photoIndex; }
    std::uint32_t Pixel(int x, int y) {
        std::uint8_t p[3];
        EXPECT_EQ(engine->m_graphics.m_device.CaptureBackBuffer(p, x, y, 1, 1), 1);
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    std::vector<std::uint32_t> OwnCodes() {
        std::vector<std::uint32_t> codes;
        const SystemScreen& p = Page();
        for (std::uint32_t i = p.m_firstRange.first; i < p.m_firstRange.end; ++i)
            codes.push_back(engine->m_buttonList.m_buttons[i].m_id);
        return codes;
    }
    // A click that the album sees as the frame's advance.
    void ClickThenRest(int x, int y) {
        ClickAt(x, y);
        Frames(2);
    }
    // Clicks on the scene (no button) until the page shows the text.
    bool ClickUntilPage(const char* utf8) {
        for (int i = 0; i < 20; ++i) {
            if (ReachPage(utf8, 6)) return true;
            ClickAt(400, 300);
        }
        return ReachPage(utf8, 6);
    }
};

// Photos 003 and 010: the album opens on 003 in its frame; next and previous, by button
// or wheel, go round the two.
TEST_F(AlbumScreenTest, OpensOnTheLowestPhotoAndStepsRoundTheTwo) {
    WriteTwoPhotos();
    StartAlbum();
    Engine& e = *engine;
    SystemScreen& p = Page();
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_EXTRA);
    EXPECT_EQ(e.m_pageWord, EXTRA_PAGE);
    EXPECT_EQ(p.m_state, PAGE_STATE_ALBUM);
    EXPECT_EQ(Index().m_count, 2);
    EXPECT_EQ(Index().m_last, 10);
    EXPECT_EQ(Index().m_current, 3);
    EXPECT_EQ(std::string(p.m_buttonPictures[1]), "photo_003");
    EXPECT_EQ(OwnCodes(),
              (std::vector<std::uint32_t>{UI_CODE_ALBUM_RETURN, UI_CODE_ALBUM_NEXT, UI_CODE_ALBUM_PREV}));
    const Button& next = e.m_buttonList.m_buttons[p.m_firstRange.first + 1];
    EXPECT_EQ(next.m_kind, SW_ONE_TEXT);
    EXPECT_EQ(next.m_tag, EXTRA_PAGE);
    EXPECT_EQ(e.m_textBox.m_windowShown, 0u);
    EXPECT_EQ(Pixel(300, 200), kRed) << "the photo in its frame";
    EXPECT_EQ(Pixel(50, 50), kBase & 0xFFFFFF) << "the background around it";
    EXPECT_EQ(Pixel(501, 200), kBase & 0xFFFFFF) << "right of the half-size photo";

    struct Move {
        const char* how;
        int x;  // a button, or 0 for the wheel
        bool towardsUser;
        std::int32_t shown;
        std::uint32_t colour;
    } moves[] = {
        {"next", kNextX, false, 10, kGreen},           {"next wraps", kNextX, false, 3, kRed},
        {"previous wraps", kPrevX, false, 10, kGreen}, {"previous", kPrevX, false, 3, kRed},
        {"wheel towards", 0, true, 10, kGreen},        {"wheel towards wraps", 0, true, 3, kRed},
        {"wheel away wraps", 0, false, 10, kGreen},
    };
    for (const Move& m : moves) {
        if (m.x)
            ClickThenRest(m.x, kButtonsY);
        else
            TurnWheel(m.towardsUser);
        EXPECT_EQ(Index().m_current, m.shown) << m.how;
        EXPECT_EQ(Pixel(300, 200), m.colour) << m.how;
        EXPECT_EQ(p.m_state, PAGE_STATE_ALBUM) << m.how;
        EXPECT_EQ(Index().m_viewMode, PHOTO_VIEW_FRAMED) << m.how << ": a button is no click on the photo";
    }
}

// A click strictly inside the photo shows it at full size, without the album's buttons: a
// click anywhere steps on, a right click goes back to the frame; the return button closes
// the album and the script goes on.
TEST_F(AlbumScreenTest, FullViewStepsOnAClickAndReturnsOnARightClick) {
    WriteTwoPhotos();
    StartAlbum();
    Engine& e = *engine;
    SystemScreen& p = Page();
    const std::int32_t ownEnd = e.m_buttonList.m_count;
    ClickThenRest(100, 60);
    EXPECT_EQ(Index().m_viewMode, PHOTO_VIEW_FRAMED) << "the frame's left edge is outside";
    ClickThenRest(300, 350);
    EXPECT_EQ(Index().m_viewMode, PHOTO_VIEW_FRAMED) << "so is its bottom edge";
    ClickThenRest(101, 60);
    ASSERT_EQ(Index().m_viewMode, PHOTO_VIEW_FULL);
    EXPECT_EQ(e.m_buttonList.m_count, static_cast<std::int32_t>(p.m_firstRange.first));
    EXPECT_EQ(p.m_drawButtons, 0u);
    EXPECT_EQ(Index().m_current, 3) << "the same photo";
    EXPECT_EQ(Pixel(50, 50), kRed) << "at full size";
    EXPECT_EQ(Pixel(710, 560), kRed) << "no button drawn over it";

    ClickThenRest(kReturnX, kButtonsY);
    EXPECT_EQ(p.m_state, PAGE_STATE_ALBUM) << "the return button takes no part";
    EXPECT_EQ(Index().m_current, 10);
    EXPECT_EQ(Pixel(50, 50), kGreen);
    EXPECT_EQ(Index().m_viewMode, PHOTO_VIEW_FULL);
    RightClick();
    EXPECT_EQ(Index().m_viewMode, PHOTO_VIEW_FRAMED);
    EXPECT_EQ(e.m_buttonList.m_count, ownEnd);
    EXPECT_EQ(Pixel(50, 50), kBase & 0xFFFFFF);
    EXPECT_EQ(Pixel(300, 200), kGreen);
    RightClick();
    EXPECT_EQ(p.m_state, PAGE_STATE_ALBUM) << "a right click in the frame does not close";

    ClickThenRest(kReturnX, kButtonsY);
    ASSERT_TRUE(FramesUntil(EXTRA_PAGE, PAGE_STATE_FREE));
    EXPECT_TRUE(ReachPage("　アルバムのあと"));
}

// One photo gives only the return button, whatever the keys; none shows no photo; keys
// that are missing add no button.
TEST_F(AlbumScreenTest, ButtonsByTheNumberOfPhotosAndTheKeys) {
    struct Case {
        const char* name;
        std::vector<int> photos;
        std::string section;
        std::vector<std::uint32_t> codes;
        std::uint32_t spriteUsed;
    } cases[] = {
        {"one photo", {5}, kAlbumSection, {UI_CODE_ALBUM_RETURN}, 1},
        {"no photo", {}, kAlbumSection, {UI_CODE_ALBUM_RETURN}, 0},
        {"no keys", {1, 2}, "[ALBUM]\r\n", {}, 1},
        {"no return key", {1, 2}, "[ALBUM]\r\nNEXT=600,550,40,0,40,20\r\n", {UI_CODE_ALBUM_NEXT}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (int n : c.photos) WritePhoto(n, kBlue);
        StartAlbum(c.section);
        ASSERT_EQ(Page().m_state, PAGE_STATE_ALBUM);
        EXPECT_EQ(OwnCodes(), c.codes);
        EXPECT_EQ(Page().m_spriteUsed[kAlbumPhotoSprite], c.spriteUsed);
    }
}

// A damaged photo and one that vanished after the scan show no photo in their turn (never
// the one before under their number); the album goes on stepping and closes.
TEST_F(AlbumScreenTest, DamagedOrVanishedPhotoKeepsTheAlbumGoing) {
    WritePhoto(1, kRed);
    Write("photo/photo_002.bmp", "BM not a picture");
    WritePhoto(3, kGreen);
    WritePhoto(4, kBlue, 2, 2);
    StartAlbum();
    EXPECT_EQ(Index().m_count, 4);
    std::filesystem::remove(PhotoFile(3));
    Engine& e = *engine;
    const Texture& slot = e.m_graphics.m_imageSlots[ALBUM_PHOTO_SLOT];
    struct Step {
        std::int32_t shown;
        std::uint32_t width;
        std::uint32_t colour;
    } steps[] = {
        {2, 0, kBase & 0xFFFFFF}, {3, 0, kBase & 0xFFFFFF}, {4, 2, kBase & 0xFFFFFF}, {1, 800, kRed}};
    for (const Step& s : steps) {
        ClickThenRest(kNextX, kButtonsY);
        EXPECT_EQ(Index().m_current, s.shown);
        EXPECT_EQ(slot.m_imageWidth, s.width) << s.shown;
        EXPECT_EQ(Pixel(300, 200), s.colour) << s.shown;
        EXPECT_EQ(Page().m_state, PAGE_STATE_ALBUM);
    }
    ClickThenRest(kReturnX, kButtonsY);
    EXPECT_TRUE(FramesUntil(EXTRA_PAGE, PAGE_STATE_FREE));
}

// A screen opened from the mode menu of the full view puts its buttons where the album's
// were; back in the frame the album's own buttons are there again.
TEST_F(AlbumScreenTest, ScreenFromTheFullViewLeavesTheAlbumItsButtons) {
    WriteTwoPhotos();
    WriteGrp("system/sys_mode_menu_base.grp", 800, 40);
    WriteGrp("system/sys_mode_menu_button.grp", 40, 60);
    StartAlbum(std::string(kAlbumSection) + kModeMenuSection +
               "[SAVE]\r\nSAVE_PAGE_MAX=1\r\nSAVE_COUNT_MAX=3\r\n"
               "SAVE_BASE_POS=100,100,0,0,40,20,3,1,3,0,0,0,0,0,50,0,0\r\n");
    Engine& e = *engine;
    ASSERT_EQ(Page().m_modeMenu.m_shown, 1u);
    const std::vector<std::uint32_t> own = OwnCodes();
    ClickThenRest(300, 200);
    ASSERT_EQ(Index().m_viewMode, PHOTO_VIEW_FULL);
    g_input.mouseX = 30;
    g_input.mouseY = 575;
    Frame();
    ClickThenRest(30, 575);
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_SAVE) << "the save screen over the album";
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_SLOTS_IDLE));
    RightClick();
    ASSERT_TRUE(FramesUntil(SAVE_PAGE, PAGE_STATE_FREE));
    ASSERT_EQ(e.m_uiSubMode, UI_SUBMODE_EXTRA);
    EXPECT_EQ(Index().m_viewMode, PHOTO_VIEW_FULL);
    RightClick();
    ASSERT_EQ(Index().m_viewMode, PHOTO_VIEW_FRAMED);
    EXPECT_EQ(OwnCodes(), own);
    ClickThenRest(kNextX, kButtonsY);
    EXPECT_EQ(Index().m_current, 10) << "the next button works again";
}

// A photo is the scene at the game's size, numbered by the counter, which starts over
// after 999 (overwriting the oldest) and after a number no album can show.
TEST_F(AlbumScreenTest, TakePhotoWritesTheCounterAndWrapsAfter999) {
    WriteGrp("grp/bg_field.grp", 800, 600, 0xFF00FF00u);
    WriteTone("sse/sse_900.wav");
    StartAlbum(kAlbumSection, "32:0 u16 1 z\"bg_field\"\n0:0 z\"野原\"\n");
    ASSERT_TRUE(ReachPage("　野原"));
    Engine& e = *engine;
    std::filesystem::create_directories(Game("photo"));
    struct Case {
        std::uint32_t counter;
        int written;
        std::uint32_t after;
    } cases[] = {{0, 0, 1}, {998, 998, 999}, {999, 999, 0}, {5000, 0, 1}};
    for (const Case& c : cases) {
        std::filesystem::remove(PhotoFile(c.written));
        e.m_channels[SOUND_CH_VOICE].name[0] = 0;
        e.m_photoIndex.m_photoCounter = c.counter;
        EXPECT_EQ(AlbumScreen::TakePhoto(e), 1u);
        EXPECT_EQ(e.m_photoIndex.m_photoCounter, c.after) << c.counter;
        EXPECT_EQ(std::string(e.m_channels[SOUND_CH_VOICE].name), "sse_900");
        Bitmap photo;
        ASSERT_EQ(photo.LoadBmp(PhotoFile(c.written).c_str(), 1), 1) << c.counter;
        EXPECT_EQ(photo.Width(), 800u);
        EXPECT_EQ(photo.Height(), 600u);
        const std::uint8_t* middle = photo.Row(300) + 400 * 3;
        EXPECT_TRUE(middle[0] == 0 && middle[1] == 255 && middle[2] == 0) << "the field, transitions off";
    }
    // The frame of the setting's number + 1 goes over the photo with its alpha.
    WriteGrp("system/sys_photoframe_003.grp", 800, 600, 0x80FF0000u);
    e.m_vars.m_sys[71] = 2;
    e.m_photoIndex.m_photoCounter = 7;
    AlbumScreen::TakePhoto(e);
    Bitmap framed;
    ASSERT_EQ(framed.LoadBmp(PhotoFile(7).c_str(), 1), 1);
    const std::uint8_t* middle = framed.Row(300) + 400 * 3;
    EXPECT_NEAR(middle[2], 128, 2) << "red over";
    EXPECT_NEAR(middle[1], 127, 2) << "the field";
}

// A photo that cannot be written (no photo folder, a full disk) is told to the player in a
// box, as a failed save is, and stderr names the file and why; the camera works again
// once the folder is back.
TEST_F(AlbumScreenTest, AFailedPhotoIsToldToThePlayer) {
    WriteGrp("grp/bg_field.grp", 800, 600, 0xFF00FF00u);
    WriteGrp("system/sys_window_button.grp", 24, 72);
    WriteTone("sse/sse_900.wav");
    std::string system = std::string(kScreenTestSystem);
    system.insert(system.find("[MESSAGE]"), "TWB_SHOTCAMERA=1,0,600,10,0,0,24,24\r\n");
    Start("32:0 u16 1 z\"bg_field\"\n0:0 z\"野原\"\n0:0 z\"次\"\n", (system + "[END]\r\n").c_str());
    Engine& e = *engine;
    const int cameraX = 630, cameraY = 440;
    ASSERT_TRUE(ReachPage("　野原"));
    Frames(10);
    std::filesystem::remove_all(Game("photo"));
    FaultyFiles faulty(plat::Files());
    const FilesInstalled installed(&faulty);
    struct Case {
        const char* what;
        bool folder;
        bool diskFull;
    } cases[] = {{"no photo folder", false, false}, {"a full disk", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder) std::filesystem::create_directories(Game("photo"));
        faulty.diskFull = c.diskFull;
        boxes.Clear();
        std::string debug;
        plat::SetDebugRecord(&debug);
        const std::uint32_t counter = e.m_photoIndex.m_photoCounter;
        ClickAt(cameraX, cameraY);
        plat::SetDebugRecord(nullptr);
        char name[32];
        std::snprintf(name, sizeof name, "photo/photo_%03u.bmp", counter);
        EXPECT_FALSE(std::filesystem::exists(Game(name)));
        ASSERT_EQ(boxes.Records().size(), 1u);
        EXPECT_EQ(boxes.Records()[0].text,
                  Sjis("写真の保存に失敗しました。\nフォルダと空き容量を確認してください。"));
        EXPECT_EQ(boxes.Records()[0].caption, Sjis("エラー"));
        EXPECT_NE(debug.find(std::string("belmoran: ") + name + ": "), std::string::npos) << debug;
        EXPECT_NE(debug.find("the photo is not taken"), std::string::npos) << debug;
        EXPECT_TRUE(ReachPage("　野原")) << "the press did not turn the page";
    }
    faulty.diskFull = false;
    boxes.Clear();
    const std::uint32_t counter = e.m_photoIndex.m_photoCounter;
    ClickAt(cameraX, cameraY);
    EXPECT_TRUE(std::filesystem::exists(PhotoFile(static_cast<int>(counter))));
    EXPECT_TRUE(boxes.Records().empty());
}

// End to end: the camera button of the message window photographs the scene twice; the
// script opens the album, which shows the first photo, steps to the second, shows it at
// full size and closes back to the script.
TEST_F(AlbumScreenTest, EndToEndCameraButtonThenAlbum) {
    WriteGrp("grp/bg_field.grp", 800, 600, 0xFF00FF00u);
    WriteGrp("grp/bg_sea.grp", 800, 600, 0xFF0000FFu);
    WriteGrp("system/sys_window_button.grp", 24, 72);
    WriteTone("sse/sse_900.wav");
    std::filesystem::create_directories(Game("photo"));
    std::string system = std::string(kScreenTestSystem);
    system.insert(system.find("[MESSAGE]"), "TWB_SHOTCAMERA=1,0,600,10,0,0,24,24\r\n");
    WriteGrp("chr/album_base.grp", 800, 600, kBase);
    WriteGrp("chr/album_button.grp", 120, 60, 0xFF808080u);
    Start(
        "32:0 u16 1 z\"bg_field\"\n0:0 z\"野原\"\n"
        "32:0 u16 1 z\"bg_sea\"\n0:0 z\"海\"\n" +
            std::string(kAlbumScript),
        (system + kAlbumSection + "[END]\r\n").c_str());
    Engine& e = *engine;
    const int cameraX = 630, cameraY = 440;
    ASSERT_TRUE(ReachPage("　野原"));
    Frames(10);
    ClickAt(cameraX, cameraY);
    EXPECT_TRUE(std::filesystem::exists(PhotoFile(0)));
    EXPECT_EQ(e.m_photoIndex.m_photoCounter, 1u);
    EXPECT_TRUE(ReachPage("　野原")) << "the press did not turn the page";
    ASSERT_TRUE(ClickUntilPage("　海"));
    Frames(10);
    ClickAt(cameraX, cameraY);
    EXPECT_TRUE(std::filesystem::exists(PhotoFile(1)));
    for (int i = 0; i < 20 && e.m_uiSubMode != UI_SUBMODE_EXTRA; ++i) ClickAt(400, 300);

    ASSERT_TRUE(FramesUntil(EXTRA_PAGE, PAGE_STATE_ALBUM));
    Frame();
    EXPECT_EQ(Index().m_current, 0);
    EXPECT_EQ(Pixel(300, 200), kGreen) << "the field in the frame";
    ClickThenRest(kNextX, kButtonsY);
    EXPECT_EQ(Pixel(300, 200), kBlue) << "the sea";
    ClickThenRest(300, 200);
    EXPECT_EQ(Pixel(50, 50), kBlue) << "the sea at full size";
    RightClick();
    ClickThenRest(kReturnX, kButtonsY);
    ASSERT_TRUE(FramesUntil(EXTRA_PAGE, PAGE_STATE_FREE));
    EXPECT_TRUE(ReachPage("　アルバムのあと"));
}

}  // namespace
