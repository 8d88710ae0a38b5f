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
    struct Item {
        const GpuCache::GpuMesh* mesh = nullptr;
        engine::Mat4 model{1.0f};
        GLsizei first = 0;
        GLsizei count = 0;
        engine::Vec4 color{1.0f};
        GLuint texture = 0;
        bool transparent = false;
        float depth = 0;  // along the camera's view, for ordering transparent parts
    };
    struct View {
        engine::Mat4 view{1.0f};
        engine::Mat4 viewProjection{1.0f};
        engine::Vec3 eye{0.0f};
    };

    struct Scene {
        std::vector<engine::MeshRenderer*> meshes;
        std::vector<engine::LineRenderer*> lines;
    };

    static View ViewOf(const engine::Camera& camera);
    // Clears for one camera, then draws the scene through it into the bound target.
    void DrawCamera(const engine::Camera& camera, const Scene& scene, GpuCache& cache, std::vector<Item>& items);
    void DrawSky(const engine::Camera& camera);
    // A band through the line's points facing the eye, with the line's first material.
    static std::shared_ptr<const engine::Mesh> LineBand(const engine::LineRenderer& line, const engine::Camera& camera);
    void AddItems(const std::shared_ptr<const engine::Mesh>& mesh, const engine::Mat4& model, const engine::Vec4& tint,
                  const View& view, GpuCache& cache, std::vector<Item>& out);
    void DrawItems(std::vector<Item>& items, const View& view);

    gl::Program program;
    GLint modelLocation = -1, viewProjectionLocation = -1, normalLocation = -1, colorLocation = -1,
          hasTextureLocation = -1, eyeLocation = -1, lightLocation = -1;
    std::unique_ptr<SimulatedRoom> room;
    gl::Program sky;
    gl::VertexArray skyVao;
    GLint skyRotationLocation = -1, skyFrustumLocation = -1, skyOrthographicLocation = -1, skyZenithLocation = -1,
          skyHorizonLocation = -1, skyGroundLocation = -1;
};

}  // namespace desktop::render
