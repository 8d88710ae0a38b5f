// Time to the first model: from the person's pick (a model handed over by the host app, a show
// picked from the list, a park picked) to the first drawn frame that shows it, through the
// development gateway on loopback: download, open, the scene made, the meshes and pictures uploaded
// and drawn at the phone's size (1170 x 2532, OpenGL ES 3.0, Mesa llvmpipe), glFinish.
//
// What is measured is the work, not the waits the product makes by design: the loading bar's
// minimum time (the showcase and the fireworks show their bar for a few seconds even when the
// package is there at once) and the person's tap that places the model on the floor; the park's
// start delay, while the loading screen stays up, likewise. A row is the sum of its two timed
// parts, reported as counters too: `pick_to_template_ms` (the pick until the package's template
// is in the scene) and `show_to_drawn_ms` (the tap that places it, or the park's start, until the
// first drawn frame that shows it has finished). Between frames the run waits for the network and
// the engine's workers as the headless player does, so no frame waits on a timer.
//
// The reference does the same with the standard pieces: libcurl downloads the same package from
// the same gateway (a new connection, as the module's first fetch of a package makes one),
// tinygltf reads it (decoding its pictures), and a minimal GL program uploads every primitive's
// positions, normals and indices and every picture, draws each primitive once into a target of the
// screen's size and waits for the driver. tinygltf reads no meshopt or Draco geometry, so the
// compressed forms stand beside the reference of their plain form, which is what a pipeline
// without compression would ship.

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <tiny_gltf.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "BenchGl.h"
#include "BenchSupport.h"
#include "desktop/render/GlRenderer.h"
#include "engine/net/NetSystem.h"
#include "engine/render/Renderer.h"
#include "module/ModuleInstance.h"
#include "module/fireworks/FWARPlacement.h"
#include "module/fireworks/FWCanvasScript.h"
#include "module/showcase/ARPlacement.h"
#include "module/world/WWPlacement.h"
#include "tools/content/PackageEncoding.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The GL renderer, drawing only while `drawing` is set: the UI is drawn once before the pick (its
// pictures uploaded, as a person has seen the screen), the frames in between are not drawn.
class GatedRenderer : public engine::render::RendererBackend {
public:
    explicit GatedRenderer(std::unique_ptr<engine::render::RendererBackend> inner) : inner(std::move(inner)) {}
    void Draw(engine::Engine& e) override {
        if (drawing) inner->Draw(e);
    }
    engine::render::FramePixels ReadPixels(engine::Engine& e) override { return inner->ReadPixels(e); }
    bool drawing = false;

private:
    std::unique_ptr<engine::render::RendererBackend> inner;
};

// A module run against the sample gateway with the renderer attached; throws when there is no GL.
struct DrawnRun {
    std::unique_ptr<bench::ModuleRun> run;
    GatedRenderer* renderer = nullptr;

    DrawnRun(const std::string& scene, bench::ModuleOptions options) {
        options.deployment = bench::SampleGateway::Get().Deployment();
        run = std::make_unique<bench::ModuleRun>(scene, std::move(options));
        auto gl = desktop::render::GlRenderer::Create({.cameraImage = desktop::render::CameraImage::None});
        if (!gl) throw std::runtime_error("no GL context: " + gl.ErrorMessage());
        auto gated = std::make_unique<GatedRenderer>(std::move(gl.Value()));
        renderer = gated.get();
        run->Engine().System<engine::render::RenderSystem>().SetBackend(std::move(gated));
        run->Frame();
    }
    engine::Engine& Engine() { return run->Engine(); }
    // One frame after the network has answered every request in flight and the workers are idle.
    void Frame() {
        auto& net = Engine().System<engine::net::NetSystem>();
        const auto limit = Clock::now() + std::chrono::seconds(30);
        while (net.AdvanceBetweenFrames(5) > 0)
            if (Clock::now() > limit) throw std::runtime_error("the gateway does not answer");
        Engine().Workers().WaitIdle(std::chrono::seconds(30));
        run->Frame();
    }
    void FramesUntil(const std::function<bool()>& done, const std::string& what) {
        for (int i = 0; i < 6000; ++i) {
            if (done()) return;
            Frame();
        }
        throw std::runtime_error("no " + what + " after 6000 frames");
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / bench::STEP + 0.5); ++i) Frame();
    }
    // Draws one frame (the screen as the person sees it) and waits for the driver.
    void DrawnFrame() {
        renderer->drawing = true;
        Frame();
        glFinish();
        renderer->drawing = false;
    }
    void Tap(engine::Vec2 at) {
        Engine().GetInput().QueueTouch(0, engine::TouchPhase::Began, at);
        Frame();
        Engine().GetInput().QueueTouch(0, engine::TouchPhase::Ended, at);
        Frame();
    }
    bool Click(const std::string& element) {
        if (!run->Click(element)) return false;
        return true;
    }
};

