// The renderer's time per frame at the phone's size (1170 x 2532) for each experience, beside a
// minimal GL program drawing the same triangles on the same context.
//
// The time is the main thread's (the benchmark's CPU time): with Mesa's llvmpipe the rasterising
// runs on driver threads beside it, whose wall time a shared machine stretches.
//
// Each experience is its scene as the module builds it with its content package placed in front
// of its camera: the showcase with the sample model placed and the option strip open; the
// fireworks show, the treasure palace (48 chests, their lids and coins) and a world park in their
// scenes. Both sides draw into a target of the screen's size and wait for the driver (glFinish),
// so a row is the whole cost of a frame's drawing on the main thread, waiting included. The camera image (the
// simulated room, which a phone's camera feed replaces) is left out of both.
//
// The reference uploads every mesh once, then per frame clears, draws each mesh part of each shown
// mesh renderer with one glDrawElements (the draws a program without instancing needs) under one
// light, and the UI's quads (one per picture or colour, one per glyph) in one draw.
//
// gl/empty_frame is the floor under both: the same target cleared and waited for, nothing drawn.

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchGl.h"
#include "BenchSupport.h"
#include "desktop/render/GlRenderer.h"
#include "engine/assets/Assets.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"

namespace {

// The experience on a module of its own with the renderer attached (null with the reason given to
// the state when there is no GL here).
struct GlScene {
    std::unique_ptr<bench::ModuleRun> run;
    std::shared_ptr<const engine::AssetPackage> package;
    engine::render::RendererBackend* renderer = nullptr;
};

bool Attach(benchmark::State& state, GlScene& scene) {
    auto renderer = desktop::render::GlRenderer::Create({.cameraImage = desktop::render::CameraImage::None});
    if (!renderer) {
        state.SkipWithError(("no GL context: " + renderer.ErrorMessage()).c_str());
        return false;
    }
    scene.renderer = renderer.Value().get();
    scene.run->Engine().System<engine::render::RenderSystem>().SetBackend(std::move(renderer.Value()));
    scene.run->Frame();
    return true;
}

// Places the package's first template in front of the scene's first camera, as far as its size
// needs to fill most of the screen.
void PlaceInView(GlScene& scene, const std::string& package) {
    engine::Engine& e = scene.run->Engine();
    auto opened = engine::OpenAssetPackage(bench::SampleContent(package));
    if (!opened) throw std::runtime_error(package + ": " + opened.ErrorMessage());
    scene.package = opened.Value();
    engine::Object* shown = scene.package->Instantiate(e, 0, {});
    if (!shown) throw std::runtime_error(package + " has no template");
    engine::Camera* camera = nullptr;
    for (engine::Camera* c : e.FindObjectsOfType<engine::Camera>())
        if (c->IsActiveAndEnabled() && !c->targetTexture) camera = c;
    if (!camera) return;
    const std::optional<engine::Bounds> bounds = engine::DrawnBounds(*shown);
    const float radius = bounds ? glm::length(bounds->size) * 0.5f : 1.0f;
    const engine::Vec3 offset = bounds ? bounds->center - shown->Position() : engine::Vec3(0.0f);
    const engine::Vec3 target = camera->Owner().Position() + camera->Owner().Forward() * (radius * 1.6f);
    shown->SetPosition(target - offset);
}

std::unique_ptr<GlScene> MakeScene(benchmark::State& state, const std::string& experience) {
    auto scene = std::make_unique<GlScene>();
    if (experience == "showcase") {
        scene->run = std::make_unique<bench::ShowcaseRun>();
    } else {
        const char* name = experience == "fireworks" ? "Fireworks" : experience == "treasure" ? "Treasure" : "WorldWindow";
        scene->run = std::make_unique<bench::ModuleRun>(name);
        scene->run->Run(1.0);
        PlaceInView(*scene, experience == "fireworks"  ? "fireworks/fw001_android.glb"
                            : experience == "treasure" ? "treasure/palace_android.glb"
                                                       : "world/ws11_android.glb");
        scene->run->Run(0.5);
    }
    if (!Attach(state, *scene)) return nullptr;
    return scene;
}

// ---- The minimal program -----------------------------------------------------------------------

const char* REFERENCE_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormal;
out vec3 vNormal;
void main() {
    vNormal = uNormal * aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";
const char* REFERENCE_FRAGMENT = R"(#version 300 es
precision highp float;
in vec3 vNormal;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    float light = 0.5 + 0.6 * max(dot(normalize(vNormal), normalize(vec3(0.35, 1.0, -0.45))), 0.0);
    fragColor = vec4(uColor.rgb * light, uColor.a);
}
)";
const char* QUAD_VERTEX = R"(#version 300 es
layout(location = 0) in vec2 aPos;
uniform vec2 uScreen;
void main() { gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0); }
)";
const char* QUAD_FRAGMENT = R"(#version 300 es
precision highp float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 1.0, 1.0, 0.5); }
)";

