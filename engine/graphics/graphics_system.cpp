/*
 * Owns the window's device and what is drawn with it: numbered slots for pictures, text, movies
 * and render targets, all drawn through one shared mesh. The draw and create calls check both
 * index and device and return 0 when either fails. After a device loss CheckDeviceLost drives the
 * recovery: BackupSlots copies the slots to memory, ReleaseAll empties them, the device is reset,
 * and Rebuild makes a new device and refills targets and slots. The backup waits until
 * RestoreSlots has used it, so a step that fails can be tried again on a later call.
 */
#include "engine/graphics/graphics_system.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/debug.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

bool InRange(int n, int count) { return n >= 0 && n < count; }

}  // namespace

GraphicsSystem::GraphicsSystem() = default;

GraphicsSystem::~GraphicsSystem() {
    // Targets first, so none is left selected on the device while it goes.
    for (int i = 0; i < RENDER_TARGET_COUNT; ++i) ReleaseRenderTarget(i);
}

int GraphicsSystem::InitDevice(plat::WindowHandle window, std::uintptr_t instance, std::uint32_t width,
                               std::uint32_t height, std::uint32_t screenMode) {
    // Recorded before the attempt, so that after a failed one Rebuild still knows which size to
    // ask for.
    m_backBufferWidth = width;
    m_backBufferHeight = height;
    if (!m_device.Create(window, instance, width, height, screenMode)) return 0;
    // Create has replaced both objects, so the mesh must be given the new pointers. Release resets
    // the mesh before the device goes.
    m_mesh.SetDevice(m_device.Device(), m_device.Sprite());
    CloseMovies();
    return 1;
}

// A return of 1 speaks for the device only; the results of making and clearing the two targets are
// not looked at. The clears matter because a new render target has undefined content.
int GraphicsSystem::Init(plat::WindowHandle window, std::uintptr_t instance, std::uint32_t width,
                         std::uint32_t height, std::uint32_t screenMode) {
    if (!InitDevice(window, instance, width, height, screenMode)) return 0;
    CreateRenderTarget(0, width, height, plat::GPU_FMT_A8R8G8B8);
    CreateRenderTarget(1, width, height, plat::GPU_FMT_A8R8G8B8);
    ClearRenderTarget(0);
    ClearRenderTarget(1);
    return 1;
}

// The index is not checked here, so callers must keep it in range. An empty target is allowed:
// only the last line then does anything.
void GraphicsSystem::ReleaseRenderTarget(int target) {
    RenderTexture& rt = m_renderTargets[target];
    plat::GpuTexture* t = rt.Gpu();
    if (t) {
        // Nothing may keep pointing at a texture that goes: not the device, not what
        // another target saved in its Begin.
        plat::GpuDevice* device = m_device.Device();
        if (device && device->RenderTarget() == t) {
            // End gets the first chance to put another target back. If this texture is still
            // selected afterwards, the device is left with no render texture selected.
            rt.End(device);
            if (device->RenderTarget() == t) device->SetRenderTarget(nullptr);
        }
        // For example, target 1 begun while target 0 was selected has saved the texture of 0. When
        // 0 is released first, that saved pointer becomes null, so ending 1 cannot select a
        // texture that is gone.
        for (auto& other : m_renderTargets)
            if (other.m_saved && other.m_savedTarget == t) other.m_savedTarget = nullptr;
    }
    rt.Release();
}

void GraphicsSystem::ReleaseSlots() {
    for (auto& s : m_imageSlots) s.Release();
    for (auto& s : m_textSlots) s.Release();
    for (int i = 0; i < RENDER_TARGET_COUNT; ++i) ReleaseRenderTarget(i);
}

// Only the exact value 1 empties the image and text slots; movies and render targets go in every
// case. All of this comes before m_device.Release, because unselecting a target still needs the
// device.
int GraphicsSystem::Release(int releaseSlots) {
    CloseMovies();
    if (releaseSlots == 1) ReleaseSlots();
    // Render targets die with their device in any case; their sizes stay recorded.
    for (int i = 0; i < RENDER_TARGET_COUNT; ++i) ReleaseRenderTarget(i);
    m_mesh.Reset();
    m_device.Release();
    return 1;
}

// Unlike Release it keeps the device, since CheckDeviceLost resets that device right afterwards
// and needs its resources gone by then.
int GraphicsSystem::ReleaseAll() {
    CloseMovies();
    ReleaseSlots();
    m_mesh.Reset();
    return 1;
}

