// The AR feed as a phone host calls it (orvex_ar.h): a known runtime pose through to the scene,
// and bad input refused with a clear code, a log line and no change.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/orvex.h"
#include "api/orvex_ar.h"
#include "support/TestSupport.h"

namespace {

using json = nlohmann::json;

// Feeds AR data to the module through its C interface, as a phone host would, and reads the
// outcome back from the scene dump. The fixture opens the Showcase scene over temporary
// directories and gathers the error lines the module logs. The tests build well-formed input with
// RuntimeFrame and RuntimeFloor, use it as it is or spoil one part of it, and run a module frame
// between feeding and reading the scene.
struct Module {
    OrvexModule* module = nullptr;
    std::vector<std::string> errors;
    testsupport::TempDir temp{"orvex-ar-feed"};

    Module() {
        // The settings hold bare pointers into these strings, so they are named locals that live
        // until orvex_create has returned.
        const std::string cache = (temp.Path() / "cache").string(), data = (temp.Path() / "data").string();
        OrvexSettings s;
        orvex_default_settings(&s);
        s.cacheDir = cache.c_str();
        s.persistentDir = data.c_str();
        // The log callback casts this pointer back, so a Module has to stay at its address while
        // the module lives. The errors vector exists before this body runs and outlives
        // orvex_destroy in the destructor.
        s.user = this;
        s.engineLog = [](void* user, OrvexLogLevel level, const char* text) {
            if (level == ORVEX_LOG_ERROR) static_cast<Module*>(user)->errors.push_back(text);
        };
        EXPECT_EQ(orvex_create(&s, &module), ORVEX_OK);
        orvex_send_message(module, "StartScenePlacement", "StartSceneName", "Showcase");
        Frames(3);
    }
    ~Module() { orvex_destroy(module); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) orvex_frame(module, 1.0 / 60);
    }
    // Each call takes a fresh dump. Parsing copies the text, so it can be freed at once, and later
    // frames do not alter a result already returned.
    json Objects() {
        char* text = orvex_dump_scene(module);
        json scene = json::parse(text);
        orvex_free_string(text);
        return scene["objects"];
    }
    // Gives a null json when no object has the path, so callers check is_object() before reading
    // fields.
    json Object(const std::string& path) {
        for (const json& o : Objects())
            if (o["path"] == path) return o;
        return json();
    }
    // The AR camera and the session's objects (its planes).
    json ArObjects() {
        // Starts as an array so that finding nothing yields [] and not null.
        json out = json::array();
        for (const json& o : Objects()) {
            const std::string path = o["path"];
            // rfind from position 0 is a prefix test: the session and everything below it match,
            // while the camera must match by its whole path.
            if (path.rfind("ARSession", 0) == 0 || path == "ARCamera") out.push_back(o);
        }
        return out;
    }
};

// The runtime's camera 1.5 m up, turned 45 degrees about x: looking forward (-z) and down.
OrvexArFrame RuntimeFrame() {
    OrvexArFrame frame;
    orvex_ar_default_frame(&frame);
    frame.timestamp = 42.0;
    frame.camera.position[1] = 1.5f;
    // The quaternion is x, y, z, w: -0.3827 is sin(-22.5°) and 0.9239 is cos(-22.5°), so the turn
    // is -45 degrees about x and the length is 1.
    frame.camera.rotation[0] = -0.38268343f;
    frame.camera.rotation[3] = 0.92387953f;
    return frame;
}

// A level 4 by 4 plane at the origin. Zeroing leaves it without an outline, but would also leave
// an all-zero quaternion, so w is set to 1 for the identity rotation.
OrvexArPlane RuntimeFloor(uint64_t id) {
    OrvexArPlane plane{};
    plane.id = id;
    plane.pose.rotation[3] = 1.0f;
    plane.extentX = plane.extentZ = 4.0f;
    plane.alignment = ORVEX_AR_HORIZONTAL_UP;
    return plane;
}

// The tolerance is absolute and angles are not wrapped, so 360 is not near 0. A NaN makes the
// comparison false.
bool Near(const json& v, float x, float y, float z) {
    return std::abs(v[0].get<float>() - x) < 1e-3f && std::abs(v[1].get<float>() - y) < 1e-3f && std::abs(v[2].get<float>() - z) < 1e-3f;
}

}  // namespace

TEST(ArFeedApi, ARuntimePoseAndIntrinsicsReachTheARCameraInTheEnginesFrame) {
    Module m;
    OrvexArFrame frame = RuntimeFrame();
    frame.projectionKind = ORVEX_AR_PROJECTION_INTRINSICS;
    // The principal point (585, 1266) is the exact centre of the 1170 by 2532 image.
    frame.intrinsics = {
        .fx = 1170, .fy = 1170, .cx = 585, .cy = 1266, .imageWidth = 1170, .imageHeight = 2532, .nearClip = 0.1f, .farClip = 50.0f};
    ASSERT_EQ(orvex_ar_feed_frame(m.module, &frame), ORVEX_OK);
    m.Frames(1);
    const json camera = m.Object("ARCamera");
    ASSERT_TRUE(camera.is_object());
    EXPECT_TRUE(Near(camera["position"], 0, 1.5f, 0)) << camera["position"];
    // The same downward look is -45 degrees in the runtime's frame, where forward is -z, and +45
    // in the engine's, where forward is +z.
    EXPECT_TRUE(Near(camera["rotation"], 45, 0, 0)) << camera["rotation"];
    // fy over half the image height: the projection's y scale is 1170 / 1266.
    const json projection = camera["details"]["Camera"]["projection"];
    // The elements are in column-major order: 5 is the y scale, and 11 is the z column's entry in
    // the w row. A 1 there makes w equal to +z; a camera looking along -z would have -1.
    ASSERT_EQ(projection.size(), 16u);
    EXPECT_NEAR(projection[5].get<float>(), 1170.0f / 1266.0f, 1e-4);
    EXPECT_NEAR(projection[11].get<float>(), 1.0f, 1e-6) << "the engine camera looks along +z";
    // A host feeds: the simulated room is gone.
    EXPECT_EQ(orvex_ar_remove_plane(m.module, 1), ORVEX_ERROR_NOT_FOUND);
}

