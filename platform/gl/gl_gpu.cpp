// The GPU service on OpenGL 3.3 core. Every framebuffer is drawn upside down with
// respect to GL's convention, so that memory row 0 is the top row everywhere: texture
// copies, render targets and the back buffer share one orientation, and only Present
// flips into the window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/gl/gl_sys.h"
#include "platform/gpu.h"
#include "platform/sdl/sdl_video.h"
#include "platform/session.h"

namespace plat {
namespace {

GpuFaults g_faults;

// The limit the device reports, as a Direct3D 9 board of the time would.
std::uint32_t ReportedMaxTexture() { return g_faults.maxTextureSize ? g_faults.maxTextureSize : 8192; }

struct GlContext {
    SDL_GLContext context = nullptr;
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    bool alive = false;
};

GlContext* g_current = nullptr;

bool MakeCurrent(GlContext* c) {
    // A context on a lost display is never made current again.
    if (!c || !c->alive || DisplayLost()) return false;
    if (g_current == c && SDL_GL_GetCurrentContext() == c->context) return true;
    if (SDL_GL_MakeCurrent(c->window, c->context) != 0) return false;
    g_current = c;
    return true;
}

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
          m_pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

    ~GlTexture() override {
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
        if (m_renderTarget && m_gpuNewer && !m_locked) Download();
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
        if (!m_lockReadOnly) m_dirty = true;
        return true;
    }

