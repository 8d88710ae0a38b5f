// The C API for drawing hosts and for hosts that stand in for a phone's devices.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "HostTexture.h"
#include "api/OrvexModule.h"
#include "api/orvex_ar.h"
#include "api/orvex_device.h"
#include "api/orvex_render.h"
#include "desktop/render/EglContext.h"
#include "desktop/render/GlRenderer.h"
#include "engine/io/Io.h"
#include "engine/ui/Ui.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Tests drive the module only as a host would, mostly through its C functions: create it, attach a
// renderer or an audio callback, step frames, then read back pixels, sound or error codes. This
// fixture owns one module with a 300 x 500 screen and its own temporary folders, and gathers the
// error lines of its log, which the texture test counts. The log callback and the sound callback
// both get their state back through a user pointer, so that state has to outlive its use. The
// texture test also needs a current GL context from before the renderer is attached until its
// textures are deleted.
struct Module {
    OrvexModule* module = nullptr;
    testsupport::TempDir temp{"orvex-render-api"};
    // Initialised from temp, so it has to be declared after it.
    fs::path dir = temp.Path();
    std::vector<std::string> errors;  // the engine log's errors
    Module() {
        OrvexSettings s;
        orvex_default_settings(&s);
        // The log callback is a lambda without captures and finds this object only through the
        // pointer, so the fixture must stay at its address while the module lives.
        s.user = this;
        s.engineLog = [](void* user, OrvexLogLevel level, const char* text) {
            if (level == ORVEX_LOG_ERROR) static_cast<Module*>(user)->errors.push_back(text);
        };
        s.screenWidth = 300;
        s.screenHeight = 500;
        // The settings take bare char pointers into these strings, so they are named locals that
        // live through orvex_create; c_str() of a temporary would dangle by then.
        const std::string cache = (dir / "cache").string(), persistent = (dir / "persistent").string();
        const std::string resources = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        s.cacheDir = cache.c_str();
        s.persistentDir = persistent.c_str();
        s.resourceDir = resources.c_str();
        EXPECT_EQ(orvex_create(&s, &module), ORVEX_OK);
        desktop::render::InstallGlRenderer();
    }
    // Runs before the members are destroyed, so a line logged during orvex_destroy still finds
    // errors, and the temporary folder still exists.
    ~Module() { orvex_destroy(module); }
};

}  // namespace

TEST(RenderApi, AttachReadBackAndScreenshot) {
    Module m;
    ASSERT_NE(m.module, nullptr);
    int w = 0, h = 0;
    // Without a renderer the frame is the screen in the clear colour.
    std::vector<uint8_t> rgb(300 * 500 * 3, 7);
    // The buffer holds 300 * 500 * 3 = 450000 bytes prefilled with 7, so the 0 found below proves
    // that the call wrote to it.
    ASSERT_EQ(orvex_read_pixels(m.module, rgb.data(), rgb.size(), &w, &h), ORVEX_OK);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(orvex_has_renderer(m.module), 0);
    EXPECT_EQ(orvex_renderer_name(m.module), nullptr);

    // The flags must say which context to draw in: none at all, or the camera image option alone,
    // is refused, and the module stays without a renderer for the attach that follows.
    EXPECT_EQ(orvex_attach_renderer(m.module, 0), ORVEX_ERROR_ARGUMENT);
    EXPECT_EQ(orvex_attach_renderer(m.module, ORVEX_RENDER_NO_CAMERA_IMAGE), ORVEX_ERROR_ARGUMENT);
    ASSERT_EQ(orvex_attach_renderer(m.module, ORVEX_RENDER_OFFSCREEN), ORVEX_OK);
    EXPECT_EQ(orvex_has_renderer(m.module), 1);
    // The name is handed over to the caller, who gives it back through orvex_free_string.
    char* name = orvex_renderer_name(m.module);
    ASSERT_NE(name, nullptr);
    EXPECT_GT(std::string(name).size(), 3u);
    orvex_free_string(name);

    // The screen turns before the next frame: the frame drawn then has the new size.
    orvex_set_screen_size(m.module, 500, 300);
    ASSERT_EQ(orvex_frame(m.module, 1.0 / 30), ORVEX_OK);
    // A null buffer of size 0 is a query for the size alone and succeeds. A real buffer that is
    // too small, 100 bytes below where 500 * 300 * 3 = 450000 are needed, is an error but still
    // reports the size.
    EXPECT_EQ(orvex_read_pixels(m.module, nullptr, 0, &w, &h), ORVEX_OK);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 300);
    std::vector<uint8_t> small(100);
    EXPECT_EQ(orvex_read_pixels(m.module, small.data(), small.size(), &w, &h), ORVEX_ERROR_ARGUMENT);
    EXPECT_EQ(w, 500) << "the size is given even when the buffer is too small";

    const fs::path shot = m.dir / "shot.png";
    ASSERT_EQ(orvex_write_screenshot(m.module, shot.string().c_str()), ORVEX_OK);
    auto decoded = engine::io::DecodeImage(*engine::io::ReadAllBytes(shot.string()));
    ASSERT_TRUE(decoded.Ok());
    EXPECT_EQ(decoded->width, 500);
    EXPECT_EQ(decoded->height, 300);
    EXPECT_EQ(decoded->channels, 3);
    // Nothing has created this folder, and the screenshot call does not create it either: it
    // fails.
    EXPECT_EQ(orvex_write_screenshot(m.module, (m.dir / "missing" / "shot.png").string().c_str()), ORVEX_ERROR_INTERNAL);

    // Presenting needs a window's context.
    EXPECT_EQ(orvex_detach_renderer(m.module), ORVEX_OK);
    EXPECT_EQ(orvex_has_renderer(m.module), 0);
    EXPECT_EQ(orvex_present(m.module, 0, 0, 10, 10), ORVEX_ERROR_NOT_FOUND);
}