// An accepted frame and floor set the state first. Every refused call is then made against it, and
// the AR objects must come out equal to the earlier snapshot.
TEST(ArFeedApi, BadInputIsRefusedWithACodeAndALogLineAndChangesNothing) {
    Module m;
    const OrvexArFrame good = RuntimeFrame();
    const OrvexArPlane floor = RuntimeFloor(7);
    ASSERT_EQ(orvex_ar_feed_frame(m.module, &good), ORVEX_OK);
    ASSERT_EQ(orvex_ar_feed_plane(m.module, &floor), ORVEX_OK);
    m.Frames(1);
    const json before = m.ArObjects();
    // Lines logged during start-up or by the good feeds must not enter the count below.
    m.errors.clear();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each starts as a copy of the accepted frame, so the one thing changed afterwards is what
    // gets it refused.
    OrvexArFrame nanPose = good, notUnit = good, badRotation = good, badIntrinsics = good;
    nanPose.camera.position[0] = nan;
    notUnit.camera.rotation[3] = 2.0f;
    badRotation.displayRotation = 45;
    badIntrinsics.projectionKind = ORVEX_AR_PROJECTION_INTRINSICS;  // all zero
    const float twoPoints[] = {0, 0, 1, 0};
    // The edges (0,0)-(1,1) and (1,0)-(0,1) cross at (0.5, 0.5).
    const float bowTie[] = {0, 0, 1, 1, 1, 0, 0, 1};
    // Id 8 is new while 7 is already fed, so a bad plane that slipped through would show up as an
    // addition.
    OrvexArPlane shortOutline = RuntimeFloor(8), crossing = RuntimeFloor(8), noId = RuntimeFloor(0), nanExtent = RuntimeFloor(8);
    shortOutline.outline = twoPoints;
    shortOutline.outlineCount = 2;
    crossing.outline = bowTie;
    crossing.outlineCount = 4;
    nanExtent.extentX = nan;
    struct Case {
        const char* name;
        OrvexResult result, expected;
    };
    // The calls run here, from top to bottom, while the array is being initialised; the loop below
    // only compares stored results. Of the 14 cases, 13 must have logged a line.
    const Case cases[] = {
        {"NaN camera", orvex_ar_feed_frame(m.module, &nanPose), ORVEX_ERROR_ARGUMENT},
        {"non-unit quaternion", orvex_ar_feed_frame(m.module, &notUnit), ORVEX_ERROR_ARGUMENT},
        {"display rotation 45", orvex_ar_feed_frame(m.module, &badRotation), ORVEX_ERROR_ARGUMENT},
        {"empty intrinsics", orvex_ar_feed_frame(m.module, &badIntrinsics), ORVEX_ERROR_ARGUMENT},
        {"null frame", orvex_ar_feed_frame(m.module, nullptr), ORVEX_ERROR_ARGUMENT},
        {"two-point outline", orvex_ar_feed_plane(m.module, &shortOutline), ORVEX_ERROR_ARGUMENT},
        {"self-crossing outline", orvex_ar_feed_plane(m.module, &crossing), ORVEX_ERROR_ARGUMENT},
        {"plane id 0", orvex_ar_feed_plane(m.module, &noId), ORVEX_ERROR_ARGUMENT},
        {"NaN extent", orvex_ar_feed_plane(m.module, &nanExtent), ORVEX_ERROR_ARGUMENT},
        {"unknown removal", orvex_ar_feed_plane_removed(m.module, 99), ORVEX_ERROR_NOT_FOUND},
        {"merge into unknown", orvex_ar_feed_plane_merged(m.module, 7, 99), ORVEX_ERROR_NOT_FOUND},
        {"merge into itself", orvex_ar_feed_plane_merged(m.module, 7, 7), ORVEX_ERROR_ARGUMENT},
        {"NaN light", orvex_ar_feed_light(m.module, nan, 1, 1, 1), ORVEX_ERROR_ARGUMENT},
        {"malformed trace line", orvex_ar_feed_trace_line(m.module, "{\"type\":\"frame\"}"), ORVEX_ERROR_ARGUMENT},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    // One line per refusal that reached the session (the null frame is refused before).
    EXPECT_EQ(m.errors.size(), std::size(cases) - 1);
    for (const std::string& e : m.errors) EXPECT_NE(e.find("orvex_ar_"), std::string::npos) << e;
    // Running a frame first brings out any change that a refused call had merely queued.
    m.Frames(1);
    EXPECT_EQ(m.ArObjects(), before);
}
