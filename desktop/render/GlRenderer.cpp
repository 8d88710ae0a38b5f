#include "desktop/render/GlRenderer.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "desktop/render/CameraTexturePass.h"
#include "desktop/render/EglContext.h"
#include "desktop/render/GlCommon.h"
#include "desktop/render/GpuCache.h"
#include "desktop/render/ScenePass.h"
#include "desktop/render/UiPass.h"
#include "engine/ar/AR.h"

namespace desktop::render {

namespace {

// Copies the frame into the window: a quad over the viewport sampling the frame's mipmaps, so a
// phone-sized frame shrinks into a desktop window smoothly.
const char* PRESENT_VERTEX = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Written in what GLSL 3.30 core and GLSL ES 3.00 share (gl::BuildProgram adds the version line).
const char* PRESENT_FRAGMENT = R"(
in vec2 vUv;
uniform sampler2D uFrame;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uFrame, vUv).rgb, 1.0);
}
)";

// Larger screens than this are refused by the GL drivers the renderer is meant for.
constexpr int MAX_SIDE = 16384;

// What the current context is: OpenGL ES ("OpenGL ES 3.2 Mesa ...") or desktop GL, and whether it
// is recent enough for the renderer.
engine::Result<GlApi> CurrentApi() {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version || !glGetString(GL_RENDERER)) return engine::MakeError("no OpenGL context is current");
    const std::string text = reinterpret_cast<const char*>(version);
    const GlApi api = text.rfind("OpenGL ES", 0) == 0 ? GlApi::Es3 : GlApi::Gl33;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    const int needMinor = api == GlApi::Es3 ? 0 : 3;
    if (major < 3 || (major == 3 && minor < needMinor))
        return engine::MakeError(std::string(api == GlApi::Es3 ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " is needed; the context has " +
                                 text);
    return api;
}

}  // namespace

const char* GlApiName(GlApi api) { return api == GlApi::Es3 ? "es3" : "gl33"; }

struct GlRenderer::Impl {
    GlRendererDef def;
    GlApi api = GlApi::Es3;               // of the context in use
    // Declared ahead of the GL objects, because members are destroyed in reverse order and the
    // objects need their context when they are deleted.
    std::unique_ptr<EglContext> context;  // Offscreen only
    std::string driverName;

    gl::Framebuffer framebuffer;
    gl::Texture color;
    gl::Renderbuffer depth;
    int width = 0, height = 0;

    GpuCache cache;
    UiPass ui;
    ScenePass scene;
    CameraTexturePass cameraTexture;
    gl::Program present;
    gl::VertexArray presentVao;

    int64_t drawn = 0;        // frames drawn so far
    int64_t readSerial = -1;  // the frame `lastRead` holds
    engine::render::FramePixels lastRead;
    std::vector<std::uint8_t> readback;  // RGBA rows as GL reads them, kept between reads
    bool reportedError = false;

    bool MakeCurrent() { return !context || context->MakeCurrent(); }
    void EnsureTarget(int w, int h);
    // Drops the errors GL holds from calls made before the renderer's (a host drawing in the same
    // context), so that CheckErrors reports only the renderer's own.
    static void ClearErrors();
    void CheckErrors(engine::Engine& engine);
};

void GlRenderer::Impl::EnsureTarget(int w, int h) {
    // The target is kept while the size stays the same; a new size replaces all three objects,
    // since the colour and depth attachments must match.
    if (framebuffer && w == width && h == height) return;
    width = w;
    height = h;
    color = gl::NewTexture();
    glBindTexture(GL_TEXTURE_2D, color.Get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::SetSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    depth = gl::NewRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, depth.Get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    framebuffer = gl::NewFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.Get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.Get());
    // Pixels read from the old target no longer count, whatever the frame count says.
    readSerial = -1;
}

void GlRenderer::Impl::ClearErrors() {
    // A lost context can answer with an error every time: a bounded number of reads.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {}
}

