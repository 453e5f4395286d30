/*
 * Creates the Direct3D device of the game window, trying other device types and vertex-processing
 * modes until one works, and sets the blending, cull mode and camera that drawing relies on. A
 * frame runs BeginScene, the draw calls, then EndScene, which can also present. A Present that
 * fails sets m_lost, and scenes are refused from then on until Release clears the flag. A
 * successful Reset leaves no device at all, so the caller has to run Create again.
 * CaptureBackBuffer copies part of the picture into packed 24-bit rows.
 */
#include "engine/graphics/graphics_device.h"

#include <cstdio>
#include <cstring>

#include "engine/shell/main_window.h"
#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/messages.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// The camera distance factor, as its single-precision bits give it.
float CameraFactor() {
    // The bits are copied so that the factor is exact, about 0.000905. SetupCamera multiplies it
    // by the width: 1280 gives an eye distance of about 1.1586. At 45 degrees the view is then
    // about 0.96 units high at z = 0, so with a height of 960 one pixel is about 0.001 units.
    std::uint32_t bits = 0x3A6D4700u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The cursor has to be visible before the box opens, since the player needs it to press OK.
void ShowBox(const char* text, const char* caption) {
    EnsureCursorVisible();
    plat::MessageBox(plat::kNoWindow, text, caption, MB_OK);
}

}  // namespace

GraphicsDevice::GraphicsDevice() = default;

GraphicsDevice::~GraphicsDevice() { Release(); }

// Goes from the dependent to the owner: the sprite was built on the raw device pointer, and the
// device came from m_direct3d. Calling it twice does no harm. m_generation is left out on purpose
// of the fields set back, so the next device still gets a new number.
void GraphicsDevice::Release() {
    m_sprite.reset();
    m_device.reset();
    m_direct3d.reset();
    m_presentParams = {};
    m_caps = {};
    m_displayMode = {};
    m_width = m_height = 0;
    m_lost = m_inScene = 0;
    m_clearColor = 0xFF000000;
    for (int i = 0; i < 3; ++i) m_eye[i] = m_at[i] = m_up[i] = 0.0f;
    m_view = {};
    m_projection = {};
}

// Needs m_direct3d to be set. Success takes both GPU_OK and a filled m_device, so callers may use
// the device without another null test.
int GraphicsDevice::TryCreate(plat::GpuDeviceType type, plat::WindowHandle window, std::uint32_t flags) {
    return m_direct3d->CreateDevice(type, window, flags, &m_presentParams, &m_device) == plat::GPU_OK &&
           m_device;
}