// ---- the package forms -------------------------------------------------------------------------

const char* FormName(contentgen::GeometryEncoding form) {
    switch (form) {
        case contentgen::GeometryEncoding::Plain: return "plain";
        case contentgen::GeometryEncoding::Quantize: return "quantize";
        case contentgen::GeometryEncoding::Meshopt: return "meshopt";
        case contentgen::GeometryEncoding::Draco: return "draco";
    }
    return "plain";
}

// The showcase model in `form` (its pictures as PNG, or as WebP with `webp`), written once beside
// the sample content the gateway serves; its path under the content folder.
std::string ShowcaseModelIn(contentgen::GeometryEncoding form, bool webp = false) {
    static std::map<std::pair<int, bool>, std::string> written;
    if (auto it = written.find({static_cast<int>(form), webp}); it != written.end()) return it->second;
    const std::string relative = std::string("bench-forms/sc001_") + FormName(form) + (webp ? "_webp" : "") + ".glb";
    const std::vector<uint8_t> plain = bench::ReadFile(bench::SampleContent("showcase/sc001_android.glb"));
    auto bytes = contentgen::EncodePackage(plain, {.geometry = form, .webp = webp});
    if (!bytes) throw std::runtime_error("sc001 as " + std::string(FormName(form)) + ": " + bytes.ErrorMessage());
    const fs::path path = bench::SampleContent(relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return written[{static_cast<int>(form), webp}] = relative;
}

// ---- the project ---------------------------------------------------------------------------------

struct Timed {
    double pickToTemplate = 0;
    double showToDrawn = 0;
};

// The host hands over the model's description (its package in `form`); the person taps the floor
// once the loading bar has run.
Timed ShowcaseOnce(contentgen::GeometryEncoding form, bool webp) {
    DrawnRun d("Showcase", {});
    auto* controller = d.Engine().FindObjectOfType<orvex::ARPlacement>();
    std::string description = bench::Answers().description;
    const std::string base = bench::Answers().contentBase, origin = bench::SampleGateway::Get().Origin() + "/content/";
    for (size_t at = description.find(base); at != std::string::npos; at = description.find(base, at + origin.size()))
        description.replace(at, base.size(), origin);
    json model = json::parse(description);
    model["config"]["modelUrlForAndroid"] = origin + ShowcaseModelIn(form, webp);
    d.DrawnFrame();
    Timed t;
    const auto picked = Clock::now();
    d.Engine().PostHostMessage("ARPlacement", "ShowModelUrl", model.dump());
    d.FramesUntil([&] { return controller->placed.arObjectToSpawn.Get() != nullptr; }, "showcase model");
    t.pickToTemplate = MsSince(picked);
    d.Run(5.5);  // the loading bar's time
    const auto tapped = Clock::now();
    d.Tap({585.0f, 1800.0f});
    if (!controller->placed.spawnedObject) throw std::runtime_error("the showcase model was not placed");
    d.DrawnFrame();
    t.showToDrawn = MsSince(tapped);
    return t;
}

// The person picks the show and presses start, then taps the floor once the loading bar has run.
Timed FireworksOnce(const std::string& show) {
    DrawnRun d("Fireworks", {});
    engine::Engine& e = d.Engine();
    auto* controller = e.FindObjectOfType<orvex::FWARPlacement>();
    auto* screen = e.FindObjectOfType<orvex::FWCanvasScript>();
    const orvex::DeploymentSettings& deployment = orvex::Mod(e).Deployment();
    e.PostHostMessage("FWARPlacement", "FireworksSceneAboutInfo",
                      json{{"userId", deployment.consts.userId}, {"token", deployment.consts.token}, {"isDebug", true}}.dump());
    d.FramesUntil([&] { return screen->shows.content_eff.Get() && screen->shows.content_eff->ChildCount() == 3; }, "show list");
    d.Run(0.5);
    d.DrawnFrame();
    Timed t;
    const auto picked = Clock::now();
    if (!d.Click(show) || !d.Click("startBtn")) throw std::runtime_error("the show list has no " + show);
    d.FramesUntil([&] { return controller->placed.arObjectToSpawn && !orvex::Mod(e).consts.startLoad; }, "show's package");
    t.pickToTemplate = MsSince(picked);
    d.Run(1.0);
    const auto tapped = Clock::now();
    d.Tap({300, 1200});
    if (!controller->placed.spawnedObject) throw std::runtime_error("the show was not placed");
    d.DrawnFrame();
    t.showToDrawn = MsSince(tapped);
    return t;
}

// The person picks the park shown first; the park shows when its start delay has passed.
Timed WorldOnce() {
    DrawnRun d("WorldWindow", {.kind = engine::PlatformKind::IOS,
                               .screenWidth = 2532,
                               .screenHeight = 1170,
                               .orientation = engine::ScreenOrientation::LandscapeLeft});
    engine::Engine& e = d.Engine();
    orvex::WWConst& ww = orvex::Mod(e).wwconst;
    const orvex::DeploymentSettings& deployment = orvex::Mod(e).Deployment();
    e.PostHostMessage("WWPlacement", "WorldWindowSceneAboutInfo",
                      json{{"userId", deployment.wwconst.userId}, {"token", deployment.wwconst.token}, {"isDebug", true}}.dump());
    d.FramesUntil([&] { return !ww.worldSceneBeans.empty(); }, "park list");
    d.Run(0.5);
    d.DrawnFrame();
    Timed t;
    const auto picked = Clock::now();
    if (!d.Click("SceneImage")) throw std::runtime_error("no park to pick");
    d.FramesUntil([&] { return ww.WWmodel.Get() != nullptr; }, "park");
    t.pickToTemplate = MsSince(picked);
    // The start is a delayed call at the park's arrival plus the delay: the frames before it are
    // the designed wait, the frame that runs it is drawn.
    const double start = e.Time() + orvex::WWPlacement::START_DELAY_SECONDS;
    while (e.Time() + bench::STEP < start - 1e-6) d.Frame();
    const auto shown = Clock::now();
    d.DrawnFrame();
    t.showToDrawn = MsSince(shown);
    return t;
}

void Report(benchmark::State& state, const std::vector<Timed>& runs) {
    double a = 0, b = 0;
    for (const Timed& t : runs) {
        a += t.pickToTemplate;
        b += t.showToDrawn;
    }
    const double n = static_cast<double>(std::max<size_t>(runs.size(), 1));
    state.counters["pick_to_template_ms"] = a / n;
    state.counters["show_to_drawn_ms"] = b / n;
}

template <class Once>
void MeasureProject(benchmark::State& state, Once once) {
    std::vector<Timed> runs;
    for (auto _ : state) {
        Timed t = once();
        state.SetIterationTime((t.pickToTemplate + t.showToDrawn) / 1000.0);
        runs.push_back(t);
    }
    Report(state, runs);
}

// ---- the reference -------------------------------------------------------------------------------

const char* VERTEX = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
out vec3 vNormal;
void main() {
    vNormal = aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";
const char* FRAGMENT = R"(#version 300 es
precision highp float;
in vec3 vNormal;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() {
    float light = 0.5 + 0.6 * max(dot(normalize(vNormal), normalize(vec3(0.35, 1.0, -0.45))), 0.0);
    fragColor = vec4(texture(uPicture, vec2(0.5)).rgb * light, 1.0);
}
)";

size_t CurlWrite(char* data, size_t size, size_t count, void* out) {
    auto* body = static_cast<std::vector<unsigned char>*>(out);
    body->insert(body->end(), data, data + size * count);
    return size * count;
}

std::vector<unsigned char> Download(const std::string& url) {
    std::vector<unsigned char> body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, testsupport::TestCertificate::Get().certFile.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) throw std::runtime_error(url + ": " + curl_easy_strerror(code));
    return body;
}

