#pragma once
// GL copies of the engine's shared, immutable data: UI pictures, mesh textures and meshes. An
// entry lives as long as its source does: Sweep drops entries whose source is gone, so a freed
// picture whose address is reused is never mistaken for the old one.

#include <memory>
#include <unordered_map>

#include "desktop/render/GlCommon.h"
#include "engine/assets/Assets.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"

namespace desktop::render {

class GpuCache {
public:
    // A UI picture as an RGBA texture with premultiplied alpha (smooth edges when scaled) and
    // mipmaps. 0 for a picture without pixels.
    GLuint Picture(const engine::ui::PicturePtr& picture);

    struct MaterialTexture {
        GLuint id = 0;
        bool translucent = false;  // some pixel is not fully opaque
    };
    // A mesh material's texture: sRGB-encoded colours, repeating, with mipmaps.
    MaterialTexture Material(const std::shared_ptr<const engine::Texture>& texture);

    struct GpuMesh {
        gl::VertexArray vao;
        gl::Buffer vertices;
        gl::Buffer indices;
        GLsizei indexCount = 0;
        // The box around the positions, in the mesh's own space: what a camera's view is tested
        // against before the mesh is drawn.
        engine::Vec3 lo{0.0f}, hi{0.0f};
        // Whether the parts' triangles close around a solid (every edge shared by two triangles
        // running it in opposite directions), and how: +1 when (b - a) x (c - a) points out of it,
        // -1 when it points in, 0 for a surface that is not closed. Seen from outside, the far
        // side of a closed solid is always hidden behind its near side.
        int closedWinding = 0;
    };
    // Positions, normals and uvs at attribute locations 0, 1, 2; 32-bit indices.
    const GpuMesh* Mesh(const std::shared_ptr<const engine::Mesh>& mesh);

    // The GL side of a render texture: a colour texture with a depth buffer, cleared to
    // transparent black when made. Null for a target the driver cannot make.
    struct GpuTarget {
        gl::Framebuffer framebuffer;
        gl::Texture color;
        gl::Renderbuffer depth;
        int width = 0, height = 0;
    };
    const GpuTarget* Target(const engine::render::RenderTexturePtr& target);
    // The target's colour texture if a camera has drawn into it, else 0.
    GLuint TargetTexture(const engine::render::RenderTexturePtr& target) const;

    // Drops the entries whose source has been freed.
    void Sweep();
    void Clear();

private:
    template <class T>
    struct Entry {
        std::weak_ptr<const void> source;
        T value;
    };
    struct TextureEntry {
        gl::Texture texture;
        bool translucent = false;
    };
    std::unordered_map<const void*, Entry<TextureEntry>> pictures;
    std::unordered_map<const void*, Entry<TextureEntry>> materials;
    std::unordered_map<const void*, Entry<GpuMesh>> meshes;
    std::unordered_map<const void*, Entry<GpuTarget>> targets;
};

}  // namespace desktop::render
