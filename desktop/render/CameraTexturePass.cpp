/*
 * Draws a camera texture over the whole viewport with one of two programs that share a vertex
 * shader and differ in the sampler type of the fragment shader. Init builds the GL_TEXTURE_2D
 * program, the vertex array and the sampler object, and has to succeed before Draw can show a
 * plain texture. The external program is built by PrepareExternal, called either directly or by
 * Draw when it first meets such a texture. All of it needs the context that Init ran in to be
 * current.
 */
#include "desktop/render/CameraTexturePass.h"

#include <cstring>
#include <string>

namespace desktop::render {

namespace {

// GL_TEXTURE_EXTERNAL_OES (OES_EGL_image_external); not in the ES 3.0 header.
constexpr GLenum TEXTURE_EXTERNAL = 0x8D65;
constexpr const char* EXTERNAL_EXTENSION = "GL_OES_EGL_image_external_essl3";

// The screen's corners (UV, origin bottom-left) through the display transform; the homogeneous
// texture point is divided per pixel.
const char* VERTEX = R"(
uniform mat3 uTransform;
out vec3 vTexture;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vTexture = uTransform * vec3(corner, 1.0);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
// The picture's colours as they are: already what the screen shows, not relit. One source for
// both kinds of texture, with the sampler of the kind.
std::string Fragment(const char* sampler) {
    // The sampler's type name is spliced in between "uniform " and " uPicture", so both programs
    // have the same uniform names and Build can look them up in the same way.
    return std::string("in vec3 vTexture;\nuniform ") + sampler + R"( uPicture;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uPicture, vTexture.xy / vTexture.z).rgb, 1.0);
}
)";
}

// Asks for the extensions one by one, since a desktop core profile has no single extension string.
// Whole names are compared: GL_OES_EGL_image_external alone does not count as its _essl3 variant.
bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* text = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (text && std::strcmp(reinterpret_cast<const char*>(text), name) == 0) return true;
    }
    return false;
}

}  // namespace

engine::Result<CameraTexturePass::Program> CameraTexturePass::Build(GlApi api, const std::string& fragment, const char* name,
                                                                    const char* extension) {
    auto built = gl::BuildProgram(api, VERTEX, fragment.c_str(), name, extension);
    if (!built) return built.GetError();
    Program p;
    // Takes ownership of the raw program name, so from here it is deleted with the Program.
    p.program = gl::Program(*built);
    p.transformLocation = glGetUniformLocation(*built, "uTransform");
    p.textureLocation = glGetUniformLocation(*built, "uPicture");
    return p;
}

engine::Result<void> CameraTexturePass::Init(GlApi a) {
    api = a;
    auto built = Build(api, Fragment("sampler2D"), "camera texture", "");
    if (!built) return built.GetError();
    // Set only once the build has worked: after a failed Init flat stays empty, and Draw returns
    // early for plain textures.
    flat = std::move(built).Value();
    vao = gl::NewVertexArray();
    GLuint s = 0;
    glGenSamplers(1, &s);
    // While bound, a sampler object overrides the texture's own filter and wrap settings. The
    // filter uses no mipmaps, so a picture with a single level can be sampled.
    sampler = gl::Sampler(s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return {};
}

engine::Result<void> CameraTexturePass::PrepareExternal() {
    // Repeated calls cost nothing once the program exists. A failure is not remembered, so the
    // next call goes through the checks again.
    if (external.program) return {};
    if (api != GlApi::Es3) return engine::MakeError("external textures need an OpenGL ES context; this one is desktop GL");
    if (!HasExtension(EXTERNAL_EXTENSION)) return engine::MakeError(std::string("the OpenGL ES context has no ") + EXTERNAL_EXTENSION);
    auto built = Build(api, Fragment("samplerExternalOES"), "external camera texture", EXTERNAL_EXTENSION);
    if (!built) return built.GetError();
    external = std::move(built).Value();
    return {};
}

void CameraTexturePass::Draw(const engine::CameraTextureFeed& texture) {
    const bool isExternal = texture.kind == engine::CameraTextureKind::External;
    // A renderer attached after the texture was handed over makes its program here.
    if (isExternal && !PrepareExternal()) return;
    const Program& p = isExternal ? external : flat;
    if (!p.program) return;
    const GLenum target = isExternal ? TEXTURE_EXTERNAL : GL_TEXTURE_2D;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(p.program.Get());
    // GL_FALSE means the nine floats are taken column by column, the order GLSL stores a mat3 in.
    glUniformMatrix3fv(p.transformLocation, 1, GL_FALSE, texture.uvTransform.data());
    glUniform1i(p.textureLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, texture.id);
    glBindSampler(0, sampler.Get());
    glBindVertexArray(vao.Get());
    // No vertex buffer is read: gl_VertexID 0 to 3 gives the corners (0,0), (1,0), (0,1), (1,1),
    // which the strip joins into two triangles covering clip space from -1 to 1.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    // A sampler left on unit 0 would go on overriding the settings of textures that later passes
    // bind there.
    glBindSampler(0, 0);
    glBindTexture(target, 0);
    // The depth mask also governs glClear, so leaving it off would stop later depth clears as well
    // as depth writes.
    glDepthMask(GL_TRUE);
}

}  // namespace desktop::render