// A target of the screen's size and the program, made once per run of rows.
struct ReferenceTarget : bench::GlTarget {
    GLuint program = 0;

    ReferenceTarget(int width, int height) : GlTarget(width, height), program(bench::BuildProgram(VERTEX, FRAGMENT)) {}
    ~ReferenceTarget() { glDeleteProgram(program); }
};

// Uploads every primitive and picture of the model and draws each primitive once; returns the
// triangles drawn. The GL objects go when the function ends.
size_t UploadAndDraw(const tinygltf::Model& model, const ReferenceTarget& target) {
    std::vector<GLuint> buffers, arrays, textures;
    for (const tinygltf::Image& image : model.images) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, image.component == 3 ? GL_RGB8 : GL_RGBA8, image.width, image.height, 0,
                     image.component == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, image.image.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        textures.push_back(texture);
    }
    struct Draw {
        GLuint vao;
        GLsizei count;
        GLenum type;
    };
    std::vector<Draw> draws;
    size_t triangles = 0;
    auto upload = [&](GLenum kind, int accessorIndex) {
        const tinygltf::Accessor& accessor = model.accessors[static_cast<size_t>(accessorIndex)];
        const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
        const unsigned char* data = model.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + accessor.byteOffset;
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(kind, buffer);
        const int stride = accessor.ByteStride(view);
        glBufferData(kind, static_cast<GLsizeiptr>(stride * static_cast<int>(accessor.count)), data, GL_STATIC_DRAW);
        buffers.push_back(buffer);
        return std::pair{&accessor, stride};
    };
    for (const tinygltf::Mesh& mesh : model.meshes)
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            auto position = primitive.attributes.find("POSITION");
            if (position == primitive.attributes.end() || primitive.indices < 0) continue;
            GLuint vao = 0;
            glGenVertexArrays(1, &vao);
            glBindVertexArray(vao);
            arrays.push_back(vao);
            auto [positions, positionStride] = upload(GL_ARRAY_BUFFER, position->second);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, positionStride, nullptr);
            if (auto normal = primitive.attributes.find("NORMAL"); normal != primitive.attributes.end()) {
                auto [normals, normalStride] = upload(GL_ARRAY_BUFFER, normal->second);
                glEnableVertexAttribArray(1);
                glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, normalStride, nullptr);
            }
            auto [indices, indexStride] = upload(GL_ELEMENT_ARRAY_BUFFER, primitive.indices);
            draws.push_back({vao, static_cast<GLsizei>(indices->count),
                             indices->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT     ? GLenum(GL_UNSIGNED_INT)
                             : indices->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? GLenum(GL_UNSIGNED_SHORT)
                                                                                                : GLenum(GL_UNSIGNED_BYTE)});
            triangles += indices->count / 3;
        }
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(target.program);
    const engine::Mat4 mvp =
        glm::perspective(glm::radians(60.0f), static_cast<float>(target.width) / static_cast<float>(target.height), 0.05f, 100.0f) *
        glm::lookAt(engine::Vec3(0.0f, 1.0f, 3.0f), engine::Vec3(0.0f), engine::Vec3(0.0f, 1.0f, 0.0f));
    glUniformMatrix4fv(glGetUniformLocation(target.program, "uMvp"), 1, GL_FALSE, &mvp[0][0]);
    if (!textures.empty()) glBindTexture(GL_TEXTURE_2D, textures.front());
    for (const Draw& draw : draws) {
        glBindVertexArray(draw.vao);
        glDrawElements(GL_TRIANGLES, draw.count, draw.type, nullptr);
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
    glDeleteVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    return triangles;
}

