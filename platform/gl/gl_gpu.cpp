// The GPU service on OpenGL 3.3 core. Every framebuffer is drawn upside down with
// respect to GL's convention, so that memory row 0 is the top row everywhere: texture
// copies, render targets and the back buffer share one orientation, and only Present
// flips into the window.
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "platform/gl/gl_sys.h"
#include "platform/gpu.h"
#include "platform/sdl/sdl_video.h"
#include "platform/session.h"

namespace plat {
namespace {

GpuFaults g_faults;

// The largest texture side the program uses, however large the driver's are.
constexpr std::uint32_t kMaxTextureSide = 8192;

// The driver's largest texture side (GL_MAX_TEXTURE_SIZE as queried), or the one of a
// driver a test stands in for.
std::uint32_t DriverMaxTexture(GLint queried) {
    if (g_faults.maxTextureSize) return g_faults.maxTextureSize;
    return queried > 0 ? static_cast<std::uint32_t>(queried) : 0;
}

class GlDevice;

struct GlContext {
    SDL_GLContext context = nullptr;
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    bool alive = false;
    // The device whose recorded frame may still name a texture; null once it is gone.
    GlDevice* device = nullptr;
    std::thread::id thread = std::this_thread::get_id();
};

std::atomic<std::uint64_t> g_nextTextureId{1};

// What the device must do before a texture is read, written or goes (defined below the
// device): run the recorded draws that still name it.
void SettleBefore(GlContext* context, const void* texture, bool renderTarget);

GlContext* g_current = nullptr;

bool MakeCurrent(GlContext* c) {
    // A context on a lost display is never made current again.
    if (!c || !c->alive || DisplayLost()) return false;
    if (g_current == c && SDL_GL_GetCurrentContext() == c->context) return true;
    if (SDL_GL_MakeCurrent(c->window, c->context) != 0) return false;
    g_current = c;
    return true;
}

std::atomic<std::uint64_t> g_textureBytes{0};

// A zeroed block of pixels straight from the system: pages never written cost no memory,
// so a copy whose padding is never touched takes only what its picture does.
class PixelBuffer {
public:
    PixelBuffer() = default;
    explicit PixelBuffer(std::size_t bytes) {
        if (!bytes) return;
        // Small pictures share the heap's pages.
        void* p = bytes < kMapped
                      ? std::calloc(bytes, 1)
                      : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (!p || p == MAP_FAILED) throw std::bad_alloc();
        m_data = static_cast<std::uint8_t*>(p);
        m_size = bytes;
    }
    PixelBuffer(PixelBuffer&& other) noexcept { Swap(other); }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept {
        PixelBuffer gone(std::move(*this));
        Swap(other);
        return *this;
    }
    ~PixelBuffer() {
        if (m_data && m_size < kMapped)
            std::free(m_data);
        else if (m_data)
            munmap(m_data, m_size);
    }
    std::uint8_t* data() const { return m_data; }
    bool empty() const { return m_data == nullptr; }

private:
    static constexpr std::size_t kMapped = 64 * 1024;
    void Swap(PixelBuffer& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
    }
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

// Clears what is bound for drawing to the colour; an opaque target takes it whole.
void ClearBound(std::uint32_t argb, bool opaque) {
    const float alpha = opaque ? 1.0f : ((argb >> 24) & 0xFF) / 255.0f;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 alpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The smallest top-left area of a w x h picture outside which every pixel is the pad
// value, with one pad texel beyond it on each side that is not the picture's own edge:
// clamped sampling past that texel then reads the pad, as the whole picture would.
void StoredExtent(const std::uint32_t* pixels, std::uint32_t w, std::uint32_t h, std::uint32_t pad,
                  std::uint32_t* storedW, std::uint32_t* storedH) {
    std::uint32_t rows = h;
    while (rows > 0) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(rows - 1) * w;
        if (std::find_if(row, row + w, [pad](std::uint32_t p) { return p != pad; }) != row + w) break;
        --rows;
    }
    std::uint32_t cols = 0;
    for (std::uint32_t y = 0; y < rows && cols < w; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * w;
        std::uint32_t x = w;
        while (x > cols && row[x - 1] == pad) --x;
        cols = x;
    }
    *storedW = std::max<std::uint32_t>(1, std::min(w, cols + 1));
    *storedH = std::max<std::uint32_t>(1, std::min(h, rows + 1));
}

// The GL texture holds only the top-left part of the picture that is not all one pad
// value (an 800 x 600 picture in its 1024 x 1024 texture takes 801 x 601); draws scale
// their coordinates to it, and reads put the pad back around it. The size callers see
// stays the whole texture's.
class GlTexture : public GpuTexture {
public:
    GlTexture(std::shared_ptr<GlContext> context, std::uint32_t w, std::uint32_t h, GpuFormat format,
              GpuPool pool, bool renderTarget)
        : m_context(std::move(context)),
          m_width(w),
          m_height(h),
          m_format(format),
          m_pool(pool),
          m_renderTarget(renderTarget),
          // Another thread may write the copy of a movie texture at once; a managed
          // picture gets its copy at its first lock.
          m_pixels(renderTarget || pool == GPU_POOL_MANAGED ? 0 : static_cast<std::size_t>(w) * h * 4) {}

    ~GlTexture() override {
        SettleBefore(m_context.get(), this, m_renderTarget);
        g_textureBytes -= StoredBytes();
        if (!MakeCurrent(m_context.get())) return;
        if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
        if (m_name) glDeleteTextures(1, &m_name);
    }

    std::uint32_t Width() const override { return m_width; }
    std::uint32_t Height() const override { return m_height; }
    GpuFormat Format() const override { return m_format; }
    GpuPool Pool() const override { return m_pool; }
    bool IsRenderTarget() const override { return m_renderTarget; }

    bool Lock(std::uint8_t** bits, std::uint32_t* pitch, bool readOnly) override {
        if (!bits || !pitch) return false;
        // The draws recorded so far see the picture as it was when they were asked for.
        if (OnMainThread() && (m_renderTarget || !readOnly))
            SettleBefore(m_context.get(), this, m_renderTarget);
        if (m_renderTarget && m_clearPending && !m_locked && MakeCurrent(m_context.get())) Bind();
        if (m_renderTarget && m_gpuNewer && !m_locked) Download();
        // A copy given up after its upload comes back from the GPU, and stays from then on;
        // one never made is blank and needs no GPU.
        if (m_pixels.empty() && !m_locked) {
            if (m_name && !OnMainThread()) return false;
            Restore();
        }
        std::lock_guard<std::mutex> guard(m_guard);
        if (m_locked) return false;
        m_locked = true;
        m_lockReadOnly = readOnly;
        *bits = m_pixels.data();
        *pitch = m_width * 4;
        return true;
    }

    bool Unlock() override {
        std::lock_guard<std::mutex> guard(m_guard);
        if (!m_locked) return false;
        m_locked = false;
        if (!m_lockReadOnly) {
            m_dirty = true;
            ++m_version;
        }
        return true;
    }

    std::uint64_t Id() const { return m_id; }
    std::uint64_t Version() const { return m_version.load(); }
    bool OnMainThread() const { return std::this_thread::get_id() == m_context->thread; }

    // A render target not made on the GPU yet takes a clear as a note: a target that is
    // only ever cleared (a zoom target in a window that is not zoomed) costs no memory,
    // and the first use of it applies the clear before anything else.
    bool DeferClear(std::uint32_t argb, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        if (!m_renderTarget || m_name) return false;
        // A smaller clear after the first would leave part of the first undone.
        if (m_clearPending &&
            (x0 > m_clearArea[0] || y0 > m_clearArea[1] || x1 < m_clearArea[2] || y1 < m_clearArea[3]))
            return false;
        m_clearPending = true;
        m_clearArgb = argb;
        m_clearArea[0] = x0;
        m_clearArea[1] = y0;
        m_clearArea[2] = x1;
        m_clearArea[3] = y1;
        return true;
    }

