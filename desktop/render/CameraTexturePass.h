#pragma once
// Draws the host's camera texture as the background of an AR scene: one full-screen quad before
// the scene, sampling the texture through its display transform (screen UV, origin bottom-left ->
// texture UV), writing no depth and shown as it is (no light). A GL_TEXTURE_2D is drawn on both
// APIs; an external texture (GL_TEXTURE_EXTERNAL_OES) only on OpenGL ES with
// GL_OES_EGL_image_external_essl3, its program made the first time one is asked for.

#include <string>

#include "desktop/render/GlCommon.h"
#include "engine/ar/AR.h"

namespace desktop::render {

class CameraTexturePass {
public:
    engine::Result<void> Init(GlApi api);
    // Makes the program for external textures, or says why this context cannot sample them.
    engine::Result<void> PrepareExternal();
    // Draws the texture over the bound target's viewport. An external texture in a context that
    // cannot sample one draws nothing.
    void Draw(const engine::CameraTextureFeed& texture);

private:
    struct Program {
        gl::Program program;
        GLint transformLocation = -1, textureLocation = -1;
    };
    static engine::Result<Program> Build(GlApi api, const std::string& fragment, const char* name, const char* extension);

    GlApi api = GlApi::Es3;
    Program flat;      // GL_TEXTURE_2D
    Program external;  // GL_TEXTURE_EXTERNAL_OES, once prepared
    gl::VertexArray vao;
    gl::Sampler sampler;  // linear, clamped: the host's texture parameters stay as they are
};

}  // namespace desktop::render
