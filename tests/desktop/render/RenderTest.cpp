// The OpenGL renderer drawing real scenes off-screen (EGL surfaceless), checked pixel by pixel.

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "desktop/render/EglContext.h"
#include "desktop/render/GlCommon.h"
#include "desktop/render/GlRenderer.h"
#include "HostTexture.h"
#include "engine/Engine.h"
#include "engine/ar/AR.h"
#include "engine/ar/ARSimulation.h"
#include "engine/assets/Assets.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"

using namespace engine;
namespace ui = engine::ui;

namespace {

constexpr double DT = 1.0 / 30.0;
using Rgb = std::array<int, 3>;

// An engine with the GL renderer attached, and pixel look-ups in screen coordinates (origin at the
// bottom-left, as UI rectangles and touches are).
struct Rendered {
    Engine engine;
    render::RenderSystem& rendering = engine.System<render::RenderSystem>();
    render::FramePixels frame;

    explicit Rendered(desktop::render::GlApi api, int width = 540, int height = 1170)
        : engine(EngineSettings{.platform = {.screenWidth = width, .screenHeight = height}}) {
        auto renderer = desktop::render::GlRenderer::Create({.context = desktop::render::ContextKind::Offscreen, .api = api});
        if (!renderer)
            ADD_FAILURE() << "no off-screen GL: " << renderer.ErrorMessage();
        else
            rendering.SetBackend(std::move(renderer).Value());
    }
    void Run(double seconds) {
        for (int i = 0, n = std::max(1, static_cast<int>(seconds / DT + 0.5)); i < n; ++i) engine.Frame(DT);
        frame = rendering.ReadScreen();
    }
    Rgb At(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x), 0, frame.width - 1);
        const int row = std::clamp(frame.height - 1 - static_cast<int>(y), 0, frame.height - 1);
        const size_t i = (static_cast<size_t>(row) * frame.width + px) * 3;
        return {frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]};
    }
    Rgb At(Vec2 p) const { return At(p.x, p.y); }
    // Pixels of the rectangle whose brightest channel reaches `threshold`.
    int CountLit(const ui::Rect& r, int threshold) const {
        int lit = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                const Rgb c = At(static_cast<float>(x), static_cast<float>(y));
                if (std::max({c[0], c[1], c[2]}) >= threshold) ++lit;
            }
        return lit;
    }
};

void ExpectColor(const Rgb& actual, const Rgb& expected, int tolerance, const char* what) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance)
            << what << ": channel " << c << " is " << actual[0] << "," << actual[1] << "," << actual[2];
}

Object* Box(Engine& engine, const char* name, Object* parent, Vec2 anchoredPosition, Vec2 size) {
    Object* o = ui::CreateElement(engine, name, parent);
    ui::EnsureRect(*o).Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, Vec3(anchoredPosition, 0.0f), size);
    return o;
}

ui::Image* Colored(Object* o, ui::Color color) {
    auto* image = o->AddComponent<ui::Image>();
    image->color = color;
    return image;
}

// A picture of two halves: blue on top, yellow below (rows top first).
ui::PicturePtr TwoHalves(int size = 8) {
    auto p = std::make_shared<ui::Picture>();
    p->name = "halves";
    p->width = p->height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool top = y < size / 2;
            p->rgba.insert(p->rgba.end(), {static_cast<uint8_t>(top ? 0 : 255), static_cast<uint8_t>(top ? 0 : 255),
                                           static_cast<uint8_t>(top ? 255 : 0), 255});
        }
    return p;
}

Vec2 Center(Object* o) { return ui::EnsureRect(*o).ScreenRect().Center(); }

// An orthographic camera 5 m behind the origin looking along +z, 2 m from the centre to the top.
void LookingDownZ(Engine& e) {
    Object* cameraObj = e.CreateObject("Main Camera");
    cameraObj->AddComponent<Camera>(CameraDef{.orthographic = true, .orthographicSize = 2.0f});
    cameraObj->SetPosition({0, 0, -5});
}

// An AR scene drawn by a renderer in the host's context (an EGL context of the API made current,
// as a host's window context is): the AR camera at the device pose the host feeds, and a grey box
// 1.5 m ahead in the middle of the 300 x 500 screen. No context: `context` null, `why` says why.
struct HostArScene {
    std::unique_ptr<desktop::render::EglContext> context;
    std::string why;
    Engine engine{EngineSettings{.platform = {.screenWidth = 300, .screenHeight = 500}}};
    render::RenderSystem& rendering = engine.System<render::RenderSystem>();
    ARSession& session = engine.System<ARSession>();

