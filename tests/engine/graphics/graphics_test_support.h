#pragma once
// A fixture with the headless platform and a real GL device (the GPU service makes its
// own hidden window under the headless window system). Fault switches are cleared
// around every test.
#include "engine/graphics/graphics_device.h"
#include "platform/gpu.h"
#include "tests/common/test_support.h"

namespace testing_support {

class GraphicsFixture : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        plat::GpuFaultInjection() = plat::GpuFaults{};
    }
    void TearDown() override {
        device.Release();
        plat::GpuFaultInjection() = plat::GpuFaults{};
        PlatformFixture::TearDown();
    }
    GraphicsDevice device;
};

inline std::string ReferencePath(const char* name) {
    return std::string(BELMORAN_SOURCE_DIR) + "/tests/engine/graphics/reference/" + name;
}

}  // namespace testing_support
