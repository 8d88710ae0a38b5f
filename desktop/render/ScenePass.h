#pragma once
// Draws the camera image and the 3D scene: every active mesh and line renderer through every
// active camera, in camera depth order, opaque parts first, then transparent parts from far to
// near. Cameras with a target texture draw into it first; then the screen's cameras draw, each
// clearing as its clear flags say (a colour, a sky, or depth only over what lies behind).

#include <memory>
#include <vector>

#include "desktop/render/GlRenderer.h"
#include "desktop/render/GpuCache.h"
#include "desktop/render/SimulatedRoom.h"

namespace desktop::render {

class ScenePass {
public:
    engine::Result<void> Init(GlApi api);
    // Draws into the bound target (already cleared to the clear colour) of the given size.
    void Draw(engine::Engine& engine, int width, int height, GpuCache& cache, CameraImage cameraImage);

private:
    // One part of a mesh to draw: repeated meshes (trees, boxes, markers) share everything but
    // their instance data, and are drawn as one instanced draw.
    struct Item {
        const GpuCache::GpuMesh* mesh = nullptr;
        GLsizei first = 0;
        GLsizei count = 0;
        GLuint texture = 0;
        bool transparent = false;
        float depth = 0;  // along the camera's view, for ordering transparent parts
        engine::Mat4 model{1.0f};
        engine::Vec4 color{1.0f};
        uint32_t order = 0;  // place in the queue: keeps the sort stable without a sort that allocates
        // The hidden far side of a closed solid seen from outside is left out: GL_CCW or GL_CW is
        // the winding of its near side on the screen; 0 draws both sides.
        GLenum nearSide = 0;
        bool SharesDraw(const Item& o) const {
            return mesh == o.mesh && first == o.first && count == o.count && texture == o.texture && transparent == o.transparent &&
                   nearSide == o.nearSide;
        }
    };
    // What each instance of a draw carries (vertex attributes 3 to 10, one step per instance).
    struct Instance {
        float model[16];
        float normal[9];  // the model's normal matrix
        float color[4];
    };
    struct View {
        engine::Mat4 view{1.0f};
        engine::Mat4 viewProjection{1.0f};
        engine::Vec3 eye{0.0f};
        // The six sides of what the camera sees, (normal, offset) pointing inwards in world space.
        engine::Vec4 planes[6];
        float orientation = 0;  // the determinant of viewProjection: its sign says how it turns windings
        // Whether a box in a model's space lies wholly outside the view.
        bool Outside(const engine::Mat4& model, const engine::Vec3& lo, const engine::Vec3& hi) const;
        // Whether the box lies wholly beyond the near side (so the eye is outside it, and nothing
        // of it is cut away at the near side).
        bool BeyondNear(const engine::Mat4& model, const engine::Vec3& lo, const engine::Vec3& hi) const;
    };

    static View ViewOf(const engine::Camera& camera);
    // Clears for one camera, then draws the scene through it into the bound target.
    void DrawCamera(const engine::Camera& camera, GpuCache& cache);
    void DrawSky(const engine::Camera& camera);
    // Appends a band through the line's points facing the eye to the frame's line stream, and its
    // item (the line's first material).
    void AddLineBand(const engine::LineRenderer& line, const engine::Camera& camera, const View& view, GpuCache& cache);
    void AddItems(const engine::Mesh& mesh, const GpuCache::GpuMesh* gpu, const engine::Mat4& model, const engine::Vec4& tint,
                  const View& view, GpuCache& cache);
    // Draws the queued items (opaque ones grouped, then transparent ones far to near) and empties
    // the queue.
    void DrawItems(const View& view);
    // Uploads the line stream when lines were added since the last upload.
    void UploadLines();

    gl::Program program;
    GLint viewProjectionLocation = -1, hasTextureLocation = -1, eyeLocation = -1, lightLocation = -1, textureLocation = -1,
          ambientLocation = -1;
    std::unique_ptr<SimulatedRoom> room;
    gl::Program sky;
    gl::VertexArray skyVao;
    GLint skyRotationLocation = -1, skyFrustumLocation = -1, skyOrthographicLocation = -1, skyZenithLocation = -1, skyHorizonLocation = -1,
          skyGroundLocation = -1;

    // Per-instance data of a frame, in one kept buffer written from the start each time items are
    // drawn; it grows and never shrinks.
    gl::Buffer instanceBuffer;
    size_t instanceBytes = 0;
    // The line bands of a camera: one kept vertex and index buffer, rewritten for each camera.
    GpuCache::GpuMesh lineStream;
    size_t lineVertexBytes = 0, lineIndexBytes = 0;
    bool linesDirty = false;

    // Kept between frames, so that a steady frame allocates nothing.
    std::vector<engine::Camera*> cameras;
    std::vector<engine::MeshRenderer*> meshes;
    std::vector<engine::LineRenderer*> lines;
    std::vector<engine::MeshRenderer*> allMeshes;
    std::vector<engine::LineRenderer*> allLines;
    std::vector<Item> items;
    std::vector<Instance> instances;
    std::vector<float> lineVertices;
    std::vector<uint32_t> lineIndices;
    std::vector<engine::Vec3> linePoints;
    std::vector<float> lineAlong;
};

}  // namespace desktop::render