    // Main thread, context current: the GL texture holds the newest pixels.
    GLuint Bind() {
        if (!m_name) {
            std::lock_guard<std::mutex> guard(m_guard);
            if (!m_pixels.empty() && !m_locked) {
                Upload();
                DropCopy();
            } else if (m_renderTarget) {
                // A pending clear is the first thing drawn.
                Grow(m_clearPending ? m_clearArea[2] + 1 : 1, m_clearPending ? m_clearArea[3] + 1 : 1);
            } else {
                MakeName();
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &m_pad);
                SetStored(1, 1);
            }
            if (m_clearPending) ApplyClear();
        } else {
            glBindTexture(GL_TEXTURE_2D, m_name);
            std::lock_guard<std::mutex> guard(m_guard);
            // A copy being written by another thread is uploaded on a later draw.
            if (m_dirty && !m_locked && !m_pixels.empty()) {
                Upload();
                DropCopy();
            }
        }
        return m_name;
    }

    // Main thread, context current: the framebuffer that draws into this texture.
    GLuint Framebuffer() {
        Bind();
        if (!m_fbo) {
            glGenFramebuffers(1, &m_fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
        }
        return m_fbo;
    }

    // Main thread, context current, before a draw into the area [x0, x1) x [y0, y1): the
    // stored part grows to hold it (and the pad texel beyond), keeping what it holds.
    void Cover(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        Bind();
        if (x1 <= x0 || y1 <= y0 || x1 <= 0 || y1 <= 0) return;
        std::lock_guard<std::mutex> guard(m_guard);
        Grow(x1 + 1, y1 + 1);
    }

    // Texture coordinates of the whole texture scaled to its stored part; after Bind.
    float ScaleU() const { return static_cast<float>(m_width) / static_cast<float>(m_storedW); }
    float ScaleV() const { return static_cast<float>(m_height) / static_cast<float>(m_storedH); }

    void MarkRendered() { m_gpuNewer = true; }

private:
    std::size_t StoredBytes() const { return static_cast<std::size_t>(m_storedW) * m_storedH * 4; }

    // Guard held, context current: the copy goes to the GPU, at the size its content needs.
    void Upload() {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(m_pixels.data());
        const std::uint32_t pad = pixels[static_cast<std::size_t>(m_width) * m_height - 1];
        std::uint32_t w = 0, h = 0;
        StoredExtent(pixels, m_width, m_height, pad, &w, &h);
        if (g_faults.storeWhole) {
            w = m_width;
            h = m_height;
        }
        if (!m_name) MakeName();
        glBindTexture(GL_TEXTURE_2D, m_name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(m_width));
        if (w != m_storedW || h != m_storedH) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                         GL_BGRA, GL_UNSIGNED_BYTE, m_pixels.data());
            SetStored(w, h);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA,
                            GL_UNSIGNED_BYTE, m_pixels.data());
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        m_pad = pad;
        m_dirty = false;
    }

    void MakeName() {
        glGenTextures(1, &m_name);
        glBindTexture(GL_TEXTURE_2D, m_name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // X8 textures sample alpha 1 whatever the fourth byte holds.
        if (m_format == GPU_FMT_X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }

    void SetStored(std::uint32_t w, std::uint32_t h) {
        g_textureBytes -= StoredBytes();
        m_storedW = w;
        m_storedH = h;
        g_textureBytes += StoredBytes();
    }

    // Guard held, context current: the stored part at least w x h (within the texture),
    // what it held kept and the rest the pad. Leaves the texture bound.
    void Grow(std::int32_t w, std::int32_t h) {
        if (g_faults.storeWhole) {
            w = static_cast<std::int32_t>(m_width);
            h = static_cast<std::int32_t>(m_height);
        }
        const std::uint32_t newW =
            std::max(m_storedW, std::min(static_cast<std::uint32_t>(std::max(w, 1)), m_width));
        const std::uint32_t newH =
            std::max(m_storedH, std::min(static_cast<std::uint32_t>(std::max(h, 1)), m_height));
        if (m_name && newW == m_storedW && newH == m_storedH) {
            glBindTexture(GL_TEXTURE_2D, m_name);
            return;
        }
        const GLuint oldName = m_name, oldFbo = m_fbo;
        const std::uint32_t oldW = m_storedW, oldH = m_storedH;
        MakeName();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(newW), static_cast<GLsizei>(newH), 0,
                     GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        SetStored(newW, newH);
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
        glDisable(GL_SCISSOR_TEST);
        ClearBound(m_pad, false);
        if (oldName) {
            GLuint from = oldFbo;
            if (!from) {
                glGenFramebuffers(1, &from);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
                glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, oldName, 0);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
            glBlitFramebuffer(0, 0, static_cast<GLint>(oldW), static_cast<GLint>(oldH), 0, 0,
                              static_cast<GLint>(oldW), static_cast<GLint>(oldH), GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            glDeleteFramebuffers(1, &from);
            glDeleteTextures(1, &oldName);
            glBindTexture(GL_TEXTURE_2D, m_name);
        }
    }

    // Guard held, texture just made. Callers bind their own framebuffer afterwards.
    void ApplyClear() {
        m_clearPending = false;
        if (!m_fbo) glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(m_clearArea[0], m_clearArea[1], m_clearArea[2] - m_clearArea[0],
                  m_clearArea[3] - m_clearArea[1]);
        ClearBound(m_clearArgb, m_format == GPU_FMT_X8R8G8B8);
        glDisable(GL_SCISSOR_TEST);
        m_gpuNewer = true;
    }

    // Pictures of the slot table (the managed pool) are drawn from the GPU's copy; the
    // CPU copy goes once uploaded, unless the picture has been read back before: that
    // one is changed again and again (text pages) and keeps it. Guard held.
    void DropCopy() {
        if (m_pool != GPU_POOL_MANAGED || m_renderTarget || m_keepCopy || m_locked) return;
        m_pixels = PixelBuffer();
    }

    // The stored part into a copy of the whole texture, the pad around it.
    void ReadStored(PixelBuffer* pixels, bool fromFramebuffer) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(m_width));
        if (fromFramebuffer)
            glReadPixels(0, 0, static_cast<GLsizei>(m_storedW), static_cast<GLsizei>(m_storedH), GL_BGRA,
                         GL_UNSIGNED_BYTE, pixels->data());
        else
            glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels->data());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        if (m_pad == 0) return;
        auto* p = reinterpret_cast<std::uint32_t*>(pixels->data());
        for (std::uint32_t y = 0; y < m_height; ++y) {
            std::uint32_t* row = p + static_cast<std::size_t>(y) * m_width;
            std::fill(row + (y < m_storedH ? m_storedW : 0), row + m_width, m_pad);
        }
    }

    // The CPU copy again, from the GPU (main thread) or blank when there is none yet.
    void Restore() {
        PixelBuffer pixels(static_cast<std::size_t>(m_width) * m_height * 4);
        const bool read = m_name && MakeCurrent(m_context.get());
        if (read) {
            glBindTexture(GL_TEXTURE_2D, m_name);
            ReadStored(&pixels, false);
        }
        std::lock_guard<std::mutex> guard(m_guard);
        m_pixels = std::move(pixels);
        m_keepCopy = read;
    }

    void Download() {
        if (!MakeCurrent(m_context.get()) || !m_fbo) return;
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        std::lock_guard<std::mutex> guard(m_guard);
        m_pixels = PixelBuffer(static_cast<std::size_t>(m_width) * m_height * 4);
        ReadStored(&m_pixels, true);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        m_gpuNewer = false;
        m_dirty = false;
    }

    std::shared_ptr<GlContext> m_context;
    std::uint32_t m_width, m_height;
    GpuFormat m_format;
    GpuPool m_pool;
    bool m_renderTarget;
    PixelBuffer m_pixels;
    std::mutex m_guard;
    bool m_locked = false;
    bool m_lockReadOnly = false;
    bool m_dirty = true;
    bool m_gpuNewer = false;
    bool m_keepCopy = false;
    bool m_clearPending = false;
    std::uint32_t m_clearArgb = 0;
    std::int32_t m_clearArea[4] = {};
    GLuint m_name = 0;
    GLuint m_fbo = 0;
    // The GL texture's size, and the value of every pixel outside it.
    std::uint32_t m_storedW = 0, m_storedH = 0;
    std::uint32_t m_pad = 0;
    const std::uint64_t m_id = g_nextTextureId++;
    std::atomic<std::uint64_t> m_version{0};
};

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uMatrix;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec4 p = uMatrix * vec4(aPos, 1.0);
    // Depth 0..1 as the matrices make it; y turned so that row 0 is the top.
    gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);
    vColor = aColor;
    vUv = aUv;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
