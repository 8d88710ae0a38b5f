#pragma once
// The renderer interface. The engine knows how to ask for a drawn frame and for its pixels; the
// drawing itself is a backend the host plugs in (the OpenGL renderer of the desktop app and of the
// headless player). Without a backend, frames are not drawn and a read-back gives a frame of the
// screen's size in the clear colour.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/PageMemory.h"

namespace engine::render {

// A texture that a camera draws into instead of the screen (a map camera's picture shown by a UI
// raw image). The object only names the target and fixes its size; the pixels live with the
// renderer backend, which makes them on first use and drops them when the last holder lets go.
// Without a backend nothing is drawn into it and a raw image showing it draws its plain colour.
struct RenderTexture {
    std::string name;
    int width = 0;
    int height = 0;
};
using RenderTexturePtr = std::shared_ptr<const RenderTexture>;

// A render target of the given size in pixels (each side at least 1).
inline RenderTexturePtr MakeRenderTexture(std::string name, int width, int height) {
    return std::make_shared<const RenderTexture>(RenderTexture{std::move(name), width < 1 ? 1 : width, height < 1 ? 1 : height});
}

// A drawn frame: width * height pixels of 8-bit RGB, top row first (the top of the screen).
struct FramePixels {
    int width = 0;
    int height = 0;
    PageBytes rgb;
};

class RendererBackend {
public:
    virtual ~RendererBackend() = default;
    // Draws the current state of the engine (3D scene, then UI) into the screen-sized target.
    virtual void Draw(Engine& engine) = 0;
    // The pixels of the frame drawn last; a backend that has drawn nothing yet draws first.
    virtual FramePixels ReadPixels(Engine& engine) = 0;
};

// The engine system that runs the backend in the frame's render step and answers read-backs.
class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(Engine& engine) : engine(engine) {}

    void SetBackend(std::unique_ptr<RendererBackend> backend) { this->backend = std::move(backend); }
    RendererBackend* Backend() const { return backend.get(); }
    bool HasBackend() const { return backend != nullptr; }

    // The frame as drawn last (see RendererBackend::ReadPixels), or, without a backend, a frame of
    // the screen's size filled with the clear colour.
    FramePixels ReadScreen();
    // The colour of an undrawn screen (the camera image stands behind everything on a phone).
    std::uint8_t clearRgb[3] = {0, 0, 0};
    int64_t DrawnFrames() const { return drawnFrames; }

    void OnFrame(FramePhase phase) override {
        if (phase == FramePhase::Render && backend) {
            backend->Draw(engine);
            ++drawnFrames;
        }
    }

private:
    Engine& engine;
    std::unique_ptr<RendererBackend> backend;
    int64_t drawnFrames = 0;
};

inline FramePixels RenderSystem::ReadScreen() {
    if (backend) return backend->ReadPixels(engine);
    FramePixels f;
    f.width = engine.GetPlatform().ScreenWidth();
    f.height = engine.GetPlatform().ScreenHeight();
    f.rgb.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height) * 3);
    for (size_t i = 0; i < f.rgb.size(); i += 3) {
        f.rgb[i] = clearRgb[0];
        f.rgb[i + 1] = clearRgb[1];
        f.rgb[i + 2] = clearRgb[2];
    }
    return f;
}

}  // namespace engine::render