// This and the three draw calls below differ only in where the texture comes from. It is looked up
// at each call, so a slot that was recreated or restored draws with its new texture.
int GraphicsSystem::DrawImageSlot(int slot, float x, float y, float z, int textureWidth, int textureHeight,
                                  float srcLeft, float srcTop, float srcWidth, float srcHeight, float alpha,
                                  float scaleX, float scaleY, float rotX, float rotY, float rotZ,
                                  float centerX, float centerY) {
    if (!InRange(slot, IMAGE_SLOT_COUNT) || !m_device.Device()) return 0;
    return m_mesh.Draw(m_imageSlots[slot].Gpu(), x, y, z, textureWidth, textureHeight, srcLeft, srcTop,
                       srcWidth, srcHeight, alpha, scaleX, scaleY, rotX, rotY, rotZ, centerX, centerY);
}

int GraphicsSystem::DrawTextSlot(int slot, float x, float y, float z, int textureWidth, int textureHeight,
                                 float srcLeft, float srcTop, float srcWidth, float srcHeight, float alpha,
                                 float scaleX, float scaleY, float rotX, float rotY, float rotZ,
                                 float centerX, float centerY) {
    if (!InRange(slot, TEXT_SLOT_COUNT) || !m_device.Device()) return 0;
    return m_mesh.Draw(m_textSlots[slot].Gpu(), x, y, z, textureWidth, textureHeight, srcLeft, srcTop,
                       srcWidth, srcHeight, alpha, scaleX, scaleY, rotX, rotY, rotZ, centerX, centerY);
}

int GraphicsSystem::DrawRenderTarget(int target, float x, float y, float z, int textureWidth,
                                     int textureHeight, float srcLeft, float srcTop, float srcWidth,
                                     float srcHeight, float alpha, float scaleX, float scaleY, float rotX,
                                     float rotY, float rotZ, float centerX, float centerY) {
    if (!InRange(target, RENDER_TARGET_COUNT) || !m_device.Device()) return 0;
    return m_mesh.Draw(m_renderTargets[target].Gpu(), x, y, z, textureWidth, textureHeight, srcLeft, srcTop,
                       srcWidth, srcHeight, alpha, scaleX, scaleY, rotX, rotY, rotZ, centerX, centerY);
}

int GraphicsSystem::DrawMovieSlot(int slot, float x, float y, float z, int textureWidth, int textureHeight,
                                  float srcLeft, float srcTop, float srcWidth, float srcHeight, float alpha,
                                  float scaleX, float scaleY, float rotX, float rotY, float rotZ,
                                  float centerX, float centerY) {
    if (!InRange(slot, MOVIE_SLOT_COUNT) || !m_device.Device()) return 0;
    plat::GpuTexture* frame = m_movieSlots[slot].GetTexture();
    // An open slot may have no frame to show; nothing is drawn then and the caller gets 0.
    if (!frame) return 0;
    return m_mesh.Draw(frame, x, y, z, textureWidth, textureHeight, srcLeft, srcTop, srcWidth, srcHeight,
                       alpha, scaleX, scaleY, rotX, rotY, rotZ, centerX, centerY);
}

int GraphicsSystem::CreateImageSlot(int slot, std::uint32_t width, std::uint32_t height,
                                    plat::GpuFormat format, plat::GpuPool pool) {
    if (!InRange(slot, IMAGE_SLOT_COUNT) || !m_device.Device()) return 0;
    return m_imageSlots[slot].Create(m_device.Device(), width, height, format, pool);
}

int GraphicsSystem::LoadImageSlot(int slot, const char* path, std::uint32_t offset, plat::GpuPool pool) {
    if (!InRange(slot, IMAGE_SLOT_COUNT) || !m_device.Device()) return 0;
    // Only a failed load is reported with its path. A bad index or a missing device returns 0
    // silently.
    if (m_imageSlots[slot].Load(m_device.Device(), path, offset, pool)) return 1;
    plat::ReportFailure(path, "the picture cannot be loaded or decoded");
    return 0;
}