namespace {

// Running totals over the callbacks: frames counts left/right pairs, loudest is the highest
// absolute sample of either channel.
struct Heard {
    size_t frames = 0;
    float loudest = 0;
};

void Listen(void* user, const float* stereo, size_t frames) {
    auto* heard = static_cast<Heard*>(user);
    heard->frames += frames;
    // The samples are interleaved, two per frame, hence frames * 2 values.
    for (size_t i = 0; i < frames * 2; ++i) heard->loudest = std::max(heard->loudest, std::abs(stereo[i]));
}

}  // namespace

TEST(DeviceApi, PoseRoundTripAndOneFrameStepOfSoundPerFrame) {
    Module m;
    ASSERT_NE(m.module, nullptr);
    float x, y, z, pitch, yaw, roll;
    ASSERT_EQ(orvex_get_device_pose(m.module, &x, &y, &z, &pitch, &yaw, &roll), ORVEX_OK);
    // The pose before the host sets one: 1.5 up, pitched by 45 degrees.
    EXPECT_FLOAT_EQ(y, 1.5f);
    EXPECT_NEAR(pitch, 45.0f, 1e-3);
    ASSERT_EQ(orvex_set_device_pose(m.module, 1.0f, 1.2f, -2.0f, 30.0f, 90.0f, 0.0f), ORVEX_OK);
    ASSERT_EQ(orvex_get_device_pose(m.module, &x, &y, &z, &pitch, &yaw, &roll), ORVEX_OK);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(z, -2.0f);
    EXPECT_NEAR(pitch, 30.0f, 1e-3);
    EXPECT_NEAR(yaw, 90.0f, 1e-3);
    EXPECT_EQ(orvex_get_device_pose(m.module, nullptr, &y, &z, &pitch, &yaw, &roll), ORVEX_ERROR_ARGUMENT);

    Heard heard;
    // A rate of 100 is refused; the frame count below therefore comes from the 48000 output alone.
    EXPECT_EQ(orvex_set_audio_output(m.module, 100, &Listen, &heard), ORVEX_ERROR_ARGUMENT);
    ASSERT_EQ(orvex_set_audio_output(m.module, 48000, &Listen, &heard), ORVEX_OK);
    // Each step of 1/30 s is worth 48000 / 30 = 1600 sound frames, so 30 steps make 48000.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(orvex_frame(m.module, 1.0 / 30), ORVEX_OK);
    EXPECT_EQ(heard.frames, 48000u) << "a second of frames is a second of sound";
    EXPECT_EQ(heard.loudest, 0.0f) << "nothing plays in the start scene";
    // Rate 0 with no callback turns the output off, and the extra frame shows that the count
    // stands still. It also matters for lifetime: heard is declared after m and so is destroyed
    // before the module.
    ASSERT_EQ(orvex_set_audio_output(m.module, 0, nullptr, nullptr), ORVEX_OK);
    orvex_frame(m.module, 1.0 / 30);
    EXPECT_EQ(heard.frames, 48000u);
}

