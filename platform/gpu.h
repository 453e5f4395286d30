#pragma once
// The GPU service: what the engine asks of the desktop 3D device and its utility
// library, in our own names. The real service is OpenGL 3.3 core (gl/gl_gpu.cpp): the
// back buffer is an offscreen framebuffer presented scaled into the window, textures
// keep a CPU copy that is uploaded when dirty, and the GPU stores of a texture only the
// part that is not uniform padding. Tests steer failures through
// GpuFaultInjection(). Values of the constants are the desktop interface's, so
// diagnostics read the same.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/matrix.h"
#include "platform/types.h"

namespace plat {

using GpuResult = std::int32_t;
constexpr GpuResult GPU_OK = 0;
constexpr GpuResult GPUERR_DEVICELOST = static_cast<GpuResult>(0x88760868u);
constexpr GpuResult GPUERR_DEVICENOTRESET = static_cast<GpuResult>(0x88760869u);
constexpr GpuResult GPUERR_NOTAVAILABLE = static_cast<GpuResult>(0x8876086Au);
constexpr GpuResult GPUERR_INVALIDCALL = static_cast<GpuResult>(0x8876086Cu);
constexpr GpuResult GPUERR_INVALIDDEVICE = static_cast<GpuResult>(0x88760877u);
constexpr GpuResult GPUERR_OUTOFVIDEOMEMORY = static_cast<GpuResult>(0x8876017Cu);
constexpr GpuResult GPUERR_FAIL = static_cast<GpuResult>(0x80004005u);

enum GpuFormat : std::uint32_t {
    GPU_FMT_UNKNOWN = 0,
    GPU_FMT_A8R8G8B8 = 21,
    GPU_FMT_X8R8G8B8 = 22,
    GPU_FMT_R5G6B5 = 23,
    GPU_FMT_D16 = 80,
};

enum GpuPool : std::uint32_t { GPU_POOL_DEFAULT = 0, GPU_POOL_MANAGED = 1, GPU_POOL_SYSTEMMEM = 2 };

enum GpuDeviceType : std::uint32_t { GPU_DEVTYPE_HAL = 1, GPU_DEVTYPE_REF = 2, GPU_DEVTYPE_SW = 3 };

constexpr std::uint32_t GPU_CREATE_MULTITHREADED = 0x4;
constexpr std::uint32_t GPU_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr std::uint32_t GPU_CREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr std::uint32_t GPU_CREATE_MIXED_VERTEXPROCESSING = 0x80;
constexpr std::uint32_t GPU_DEVCAPS_TLVERTEXSYSTEMMEMORY = 0x40;
constexpr std::uint32_t GPU_USAGE_RENDERTARGET = 0x1;
constexpr std::uint32_t GPU_PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr std::uint32_t GPU_SWAPEFFECT_DISCARD = 1;
constexpr std::uint32_t GPU_SWAPEFFECT_COPY = 3;

enum GpuBlend : std::uint32_t {
    GPU_BLEND_ZERO = 1,
    GPU_BLEND_ONE = 2,
    GPU_BLEND_SRCALPHA = 5,
    GPU_BLEND_INVSRCALPHA = 6,
};

enum GpuCull : std::uint32_t { GPU_CULL_NONE = 1, GPU_CULL_CW = 2, GPU_CULL_CCW = 3 };

enum GpuTransform : std::uint32_t { GPU_TS_VIEW = 2, GPU_TS_PROJECTION = 3, GPU_TS_WORLD = 256 };

struct GpuCaps {
    std::uint32_t devCaps = 0;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
};

struct GpuDisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;
    GpuFormat format = GPU_FMT_UNKNOWN;
};

