// Navigation meshes from a world's colliders, paths around walls, and agents walking them in the
// frame loop.

#include <gtest/gtest.h>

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
    floor->AddComponent<Collider>(
        ColliderDef{.shape = ColliderShape::Mesh, .mesh = std::make_shared<const Mesh>(MakePlaneMesh({20, 20}))});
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

TEST(NavMeshAgent, GetsItsPathInTheNextFrameAndWalksItAtItsSpeed) {
    Engine engine;
    Object* world = BuildPark(engine);
    Object* walker = engine.CreateObject("walker");
    walker->SetPosition({-5, 0, -5});
    auto* agent = walker->AddComponent<NavMeshAgent>(NavMeshAgentDef{.speed = 2.0f});

    EXPECT_FALSE(agent->SetDestination({-5, 0, 5})) << "no mesh yet";
    EXPECT_FALSE(agent->PathPending());
    ASSERT_TRUE(engine.System<Navigation>().BuildFrom(*world));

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
