#pragma once
// OpenGL for the renderer's own source files (never included from a public header). The renderer
// is written against OpenGL ES 3.0, whose every call desktop GL 3.3 core has too, so one set of
// calls serves both APIs; the entry points come from the system's GL ES library (GLVND dispatches
// each call to the current context's driver, desktop or ES): no loader.

#include <GLES3/gl3.h>

#include <string>
#include <utility>

#include "desktop/render/GlApi.h"
#include "engine/core/Result.h"

namespace desktop::render::gl {

// Compiles and links a program from vertex and fragment source written without a version line:
// the version line of the API (and, for ES, the precision of floats, ints and samplers) goes
// before it. Sources use what GLSL 3.30 core and GLSL ES 3.00 share. A fragment extension (its
// name) is required by a directive right after the version line.
engine::Result<GLuint> BuildProgram(GlApi api, const char* vertexSource, const char* fragmentSource, const std::string& name,
                                    const std::string& fragmentExtension = "");

// A GL name with its delete function; moves, never copies. Deleting needs the owner's context
// current, which the renderer guarantees whenever it destroys its objects.
template <void (*Delete)(GLuint)>
class Name {
public:
    Name() = default;
    explicit Name(GLuint id) : id(id) {}
    ~Name() { Reset(); }
    Name(Name&& other) noexcept : id(std::exchange(other.id, 0)) {}
    Name& operator=(Name&& other) noexcept {
        if (this != &other) {
            Reset();
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    GLuint Get() const { return id; }
    explicit operator bool() const { return id != 0; }
    void Reset() {
        if (id) Delete(id);
        id = 0;
    }

private:
    GLuint id = 0;
};

void DeleteTexture(GLuint id);
void DeleteBuffer(GLuint id);
void DeleteVertexArray(GLuint id);
void DeleteFramebuffer(GLuint id);
void DeleteRenderbuffer(GLuint id);
void DeleteSampler(GLuint id);
void DeleteProgram(GLuint id);

using Texture = Name<DeleteTexture>;
using Buffer = Name<DeleteBuffer>;
using VertexArray = Name<DeleteVertexArray>;
using Framebuffer = Name<DeleteFramebuffer>;
using Renderbuffer = Name<DeleteRenderbuffer>;
using Sampler = Name<DeleteSampler>;
using Program = Name<DeleteProgram>;

Texture NewTexture();
Buffer NewBuffer();
VertexArray NewVertexArray();
Framebuffer NewFramebuffer();
Renderbuffer NewRenderbuffer();

// Filters and wrap mode (both axes) of the texture bound to GL_TEXTURE_2D.
void SetSampling(GLint minFilter, GLint magFilter, GLint wrap);

// Writes a frame's data at the start of a kept buffer bound to `target` (per-frame streams: the
// UI's quads, instances, line bands). The buffer's storage is remade only when the data outgrows
// it (doubling, at least `least` bytes; `capacity` tracks it), so steady frames write in place.
void WriteStream(GLenum target, const void* data, size_t bytes, size_t& capacity, size_t least);

// Positions, normals and uvs at attribute locations 0, 1, 2 of the bound vertex array, read from
// interleaved vertices of 8 floats in the bound GL_ARRAY_BUFFER: the layout of every mesh.
void PointMeshAttributes();

}  // namespace desktop::render::gl
