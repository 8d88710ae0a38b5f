// The OpenGL renderer's camera backgrounds, cameras drawing into textures shown by the UI, and
// lines, checked pixel by pixel off-screen.

#include <gtest/gtest.h>

#include <array>

#include "desktop/render/GlRenderer.h"
#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"

using namespace engine;
namespace ui = engine::ui;

namespace {

constexpr double DT = 1.0 / 30.0;
using Rgb = std::array<int, 3>;

// An engine drawing off-screen through the given API, with the last picture read back. engine must
// stay the first member, since rendering is a reference into it.
struct Rendered {
    Engine engine;
    render::RenderSystem& rendering = engine.System<render::RenderSystem>();
    render::FramePixels frame;

    explicit Rendered(desktop::render::GlApi api, int width = 400, int height = 400)
        : engine(EngineSettings{.platform = {.screenWidth = width, .screenHeight = height}}) {
        auto renderer = desktop::render::GlRenderer::Create({.context = desktop::render::ContextKind::Offscreen, .api = api});
        // The ASSERT macros return from the function and so cannot be used in a constructor. The
        // failure is recorded instead, and the engine goes on without this backend.
        if (!renderer)
            ADD_FAILURE() << "no off-screen GL: " << renderer.ErrorMessage();
        else
            rendering.SetBackend(std::move(renderer).Value());
        // Three different values, so that an undrawn pixel is told apart from black and swapped
        // channels would show.
        rendering.clearRgb[0] = 10, rendering.clearRgb[1] = 20, rendering.clearRgb[2] = 30;
    }
    // The picture is a copy taken after the step: a change to a camera or line is seen by At only
    // after another call.
    void Frame() {
        engine.Frame(DT);
        frame = rendering.ReadScreen();
    }
    // Screen coordinates, origin bottom-left.
    Rgb At(int x, int y) const {
        // Rows are stored from the top, three bytes a pixel, so y is turned over. In a 400 by 400
        // frame, (200, 399) is row 0 and starts at byte 600, while (5, 5) is row 394. Both
        // coordinates must lie inside the frame.
        const size_t i = (static_cast<size_t>(frame.height - 1 - y) * frame.width + x) * 3;
        return {frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]};
    }
};

std::string Show(const Rgb& c) { return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]); }

// Angles are in degrees: in these tests x = 90 looks straight down, x = -90 straight up, and y =
// 180 turns the camera round.
Camera* AddCamera(Engine& e, const char* name, Vec3 position, Vec3 euler, CameraDef def) {
    Object* o = e.CreateObject(name);
    o->SetPosition(position);
    o->SetEulerAngles(euler);
    return o->AddComponent<Camera>(std::move(def));
}

Object* AddBox(Engine& e, const char* name, Vec3 position, Vec3 size, Vec4 color) {
    Object* o = e.CreateObject(name);
    o->SetPosition(position);
    o->AddComponent<MeshRenderer>(MeshRendererDef{.mesh = std::make_shared<const Mesh>(MakeBoxMesh(size, Material{.baseColor = color}))});
    return o;
}

}  // namespace

// Every case draws through an OpenGL ES 3.0 context and through a desktop GL 3.3 core one.
class GlRendererCameras : public ::testing::TestWithParam<desktop::render::GlApi> {};
class GlRendererLines : public ::testing::TestWithParam<desktop::render::GlApi> {};
// Each parameterised fixture needs an instantiation of its own, or its tests do not run. The API's
// name becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(BothApis, GlRendererCameras, ::testing::Values(desktop::render::GlApi::Es3, desktop::render::GlApi::Gl33),
                         [](const auto& info) { return std::string(desktop::render::GlApiName(info.param)); });
INSTANTIATE_TEST_SUITE_P(BothApis, GlRendererLines, ::testing::Values(desktop::render::GlApi::Es3, desktop::render::GlApi::Gl33),
                         [](const auto& info) { return std::string(desktop::render::GlApiName(info.param)); });

TEST_P(GlRendererCameras, ClearWithTheirColourOrSkyOrLeaveWhatLiesBehind) {
    Rendered r(GetParam());
    // The empty definition keeps the default clear flags, which the first check expects to leave
    // the renderer's own clear colour in place.
    Camera* camera = AddCamera(r.engine, "Main Camera", {0, 0, 0}, {0, 0, 0}, {});
    r.Frame();
    EXPECT_EQ(r.At(200, 200), (Rgb{10, 20, 30})) << "depth only: the undrawn screen shows";

    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {1.0f, 0.5f, 0.0f, 1.0f};
    r.Frame();
    // 0.5 of 255 is 127.5, expected to round up to 128 through both APIs.
    EXPECT_EQ(r.At(5, 5), (Rgb{255, 128, 0}));

    // Level view: the bottom edge looks 30 degrees down at the ground, the top edge up the sky.
    camera->clearFlags = CameraClearFlags::Skybox;
    camera->sky = {.zenithColor = {0, 0, 1, 1}, .horizonColor = {1, 1, 1, 1}, .groundColor = {1, 0, 0, 1}};
    r.Frame();
    // Blue is full in both sky colours, so it stays high all the way up, while red falls from full
    // at the horizon to none at the zenith and tells how far up a pixel looks. Row 200 is the
    // first above the middle of the 400, so it is sky just over the horizon and not yet ground.
    const Rgb top = r.At(200, 399), middle = r.At(200, 200), bottom = r.At(200, 0);
    EXPECT_GT(top[2], 240) << Show(top);
    EXPECT_LT(top[0], 110) << Show(top);
    EXPECT_GT(middle[0], 235) << "the horizon " << Show(middle);
    EXPECT_GT(middle[2], 235) << "the horizon " << Show(middle);
    EXPECT_EQ(bottom, (Rgb{255, 0, 0}));

    // Looking straight up, the whole view is sky near the zenith.
    camera->Owner().SetEulerAngles({-90, 0, 0});
    r.Frame();
    EXPECT_GT(r.At(200, 200)[2], 240);
    EXPECT_LT(r.At(200, 200)[0], 40) << Show(r.At(200, 200));
}

