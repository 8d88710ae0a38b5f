/*
 * Takes a picture of the screen without the UI and passes its path to the host. The routine hides
 * the UI root, waits for the end of the frame, then has WritePhoto read the screen and save the
 * PNG. It gets back a path or an error, and the UI returns in both cases.
 */
#include "module/content/PhotoCapture.h"

#include "engine/Engine.h"
#include "engine/io/Io.h"
#include "engine/render/Renderer.h"
#include "module/host/PlatformManager.h"

namespace orvex {

namespace {

engine::Result<std::string> WritePhoto(engine::Engine& engine, PhotoFolder folder) {
    const engine::Platform& platform = engine.GetPlatform();
    const std::string& directory = folder == PhotoFolder::PersistentData ? platform.PersistentDir() : platform.CacheDir();
    if (directory.empty()) return engine::MakeError("the platform gave no folder for photos");

    engine::render::FramePixels frame = engine.System<engine::render::RenderSystem>().ReadScreen();
    const engine::io::Image image{.width = frame.width, .height = frame.height, .channels = 3, .pixels = std::move(frame.rgb)};
    ORVEX_TRY(engine::io::MakeDirectories(directory));
    const std::string path = engine::io::JoinPath(directory, PHOTO_FILE_NAME);
    ORVEX_TRY(engine::io::WritePng(path, image));
    return path;
}

}  // namespace

engine::Routine CaptureARScene(engine::Component& controller, engine::Handle<engine::Object> canvansForUI, PhotoFolder folder) {
    engine::Engine& engine = controller.GetEngine();
    if (engine::Object* ui = canvansForUI.Get(); ui && ui->ActiveSelf()) ui->SetActive(false);
    // Resumes after this frame has been drawn, without the UI.
    co_await engine::EndOfFrame();

    engine::Result<std::string> path = WritePhoto(engine, folder);
    // Comes before the error check, so that a failed photo does not leave the UI hidden. The
    // handle is resolved anew because the object may be gone after the wait.
    if (engine::Object* ui = canvansForUI.Get()) ui->SetActive(true);
    if (!path) {
        engine.GetLog().Error(std::string("Photo not saved: ") + path.ErrorMessage());
        co_return;
    }
    PlatformManager::Instance(engine).SaveImg(path.Value());
}

}  // namespace orvex