    explicit HostArScene(desktop::render::GlApi api) {
        auto made = desktop::render::EglContext::Create(api);
        if (!made) {
            why = made.ErrorMessage();
            return;
        }
        context = std::move(made).Value();
        EXPECT_TRUE(context->MakeCurrent());
        auto renderer = desktop::render::GlRenderer::Create({.context = desktop::render::ContextKind::CurrentContext});
        if (!renderer)
            ADD_FAILURE() << renderer.ErrorMessage();
        else
            rendering.SetBackend(std::move(renderer).Value());
        Object* cameraObj = engine.CreateObject("AR Camera");
        cameraObj->AddComponent<Camera>();
        cameraObj->AddComponent<ARCamera>();
        session.EndSimulation();
        EXPECT_TRUE(session.FeedFrame({.camera = ARSession::DefaultDevicePose()}));
        Object* box = engine.CreateObject("box");
        box->AddComponent<MeshRenderer>(MeshRendererDef{
            .mesh = std::make_shared<const Mesh>(MakeBoxMesh(Vec3(0.4f), Material{.baseColor = {0.8f, 0.8f, 0.8f, 1.0f}}))});
        box->SetPosition({0, 0.2f, 1.5f});
    }
    // The renderer's GL objects go while the context is current.
    ~HostArScene() { rendering.SetBackend(nullptr); }
};

}  // namespace

// Every case draws through an OpenGL ES 3.0 context and through a desktop GL 3.3 core one.
class GlRendering : public ::testing::TestWithParam<desktop::render::GlApi> {};
INSTANTIATE_TEST_SUITE_P(BothApis, GlRendering, ::testing::Values(desktop::render::GlApi::Es3, desktop::render::GlApi::Gl33),
                         [](const auto& info) { return std::string(desktop::render::GlApiName(info.param)); });

TEST_P(GlRendering, DrawsTheUiAtItsRectanglesInDrawingOrder) {
    Rendered r(GetParam());
    r.rendering.clearRgb[0] = 0, r.rendering.clearRgb[1] = 0, r.rendering.clearRgb[2] = 0;
    Engine& e = r.engine;
    Object* canvas = ui::CreateCanvas(e, "Canvas");

    Object* red = Box(e, "red", canvas, {-80, 250}, {120, 80});
    Colored(red, {1, 0, 0, 1});
    // A later sibling covers the right half of the red box.
    Object* cover = Box(e, "cover", canvas, {-50, 250}, {60, 80});
    Colored(cover, {0, 1, 0, 1});

    Object* picture = Box(e, "picture", canvas, {80, 250}, {100, 100});
    Colored(picture, ui::COLOR_WHITE)->picture = TwoHalves();
    Object* raw = Box(e, "raw", canvas, {80, 120}, {100, 100});
    raw->AddComponent<ui::RawImage>()->texture = TwoHalves();
    // Scaled by -1 vertically, the picture is drawn upside down.
    Object* flipped = Box(e, "flipped", canvas, {80, -120}, {100, 100});
    Colored(flipped, ui::COLOR_WHITE)->picture = TwoHalves();
    flipped->SetLocalScale({1, -1, 1});

    // A canvas group at half alpha fades the white square under it.
    Object* group = Box(e, "group", canvas, {-80, 120}, {100, 100});
    group->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    Object* faded = Box(e, "faded", group, {0, 0}, {100, 100});
    Colored(faded, ui::COLOR_WHITE);

    // A mask shows only the part of its child inside its own rectangle.
    Object* mask = Box(e, "mask", canvas, {0, -20}, {100, 40});
    Colored(mask, {0, 0, 1, 1});
    mask->AddComponent<ui::Mask>()->showMaskGraphic = false;
    Object* masked = Box(e, "masked", mask, {0, 0}, {300, 300});
    Colored(masked, {1, 1, 0, 1});

    // Turned a quarter about its pivot, a wide bar stands upright.
    Object* bar = Box(e, "bar", canvas, {0, -200}, {160, 16});
    Colored(bar, ui::COLOR_WHITE);
    bar->SetLocalEulerAngles({0, 0, 90});

    r.Run(DT);
    ASSERT_EQ(r.frame.width, 540);
    ASSERT_EQ(r.frame.height, 1170);

    const ui::Rect redRect = ui::EnsureRect(*red).ScreenRect();
    ExpectColor(r.At(redRect.x + redRect.width * 0.15f, redRect.Center().y), {255, 0, 0}, 2, "red box");
    ExpectColor(r.At(redRect.x + redRect.width * 0.85f, redRect.Center().y), {0, 255, 0}, 2, "box on top");
    ExpectColor(r.At(redRect.x - 3, redRect.Center().y), {0, 0, 0}, 2, "left of the red box");

    for (Object* o : {picture, raw}) {
        const ui::Rect p = ui::EnsureRect(*o).ScreenRect();
        ExpectColor(r.At(p.Center().x, p.y + p.height * 0.8f), {0, 0, 255}, 2, "picture's top row");
        ExpectColor(r.At(p.Center().x, p.y + p.height * 0.2f), {255, 255, 0}, 2, "picture's bottom row");
    }

    const ui::Rect f = ui::EnsureRect(*flipped).ScreenRect();
    ExpectColor(r.At(f.Center().x, f.y + f.height * 0.8f), {255, 255, 0}, 2, "flipped picture's top");
    ExpectColor(r.At(f.Center().x, f.y + f.height * 0.2f), {0, 0, 255}, 2, "flipped picture's bottom");

    ExpectColor(r.At(Center(faded)), {128, 128, 128}, 3, "half alpha");

    const ui::Rect maskRect = ui::EnsureRect(*mask).ScreenRect();
    ExpectColor(r.At(maskRect.Center()), {255, 255, 0}, 2, "inside the mask");
    ExpectColor(r.At(maskRect.Center().x, maskRect.y + maskRect.height + 10), {0, 0, 0}, 2, "above the mask");
    ExpectColor(r.At(maskRect.x - 10, maskRect.Center().y), {0, 0, 0}, 2, "beside the mask");

    const ui::Rect barRect = ui::EnsureRect(*bar).ScreenRect();
    const Vec2 pivot = barRect.Center();
    ExpectColor(r.At(pivot.x, pivot.y + barRect.width * 0.4f), {255, 255, 255}, 2, "turned bar, above its pivot");
    ExpectColor(r.At(pivot.x + barRect.width * 0.4f, pivot.y), {0, 0, 0}, 2, "turned bar, where it lay");
}

