#include "desktop/render/ScenePass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>

#include "engine/ar/AR.h"

namespace desktop::render {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

// Every mesh is drawn instanced: the model matrix, its normal matrix and the colour come per
// instance, so repeated meshes take one draw.
const char* MESH_VERTEX = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
layout(location = 10) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// One light from above, front left, and an ambient share so nothing turns black. Colours are
// linear (materials and sRGB textures) and written sRGB-encoded, as the screen shows them. Faces
// are lit from whichever side the camera sees. uAmbient is the AR runtime's light estimate
// (intensity times colour correction; white without one); the camera picture is drawn without it.
const char* MESH_FRAGMENT = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform bool uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uEye;
uniform vec3 uLight;
uniform vec3 uAmbient;
out vec4 fragColor;
vec3 ToSrgb(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
    vec4 base = vColor;
    if (uHasTexture) base *= texture(uTexture, vUv);
    vec3 n = length(vNormal) > 1e-6 ? normalize(vNormal) : uLight;
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float light = 0.5 + 0.6 * max(dot(n, uLight), 0.0);
    fragColor = vec4(ToSrgb(clamp(base.rgb * light * uAmbient, 0.0, 1.0)), clamp(base.a, 0.0, 1.0));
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

// Points from the surface towards the light. It must have unit length, since the shader uses the
// dot product with it as a cosine: light runs from 0.5 for faces turned away to 1.1 for faces
// turned straight at it.
const Vec3 LIGHT_DIRECTION = glm::normalize(Vec3(0.35f, 1.0f, -0.45f));

constexpr GLuint FIRST_INSTANCE_ATTRIBUTE = 3;

// Points the instance attributes of the bound vertex array at the instances from `first` on in the
// bound GL_ARRAY_BUFFER. ES 3.0 has no base instance, so each draw of a group points them anew.
void PointInstances(size_t first) {
    const GLsizei stride = sizeof(float) * 29;
    const uintptr_t base = first * static_cast<size_t>(stride);
    GLuint location = FIRST_INSTANCE_ATTRIBUTE;
    auto attribute = [&](GLint size, size_t floatOffset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + floatOffset * sizeof(float)));
        glVertexAttribDivisor(location, 1);
        ++location;
    };
    for (size_t column = 0; column < 4; ++column) attribute(4, column * 4);
    for (size_t column = 0; column < 3; ++column) attribute(3, 16 + column * 3);
    attribute(4, 25);
}

}  // namespace

engine::Result<void> ScenePass::Init(GlApi api) {
    static_assert(sizeof(Instance) == sizeof(float) * 29, "instances are packed floats");
    auto built = gl::BuildProgram(api, MESH_VERTEX, MESH_FRAGMENT, "mesh");
    if (!built) return built.GetError();
    program = gl::Program(*built);
    const GLuint p = program.Get();
    viewProjectionLocation = glGetUniformLocation(p, "uViewProjection");
    hasTextureLocation = glGetUniformLocation(p, "uHasTexture");
    eyeLocation = glGetUniformLocation(p, "uEye");
    lightLocation = glGetUniformLocation(p, "uLight");
    ambientLocation = glGetUniformLocation(p, "uAmbient");
    textureLocation = glGetUniformLocation(p, "uTexture");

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

    instanceBuffer = gl::NewBuffer();
    // The line stream: positions, normals and uvs as in every mesh, in buffers rewritten per camera.
    lineStream.vao = gl::NewVertexArray();
    lineStream.vertices = gl::NewBuffer();
    lineStream.indices = gl::NewBuffer();
    glBindVertexArray(lineStream.vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, lineStream.vertices.Get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lineStream.indices.Get());
    gl::PointMeshAttributes();
    glBindVertexArray(0);
    return {};
}

ScenePass::View ScenePass::ViewOf(const engine::Camera& camera) {
    View v;
    v.view = camera.ViewMatrix();
    v.viewProjection = camera.ProjectionMatrix() * v.view;
    v.eye = camera.Owner().Position();
    v.orientation = glm::determinant(v.viewProjection);
    // A point is seen when -w <= x, y, z <= w in clip space: each side is w plus or minus a row.
    const glm::mat4 t = glm::transpose(v.viewProjection);
    for (int axis = 0; axis < 3; ++axis) {
        v.planes[2 * axis] = t[3] + t[axis];
        v.planes[2 * axis + 1] = t[3] - t[axis];
    }
    return v;
}