void MeasureReference(benchmark::State& state, const std::string& relative, int width, int height) {
    auto gl = desktop::render::GlRenderer::Create({.cameraImage = desktop::render::CameraImage::None});
    if (!gl) {
        state.SkipWithError(("no GL context: " + gl.ErrorMessage()).c_str());
        return;
    }
    const ReferenceTarget target(width, height);
    const std::string url = bench::SampleGateway::Get().Origin() + "/content/" + relative;
    size_t triangles = 0, bytes = 0;
    double download = 0, read = 0, drawn = 0, rounds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::vector<unsigned char> body = Download(url);
        const auto downloaded = Clock::now();
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string error, warning;
        if (!loader.LoadBinaryFromMemory(&model, &error, &warning, body.data(), static_cast<unsigned>(body.size())))
            throw std::runtime_error(relative + ": " + error);
        const auto parsed = Clock::now();
        triangles = UploadAndDraw(model, target);
        bytes = body.size();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        download += std::chrono::duration<double, std::milli>(downloaded - start).count();
        read += std::chrono::duration<double, std::milli>(parsed - downloaded).count();
        drawn += MsSince(parsed);
        ++rounds;
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["download_ms"] = download / std::max(rounds, 1.0);
    state.counters["read_ms"] = read / std::max(rounds, 1.0);
    state.counters["upload_draw_ms"] = drawn / std::max(rounds, 1.0);
}