    // Main thread, context current: the GL texture holds the newest pixels.
    GLuint Bind() {
        if (!m_name) {
            glGenTextures(1, &m_name);
            glBindTexture(GL_TEXTURE_2D, m_name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            // X8 textures sample alpha 1 whatever the fourth byte holds.
            if (m_format == GPU_FMT_X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(m_width),
                         static_cast<GLsizei>(m_height), 0, GL_BGRA, GL_UNSIGNED_BYTE, m_pixels.data());
            std::lock_guard<std::mutex> guard(m_guard);
            m_dirty = false;
        } else {
            glBindTexture(GL_TEXTURE_2D, m_name);
            std::lock_guard<std::mutex> guard(m_guard);
            // A copy being written by another thread is uploaded on a later draw.
            if (m_dirty && !m_locked) {
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(m_width),
                                static_cast<GLsizei>(m_height), GL_BGRA, GL_UNSIGNED_BYTE, m_pixels.data());
                m_dirty = false;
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

    void MarkRendered() { m_gpuNewer = true; }

private:
    void Download() {
        if (!MakeCurrent(m_context.get()) || !m_fbo) return;
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        std::lock_guard<std::mutex> guard(m_guard);
        glReadPixels(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), GL_BGRA,
                     GL_UNSIGNED_BYTE, m_pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        m_gpuNewer = false;
        m_dirty = false;
    }

    std::shared_ptr<GlContext> m_context;
    std::uint32_t m_width, m_height;
    GpuFormat m_format;
    GpuPool m_pool;
    bool m_renderTarget;
    std::vector<std::uint8_t> m_pixels;
    std::mutex m_guard;
    bool m_locked = false;
    bool m_lockReadOnly = false;
    bool m_dirty = true;
    bool m_gpuNewer = false;
    GLuint m_name = 0;
    GLuint m_fbo = 0;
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
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uTextured != 0) c *= texture(uTexture, vUv);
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

class GlDevice : public GpuDevice {
public:
    explicit GlDevice(std::shared_ptr<GlContext> context) : m_context(std::move(context)) {
        for (auto& m : m_transforms) MatrixIdentity(&m);
    }

    ~GlDevice() override {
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
        GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        if (!vs || !fs) return false;
        m_program = glCreateProgram();
        glAttachShader(m_program, vs);
        glAttachShader(m_program, fs);
        glLinkProgram(m_program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
        if (!ok) return false;
        m_uMatrix = glGetUniformLocation(m_program, "uMatrix");
        m_uTextured = glGetUniformLocation(m_program, "uTextured");
        glUseProgram(m_program);
        glUniform1i(glGetUniformLocation(m_program, "uTexture"), 0);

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
        return MakeBackBuffer(params);
    }

    GpuResult TestCooperativeLevel() override { return m_lost ? g_faults.lostState : GPU_OK; }

    GpuResult Reset(const GpuPresentParameters& params) override {
        if (g_faults.resetError != GPU_OK) return g_faults.resetError;
        if (m_lost && g_faults.lostState == GPUERR_DEVICELOST) return GPUERR_DEVICELOST;
        m_lost = false;
        m_inScene = false;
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

    GpuResult Present() override {
        if (m_lost) return GPUERR_DEVICELOST;
        if (g_faults.presents > 0) {
            --g_faults.presents;
            m_lost = true;
            return GPUERR_DEVICELOST;
        }
        if (!MakeCurrent(m_context.get())) return GPUERR_DEVICELOST;
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(m_context->window, &dw, &dh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlitFramebuffer(0, 0, static_cast<GLint>(m_width), static_cast<GLint>(m_height), 0, dh, dw, 0,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        SDL_GL_SwapWindow(m_context->window);
        BindTarget();
        return GPU_OK;
    }

    GpuResult Clear(std::uint32_t argb) override {
        if (m_lost) return GPU_OK;
        if (!MakeCurrent(m_context.get())) return GPUERR_INVALIDCALL;
        BindTarget();
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(m_viewport.x), static_cast<GLint>(m_viewport.y),
                  static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
        bool opaque = TargetIsOpaque();
        float a = opaque ? 1.0f : ((argb >> 24) & 0xFF) / 255.0f;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        MarkTarget();
        return GPU_OK;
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
        return Draw(vertices, count, wvp, m_texture, m_cull);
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
        return Draw(quad, 4, m, static_cast<GlTexture*>(texture), GPU_CULL_NONE);
    }

    // What the caps report, and never more than GL itself takes.
    std::uint32_t MaxTextureSize() const override {
        return std::min(static_cast<std::uint32_t>(m_maxTexture), ReportedMaxTexture());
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
        if (!MakeCurrent(m_context.get())) return GPUERR_INVALIDCALL;
        GLuint fbo = t->Framebuffer();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlitFramebuffer(source.left, source.top, source.right, source.bottom, destination.left,
                          destination.top, destination.right, destination.bottom, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        t->MarkRendered();
        BindTarget();
        return GPU_OK;
    }

    std::uint32_t BackBufferWidth() const override { return m_width; }
    std::uint32_t BackBufferHeight() const override { return m_height; }
    GpuFormat BackBufferFormat() const override { return m_format; }

    GpuResult ReadBackBuffer(std::vector<std::uint8_t>* pixels, std::uint32_t* pitch) override {
        if (!pixels || !pitch || g_faults.backBufferRead) return GPUERR_INVALIDCALL;
        if (!MakeCurrent(m_context.get())) return GPUERR_INVALIDCALL;
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(m_width) * m_height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), GL_BGRA,
                     GL_UNSIGNED_BYTE, bgra.data());
        BindTarget();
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
        Clear(0xFF000000);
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

    // Targets without alpha (the back buffer, X8 render targets) keep alpha 1.
    bool TargetIsOpaque() const { return !m_target || m_target->Format() == GPU_FMT_X8R8G8B8; }

    void BindTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, m_target ? m_target->Framebuffer() : m_backFbo);
        glViewport(static_cast<GLint>(m_viewport.x), static_cast<GLint>(m_viewport.y),
                   static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
    }

    void MarkTarget() {
        if (m_target) m_target->MarkRendered();
    }

    GpuResult Draw(const GpuVertex* vertices, std::uint32_t count, const Matrix& matrix, GlTexture* texture,
                   GpuCull cull) {
        if (!MakeCurrent(m_context.get())) return GPUERR_INVALIDCALL;
        glActiveTexture(GL_TEXTURE0);
        // Binding uploads a dirty copy; a texture is bound before its target so a
        // render target drawn into itself is never uploaded over.
        if (texture) texture->Bind();
        BindTarget();
        if (texture) glBindTexture(GL_TEXTURE_2D, texture->Bind());
        glUseProgram(m_program);
        glBindVertexArray(m_vao);
        glUniformMatrix4fv(m_uMatrix, 1, GL_FALSE, &matrix.m[0][0]);
        glUniform1i(m_uTextured, texture ? 1 : 0);
        if (m_blend) {
            glEnable(GL_BLEND);
            glBlendFunc(BlendFactor(m_source), BlendFactor(m_destination));
        } else {
            glDisable(GL_BLEND);
        }
        // Rows grow downwards in every framebuffer here, as on the desktop's screen,
        // so its counter-clockwise is GL's clockwise.
        if (cull == GPU_CULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(cull == GPU_CULL_CCW ? GL_BACK : GL_FRONT);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, TargetIsOpaque() ? GL_FALSE : GL_TRUE);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(GpuVertex)), vertices,
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(count));
        MarkTarget();
        return GPU_OK;
    }

    std::shared_ptr<GlContext> m_context;
    GLuint m_program = 0, m_vao = 0, m_vbo = 0, m_backTexture = 0, m_backFbo = 0;
    GLint m_uMatrix = -1, m_uTextured = -1;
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
};

class GlObject : public GpuObject {
public:
    GpuResult GetDeviceCaps(GpuDeviceType, GpuCaps* out) override {
        if (!out) return GPUERR_INVALIDCALL;
        if (g_faults.capsError != GPU_OK) return g_faults.capsError;
        const std::uint32_t max = ReportedMaxTexture();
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
            context->window = SDL_CreateWindow("gpu", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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
        return GPU_OK;
    }
};

}  // namespace

std::unique_ptr<GpuObject> CreateGpuObject() {
    if (g_faults.objectCreation || !EnsureSdlVideo()) return nullptr;
    return std::make_unique<GlObject>();
}

GpuFaults& GpuFaultInjection() { return g_faults; }

}  // namespace plat