// Copies whole textures of 4 bytes per pixel. The destination is recreated only when it is empty
// or its texture size differs; otherwise it keeps its texture and format, which must then also
// have 4-byte pixels. A source equal to the destination is refused, as one texture would be locked
// twice.
int GraphicsSystem::CopyImageSlot(int source, int destination) {
    if (!InRange(source, IMAGE_SLOT_COUNT) || !InRange(destination, IMAGE_SLOT_COUNT) ||
        source == destination || !m_device.Device())
        return 0;
    Texture& src = m_imageSlots[source];
    Texture& dst = m_imageSlots[destination];
    if (!src.Gpu()) return 0;
    if (!dst.Gpu() || dst.m_textureWidth != src.m_textureWidth ||
        dst.m_textureHeight != src.m_textureHeight) {
        if (!CreateImageSlot(destination, src.m_textureWidth, src.m_textureHeight, plat::GPU_FMT_A8R8G8B8,
                             plat::GPU_POOL_MANAGED))
            return 0;
    }
    LockedRect from, to;
    if (!src.Lock(&from)) return 0;
    if (!dst.Lock(&to)) {
        // The source is already locked at this point and must not stay so when the destination
        // fails.
        src.Unlock();
        return 0;
    }
    // Only the visible bytes of a row are compared and copied: a width of 256 gives 1024. The two
    // pitches may be larger and may differ, so each row address is worked out from its own pitch.
    const std::size_t row = static_cast<std::size_t>(src.m_textureWidth) * 4;
    // Rows that already match (blank padding, mostly) are left unwritten, so they cost
    // the copy no memory.
    for (std::uint32_t y = 0; y < src.m_textureHeight; ++y) {
        std::uint8_t* d = to.bits + static_cast<std::size_t>(y) * to.pitch;
        const std::uint8_t* f = from.bits + static_cast<std::size_t>(y) * from.pitch;
        if (std::memcmp(d, f, row) != 0) std::memcpy(d, f, row);
    }
    dst.Unlock();
    src.Unlock();
    return 1;
}

int GraphicsSystem::CreateTextSlot(int slot, std::uint32_t width, std::uint32_t height,
                                   plat::GpuFormat format, plat::GpuPool pool) {
    if (!InRange(slot, TEXT_SLOT_COUNT) || !m_device.Device()) return 0;
    return m_textSlots[slot].Create(m_device.Device(), width, height, format, pool);
}

int GraphicsSystem::CreateRenderTarget(int target, std::uint32_t width, std::uint32_t height,
                                       plat::GpuFormat format) {
    if (!InRange(target, RENDER_TARGET_COUNT) || !m_device.Device()) return 0;
    // The old texture has to be unselected and forgotten by the other targets before Create
    // replaces it.
    ReleaseRenderTarget(target);
    return m_renderTargets[target].Create(m_device.Device(), width, height, format);
}

// Clears by an empty begin and end pair. The 1 says only that the index was in range, not that the
// target exists.
int GraphicsSystem::ClearRenderTarget(int target) {
    if (!InRange(target, RENDER_TARGET_COUNT)) return 0;
    BeginRenderTarget(target, 1);
    EndRenderTarget(target);
    return 1;
}

int GraphicsSystem::BeginRenderTarget(int target, int clear) {
    if (!InRange(target, RENDER_TARGET_COUNT)) return 0;
    return m_renderTargets[target].Begin(m_device.Device(), clear);
}

int GraphicsSystem::EndRenderTarget(int target) {
    if (!InRange(target, RENDER_TARGET_COUNT)) return 0;
    return m_renderTargets[target].End(m_device.Device());
}

int GraphicsSystem::OpenMovie(int slot, const char* path, std::uint32_t offset, std::uint32_t size) {
    if (!InRange(slot, MOVIE_SLOT_COUNT) || !m_device.Device()) return 0;
    return m_movieSlots[slot].Open(m_device.Device(), m_movieAudio, path, offset, size);
}

int GraphicsSystem::PlayMovie(int slot, std::uint32_t loop, std::uint32_t skippable) {
    if (!InRange(slot, MOVIE_SLOT_COUNT)) return 0;
    return m_movieSlots[slot].Play(loop, skippable);
}

int GraphicsSystem::StopMovie(int slot) {
    if (!InRange(slot, MOVIE_SLOT_COUNT)) return 0;
    return m_movieSlots[slot].Stop();
}

int GraphicsSystem::PollMovies(std::uint32_t skipRequest) {
    for (auto& movie : m_movieSlots) movie.Poll(skipRequest);
    return 1;
}