uniform int uTextured;
// The whole texture's coordinates to its stored part.
uniform vec2 uUvScale;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uTextured != 0) c *= texture(uTexture, vUv * uUvScale);
    fragColor = c;
}
)";

GLuint CompileShader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "gpu: shader: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLenum BlendFactor(GpuBlend b) {
    switch (b) {
        case GPU_BLEND_ZERO:
            return GL_ZERO;
        case GPU_BLEND_ONE:
            return GL_ONE;
        case GPU_BLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case GPU_BLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// One drawing operation of a frame, as asked for; the frame runs at its present.
struct Command {
    enum Kind : std::uint8_t { kClear, kDraw, kStretch };
    static constexpr std::uint32_t kMaxVertices = 8;
    Command() { std::memset(static_cast<void*>(&key), 0, sizeof key); }
    Kind kind = kClear;
    GlTexture* target = nullptr;  // null: the back buffer
    GlTexture* texture = nullptr;
    // What decides the pixels (the pointers above only say where to find them).
    struct Key {
        std::uint64_t targetId = 0;
        std::uint64_t textureId = 0;
        std::uint64_t textureVersion = 0;
        GpuViewport viewport{};
        std::uint32_t argb = 0;
        std::uint32_t blend = 0, source = 0, destination = 0, cull = 0;
        std::uint32_t count = 0;
        Matrix matrix{};
        GpuVertex vertices[kMaxVertices]{};
        GpuRect from{}, to{};
    } key;
};

bool SameKey(const Command& a, const Command& b) {
    return a.kind == b.kind && std::memcmp(&a.key, &b.key, sizeof a.key) == 0;
}

// A rectangle of the back buffer in its pixels, rows from the top.
struct Area {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    void Add(const Area& a) {
        if (a.Empty()) return;
        if (Empty()) {
            *this = a;
            return;
        }
        x0 = std::min(x0, a.x0);
        y0 = std::min(y0, a.y0);
        x1 = std::max(x1, a.x1);
        y1 = std::max(y1, a.y1);
    }
    bool Meets(const Area& a) const {
        return !Empty() && !a.Empty() && a.x0 < x1 && x0 < a.x1 && a.y0 < y1 && y0 < a.y1;
    }
};

Area ViewportArea(const GpuViewport& v) {
    return Area{static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y),
                static_cast<std::int32_t>(v.x + v.width), static_cast<std::int32_t>(v.y + v.height)};
}

// The pixels a command can touch: its vertices through its matrix, a pixel wider on each
// side, within its viewport.
Area Footprint(const Command& c) {
    const Area view = ViewportArea(c.key.viewport);
    if (c.kind == Command::kClear) return view;
    if (c.kind == Command::kStretch)
        return Area{c.key.to.left, c.key.to.top, c.key.to.right, c.key.to.bottom};
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (std::uint32_t i = 0; i < c.key.count; ++i) {
        const GpuVertex& v = c.key.vertices[i];
        const float in[4] = {v.x, v.y, v.z, 1.0f};
        float p[4];
        for (int j = 0; j < 4; ++j)
            p[j] = in[0] * c.key.matrix.m[0][j] + in[1] * c.key.matrix.m[1][j] +
                   in[2] * c.key.matrix.m[2][j] + in[3] * c.key.matrix.m[3][j];
        // Behind the eye the projection is no guide: the whole viewport.
        if (p[3] <= 1e-6f) return view;
        const float nx = p[0] / p[3], ny = -p[1] / p[3];
        const float px = static_cast<float>(c.key.viewport.x) +
                         (nx + 1.0f) * 0.5f * static_cast<float>(c.key.viewport.width);
        const float py = static_cast<float>(c.key.viewport.y) +
                         (ny + 1.0f) * 0.5f * static_cast<float>(c.key.viewport.height);
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    if (minX > maxX) return Area{};
    // Far outside on either side (a picture placed by huge numbers from the data) stops a
    // million pixels out, so the edges stay well inside the int range.
    const auto edge = [](float v) { return static_cast<std::int32_t>(std::clamp(v, -1e6f, 1e6f)); };
    Area a{edge(minX) - 2, edge(minY) - 2, edge(maxX) + 2, edge(maxY) + 2};
    a.x0 = std::max(a.x0, view.x0);
    a.y0 = std::max(a.y0, view.y0);
    a.x1 = std::min(a.x1, view.x1);
    a.y1 = std::min(a.y1, view.y1);
    return a;
}

bool Inside(const Area& inner, const Area& outer) {
    return inner.Empty() ||
           (inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1);
}

// Running a frame twice gives what running it once gives: every target it draws into
// (the back buffer included) is first wholly covered, by a clear or a copy, before
// anything else touches it, and nothing reads a target before that.
bool RunsTheSameTwice(const std::vector<Command>& frame) {
    std::vector<std::pair<std::uint64_t, Area>> covered;
    auto find = [&](std::uint64_t id) -> const Area* {
        for (const auto& [t, a] : covered)
            if (t == id) return &a;
        return nullptr;
    };
    // Render-target ids start at 1; the back buffer is 0.
    std::vector<std::uint64_t> readBefore;
    for (const Command& c : frame) {
        if (c.kind == Command::kStretch && !find(0)) return false;
        if (c.kind == Command::kDraw && c.texture && c.texture->IsRenderTarget() && !find(c.key.textureId))
            readBefore.push_back(c.key.textureId);
        const std::uint64_t id = c.key.targetId;
        const Area* area = find(id);
        if (!area) {
            if (c.kind == Command::kDraw) return false;
            if (std::find(readBefore.begin(), readBefore.end(), id) != readBefore.end()) return false;
            covered.push_back({id, c.kind == Command::kClear ? ViewportArea(c.key.viewport) : Footprint(c)});
            continue;
        }
        const Area touched = c.kind == Command::kDraw ? ViewportArea(c.key.viewport) : Footprint(c);
        if (!Inside(touched, *area)) return false;
    }
    return true;
}

// What differs between two frames: the rectangle of the back buffer that holds every
// difference, or whole where a difference cannot be drawn again within a rectangle (it
// touches a render target, or a copy of the back buffer comes after it).
struct Difference {
    Area damage;
    bool whole = false;
    bool changed = false;
};

Difference Compare(const std::vector<Command>& now, const std::vector<Command>& was) {
    Difference d;
    auto differs = [&](const Command& c) {
        if (c.key.targetId || c.kind == Command::kStretch) d.whole = true;
        d.changed = true;
        d.damage.Add(Footprint(c));
    };
    // A copy of the back buffer after a change would copy the change.
    auto same = [&](const Command& c) {
        if (c.kind == Command::kStretch && d.changed) d.whole = true;
    };
    if (now.size() == was.size()) {
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (SameKey(now[i], was[i])) {
                same(now[i]);
            } else {
                differs(now[i]);
                differs(was[i]);
            }
        }
        return d;
    }
    // Draws added or taken away (a page's text, the click-wait icon): what lies between
    // the commands that agree at the start and those that agree at the end.
    std::size_t head = 0, tail = 0;
    while (head < now.size() && head < was.size() && SameKey(now[head], was[head])) ++head;
    while (tail < now.size() - head && tail < was.size() - head &&
           SameKey(now[now.size() - 1 - tail], was[was.size() - 1 - tail]))
        ++tail;
    for (std::size_t i = head; i < now.size() - tail; ++i) differs(now[i]);
    for (std::size_t i = head; i < was.size() - tail; ++i) differs(was[i]);
    for (std::size_t i = now.size() - tail; i < now.size(); ++i) same(now[i]);
    return d;
}

bool SameFrame(const std::vector<Command>& a, const std::vector<Command>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameKey(a[i], b[i])) return false;
    return true;
}

// A rectangle of a frame as GL drew it, kept for when the same frame comes back (the
// click-wait icon's frames, over a page that does not change): the frame's commands,
// which name their textures by id and version, decide every pixel of it.
struct KeptRectangle {
    std::vector<Command> frame;
    Area area;
    std::vector<std::uint8_t> pixels;  // rows top first, 32-bit BGRX
    int Pitch() const { return (area.x1 - area.x0) * 4; }
    const std::uint8_t* At(std::int32_t x, std::int32_t y) const {
        return pixels.data() + static_cast<std::size_t>(y - area.y0) * Pitch() +
               static_cast<std::size_t>(x - area.x0) * 4;
    }
};

