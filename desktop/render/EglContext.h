#pragma once
// A GL context without any window or surface (Mesa's surfaceless EGL platform): OpenGL ES 3.0 or
// desktop OpenGL 3.3 core. What the headless player, the tests and hosts that only read frames back
// draw with. It draws into framebuffer objects only.

#include <memory>

#include "desktop/render/GlApi.h"
#include "engine/core/Result.h"

namespace desktop::render {

class EglContext {
public:
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Fails when the machine has no EGL with the surfaceless platform or no driver of the API.
    static engine::Result<std::unique_ptr<EglContext>> Create(GlApi api);

    // Makes this context current on the calling thread (cheap when it already is). A context of
    // the other API current on the thread is released first: EGL keeps one current context per API
    // and thread, but GL calls go to the one made current last.
    bool MakeCurrent();

private:
    struct Impl;
    explicit EglContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace desktop::render
