// A park whose geometry lies ten million units from the origin, as a crafted package can place it:
// it opens, shows the park and its explorer, and goes without routes, refused with one line.

#include "WorldFixture.h"

#include "engine/nav/Navigation.h"

using namespace world_test;

namespace {

constexpr float FAR = 1e7f;

std::vector<uint8_t> FarParkPackage() {
    PackageBuilder b;
    auto box = [](Vec3 size) { return std::make_shared<const Mesh>(MakeBoxMesh(size)); };
    const NodeIndex root = b.AddNode({.name = "FarPark"});
    b.AddNode({.name = "Ground",
               .parent = root,
               .position = {FAR, -0.5f, FAR},
               .mesh = box({40, 1, 40}),
               .colliders = {{.shape = ColliderShape::Box, .size = {40, 1, 40}}}});
    b.AddNode({.name = "StartPoint", .parent = root, .position = {FAR, 1, FAR}});
    b.AddNode({.name = "Wall",
               .parent = root,
               .position = {FAR, 1, FAR - 5},
               .mesh = box({10, 2, 0.5f}),
               .colliders = {{.shape = ColliderShape::Box, .size = {10, 2, 0.5f}}}});
    auto glb = b.ToGlb();
    EXPECT_TRUE(glb.Ok());
    return glb.Ok() ? glb.Value() : std::vector<uint8_t>{};
}

}  // namespace

TEST(WorldFarPark, OpensAndShowsTheParkWithoutRoutesRefusedInOneLine) {
    WorldFixture f;
    f.HandOver();
    WriteFile(f.CacheFile(f.CacheName(0)), FarParkPackage());
    f.ChooseAndWaitForWorld();
    f.Run(orvex::WWPlacement::START_DELAY_SECONDS + 1.0 + 2 * orvex::MapCameraController::FLIGHT_SECONDS + 0.1);

    ASSERT_NE(f.InWorld("Ground"), nullptr) << "the park is shown";
    EXPECT_TRUE(f.InWorld("Ground")->ActiveInHierarchy());
    EXPECT_FALSE(f.screen->selection.loadScreen.Get()->ActiveSelf()) << "the loading screen is gone";
    ASSERT_NE(f.Explorer(), nullptr);
    EXPECT_LT(glm::length(Vec2(f.Explorer()->Position().x, f.Explorer()->Position().z) - Vec2(FAR, FAR)), 25.0f)
        << "the explorer starts in the far park";

    int refusals = 0;
    for (const auto& line : f.engine.GetLog().Recent())
        if (line.text.find("no navigation mesh for the park") != std::string::npos) {
            ++refusals;
            EXPECT_NE(line.text.find("too far from the origin"), std::string::npos) << line.text;
        }
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(f.engine.System<Navigation>().CurrentNavMesh(), nullptr);

    // A tap on the park asks for a route: refused, and the park keeps running.
    const Vec3 screen = Camera::Main(f.engine)->WorldToScreenPoint({FAR, 0, FAR + 4});
    f.Touch(3, TouchPhase::Began, {screen.x, screen.y});
    f.Touch(3, TouchPhase::Ended, {screen.x, screen.y});
    f.Run(1.0);
    EXPECT_FALSE(f.controller->routeGuide.Get()->GetComponent<NavMeshAgent>()->HasPath());
}