class GlDevice : public GpuDevice {
public:
    explicit GlDevice(std::shared_ptr<GlContext> context) : m_context(std::move(context)) {
        for (auto& m : m_transforms) MatrixIdentity(&m);
        m_context->device = this;
    }

    ~GlDevice() override {
        m_context->device = nullptr;
        if (MakeCurrent(m_context.get())) {
            if (m_backFbo) glDeleteFramebuffers(1, &m_backFbo);
            if (m_backTexture) glDeleteTextures(1, &m_backTexture);
            if (m_vbo) glDeleteBuffers(1, &m_vbo);
            if (m_vao) glDeleteVertexArrays(1, &m_vao);
            if (m_program) glDeleteProgram(m_program);
        }
        if (!DisplayLost()) {
            SDL_GL_MakeCurrent(m_context->window, nullptr);
            SDL_GL_DeleteContext(m_context->context);
            if (m_context->ownWindow) SDL_DestroyWindow(m_context->window);
        }
        m_context->alive = false;
        if (g_current == m_context.get()) g_current = nullptr;
    }

    bool Init(const GpuPresentParameters& params) {
        if (!MakeCurrent(m_context.get())) return false;
        if (epoxy_gl_version() < 33) return false;
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        // The diffuse word is ARGB: in memory blue, green, red, alpha.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex),
                              reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(16));
        glDisable(GL_DEPTH_TEST);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTexture);
        SDL_GL_SetSwapInterval(params.presentationInterval == 0 ? 1 : 0);
        if (!m_context->ownWindow || g_faults.windowInMemory)
            m_windowCopy.Open(m_context->window, g_faults.windowInMemory);
        return MakeBackBuffer(params);
    }

    GpuResult TestCooperativeLevel() override { return m_lost ? g_faults.lostState : GPU_OK; }

    GpuResult Reset(const GpuPresentParameters& params) override {
        if (g_faults.resetError != GPU_OK) return g_faults.resetError;
        if (m_lost && g_faults.lostState == GPUERR_DEVICELOST) return GPUERR_DEVICELOST;
        m_lost = false;
        m_inScene = false;
        Forget();
        if (!MakeCurrent(m_context.get()) || !MakeBackBuffer(params)) return GPUERR_NOTAVAILABLE;
        return GPU_OK;
    }

    GpuResult BeginScene() override {
        if (m_inScene) return GPUERR_INVALIDCALL;
        m_inScene = true;
        return GPU_OK;
    }

    GpuResult EndScene() override {
        if (!m_inScene) return GPUERR_INVALIDCALL;
        m_inScene = false;
        return GPU_OK;
    }

    // Only what changed since the last frame is drawn again: a frame the same as the
    // last is not shown again at all; one that differs in a few draws on the back
    // buffer is drawn again within their rectangle, or, when the window can take
    // rectangles and that frame was drawn lately, shown from the rectangle kept of it
    // without drawing. Anything else runs whole.
    GpuResult Present() override {
        if (m_lost) return GPUERR_DEVICELOST;
        if (g_faults.presents > 0) {
            --g_faults.presents;
            m_lost = true;
            Forget();
            return GPUERR_DEVICELOST;
        }
        if (!MakeCurrent(m_context.get())) return GPUERR_DEVICELOST;
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(m_context->window, &dw, &dh);
        const Area picture = PictureInWindow(dw, dh);
        const bool fitted = picture.x0 != 0 || picture.y0 != 0 || picture.x1 != dw || picture.y1 != dh;
        const bool windowSame = dw == m_shownWidth && dh == m_shownHeight &&
                                std::memcmp(&picture, &m_shownPicture, sizeof picture) == 0 &&
                                WindowExposures() == m_shownExposures;
        const bool oneToOne = !fitted && dw == static_cast<int>(m_width) && dh == static_cast<int>(m_height);
        bool show = true, partial = false;
        Area shown;
        if (windowSame && m_run == 0 && m_havePrevious && RunsTheSameTwice(m_frame)) {
            const Difference d = Compare(m_frame, m_previous);
            const std::int64_t area =
                static_cast<std::int64_t>(d.damage.x1 - d.damage.x0) * (d.damage.y1 - d.damage.y0);
            if (!d.whole && !d.changed) {
                show = false;
                m_run = m_frame.size();
            } else if (!d.whole && area * 2 <= static_cast<std::int64_t>(m_width) * m_height) {
                if (oneToOne && m_windowCopy.IsOpen() && ShowKept(InBackBuffer(d.damage))) {
                    EndFrame();
                    return GPU_OK;
                }
                RunWithin(d.damage);
                partial = true;
                shown = d.damage;
            }
        }
        // Kept rectangles hold for frames drawn in part from the one before them only.
        if (show && !partial) m_kept.clear();
        Run();
        if (show) {
            ++g_faults.framesRun;
            CatchUp();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            shown = InBackBuffer(shown);
            std::uint32_t colour = 0;
            if (partial && oneToOne && m_windowCopy.IsOpen() && !shown.Empty()) {
                // The rectangle goes from the frame to the window as it is: rows top
                // first on both. The window's GL back buffer gets it at the next whole
                // present, which copies the whole frame.
                const int w = shown.x1 - shown.x0, h = shown.y1 - shown.y0;
                m_shownPixels.resize(static_cast<std::size_t>(w) * h * 4);
                ReadBack(shown.x0, shown.y0, w, h, m_shownPixels.data());
                m_windowCopy.Put(shown.x0, shown.y0, w, h, m_shownPixels.data(), w * 4);
                Keep(shown);
            } else if (!partial && !fitted && OneColour(&colour)) {
                // The window is cleared to the colour, which needs no draw.
                ClearBound(colour, true);
                SwapWindow();
            } else if (oneToOne && DrawBackToWindow(dw, dh)) {
                SwapWindow();
            } else {
                // Bars of black beside a picture fitted into a window sized from outside.
                if (fitted) ClearBound(0xFF000000u, true);
                glBlitFramebuffer(0, 0, static_cast<GLint>(m_width), static_cast<GLint>(m_height), picture.x0,
                                  dh - picture.y0, picture.x1, dh - picture.y1, GL_COLOR_BUFFER_BIT,
                                  GL_LINEAR);
                SwapWindow();
            }
            m_shownWidth = dw;
            m_shownHeight = dh;
            m_shownPicture = picture;
            m_shownExposures = WindowExposures();
        }
        EndFrame();
        return GPU_OK;
    }

    GpuResult Clear(std::uint32_t argb) override {
        if (m_lost) return GPU_OK;
        Command c;
        c.kind = Command::kClear;
        c.key.argb = argb;
        Record(c);
        return GPU_OK;
    }

    // Runs the recorded commands not yet run (before a read, or at the present).
    void Run() {
        if (m_run >= m_frame.size() || !MakeCurrent(m_context.get())) return;
        CatchUp();
        for (; m_run < m_frame.size(); ++m_run) {
            // A clear that the next clear of the same target covers, with nothing that
            // touches the target between, changes nothing.
            const Command& c = m_frame[m_run];
            if (c.kind == Command::kClear && ClearedAgain(m_run)) continue;
            Execute(c, nullptr);
            // A copy of the back buffer that is drawn straight back over it, pixel for
            // pixel, after the back buffer was only cleared, leaves the back buffer as
            // it was: the clears and the draw back are left out (the copy is made).
            if (c.kind == Command::kStretch) {
                const std::size_t back = CopiedBackAt(m_run);
                if (back) m_run = back;
            }
        }
        glDisable(GL_SCISSOR_TEST);
    }

    // The index of the draw that puts the copy made by the stretch at i back where it came
    // from, unchanged, with only clears of the back buffer between; 0 when there is none.
    std::size_t CopiedBackAt(std::size_t i) const {
        const Command& copy = m_frame[i];
        const GpuRect& r = copy.key.to;
        if (std::memcmp(&copy.key.from, &r, sizeof r) != 0 || r.left != 0 || r.top != 0 ||
            r.right != static_cast<std::int32_t>(m_width) || r.bottom != static_cast<std::int32_t>(m_height))
            return 0;
        const GpuViewport whole{0, 0, m_width, m_height, 0.0f, 1.0f};
        for (std::size_t j = i + 1; j < m_frame.size(); ++j) {
            const Command& c = m_frame[j];
            if (c.key.targetId != 0) return 0;
            if (c.kind == Command::kClear) continue;
            if (c.kind != Command::kDraw || c.key.textureId != copy.key.targetId || c.key.count != 4 ||
                c.key.cull != GPU_CULL_NONE)
                return 0;
            if (std::memcmp(&c.key.viewport, &whole, sizeof whole) != 0) return 0;
            if (c.key.blend &&
                !(c.key.source == GPU_BLEND_SRCALPHA && c.key.destination == GPU_BLEND_INVSRCALPHA))
                return 0;
            const float tw = static_cast<float>(copy.target->Width()),
                        th = static_cast<float>(copy.target->Height());
            float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
            float cornerX[4], cornerY[4];
            for (std::uint32_t k = 0; k < 4; ++k) {
                const GpuVertex& v = c.key.vertices[k];
                if (v.diffuse != 0xFFFFFFFFu) return 0;
                const float in[4] = {v.x, v.y, v.z, 1.0f};
                float p[4];
                for (int n = 0; n < 4; ++n)
                    p[n] = in[0] * c.key.matrix.m[0][n] + in[1] * c.key.matrix.m[1][n] +
                           in[2] * c.key.matrix.m[2][n] + in[3] * c.key.matrix.m[3][n];
                if (p[3] <= 1e-6f) return 0;
                const float px = (p[0] / p[3] + 1.0f) * 0.5f * static_cast<float>(m_width);
                const float py = (-p[1] / p[3] + 1.0f) * 0.5f * static_cast<float>(m_height);
                // Each corner samples the very texel it lands on.
                if (std::abs(px - v.u * tw) > 1e-3f || std::abs(py - v.v * th) > 1e-3f) return 0;
                cornerX[k] = px;
                cornerY[k] = py;
                minX = std::min(minX, px);
                minY = std::min(minY, py);
                maxX = std::max(maxX, px);
                maxY = std::max(maxY, py);
            }
            const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
            if (std::abs(minX) > 1e-3f || std::abs(minY) > 1e-3f || std::abs(maxX - w) > 1e-3f ||
                std::abs(maxY - h) > 1e-3f)
                return 0;
            // The strip's two triangles cover the rectangle when its corners are four
            // different ones and the middle two lie across from each other.
            int seen = 0;
            int corner[4];
            for (int k = 0; k < 4; ++k) {
                const bool left = std::abs(cornerX[k]) <= 1e-3f, right = std::abs(cornerX[k] - w) <= 1e-3f;
                const bool top = std::abs(cornerY[k]) <= 1e-3f, bottom = std::abs(cornerY[k] - h) <= 1e-3f;
                if (!(left || right) || !(top || bottom)) return 0;
                corner[k] = (right ? 1 : 0) | (bottom ? 2 : 0);
                seen |= 1 << corner[k];
            }
            if (seen != 15 || (corner[1] ^ corner[2]) != 3) return 0;
            return j;
        }
        return 0;
    }

    // What the window shows, rows from the top (tests).
    bool ReadWindow(std::vector<std::uint8_t>* pixels, std::uint32_t* pitch) {
        if (!MakeCurrent(m_context.get())) return false;
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(m_context->window, &dw, &dh);
        if (dw <= 0 || dh <= 0) return false;
        const std::size_t row = static_cast<std::size_t>(dw) * 4;
        std::vector<std::uint8_t> upward(row * static_cast<std::size_t>(dh));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, dw, dh, GL_BGRA, GL_UNSIGNED_BYTE, upward.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
        if (glGetError() != GL_NO_ERROR) return false;
        pixels->resize(upward.size());
        for (int y = 0; y < dh; ++y)
            std::memcpy(pixels->data() + static_cast<std::size_t>(y) * row,
                        upward.data() + static_cast<std::size_t>(dh - 1 - y) * row, row);
        m_windowCopy.Overlay(pixels->data(), static_cast<int>(row), dw, dh);
        *pitch = static_cast<std::uint32_t>(row);
        return true;
    }

    // A texture is read, written or goes: the commands that still name it run first.
    void Settle(const void* texture, bool renderTarget) {
        if (m_run >= m_frame.size()) return;
        bool named = renderTarget;
        for (std::size_t i = m_run; i < m_frame.size() && !named; ++i)
            named = m_frame[i].texture == texture || m_frame[i].target == texture;
        if (named) Run();
    }

    void SetBlend(bool enable, GpuBlend source, GpuBlend destination) override {
        m_blend = enable;
        m_source = source;
        m_destination = destination;
    }

    void SetCullMode(GpuCull mode) override { m_cull = mode; }

    void SetTransform(GpuTransform which, const Matrix& matrix) override {
        if (Matrix* m = TransformSlot(which)) *m = matrix;
    }

    Matrix GetTransform(GpuTransform which) const override {
        Matrix identity;
        MatrixIdentity(&identity);
        switch (which) {
            case GPU_TS_VIEW:
                return m_transforms[1];
            case GPU_TS_PROJECTION:
                return m_transforms[2];
            case GPU_TS_WORLD:
                return m_transforms[0];
        }
        return identity;
    }

    void SetTexture(GpuTexture* texture) override { m_texture = static_cast<GlTexture*>(texture); }

    GpuResult DrawTriangleStrip(const GpuVertex* vertices, std::uint32_t count) override {
        if (!vertices || count < 3) return GPUERR_INVALIDCALL;
        if (m_lost) return GPU_OK;
        Matrix wv, wvp;
        MatrixMultiply(&wv, &m_transforms[0], &m_transforms[1]);
        MatrixMultiply(&wvp, &wv, &m_transforms[2]);
        return RecordDraw(vertices, count, wvp, m_texture, m_cull);
    }

    GpuResult DrawSprite(GpuTexture* texture, const GpuRect& source, const Matrix& transform,
                         std::uint32_t argb) override {
        if (!texture) return GPUERR_INVALIDCALL;
        if (m_lost) return GPU_OK;
        float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
        float w = static_cast<float>(source.right - source.left),
              h = static_cast<float>(source.bottom - source.top);
        float u0 = source.left / tw, u1 = source.right / tw, v0 = source.top / th, v1 = source.bottom / th;
        GpuVertex quad[4] = {{0, 0, 0, argb, u0, v0},
                             {w, 0, 0, argb, u1, v0},
                             {0, h, 0, argb, u0, v1},
                             {w, h, 0, argb, u1, v1}};
        // Pixels of the viewport, y down; the sprite is flat, so its depth is dropped.
        Matrix ortho;
        MatrixIdentity(&ortho);
        ortho.m[0][0] = 2.0f / static_cast<float>(m_viewport.width ? m_viewport.width : 1);
        ortho.m[1][1] = -2.0f / static_cast<float>(m_viewport.height ? m_viewport.height : 1);
        ortho.m[2][2] = 0.0f;
        ortho.m[3][0] = -1.0f;
        ortho.m[3][1] = 1.0f;
        Matrix m;
        MatrixMultiply(&m, &transform, &ortho);
        return RecordDraw(quad, 4, m, static_cast<GlTexture*>(texture), GPU_CULL_NONE);
    }

    // What the caps report, and never more than GL itself takes.
    std::uint32_t MaxTextureSize() const override {
        return std::min(DriverMaxTexture(m_maxTexture), kMaxTextureSide);
    }

    GpuResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t usage, GpuFormat format,
                            GpuPool pool, std::unique_ptr<GpuTexture>* out) override {
        if (!out) return GPUERR_INVALIDCALL;
        out->reset();
        if (width == 0 || height == 0 || (format != GPU_FMT_A8R8G8B8 && format != GPU_FMT_X8R8G8B8))
            return GPUERR_INVALIDCALL;
        bool renderTarget = (usage & GPU_USAGE_RENDERTARGET) != 0;
        if (renderTarget && pool != GPU_POOL_DEFAULT) return GPUERR_INVALIDCALL;
        if (g_faults.textureCreation) return GPUERR_OUTOFVIDEOMEMORY;
        if (width > MaxTextureSize() || height > MaxTextureSize()) return GPUERR_INVALIDCALL;
        *out = std::make_unique<GlTexture>(m_context, width, height, format, pool, renderTarget);
        return GPU_OK;
    }

    GpuResult SetRenderTarget(GpuTexture* target) override {
        auto* t = static_cast<GlTexture*>(target);
        if (t && !t->IsRenderTarget()) return GPUERR_INVALIDCALL;
        m_target = t;
        m_viewport = GpuViewport{0, 0, t ? t->Width() : m_width, t ? t->Height() : m_height, 0.0f, 1.0f};
        return GPU_OK;
    }

    GpuTexture* RenderTarget() const override { return m_target; }
    void SetViewport(const GpuViewport& viewport) override { m_viewport = viewport; }
    GpuViewport Viewport() const override { return m_viewport; }

    GpuResult StretchBackBuffer(const GpuRect& source, GpuTexture* target,
                                const GpuRect& destination) override {
        auto* t = static_cast<GlTexture*>(target);
        if (!t || !t->IsRenderTarget()) return GPUERR_INVALIDCALL;
        if (m_lost) return GPU_OK;
        Command c;
        c.kind = Command::kStretch;
        c.key.from = source;
        c.key.to = destination;
        c.key.viewport = GpuViewport{0, 0, t->Width(), t->Height(), 0.0f, 1.0f};
        Record(c, t);
        return GPU_OK;
    }

    std::uint32_t BackBufferWidth() const override { return m_width; }
    std::uint32_t BackBufferHeight() const override { return m_height; }
    GpuFormat BackBufferFormat() const override { return m_format; }

    // Rows of the back buffer as BGRA. Under load llvmpipe's read can come before the
    // frame is drawn (seen after a whole present, and after a one-colour frame cleared on
    // the window itself), so every read waits for it: read pixels may also be kept.
    void ReadBack(int x, int y, int w, int h, std::uint8_t* out) {
        glFinish();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
    }

    GpuResult ReadBackBuffer(std::vector<std::uint8_t>* pixels, std::uint32_t* pitch) override {
        if (!pixels || !pitch || g_faults.backBufferRead) return GPUERR_INVALIDCALL;
        if (!MakeCurrent(m_context.get())) return GPUERR_INVALIDCALL;
        Run();
        CatchUp();
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(m_width) * m_height * 4);
        ReadBack(0, 0, static_cast<int>(m_width), static_cast<int>(m_height), bgra.data());
        glBindFramebuffer(GL_FRAMEBUFFER, m_backFbo);
        if (m_format == GPU_FMT_R5G6B5) {
            pixels->assign(static_cast<std::size_t>(m_width) * m_height * 2, 0);
            for (std::size_t i = 0; i < static_cast<std::size_t>(m_width) * m_height; ++i) {
                unsigned p =
                    ((bgra[i * 4 + 2] >> 3) << 11) | ((bgra[i * 4 + 1] >> 2) << 5) | (bgra[i * 4] >> 3);
                (*pixels)[i * 2] = static_cast<std::uint8_t>(p & 0xFF);
                (*pixels)[i * 2 + 1] = static_cast<std::uint8_t>(p >> 8);
            }
            *pitch = m_width * 2;
            return GPU_OK;
        }
        for (std::size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
        *pixels = std::move(bgra);
        *pitch = m_width * 4;
        return GPU_OK;
    }