TEST_P(GlRendering, ARoundRectPictureHasItsCornersCutAndItsEdgesWhole) {
    Rendered r(GetParam());
    r.rendering.clearRgb[0] = 0, r.rendering.clearRgb[1] = 0, r.rendering.clearRgb[2] = 0;
    Engine& e = r.engine;
    Object* canvas = ui::CreateCanvas(e, "Canvas");
    Object* plain = Box(e, "plain", canvas, {-80, 0}, {140, 140});
    Colored(plain, ui::COLOR_WHITE);
    Object* rounded = Box(e, "rounded", canvas, {80, 0}, {140, 140});
    Colored(rounded, ui::COLOR_WHITE)->material = "RoundRect";
    r.Run(DT);

    for (Object* o : {plain, rounded}) {
        const ui::Rect b = ui::EnsureRect(*o).ScreenRect();
        const bool cut = o == rounded;
        // One pixel in from the corner: inside the plain square, outside the rounded one.
        for (Vec2 corner : {b.Min() + Vec2(1, 1), b.Max() - Vec2(1, 1), Vec2(b.x + 1, b.y + b.height - 1)})
            ExpectColor(r.At(corner), cut ? Rgb{0, 0, 0} : Rgb{255, 255, 255}, 2, cut ? "cut corner" : "square corner");
        // The middle of each edge is drawn in both.
        ExpectColor(r.At(b.x + 1, b.Center().y), {255, 255, 255}, 2, "left edge");
        ExpectColor(r.At(b.Center().x, b.y + 1), {255, 255, 255}, 2, "bottom edge");
        ExpectColor(r.At(b.Center()), {255, 255, 255}, 2, "centre");
    }
}

