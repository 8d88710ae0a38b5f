// Navigation meshes from a world's colliders, paths around walls, and agents walking them in the
// frame loop.

#include <gtest/gtest.h>

#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/core/SceneDump.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

constexpr double DT = 1.0 / 60.0;

Object* AddBox(Engine& engine, const char* name, Object* parent, Vec3 position, Vec3 size, bool trigger = false) {
    Object* o = engine.CreateObject(name, parent);
    o->SetLocalPosition(position);
    o->AddComponent<Collider>(ColliderDef{.shape = ColliderShape::Box, .size = size, .isTrigger = trigger});
    return o;
}

// A 20 x 20 park: a floor (a mesh, as packages carry it) with a wall across the middle from
// x = -10 to x = 6 at z = 0, a trigger area over the whole south half and a falling body's box,
// neither of which may block or carry paths.
Object* BuildPark(Engine& engine) {
    Object* world = engine.CreateObject("world");
    Object* floor = engine.CreateObject("floor", world);
    floor->AddComponent<Collider>(ColliderDef{.shape = ColliderShape::Mesh, .mesh = std::make_shared<const Mesh>(MakePlaneMesh({20, 20}))});
    AddBox(engine, "wall", world, {-2, 1.5f, 0}, {16, 3, 0.5f});
    AddBox(engine, "trans_gate", world, {0, 1, -5}, {20, 2, 10}, true);
    Object* crate = AddBox(engine, "crate", world, {5, 0.5f, -5}, {3, 1, 3});
    crate->AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
    return world;
}

}  // namespace

TEST(NavMesh, PathsGoAroundWallsFromCornerToCorner) {
    Engine engine;
    Object* world = BuildPark(engine);
    auto built = NavMesh::Build(CollectWalkableGeometry(*world));
    ASSERT_TRUE(built) << built.ErrorMessage();
    const NavMesh& mesh = **built;
    EXPECT_GT(mesh.PolygonCount(), 0u);

    const Vec3 from(-5, 0, -5), to(-5, 0, 5);
    const NavPath path = mesh.CalculatePath(from, to);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u) << "the wall is in the way";
    EXPECT_NEAR(glm::length(path.corners.front() - from), 0, 0.2);
    EXPECT_NEAR(glm::length(path.corners.back() - to), 0, 0.2);
    // Around the wall's open end at x = 6, keeping the agent's radius from it.
    bool passedTheEnd = false;
    for (const Vec3& c : path.corners) {
        EXPECT_NEAR(c.y, 0, 0.2) << "corners lie on the floor";
        if (c.x > 6.1f) passedTheEnd = true;
    }
    EXPECT_TRUE(passedTheEnd);
    EXPECT_GT(path.Length(), 2 * 11.0f);

    // The south half is covered by a trigger and a body's box: walking there is straight.
    const NavPath open = mesh.CalculatePath({-8, 0, -2}, {8, 0, -8});
    EXPECT_EQ(open.corners.size(), 2u);
    EXPECT_NEAR(open.Length(), glm::length(Vec3(16, 0, -6)), 0.3);

    // Points on top of the wall are off the walkable floor; a point above the floor is found on it.
    const auto onFloor = mesh.SamplePosition({3, 1, 5}, 2);
    ASSERT_TRUE(onFloor.has_value());
    EXPECT_NEAR(onFloor->y, 0, 0.2);
    EXPECT_FALSE(mesh.SamplePosition({3, 30, 5}, 2).has_value());
}

TEST(NavMesh, RefusesGeometryWithoutWalkableGround) {
    Engine engine;
    Object* empty = engine.CreateObject("empty");
    EXPECT_FALSE(NavMesh::Build(CollectWalkableGeometry(*empty)));
    // A pole too narrow for an agent to stand on.
    Object* pole = AddBox(engine, "pole", nullptr, {0, 1, 0}, {0.2f, 2, 0.2f});
    auto built = NavMesh::Build(CollectWalkableGeometry(*pole));
    EXPECT_FALSE(built);
}

// A floor quad of the given size centred at `at`, with a wall across it, as a park's colliders
// bring it.
NavGeometry FloorWithWall(Vec3 at, Vec2 size) {
    NavGeometry g;
    g.AddMesh(MakePlaneMesh(size), glm::translate(Mat4(1.0f), at));
    g.AddMesh(MakeBoxMesh({size.x * 0.5f, 3, 0.5f}), glm::translate(Mat4(1.0f), at + Vec3(0, 1.5f, 0)));
    return g;
}