// Small texture limits or a failed display-mode query only show a warning, and creation goes on.
// The width and height are stored only once a device exists; after a failure they stay at the 0
// that Release gave them.
int GraphicsDevice::Create(plat::WindowHandle window, std::uintptr_t, std::uint32_t width,
                           std::uint32_t height, std::uint32_t) {
    using namespace plat;
    Release();
    m_direct3d = CreateGpuObject();
    if (!m_direct3d) {
        ShowBox("DirectXのオブジェクトの作成に失敗しました。", "エラー");
        return 0;
    }
    GpuResult last = GPU_OK;
    const GpuDeviceType types[3] = {GPU_DEVTYPE_HAL, GPU_DEVTYPE_REF, GPU_DEVTYPE_SW};
    bool haveCaps = false;
    // Keeps the capabilities of the first type that answers. Only when all three fail does last
    // matter; it then holds the error of the software query, which picks the text below.
    for (GpuDeviceType t : types) {
        last = m_direct3d->GetDeviceCaps(t, &m_caps);
        if (last == GPU_OK) {
            haveCaps = true;
            break;
        }
    }
    // The texts stay whole, as the player reads them.
    // clang-format off
    if (!haveCaps) {
        const char* text = nullptr;
        if (last == GPUERR_OUTOFVIDEOMEMORY)
            text = "DirectXのオブジェクトの取得に失敗しました。\nDirect3D が処理を行うのに十分なディスプレイ メモリがありません。";
        else if (last == GPUERR_INVALIDDEVICE)
            text = "DirectXのオブジェクトの取得に失敗しました。\n要求されたデバイスの種類が無効です。";
        else if (last == GPUERR_INVALIDCALL)
            text = "DirectXのオブジェクトの取得に失敗しました。\nメソッドの呼び出しが無効です。";
        // An error code without a text of its own still shows the cursor and returns 0, but opens
        // no box.
        EnsureCursorVisible();
        if (text) plat::MessageBox(kNoWindow, text, "エラー", MB_OK);
        return 0;
    }
    if (m_caps.maxTextureWidth < 2048 || m_caps.maxTextureHeight < 2048)
        ShowBox("グラフィックボードの動作スペックを満たしておりません。\n画像表示に不具合が発生することがあります。",
                "初期化エラー");
    if (m_direct3d->GetAdapterDisplayMode(&m_displayMode) != GPU_OK)
        ShowBox("ディスプレイモードの取得に失敗しました。", "初期化エラー");
    // clang-format on

    m_presentParams = {};
    m_presentParams.backBufferWidth = width;
    m_presentParams.backBufferHeight = height;
    // For a windowed Direct3D 9 device an unknown format means the current display format. The
    // copy swap effect below allows only one back buffer.
    m_presentParams.backBufferFormat = GPU_FMT_UNKNOWN;
    m_presentParams.backBufferCount = 1;
    m_presentParams.swapEffect = GPU_SWAPEFFECT_COPY;
    m_presentParams.windowed = 1;
    m_presentParams.enableAutoDepthStencil = 1;
    m_presentParams.autoDepthStencilFormat = GPU_FMT_D16;
    m_presentParams.flags = GPU_PRESENTFLAG_LOCKABLE_BACKBUFFER;

    const std::uint32_t mt = GPU_CREATE_MULTITHREADED;
    // Decides only the first attempt. With the capability bit the HAL type is tried as hardware,
    // mixed, software; without it as software, mixed, software.
    std::uint32_t first = (m_caps.devCaps & GPU_DEVCAPS_TLVERTEXSYSTEMMEMORY)
                              ? GPU_CREATE_HARDWARE_VERTEXPROCESSING
                              : GPU_CREATE_SOFTWARE_VERTEXPROCESSING;
    // The chain stops at the first device made, so its order is the order of preference: the
    // reference type, which is very slow, comes after every HAL attempt.
    bool created = TryCreate(GPU_DEVTYPE_HAL, window, first | mt) ||
                   TryCreate(GPU_DEVTYPE_HAL, window, GPU_CREATE_MIXED_VERTEXPROCESSING | mt) ||
                   TryCreate(GPU_DEVTYPE_HAL, window, GPU_CREATE_SOFTWARE_VERTEXPROCESSING | mt) ||
                   TryCreate(GPU_DEVTYPE_REF, window, GPU_CREATE_SOFTWARE_VERTEXPROCESSING | mt) ||
                   TryCreate(GPU_DEVTYPE_REF, window, GPU_CREATE_HARDWARE_VERTEXPROCESSING | mt) ||
                   TryCreate(GPU_DEVTYPE_REF, window, GPU_CREATE_MIXED_VERTEXPROCESSING | mt);
    if (!created && !CreateWithDisplayFormat(window, width, height)) {
        ShowBox("DirectXのデバイスの作成に失敗しました。", "エラー");
        return 0;
    }
    // The size must be stored before SetupCamera, which reads it for the eye distance and the
    // aspect ratio.
    m_width = width;
    m_height = height;
    m_lost = 0;
    SetupCamera();
    m_device->SetBlend(true, GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA);
    ApplyCullMode();
    // Lighting off, linear filtering, clamped addressing, texture x diffuse and no depth
    // test are how the GPU service always draws.
    m_sprite = std::make_unique<GpuSprite>(m_device.get());
    // Counted last, when render state and sprite are in place, so a changed number means a device
    // ready for use.
    ++m_generation;
    return 1;
}

