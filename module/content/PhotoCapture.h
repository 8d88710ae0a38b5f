#pragma once
// Photos of what the user sees: the camera image with the placed 3D content, without the module's
// own UI. The photo buttons of the showcase, fireworks and treasure hunt controllers run
// `CaptureARScene` as a routine:
//
//     void ARPlacement::OnCaptureButtonClicked() {
//         StartRoutine(orvex::CaptureARScene(*this, canvansForUI, orvex::PhotoFolder::TemporaryCache));
//     }
//
// The UI root is hidden for exactly one drawn frame: the frame in which the routine starts is
// drawn without it and read back at its end; the root is shown again before the next frame. The
// photo is "ARPhoto.png" in the folder, 8-bit RGB, the screen's size, top row = top of the
// screen; each photo replaces the previous one, so the host must take it before the next capture.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace orvex {

enum class PhotoFolder {
    TemporaryCache,  // the platform's cache directory (showcase, fireworks)
    PersistentData,  // the persistent data directory (treasure hunt)
};

inline constexpr const char* PHOTO_FILE_NAME = "ARPhoto.png";

// Hides `canvansForUI`, waits for the frame to be drawn, reads the screen, writes the PNG
// atomically, shows `canvansForUI` again and hands the file's full path to the host
// (`PlatformManager::SaveImg`). When the file cannot be written the failure is logged and the host
// is not told. Run it as a routine of `controller`.
engine::Routine CaptureARScene(engine::Component& controller, engine::Handle<engine::Object> canvansForUI, PhotoFolder folder);

}  // namespace orvex