class MinimalProgram {
public:
    // Uploads the meshes shown now and the UI's quads as they stand.
    explicit MinimalProgram(engine::Engine& e) : engine(e), target(e.GetPlatform().ScreenWidth(), e.GetPlatform().ScreenHeight()) {
        program = bench::BuildProgram(REFERENCE_VERTEX, REFERENCE_FRAGMENT);
        quadProgram = bench::BuildProgram(QUAD_VERTEX, QUAD_FRAGMENT);
        for (engine::MeshRenderer* r : e.FindObjectsOfType<engine::MeshRenderer>()) {
            if (!r->IsActiveAndEnabled() || !r->visible || !r->mesh || r->mesh->indices.empty()) continue;
            const engine::Mesh& mesh = *r->mesh;
            Shown s;
            s.renderer = r;
            glGenVertexArrays(1, &s.vao);
            glBindVertexArray(s.vao);
            GLuint buffers[2];
            glGenBuffers(2, buffers);
            std::vector<float> data;
            for (size_t i = 0; i < mesh.positions.size(); ++i) {
                const engine::Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : engine::Vec3(0, 1, 0);
                data.insert(data.end(), {mesh.positions[i].x, mesh.positions[i].y, mesh.positions[i].z, n.x, n.y, n.z});
            }
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 4), mesh.indices.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
            buffersMade.insert(buffersMade.end(), {buffers[0], buffers[1]});
            for (const engine::MeshPart& part : mesh.parts)
                if (part.indexCount > 0)
                    s.parts.push_back(
                        {static_cast<GLsizei>(part.firstIndex), static_cast<GLsizei>(part.indexCount), part.material.baseColor});
            shown.push_back(std::move(s));
            triangles += mesh.indices.size() / 3;
        }
        // One quad per drawn picture or colour, one per glyph.
        std::vector<float> quads;
        for (const engine::ui::ElementInfo& info : e.System<engine::ui::UiSystem>().Elements()) {
            if (!info.visible || !info.object || !info.object->GetComponent<engine::ui::Graphic>()) continue;
            const auto* text = info.object->GetComponent<engine::ui::Text>();
            const size_t n = text ? text->Layout().glyphs.size() : 1;
            const engine::ui::Rect r = info.screenRect;
            for (size_t i = 0; i < n; ++i)
                quads.insert(quads.end(), {r.x, r.y, r.x + r.width, r.y, r.x + r.width, r.y + r.height, r.x, r.y, r.x + r.width,
                                           r.y + r.height, r.x, r.y + r.height});
        }
        quadVertices = static_cast<GLsizei>(quads.size() / 2);
        glGenVertexArrays(1, &quadVao);
        glBindVertexArray(quadVao);
        glGenBuffers(1, &quadBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glBindVertexArray(0);
    }
    ~MinimalProgram() {
        for (const Shown& s : shown) glDeleteVertexArrays(1, &s.vao);
        glDeleteBuffers(static_cast<GLsizei>(buffersMade.size()), buffersMade.data());
        glDeleteVertexArrays(1, &quadVao);
        glDeleteBuffers(1, &quadBuffer);
        glDeleteProgram(program);
        glDeleteProgram(quadProgram);
    }