int GraphicsSystem::CloseMovies() {
    for (auto& movie : m_movieSlots) movie.Close();
    return 1;
}

// Refuses to run while a backup waits. After a failed reset CheckDeviceLost calls it again with
// slots that ReleaseAll has emptied, and a second run would replace the saved contents with
// nothing. It must run before ReleaseAll, which also closes the movies whose playing state is read
// here.
int GraphicsSystem::BackupSlots() {
    // 1.
    if (m_imageBackup || m_textBackup || m_movieBackup) return 0;
    // 2.
    m_imageBackup = std::make_unique<SlotBackup[]>(IMAGE_SLOT_COUNT);
    m_textBackup = std::make_unique<SlotBackup[]>(TEXT_SLOT_COUNT);
    m_movieBackup = std::make_unique<SlotBackup[]>(MOVIE_SLOT_COUNT);
    // 3.
    for (int i = 0; i < IMAGE_SLOT_COUNT; ++i) {
        Texture& t = m_imageSlots[i];
        SlotBackup& b = m_imageBackup[i];
        // A slot without a texture, or one whose pixels cannot be copied, is skipped. Its entry
        // stays not valid and RestoreSlots passes over it.
        if (!t.Gpu() || !t.CopyPixels(&b.pixels)) continue;
        b.valid = 1;
        // The image size is saved, not the texture size that CopyImageSlot works with. It is kept
        // in 16 bits, so each side must be at most 65535; 65536 would become 0.
        b.width = static_cast<std::uint16_t>(t.m_imageWidth);
        b.height = static_cast<std::uint16_t>(t.m_imageHeight);
        b.format = t.Gpu()->Format();
    }
    // 4.
    for (int i = 0; i < TEXT_SLOT_COUNT; ++i) {
        TextTexture& t = m_textSlots[i];
        SlotBackup& b = m_textBackup[i];
        if (!t.Gpu() || !t.CopyPixels(&b.pixels)) continue;
        b.valid = 1;
        b.width = static_cast<std::uint16_t>(t.m_imageWidth);
        b.height = static_cast<std::uint16_t>(t.m_imageHeight);
        // Size and face are saved along with the pixels, so that the restored slot can also render
        // new text in its font.
        b.fontSize = t.m_size;
        // Cuts a face name that is too long for the field and always ends it with a zero.
        std::snprintf(b.name, sizeof b.name, "%s", t.m_face);
        b.format = t.Gpu()->Format();
    }
    // 5.
    for (int i = 0; i < MOVIE_SLOT_COUNT; ++i) {
        const MovieSlot& m = m_movieSlots[i];
        SlotBackup& b = m_movieBackup[i];
        // Only a movie that is playing is saved; one that is merely open is not opened again after
        // the recovery.
        b.valid = m.m_graph.m_playing;
        if (!b.valid) continue;
        b.loop = m.m_graph.m_loop;
        b.skippable = m.m_graph.m_skippable;
        b.offset = m.m_offset;
        b.size = m.m_size;
        // Copies the full size of the name field, not just the string, so m_path must be at least
        // that large.
        std::memcpy(b.name, m.m_path, sizeof b.name);
    }
    return 1;
}

// Needs a working device. Without a backup it does nothing and still returns 1, and a slot that
// cannot be recreated is skipped without stopping the others.
int GraphicsSystem::RestoreSlots(plat::WindowHandle window) {
    if (m_imageBackup) {
        for (int i = 0; i < IMAGE_SLOT_COUNT; ++i) {
            SlotBackup& b = m_imageBackup[i];
            if (!b.valid) continue;
            if (CreateImageSlot(i, b.width, b.height, b.format, plat::GPU_POOL_MANAGED))
                m_imageSlots[i].BlitWhole(0, 0, b.width, b.height, b.pixels.get(), 4);
            // Each copy is freed as soon as its slot is done, whether or not that worked, so saved
            // pixels and new textures do not all stay in memory together.
            b.pixels.reset();
        }
    }
    if (m_textBackup) {
        for (int i = 0; i < TEXT_SLOT_COUNT; ++i) {
            SlotBackup& b = m_textBackup[i];
            if (!b.valid) continue;
            // Sets the font with the saved face and size before the texture is made and the old
            // pixels are put back.
            m_textSlots[i].Setup(window, b.name, static_cast<int>(b.fontSize), 0, 0);
            if (CreateTextSlot(i, b.width, b.height, b.format, plat::GPU_POOL_MANAGED))
                m_textSlots[i].BlitWhole(0, 0, b.width, b.height, b.pixels.get(), 4);
            b.pixels.reset();
        }
    }
    // Movies start again from their beginning.
    if (m_movieBackup) {
        for (int i = 0; i < MOVIE_SLOT_COUNT; ++i) {
            const SlotBackup& b = m_movieBackup[i];
            if (b.valid && OpenMovie(i, b.name, b.offset, b.size)) PlayMovie(i, b.loop, b.skippable);
        }
    }
    // Dropping the arrays ends the recovery and lets BackupSlots run again at the next loss.
    m_imageBackup.reset();
    m_textBackup.reset();
    m_movieBackup.reset();
    return 1;
}