namespace {

// A model's box as a world box: its centre carried, its half sizes through the absolute rotation
// and scale.
std::pair<Vec3, Vec3> WorldBox(const Mat4& model, const Vec3& lo, const Vec3& hi) {
    const Vec3 center = Vec3(model * Vec4((lo + hi) * 0.5f, 1.0f));
    const glm::mat3 m(model);
    const Vec3 half = (hi - lo) * 0.5f;
    return {center, glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z};
}

// How far the box reaches onto the inner side of a plane at most, and at least (negative: onto
// the outer side).
std::pair<float, float> Reach(const Vec4& plane, const std::pair<Vec3, Vec3>& box) {
    const Vec3 n(plane);
    const float center = glm::dot(n, box.first) + plane.w, radius = glm::dot(glm::abs(n), box.second);
    return {center + radius, center - radius};
}

}  // namespace

bool ScenePass::View::Outside(const Mat4& model, const Vec3& lo, const Vec3& hi) const {
    // Outside when the box lies wholly behind one side; NaNs never count as outside, so that
    // nothing is lost to a bad transform.
    const auto box = WorldBox(model, lo, hi);
    for (const Vec4& plane : planes)
        if (Reach(plane, box).first < 0.0f) return true;
    return false;
}

bool ScenePass::View::BeyondNear(const Mat4& model, const Vec3& lo, const Vec3& hi) const {
    return Reach(planes[4], WorldBox(model, lo, hi)).second > 0.0f;
}

void ScenePass::AddItems(const engine::Mesh& mesh, const GpuCache::GpuMesh* gpu, const Mat4& model, const Vec4& tint, const View& view,
                         GpuCache& cache) {
    if (!gpu || view.Outside(model, gpu->lo, gpu->hi)) return;
    const Vec3 center = Vec3(model * Vec4(mesh.bounds.center, 1.0f));
    const float depth = (view.view * Vec4(center, 1.0f)).z;
    const size_t firstItem = items.size();
    bool whole = true;  // every part drawn, and opaque
    for (const engine::MeshPart& part : mesh.parts) {
        const GLsizei first = static_cast<GLsizei>(std::min<size_t>(part.firstIndex, mesh.indices.size()));
        const GLsizei count = static_cast<GLsizei>(std::min<size_t>(part.indexCount, mesh.indices.size() - static_cast<size_t>(first)));
        if (count <= 0) continue;
        const Vec4 color = part.material.baseColor * tint;
        if (color.a <= 0.0f) {
            whole = false;
            continue;
        }
        const GpuCache::MaterialTexture texture = cache.Material(part.material.baseColorTexture);
        const bool transparent = color.a < 0.999f || texture.translucent;
        whole = whole && !transparent;
        items.push_back(Item{.mesh = gpu,
                             .first = first,
                             .count = count,
                             .texture = texture.id,
                             .transparent = transparent,
                             .depth = depth,
                             .model = model,
                             .color = color,
                             .order = static_cast<uint32_t>(items.size())});
    }
    // A closed solid wholly opaque and wholly beyond the near side shows only its near side. A
    // triangle wound (b - a) x (c - a) outwards is seen from outside clockwise on the screen
    // when the model and the view turn space the same way round together, else anticlockwise.
    if (!whole || gpu->closedWinding == 0 || !view.BeyondNear(model, gpu->lo, gpu->hi)) return;
    const float turn = static_cast<float>(gpu->closedWinding) * view.orientation * glm::determinant(glm::mat3(model));
    if (!(std::abs(turn) > 0.0f) || !std::isfinite(turn)) return;
    const GLenum nearSide = turn > 0.0f ? GL_CW : GL_CCW;
    for (size_t i = firstItem; i < items.size(); ++i) items[i].nearSide = nearSide;
}

