#include "desktop/render/ScenePass.h"

#include <algorithm>
#include <cmath>

#include "engine/ar/AR.h"

namespace desktop::render {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

const char* MESH_VERTEX = R"(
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
const char* MESH_FRAGMENT = R"(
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

// A camera's sky: each pixel takes the colour of the height of its view direction, from the ground
// colour below the horizon through the horizon colour to the zenith colour straight up.
const char* SKY_VERTEX = R"(
out vec2 vNdc;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vNdc = corner * 2.0 - 1.0;
    gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";
const char* SKY_FRAGMENT = R"(
in vec2 vNdc;
uniform mat3 uRotation;
uniform vec2 uFrustum;
uniform bool uOrthographic;
uniform vec4 uZenith;
uniform vec4 uHorizon;
uniform vec4 uGround;
out vec4 fragColor;
void main() {
    vec3 local = uOrthographic ? vec3(0.0, 0.0, 1.0) : vec3(vNdc * uFrustum, 1.0);
    float h = normalize(uRotation * local).y;
    vec4 c = h >= 0.0 ? mix(uHorizon, uZenith, sqrt(clamp(h, 0.0, 1.0)))
                      : mix(uHorizon, uGround, clamp(-h * 5.0, 0.0, 1.0));
    fragColor = vec4(c.rgb, 1.0);
}
)";

const Vec3 LIGHT_DIRECTION = glm::normalize(Vec3(0.35f, 1.0f, -0.45f));

}  // namespace

engine::Result<void> ScenePass::Init(GlApi api) {
    auto built = gl::BuildProgram(api, MESH_VERTEX, MESH_FRAGMENT, "mesh");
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

    auto skyBuilt = gl::BuildProgram(api, SKY_VERTEX, SKY_FRAGMENT, "sky");
    if (!skyBuilt) return skyBuilt.GetError();
    sky = gl::Program(*skyBuilt);
    const GLuint k = sky.Get();
    skyRotationLocation = glGetUniformLocation(k, "uRotation");
    skyFrustumLocation = glGetUniformLocation(k, "uFrustum");
    skyOrthographicLocation = glGetUniformLocation(k, "uOrthographic");
    skyZenithLocation = glGetUniformLocation(k, "uZenith");
    skyHorizonLocation = glGetUniformLocation(k, "uHorizon");
    skyGroundLocation = glGetUniformLocation(k, "uGround");
    skyVao = gl::NewVertexArray();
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

std::shared_ptr<const engine::Mesh> ScenePass::LineBand(const engine::LineRenderer& line,
                                                        const engine::Camera& camera) {
    std::vector<Vec3> points;
    for (const Vec3& p : line.WorldPositions())
        if (points.empty() || glm::length(p - points.back()) > 1e-5f) points.push_back(p);
    if (points.size() < 2 || line.width <= 0.0f) return nullptr;
    const std::shared_ptr<engine::Material> material = line.GetMaterial(0);
    if (!material) return nullptr;

    float total = 0;
    std::vector<float> along(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i) along[i] = total += glm::length(points[i] - points[i - 1]);
    const float repeats = material->GetFloat("_ScrollXMul", 1.0f);
    const Vec3 eye = camera.Owner().Position();
    const Vec3 forward = camera.Owner().Forward();

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "line";
    Vec3 lastSide(1.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3 tangent = glm::normalize(points[std::min(i + 1, points.size() - 1)] - points[i == 0 ? 0 : i - 1]);
        const Vec3 toEye = camera.orthographic ? -forward : glm::normalize(eye - points[i]);
        Vec3 side = glm::cross(tangent, toEye);
        side = glm::length(side) > 1e-5f ? glm::normalize(side) : lastSide;
        lastSide = side;
        const Vec3 half = side * (line.width * 0.5f);
        const float u = total > 0 ? along[i] / total * repeats : 0.0f;
        mesh->positions.insert(mesh->positions.end(), {points[i] - half, points[i] + half});
        mesh->normals.insert(mesh->normals.end(), {toEye, toEye});
        mesh->uvs.insert(mesh->uvs.end(), {engine::Vec2(u, 1.0f), engine::Vec2(u, 0.0f)});
        if (i == 0) continue;
        const uint32_t a = static_cast<uint32_t>(2 * (i - 1));
        mesh->indices.insert(mesh->indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    engine::Material drawn = *material;
    mesh->parts.push_back(engine::MeshPart{0, static_cast<uint32_t>(mesh->indices.size()), std::move(drawn)});
    engine::FinishMesh(*mesh);
    return mesh;
}

void ScenePass::DrawSky(const engine::Camera& camera) {
    const glm::mat3 rotation = glm::mat3_cast(camera.Owner().Rotation());
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * engine::DEG2RAD);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(sky.Get());
    glUniformMatrix3fv(skyRotationLocation, 1, GL_FALSE, &rotation[0][0]);
    glUniform2f(skyFrustumLocation, tanHalf * camera.Aspect(), tanHalf);
    glUniform1i(skyOrthographicLocation, camera.orthographic);
    glUniform4fv(skyZenithLocation, 1, &camera.sky.zenithColor[0]);
    glUniform4fv(skyHorizonLocation, 1, &camera.sky.horizonColor[0]);
    glUniform4fv(skyGroundLocation, 1, &camera.sky.groundColor[0]);
    glBindVertexArray(skyVao.Get());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glUseProgram(program.Get());
}

void ScenePass::DrawCamera(const engine::Camera& camera, const Scene& scene, GpuCache& cache,
                           std::vector<Item>& items) {
    switch (camera.clearFlags) {
    case engine::CameraClearFlags::SolidColor: {
        const Vec4& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case engine::CameraClearFlags::Skybox:
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawSky(camera);
        break;
    case engine::CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    }
    const View view = ViewOf(camera);
    items.clear();
    for (engine::MeshRenderer* r : scene.meshes) AddItems(r->mesh, r->Owner().WorldMatrix(), r->color, view, cache, items);
    // The bands live until they are drawn; the cache lets their GL copies go afterwards.
    std::vector<std::shared_ptr<const engine::Mesh>> bands;
    for (engine::LineRenderer* line : scene.lines) {
        auto band = LineBand(*line, camera);
        if (!band) continue;
        AddItems(band, Mat4(1.0f), line->color, view, cache, items);
        bands.push_back(std::move(band));
    }
    DrawItems(items, view);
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

    Scene scene;
    for (engine::MeshRenderer* r : engine.FindObjectsOfType<engine::MeshRenderer>())
        if (r->IsActiveAndEnabled() && r->visible && r->mesh) scene.meshes.push_back(r);
    for (engine::LineRenderer* l : engine.FindObjectsOfType<engine::LineRenderer>())
        if (l->IsActiveAndEnabled() && l->visible && l->PositionCount() >= 2) scene.lines.push_back(l);

    // Cameras that draw into textures first, so that the screen's cameras and the UI show this
    // frame's pictures; then the screen again.
    GLint screenFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenFramebuffer);
    for (engine::Camera* camera : cameras) {
        if (!camera->targetTexture) continue;
        const GpuCache::GpuTarget* target = cache.Target(camera->targetTexture);
        if (!target) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer.Get());
        glViewport(0, 0, target->width, target->height);
        DrawCamera(*camera, scene, cache, items);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFramebuffer));
    glViewport(0, 0, width, height);
    for (engine::Camera* camera : cameras)
        if (!camera->targetTexture) DrawCamera(*camera, scene, cache, items);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace desktop::render