// The camera picture as a host's texture, through the C interface in the host's context of each API.
class CameraTextureApi : public ::testing::TestWithParam<desktop::render::GlApi> {};
INSTANTIATE_TEST_SUITE_P(BothApis, CameraTextureApi, ::testing::Values(desktop::render::GlApi::Es3, desktop::render::GlApi::Gl33),
                         [](const auto& info) { return std::string(desktop::render::GlApiName(info.param)); });

TEST_P(CameraTextureApi, TheHostsTextureIsTheARBackgroundAndBadCallsChangeNothing) {
    // The test plays the host and makes the context itself. Declared before the module, it is
    // destroyed after it.
    auto context = desktop::render::EglContext::Create(GetParam());
    if (!context) GTEST_SKIP() << context.ErrorMessage();
    ASSERT_TRUE((*context)->MakeCurrent());
    Module m;
    ASSERT_NE(m.module, nullptr);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Column-major: the first three entries multiply u, the next three v, the last three are the
    // offset. At the top of the screen v = 1 gives s = 0, the red half; at the bottom v = 0 gives
    // s = 1, the blue half.
    const float quarterTurn[9] = {0, 1, 0, -1, 0, 0, 1, 0, 1};  // s = 1 - v, t = u
    float notANumber[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, infinite[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    notANumber[4] = std::numeric_limits<float>::quiet_NaN();
    infinite[6] = std::numeric_limits<float>::infinity();
    const GLuint texture = testsupport::TwoColourTexture();

    struct Bad {
        const char* what;
        unsigned id;
        OrvexArTextureKind kind;
        const float* transform;
        OrvexResult code;
    };
    // These calls are made twice: before any renderer or texture is set, and again over a working
    // picture.
    const Bad bad[] = {
        {"texture 0", 0, ORVEX_AR_TEXTURE_2D, identity, ORVEX_ERROR_ARGUMENT},
        {"a transform entry not a number", texture, ORVEX_AR_TEXTURE_2D, notANumber, ORVEX_ERROR_ARGUMENT},
        {"an infinite transform entry", texture, ORVEX_AR_TEXTURE_2D, infinite, ORVEX_ERROR_ARGUMENT},
        {"no transform", texture, ORVEX_AR_TEXTURE_2D, nullptr, ORVEX_ERROR_ARGUMENT},
    };
    // Makes one call that must fail, and checks both its code and that it adds exactly one error
    // line to the log.
    auto refused = [&](const Bad& b) {
        SCOPED_TRACE(b.what);
        const size_t before = m.errors.size();
        EXPECT_EQ(orvex_ar_set_camera_texture(m.module, b.id, b.kind, b.transform), b.code);
        EXPECT_EQ(m.errors.size(), before + 1) << "one line in the engine log";
    };
    for (const Bad& b : bad) refused(b);
    // The arguments are valid here; what is lacking is a renderer to sample such a texture, hence
    // a different code.
    refused({"an external texture without a renderer", texture, ORVEX_AR_TEXTURE_EXTERNAL_OES, identity, ORVEX_ERROR_NOT_FOUND});
    EXPECT_EQ(orvex_ar_set_camera_picture(m.module, ORVEX_AR_PICTURE_TEXTURE), ORVEX_ERROR_ARGUMENT) << "no texture was taken";

    // A phone host: its renderer in its context, its runtime feeding the showcase.
    ASSERT_EQ(orvex_attach_renderer(m.module, ORVEX_RENDER_WINDOW_CONTEXT), ORVEX_OK);
    OrvexArFrame frame;
    orvex_ar_default_frame(&frame);
    ASSERT_EQ(orvex_ar_feed_frame(m.module, &frame), ORVEX_OK);
    orvex_send_message(m.module, "StartScenePlacement", "StartSceneName", "Showcase");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(orvex_frame(m.module, 1.0 / 30), ORVEX_OK);
    // How many pixels of each half of the screen (left/right or bottom/top) are the texture's red
    // and blue.
    struct Halves {
        int leftRed = 0, leftBlue = 0, rightRed = 0, rightBlue = 0, bottomRed = 0, topRed = 0;
    };
    std::vector<uint8_t> rgb(300 * 500 * 3);
    // Hides the canvases, steps three frames, reads the screen and counts its nearly pure red and
    // blue pixels by half.
    auto draw = [&] {
        // The showcase's loading screen covers it all while no gateway answers: out of the way, so
        // that the picture behind the scene shows.
        for (engine::ui::Canvas* canvas : m.module->engine->FindObjectsOfType<engine::ui::Canvas>()) canvas->Owner().SetActive(false);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(orvex_frame(m.module, 1.0 / 30), ORVEX_OK);
        int w = 0, h = 0;
        EXPECT_EQ(orvex_read_pixels(m.module, rgb.data(), rgb.size(), &w, &h), ORVEX_OK);
        Halves halves;
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgb[(static_cast<size_t>(row) * w + x) * 3];  // rows from the top
                // The narrow limits leave out shaded scene surfaces and any blend of the two
                // colours, which count as neither.
                const bool red = p[0] > 250 && p[1] < 5 && p[2] < 5, blue = p[0] < 5 && p[1] < 5 && p[2] > 250;
                (x < w / 2 ? halves.leftRed : halves.rightRed) += red;
                (x < w / 2 ? halves.leftBlue : halves.rightBlue) += blue;
                (row >= h / 2 ? halves.bottomRed : halves.topRed) += red;
            }
        return halves;
    };
    // 75000 pixels; the checks ask for more than 37500 of them.
    const int half = 300 * 500 / 2;

    // Taking a texture also makes it the picture shown: the only request for the texture mode so
    // far was refused.
    ASSERT_EQ(orvex_ar_set_camera_texture(m.module, texture, ORVEX_AR_TEXTURE_2D, identity), ORVEX_OK);
    const Halves straight = draw();
    // The scene and its UI cover some of the picture; most of each half shows it.
    EXPECT_GT(straight.leftRed, half / 2);
    EXPECT_GT(straight.rightBlue, half / 2);
    EXPECT_EQ(straight.leftBlue, 0);
    EXPECT_EQ(straight.rightRed, 0);
    // Refused calls leave the picture as it was.
    for (const Bad& b : bad) refused(b);
    // The counts must match exactly, so a refused transform may not shift even one column of
    // pixels.
    const Halves after = draw();
    EXPECT_EQ(after.leftRed, straight.leftRed);
    EXPECT_EQ(after.rightBlue, straight.rightBlue);

    // Turned a quarter: the texture's left half (red) at the top of the screen.
    ASSERT_EQ(orvex_ar_set_camera_texture(m.module, texture, ORVEX_AR_TEXTURE_2D, quarterTurn), ORVEX_OK);
    const Halves turned = draw();
    EXPECT_GT(turned.topRed, half / 2);
    EXPECT_EQ(turned.bottomRed, 0);

    // External textures: only OpenGL ES with the extension samples them.
    bool external = false;
    // The extension is looked up only on OpenGL ES; on desktop GL the flag stays false and the
    // refusal branch runs.
    if (GetParam() == desktop::render::GlApi::Es3) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i)
            external |= std::string(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i))) == "GL_OES_EGL_image_external_essl3";
    }
    GLuint externalTexture = 0;
    // A generated name has no target until it is first bound, so it can still become an external
    // texture. It is also not 0, so the refusal below is about the kind and not the id.
    glGenTextures(1, &externalTexture);
    if (external) {
        // A name with no image yet: it samples as black, and draws with no GL error.
        const size_t before = m.errors.size();
        EXPECT_EQ(orvex_ar_set_camera_texture(m.module, externalTexture, ORVEX_AR_TEXTURE_EXTERNAL_OES, identity), ORVEX_OK);
        const Halves black = draw();
        EXPECT_EQ(black.leftRed + black.rightBlue, 0);
        EXPECT_EQ(m.errors.size(), before) << m.errors.back();
    } else {
        refused({"an external texture on this context", externalTexture, ORVEX_AR_TEXTURE_EXTERNAL_OES, identity, ORVEX_ERROR_NOT_FOUND});
        const Halves still = draw();
        EXPECT_EQ(still.topRed, turned.topRed) << "the quarter-turned picture stays";
    }
    // The textures belong to the host: the renderer goes first, then the host deletes them while
    // its context is still current.
    ASSERT_EQ(orvex_detach_renderer(m.module), ORVEX_OK);
    glDeleteTextures(1, &externalTexture);
    glDeleteTextures(1, &texture);
}