void GlRenderer::Impl::CheckErrors(engine::Engine& engine) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    if (!reportedError) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", error);
        engine.GetLog().Error(std::string("Renderer: GL error ") + code + " while drawing a frame");
        reportedError = true;
    }
    ClearErrors();
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

GlRenderer::~GlRenderer() {
    // GL objects go with the context that made them; in the host's context it is current now.
    if (impl->MakeCurrent()) {
        impl->cache.Clear();
        impl->ui = UiPass();
        impl->scene = ScenePass();
        impl->cameraTexture = CameraTexturePass();
        impl->present.Reset();
        impl->presentVao.Reset();
        impl->framebuffer.Reset();
        impl->color.Reset();
        impl->depth.Reset();
    }
}

engine::Result<std::unique_ptr<GlRenderer>> GlRenderer::Create(GlRendererDef def) {
    auto impl = std::make_unique<Impl>();
    impl->def = def;
    if (def.context == ContextKind::Offscreen) {
        auto context = EglContext::Create(def.api);
        if (!context) return context.GetError();
        impl->context = std::move(context).Value();
    }
    // Without a current context the GL library answers null.
    auto api = CurrentApi();
    if (!api) return api.GetError();
    impl->api = *api;
    impl->driverName = std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) + " | " +
                       reinterpret_cast<const char*>(glGetString(GL_VERSION));

    std::unique_ptr<GlRenderer> out(new GlRenderer(std::move(impl)));
    Impl& r = *out->impl;
    if (auto ok = r.ui.Init(r.api); !ok) return ok.GetError();
    if (auto ok = r.scene.Init(r.api); !ok) return ok.GetError();
    if (auto ok = r.cameraTexture.Init(r.api); !ok) return ok.GetError();
    auto present = gl::BuildProgram(r.api, PRESENT_VERTEX, PRESENT_FRAGMENT, "present");
    if (!present) return present.GetError();
    r.present = gl::Program(*present);
    r.presentVao = gl::NewVertexArray();
    return out;
}

namespace {

// The camera picture of an AR scene (one with an active AR camera); none outside AR scenes.
std::optional<engine::CameraPicture> ArScenePicture(const engine::Engine& engine) {
    const auto* session = engine.FindSystem<engine::ARSession>();
    const auto* camera = engine.FindObjectOfType<engine::ARCamera>();
    if (!session || !camera || !camera->IsActiveAndEnabled()) return std::nullopt;
    return session->Picture();
}

}  // namespace

void GlRenderer::Draw(engine::Engine& engine) {
    Impl& r = *impl;
    if (!r.MakeCurrent()) {
        engine.GetLog().Error("Renderer: the GL context cannot be made current");
        return;
    }
    r.ClearErrors();
    const engine::Platform& platform = engine.GetPlatform();
    const int w = std::clamp(platform.ScreenWidth(), 1, MAX_SIDE);
    const int h = std::clamp(platform.ScreenHeight(), 1, MAX_SIDE);
    // The host's framebuffer, where a host that draws the camera picture has just drawn it.
    GLint hostFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &hostFramebuffer);
    r.EnsureTarget(w, h);

    glBindFramebuffer(GL_FRAMEBUFFER, r.framebuffer.Get());
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The host's pictures live in its context: a renderer of its own context cannot see them.
    const std::optional<engine::CameraPicture> picture =
        r.def.context == ContextKind::CurrentContext ? ArScenePicture(engine) : std::nullopt;
    if (picture == engine::CameraPicture::HostDraws) {
        // An AR scene over the host's camera picture: its colour is kept, the scene drawn over it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(hostFramebuffer));
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, r.framebuffer.Get());
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        std::uint8_t clear[3] = {0, 0, 0};
        if (auto* system = engine.FindSystem<engine::render::RenderSystem>()) std::memcpy(clear, system->clearRgb, 3);
        glClearColor(clear[0] / 255.0f, clear[1] / 255.0f, clear[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The host's camera texture as the background, under the scene whatever its depth.
        if (picture == engine::CameraPicture::HostTexture) {
            const auto* session = engine.FindSystem<engine::ARSession>();
            if (session && session->CameraTexture()) r.cameraTexture.Draw(*session->CameraTexture());
        }
    }

    r.scene.Draw(engine, w, h, r.cache, r.def.cameraImage);
    r.ui.Draw(engine, w, h, r.cache);
    r.cache.Sweep();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++r.drawn;
    r.CheckErrors(engine);
}