TEST_P(GlRendering, DrawsTextGlyphsInTheirColoursInsideTheTextsRectangle) {
    Rendered r(GetParam());
    Engine& e = r.engine;
    Object* canvas = ui::CreateCanvas(e, "Canvas");
    auto makeText = [&](const char* name, Vec2 at, const char* value) {
        Object* o = Box(e, name, canvas, at, {300, 80});
        auto* t = o->AddComponent<ui::Text>();
        t->text = value;
        t->fontSize = 40;
        t->color = ui::COLOR_WHITE;
        t->alignment = ui::Alignment::MiddleCenter;
        return o;
    };
    Object* plain = makeText("plain", {0, 200}, "寻宝游戏");
    Object* rich = makeText("rich", {0, 0}, "<color=#FF0000FF>烟花</color>");
    Object* empty = makeText("empty", {0, -200}, "");
    ASSERT_NE(plain->GetComponent<ui::Text>()->UsedFont(), nullptr) << "the CJK font is missing";

    r.Run(DT);
    const ui::Rect plainRect = ui::EnsureRect(*plain).ScreenRect();
    const int area = static_cast<int>(plainRect.width * plainRect.height);
    const int lit = r.CountLit(plainRect, 128);
    // Four CJK glyphs of 40 units cover a real part of the rectangle, never all of it.
    EXPECT_GT(lit, area / 30);
    EXPECT_LT(lit, area / 2);
    // Glyphs stay inside the text's rectangle (centred, they fit with room to spare).
    ui::Rect around = plainRect;
    around.y += plainRect.height;
    EXPECT_EQ(r.CountLit(around, 128), 0);
    around.y -= 2 * plainRect.height;
    EXPECT_EQ(r.CountLit(around, 128), 0) << "the rich text lies lower down, not here";

    // The coloured span is drawn red: bright red pixels, no bright green or blue.
    const ui::Rect richRect = ui::EnsureRect(*rich).ScreenRect();
    int red = 0, other = 0;
    for (int y = static_cast<int>(richRect.y); y < static_cast<int>(richRect.y + richRect.height); ++y)
        for (int x = static_cast<int>(richRect.x); x < static_cast<int>(richRect.x + richRect.width); ++x) {
            const Rgb c = r.At(static_cast<float>(x), static_cast<float>(y));
            if (c[0] > 200 && c[1] < 40 && c[2] < 40) ++red;
            if (c[1] > 100 || c[2] > 100) ++other;
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(r.CountLit(ui::EnsureRect(*empty).ScreenRect(), 30), 0);
}

TEST_P(GlRendering, ARScenesAreDrawnOverTheHostsCameraPictureAndLitByTheFedLight) {
    HostArScene scene(GetParam());
    if (!scene.context) GTEST_SKIP() << scene.why;
    ASSERT_TRUE(scene.rendering.HasBackend());
    auto& rendering = scene.rendering;
    ARSession& session = scene.session;

    // The host's framebuffer, into which it draws the camera picture (a flat green) every frame.
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 300, 500, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    auto frameOverPicture = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, 300, 500);
        glClearColor(0.2f, 0.6f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        scene.engine.Frame(DT);
        render::FramePixels frame = rendering.ReadScreen();
        auto at = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(frame.height - 1 - y) * frame.width + x) * 3;
            return Rgb{frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]};
        };
        return std::pair{at(10, 490), at(150, 250)};
    };
    const Rgb picture{51, 153, 102};

    const auto [corner, lit] = frameOverPicture();
    ExpectColor(corner, picture, 1, "the host's picture behind the scene");
    EXPECT_GT(lit[0], 120) << "the box over it";
    // Half the ambient intensity halves the box's light; the picture is not relit.
    ASSERT_TRUE(session.FeedLight({.ambientIntensity = 0.5f}));
    const auto [corner2, dimmed] = frameOverPicture();
    ExpectColor(corner2, picture, 1, "the picture under a dim light");
    EXPECT_LT(dimmed[0], lit[0] * 0.85) << dimmed[0] << " vs " << lit[0];
    // Without the host's picture the frame starts from the clear colour.
    ASSERT_TRUE(session.SetCameraPicture(CameraPicture::None));
    const auto [corner3, unused] = frameOverPicture();
    (void)unused;
    ExpectColor(corner3, {0, 0, 0}, 1, "no picture");
    rendering.SetBackend(nullptr);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

TEST_P(GlRendering, ARScenesAreDrawnOverTheHostsCameraTextureThroughItsDisplayTransform) {
    // The box 1.5 m ahead is drawn over the picture, which writes no depth.
    HostArScene scene(GetParam());
    if (!scene.context) GTEST_SKIP() << scene.why;
    ASSERT_TRUE(scene.rendering.HasBackend());
    auto& rendering = scene.rendering;
    ARSession& session = scene.session;
    const GLuint texture = testsupport::TwoColourTexture();

    // Screen points (u, v) in [0, 1]^2 from the bottom-left, away from the box.
    struct Point {
        float u, v;
    };
    const Point topLeft{0.15f, 0.9f}, topRight{0.85f, 0.9f}, bottomLeft{0.15f, 0.1f}, bottomRight{0.85f, 0.1f};
    auto frame = [&] {
        scene.engine.Frame(DT);
        render::FramePixels pixels = rendering.ReadScreen();
        return [pixels](Point p) {
            const int x = static_cast<int>(p.u * pixels.width), y = static_cast<int>(p.v * pixels.height);
            const size_t i = (static_cast<size_t>(pixels.height - 1 - y) * pixels.width + x) * 3;
            return Rgb{pixels.rgb[i], pixels.rgb[i + 1], pixels.rgb[i + 2]};
        };
    };
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // s = 1 - v, t = u: the texture turned a quarter clockwise (its left half at the top).
    const std::array<float, 9> quarterTurn{0, 1, 0, -1, 0, 0, 1, 0, 1};
    struct Case {
        const char* name;
        std::array<float, 9> transform;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"identity", identity, red, blue, red, blue},
        {"quarter turn", quarterTurn, red, red, blue, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(session.SetCameraTexture({.id = texture, .uvTransform = c.transform}));
        ASSERT_TRUE(session.FeedLight({}));
        const auto at = frame();
        ExpectColor(at(topLeft), c.topLeft, 2, "top left");
        ExpectColor(at(topRight), c.topRight, 2, "top right");
        ExpectColor(at(bottomLeft), c.bottomLeft, 2, "bottom left");
        ExpectColor(at(bottomRight), c.bottomRight, 2, "bottom right");
        const Rgb lit = at({0.5f, 0.5f});
        EXPECT_GT(lit[1], 120) << "the box over the picture";
        // A dim light dims the box, not the picture.
        ASSERT_TRUE(session.FeedLight({.ambientIntensity = 0.5f}));
        const auto dim = frame();
        ExpectColor(dim(topLeft), c.topLeft, 2, "top left under a dim light");
        ExpectColor(dim(bottomRight), c.bottomRight, 2, "bottom right under a dim light");
        EXPECT_LT(dim({0.5f, 0.5f})[1], lit[1] * 0.85) << "the box under a dim light";
    }
    // Another picture mode leaves the texture aside; it comes back with the texture mode.
    ASSERT_TRUE(session.SetCameraPicture(CameraPicture::None));
    ExpectColor(frame()(topLeft), {0, 0, 0}, 1, "no picture");
    ASSERT_TRUE(session.SetCameraPicture(CameraPicture::HostTexture));
    ExpectColor(frame()(topLeft), red, 2, "the texture again");
    rendering.SetBackend(nullptr);
    glDeleteTextures(1, &texture);
}

