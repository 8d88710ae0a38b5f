// The drawing side of the C interface: the installed renderer (api/HostRenderer.h) as the module's
// render backend, frame read-back and screenshots.

#include "api/orvex_render.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "api/HostRenderer.h"
#include "api/OrvexModule.h"
#include "api/orvex_ar.h"
#include "engine/ar/AR.h"
#include "engine/io/Io.h"
#include "engine/render/Renderer.h"

namespace {

engine::render::RenderSystem& Rendering(OrvexModule& module) { return module.engine->System<engine::render::RenderSystem>(); }

// Gives null in three cases: there is no render system, no backend is attached, or the backend is
// of another type than HostRenderer. Callers need just the one null check.
orvexapi::HostRenderer* HostBackend(OrvexModule& module) {
    auto* system = module.engine->FindSystem<engine::render::RenderSystem>();
    return system ? dynamic_cast<orvexapi::HostRenderer*>(system->Backend()) : nullptr;
}

// One factory serves all modules of the process. As a function-local static it is built on first
// use, so it can be installed even from another source file's static initialiser.
orvexapi::RendererFactory& Factory() {
    static orvexapi::RendererFactory factory;
    return factory;
}

}  // namespace

// Takes effect at the next orvex_attach_renderer; renderers already attached stay as they are.
// Installing an empty factory makes later attach calls end in ORVEX_ERROR_NOT_FOUND.
void orvexapi::SetRendererFactory(RendererFactory factory) { Factory() = std::move(factory); }

extern "C" {

OrvexResult orvex_attach_renderer(OrvexModule* module, unsigned flags) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    const bool offscreen = (flags & ORVEX_RENDER_OFFSCREEN) != 0;
    const bool window = (flags & ORVEX_RENDER_WINDOW_CONTEXT) != 0;
    // The other flags only modify a context choice: flags 4 alone, for example, names no place to
    // draw and is refused.
    if (!offscreen && !window) {
        module->engine->GetLog().Error("orvex_attach_renderer: say where to draw (off-screen or the window's context)");
        return ORVEX_ERROR_ARGUMENT;
    }
    return orvexapi::Guard(module, "orvex_attach_renderer", [&] {
        const orvexapi::RendererFactory& factory = Factory();
        if (!factory) {
            module->engine->GetLog().Error("Renderer not attached: this host has installed none");
            return ORVEX_ERROR_NOT_FOUND;
        }
        const bool cameraImage = (flags & ORVEX_RENDER_NO_CAMERA_IMAGE) == 0;
        const bool desktopGl = (flags & ORVEX_RENDER_DESKTOP_GL) != 0;
        // Starts out as an error so that the off-screen branch below also runs when no window
        // context was asked for. Flags 1 skip the first attempt; flags 3 try the current context
        // and go off-screen only if that fails; with flags 2 a failed attempt keeps its own
        // message for the log.
        auto made = engine::Result<std::unique_ptr<orvexapi::HostRenderer>>(engine::MakeError(""));
        // The desktop GL choice is not passed on here: it concerns only a context the renderer
        // makes itself.
        if (window) made = factory({.context = orvexapi::RenderContext::CurrentContext, .cameraImage = cameraImage});
        if (!made && offscreen)
            made = factory({.context = orvexapi::RenderContext::Offscreen, .cameraImage = cameraImage, .desktopGl = desktopGl});
        if (!made) {
            module->engine->GetLog().Error("Renderer not attached: " + made.ErrorMessage());
            return ORVEX_ERROR_INTERNAL;
        }
        // The name has to be read before the next line moves the renderer into the render system.
        // That line is reached only with a renderer in hand, so the error returns above do not
        // touch the backend already attached.
        module->engine->GetLog().Info("Renderer: " + made.Value()->DriverName());
        Rendering(*module).SetBackend(std::move(made).Value());
        return ORVEX_OK;
    });
}

OrvexResult orvex_detach_renderer(OrvexModule* module) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_detach_renderer", [&] {
        // Detaching when nothing is attached, or when there is no render system, still succeeds,
        // so cleanup code may call this unconditionally.
        if (auto* system = module->engine->FindSystem<engine::render::RenderSystem>()) system->SetBackend(nullptr);
        return ORVEX_OK;
    });
}

int orvex_has_renderer(const OrvexModule* module) {
    if (!module) return 0;
    auto* system = module->engine->FindSystem<engine::render::RenderSystem>();
    return system && system->HasBackend() ? 1 : 0;
}