private:
    bool MakeBackBuffer(const GpuPresentParameters& params) {
        m_width = params.backBufferWidth ? params.backBufferWidth : 1;
        m_height = params.backBufferHeight ? params.backBufferHeight : 1;
        m_format =
            params.backBufferFormat == GPU_FMT_UNKNOWN ? g_faults.displayFormat : params.backBufferFormat;
        if (m_format == GPU_FMT_A8R8G8B8) m_format = GPU_FMT_X8R8G8B8;
        if (m_backFbo) glDeleteFramebuffers(1, &m_backFbo);
        if (m_backTexture) glDeleteTextures(1, &m_backTexture);
        glGenTextures(1, &m_backTexture);
        glBindTexture(GL_TEXTURE_2D, m_backTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(m_width),
                     static_cast<GLsizei>(m_height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &m_backFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_backFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_backTexture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        m_target = nullptr;
        m_viewport = GpuViewport{0, 0, m_width, m_height, 0.0f, 1.0f};
        Forget();
        Command blank;
        blank.kind = Command::kClear;
        blank.key.argb = 0xFF000000;
        blank.key.viewport = m_viewport;
        Execute(blank, nullptr);
        m_params = params;
        return true;
    }

    Matrix* TransformSlot(GpuTransform which) {
        switch (which) {
            case GPU_TS_WORLD:
                return &m_transforms[0];
            case GPU_TS_VIEW:
                return &m_transforms[1];
            case GPU_TS_PROJECTION:
                return &m_transforms[2];
        }
        return nullptr;
    }

    void Record(Command& c, GlTexture* target) {
        c.target = target;
        c.key.targetId = target ? target->Id() : 0;
        if (c.kind != Command::kStretch) c.key.viewport = m_viewport;
        m_frame.push_back(c);
    }
    void Record(Command& c) { Record(c, m_target); }

    GpuResult RecordDraw(const GpuVertex* vertices, std::uint32_t count, const Matrix& matrix,
                         GlTexture* texture, GpuCull cull) {
        Command c;
        c.kind = Command::kDraw;
        c.texture = texture;
        c.key.textureId = texture ? texture->Id() : 0;
        c.key.textureVersion = texture ? texture->Version() : 0;
        c.key.blend = m_blend ? 1 : 0;
        c.key.source = m_source;
        c.key.destination = m_destination;
        c.key.cull = cull;
        c.key.matrix = matrix;
        if (count > Command::kMaxVertices) {
            // Longer strips are drawn at once; the frame then runs whole.
            Run();
            Record(c);
            ++m_run;
            if (!MakeCurrent(m_context.get())) return GPUERR_INVALIDCALL;
            DrawNow(c, vertices, count, nullptr);
            return GPU_OK;
        }
        c.key.count = count;
        std::memcpy(c.key.vertices, vertices, count * sizeof(GpuVertex));
        Record(c);
        return GPU_OK;
    }

    void Forget() {
        m_frame.clear();
        m_previous.clear();
        m_run = 0;
        m_havePrevious = false;
        m_kept.clear();
        m_behind.clear();
    }

    // The frame presented becomes the one the next is compared with.
    void EndFrame() {
        m_previous.swap(m_frame);
        m_frame.clear();
        m_run = 0;
        m_havePrevious = true;
        ++m_serial;
    }

    void SwapWindow() {
        SDL_GL_SwapWindow(m_context->window);
        m_windowCopy.Swapped();
    }

    Area InBackBuffer(Area a) const {
        a.x0 = std::max(a.x0, 0);
        a.y0 = std::max(a.y0, 0);
        a.x1 = std::min(a.x1, static_cast<std::int32_t>(m_width));
        a.y1 = std::min(a.y1, static_cast<std::int32_t>(m_height));
        return a;
    }

    // A frame kept whose rectangle holds every difference to what the window shows goes
    // to the window from it, where the window differs. The back buffer is not drawn: it
    // lacks that rectangle until CatchUp.
    bool ShowKept(const Area& damage) {
        if (damage.Empty() || m_behind.size() >= kBehindMost) return false;
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
            const KeptRectangle& k = **it;
            if (!Inside(damage, k.area) || !SameFrame(k.frame, m_frame)) continue;
            m_windowCopy.Put(damage.x0, damage.y0, damage.x1 - damage.x0, damage.y1 - damage.y0,
                             k.At(damage.x0, damage.y0), k.Pitch());
            // What this rectangle covers whole, the back buffer no longer needs from before.
            std::erase_if(m_behind, [&](const Behind& b) { return Inside(b.area, damage); });
            m_behind.push_back(Behind{*it, damage});
            ++g_faults.framesFromKept;
            return true;
        }
        return false;
    }

    // The rectangle just drawn and read back, kept with the frame it came from.
    void Keep(const Area& area) {
        if (g_faults.keepNoRectangles) return;
        // A change beyond the rectangles kept is a change of the scene under them: the
        // frames they came from do not come back.
        Area kept;
        for (const auto& k : m_kept) kept.Add(k->area);
        if (!Inside(area, kept)) m_kept.clear();
        if (m_shownPixels.size() > kKeptLargest) return;
        std::erase_if(m_kept, [&](const auto& k) { return SameFrame(k->frame, m_frame); });
        auto k = std::make_shared<KeptRectangle>();
        k->frame = m_frame;
        k->area = area;
        k->pixels = m_shownPixels;
        m_kept.push_back(std::move(k));
        std::size_t bytes = 0;
        for (const auto& e : m_kept) bytes += e->pixels.size() + e->frame.size() * sizeof(Command);
        while (m_kept.size() > kKeptFrames || bytes > kKeptBytes) {
            bytes -= m_kept.front()->pixels.size() + m_kept.front()->frame.size() * sizeof(Command);
            m_kept.erase(m_kept.begin());
        }
    }

    // The back buffer takes the rectangles put on the window from kept ones since it was
    // last drawn, so it holds what the window shows again: copies, no drawing.
    void CatchUp() {
        if (m_behind.empty() || !MakeCurrent(m_context.get())) return;
        glBindTexture(GL_TEXTURE_2D, m_backTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (const Behind& b : m_behind) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, b.from->Pitch() / 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, b.area.x0, b.area.y0, b.area.x1 - b.area.x0,
                            b.area.y1 - b.area.y0, GL_BGRA, GL_UNSIGNED_BYTE,
                            b.from->At(b.area.x0, b.area.y0));
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        m_behind.clear();
    }

    bool ClearedAgain(std::size_t i) const {
        const Command& c = m_frame[i];
        const std::uint64_t id = c.key.targetId;
        for (std::size_t j = i + 1; j < m_frame.size(); ++j) {
            const Command& n = m_frame[j];
            const bool reads = (n.kind == Command::kStretch && id == 0) ||
                               (n.kind == Command::kDraw && id != 0 && n.key.textureId == id);
            if (reads) return false;
            if (n.key.targetId != id) continue;
            return n.kind == Command::kClear &&
                   Inside(ViewportArea(c.key.viewport), ViewportArea(n.key.viewport));
        }
        return false;
    }

    // Draws the back buffer's commands that reach into the area, within it; the render
    // targets already hold what this frame would draw into them.
    void RunWithin(const Area& area) {
        if (!MakeCurrent(m_context.get())) return;
        CatchUp();
        for (std::size_t i = 0; i < m_frame.size(); ++i) {
            const Command& c = m_frame[i];
            // The scene drawn back from its copy is the scene already there.
            if (c.kind == Command::kStretch) {
                const std::size_t back = CopiedBackAt(i);
                if (back) i = back;
                continue;
            }
            if (c.key.targetId != 0) continue;
            if (!Footprint(c).Meets(area)) continue;
            if (c.kind == Command::kClear && ClearedAgain(i)) continue;
            Execute(c, &area);
        }
        m_run = m_frame.size();
        glDisable(GL_SCISSOR_TEST);
    }

    void BindFor(const Command& c, const Area* within) {
        glBindFramebuffer(GL_FRAMEBUFFER, c.target ? c.target->Framebuffer() : m_backFbo);
        const GpuViewport& v = c.key.viewport;
        glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                   static_cast<GLsizei>(v.height));
        if (within) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(within->x0, within->y0, within->x1 - within->x0, within->y1 - within->y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }

    void Execute(const Command& c, const Area* within) {
        switch (c.kind) {
            case Command::kClear: {
                Area a = ViewportArea(c.key.viewport);
                if (within) {
                    a.x0 = std::max(a.x0, within->x0);
                    a.y0 = std::max(a.y0, within->y0);
                    a.x1 = std::min(a.x1, within->x1);
                    a.y1 = std::min(a.y1, within->y1);
                    if (a.Empty()) return;
                }
                if (c.target && !within && c.target->DeferClear(c.key.argb, a.x0, a.y0, a.x1, a.y1)) return;
                if (c.target) c.target->Cover(a.x0, a.y0, a.x1, a.y1);
                BindFor(c, nullptr);
                glEnable(GL_SCISSOR_TEST);
                glScissor(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
                ClearBound(c.key.argb, !c.target || c.target->Format() == GPU_FMT_X8R8G8B8);
                glDisable(GL_SCISSOR_TEST);
                if (c.target) c.target->MarkRendered();
                return;
            }
            case Command::kStretch: {
                c.target->Cover(c.key.to.left, c.key.to.top, c.key.to.right, c.key.to.bottom);
                GLuint fbo = c.target->Framebuffer();
                glDisable(GL_SCISSOR_TEST);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glBlitFramebuffer(c.key.from.left, c.key.from.top, c.key.from.right, c.key.from.bottom,
                                  c.key.to.left, c.key.to.top, c.key.to.right, c.key.to.bottom,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
                c.target->MarkRendered();
                return;
            }
            case Command::kDraw:
                DrawNow(c, c.key.vertices, c.key.count, within);
                return;
        }
    }

    // The program is built at the first draw: the first compile of the driver's shader
    // compiler costs milliseconds, which a window showing only its cleared background
    // need not wait for. False (and every draw left out) when it cannot be built.
    bool UseProgram() {
        if (!m_program && !m_programFailed) {
            m_programFailed = true;
            GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
            GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
            GLuint program = vs && fs ? glCreateProgram() : 0;
            GLint ok = 0;
            if (program) {
                glAttachShader(program, vs);
                glAttachShader(program, fs);
                glLinkProgram(program);
                glGetProgramiv(program, GL_LINK_STATUS, &ok);
            }
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            if (ok) {
                m_program = program;
                m_programFailed = false;
                m_uMatrix = glGetUniformLocation(m_program, "uMatrix");
                m_uTextured = glGetUniformLocation(m_program, "uTextured");
                m_uUvScale = glGetUniformLocation(m_program, "uUvScale");
                glUseProgram(m_program);
                glUniform1i(glGetUniformLocation(m_program, "uTexture"), 0);
            } else if (program) {
                std::fprintf(stderr, "gpu: the shader program does not link\n");
                glDeleteProgram(program);
            }
        }
        if (!m_program) return false;
        glUseProgram(m_program);
        return true;
    }

    // The back buffer onto the window pixel for pixel, rows turned over as the window
    // counts them from its foot. Drawn with the frame's own program: a turning blit would
    // cost a software rasteriser a shader compile of its own.
    bool DrawBackToWindow(int dw, int dh) {
        if (!UseProgram()) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_backTexture);
        glBindVertexArray(m_vao);
        Matrix identity;
        MatrixIdentity(&identity);
        glUniformMatrix4fv(m_uMatrix, 1, GL_FALSE, &identity.m[0][0]);
        glUniform1i(m_uTextured, 1);
        glUniform2f(m_uUvScale, 1.0f, 1.0f);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The shader turns y: -1 is the window's top, where row 0 of the back buffer goes.
        const GpuVertex quad[4] = {{-1.0f, -1.0f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                   {1.0f, -1.0f, 0.5f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                   {-1.0f, 1.0f, 0.5f, 0xFFFFFFFFu, 0.0f, 1.0f},
                                   {1.0f, 1.0f, 0.5f, 0xFFFFFFFFu, 1.0f, 1.0f}};
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        return true;
    }

    // Where the window shows the picture, in drawable pixels, rows from the top: all of a
    // window of the size the program gave it, else the fitted part.
    Area PictureInWindow(int dw, int dh) const {
        Area whole{0, 0, dw, dh};
        PictureArea a;
        int ww = 0, wh = 0;
        if (m_context->ownWindow || !PictureAreaOf(m_context->window, &a)) return whole;
        SDL_GetWindowSize(m_context->window, &ww, &wh);
        if (ww <= 0 || wh <= 0 || (a.x == 0 && a.y == 0 && a.width == ww && a.height == wh)) return whole;
        // Window coordinates to drawable pixels (they differ on a scaled desktop).
        const double sx = static_cast<double>(dw) / ww, sy = static_cast<double>(dh) / wh;
        return Area{static_cast<std::int32_t>(std::lround(a.x * sx)),
                    static_cast<std::int32_t>(std::lround(a.y * sy)),
                    static_cast<std::int32_t>(std::lround((a.x + a.width) * sx)),
                    static_cast<std::int32_t>(std::lround((a.y + a.height) * sy))};
    }

    // A frame that only clears, the back buffer whole, leaves it one colour: the last
    // clear's (clears of render targets do not reach it).
    bool OneColour(std::uint32_t* argb) const {
        const Area whole{0, 0, static_cast<std::int32_t>(m_width), static_cast<std::int32_t>(m_height)};
        bool cleared = false;
        for (const Command& c : m_frame) {
            if (c.kind != Command::kClear) return false;
            if (c.key.targetId != 0) continue;
            if (!Inside(whole, ViewportArea(c.key.viewport))) return false;
            *argb = c.key.argb;
            cleared = true;
        }
        return cleared;
    }

    void DrawNow(const Command& c, const GpuVertex* vertices, std::uint32_t count, const Area* within) {
        if (!UseProgram()) return;
        GlTexture* texture = c.texture;
        glActiveTexture(GL_TEXTURE0);
        // Binding uploads a dirty copy; a texture is bound before its target so a
        // render target drawn into itself is never uploaded over.
        if (texture) texture->Bind();
        if (c.target) {
            // A long strip drawn at once was not kept in the command.
            const Area a = c.key.count ? Footprint(c) : ViewportArea(c.key.viewport);
            c.target->Cover(a.x0, a.y0, a.x1, a.y1);
        }
        BindFor(c, within);
        if (texture) glBindTexture(GL_TEXTURE_2D, texture->Bind());
        glBindVertexArray(m_vao);
        glUniformMatrix4fv(m_uMatrix, 1, GL_FALSE, &c.key.matrix.m[0][0]);
        glUniform1i(m_uTextured, texture ? 1 : 0);
        if (texture) glUniform2f(m_uUvScale, texture->ScaleU(), texture->ScaleV());
        if (c.key.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(BlendFactor(static_cast<GpuBlend>(c.key.source)),
                        BlendFactor(static_cast<GpuBlend>(c.key.destination)));
        } else {
            glDisable(GL_BLEND);
        }
        // Rows grow downwards in every framebuffer here, as on the desktop's screen,
        // so its counter-clockwise is GL's clockwise.
        const auto cull = static_cast<GpuCull>(c.key.cull);
        if (cull == GPU_CULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(cull == GPU_CULL_CCW ? GL_BACK : GL_FRONT);
        }
        const bool opaque = !c.target || c.target->Format() == GPU_FMT_X8R8G8B8;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, opaque ? GL_FALSE : GL_TRUE);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(GpuVertex)), vertices,
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(count));
        if (c.target) c.target->MarkRendered();
    }

    std::shared_ptr<GlContext> m_context;
    GLuint m_program = 0, m_vao = 0, m_vbo = 0, m_backTexture = 0, m_backFbo = 0;
    GLint m_uMatrix = -1, m_uTextured = -1, m_uUvScale = -1;
    bool m_programFailed = false;
    GLint m_maxTexture = 2048;
    GpuPresentParameters m_params;
    std::uint32_t m_width = 0, m_height = 0;
    GpuFormat m_format = GPU_FMT_X8R8G8B8;
    bool m_lost = false;
    bool m_inScene = false;
    bool m_blend = false;
    GpuBlend m_source = GPU_BLEND_ONE, m_destination = GPU_BLEND_ZERO;
    GpuCull m_cull = GPU_CULL_CCW;
    Matrix m_transforms[3];
    GlTexture* m_texture = nullptr;
    GlTexture* m_target = nullptr;
    GpuViewport m_viewport;
    // This frame's commands (those before m_run have run) and the last frame's.
    std::vector<Command> m_frame, m_previous;
    std::size_t m_run = 0;
    bool m_havePrevious = false;
    std::uint64_t m_serial = 0;
    int m_shownWidth = -1, m_shownHeight = -1;
    Area m_shownPicture;
    WindowCopy m_windowCopy;
    std::vector<std::uint8_t> m_shownPixels;
    std::uint32_t m_shownExposures = 0;
    // Rectangles of frames drawn lately, the newest last; a few, small ones only.
    static constexpr std::size_t kKeptFrames = 16;
    static constexpr std::size_t kKeptLargest = 64 * 1024;
    static constexpr std::size_t kKeptBytes = 512 * 1024;
    std::vector<std::shared_ptr<const KeptRectangle>> m_kept;
    // What the window got from kept rectangles since the back buffer was last drawn, in
    // order; past a few the next frame is drawn instead.
    struct Behind {
        std::shared_ptr<const KeptRectangle> from;
        Area area;
    };
    static constexpr std::size_t kBehindMost = 8;
    std::vector<Behind> m_behind;
};

