#pragma once
// A test game folder with an Engine that has its window and a real GL device, and
// helpers that write pictures into the folder: GRP files made with the grp tool library
// and small 32-bit TGA files (loose pictures keep their pixels and alpha).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/shell/main_window.h"
#include "platform/gpu.h"
#include "tests/engine/game_folder_fixture.h"
#include "tools/grp/grp_encoder.h"

namespace testing_support {

inline grptool::Picture SolidPicture(std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
    grptool::Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * height, argb);
    return p;
}

// Uncompressed true-colour TGA, rows from the top.
inline std::string TgaBytes(const grptool::Picture& p) {
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = static_cast<char>(p.width & 0xFF);
    out[13] = static_cast<char>(p.width >> 8);
    out[14] = static_cast<char>(p.height & 0xFF);
    out[15] = static_cast<char>(p.height >> 8);
    out[16] = 32;
    out[17] = 0x28;  // eight alpha bits, top-left origin
    for (std::uint32_t argb : p.pixels)
        for (int shift : {0, 8, 16, 24}) out += static_cast<char>((argb >> shift) & 0xFF);
    return out;
}

class SceneFixture : public GameFolderFixture {
protected:
    void SetUp() override {
        GameFolderFixture::SetUp();
        plat::GpuFaultInjection() = plat::GpuFaults{};
        PublishCursorFlag(&CursorFlag());
    }
    void TearDown() override {
        if (engine) engine->m_graphics.Release(1);
        engine.reset();
        SetTheEngine(nullptr);
        plat::GpuFaultInjection() = plat::GpuFaults{};
        GameFolderFixture::TearDown();
    }
    // After the folder's files are written: the Engine reads its configuration and
    // file macros as it is built.
    void StartEngine() {
        engine = std::make_unique<Engine>();
        SetTheEngine(engine.get());
        std::snprintf(engine->m_windowClassName, sizeof engine->m_windowClassName, "scene");
        ASSERT_EQ(engine->CreateMainWindow(0, 1, 0), 1u);
        ASSERT_NE(engine->m_graphics.m_device.Device(), nullptr);
    }
    void WriteGrp(const std::string& relative, const grptool::Picture& picture) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(grptool::EncodeGrp(picture, grptool::EncodeOptions{}, &bytes, &error)) << error;
        Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    void WriteTga(const std::string& relative, const grptool::Picture& picture) {
        Write(relative, TgaBytes(picture));
    }
    // A slot's pixel as A8R8G8B8.
    std::uint32_t SlotPixel(int slot, std::uint32_t x, std::uint32_t y) {
        Texture& t = engine->m_graphics.m_imageSlots[slot];
        LockedRect r;
        if (!t.Lock(&r)) return 0xDEADBEEFu;
        const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(r.bits + y * r.pitch)[x];
        t.Unlock();
        return v;
    }
    static std::uint32_t& CursorFlag() {
        static std::uint32_t shown = 1;
        return shown;
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace testing_support