OrvexResult orvex_read_pixels(OrvexModule* module, uint8_t* rgb, size_t capacity, int* width, int* height) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_read_pixels", [&] {
        const engine::render::FramePixels frame = Rendering(*module).ReadScreen();
        // The size is written before the buffer is looked at, so a caller whose buffer is missing
        // or too small still learns what to allocate: a 1080 by 1920 frame needs 1080 * 1920 * 3 =
        // 6220800 bytes. Each call reads the screen anew, the one that only asks for the size
        // included.
        if (width) *width = frame.width;
        if (height) *height = frame.height;
        if (!rgb) return ORVEX_OK;
        if (capacity < frame.rgb.size()) return ORVEX_ERROR_ARGUMENT;
        std::memcpy(rgb, frame.rgb.data(), frame.rgb.size());
        return ORVEX_OK;
    });
}

OrvexResult orvex_write_screenshot(OrvexModule* module, const char* path) {
    if (!module || !path || !*path) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_write_screenshot", [&] {
        // Not const, unlike the frame in orvex_read_pixels, so that its pixel buffer can be moved
        // into the image instead of copied.
        engine::render::FramePixels frame = Rendering(*module).ReadScreen();
        engine::io::Image image{.width = frame.width, .height = frame.height, .channels = 3, .pixels = std::move(frame.rgb)};
        if (auto written = engine::io::WritePng(path, image); !written) {
            module->engine->GetLog().Error(std::string("Screenshot ") + path + " not written: " + written.ErrorMessage());
            return ORVEX_ERROR_INTERNAL;
        }
        return ORVEX_OK;
    });
}

OrvexResult orvex_present(OrvexModule* module, int x, int y, int width, int height) {
    // Only the size is checked; x and y go to the renderer as given, so a viewport may start at
    // negative coordinates.
    if (!module || width <= 0 || height <= 0) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_present", [&] {
        orvexapi::HostRenderer* renderer = HostBackend(*module);
        if (!renderer) return ORVEX_ERROR_NOT_FOUND;
        renderer->Present(x, y, width, height);
        return ORVEX_OK;
    });
}

char* orvex_renderer_name(OrvexModule* module) {
    if (!module) return nullptr;
    // A backend that is not a HostRenderer gives NULL here although orvex_has_renderer reports 1
    // for it.
    orvexapi::HostRenderer* renderer = HostBackend(*module);
    return renderer ? orvexapi::CopyString(renderer->DriverName()) : nullptr;
}

// The camera picture as a host texture: kept in the AR session; an external one only when the
// attached renderer can sample it.
OrvexResult orvex_ar_set_camera_texture(OrvexModule* module, unsigned textureId, OrvexArTextureKind kind, const float uvTransform[9]) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_ar_set_camera_texture", [&] {
        // Logs the reason and hands the code back, so each refusal is a single return. All of them
        // happen without a new feed having been stored by this function.
        auto refuse = [&](OrvexResult code, const std::string& why) {
            module->engine->GetLog().Error("orvex_ar_set_camera_texture: " + why);
            return code;
        };
        if (!uvTransform) return refuse(ORVEX_ERROR_ARGUMENT, "no UV transform");
        engine::CameraTextureFeed feed{.id = textureId};
        // Copies exactly nine floats in the caller's column order; the caller's array is not
        // needed after the call.
        std::copy(uvTransform, uvTransform + 9, feed.uvTransform.begin());
        if (kind == ORVEX_AR_TEXTURE_2D) {
            feed.kind = engine::CameraTextureKind::Texture2D;
        } else if (kind == ORVEX_AR_TEXTURE_EXTERNAL_OES) {
            feed.kind = engine::CameraTextureKind::External;
        } else {
            // A C caller can pass any integer as the enum, so values outside the two known kinds
            // do arrive here.
            return refuse(ORVEX_ERROR_ARGUMENT, "unknown texture kind " + std::to_string(kind));
        }
        engine::ARSession& session = module->engine->System<engine::ARSession>();
        // The input first: a malformed call is an argument error whatever the renderer.
        if (auto valid = engine::ARSession::CheckCameraTexture(feed); !valid) return refuse(ORVEX_ERROR_ARGUMENT, valid.ErrorMessage());
        // Only the external kind depends on the renderer. A 2D texture is accepted with none
        // attached and simply waits in the session.
        if (feed.kind == engine::CameraTextureKind::External) {
            orvexapi::HostRenderer* renderer = HostBackend(*module);
            if (!renderer) return refuse(ORVEX_ERROR_NOT_FOUND, "an external texture needs a renderer attached");
            if (auto ready = renderer->PrepareExternalCameraTexture(); !ready) return refuse(ORVEX_ERROR_NOT_FOUND, ready.ErrorMessage());
        }
        // The last step, after the renderer has agreed: storing the feed earlier would leave the
        // session with an external texture that the call then reports as refused.
        if (auto set = session.SetCameraTexture(feed); !set) return refuse(ORVEX_ERROR_ARGUMENT, set.ErrorMessage());
        return ORVEX_OK;
    });
}

}  // extern "C"