engine::render::FramePixels GlRenderer::ReadPixels(engine::Engine& engine) {
    Impl& r = *impl;
    if (r.drawn == 0) Draw(engine);
    if (r.readSerial == r.drawn) return r.lastRead;
    if (!r.MakeCurrent() || !r.framebuffer) return {};
    r.ClearErrors();

    engine::render::FramePixels frame;
    frame.width = r.width;
    frame.height = r.height;
    const size_t pixels = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
    frame.rgb.resize(pixels * 3);
    // OpenGL ES reads colour back only as RGBA (desktop GL too, at its fastest): read into a kept
    // buffer, then drop the alpha while turning the rows over (GL rows start at the bottom of the
    // screen, a frame's at the top).
    r.readback.resize(pixels * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.framebuffer.Get());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, r.readback.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (int y = 0; y < r.height; ++y) {
        const std::uint8_t* from = &r.readback[static_cast<size_t>(r.height - 1 - y) * r.width * 4];
        std::uint8_t* to = &frame.rgb[static_cast<size_t>(y) * r.width * 3];
        for (int x = 0; x < r.width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    r.CheckErrors(engine);
    r.lastRead = frame;
    r.readSerial = r.drawn;
    return frame;
}

void GlRenderer::Present(int x, int y, int width, int height) {
    Impl& r = *impl;
    if (r.drawn == 0 || width <= 0 || height <= 0 || !r.MakeCurrent()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x, y, width, height);
    // Depth, scissor, blend or culling state left by the passes or the host could hide or cut the
    // quad.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.color.Get());
    // Draw writes only the full-size level, so the smaller ones are rebuilt before they are
    // sampled. The filter set with the target is plain linear and would ignore them.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glUseProgram(r.present.Get());
    glUniform1i(glGetUniformLocation(r.present.Get(), "uFrame"), 0);
    glBindVertexArray(r.presentVao.Get());
    // No vertex buffer is read: ids 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), which
    // the shader stretches over the viewport. The core profile still wants a vertex array bound.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

const std::string& GlRenderer::DriverName() const { return impl->driverName; }

engine::Result<void> GlRenderer::PrepareExternalCameraTexture() {
    Impl& r = *impl;
    if (r.def.context != ContextKind::CurrentContext)
        return engine::MakeError("the renderer draws off-screen in a context of its own, which cannot see the host's textures");
    if (!r.MakeCurrent()) return engine::MakeError("the GL context cannot be made current");
    return r.cameraTexture.PrepareExternal();
}

GlApi GlRenderer::Api() const { return impl->api; }

void InstallGlRenderer() {
    orvexapi::SetRendererFactory([](const orvexapi::RendererRequest& request) -> engine::Result<std::unique_ptr<orvexapi::HostRenderer>> {
        auto made = GlRenderer::Create(
            {.context = request.context == orvexapi::RenderContext::CurrentContext ? ContextKind::CurrentContext : ContextKind::Offscreen,
             .cameraImage = request.cameraImage ? CameraImage::SimulatedRoom : CameraImage::None,
             .api = request.desktopGl ? GlApi::Gl33 : GlApi::Es3});
        if (!made) return engine::MakeError(made.ErrorMessage());
        return std::unique_ptr<orvexapi::HostRenderer>(std::move(made).Value());
    });
}

}  // namespace desktop::render
