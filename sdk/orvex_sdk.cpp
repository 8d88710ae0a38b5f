// The shared library's own part: liborvex.so is the C interface with the module, its engine layer
// and the OpenGL render backend inside (see cmake/OrvexSdk.cmake). A host of the library cannot call
// the backend's C++ installer, so the library installs the OpenGL renderer when it is loaded:
// orvex_attach_renderer then works as api/orvex_render.h says.

#include "desktop/render/GlRenderer.h"

namespace {

struct InstallRendererOnLoad {
    InstallRendererOnLoad() { desktop::render::InstallGlRenderer(); }
};

const InstallRendererOnLoad installRendererOnLoad;

}  // namespace

// A static host pulls this file out of liborvex.a by naming this symbol (the CMake package and
// pkg-config's static flags do: -Wl,--undefined=orvexsdk_renderer_anchor); the shared library
// has it inside.
extern "C" {
int orvexsdk_renderer_anchor = 1;
}
