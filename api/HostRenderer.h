#pragma once
// The renderer behind the drawing side of the C interface (api/orvex_render.h): the engine's render
// backend, plus what a host needs of it (copying the frame into its window, the driver's name).
// A backend library implements it and installs the way to make one before a host attaches a
// renderer; the desktop's OpenGL renderer does so with desktop::render::InstallGlRenderer():
//
//     orvexapi::SetRendererFactory([](const orvexapi::RendererRequest& request) { ... });
//
// Without a factory orvex_attach_renderer fails with ORVEX_ERROR_NOT_FOUND. Internal to api/ and
// the backends; hosts see only orvex_render.h.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/Renderer.h"

namespace orvexapi {

class HostRenderer : public engine::render::RendererBackend {
public:
    // Draws the frame drawn last into the host's window (framebuffer 0 of the current context),
    // filling the viewport rectangle (window pixels, origin bottom-left). Nothing before the first
    // frame.
    virtual void Present(int x, int y, int width, int height) = 0;
    // "renderer | version" of the driver.
    virtual const std::string& DriverName() const = 0;
    // Whether the renderer can draw the camera picture from an external texture of the host's
    // context (making what it needs for it now), or why not. None can by default.
    virtual engine::Result<void> PrepareExternalCameraTexture() { return engine::MakeError("this renderer draws no external textures"); }
};

enum class RenderContext {
    Offscreen,       // the renderer makes its own context without a window
    CurrentContext,  // the host's context, current on this thread
};

struct RendererRequest {
    RenderContext context = RenderContext::Offscreen;
    // The simulated room behind AR scenes; without it only the clear colour.
    bool cameraImage = true;
    // An off-screen context of desktop OpenGL 3.3 core instead of OpenGL ES 3.0.
    bool desktopGl = false;
};

// Makes a renderer, or says why it cannot.
using RendererFactory = std::function<engine::Result<std::unique_ptr<HostRenderer>>(const RendererRequest&)>;

// Installs the factory orvex_attach_renderer uses (replacing one installed before).
void SetRendererFactory(RendererFactory factory);

}  // namespace orvexapi