    // A frame with nothing in it: the target cleared.
    void Clear() {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void Draw() {
        Clear();
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(program);
        const GLint mvp = glGetUniformLocation(program, "uMvp"), normal = glGetUniformLocation(program, "uNormal"),
                    colorAt = glGetUniformLocation(program, "uColor");
        engine::Mat4 viewProjection(1.0f);
        for (engine::Camera* c : engine.FindObjectsOfType<engine::Camera>())
            if (c->IsActiveAndEnabled() && !c->targetTexture) viewProjection = c->ProjectionMatrix() * c->ViewMatrix();
        for (const Shown& s : shown) {
            const engine::Mat4 model = s.renderer->Owner().WorldMatrix();
            const engine::Mat4 m = viewProjection * model;
            const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix4fv(mvp, 1, GL_FALSE, &m[0][0]);
            glUniformMatrix3fv(normal, 1, GL_FALSE, &n[0][0]);
            glBindVertexArray(s.vao);
            for (const Part& p : s.parts) {
                glUniform4fv(colorAt, 1, &p.color[0]);
                glDrawElements(GL_TRIANGLES, p.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(static_cast<uintptr_t>(p.first) * 4));
            }
        }
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(quadProgram);
        glUniform2f(glGetUniformLocation(quadProgram, "uScreen"), static_cast<float>(target.width), static_cast<float>(target.height));
        glBindVertexArray(quadVao);
        glDrawArrays(GL_TRIANGLES, 0, quadVertices);
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    size_t triangles = 0;

private:
    struct Part {
        GLsizei first, count;
        engine::Vec4 color;
    };
    struct Shown {
        engine::MeshRenderer* renderer = nullptr;
        GLuint vao = 0;
        std::vector<Part> parts;
    };
    engine::Engine& engine;
    bench::GlTarget target;
    GLuint program = 0, quadProgram = 0, quadVao = 0, quadBuffer = 0;
    GLsizei quadVertices = 0;
    std::vector<Shown> shown;
    std::vector<GLuint> buffersMade;
};

void GlProject(benchmark::State& state, const std::string& experience) {
    auto scene = MakeScene(state, experience);
    if (!scene) return;
    engine::Engine& e = scene->run->Engine();
    uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene->run->Frame();
        glFinish();
        const uint64_t before = bench::AllocationCount();
        state.ResumeTiming();
        scene->renderer->Draw(e);
        glFinish();
        state.PauseTiming();
        allocations += bench::AllocationCount() - before;
        ++frames;
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

void GlReference(benchmark::State& state, const std::string& experience) {
    auto scene = MakeScene(state, experience);
    if (!scene) return;
    MinimalProgram reference(scene->run->Engine());
    for (auto _ : state) {
        state.PauseTiming();
        scene->run->Frame();
        glFinish();
        state.ResumeTiming();
        reference.Draw();
        glFinish();
    }
    state.counters["triangles"] = static_cast<double>(reference.triangles);
}

// What a frame costs the main thread on this driver before anything is drawn: the screen-sized
// target cleared and waited for.
void GlEmptyFrame(benchmark::State& state) {
    auto scene = MakeScene(state, "showcase");
    if (!scene) return;
    MinimalProgram reference(scene->run->Engine());
    for (auto _ : state) {
        reference.Clear();
        glFinish();
    }
}

}  // namespace

BENCHMARK(GlEmptyFrame)->Name("gl/empty_frame")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(GlProject, showcase, std::string("showcase"))->Name("gl/showcase/project")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(GlReference, showcase, std::string("showcase"))
    ->Name("gl/showcase/reference")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(GlProject, fireworks, std::string("fireworks"))
    ->Name("gl/fireworks/project")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(GlReference, fireworks, std::string("fireworks"))
    ->Name("gl/fireworks/reference")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(GlProject, treasure, std::string("treasure"))->Name("gl/treasure/project")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(GlReference, treasure, std::string("treasure"))
    ->Name("gl/treasure/reference")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(GlProject, world, std::string("world"))->Name("gl/world/project")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(GlReference, world, std::string("world"))->Name("gl/world/reference")->Unit(benchmark::kMillisecond)->Iterations(20);