// Second round of Create with other parameters: the display's own format, the discard swap effect,
// no depth buffer and no multithreaded flag. It fills only m_presentParams and m_device; size,
// camera, blending and sprite are left to Create.
int GraphicsDevice::CreateWithDisplayFormat(plat::WindowHandle window, std::uint32_t width,
                                            std::uint32_t height) {
    using namespace plat;
    if (!m_direct3d) return 0;
    m_presentParams = {};
    m_presentParams.backBufferWidth = width;
    m_presentParams.backBufferHeight = height;
    m_presentParams.backBufferFormat = m_displayMode.format;
    m_presentParams.backBufferCount = 1;
    m_presentParams.swapEffect = GPU_SWAPEFFECT_DISCARD;
    m_presentParams.windowed = 1;
    m_presentParams.flags = GPU_PRESENTFLAG_LOCKABLE_BACKBUFFER;
    return TryCreate(GPU_DEVTYPE_HAL, window, GPU_CREATE_HARDWARE_VERTEXPROCESSING) ||
           TryCreate(GPU_DEVTYPE_HAL, window, GPU_CREATE_MIXED_VERTEXPROCESSING) ||
           TryCreate(GPU_DEVTYPE_HAL, window, GPU_CREATE_SOFTWARE_VERTEXPROCESSING) ||
           TryCreate(GPU_DEVTYPE_REF, window, GPU_CREATE_SOFTWARE_VERTEXPROCESSING) ||
           TryCreate(GPU_DEVTYPE_REF, window, GPU_CREATE_HARDWARE_VERTEXPROCESSING) ||
           TryCreate(GPU_DEVTYPE_REF, window, GPU_CREATE_MIXED_VERTEXPROCESSING);
}

// On success everything goes through Release, so 1 means that no device is left and Create must
// follow. On failure the device stays for another try, but the sprite is already gone. Direct3D 9
// refuses a reset while default-pool resources are alive, so textures of that kind must be
// released before the call.
int GraphicsDevice::Reset() {
    if (!m_device) return 0;
    m_sprite.reset();
    plat::GpuResult r = m_device->Reset(m_presentParams);
    if (r == plat::GPU_OK) {
        Release();
        m_lost = 0;
        return 1;
    }
    char line[64];
    if (r == plat::GPUERR_DEVICELOST)
        std::snprintf(line, sizeof line, "リセット失敗 (D3DERR_DEVICELOST)\n");
    else if (r == plat::GPUERR_DEVICENOTRESET)
        std::snprintf(line, sizeof line, "リセット失敗 (D3DERR_DEVICENOTRESET)\n");
    else if (r == plat::GPUERR_NOTAVAILABLE)
        std::snprintf(line, sizeof line, "リセット失敗 (D3DERR_NOTAVAILABLE)\n");
    else
        std::snprintf(line, sizeof line, "リセット失敗 (%08X)\n", static_cast<unsigned>(r));
    plat::DebugWrite(line);
    return 0;
}

// A call inside an open scene neither clears nor begins again; it only sets the cull mode and
// returns 1. The clear argument therefore counts only for the call that opens the scene.
int GraphicsDevice::BeginScene(int clear) {
    if (!m_device || m_lost) return 0;
    if (!m_inScene) {
        if (clear) m_device->Clear(m_clearColor);
        if (m_device->BeginScene() != plat::GPU_OK) return 0;
        m_inScene = 1;
    }
    ApplyCullMode();
    return 1;
}

int GraphicsDevice::Clear() {
    if (!m_device) return 0;
    m_device->Clear(m_clearColor);
    return 1;
}

// Having no device counts as success here, unlike in BeginScene, while a lost device gives 0. The
// scene is closed before presenting, and a call without an open scene can still present.
int GraphicsDevice::EndScene(int present) {
    if (!m_device) return 1;
    if (m_lost) return 0;
    if (m_inScene) {
        m_device->EndScene();
        m_inScene = 0;
    }
    return present ? Present() : 1;
}

int GraphicsDevice::Present() {
    if (!m_device) return 1;
    if (m_lost) return 0;
    if (m_device->Present() != plat::GPU_OK) {
        m_lost = 1;
        return 0;
    }
    return 1;
}

// Result is source x alpha + destination x (1 - alpha): at alpha 0.25, a source of 200 over 100
// gives 125.
int GraphicsDevice::SetBlendNormal() {
    if (m_device) m_device->SetBlend(true, plat::GPU_BLEND_SRCALPHA, plat::GPU_BLEND_INVSRCALPHA);
    return 1;
}

