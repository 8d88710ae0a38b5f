#pragma once
// The OpenGL renderer: the backend of the engine's render system for the desktop host app, the
// headless player and the library a host app links (OpenGL ES 3.0 or desktop OpenGL 3.3 core, from
// one set of shaders; Mesa's llvmpipe on machines without a graphics card).
//
// Each frame it draws, into a target of the screen's size:
//   1. the camera image: in a scene with an AR camera, the simulated room the AR session stands in
//      for (its floor and any further planes, walls, a rug, a door and a window), seen from the
//      device pose, or in the host's context the host's camera picture (kept as the host drew it
//      into its framebuffer, or its texture drawn full-screen through its display transform);
//      otherwise the render system's clear colour;
//   2. the 3D scene through every active camera in depth order, each camera first clearing as its
//      clear flags say (its background colour, its sky, or depth only, over the camera image): the
//      mesh renderers with their base colours and textures under one light, and the line renderers
//      as bands facing the camera, opaque ones first, then transparent ones (detected planes,
//      effects) from far to near. Cameras with a target texture draw into it before the screen's
//      cameras, so the raw images showing it (a map) show this frame's picture;
//   3. the UI on top, in the UI's drawing order: pictures, plain colours, raw images, texts (glyphs
//      from the text's font), clipped by masks (rectangles, or the shape of a mask's picture),
//      faded by canvas groups, turned by rotations.
// The camera image always lies behind the 3D content, as on a phone, where the scene is drawn over
// the camera feed.
//
//     auto renderer = desktop::render::GlRenderer::Create({.context = ContextKind::Offscreen});
//     if (!renderer) { /* no GL here: renderer.ErrorMessage() */ }
//     engine.System<engine::render::RenderSystem>().SetBackend(std::move(renderer).Value());
//
// Hosts on the C interface call InstallGlRenderer() once, then orvex_attach_renderer.
//
// All calls are made on the thread that created the renderer. GL types stay inside the library.

#include <memory>
#include <string>

#include "api/HostRenderer.h"
#include "desktop/render/GlApi.h"
#include "engine/core/Result.h"
#include "engine/render/Renderer.h"

namespace desktop::render {

enum class ContextKind {
    // The renderer makes its own context without a window (EGL surfaceless) of the API the
    // definition names and draws into an off-screen target: the headless player, tests, a host
    // that only reads frames back.
    Offscreen,
    // The host has made a context current (its window's: OpenGL ES 3.0 or GL 3.3 core, told apart
    // by its version string) and keeps it current whenever the renderer is used or destroyed;
    // Present copies the frame into the window.
    CurrentContext,
};

enum class CameraImage {
    // The simulated room behind AR scenes (scenes with an AR camera).
    SimulatedRoom,
    // Only the clear colour.
    None,
};

struct GlRendererDef {
    ContextKind context = ContextKind::Offscreen;
    CameraImage cameraImage = CameraImage::SimulatedRoom;
    // The API of an off-screen context (a current context is taken as it is): OpenGL ES 3.0, as on a
    // phone, unless asked otherwise.
    GlApi api = GlApi::Es3;
};

class GlRenderer : public orvexapi::HostRenderer {
public:
    ~GlRenderer() override;

    // Fails (with the reason) when no suitable GL context can be had.
    static engine::Result<std::unique_ptr<GlRenderer>> Create(GlRendererDef def = {});

    void Draw(engine::Engine& engine) override;
    engine::render::FramePixels ReadPixels(engine::Engine& engine) override;

    // Draws the frame drawn last into the current context's window (framebuffer 0), filling the
    // viewport rectangle (window pixels, origin bottom-left) with the frame scaled smoothly.
    // Leaves framebuffer 0 bound. Does nothing before the first frame.
    void Present(int x, int y, int width, int height) override;

    // "renderer | version" of the GL driver.
    const std::string& DriverName() const override;
    // In the host's OpenGL ES context with GL_OES_EGL_image_external_essl3 only.
    engine::Result<void> PrepareExternalCameraTexture() override;
    // The API of the context the renderer draws with.
    GlApi Api() const;

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

// Installs the OpenGL renderer as the one the C interface attaches (orvex_attach_renderer).
void InstallGlRenderer();

}  // namespace desktop::render
