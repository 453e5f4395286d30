// The Engine's sound manager and character parameters: built with the Engine, the
// device opened by Init and released by Shutdown.
#include <cstdio>
#include <memory>

#include "engine/core/engine.h"
#include "tests/engine/game_folder_fixture.h"

namespace {

// Each case writes its definitions or failure setting before the step that uses them, since the
// Engine reads and opens things as early as its constructor and Init.
class EngineSoundTest : public testing_support::GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        testing_support::WriteStartScript(temp->Path());
    }
};

TEST_F(EngineSoundTest, InitOpensTheDeviceAndShutdownReleasesIt) {
    auto e = std::make_unique<Engine>();
    // SetTheEngine receives a bare pointer while e keeps ownership, so the pointer has to be
    // cleared by the end of the test or it would outlive the Engine.
    SetTheEngine(e.get());
    std::snprintf(e->m_windowClassName, sizeof e->m_windowClassName, "sound-class");
    ASSERT_EQ(e->Init(0), 1u);
    EXPECT_NE(audio.Device(), nullptr);
    EXPECT_EQ(e->m_sound.m_device.m_device, audio.Device());
    EXPECT_EQ(audio.Device()->BufferCount(), 1u) << "the music stream's buffer";
    EXPECT_TRUE(e->m_sound.m_stream.m_thread.Running());
    EXPECT_EQ(e->Shutdown(), 1u);
    EXPECT_EQ(audio.Device(), nullptr);
    EXPECT_FALSE(e->m_sound.m_stream.m_thread.Running());
    e.reset();  // the destructor releases again, harmlessly
    SetTheEngine(nullptr);
}

TEST_F(EngineSoundTest, NoDeviceLeavesTheGameRunningSilently) {
    // Must come before Init, which is where the device is opened; Init is still expected to return
    // 1.
    audio.FailOpen(true);
    auto e = std::make_unique<Engine>();
    SetTheEngine(e.get());
    std::snprintf(e->m_windowClassName, sizeof e->m_windowClassName, "sound-class");
    ASSERT_EQ(e->Init(0), 1u);
    EXPECT_EQ(e->m_sound.m_device.m_device, nullptr);
    EXPECT_EQ(e->m_sound.PlayStream(1), 0);
    e->Shutdown();
    SetTheEngine(nullptr);
}

TEST_F(EngineSoundTest, CharacterParametersComeFromTheSystemDefinition) {
    // Must be written before the Engine is built: the checks below run without Init, so the
    // constructor has already read the parameters.
    Write("script/_system.txt",
          "[GAMESYSTEM]\r\nGAME_TITLE=T\r\n[CHARACTER]\r\nCHR_MAX=2\r\nCHR_PARAM_01=Aki,AK,90\r\n"
          "CHR_PARAM_02=Mio,MI,40\r\n[END]\r\n");
    auto e = std::make_unique<Engine>();
    EXPECT_EQ(e->m_charaParams.m_loaded, 1u);
    EXPECT_EQ(e->m_charaParams.m_count, 2);
    float f = 0;
    // "MI0001" is matched through the code MI, the second field of CHR_PARAM_02, and that entry's
    // third field, 40, comes back as 0.4.
    EXPECT_EQ(e->m_charaParams.GetByName("MI0001", &f), 1u);
    EXPECT_FLOAT_EQ(f, 0.4f);
}

}  // namespace