TEST_P(GlRendererCameras, AMapCameraDrawsIntoItsTextureWhichARawImageShowsTheRightWayUp) {
    Rendered r(GetParam());
    Engine& e = r.engine;
    // The screen's camera looks away from everything.
    AddCamera(e, "Main Camera", {0, 0, -20}, {0, 180, 0}, {.clearFlags = CameraClearFlags::SolidColor, .backgroundColor = {0, 0, 0, 1}});
    // The map camera looks down from above; north (+z) is the top of its picture.
    const render::RenderTexturePtr map = render::MakeRenderTexture("MiniMap", 64, 64);
    AddCamera(e, "MapCamera", {0, 10, 0}, {90, 0, 0},
              {.orthographic = true,
               .orthographicSize = 4,
               .depth = -1,
               .clearFlags = CameraClearFlags::SolidColor,
               .backgroundColor = {0, 1, 0, 1},
               .targetTexture = map});
    // The screen's camera sees neither box, so red or blue on the screen can only have come
    // through the map texture.
    AddBox(e, "centre", {0, 0, 0}, {2, 1, 2}, {1, 0, 0, 1});
    AddBox(e, "north", {0, 0, 3}, {2, 1, 1}, {0, 0, 1, 1});

    Object* canvas = ui::CreateCanvas(e, "Canvas");
    Object* shown = ui::CreateElement(e, "miniMap", canvas);
    ui::EnsureRect(*shown).Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, Vec3(0.0f), {200, 200});
    shown->AddComponent<ui::RawImage>()->renderTexture = map;
    // One frame has to do it all: the map must be drawn into the texture before the UI shows it.
    r.Frame();
    const ui::Rect rect = ui::EnsureRect(*shown).ScreenRect();
    // Takes fractions of the image's rectangle from its bottom-left corner, as At does, so the
    // samples hold wherever the canvas places the image and at whatever scale.
    auto at = [&](float fx, float fy) {
        return r.At(static_cast<int>(rect.x + rect.width * fx), static_cast<int>(rect.y + rect.height * fy));
    };
    // The map camera covers 8 units from south to north. The blue box at z = 3 is therefore at 0.5
    // + 3/8 = 0.875 of the height, and 0.87 falls on it. 0.13 is the mirrored spot at about z =
    // -3, where there is no box.
    const Rgb centre = at(0.5f, 0.5f), north = at(0.5f, 0.87f), south = at(0.5f, 0.13f);
    EXPECT_GT(centre[0], 120) << "the red box under the map camera " << Show(centre);
    EXPECT_LT(centre[1], 30) << Show(centre);
    EXPECT_GT(north[2], 120) << "the blue box north of it is at the top " << Show(north);
    EXPECT_LT(north[0], 30) << Show(north);
    EXPECT_EQ(south, (Rgb{0, 255, 0})) << "the map's background south of the boxes";
    EXPECT_EQ(r.At(5, 5), (Rgb{0, 0, 0})) << "outside the map the screen camera's background";

    // A map camera is never the main camera of the screen.
    EXPECT_EQ(Camera::Main(e)->Owner().Name(), "Main Camera");
}

TEST_P(GlRendererLines, DrawABandOfTheirWidthInTheirMaterialColour) {
    Rendered r(GetParam());
    Engine& e = r.engine;
    // 8 units across the 400 pixels: 50 pixels a unit.
    AddCamera(e, "Main Camera", {0, 0, -5}, {0, 0, 0}, {.orthographic = true, .orthographicSize = 4});
    Object* route = e.CreateObject("route");
    auto* line = route->AddComponent<LineRenderer>();
    // Three points make two legs meeting at the screen's centre: one from pixel (50, 200) to (200,
    // 200), the other from there up to (200, 300).
    line->SetPositions({{-3, 0, 0}, {0, 0, 0}, {0, 2, 0}});
    // 20 pixels wide, so 10 on either side of a leg. The sample at (100, 220) is 20 pixels from
    // the middle of the band, clear of its edge.
    line->width = 0.4f;
    line->GetMaterial()->baseColor = {0, 1, 0, 1};
    r.Frame();
    const Rgb onLeg = r.At(100, 200), onCorner = r.At(200, 200), onUpLeg = r.At(200, 280);
    for (const Rgb& c : {onLeg, onCorner, onUpLeg}) {
        EXPECT_GT(c[1], 150) << Show(c);
        EXPECT_LT(c[0], 40) << Show(c);
    }
    EXPECT_EQ(r.At(100, 220), (Rgb{10, 20, 30})) << "0.4 units above a leg is off the band";
    EXPECT_EQ(r.At(300, 200), (Rgb{10, 20, 30})) << "past the last point";

    // One point has no leg to draw. The same pixel was green in the frame before, so this also
    // shows that the old picture is not kept.
    line->SetPositionCount(1);
    r.Frame();
    EXPECT_EQ(r.At(100, 200), (Rgb{10, 20, 30})) << "a single point draws nothing";
}