TEST(NavMesh, RefusesWithOneLineWhatRecastCannotBuildSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        NavGeometry geometry;
        const char* error;  // empty: builds
    };
    NavGeometry notANumber = FloorWithWall({0, 0, 0}, {20, 20});
    notANumber.vertices[1].y = nan;
    NavGeometry infinite = FloorWithWall({0, 0, 0}, {20, 20});
    infinite.vertices[0].x = std::numeric_limits<float>::infinity();
    // Raised platforms every 13 units along a 7 km path: separate regions whose polygons, past
    // 65 536 cells, Recast's 16-bit polygon coordinates wrap (its detail step asserted).
    NavGeometry platforms = FloorWithWall({0, 0, 0}, {7000, 3});
    for (float x = 3000; x < 3495; x += 13)
        platforms.AddMesh(MakePlaneMesh({6, 3}), glm::translate(Mat4(1.0f), Vec3(x + 3, 0.3f + 0.25f * (static_cast<int>(x) % 3), 0)));
    Case cases[] = {
        {"a park a million units away", FloorWithWall({1e6f, 0, -1e6f}, {20, 20}), ""},
        {"a park ten million units away", FloorWithWall({1e7f, 0, 1e7f}, {40, 40}), "lies too far from the origin"},
        {"a park three million units up", FloorWithWall({0, 3e6f, 0}, {20, 20}), "lies too far from the origin"},
        {"a point that is not a number", notANumber, "not a finite number"},
        {"an infinite point", infinite, "not a finite number"},
        {"a park 1000 units square", FloorWithWall({0, 0, 0}, {1000, 1000}), "need 10000 x 10000 cells"},
        {"a path 7 km long", FloorWithWall({0, 0, 0}, {7000, 3}), "need 70000 x 30 cells"},
        {"a path 7 km long with platforms", platforms, "need 70000 x 30 cells"},
        {"a path 400 units long with platforms",
         [] {
             NavGeometry g = FloorWithWall({0, 0, 0}, {400, 3});
             for (float x = -195; x < 195; x += 13) g.AddMesh(MakePlaneMesh({6, 3}), glm::translate(Mat4(1.0f), Vec3(x + 3, 0.3f, 0)));
             return g;
         }(),
         ""},
        {"a park 300 units square", FloorWithWall({0, 0, 0}, {300, 300}), "need 3000 x 3000 cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto built = NavMesh::Build(c.geometry);
        if (*c.error == '\0') {
            ASSERT_TRUE(built) << built.ErrorMessage();
            EXPECT_GT((*built)->PolygonCount(), 0u);
            continue;
        }
        ASSERT_FALSE(built);
        EXPECT_NE(built.ErrorMessage().find(c.error), std::string::npos) << built.ErrorMessage();
        EXPECT_EQ(built.ErrorMessage().find('\n'), std::string::npos) << "one line";
    }

    // Far from the origin, as long as positions are finer than the cells, routes still work.
    auto far = NavMesh::Build(FloorWithWall({1e6f, 0, -1e6f}, {20, 20}));
    ASSERT_TRUE(far);
    const NavPath around = (*far)->CalculatePath({1e6f, 0, -1e6f - 5}, {1e6f, 0, -1e6f + 5});
    EXPECT_EQ(around.status, NavPathStatus::Complete);
    EXPECT_GE(around.corners.size(), 3u) << "around the wall";
}

TEST(NavMeshAgent, GetsItsPathInTheNextFrameAndWalksItAtItsSpeed) {
    Engine engine;
    Object* world = BuildPark(engine);
    Object* walker = engine.CreateObject("walker");
    walker->SetPosition({-5, 0, -5});
    auto* agent = walker->AddComponent<NavMeshAgent>(NavMeshAgentDef{.speed = 2.0f});

    EXPECT_FALSE(agent->SetDestination({-5, 0, 5})) << "no mesh yet";
    EXPECT_FALSE(agent->PathPending());
    ASSERT_TRUE(engine.System<Navigation>().BuildFrom(*world));
    engine.System<Navigation>().WaitForBuild();

    ASSERT_TRUE(agent->SetDestination({-5, 0, 5}));
    EXPECT_TRUE(agent->PathPending());
    engine.Frame(DT);
    ASSERT_FALSE(agent->PathPending());
    ASSERT_TRUE(agent->HasPath());
    const NavPath path = agent->Path();
    ASSERT_GE(path.corners.size(), 3u);

    // One second walks two units of the route, whatever its turns.
    const float before = agent->RemainingDistance();
    for (int i = 0; i < 60; ++i) engine.Frame(DT);
    EXPECT_NEAR(before - agent->RemainingDistance(), 2.0f, 0.05f);
    EXPECT_GT(walker->EulerAngles().y, 45.0f) << "it faces the way it walks (east, toward the wall's end)";
    EXPECT_LT(walker->EulerAngles().y, 135.0f);

    // Stopped, it keeps its path and stands.
    agent->isStopped = true;
    const Vec3 here = walker->Position();
    for (int i = 0; i < 30; ++i) engine.Frame(DT);
    EXPECT_EQ(walker->Position(), here);
    agent->isStopped = false;

    for (int i = 0; i < 60 * 20; ++i) engine.Frame(DT);
    EXPECT_NEAR(glm::length(walker->Position() - Vec3(-5, 0, 5)), 0, 0.2);
    EXPECT_FALSE(agent->HasPath()) << "arrived";
    EXPECT_EQ(agent->Path().corners.size(), path.corners.size()) << "the corners stay readable";

    const nlohmann::ordered_json dump = DumpScene(engine);
    const nlohmann::ordered_json details = [&] {
        for (const auto& o : dump["objects"])
            if (o["name"] == "walker") return o["details"]["NavMeshAgent"];
        return nlohmann::ordered_json();
    }();
    EXPECT_EQ(details["pathStatus"], "Complete");
    EXPECT_EQ(details["corners"].size(), path.corners.size());
    EXPECT_EQ(details["destination"].dump(), "[-5.0,0.0,5.0]");
}