struct GpuPresentParameters {
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    GpuFormat backBufferFormat = GPU_FMT_UNKNOWN;
    std::uint32_t backBufferCount = 0;
    std::uint32_t multiSampleType = 0;
    std::uint32_t swapEffect = 0;
    WindowHandle deviceWindow = kNoWindow;
    std::uint32_t windowed = 0;
    std::uint32_t enableAutoDepthStencil = 0;
    GpuFormat autoDepthStencilFormat = GPU_FMT_UNKNOWN;
    std::uint32_t flags = 0;
    std::uint32_t fullScreenRefreshRate = 0;
    std::uint32_t presentationInterval = 0;
};

// World-space vertex: position, diffuse ARGB, texture coordinates.
struct GpuVertex {
    float x, y, z;
    std::uint32_t diffuse;
    float u, v;
};

struct GpuRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct GpuViewport {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// One texture level with its CPU copy: 32-bit pixels, bytes blue, green, red, alpha,
// pitch = width x 4, row 0 at the top.
class GpuTexture {
public:
    virtual ~GpuTexture() = default;
    // Any thread.
    virtual std::uint32_t Width() const = 0;
    virtual std::uint32_t Height() const = 0;
    virtual GpuFormat Format() const = 0;
    virtual GpuPool Pool() const = 0;
    virtual bool IsRenderTarget() const = 0;
    // Any thread for ordinary textures (the copy is guarded; a movie thread may write
    // it); main thread for render targets, whose copy is refreshed from the GPU first.
    // A read-only lock does not mark the copy for upload. False while locked.
    virtual bool Lock(std::uint8_t** bits, std::uint32_t* pitch, bool readOnly = false) = 0;
    // Same thread as the Lock. False when not locked.
    virtual bool Unlock() = 0;
};

// The device of one window. Main thread only.
class GpuDevice {
public:
    virtual ~GpuDevice() = default;

    // GPU_OK, or GPUERR_DEVICELOST / GPUERR_DEVICENOTRESET after a failed present.
    virtual GpuResult TestCooperativeLevel() = 0;
    // A new back buffer of the given size; the device is usable again on success.
    virtual GpuResult Reset(const GpuPresentParameters& params) = 0;
    virtual GpuResult BeginScene() = 0;
    virtual GpuResult EndScene() = 0;
    // Scales the back buffer into the window and shows it.
    virtual GpuResult Present() = 0;
    // Clears the viewport of the current target to an ARGB colour.
    virtual GpuResult Clear(std::uint32_t argb) = 0;

    // Alpha blending uses the same factors for colour and alpha.
    virtual void SetBlend(bool enable, GpuBlend source, GpuBlend destination) = 0;
    virtual void SetCullMode(GpuCull mode) = 0;
    virtual void SetTransform(GpuTransform which, const Matrix& matrix) = 0;
    virtual Matrix GetTransform(GpuTransform which) const = 0;
    // Stage 0 texture; null draws the diffuse colour alone. Texture x diffuse, linear
    // filtering, clamped addressing.
    virtual void SetTexture(GpuTexture* texture) = 0;
    // A triangle strip through world x view x projection; depth test off.
    virtual GpuResult DrawTriangleStrip(const GpuVertex* vertices, std::uint32_t count) = 0;
    // The sprite road: the source rectangle of a texture as a quad of its size in
    // pixels, through the transform, onto the current target in pixels (y down),
    // modulated by the colour. No culling.
    virtual GpuResult DrawSprite(GpuTexture* texture, const GpuRect& source, const Matrix& transform,
                                 std::uint32_t argb) = 0;

    // Largest texture side the device creates; larger requests fail.
    virtual std::uint32_t MaxTextureSize() const = 0;
    virtual GpuResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t usage,
                                    GpuFormat format, GpuPool pool, std::unique_ptr<GpuTexture>* out) = 0;
    // Null selects the back buffer. Sets the viewport to the whole target.
    virtual GpuResult SetRenderTarget(GpuTexture* target) = 0;
    virtual GpuTexture* RenderTarget() const = 0;
    virtual void SetViewport(const GpuViewport& viewport) = 0;
    virtual GpuViewport Viewport() const = 0;
    // Copies a back-buffer rectangle into a render target (point filtering).
    virtual GpuResult StretchBackBuffer(const GpuRect& source, GpuTexture* target,
                                        const GpuRect& destination) = 0;

