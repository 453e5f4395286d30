#pragma once
// The Engine's single owner of everything on the graphics device: the device, the draw
// routine and fixed tables of numbered slots (4096 image slots, 100 text slots, 10
// render targets). Because the slots are the complete list of device resources, their
// contents can be backed up, the device thrown away and re-created, and everything put
// back. Main thread only. Results: 1 success, 0 failure (also for a slot number out of
// range or without a device).
#include <cstdint>
#include <memory>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/text_texture.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_mesh.h"
#include "engine/movie/movie_slot.h"
#include "platform/gpu.h"
#include "platform/types.h"

constexpr int IMAGE_SLOT_COUNT = 4096;
constexpr int TEXT_SLOT_COUNT = 100;
constexpr int RENDER_TARGET_COUNT = 10;
constexpr int MOVIE_SLOT_COUNT = 10;

// What a slot needs to survive a device change.
struct SlotBackup {
    std::unique_ptr<std::uint8_t[]> pixels;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // Text records: the face name; movie records: the movie's path.
    char name[64] = {};
    std::uint32_t fontSize = 0;
    std::uint32_t valid = 0;
    // The texture's format, so an opaque (X8) picture stays opaque.
    plat::GpuFormat format = plat::GPU_FMT_A8R8G8B8;
    // Movie records: the flags it was played with, and where in its file it lies.
    std::uint32_t loop = 0;
    std::uint32_t skippable = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

class GraphicsSystem {
public:
    GraphicsSystem();
    virtual ~GraphicsSystem();
    GraphicsSystem(const GraphicsSystem&) = delete;
    GraphicsSystem& operator=(const GraphicsSystem&) = delete;

    int InitDevice(plat::WindowHandle window, std::uintptr_t instance, std::uint32_t width,
                   std::uint32_t height, std::uint32_t screenMode);
    int Init(plat::WindowHandle window, std::uintptr_t instance, std::uint32_t width, std::uint32_t height,
             std::uint32_t screenMode);
    int Release(int releaseSlots);
    int ReleaseAll();

    // The arguments of TextureMesh::Draw from x on.
    int DrawImageSlot(int slot, float x, float y, float z, int textureWidth, int textureHeight, float srcLeft,
                      float srcTop, float srcWidth, float srcHeight, float alpha, float scaleX, float scaleY,
                      float rotX, float rotY, float rotZ, float centerX, float centerY);
    int DrawTextSlot(int slot, float x, float y, float z, int textureWidth, int textureHeight, float srcLeft,
                     float srcTop, float srcWidth, float srcHeight, float alpha, float scaleX, float scaleY,
                     float rotX, float rotY, float rotZ, float centerX, float centerY);
    int DrawRenderTarget(int target, float x, float y, float z, int textureWidth, int textureHeight,
                         float srcLeft, float srcTop, float srcWidth, float srcHeight, float alpha,
                         float scaleX, float scaleY, float rotX, float rotY, float rotZ, float centerX,
                         float centerY);
    // The movie slot's current frame; 0 until a frame has arrived.
    int DrawMovieSlot(int slot, float x, float y, float z, int textureWidth, int textureHeight, float srcLeft,
                      float srcTop, float srcWidth, float srcHeight, float alpha, float scaleX, float scaleY,
                      float rotX, float rotY, float rotZ, float centerX, float centerY);

    int CreateImageSlot(int slot, std::uint32_t width, std::uint32_t height, plat::GpuFormat format,
                        plat::GpuPool pool);
    int LoadImageSlot(int slot, const char* path, std::uint32_t offset, plat::GpuPool pool);
    int CopyImageSlot(int source, int destination);
    int CreateTextSlot(int slot, std::uint32_t width, std::uint32_t height, plat::GpuFormat format,
                       plat::GpuPool pool);
    int CreateRenderTarget(int target, std::uint32_t width, std::uint32_t height, plat::GpuFormat format);
    int ClearRenderTarget(int target);
    int BeginRenderTarget(int target, int clear);
    int EndRenderTarget(int target);

    // Offset and size place the movie inside an archive (0 and 0: the whole file).
    int OpenMovie(int slot, const char* path, std::uint32_t offset = 0, std::uint32_t size = 0);
    int PlayMovie(int slot, std::uint32_t loop, std::uint32_t skippable);
    int StopMovie(int slot);
    // Frame upload, skip, end of stream and loop of all ten slots, in order. 1.
    int PollMovies(std::uint32_t skipRequest);
    int CloseMovies();
    // The output of the movies' sound; null plays them silent.
    void SetMovieAudio(plat::AudioDevice* audio) { m_movieAudio = audio; }

    // 0 when a backup already exists: the first copy survives until it is restored.
    int BackupSlots();
    int RestoreSlots(plat::WindowHandle window);
    // 1 when the device was re-created.
    int CheckDeviceLost(plat::WindowHandle window, std::uintptr_t instance, std::uint32_t width,
                        std::uint32_t height, std::uint32_t screenMode);
    // A backup waits for a device that could not be made yet.
    int RecoveryPending() const { return !m_device.Device() && m_imageBackup ? 1 : 0; }

    GraphicsDevice m_device;
    TextureMesh m_mesh;
    Texture m_imageSlots[IMAGE_SLOT_COUNT];
    TextTexture m_textSlots[TEXT_SLOT_COUNT];
    RenderTexture m_renderTargets[RENDER_TARGET_COUNT];
    MovieSlot m_movieSlots[MOVIE_SLOT_COUNT];
    std::unique_ptr<SlotBackup[]> m_imageBackup;
    std::unique_ptr<SlotBackup[]> m_textBackup;
    std::unique_ptr<SlotBackup[]> m_movieBackup;
    plat::AudioDevice* m_movieAudio = nullptr;
    // The back-buffer size the last InitDevice asked for: a recovery rebuilds at it.
    std::uint32_t m_backBufferWidth = 0;
    std::uint32_t m_backBufferHeight = 0;
    // When the last attempt to make the device of a recovery failed.
    std::uint32_t m_retried = 0;
    std::uint32_t m_lastRetryMs = 0;

private:
    int Rebuild(plat::WindowHandle window, std::uintptr_t instance, std::uint32_t width, std::uint32_t height,
                std::uint32_t screenMode);
    void ReleaseRenderTarget(int target);
    void ReleaseSlots();
};
