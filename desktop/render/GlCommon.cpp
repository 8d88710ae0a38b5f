/*
 * Holds the GL helpers the render passes share: building programs from source without a version
 * line, making and deleting GL objects, and filling buffers and textures. BuildProgram compiles
 * both stages through Compile, which puts the API's header lines before the source, and hands the
 * caller a raw program name to own. The New functions return owning wrappers whose destructors
 * call the Delete functions here. The buffer, attribute and sampling helpers act on whatever the
 * caller has bound, so binding comes first.
 */
#include "desktop/render/GlCommon.h"

#include <algorithm>
#include <vector>

namespace desktop::render::gl {

namespace {

// GLSL wants the version before anything else in the source, and the newline keeps what follows
// off its line.
const char* Version(GlApi api) { return api == GlApi::Es3 ? "#version 300 es\n" : "#version 330 core\n"; }

// GLSL ES has no default float precision in fragment shaders, so sources without one would not
// compile there. Desktop GL gets an empty string.
const char* Precision(GlApi api) {
    return api == GlApi::Es3 ? "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n" : "";
}

// On success the caller owns the shader. On failure it is deleted here, after its log has been
// read, and the log becomes part of the error.
engine::Result<GLuint> Compile(GlApi api, GLenum stage, const char* source, const std::string& name, const std::string& extension) {
    const GLuint shader = glCreateShader(stage);
    // An extension directive goes before everything but the version line.
    const std::string directive = extension.empty() ? "" : "#extension " + extension + " : require\n";
    const char* parts[] = {Version(api), directive.c_str(), Precision(api), source};
    glShaderSource(shader, 4, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // GL counts the terminating zero in the length and reports 0 when there is no log. At
        // least one zero byte is kept, so text.data() is a valid string either way.
        std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
        glDeleteShader(shader);
        return engine::MakeError("shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + text.data());
    }
    return shader;
}

}  // namespace

engine::Result<GLuint> BuildProgram(GlApi api, const char* vertexSource, const char* fragmentSource, const std::string& name,
                                    const std::string& fragmentExtension) {
    auto vs = Compile(api, GL_VERTEX_SHADER, vertexSource, name, "");
    if (!vs) return vs.GetError();
    auto fs = Compile(api, GL_FRAGMENT_SHADER, fragmentSource, name, fragmentExtension);
    if (!fs) {
        // The vertex shader has already compiled and has no other owner, so it must go before this
        // return.
        glDeleteShader(*vs);
        return fs.GetError();
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, *vs);
    glAttachShader(program, *fs);
    glLinkProgram(program);
    // Shaders attached to a program are only marked here and go away with it. Doing this before
    // the link check covers both outcomes.
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
        glDeleteProgram(program);
        return engine::MakeError("program " + name + " does not link: " + text.data());
    }
    return program;
}

// These give each GL delete call the one signature, void(GLuint), that Name takes as its template
// argument. Most of the GL calls want a count and a pointer instead.
void DeleteTexture(GLuint id) { glDeleteTextures(1, &id); }
void DeleteBuffer(GLuint id) { glDeleteBuffers(1, &id); }
void DeleteVertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
void DeleteFramebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
void DeleteRenderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
void DeleteSampler(GLuint id) { glDeleteSamplers(1, &id); }
void DeleteProgram(GLuint id) { glDeleteProgram(id); }

Texture NewTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return Texture(id);
}

Buffer NewBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return Buffer(id);
}

VertexArray NewVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return VertexArray(id);
}

Framebuffer NewFramebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return Framebuffer(id);
}

Renderbuffer NewRenderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return Renderbuffer(id);
}

// The capacity must belong to the buffer bound to target. With least 4096 and capacity 0, writing
// 1200 bytes allocates 4096; a later 5000 bytes allocates 8192, the larger of 5000 and twice 4096.
// Growing discards the old contents, which is fine because each write starts again at offset 0.
// Zero bytes upload nothing.
void WriteStream(GLenum target, const void* data, size_t bytes, size_t& capacity, size_t least) {
    if (bytes > capacity) {
        capacity = std::max(bytes, std::max(capacity * 2, least));
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// A vertex takes 32 bytes, with the position at byte 0, the normal at 12 and the uv at 24.
// glVertexAttribPointer records the buffer bound at the time of the call in the vertex array, so
// both must be bound beforehand.
void PointMeshAttributes() {
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
}

// Changes the texture bound on the active unit, and the settings stay with that texture. GL's
// default minifying filter expects mipmaps, so a texture with one level needs another filter
// before it can be sampled.
void SetSampling(GLint minFilter, GLint magFilter, GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace desktop::render::gl
