/*
 * Creates and switches between GL contexts that have no surface. Create takes the process-wide
 * display, initialising it on first use, checks that the display allows contexts without surface
 * or config, makes the context and leaves it current on the calling thread. Which API is bound is
 * per-thread EGL state that steers the creation, query and release calls, so the code binds the
 * API it means before each group of them. The destructor ends the context but leaves the display
 * running for the others.
 */
#include "desktop/render/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>

namespace desktop::render {

namespace {

// EGL hands out one display per platform and process, and eglTerminate would end every context
// made on it (and unload the driver). Several renderers may live at once or one after another (the
// cases of a test), so the display is initialised once and kept for the life of the process.
struct SharedDisplay {
    // Guards display, so two threads creating their first contexts at once initialise it a single
    // time.
    std::mutex mutex;
    EGLDisplay display = EGL_NO_DISPLAY;
};

SharedDisplay& Shared() {
    static SharedDisplay shared;
    return shared;
}

// Whether a space-separated extension list names this extension exactly.
bool HasExtension(const char* list, const std::string& name) {
    if (!list) return false;
    std::istringstream words(list);
    for (std::string word; words >> word;)
        if (word == name) return true;
    return false;
}

// eglGetError reports on the thread's latest EGL call and then resets, so this must run before any
// other EGL call follows the failed one.
std::string EglErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

engine::Result<EGLDisplay> AcquireDisplay() {
    SharedDisplay& s = Shared();
    std::lock_guard lock(s.mutex);
    if (s.display != EGL_NO_DISPLAY) return s.display;
    // Client extensions are asked for without a display. An EGL that does not support that query
    // returns null, which HasExtension treats as an empty list.
    if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless"))
        return engine::MakeError("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    // An extension function, so its address is looked up at run time instead of being linked.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return engine::MakeError("EGL has no eglGetPlatformDisplayEXT");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return engine::MakeError(EglErrorText("eglGetPlatformDisplayEXT"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return engine::MakeError(EglErrorText("eglInitialize"));
    // Stored only after eglInitialize succeeded: after a failure the field is still EGL_NO_DISPLAY
    // and the next caller tries again.
    s.display = display;
    return s.display;
}

EGLenum EglApi(GlApi api) { return api == GlApi::Es3 ? EGL_OPENGL_ES_API : EGL_OPENGL_API; }

}  // namespace

struct EglContext::Impl {
    GlApi api = GlApi::Es3;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

EglContext::EglContext(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

// The API is bound first because eglGetCurrentContext answers for the bound API. A context that is
// still current would only be marked for deletion by eglDestroyContext, so it is released on this
// thread before that.
EglContext::~EglContext() {
    if (impl->context != EGL_NO_CONTEXT) {
        eglBindAPI(EglApi(impl->api));
        if (eglGetCurrentContext() == impl->context) eglMakeCurrent(impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(impl->display, impl->context);
    }
}

engine::Result<std::unique_ptr<EglContext>> EglContext::Create(GlApi api) {
    auto display = AcquireDisplay();
    if (!display) return display.GetError();
    auto impl = std::make_unique<Impl>();
    impl->api = api;
    impl->display = *display;
    // Wrapped before the steps that can fail, so each early return below cleans up through the
    // destructor, which skips a context that was never made.
    std::unique_ptr<EglContext> context(new EglContext(std::move(impl)));
    Impl& c = *context->impl;
    const char* extensions = eglQueryString(c.display, EGL_EXTENSIONS);
    if (!HasExtension(extensions, "EGL_KHR_surfaceless_context") || !HasExtension(extensions, "EGL_KHR_no_config_context"))
        return engine::MakeError("EGL cannot make a context without a surface");
    const bool es = api == GlApi::Es3;
    if (!eglBindAPI(EglApi(api))) return engine::MakeError(EglErrorText(es ? "eglBindAPI(OpenGL ES)" : "eglBindAPI(OpenGL)"));
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    const EGLint glAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    c.context = eglCreateContext(c.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, es ? esAttributes : glAttributes);
    if (c.context == EGL_NO_CONTEXT)
        return engine::MakeError(EglErrorText(es ? "eglCreateContext (OpenGL ES 3.0)" : "eglCreateContext (OpenGL 3.3 core)"));
    if (!context->MakeCurrent()) return engine::MakeError(EglErrorText("eglMakeCurrent"));
    return context;
}

// Takes a short way out when nothing has changed, otherwise releases the other API's context and
// makes this one current. For example, after ES context A and then desktop context B were made
// current, A finds B recorded as the last one and takes the long way, which releases B.
bool EglContext::MakeCurrent() {
    // The context made current last on this thread by any renderer: while it is this one, no other
    // context has been made current through EGL since.
    static thread_local EGLContext madeCurrentLast = EGL_NO_CONTEXT;
    eglBindAPI(EglApi(impl->api));
    // Both tests are needed: the record alone would not notice a context released since, and EGL
    // alone would still name this context while one of the other API was made current after it.
    if (madeCurrentLast == impl->context && eglGetCurrentContext() == impl->context) return true;
    const GlApi other = impl->api == GlApi::Es3 ? GlApi::Gl33 : GlApi::Es3;
    eglBindAPI(EglApi(other));
    // Passing EGL_NO_CONTEXT releases the context of the bound API only, which is why the other
    // API is bound around this call.
    if (EGLContext current = eglGetCurrentContext(); current != EGL_NO_CONTEXT)
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglBindAPI(EglApi(impl->api));
    if (eglMakeCurrent(impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl->context) != EGL_TRUE) return false;
    // Recorded only on success, so a failed switch is tried in full next time.
    madeCurrentLast = impl->context;
    return true;
}

}  // namespace desktop::render