// Expects the old device to be gone or replaceable. When Init fails, the slot backup and the
// recorded target sizes are untouched, so a later call can start over with the same data.
int GraphicsSystem::Rebuild(plat::WindowHandle window, std::uintptr_t instance, std::uint32_t width,
                            std::uint32_t height, std::uint32_t screenMode) {
    // Every render target that existed is made again at the size and format it had
    // (Init alone would make only 0 and 1, at the back-buffer size).
    struct Size {
        std::uint32_t width, height;
        plat::GpuFormat format;
    } sizes[RENDER_TARGET_COUNT];
    // Must be read before Init, which makes targets 0 and 1 again at the back-buffer size and so
    // overwrites what they had recorded.
    for (int i = 0; i < RENDER_TARGET_COUNT; ++i)
        sizes[i] = {m_renderTargets[i].m_width, m_renderTargets[i].m_height, m_renderTargets[i].m_format};
    // The size of the last InitDevice wins over the arguments: after a start at 1024 x 768, a call
    // with 1280 x 720 still rebuilds 1024 x 768.
    if (m_backBufferWidth && m_backBufferHeight) {
        width = m_backBufferWidth;
        height = m_backBufferHeight;
    }
    if (!Init(window, instance, width, height, screenMode)) {
        m_retried = 1;
        m_lastRetryMs = plat::TimeGetTime();
        return 0;
    }
    m_retried = 0;
    for (int i = 0; i < RENDER_TARGET_COUNT; ++i) {
        // A recorded size of 0 means that the target was never made, so it stays empty.
        if (!sizes[i].width || !sizes[i].height) continue;
        CreateRenderTarget(i, sizes[i].width, sizes[i].height, sizes[i].format);
        ClearRenderTarget(i);
    }
    RestoreSlots(window);
    return 1;
}

// Returns 1 only when a rebuild has just finished. A healthy device gives 0, as do waiting and
// failure, so 0 must not be read as an error. It has to be called repeatedly, since each call
// takes the recovery only as far as the device state allows.
int GraphicsSystem::CheckDeviceLost(plat::WindowHandle window, std::uintptr_t instance, std::uint32_t width,
                                    std::uint32_t height, std::uint32_t screenMode) {
    plat::GpuDevice* device = m_device.Device();
    if (!device) {
        // A reset went through but no new device could be made: try again while the
        // backup waits, rather than stay without a device for good.
        // Each failed attempt shows the creation failure box, so attempts are at least
        // a second apart, as the wait for a lost device is.
        if (!RecoveryPending()) return 0;
        // The first attempt is never held back, as m_retried is set only by a failure. After one
        // at 5000 ms, a call at 5999 returns at once and one at 6000 tries again.
        if (m_retried && plat::TimeGetTime() - m_lastRetryMs < 1000) return 0;
        return Rebuild(window, instance, width, height, screenMode);
    }
    // 1.
    plat::GpuResult state = device->TestCooperativeLevel();
    // 2.
    if (state == plat::GPUERR_DEVICELOST) {
        // Blocks the calling thread for a second per call while the device cannot be reset yet.
        plat::Sleep(1000);
        return 0;
    }
    if (state != plat::GPUERR_DEVICENOTRESET) return 0;
    // 3.
    BackupSlots();
    // The slots must be empty before the reset, and from here on their contents exist only in the
    // backup.
    ReleaseAll();
    // When this fails the old device stays and the backup waits. The next call comes through here
    // again, with BackupSlots refusing and ReleaseAll finding the slots already empty.
    if (!m_device.Reset()) return 0;
    return Rebuild(window, instance, width, height, screenMode);
}
