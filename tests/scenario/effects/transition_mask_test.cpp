#include "scenario/effects/transition_mask.h"

#include <string>
#include <vector>

#include "tests/common/allocation_probe.h"
#include "tests/engine/game_folder_fixture.h"
#include "tools/grp/grp_encoder.h"

namespace {

using testing_support::GameFolderFixture;

// A mask picture whose pixel (x, y) has the level levels[y x width + x].
std::string MaskBytes(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& levels) {
    grptool::Picture p;
    p.width = width;
    p.height = height;
    for (std::uint8_t v : levels) p.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(v) << 16);
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_TRUE(grptool::EncodeMask(p, &out, &error)) << error;
    return std::string(out.begin(), out.end());
}

// Every level 0 to count - 1 once, in a count x 1 picture.
std::vector<std::uint8_t> Ramp(int count) {
    std::vector<std::uint8_t> v;
    for (int i = 0; i < count; ++i) v.push_back(static_cast<std::uint8_t>(i));
    return v;
}

class TransitionMaskTest : public GameFolderFixture {
protected:
    std::uint32_t LoadMask(TransitionMask& m, const std::string& bytes) {
        Write("mask/m.grp", bytes);
        return m.Load(Game("mask/m.grp").c_str(), 0);
    }
};

TEST_F(TransitionMaskTest, SpeedIsClamped) {
    TransitionMask m;
    EXPECT_EQ(m.m_speed, 1);
    EXPECT_EQ(m.m_baseTime, 1000u);
    m.SetSpeed(0);
    EXPECT_EQ(m.m_speed, 1);
    m.SetSpeed(250);
    EXPECT_EQ(m.m_speed, 100);
    EXPECT_EQ(m.m_thresholds[255], 25500);
    m.SetSpeed(-7);
    EXPECT_EQ(m.m_speed, 1);
}

// Total and ramp time from the base time, the speed and the highest level.
TEST_F(TransitionMaskTest, TimingTable) {
    struct Row {
        std::uint32_t base;
        std::int32_t speed;
        int levels;  // levels 0 .. levels - 1 in the picture
        std::int32_t levelCount;
        std::uint32_t total, ramp;
    } rows[] = {
        {1000, 1, 256, 256, 1000, 744}, {1000, 10, 256, 256, 3560, 1000}, {1000, 1, 1, 1, 1000, 999},
        {500, 100, 10, 10, 1500, 500},  {1000, 100, 10, 10, 1000, 0},     {0, 1, 4, 4, 4, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.base) + " " + std::to_string(r.speed) + " " + std::to_string(r.levels));
        TransitionMask m;
        m.SetBaseTime(r.base);
        m.SetSpeed(r.speed);
        ASSERT_EQ(LoadMask(m, MaskBytes(static_cast<std::uint32_t>(r.levels), 1, Ramp(r.levels))), 1u);
        EXPECT_EQ(m.m_levelCount, r.levelCount);
        EXPECT_EQ(m.m_totalTime, r.total);
        EXPECT_EQ(m.m_rampTime, r.ramp);
        EXPECT_EQ(m.m_active, 1u);
    }
}

// Levels start speed x level ms apart and fade in over the ramp; the rows of the picture
// are stored bottom-up and come out top row first.
TEST_F(TransitionMaskTest, StepFadesTheLevelsInTurn) {
    TransitionMask m;
    m.SetSpeed(100);
    m.SetBaseTime(300);
    // Top row levels 0 and 1, bottom row level 2; a spread that uses the whole base time
    // leaves no ramp.
    ASSERT_EQ(LoadMask(m, MaskBytes(2, 2, {0, 1, 2, 2})), 1u);
    ASSERT_EQ(m.m_width, 2);
    ASSERT_EQ(m.m_height, 2);
    EXPECT_EQ(m.m_levels, (std::vector<std::uint8_t>{0, 1, 2, 2}));
    EXPECT_EQ(m.m_totalTime, 300u);
    EXPECT_EQ(m.m_rampTime, 0u);
    m.SetBaseTime(500);
    ASSERT_EQ(LoadMask(m, MaskBytes(2, 2, {0, 1, 2, 2})), 1u);
    EXPECT_EQ(m.m_totalTime, 500u);
    EXPECT_EQ(m.m_rampTime, 200u);
    m.m_startTime = 1000;
    struct Probe {
        std::uint32_t now;
        std::uint32_t result;
        std::vector<std::uint8_t> output;
    } probes[] = {
        {1000, MASK_APPLIED, {0, 0, 0, 0}},         {1100, MASK_APPLIED, {127, 0, 0, 0}},
        {1100, MASK_UNCHANGED, {127, 0, 0, 0}},     {1250, MASK_APPLIED, {255, 191, 63, 63}},
        {1500, MASK_APPLIED, {255, 255, 255, 255}}, {1600, MASK_IDLE, {255, 255, 255, 255}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.now);
        EXPECT_EQ(m.Step(p.now), p.result);
        EXPECT_EQ(m.m_output, p.output);
    }
    EXPECT_EQ(m.m_active, 0u);
}

