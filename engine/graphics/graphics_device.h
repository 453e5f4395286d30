#pragma once
// The graphics device of the game window: creation with its fallbacks and messages,
// the render state all drawing relies on, the fixed camera, frame bracketing, the lost
// flag and reset, blend modes and back-buffer capture. Main thread only.
// Results: 1 success, 0 failure.
#include <cstdint>
#include <memory>

#include "platform/gpu.h"
#include "platform/types.h"

class GraphicsDevice {
public:
    GraphicsDevice();
    virtual ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // Instance and screen mode travel along and are not used.
    int Create(plat::WindowHandle window, std::uintptr_t instance, std::uint32_t width, std::uint32_t height,
               std::uint32_t screenMode);
    int CreateWithDisplayFormat(plat::WindowHandle window, std::uint32_t width, std::uint32_t height);
    void Release();
    int Reset();
    int BeginScene(int clear);
    int Clear();
    int EndScene(int present);
    int Present();
    int SetBlendNormal();
    int SetBlendAdditive();
    int SetupCamera();
    int SetViewProjection(const float eye[3], const float at[3], const float up[3], float fovDegrees);
    int ApplyCullMode();
    // Top-down rows of w x 3 bytes (blue, green, red). 0 when out is null, the back
    // buffer cannot be read or the rectangle does not lie inside it.
    int CaptureBackBuffer(std::uint8_t* out, int x, int y, int w, int h);

    plat::GpuDevice* Device() const { return m_device.get(); }
    plat::GpuSprite* Sprite() const { return m_sprite.get(); }

    std::unique_ptr<plat::GpuObject> m_direct3d;
    std::unique_ptr<plat::GpuDevice> m_device;
    std::unique_ptr<plat::GpuSprite> m_sprite;
    plat::GpuPresentParameters m_presentParams{};
    plat::GpuCaps m_caps{};
    plat::GpuDisplayMode m_displayMode{};
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_lost = 0;
    // Counts the devices made, so holders of textures see that theirs went with an old one.
    std::uint32_t m_generation = 0;
    std::uint32_t m_inScene = 0;
    std::uint32_t m_clearColor = 0xFF000000;
    float m_eye[3] = {};
    float m_at[3] = {};
    float m_up[3] = {};
    plat::Matrix m_view{};
    plat::Matrix m_projection{};

private:
    int TryCreate(plat::GpuDeviceType type, plat::WindowHandle window, std::uint32_t flags);
};
