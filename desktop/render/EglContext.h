#pragma once
// A GL 3.3 core context without any window or surface (Mesa's surfaceless EGL platform): what the
// headless player and the tests draw with. It draws into framebuffer objects only.

#include <memory>

#include "engine/core/Result.h"

namespace desktop::render {

class EglContext {
public:
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Fails when the machine has no EGL with the surfaceless platform or no GL 3.3 core driver.
    static engine::Result<std::unique_ptr<EglContext>> Create();

    // Makes this context current on the calling thread (cheap when it already is).
    bool MakeCurrent();

private:
    struct Impl;
    explicit EglContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace desktop::render