TEST_P(GlRendering, DrawsDetectedPlanesAndMeshesOverTheCameraImage) {
    Rendered r(GetParam());
    Engine& e = r.engine;
    Object* origin = e.CreateObject("AR Session Origin");
    auto* planes = origin->AddComponent<ARPlaneManager>();
    planes->SetEnabled(false);
    Object* cameraObj = e.CreateObject("AR Camera", origin);
    cameraObj->AddComponent<Camera>();
    cameraObj->AddComponent<ARCamera>();
    const Vec2 center(270, 585);  // looks at the floor 1.5 m ahead of the device

    r.Run(DT);
    const Rgb room = r.At(center);
    // The camera image: the navy rug of the simulated room, not the clear colour.
    EXPECT_GT(room[2], room[0] + 30) << room[0] << "," << room[1] << "," << room[2];
    // Above the floor, the far wall and its window.
    const Rgb wall = r.At(270, 1100);
    EXPECT_GT(wall[0] + wall[1] + wall[2], 300);

    // Detected, the floor plane is drawn over the camera image: white at 35 % lightens it.
    planes->SetEnabled(true);
    r.Run(0.6);
    ASSERT_EQ(planes->TrackableCount(), 1u);
    const Rgb withPlane = r.At(center);
    for (int c = 0; c < 3; ++c) EXPECT_GT(withPlane[c], room[c] + 25) << "channel " << c;

    // Hidden planes are not drawn.
    planes->SetTrackablesActive(false);
    r.Run(DT);
    ExpectColor(r.At(center), room, 2, "planes hidden");

    // A green box on the floor covers the middle of the screen, lit but green.
    Object* box = e.CreateObject("box");
    box->AddComponent<MeshRenderer>(
        MeshRendererDef{.mesh = std::make_shared<const Mesh>(MakeBoxMesh(Vec3(0.4f), Material{.baseColor = {0.1f, 0.8f, 0.1f, 1.0f}}))});
    box->SetPosition({0, 0.2f, 1.5f});
    r.Run(DT);
    const Rgb green = r.At(center);
    EXPECT_GT(green[1], green[0] + 80);
    EXPECT_GT(green[1], green[2] + 80);
    // An inactive object is not drawn.
    box->SetActive(false);
    r.Run(DT);
    ExpectColor(r.At(center), room, 2, "box hidden");
}

TEST_P(GlRendering, DrawsTexturedMeshesThroughTheCameraWithoutARoomOutsideAR) {
    Rendered r(GetParam(), 400, 400);
    r.rendering.clearRgb[0] = 10, r.rendering.clearRgb[1] = 20, r.rendering.clearRgb[2] = 30;
    Engine& e = r.engine;
    LookingDownZ(e);

    // A square in the x-y plane facing the camera, its texture's top-left corner at its top-left.
    Mesh quad;
    quad.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    quad.normals.assign(4, Vec3(0, 0, -1));
    quad.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    quad.indices = {0, 2, 1, 0, 3, 2};
    auto texture = std::make_shared<Texture>();
    const ui::PicturePtr halves = TwoHalves();
    texture->width = halves->width;
    texture->height = halves->height;
    texture->rgba = halves->rgba;
    quad.parts.push_back({0, 6, Material{.baseColor = Vec4(1.0f), .baseColorTexture = texture}});
    FinishMesh(quad);
    Object* shown = e.CreateObject("quad");
    shown->AddComponent<MeshRenderer>(MeshRendererDef{.mesh = std::make_shared<const Mesh>(std::move(quad))});

    r.Run(DT);
    // The square covers the middle half of the screen (2 of 4 units each way).
    ExpectColor(r.At(200, 20), {10, 20, 30}, 1, "outside the square: the clear colour");
    const Rgb top = r.At(200, 260), bottom = r.At(200, 140);
    EXPECT_GT(top[2], 120);
    EXPECT_LT(top[0], 30);
    EXPECT_GT(bottom[0], 120);
    EXPECT_GT(bottom[1], 120);
    EXPECT_LT(bottom[2], 30);

    // A half-transparent red square nearer the camera tints what is behind it.
    Object* veil = e.CreateObject("veil");
    veil->AddComponent<MeshRenderer>(
        MeshRendererDef{.mesh = std::make_shared<const Mesh>(MakeBoxMesh(Vec3(4, 4, 0.1f), Material{.baseColor = {1, 0, 0, 0.5f}}))});
    veil->SetPosition({0, 0, -1});
    r.Run(DT);
    const Rgb tinted = r.At(200, 260);
    EXPECT_GT(tinted[0], 100);
    EXPECT_LT(tinted[2], top[2] - 30);
    EXPECT_GT(tinted[2], 20) << "the blue behind still shows through";
}

