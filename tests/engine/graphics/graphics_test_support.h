#pragma once
// A fixture with the headless platform and a real GL device (the GPU service makes its
// own hidden window under the headless window system). Fault switches are cleared
// around every test.
#include "engine/graphics/graphics_device.h"
#include "engine/shell/main_window.h"
#include "platform/gpu.h"
#include "tests/common/test_support.h"

namespace testing_support {

class GraphicsFixture : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        plat::GpuFaultInjection() = plat::GpuFaults{};
        // The failure boxes show the cursor through the published flag; give them one
        // that outlives every test (an Engine of an earlier test may have published its own).
        CursorFlag() = 1;
        PublishCursorFlag(&CursorFlag());
    }
    void TearDown() override {
        device.Release();
        plat::GpuFaultInjection() = plat::GpuFaults{};
        PlatformFixture::TearDown();
    }
    static std::uint32_t& CursorFlag() {
        static std::uint32_t shown = 1;
        return shown;
    }
    GraphicsDevice device;
};

inline std::string ReferencePath(const char* name) {
    return std::string(BELMORAN_SOURCE_DIR) + "/tests/engine/graphics/reference/" + name;
}

}  // namespace testing_support