void SettleBefore(GlContext* context, const void* texture, bool renderTarget) {
    if (context && context->device && std::this_thread::get_id() == context->thread)
        context->device->Settle(texture, renderTarget);
}

// GL's largest texture side, asked once of a context: the current one, or one made for
// the asking on a hidden window of its own, since the caps are read before any device
// exists. 0 when no context can be made.
GLint QueriedMaxTexture() {
    static GLint queried = 0;
    if (queried > 0) return queried;
    if (g_current && MakeCurrent(g_current)) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &queried);
        return queried;
    }
    if (DisplayLost() || !EnsureSdlVideo()) return 0;
    SDL_Window* window = SDL_CreateWindow("gpu", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return 0;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &queried);
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    return queried;
}

class GlObject : public GpuObject {
public:
    GpuResult GetDeviceCaps(GpuDeviceType, GpuCaps* out) override {
        if (!out) return GPUERR_INVALIDCALL;
        if (g_faults.capsError != GPU_OK) return g_faults.capsError;
        // No context to ask: the device creation that follows tells what failed.
        const std::uint32_t driver = DriverMaxTexture(QueriedMaxTexture());
        const std::uint32_t max = driver ? std::min(driver, kMaxTextureSide) : kMaxTextureSide;
        *out = GpuCaps{GPU_DEVCAPS_TLVERTEXSYSTEMMEMORY, max, max};
        return GPU_OK;
    }