namespace {

// What a photo button does: hide the UI root, wait until the frame is drawn, read the screen, show
// the UI again.
class Photographer : public Component {
public:
    Handle<Object> uiRoot;
    render::FramePixels photo;
    bool taken = false;

    void Take() {
        StartRoutine([](Photographer* self) -> Routine {
            self->uiRoot->SetActive(false);
            co_await EndOfFrame();
            self->photo = self->GetEngine().System<render::RenderSystem>().ReadScreen();
            self->uiRoot->SetActive(true);
            self->taken = true;
        }(this));
    }
};

}  // namespace

TEST_P(GlRendering, APhotoHoldsTheFrameWithoutTheHiddenUi) {
    Rendered r(GetParam());
    Engine& e = r.engine;
    Object* origin = e.CreateObject("AR Session Origin");
    origin->AddComponent<ARPlaneManager>()->SetEnabled(false);
    Object* cameraObj = e.CreateObject("AR Camera", origin);
    cameraObj->AddComponent<Camera>();
    cameraObj->AddComponent<ARCamera>();
    Object* canvas = ui::CreateCanvas(e, "Canvas");
    Object* button = Box(e, "photoButton", canvas, {0, 0}, {200, 200});
    Colored(button, {1, 0, 1, 1});
    auto* photographer = e.CreateObject("photographer")->AddComponent<Photographer>();
    photographer->uiRoot = canvas->GetHandle();

    r.Run(DT);
    const Vec2 at = Center(button);
    ExpectColor(r.At(at), {255, 0, 255}, 2, "the button on the screen");

    photographer->Take();
    r.Run(DT);
    ASSERT_TRUE(photographer->taken);
    ASSERT_EQ(photographer->photo.width, 540);
    ASSERT_EQ(photographer->photo.height, 1170);
    r.frame = photographer->photo;
    const Rgb behind = r.At(at);
    EXPECT_FALSE(std::abs(behind[0] - 255) < 20 && behind[1] < 20 && std::abs(behind[2] - 255) < 20) << "the photo shows the button";
    EXPECT_GT(behind[2], behind[0] + 30) << "the photo shows the room's rug behind the button";

    r.Run(DT);
    ExpectColor(r.At(at), {255, 0, 255}, 2, "the button is back on the next frame");
}

namespace {

// A white disc on transparent pixels, the shape of the round mask picture ("bc_circle").
ui::PicturePtr Disc(int size = 64) {
    auto p = std::make_shared<ui::Picture>();
    p->name = "bc_circle";
    p->width = p->height = size;
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool inside = std::hypot(x + 0.5f - r, y + 0.5f - r) <= r;
            p->rgba.insert(p->rgba.end(), {255, 255, 255, static_cast<uint8_t>(inside ? 255 : 0)});
        }
    return p;
}

}  // namespace