// One level only: every pixel fades in together over the whole base time less one step.
TEST_F(TransitionMaskTest, FlatPictureFadesTogether) {
    TransitionMask m;
    ASSERT_EQ(LoadMask(m, MaskBytes(3, 2, std::vector<std::uint8_t>(6, 0))), 1u);
    EXPECT_EQ(m.m_levelCount, 1);
    m.m_startTime = 10;
    EXPECT_EQ(m.Step(10 + 999 / 2), MASK_APPLIED);
    EXPECT_EQ(m.m_output, std::vector<std::uint8_t>(6, 127));
}

TEST_F(TransitionMaskTest, RefusedFilesLeaveTheMaskAsItWas) {
    TransitionMask m;
    ASSERT_EQ(LoadMask(m, MaskBytes(2, 1, {0, 5})), 1u);
    const std::string good = MaskBytes(4, 4, std::vector<std::uint8_t>(16, 3));
    // Another picture type.
    std::string picture = good;
    picture[1] = 0x01;
    EXPECT_EQ(LoadMask(m, picture), 0u);
    // A plane that decodes to fewer levels than the header's width x height.
    std::string wide = good;
    wide[2] = 5;
    EXPECT_EQ(LoadMask(m, wide), 0u);
    // Cut short.
    EXPECT_EQ(LoadMask(m, good.substr(0, good.size() - 3)), 0u);
    EXPECT_EQ(m.Load(Game("mask/none.grp").c_str(), 0), 0u);
    EXPECT_EQ(m.m_width, 2);
    EXPECT_EQ(m.m_levels, (std::vector<std::uint8_t>{0, 5}));
    EXPECT_EQ(m.m_levelCount, 6);
    // At an offset inside a bigger file.
    Write("mask/at.bin", "padding!" + good);
    EXPECT_EQ(m.Load(Game("mask/at.bin").c_str(), 8), 1u);
    EXPECT_EQ(m.m_pixelCount, 16);
    m.Release();
    EXPECT_EQ(m.m_pixelCount, 0);
    EXPECT_TRUE(m.m_levels.empty());
}

// A header whose size the data cannot fill: 32 bytes of header and an 8-byte plane that
// claims width x height levels and holds none.
std::string BareMask(std::uint16_t width, std::uint16_t height, std::uint32_t decoded) {
    std::string b(40, '\0');
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[1] = static_cast<char>(0xFE);
    put(2, width, 2);
    put(4, height, 2);
    put(20, 8, 4);
    put(32, decoded, 4);
    return b;
}

// The header is checked against the data before the levels take memory: a 40-byte file
// claiming 65535 x 65535 would otherwise take 4 GB for nothing.
TEST_F(TransitionMaskTest, SizesTheDataCannotFillAreRefusedFirst) {
    TransitionMask m;
    ASSERT_EQ(LoadMask(m, MaskBytes(2, 1, {0, 5})), 1u);
    const struct {
        std::uint16_t width, height;
        std::uint32_t decoded;
    } cases[] = {
        {65535, 65535, 65535u * 65535u},
        {4096, 4096, 4096u * 4096u},
        {4096, 4096, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.decoded);
        testing_support::LargestAllocation largest;
        EXPECT_EQ(LoadMask(m, BareMask(c.width, c.height, c.decoded)), 0u);
        EXPECT_LT(largest.Bytes(), std::size_t{1} << 20);
    }
    EXPECT_EQ(m.m_width, 2);
    EXPECT_EQ(m.m_levels, (std::vector<std::uint8_t>{0, 5}));
}

}  // namespace