// Result is source x alpha + destination, so drawing only brightens: at alpha 0.25, a source of
// 200 over 100 gives 150.
int GraphicsDevice::SetBlendAdditive() {
    if (m_device) m_device->SetBlend(true, plat::GPU_BLEND_SRCALPHA, plat::GPU_BLEND_ONE);
    return 1;
}

int GraphicsDevice::SetupCamera() {
    m_eye[0] = 0.0f;
    m_eye[1] = 0.0f;
    m_eye[2] = static_cast<float>(m_width) * CameraFactor();
    m_at[0] = m_at[1] = m_at[2] = 0.0f;
    m_up[0] = 0.0f;
    m_up[1] = 1.0f;
    m_up[2] = 0.0f;
    return SetViewProjection(m_eye, m_at, m_up, 45.0f);
}

// Works without a device too: the matrices are then only stored. The three vectors are not copied
// into m_eye, m_at and m_up; only SetupCamera fills those.
int GraphicsDevice::SetViewProjection(const float eye[3], const float at[3], const float up[3],
                                      float fovDegrees) {
    plat::Vector3 e{eye[0], eye[1], eye[2]}, a{at[0], at[1], at[2]}, u{up[0], up[1], up[2]};
    plat::MatrixLookAtLH(&m_view, &e, &a, &u);
    // A height of 0, as after Release, would divide by zero, so the aspect falls back to 1.
    float aspect = m_height ? static_cast<float>(m_width) / static_cast<float>(m_height) : 1.0f;
    plat::MatrixPerspectiveFovLH(&m_projection, fovDegrees * 0.017453292f, aspect, 0.1f, 1000.0f);
    if (m_device) {
        m_device->SetTransform(plat::GPU_TS_VIEW, m_view);
        m_device->SetTransform(plat::GPU_TS_PROJECTION, m_projection);
    }
    return 1;
}

int GraphicsDevice::ApplyCullMode() {
    if (m_device) m_device->SetCullMode(plat::GPU_CULL_CCW);
    return 1;
}

// The caller's buffer must hold w x h x 3 bytes. Rows are packed without padding: with w = 10, row
// 2 starts at byte 60.
int GraphicsDevice::CaptureBackBuffer(std::uint8_t* out, int x, int y, int w, int h) {
    if (!out || !m_device) return 0;
    std::vector<std::uint8_t> pixels;
    std::uint32_t pitch = 0;
    if (m_device->ReadBackBuffer(&pixels, &pitch) != plat::GPU_OK) return 0;
    auto bw = static_cast<std::int64_t>(m_device->BackBufferWidth());
    auto bh = static_cast<std::int64_t>(m_device->BackBufferHeight());
    // The sums are made in 64 bits, so a large x plus w cannot overflow and pass the test.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + static_cast<std::int64_t>(w) > bw ||
        y + static_cast<std::int64_t>(h) > bh)
        return 0;
    bool r565 = m_device->BackBufferFormat() == plat::GPU_FMT_R5G6B5;
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(y + r) * pitch;
        std::uint8_t* dst = out + static_cast<std::size_t>(r) * w * 3;
        for (int c = 0; c < w; ++c) {
            if (r565) {
                // Low byte first, with blue in the lowest 5 bits, green in the next 6 and red in
                // the top 5. Each is shifted to the top of its byte and the low bits stay 0, so
                // white, 0xFFFF, becomes 248, 252, 248.
                unsigned p = src[(x + c) * 2] | src[(x + c) * 2 + 1] << 8;
                dst[c * 3] = static_cast<std::uint8_t>((p * 8) & 0xFF);
                dst[c * 3 + 1] = static_cast<std::uint8_t>((p >> 3) & 0xFC);
                dst[c * 3 + 2] = static_cast<std::uint8_t>((p >> 8) & 0xF8);
            } else {
                const std::uint8_t* p = src + static_cast<std::size_t>(x + c) * 4;
                dst[c * 3] = p[0];
                dst[c * 3 + 1] = p[1];
                dst[c * 3 + 2] = p[2];
            }
        }
    }
    return 1;
}