TEST_P(GlRendering, AMaskByARoundPictureShowsWhatIsBeneathOutsideItsCircle) {
    Rendered r(GetParam());
    Engine& e = r.engine;
    Object* canvas = ui::CreateCanvas(e, "Canvas");
    // The medal beneath the avatar: a green square behind the mask.
    Object* medal = Box(e, "medal", canvas, {0, 100}, {200, 200});
    Colored(medal, {0, 1, 0, 1});
    Object* mask = Box(e, "avatarMask", canvas, {0, 100}, {200, 200});
    Colored(mask, ui::COLOR_WHITE)->picture = Disc();
    mask->AddComponent<ui::Mask>()->showMaskGraphic = false;
    Object* avatar = Box(e, "avatar", mask, {0, 0}, {200, 200});
    Colored(avatar, {1, 0, 0, 1});
    // A second round mask inside the first, moved right: its child shows only where both let it.
    Object* inner = Box(e, "innerMask", mask, {60, 0}, {160, 160});
    Colored(inner, ui::COLOR_WHITE)->picture = Disc();
    inner->AddComponent<ui::Mask>()->showMaskGraphic = false;
    Object* innerChild = Box(e, "innerChild", inner, {0, 0}, {400, 400});
    Colored(innerChild, {0, 0, 1, 1});
    // Drawn after the masks close: not clipped.
    Object* after = Box(e, "after", canvas, {0, -200}, {100, 100});
    Colored(after, {1, 1, 0, 1});
    r.Run(DT);

    const ui::Rect m = ui::EnsureRect(*mask).ScreenRect();
    const Vec2 c = m.Center();
    const float radius = m.width * 0.5f;
    ExpectColor(r.At(c.x - radius * 0.7f, c.y), {255, 0, 0}, 2, "avatar inside the circle");
    // The rectangle's corners lie outside the circle: the medal shows there.
    for (Vec2 corner : {m.Min() + Vec2(4, 4), m.Max() - Vec2(4, 4), Vec2(m.x + 4, m.y + m.height - 4)})
        ExpectColor(r.At(corner), {0, 255, 0}, 2, "medal outside the circle");
    // The inner mask: inside both circles blue, inside the inner one only (past the outer rim)
    // the medal again, and in the inner mask's rectangle corner, outside its circle, the avatar.
    const ui::Rect in = ui::EnsureRect(*inner).ScreenRect();
    ExpectColor(r.At(in.Center()), {0, 0, 255}, 2, "inside both circles");
    ExpectColor(r.At(c.x + radius * 0.95f, c.y + radius * 0.45f), {0, 255, 0}, 2, "inside the inner circle, outside the outer");
    ExpectColor(r.At(in.x + 4, in.y + 4), {255, 0, 0}, 2, "outside the inner circle: the avatar");
    ExpectColor(r.At(Center(after)), {255, 255, 0}, 2, "drawn after the masks");

    // Shown, the mask's own picture is drawn as well (white inside the circle, under the avatar's
    // transparent hole): the avatar turned half transparent lets it through.
    mask->GetComponent<ui::Mask>()->showMaskGraphic = true;
    avatar->GetComponent<ui::Image>()->color = {1, 0, 0, 0.5f};
    inner->SetActive(false);
    r.Run(DT);
    ExpectColor(r.At(c), {255, 128, 128}, 3, "avatar over the shown mask picture");
    ExpectColor(r.At(m.Min() + Vec2(4, 4)), {0, 255, 0}, 2, "medal outside the circle");
}

TEST_P(GlRendering, ReportsItsOwnGlErrorsOnlyNotThoseLeftByOthers) {
    Rendered r(GetParam());
    std::vector<std::string> errors;
    r.engine.GetLog().SetSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    ui::CreateCanvas(r.engine, "Canvas");
    r.Run(DT);
    // Another part of the host, drawing in the same context, leaves an error behind.
    glBindTexture(0xBEEF, 0);
    r.Run(DT);
    for (const std::string& line : errors) EXPECT_EQ(line.find("GL error"), std::string::npos) << line;
}

TEST_P(GlRendering, RepeatedMeshesAreEachDrawnAtTheirPlaceInTheirTint) {
    Rendered r(GetParam(), 400, 400);
    r.rendering.clearRgb[0] = 0, r.rendering.clearRgb[1] = 0, r.rendering.clearRgb[2] = 0;
    Engine& e = r.engine;
    LookingDownZ(e);
    // One mesh shared by five renderers (drawn as one instanced draw): three opaque, two half
    // transparent over the middle one.
    auto box = std::make_shared<const Mesh>(MakeBoxMesh(Vec3(0.6f), Material{.baseColor = Vec4(1.0f)}));
    const Vec4 tints[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        Object* o = e.CreateObject("box");
        o->AddComponent<MeshRenderer>(MeshRendererDef{.mesh = box})->color = tints[i];
        o->SetPosition({-1.2f + 1.2f * static_cast<float>(i), 0, 0});
    }
    for (float y : {-1.2f, 1.2f}) {
        Object* o = e.CreateObject("veil");
        o->AddComponent<MeshRenderer>(MeshRendererDef{.mesh = box})->color = {1, 1, 1, 0.5f};
        o->SetPosition({0, y, -1});
    }
    r.Run(DT);
    // 100 pixels per unit, the centre at (200, 200).
    const Rgb left = r.At(80, 200), middle = r.At(200, 200), right = r.At(320, 200);
    EXPECT_GT(left[0], 100);
    EXPECT_LT(left[1] + left[2], 20);
    EXPECT_GT(middle[1], 100);
    EXPECT_LT(middle[0] + middle[2], 20);
    EXPECT_GT(right[2], 100);
    EXPECT_LT(right[0] + right[1], 20);
    for (float y : {80.0f, 320.0f}) {
        const Rgb veil = r.At(200, y);
        EXPECT_NEAR(veil[0], veil[2], 3) << "a white veil over the black background";
        EXPECT_GT(veil[0], 60);
        EXPECT_LT(veil[0], 230);
    }
}