    virtual std::uint32_t BackBufferWidth() const = 0;
    virtual std::uint32_t BackBufferHeight() const = 0;
    virtual GpuFormat BackBufferFormat() const = 0;
    // The whole back buffer, rows top-down, pitch bytes apart: 32-bit pixels (alpha 255)
    // or 16-bit R5G6B5 ones when the back buffer has that format.
    virtual GpuResult ReadBackBuffer(std::vector<std::uint8_t>* pixels, std::uint32_t* pitch) = 0;
};

// The sprite interface of the utility library: one draw with a transform. Main thread.
class GpuSprite {
public:
    explicit GpuSprite(GpuDevice* device) : m_device(device) {}
    GpuResult Draw(GpuTexture* texture, const GpuRect& source, const Matrix& transform, std::uint32_t argb) {
        return m_device->DrawSprite(texture, source, transform, argb);
    }
    GpuDevice* Device() const { return m_device; }

private:
    GpuDevice* m_device;
};

// The object that enumerates adapters and creates devices. Main thread only.
class GpuObject {
public:
    virtual ~GpuObject() = default;
    virtual GpuResult GetDeviceCaps(GpuDeviceType type, GpuCaps* out) = 0;
    virtual GpuResult GetAdapterDisplayMode(GpuDisplayMode* out) = 0;
    // Every type and flag set makes the same GL context; window kNoWindow (or one that
    // has no SDL window, as under the headless window system) gets a hidden window of
    // the service's own.
    virtual GpuResult CreateDevice(GpuDeviceType type, WindowHandle focusWindow, std::uint32_t flags,
                                   GpuPresentParameters* params, std::unique_ptr<GpuDevice>* out) = 0;
};

// Null when the object cannot be made. Main thread.
std::unique_ptr<GpuObject> CreateGpuObject();

// Failure switches for tests; all off by default. Main thread.
struct GpuFaults {
    bool objectCreation = false;                  // CreateGpuObject returns null
    GpuResult capsError = GPU_OK;                 // every caps query fails with this
    std::uint32_t maxTextureSize = 0;             // nonzero: the driver's largest texture side
    bool displayMode = false;                     // the display mode cannot be read
    GpuFormat displayFormat = GPU_FMT_X8R8G8B8;   // R5G6B5: a 16-bit desktop
    int deviceCreations = 0;                      // this many next device creations fail
    int presents = 0;                             // this many next presents fail (device lost)
    GpuResult lostState = GPUERR_DEVICENOTRESET;  // what a lost device reports
    GpuResult resetError = GPU_OK;                // Reset fails with this
    bool backBufferRead = false;                  // the back buffer cannot be read
    bool textureCreation = false;                 // texture creation fails
    int devicesCreated = 0;                       // counts the devices made, for tests to read
    bool storeWhole = false;                      // textures stored whole, padding and all
    // Rectangles for the window go to a picture of it in memory, which ReadShownWindow
    // shows over what GL drew there (the window needs no X server); a device without a
    // window of the engine's gets one of its back buffer's size.
    bool windowInMemory = false;
    bool keepNoRectangles = false;  // no frame's rectangle is kept to show it again
    int framesRun = 0;              // counts the presents that ran a frame's draws
    int framesFromKept = 0;         // counts the presents shown from kept rectangles
};
GpuFaults& GpuFaultInjection();

// Bytes the device holds for the pixels of textures and render targets. Any thread.
std::uint64_t GpuTextureBytes();

// Tests: what the device's window shows, laid out as ReadBackBuffer lays out 32-bit
// pixels; false when it cannot be read. Main thread.
bool ReadShownWindow(GpuDevice* device, std::vector<std::uint8_t>* pixels, std::uint32_t* pitch);

}  // namespace plat