void ScenePass::DrawItems(const View& view) {
    if (items.empty()) return;
    UploadLines();
    // Opaque parts by what they draw, so that repeats form one instanced draw (the depth test
    // makes their order free); transparent ones far to near, repeats that follow each other
    // still sharing a draw.
    // The queue's order breaks ties, which keeps the sort stable.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return b.transparent;
        if (!a.transparent) {
            const std::less<const GpuCache::GpuMesh*> before;
            if (a.mesh != b.mesh) return before(a.mesh, b.mesh);
            return std::tie(a.first, a.count, a.texture, a.nearSide, a.order) < std::tie(b.first, b.count, b.texture, b.nearSide, b.order);
        }
        const float da = std::isnan(a.depth) ? 0.0f : a.depth, db = std::isnan(b.depth) ? 0.0f : b.depth;
        return da != db ? da > db : a.order < b.order;
    });

    // Every instance of the draws in one upload.
    instances.clear();
    for (const Item& item : items) {
        Instance& in = instances.emplace_back();
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        std::memcpy(in.model, &item.model[0][0], sizeof in.model);
        std::memcpy(in.normal, &normalMatrix[0][0], sizeof in.normal);
        std::memcpy(in.color, &item.color[0], sizeof in.color);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.Get());
    gl::WriteStream(GL_ARRAY_BUFFER, instances.data(), instances.size() * sizeof(Instance), instanceBytes, 16 * 1024);

    glUniformMatrix4fv(viewProjectionLocation, 1, GL_FALSE, &view.viewProjection[0][0]);
    glUniform3fv(eyeLocation, 1, &view.eye[0]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    bool transparentPhase = false;
    GLuint boundTexture = ~0u;
    GLenum culling = 0;
    glDisable(GL_CULL_FACE);
    for (size_t i = 0; i < items.size();) {
        const Item& item = items[i];
        size_t end = i + 1;
        while (end < items.size() && items[end].SharesDraw(item)) ++end;
        if (item.transparent && !transparentPhase) {
            transparentPhase = true;
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        if (item.texture != boundTexture) {
            glUniform1i(hasTextureLocation, item.texture != 0);
            glBindTexture(GL_TEXTURE_2D, item.texture);
            boundTexture = item.texture;
        }
        if (item.nearSide != culling) {
            if (item.nearSide == 0) {
                glDisable(GL_CULL_FACE);
            } else {
                if (culling == 0) {
                    glEnable(GL_CULL_FACE);
                    glCullFace(GL_BACK);
                }
                glFrontFace(item.nearSide);
            }
            culling = item.nearSide;
        }
        glBindVertexArray(item.mesh->vao.Get());
        PointInstances(i);
        glDrawElementsInstanced(GL_TRIANGLES, item.count, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<uintptr_t>(item.first) * sizeof(uint32_t)),
                                static_cast<GLsizei>(end - i));
        i = end;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    items.clear();
}

void ScenePass::AddLineBand(const engine::LineRenderer& line, const engine::Camera& camera, const View& view, GpuCache& cache) {
    if (line.width <= 0.0f) return;
    const std::shared_ptr<engine::Material> material = line.GetMaterial(0);
    if (!material) return;
    linePoints.clear();
    for (const Vec3& local : line.positions) {
        const Vec3 p = line.useWorldSpace ? local : line.Owner().TransformPoint(local);
        if (linePoints.empty() || glm::length(p - linePoints.back()) > 1e-5f) linePoints.push_back(p);
    }
    if (linePoints.size() < 2) return;

    float total = 0;
    lineAlong.assign(linePoints.size(), 0.0f);
    for (size_t i = 1; i < linePoints.size(); ++i) lineAlong[i] = total += glm::length(linePoints[i] - linePoints[i - 1]);
    const float repeats = material->GetFloat("_ScrollXMul", 1.0f);
    const Vec3 eye = camera.Owner().Position();
    const Vec3 forward = camera.Owner().Forward();

    const uint32_t base = static_cast<uint32_t>(lineVertices.size() / 8);
    const size_t firstIndex = lineIndices.size();
    Vec3 lastSide(1.0f, 0.0f, 0.0f);
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (size_t i = 0; i < linePoints.size(); ++i) {
        const Vec3& p = linePoints[i];
        const Vec3 tangent = glm::normalize(linePoints[std::min(i + 1, linePoints.size() - 1)] - linePoints[i == 0 ? 0 : i - 1]);
        const Vec3 toEye = camera.orthographic ? -forward : glm::normalize(eye - p);
        Vec3 side = glm::cross(tangent, toEye);
        side = glm::length(side) > 1e-5f ? glm::normalize(side) : lastSide;
        lastSide = side;
        const Vec3 half = side * (line.width * 0.5f);
        const float u = total > 0 ? lineAlong[i] / total * repeats : 0.0f;
        const Vec3 a = p - half, b = p + half;
        for (float f : {a.x, a.y, a.z, toEye.x, toEye.y, toEye.z, u, 1.0f, b.x, b.y, b.z, toEye.x, toEye.y, toEye.z, u, 0.0f})
            lineVertices.push_back(f);
        lo = glm::min(lo, glm::min(a, b));
        hi = glm::max(hi, glm::max(a, b));
        if (i == 0) continue;
        const uint32_t v = base + static_cast<uint32_t>(2 * (i - 1));
        for (uint32_t index : {v, v + 1, v + 2, v + 1, v + 3, v + 2}) lineIndices.push_back(index);
    }
    linesDirty = true;

    const Vec4 color = material->baseColor * line.color;
    if (color.a <= 0.0f) return;
    const GpuCache::MaterialTexture texture = cache.Material(material->baseColorTexture);
    const Vec3 center = (lo + hi) * 0.5f;
    items.push_back(Item{.mesh = &lineStream,
                         .first = static_cast<GLsizei>(firstIndex),
                         .count = static_cast<GLsizei>(lineIndices.size() - firstIndex),
                         .texture = texture.id,
                         .transparent = color.a < 0.999f || texture.translucent,
                         .depth = (view.view * Vec4(center, 1.0f)).z,
                         .model = Mat4(1.0f),
                         .color = color,
                         .order = static_cast<uint32_t>(items.size())});
}

void ScenePass::UploadLines() {
    if (!linesDirty) return;
    linesDirty = false;
    // The element buffer belongs to the vertex array: bind it while the stream's is bound.
    glBindVertexArray(lineStream.vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, lineStream.vertices.Get());
    gl::WriteStream(GL_ARRAY_BUFFER, lineVertices.data(), lineVertices.size() * sizeof(float), lineVertexBytes, 16 * 1024);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lineStream.indices.Get());
    gl::WriteStream(GL_ELEMENT_ARRAY_BUFFER, lineIndices.data(), lineIndices.size() * sizeof(uint32_t), lineIndexBytes, 16 * 1024);
    glBindVertexArray(0);
}