// The far side of a closed solid is hidden behind its near side from outside, and left out of the
// draw; from inside (or with the solid cut by the near side) it is what shows. A box with a colour
// per side: the side facing the camera red, the one opposite green, the rest blue.
TEST_P(GlRendering, ClosedSolidsShowTheirNearSideHoweverTheyAreWoundOrMirrored) {
    struct Case {
        const char* what;
        bool perspective;
        Vec3 cameraAt;
        Vec3 scale;
        bool insideOut;  // every triangle wound the other way round
        bool seesNearSide;
    };
    const Case cases[] = {
        {"seen from outside", false, {0, 0, -5}, Vec3(1.0f), false, true},
        {"mirrored by its scale", false, {0, 0, -5}, {-1, 1, 1}, false, true},
        {"wound inside out", false, {0, 0, -5}, Vec3(1.0f), true, true},
        {"through a perspective camera", true, {0, 0, -5}, Vec3(1.0f), false, true},
        {"from inside", true, {0, 0, 0}, Vec3(1.0f), false, false},
        {"cut by the near side", true, {0, 0, -0.55f}, Vec3(1.0f), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rendered r(GetParam(), 200, 200);
        Engine& e = r.engine;
        Object* cameraObj = e.CreateObject("Main Camera");
        cameraObj->AddComponent<Camera>(CameraDef{.fieldOfView = 90.0f, .orthographic = !c.perspective, .orthographicSize = 2.0f});
        cameraObj->SetPosition(c.cameraAt);
        // The box's sides in the order they are made: +x, -x, +y, -y, +z, -z (6 indices each).
        Mesh box = MakeBoxMesh(Vec3(1.2f));
        if (c.insideOut)
            for (size_t i = 0; i < box.indices.size(); i += 3) std::swap(box.indices[i + 1], box.indices[i + 2]);
        const Vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
        const Vec4 colors[] = {blue, blue, blue, blue, green, red};
        box.parts.clear();
        for (uint32_t side = 0; side < 6; ++side) box.parts.push_back(MeshPart{side * 6, 6, Material{.baseColor = colors[side]}});
        Object* o = e.CreateObject("box");
        o->AddComponent<MeshRenderer>(MeshRendererDef{.mesh = std::make_shared<const Mesh>(std::move(box))});
        o->SetLocalScale(c.scale);
        r.Run(DT);
        const Rgb middle = r.At(100, 100);
        if (c.seesNearSide) {
            EXPECT_GT(middle[0], 100) << middle[0] << "," << middle[1] << "," << middle[2];
            EXPECT_LT(middle[1] + middle[2], 20);
        } else {
            EXPECT_GT(middle[1], 100) << middle[0] << "," << middle[1] << "," << middle[2];
            EXPECT_LT(middle[0] + middle[2], 20);
        }
    }
}

// Meshes are left out only when wholly outside the view: one reaching in from outside, and one
// whose vertices lie far from its object (built by hand, without the bounds a finished mesh has),
// are still drawn where they reach into it.
TEST_P(GlRendering, MeshesReachingIntoTheViewAreDrawnWhereverTheirObjectIs) {
    Rendered r(GetParam(), 200, 200);
    r.rendering.clearRgb[0] = 0, r.rendering.clearRgb[1] = 0, r.rendering.clearRgb[2] = 0;
    Engine& e = r.engine;
    LookingDownZ(e);  // 50 pixels per unit, the centre at (100, 100)
    Object* big = e.CreateObject("reaching in");
    big->AddComponent<MeshRenderer>(
        MeshRendererDef{.mesh = std::make_shared<const Mesh>(MakeBoxMesh(Vec3(2.0f), Material{.baseColor = {1, 0, 0, 1}}))});
    big->SetPosition({2.6f, 0, 0});  // its centre off the screen, its left side 0.4 in
    Mesh square;
    for (Vec3 p : {Vec3(-0.3f, -0.3f, 0), Vec3(0.3f, -0.3f, 0), Vec3(0.3f, 0.3f, 0), Vec3(-0.3f, 0.3f, 0)})
        square.positions.push_back(p + Vec3(-4.0f, 1.0f, 0));
    square.normals.assign(4, Vec3(0, 0, -1));
    square.indices = {0, 1, 2, 0, 2, 3};
    square.parts.push_back(MeshPart{0, 6, Material{.baseColor = {0, 1, 0, 1}}});
    Object* far = e.CreateObject("vertices away from their object");
    far->AddComponent<MeshRenderer>(MeshRendererDef{.mesh = std::make_shared<const Mesh>(std::move(square))});
    far->SetPosition({5.0f, 0, 0});  // the object off the screen, its square at (1, 1)
    r.Run(DT);
    const Rgb edge = r.At(190, 100), inSquare = r.At(150, 150);
    EXPECT_GT(edge[0], 100) << edge[0] << "," << edge[1] << "," << edge[2];
    EXPECT_GT(inSquare[1], 100) << inSquare[0] << "," << inSquare[1] << "," << inSquare[2];
}