    GpuResult GetAdapterDisplayMode(GpuDisplayMode* out) override {
        if (!out || g_faults.displayMode || !EnsureSdlVideo()) return GPUERR_NOTAVAILABLE;
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return GPUERR_NOTAVAILABLE;
        *out = GpuDisplayMode{static_cast<std::uint32_t>(desktop.w), static_cast<std::uint32_t>(desktop.h),
                              static_cast<std::uint32_t>(desktop.refresh_rate), g_faults.displayFormat};
        return GPU_OK;
    }

    GpuResult CreateDevice(GpuDeviceType, WindowHandle focusWindow, std::uint32_t,
                           GpuPresentParameters* params, std::unique_ptr<GpuDevice>* out) override {
        if (!params || !out) return GPUERR_INVALIDCALL;
        out->reset();
        if (g_faults.deviceCreations > 0) {
            --g_faults.deviceCreations;
            return GPUERR_NOTAVAILABLE;
        }
        if (!EnsureSdlVideo()) return GPUERR_NOTAVAILABLE;
        auto context = std::make_shared<GlContext>();
        context->window = SdlWindowOf(focusWindow);
        if (!context->window) {
            // A window of its own is only a place for the context; tests that read what a
            // window shows get one of the back buffer's size.
            const bool sized = g_faults.windowInMemory && params->backBufferWidth && params->backBufferHeight;
            context->window =
                SDL_CreateWindow("gpu", 0, 0, sized ? static_cast<int>(params->backBufferWidth) : 16,
                                 sized ? static_cast<int>(params->backBufferHeight) : 16,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            context->ownWindow = true;
        }
        if (!context->window) return GPUERR_NOTAVAILABLE;
        context->context = SDL_GL_CreateContext(context->window);
        if (!context->context) {
            std::fprintf(stderr, "gpu: %s\n", SDL_GetError());
            if (context->ownWindow) SDL_DestroyWindow(context->window);
            return GPUERR_NOTAVAILABLE;
        }
        context->alive = true;
        g_current = context.get();
        auto device = std::make_unique<GlDevice>(context);
        if (!device->Init(*params)) return GPUERR_NOTAVAILABLE;
        *out = std::move(device);
        ++g_faults.devicesCreated;
        return GPU_OK;
    }
};

}  // namespace

std::unique_ptr<GpuObject> CreateGpuObject() {
    if (g_faults.objectCreation || !EnsureSdlVideo()) return nullptr;
    return std::make_unique<GlObject>();
}

GpuFaults& GpuFaultInjection() { return g_faults; }

std::uint64_t GpuTextureBytes() { return g_textureBytes.load(); }

bool ReadShownWindow(GpuDevice* device, std::vector<std::uint8_t>* pixels, std::uint32_t* pitch) {
    auto* gl = dynamic_cast<GlDevice*>(device);
    return gl && pixels && pitch && gl->ReadWindow(pixels, pitch);
}

}  // namespace plat