void ScenePass::DrawSky(const engine::Camera& camera) {
    const glm::mat3 rotation = glm::mat3_cast(camera.Owner().Rotation());
    // Half the view's height at distance 1: a field of view of 60 degrees gives 0.577, and an
    // aspect of 1.5 makes the half width 0.866.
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

void ScenePass::DrawCamera(const engine::Camera& camera, GpuCache& cache) {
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
        case engine::CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    }
    const View view = ViewOf(camera);
    items.clear();
    for (engine::MeshRenderer* r : meshes) AddItems(*r->mesh, cache.Mesh(r->mesh), r->Owner().WorldMatrix(), r->color, view, cache);
    // The bands face this camera: the stream is written anew for it.
    lineVertices.clear();
    lineIndices.clear();
    for (engine::LineRenderer* line : lines) AddLineBand(*line, camera, view, cache);
    DrawItems(view);
}

void ScenePass::Draw(engine::Engine& engine, int width, int height, GpuCache& cache, CameraImage cameraImage) {
    engine.CollectObjectsOfType(cameras);
    std::erase_if(cameras, [](const engine::Camera* c) { return !c->IsActiveAndEnabled(); });
    // By depth, cameras of the same depth in the order they were added; an insertion sort keeps
    // that order without the buffer a stable sort allocates (a scene has a few cameras).
    for (size_t i = 1; i < cameras.size(); ++i)
        for (size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j) std::swap(cameras[j], cameras[j - 1]);

    glViewport(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program.Get());
    glUniform1i(textureLocation, 0);
    glUniform3fv(lightLocation, 1, &LIGHT_DIRECTION[0]);
    const Vec3 white(1.0f);
    glUniform3fv(ambientLocation, 1, &white[0]);
    glActiveTexture(GL_TEXTURE0);
    items.clear();

    // The camera image, seen from the AR camera; the scene is then drawn over it whatever its depth.
    auto* session = engine.FindSystem<engine::ARSession>();
    if (cameraImage == CameraImage::SimulatedRoom && session && session->Picture() == engine::CameraPicture::Simulated) {
        auto* arCamera = engine.FindObjectOfType<engine::ARCamera>();
        engine::Camera* camera = arCamera && arCamera->IsActiveAndEnabled() ? arCamera->Owner().GetComponent<engine::Camera>() : nullptr;
        if (camera && session->Simulation()) {
            if (!room) room = std::make_unique<SimulatedRoom>();
            const View view = ViewOf(*camera);
            for (const SimulatedRoom::Piece& piece : room->Pieces(*session->Simulation()))
                AddItems(*piece.mesh, cache.Mesh(piece.mesh), piece.model, Vec4(1.0f), view, cache);
            DrawItems(view);
        }
    }
    if (session) {
        const engine::ARLightEstimate& estimate = session->Light();
        const Vec3 ambient = estimate.colorCorrection * estimate.ambientIntensity;
        glUniform3fv(ambientLocation, 1, &ambient[0]);
    }

    engine.CollectObjectsOfType(allMeshes);
    meshes.clear();
    for (engine::MeshRenderer* r : allMeshes)
        if (r->IsActiveAndEnabled() && r->visible && r->mesh) meshes.push_back(r);
    engine.CollectObjectsOfType(allLines);
    lines.clear();
    for (engine::LineRenderer* l : allLines)
        if (l->IsActiveAndEnabled() && l->visible && l->PositionCount() >= 2) lines.push_back(l);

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
        DrawCamera(*camera, cache);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFramebuffer));
    glViewport(0, 0, width, height);
    for (engine::Camera* camera : cameras)
        if (!camera->targetTexture) DrawCamera(*camera, cache);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace desktop::render