TEST(NavMeshAgent, ANewDestinationKeepsTheOldPathUntilTheNewOneIsReady) {
    Engine engine;
    Object* world = BuildPark(engine);
    ASSERT_TRUE(engine.System<Navigation>().BuildFrom(*world));
    engine.System<Navigation>().WaitForBuild();
    Object* walker = engine.CreateObject("walker");
    walker->SetPosition({-8, 0, -8});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    agent->SetDestination({8, 0, -8});
    engine.Frame(DT);
    ASSERT_EQ(agent->Path().corners.size(), 2u);

    agent->SetDestination({-5, 0, 5});
    EXPECT_TRUE(agent->PathPending());
    EXPECT_EQ(agent->Path().corners.size(), 2u);
    engine.Frame(DT);
    EXPECT_FALSE(agent->PathPending());
    EXPECT_GE(agent->Path().corners.size(), 3u);

    // A destination far off the mesh gives no path; the agent stands.
    agent->SetDestination({100, 0, 100});
    engine.Frame(DT);
    EXPECT_EQ(agent->Path().status, NavPathStatus::Invalid);
    EXPECT_FALSE(agent->HasPath());

    // A new scene takes the mesh with it.
    engine.RegisterScene("Other", [](Engine&) {});
    engine.LoadSceneNow("Other");
    EXPECT_EQ(engine.System<Navigation>().CurrentNavMesh(), nullptr);
}

TEST(Navigation, AMeshBuiltOnTheWorkerArrivesAtItsHandOverTimeAndDestinationsWaitForIt) {
    Engine engine;
    Object* world = BuildPark(engine);
    Object* walker = engine.CreateObject("walker");
    walker->SetPosition({-5, 0, -5});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    Navigation& navigation = engine.System<Navigation>();
    engine.Frame(DT);

    const double started = engine.Time();
    ASSERT_TRUE(navigation.BuildFrom(*world));
    EXPECT_TRUE(navigation.Building());
    EXPECT_EQ(navigation.CurrentNavMesh(), nullptr) << "handed over in the frame loop, not here";
    ASSERT_TRUE(agent->SetDestination({-5, 0, 5})) << "a destination waits for the mesh being built";

    int frames = 0;
    while (!navigation.CurrentNavMesh() && frames < 600) {
        EXPECT_TRUE(agent->PathPending());
        engine.Frame(DT);
        ++frames;
    }
    ASSERT_NE(navigation.CurrentNavMesh(), nullptr);
    EXPECT_FALSE(navigation.Building());
    EXPECT_GE(engine.Time() - started, Navigation::HAND_OVER_SECONDS - 1e-9);
    EXPECT_LT(engine.Time() - started, Navigation::HAND_OVER_SECONDS + DT + 1e-9) << "at its time, whatever the worker's speed";
    EXPECT_FALSE(agent->PathPending()) << "the waiting path is computed in the hand-over frame";
    EXPECT_GE(agent->Path().corners.size(), 3u);

    // A build that fails on the worker leaves no mesh and says so once, at its hand-over.
    Object* pole = engine.CreateObject("pole");
    pole->AddComponent<Collider>(ColliderDef{.shape = ColliderShape::Box, .size = {0.2f, 2, 0.2f}});
    ASSERT_TRUE(navigation.BuildFrom(*pole));
    EXPECT_EQ(navigation.CurrentNavMesh(), nullptr) << "the old park's mesh goes at once";
    navigation.WaitForBuild();
    EXPECT_EQ(navigation.CurrentNavMesh(), nullptr);
    int lines = 0;
    for (const auto& line : engine.GetLog().Recent())
        if (line.text.find("Navigation: no navigation mesh for \"pole\": navigation mesh:") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);

    // Leaving the scene while a build is on the worker waits for it and drops it.
    ASSERT_TRUE(navigation.BuildFrom(*world));
    engine.RegisterScene("Other", [](Engine&) {});
    engine.LoadSceneNow("Other");
    EXPECT_FALSE(navigation.Building());
    EXPECT_EQ(navigation.CurrentNavMesh(), nullptr);
}