void Guarded(benchmark::State& state, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void ShowcaseProject(benchmark::State& state, contentgen::GeometryEncoding form, bool webp) {
    Guarded(state, [&] {
        ShowcaseModelIn(form, webp);
        MeasureProject(state, [form, webp] { return ShowcaseOnce(form, webp); });
    });
}
void ShowcaseReference(benchmark::State& state) {
    Guarded(state, [&] { MeasureReference(state, ShowcaseModelIn(contentgen::GeometryEncoding::Plain), 1170, 2532); });
}
void FireworksProject(benchmark::State& state, const std::string& show) {
    Guarded(state, [&] { MeasureProject(state, [show] { return FireworksOnce(show); }); });
}
void FireworksReference(benchmark::State& state) {
    Guarded(state, [&] { MeasureReference(state, "fireworks/fw001_android.glb", 1170, 2532); });
}
void WorldProject(benchmark::State& state) {
    Guarded(state, [&] { MeasureProject(state, [] { return WorldOnce(); }); });
}
void WorldReference(benchmark::State& state) {
    Guarded(state, [&] { MeasureReference(state, "world/ws01_ios.glb", 2532, 1170); });
}

}  // namespace

// Each round is a fresh module with an empty cache, so every pick downloads its package.
constexpr int ROUNDS = 3;
BENCHMARK_CAPTURE(ShowcaseProject, plain, contentgen::GeometryEncoding::Plain, false)
    ->Name("first_model/showcase/plain/project")
    ->UseManualTime()
    ->Iterations(ROUNDS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowcaseProject, quantize, contentgen::GeometryEncoding::Quantize, false)
    ->Name("first_model/showcase/quantize/project")
    ->UseManualTime()
    ->Iterations(ROUNDS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowcaseProject, meshopt, contentgen::GeometryEncoding::Meshopt, false)
    ->Name("first_model/showcase/meshopt/project")
    ->UseManualTime()
    ->Iterations(ROUNDS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowcaseProject, meshopt_webp, contentgen::GeometryEncoding::Meshopt, true)
    ->Name("first_model/showcase/meshopt_webp/project")
    ->UseManualTime()
    ->Iterations(ROUNDS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowcaseProject, draco, contentgen::GeometryEncoding::Draco, false)
    ->Name("first_model/showcase/draco/project")
    ->UseManualTime()
    ->Iterations(ROUNDS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ShowcaseReference)->Name("first_model/showcase/reference")->UseManualTime()->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FireworksProject, plain, std::string("fw001"))
    ->Name("first_model/fireworks/plain/project")
    ->UseManualTime()
    ->Iterations(ROUNDS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FireworksProject, draco, std::string("fw003"))
    ->Name("first_model/fireworks/draco/project")
    ->UseManualTime()
    ->Iterations(ROUNDS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FireworksReference)->Name("first_model/fireworks/reference")->UseManualTime()->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);
BENCHMARK(WorldProject)->Name("first_model/world/plain/project")->UseManualTime()->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);
BENCHMARK(WorldReference)->Name("first_model/world/reference")->UseManualTime()->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);
