#pragma once
// orvex-desktop: the desktop host app. It embeds the module through the C API the way a phone app
// does, in an SDL window with an OpenGL 3.3 core context: a launcher to choose the experience and
// the session, the phone's screen drawn by the module's renderer, the host's log of every bridge
// call beside it, toasts and banners over it, the mouse and keyboard as fingers and as the phone
// moved through the simulated room, and the module's sound through SDL. docs/desktop.md has the
// controls.

#include <optional>
#include <string>

#include "desktop/app/HostSession.h"

namespace desktop::app {

struct AppOptions {
    SessionSettings session;
    int windowWidth = 1320;  // window points
    int windowHeight = 900;
    // Opens this session at once instead of showing the launcher.
    std::optional<SessionChoice> openAtStart;
    // Quits after this many seconds (0: when the window is closed); for smoke runs.
    double quitAfter = 0;
    // Writes a picture of the whole window here when quitting.
    std::string capturePath;
};

// Returns the process exit code: 0, or 1 when the window or its GL context cannot be made.
int RunDesktopApp(const AppOptions& options);

}  // namespace desktop::app
