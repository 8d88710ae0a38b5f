// The C API for drawing hosts and for hosts that stand in for a phone's devices.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "api/orvex_device.h"
#include "api/orvex_render.h"
#include "desktop/render/GlRenderer.h"
#include "engine/io/Io.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Drives the module through its C API, as a host application would. Module fills in settings,
// creates the module with its own temporary directories, installs the OpenGL renderer and destroys
// the module at the end of the test. One test follows a renderer from attaching to detaching, with
// pixels and a screenshot read in between; the other sets the device pose and counts the sound
// handed to a callback.
struct Module {
    OrvexModule* module = nullptr;
    testsupport::TempDir temp{"orvex-render-api"};
    fs::path dir = temp.Path();
    Module() {
        OrvexSettings s;
        orvex_default_settings(&s);
        s.screenWidth = 300;
        s.screenHeight = 500;
        // The settings hold bare pointers into these strings, so they need names that live past
        // the orvex_create call.
        const std::string cache = (dir / "cache").string(), persistent = (dir / "persistent").string();
        const std::string resources = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        s.cacheDir = cache.c_str();
        s.persistentDir = persistent.c_str();
        s.resourceDir = resources.c_str();
        // A failure here doesn't stop the constructor and may leave module null, so each test
        // asserts on it first.
        EXPECT_EQ(orvex_create(&s, &module), ORVEX_OK);
        desktop::render::InstallGlRenderer();
    }
    // The body runs before the members are destroyed, so the temporary directory still exists
    // while the module shuts down.
    ~Module() { orvex_destroy(module); }
};

}  // namespace

TEST(RenderApi, AttachReadBackAndScreenshot) {
    Module m;
    ASSERT_NE(m.module, nullptr);
    int w = 0, h = 0;
    // Without a renderer the frame is the screen in the clear colour.
    std::vector<uint8_t> rgb(300 * 500 * 3, 7);
    ASSERT_EQ(orvex_read_pixels(m.module, rgb.data(), rgb.size(), &w, &h), ORVEX_OK);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 500);
    // The buffer was filled with 7, so a 0 proves that it was written.
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(orvex_has_renderer(m.module), 0);
    EXPECT_EQ(orvex_renderer_name(m.module), nullptr);

    // Flags must say which context to use. The camera image flag alone doesn't, so it is refused
    // like 0.
    EXPECT_EQ(orvex_attach_renderer(m.module, 0), ORVEX_ERROR_ARGUMENT);
    EXPECT_EQ(orvex_attach_renderer(m.module, ORVEX_RENDER_NO_CAMERA_IMAGE), ORVEX_ERROR_ARGUMENT);
    ASSERT_EQ(orvex_attach_renderer(m.module, ORVEX_RENDER_OFFSCREEN), ORVEX_OK);
    EXPECT_EQ(orvex_has_renderer(m.module), 1);
    char* name = orvex_renderer_name(m.module);
    ASSERT_NE(name, nullptr);
    EXPECT_GT(std::string(name).size(), 3u);
    // The name belongs to the caller and goes back through the API's own function.
    orvex_free_string(name);

    // The screen turns before the next frame: the frame drawn then has the new size.
    orvex_set_screen_size(m.module, 500, 300);
    ASSERT_EQ(orvex_frame(m.module, 1.0 / 30), ORVEX_OK);
    // A null buffer of size 0 only asks for the size.
    EXPECT_EQ(orvex_read_pixels(m.module, nullptr, 0, &w, &h), ORVEX_OK);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 300);
    std::vector<uint8_t> small(100);
    // The frame needs 500 * 300 * 3 = 450000 bytes and the buffer has 100.
    EXPECT_EQ(orvex_read_pixels(m.module, small.data(), small.size(), &w, &h), ORVEX_ERROR_ARGUMENT);
    EXPECT_EQ(w, 500) << "the size is given even when the buffer is too small";

    const fs::path shot = m.dir / "shot.png";
    ASSERT_EQ(orvex_write_screenshot(m.module, shot.string().c_str()), ORVEX_OK);
    auto decoded = engine::io::DecodeImage(*engine::io::ReadAllBytes(shot.string()));
    ASSERT_TRUE(decoded.Ok());
    EXPECT_EQ(decoded->width, 500);
    EXPECT_EQ(decoded->height, 300);
    EXPECT_EQ(decoded->channels, 3);
    // The parent folder doesn't exist, so writing fails; that is reported as an internal error,
    // not a bad argument.
    EXPECT_EQ(orvex_write_screenshot(m.module, (m.dir / "missing" / "shot.png").string().c_str()), ORVEX_ERROR_INTERNAL);

    // Presenting needs a window's context.
    EXPECT_EQ(orvex_detach_renderer(m.module), ORVEX_OK);
    EXPECT_EQ(orvex_has_renderer(m.module), 0);
    EXPECT_EQ(orvex_present(m.module, 0, 0, 10, 10), ORVEX_ERROR_NOT_FOUND);
}

namespace {

struct Heard {
    size_t frames = 0;
    float loudest = 0;
};

// Samples are interleaved left and right, so 1600 frames are 3200 floats. The user pointer must be
// the Heard given when the output was set.
void Listen(void* user, const float* stereo, size_t frames) {
    auto* heard = static_cast<Heard*>(user);
    heard->frames += frames;
    for (size_t i = 0; i < frames * 2; ++i) heard->loudest = std::max(heard->loudest, std::abs(stereo[i]));
}

}  // namespace

TEST(DeviceApi, PoseRoundTripAndOneFrameStepOfSoundPerFrame) {
    Module m;
    ASSERT_NE(m.module, nullptr);
    float x, y, z, pitch, yaw, roll;
    ASSERT_EQ(orvex_get_device_pose(m.module, &x, &y, &z, &pitch, &yaw, &roll), ORVEX_OK);
    // The starting pose, before anything has set one.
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
    EXPECT_EQ(orvex_set_audio_output(m.module, 100, &Listen, &heard), ORVEX_ERROR_ARGUMENT);
    ASSERT_EQ(orvex_set_audio_output(m.module, 48000, &Listen, &heard), ORVEX_OK);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(orvex_frame(m.module, 1.0 / 30), ORVEX_OK);
    // Each step brings 48000 / 30 = 1600 frames, 30 times over. As 1/30 has no exact binary form,
    // this also checks that rounding loses no frame.
    EXPECT_EQ(heard.frames, 48000u) << "a second of frames is a second of sound";
    EXPECT_EQ(heard.loudest, 0.0f) << "nothing plays in the start scene";
    // Heard is destroyed before the module, so the output is switched off while the pointer is
    // still good. The extra frame then shows that the callback is no longer called.
    ASSERT_EQ(orvex_set_audio_output(m.module, 0, nullptr, nullptr), ORVEX_OK);
    orvex_frame(m.module, 1.0 / 30);
    EXPECT_EQ(heard.frames, 48000u);
}
