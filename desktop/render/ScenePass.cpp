#include "desktop/render/ScenePass.h"

#include <algorithm>

#include "engine/ar/AR.h"

namespace desktop::render {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

const char* MESH_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// One light from above, front left, and an ambient share so nothing turns black. Colours are
// linear (materials and sRGB textures) and written sRGB-encoded, as the screen shows them. Faces
// are lit from whichever side the camera sees.
const char* MESH_FRAGMENT = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform bool uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uEye;
uniform vec3 uLight;
out vec4 fragColor;
vec3 ToSrgb(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
    vec4 base = uColor;
    if (uHasTexture) base *= texture(uTexture, vUv);
    vec3 n = length(vNormal) > 1e-6 ? normalize(vNormal) : uLight;
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float light = 0.5 + 0.6 * max(dot(n, uLight), 0.0);
    fragColor = vec4(ToSrgb(clamp(base.rgb * light, 0.0, 1.0)), clamp(base.a, 0.0, 1.0));
}
)";

const Vec3 LIGHT_DIRECTION = glm::normalize(Vec3(0.35f, 1.0f, -0.45f));

}  // namespace

engine::Result<void> ScenePass::Init() {
    auto built = gl::BuildProgram(MESH_VERTEX, MESH_FRAGMENT, "mesh");
    if (!built) return built.GetError();
    program = gl::Program(*built);
    const GLuint p = program.Get();
    modelLocation = glGetUniformLocation(p, "uModel");
    viewProjectionLocation = glGetUniformLocation(p, "uViewProjection");
    normalLocation = glGetUniformLocation(p, "uNormalMatrix");
    colorLocation = glGetUniformLocation(p, "uColor");
    hasTextureLocation = glGetUniformLocation(p, "uHasTexture");
    eyeLocation = glGetUniformLocation(p, "uEye");
    lightLocation = glGetUniformLocation(p, "uLight");
    return {};
}

ScenePass::View ScenePass::ViewOf(const engine::Camera& camera) {
    View v;
    v.view = camera.ViewMatrix();
    v.viewProjection = camera.ProjectionMatrix() * v.view;
    v.eye = camera.Owner().Position();
    return v;
}

void ScenePass::AddItems(const std::shared_ptr<const engine::Mesh>& mesh, const Mat4& model, const Vec4& tint,
                         const View& view, GpuCache& cache, std::vector<Item>& out) {
    const GpuCache::GpuMesh* gpu = cache.Mesh(mesh);
    if (!gpu) return;
    const Vec3 center = Vec3(model * Vec4(mesh->bounds.center, 1.0f));
    const float depth = (view.view * Vec4(center, 1.0f)).z;
    for (const engine::MeshPart& part : mesh->parts) {
        const GLsizei first = static_cast<GLsizei>(std::min<size_t>(part.firstIndex, mesh->indices.size()));
        const GLsizei count = static_cast<GLsizei>(
            std::min<size_t>(part.indexCount, mesh->indices.size() - static_cast<size_t>(first)));
        if (count <= 0) continue;
        Item item;
        item.mesh = gpu;
        item.model = model;
        item.first = first;
        item.count = count;
        item.color = part.material.baseColor * tint;
        const GpuCache::MaterialTexture texture = cache.Material(part.material.baseColorTexture);
        item.texture = texture.id;
        item.transparent = item.color.a < 0.999f || texture.translucent;
        item.depth = depth;
        if (item.color.a <= 0.0f) continue;
        out.push_back(item);
    }
}

void ScenePass::DrawItems(std::vector<Item>& items, const View& view) {
    std::stable_partition(items.begin(), items.end(), [](const Item& i) { return !i.transparent; });
    const auto firstTransparent =
        std::find_if(items.begin(), items.end(), [](const Item& i) { return i.transparent; });
    std::stable_sort(firstTransparent, items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });

    glUniformMatrix4fv(viewProjectionLocation, 1, GL_FALSE, &view.viewProjection[0][0]);
    glUniform3fv(eyeLocation, 1, &view.eye[0]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    bool transparentPhase = false;
    for (const Item& item : items) {
        if (item.transparent && !transparentPhase) {
            transparentPhase = true;
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(modelLocation, 1, GL_FALSE, &item.model[0][0]);
        glUniformMatrix3fv(normalLocation, 1, GL_FALSE, &normalMatrix[0][0]);
        glUniform4fv(colorLocation, 1, &item.color[0]);
        glUniform1i(hasTextureLocation, item.texture != 0);
        glBindTexture(GL_TEXTURE_2D, item.texture);
        glBindVertexArray(item.mesh->vao.Get());
        glDrawElements(GL_TRIANGLES, item.count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(item.first) * sizeof(uint32_t)));
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void ScenePass::Draw(engine::Engine& engine, int width, int height, GpuCache& cache, CameraImage cameraImage) {
    std::vector<engine::Camera*> cameras;
    for (engine::Camera* c : engine.FindObjectsOfType<engine::Camera>())
        if (c->IsActiveAndEnabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });

    glViewport(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program.Get());
    glUniform1i(glGetUniformLocation(program.Get(), "uTexture"), 0);
    glUniform3fv(lightLocation, 1, &LIGHT_DIRECTION[0]);
    glActiveTexture(GL_TEXTURE0);
    std::vector<Item> items;

    // The camera image, seen from the AR camera; the scene is then drawn over it whatever its depth.
    if (cameraImage == CameraImage::SimulatedRoom) {
        auto* arCamera = engine.FindObjectOfType<engine::ARCamera>();
        auto* session = engine.FindSystem<engine::ARSession>();
        engine::Camera* camera = arCamera && arCamera->IsActiveAndEnabled()
                                     ? arCamera->Owner().GetComponent<engine::Camera>()
                                     : nullptr;
        if (camera && session) {
            if (!room) room = std::make_unique<SimulatedRoom>();
            const View view = ViewOf(*camera);
            for (const SimulatedRoom::Piece& piece : room->Pieces(*session))
                AddItems(piece.mesh, piece.model, Vec4(1.0f), view, cache, items);
            DrawItems(items, view);
        }
    }

    std::vector<engine::MeshRenderer*> renderers;
    for (engine::MeshRenderer* r : engine.FindObjectsOfType<engine::MeshRenderer>())
        if (r->IsActiveAndEnabled() && r->visible && r->mesh) renderers.push_back(r);
    for (engine::Camera* camera : cameras) {
        glClear(GL_DEPTH_BUFFER_BIT);
        const View view = ViewOf(*camera);
        items.clear();
        for (engine::MeshRenderer* r : renderers) AddItems(r->mesh, r->Owner().WorldMatrix(), r->color, view, cache, items);
        DrawItems(items, view);
    }
    glDisable(GL_DEPTH_TEST);
}

}  // namespace desktop::render
