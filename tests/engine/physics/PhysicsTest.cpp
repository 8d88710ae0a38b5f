/*
 * Builds small scenes in a real Engine and compares what its physics reports with values worked
 * out by hand from box edges, radii and speeds, so resizing or moving a shape means recomputing
 * the numbers that depend on it. Ray queries are asked straight after the scene is changed, while
 * trigger events, falls and walks advance through Engine::Frame, so those tests set up, step
 * frames of DT and then look. Each test creates its own Engine, and the Object, Camera and
 * component pointers it uses point into that engine and end with it. The ray and fall tests are
 * tables of cases run through one body; the walking tests share a prepared park.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// One simulated frame in seconds, so loop counts read as time: 60 frames are one second, 180 are
// three. It is a double and is narrowed to float where it enters vector arithmetic.
constexpr double DT = 1.0 / 60.0;

// Adds no Rigidbody, so the box is static scenery unless the caller adds a body. Size holds full
// edge lengths: the default box at z = 5 reaches from 4.5 to 5.5. The object is returned so that
// callers can go on to scale, tag, hide or layer it.
Object* AddBox(Engine& engine, const std::string& name, Vec3 position, Vec3 size = Vec3(1.0f), bool trigger = false) {
    Object* o = engine.CreateObject(name);
    o->SetPosition(position);
    o->AddComponent<Collider>(ColliderDef{.shape = ColliderShape::Box, .size = size, .isTrigger = trigger});
    return o;
}

// The tag matters beyond the name: Camera::Main prefers a camera whose object carries it. Euler
// angles are in degrees, pitch first and yaw second, so {0, 90, 0} looks along +x and {90, 0, 0}
// straight down.
Camera* AddCamera(Engine& engine, Vec3 position, Vec3 euler = Vec3(0.0f)) {
    Object* o = engine.CreateObject("Main Camera");
    o->tag = "MainCamera";
    o->SetPosition(position);
    o->SetEulerAngles(euler);
    return o->AddComponent<Camera>();
}

// Dividing by 2.0f rather than 2 keeps the half pixel of an odd screen size, so the ray through
// this point stays on the camera's axis.
Vec2 ScreenCentre(Engine& engine) { return Vec2(engine.GetPlatform().ScreenWidth() / 2.0f, engine.GetPlatform().ScreenHeight() / 2.0f); }

// Writes down the trigger events its object receives: "enter:<tag>:<name>".
struct TriggerLog : Component {
    // Kept in order of arrival and not cleared between frames, so comparing the whole vector also
    // catches repeated events and events in the wrong order.
    std::vector<std::string> events;
    // The collider passed in belongs to the other side, so a log on the area names the visitor and
    // a log on the visitor names the area. An object without a tag of its own is written as
    // "Untagged".
    void OnTriggerEnter(Collider& other) override { events.push_back("enter:" + other.Tag() + ":" + other.Name()); }
    void OnTriggerExit(Collider& other) override { events.push_back("exit:" + other.Tag() + ":" + other.Name()); }
};

}  // namespace

// ---- ray casts ---------------------------------------------------------------------------------

struct RayCase {
    // Also becomes the last part of the generated test's name, so it must be unique in the table
    // and made of letters, digits or underscores.
    const char* name;
    // Fills a fresh engine that so far holds nothing but the camera at the origin.
    std::function<void(Engine&)> scene;
    Vec3 cameraEuler;
    const char* expectHit;  // null: no hit
    // Measured from the camera at the origin to the surface that is hit, not to the object's
    // centre. It is not read when expectHit is null.
    float distance;
    QueryTriggers triggers = QueryTriggers::Collide;
    // One bit per layer number; a collider whose object's layer bit is clear is passed over by the
    // ray.
    int layerMask = ALL_LAYERS;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RayCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class CameraRay : public ::testing::TestWithParam<RayCase> {};

// One body for the whole table: camera first, then the case's scene, then a single query down the
// middle of the view. No frame is run, so the colliders must be visible to the query as soon as
// they are added.
TEST_P(CameraRay, FromTheScreenCentreHitsTheNearestColliderAtItsDistance) {
    const RayCase& c = GetParam();
    Engine engine;
    Camera* camera = AddCamera(engine, Vec3(0.0f), c.cameraEuler);
    c.scene(engine);
    auto hit = engine.System<PhysicsWorld>().Raycast(camera->ScreenPointToRay(ScreenCentre(engine)), RAY_INFINITY, c.layerMask, c.triggers);
    if (!c.expectHit) {
        // The streamed name is evaluated just when the expectation fails, which means a hit
        // exists, so reading it here does not touch an empty optional.
        EXPECT_FALSE(hit.has_value()) << hit->object->Name();
        return;
    }
    // Must be an ASSERT: the lines below read through the optional and have to be skipped when
    // nothing was hit.
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->Name(), c.expectHit);
    // A hit carries both an object and a collider, and the two have to agree about whom they
    // describe.
    EXPECT_EQ(&hit->collider->Owner(), hit->object.Get());
    EXPECT_NEAR(hit->distance, c.distance, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Physics, CameraRay,
                         ::testing::Values(RayCase{"BoxAhead",
                                                   [](Engine& e) {
                                                       // The unit box reaches half a unit towards the
                                                       // camera: 5 - 0.5 = 4.5.
                                                       AddBox(e, "box", {0, 0, 5});
                                                   },
                                                   {0, 0, 0},
                                                   "box",
                                                   4.5f},
                                           RayCase{"ScaledBox",
                                                   [](Engine& e) {
                                                       // The object's scale applies to its collider: half
                                                       // an edge becomes 0.5 * 2 = 1, so the front face is
                                                       // at 5 - 1 = 4.
                                                       AddBox(e, "box", {0, 0, 5})->SetLocalScale(Vec3(2.0f));
                                                   },
                                                   {0, 0, 0},
                                                   "box",
                                                   4.0f},
                                           RayCase{"BoxOffCentreMissed",
                                                   [](Engine& e) {
                                                       // The box covers x from 2.5 to 3.5, while the ray
                                                       // stays at x = 0.
                                                       AddBox(e, "box", {3, 0, 5});
                                                   },
                                                   {0, 0, 0},
                                                   nullptr,
                                                   0},
                                           RayCase{"CameraTurnedRight",
                                                   [](Engine& e) {
                                                       // A yaw of 90 turns the view from +z to +x, where
                                                       // the near face is at 5 - 0.5 = 4.5.
                                                       AddBox(e, "box", {5, 0, 0});
                                                   },
                                                   {0, 90, 0},
                                                   "box",
                                                   4.5f},
                                           RayCase{"CameraLookingDown",
                                                   [](Engine& e) {
                                                       // The slab is 1 thick, so its top is at -3.5 + 0.5 =
                                                       // -3, which is 3 below the camera.
                                                       AddBox(e, "floor", {0, -3.5f, 0}, {10, 1, 10});
                                                   },
                                                   {90, 0, 0},
                                                   "floor",
                                                   3.0f},
                                           RayCase{"NearestOfTwo",
                                                   [](Engine& e) {
                                                       // The farther box is created first, so an answer
                                                       // that merely took the first collider in the scene
                                                       // would fail here.
                                                       AddBox(e, "far", {0, 0, 9});
                                                       AddBox(e, "near", {0, 0, 3});
                                                   },
                                                   {0, 0, 0},
                                                   "near",
                                                   2.5f},
                                           RayCase{"Sphere",
                                                   [](Engine& e) {
                                                       // The ray meets the sphere on its axis, at 4 - 1 =
                                                       // 3.
                                                       Object* o = e.CreateObject("ball");
                                                       o->SetPosition({0, 0, 4});
                                                       o->AddComponent<Collider>(
                                                           ColliderDef{.shape = ColliderShape::Sphere, .radius = 1.0f});
                                                   },
                                                   {0, 0, 0},
                                                   "ball",
                                                   3.0f},
                                           RayCase{"MeshCollider",
                                                   [](Engine& e) {
                                                       Object* o = e.CreateObject("wall");
                                                       // A plane has no thickness, so the hit distance is
                                                       // the object's own z of 6 with nothing taken off.
                                                       o->SetPosition({0, 0, 6});
                                                       o->SetEulerAngles({-90, 0, 0});  // the plane's up turned towards the camera
                                                       o->AddComponent<Collider>(
                                                           ColliderDef{.shape = ColliderShape::Mesh,
                                                                       .mesh = std::make_shared<const Mesh>(MakePlaneMesh({4, 4}))});
                                                   },
                                                   {0, 0, 0},
                                                   "wall",
                                                   6.0f},
                                           RayCase{"HiddenObjectIsNotHit",
                                                   [](Engine& e) {
                                                       // Hiding the object takes its collider out of the
                                                       // query, and the ray goes on to the face at 8 - 0.5
                                                       // = 7.5.
                                                       AddBox(e, "hidden", {0, 0, 3})->SetActive(false);
                                                       AddBox(e, "behind", {0, 0, 8});
                                                   },
                                                   {0, 0, 0},
                                                   "behind",
                                                   7.5f},
                                           RayCase{"TriggerHitByDefault",
                                                   [](Engine& e) {
                                                       AddBox(e, "area", {0, 0, 3}, Vec3(1.0f), true);
                                                   },
                                                   {0, 0, 0},
                                                   "area",
                                                   2.5f},
                                           RayCase{"TriggerIgnoredWhenAsked",
                                                   [](Engine& e) {
                                                       // The area's face at 2.5 is nearer, but with
                                                       // QueryTriggers::Ignore the ray passes through it to
                                                       // the solid box at 7.5.
                                                       AddBox(e, "area", {0, 0, 3}, Vec3(1.0f), true);
                                                       AddBox(e, "solid", {0, 0, 8});
                                                   },
                                                   {0, 0, 0},
                                                   "solid",
                                                   7.5f,
                                                   QueryTriggers::Ignore},
                                           RayCase{"LayerOutsideMask",
                                                   [](Engine& e) {
                                                       // The case's mask is ~(1 << 5), which has every bit
                                                       // set but that of layer 5. The nearer box is skipped
                                                       // for its layer, and the one left on the default
                                                       // layer is hit.
                                                       AddBox(e, "ui", {0, 0, 3})->layer = 5;
                                                       AddBox(e, "world", {0, 0, 8});
                                                   },
                                                   {0, 0, 0},
                                                   "world",
                                                   7.5f,
                                                   QueryTriggers::Collide,
                                                   ~(1 << 5)}),
                         [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

// Uses a moved, pitched and turned camera so that a mistake in the projection or its inverse
// cannot hide behind zeros and symmetry, as it could with a camera at the origin.
TEST(Physics, ScreenPointsAndRaysAgreeOffCentreAndMovedCollidersAreSeenAtOnce) {
    Engine engine;
    Camera* camera = AddCamera(engine, Vec3(1, 2, -3), Vec3(10, 20, 0));
    Object* box = AddBox(engine, "box", Vec3(0.0f), Vec3(0.2f));
    for (Vec3 p : {Vec3(2, 3, 4), Vec3(-1, 1, 6), Vec3(4, 0.5f, 2)}) {
        box->SetPosition(p);  // no frame in between: the query sees the scene as it is now
        const Vec3 screen = camera->WorldToScreenPoint(p);
        // The z of a screen point is the depth in front of the camera. It must be positive for the
        // round trip and the ray below to mean anything.
        EXPECT_GT(screen.z, 0);
        // Passing the depth back along with x and y is what makes the inverse unique; x and y
        // alone would describe a whole ray.
        EXPECT_NEAR(glm::length(camera->ScreenToWorldPoint(screen) - p), 0, 1e-3);
        auto hit = engine.System<PhysicsWorld>().Raycast(camera->ScreenPointToRay(Vec2(screen)));
        ASSERT_TRUE(hit.has_value());
        // The ray runs through the centre of a 0.2 box, so it enters between 0.1 (through a face)
        // and about 0.173 (through a corner) before that centre. Against the 0.1 taken off here
        // the error is at most about 0.073, inside the 0.12 allowed.
        EXPECT_NEAR(hit->distance, glm::length(p - camera->Owner().Position()) - 0.1f, 0.12f);
    }
    // A destroyed collider is gone for the next query.
    engine.DestroyImmediate(box);
    EXPECT_FALSE(engine.System<PhysicsWorld>().Raycast(camera->ScreenPointToRay(ScreenCentre(engine))).has_value());
}

// Walks through the choices in turn: no camera gives null, a lone untagged one is taken, a tagged
// one wins although it was created later, and hiding the tagged one's object falls back to the
// other.
TEST(Physics, MainCameraIsTheTaggedOneElseTheFirstActive) {
    Engine engine;
    EXPECT_EQ(Camera::Main(engine), nullptr);
    Camera* other = engine.CreateObject("map")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(engine), other);
    Camera* main = AddCamera(engine, Vec3(0.0f));
    EXPECT_EQ(Camera::Main(engine), main);
    main->Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(engine), other);
}

// ---- triggers ----------------------------------------------------------------------------------

TEST(Physics, WalkingThroughATriggerEntersAndExitsOnceOnBothSides) {
    Engine engine;
    // Covers x from -1 to 1. The explorer's sphere has radius 0.3, so the two overlap while its
    // centre is between -1.3 and 1.3.
    Object* area = AddBox(engine, "building_eiffel", {0, 0, 0}, {2, 2, 2}, true);
    area->tag = "building";
    auto* areaLog = area->AddComponent<TriggerLog>();

    Object* explorer = engine.CreateObject("explorer");
    explorer->tag = "Player";
    explorer->SetPosition({-3, 0, 0});
    // A trigger pair needs a body on at least one side, and this is the one. Gravity is off so
    // that the explorer keeps its height with no floor in the scene.
    explorer->AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
    explorer->AddComponent<Collider>(ColliderDef{.shape = ColliderShape::Sphere, .radius = 0.3f});
    auto* explorerLog = explorer->AddComponent<TriggerLog>();

    for (int i = 0; i < 120; ++i) {  // walks from x = -3 to x = 3 at 3 m/s
        // Moves 0.05 a frame, so contact begins after about 34 frames and ends after about 86.
        // Both lie well within the 120, and the steps are far too small to jump across the area.
        explorer->SetPosition(explorer->Position() + Vec3(3.0f * DT, 0, 0));
        engine.Frame(DT);
    }
    // The overlap lasts some fifty frames, yet a single enter is expected: staying inside must not
    // report again.
    EXPECT_EQ(explorerLog->events, (std::vector<std::string>{"enter:building:building_eiffel", "exit:building:building_eiffel"}));
    EXPECT_EQ(areaLog->events, (std::vector<std::string>{"enter:Player:explorer", "exit:Player:explorer"}));
}

TEST(Physics, TriggersNeedRealContactAndABody) {
    Engine engine;
    AddBox(engine, "area", {0, 0, 0}, {1, 1, 1}, true);
    // Bounding boxes overlap near the corner, the sphere does not touch the box.
    Object* near = engine.CreateObject("near");
    // The sphere's bounds start at 0.7 - 0.25 = 0.45, inside the box's 0.5, but its centre is
    // about 0.283 from the corner at (0.5, 0.5), more than the radius of 0.25.
    near->SetPosition({0.7f, 0.7f, 0});
    near->AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
    near->AddComponent<Collider>(ColliderDef{.shape = ColliderShape::Sphere, .radius = 0.25f});
    auto* nearLog = near->AddComponent<TriggerLog>();
    // Touching, but neither side has a body: static content does not trigger itself.
    Object* still = AddBox(engine, "still", {0.4f, 0, 0});
    // This box covers x from -0.1 to 0.9 and so overlaps the area deeply. The sphere of "near"
    // touches it too, 0.2 above its top face, but neither of those two is a trigger, so that
    // contact adds no event either.
    auto* stillLog = still->AddComponent<TriggerLog>();
    engine.Frame(DT);
    engine.Frame(DT);
    EXPECT_TRUE(nearLog->events.empty());
    EXPECT_TRUE(stillLog->events.empty());

    // The centre is now about 0.141 from the corner, less than the radius of 0.25.
    near->SetPosition({0.6f, 0.6f, 0});  // now the sphere reaches the corner
    engine.Frame(DT);
    EXPECT_EQ(nearLog->events, (std::vector<std::string>{"enter:Untagged:area"}));
}

// The collision library's room kept for contacts is a few hundred pairs; past it every further
// pair is still seen (a field of coin boxes each touched by one walker, 600 pairs in all).
TEST(Physics, MorePairsTouchingThanTheKeptRoomAllEnter) {
    Engine engine;
    constexpr int AREAS = 600;
    std::vector<TriggerLog*> logs;
    for (int i = 0; i < AREAS; ++i) {
        // Thirty to a row, 3 apart: number 31 stands at x = 3, z = 3. With areas 1 wide and
        // walkers reaching 0.5 from the area's centre, no walker touches a neighbour's area, so
        // each log should hold exactly its own partner.
        Object* area = AddBox(engine, "area" + std::to_string(i), {float(i % 30) * 3.0f, 0, float(i / 30) * 3.0f}, {1, 1, 1}, true);
        logs.push_back(area->AddComponent<TriggerLog>());
        Object* walker = engine.CreateObject("walker" + std::to_string(i));
        walker->SetPosition(area->Position() + Vec3(0.2f, 0, 0));
        walker->AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
        walker->AddComponent<Collider>(ColliderDef{.shape = ColliderShape::Sphere, .radius = 0.3f});
    }
    engine.Frame(DT);
    // The second frame keeps the same pairs touching, so one lost or forgotten between frames
    // would show up as an additional event.
    engine.Frame(DT);
    for (int i = 0; i < AREAS; ++i)
        ASSERT_EQ(logs[size_t(i)]->events, (std::vector<std::string>{"enter:Untagged:walker" + std::to_string(i)})) << i;
}

// Destroys the other side from inside the event itself, so the collider passed in must not be used
// after the call.
struct Destroyer : Component {
    void OnTriggerEnter(Collider& other) override { GetEngine().DestroyImmediate(&other.Owner()); }
};

// Two parts on one body: first a trigger is hidden and then destroyed during contact, then a
// second one is destroyed by a handler while events are being delivered.
TEST(Physics, ATriggerThatGoesAwayEndsWithoutAnExitAndHandlersMayDestroy) {
    Engine engine;
    Object* body = engine.CreateObject("body");
    body->AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
    body->AddComponent<Collider>(ColliderDef{.size = Vec3(0.5f)});
    auto* log = body->AddComponent<TriggerLog>();
    Object* quest = AddBox(engine, "quest_1", {0, 0, 0}, Vec3(2.0f), true);
    engine.Frame(DT);
    // The body is still inside when the area disappears. The log is compared after this and after
    // the destruction, and neither may have added an exit.
    quest->SetActive(false);  // unlocked: the marker is hidden while the explorer stands in it
    engine.Frame(DT);
    engine.DestroyImmediate(quest);
    engine.Frame(DT);
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Untagged:quest_1"}));

    // A coin that the body's handler destroys on contact.
    body->AddComponent<Destroyer>();
    // The body now carries both the log and the Destroyer. The log must still get the coin's name
    // although the coin is destroyed during the same contact.
    AddBox(engine, "Coin", {0, 0, 0}, Vec3(0.5f), true);
    engine.Frame(DT);
    // Steps once more after the destruction, so that a pair remembered from the last frame is met
    // with one of its sides gone.
    engine.Frame(DT);
    EXPECT_EQ(engine.FindObject("Coin"), nullptr);
    EXPECT_EQ(log->events.back(), "enter:Untagged:Coin");
}

// ---- bodies ------------------------------------------------------------------------------------

struct FallCase {
    const char* name;
    // Doubles as the expected answer of IsGrounded: with gravity the body ends on the floor,
    // without it the body hangs in the air.
    bool useGravity;
    bool meshFloor;
    // Height of the object's origin. The collider is 1 high and centred 0.5 above that origin, so
    // the origin lies at its feet and rests at the floor's height.
    float expectY;
};

void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }

class BodyFall : public ::testing::TestWithParam<FallCase> {};

// Both kinds of floor have their surface at y = 0, the box because it is 1 thick and centred at
// -0.5, the mesh because it is a flat plane at the origin. The same resting height therefore holds
// for either.
TEST_P(BodyFall, ComesToRestOnTheFloorOrStaysWithoutGravity) {
    const FallCase& c = GetParam();
    Engine engine;
    if (c.meshFloor) {
        Object* floor = engine.CreateObject("floor");
        floor->AddComponent<Collider>(
            ColliderDef{.shape = ColliderShape::Mesh, .mesh = std::make_shared<const Mesh>(MakePlaneMesh({20, 20}))});
    } else {
        AddBox(engine, "floor", {0, -0.5f, 0}, {20, 1, 20});
    }
    Object* explorer = engine.CreateObject("explorer");
    explorer->SetPosition({0, 5, 0});
    auto* body = explorer->AddComponent<Rigidbody>(RigidbodyDef{.useGravity = c.useGravity});
    explorer->AddComponent<Collider>(ColliderDef{.center = {0, 0.5f, 0}, .size = {0.5f, 1.0f, 0.5f}});
    // Three seconds, which leaves time to settle: a drop of 5 at about 9.8 per second squared
    // takes roughly one.
    for (int i = 0; i < 180; ++i) engine.Frame(DT);
    EXPECT_NEAR(explorer->Position().y, c.expectY, 0.01);
    EXPECT_EQ(body->IsGrounded(), c.useGravity);
    if (c.useGravity) {
        // Loose on purpose of the check: a resting body may carry a little speed from the last
        // step, but not that of a fall.
        EXPECT_NEAR(body->velocity.y, 0, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, BodyFall,
                         ::testing::Values(FallCase{"OnABox", true, false, 0.0f}, FallCase{"OnAMesh", true, true, 0.0f},
                                           FallCase{"NoGravity", false, false, 5.0f}),
                         [](const ::testing::TestParamInfo<FallCase>& info) { return std::string(info.param.name); });

// One explorer is set down in several places in turn, so the order matters: each stage starts from
// the body state the last one left. SetPosition stands in for walking here.
TEST(Physics, AGroundedBodyClimbsASmallStepAndFallsOffAHighLedge) {
    Engine engine;
    AddBox(engine, "floor", {0, -0.5f, 0}, {40, 1, 40});
    AddBox(engine, "step", {3, 0.1f, 0}, {2, 0.2f, 4});   // top at 0.2
    AddBox(engine, "terrace", {-6, 1.5f, 0}, {4, 3, 4});  // top at 3
    Object* explorer = engine.CreateObject("explorer");
    explorer->SetPosition({0, 0.5f, 0});
    explorer->AddComponent<Rigidbody>();
    explorer->AddComponent<Collider>(ColliderDef{.center = {0, 0.5f, 0}, .size = {0.5f, 1.0f, 0.5f}});
    for (int i = 0; i < 60; ++i) engine.Frame(DT);
    EXPECT_NEAR(explorer->Position().y, 0, 0.01);
    // The step covers x from 2 to 4 with its top at 0.2, so the feet start 0.15 below the top and
    // have to be lifted onto it.
    explorer->SetPosition({3, 0.05f, 0});  // walked into the step
    for (int i = 0; i < 30; ++i) engine.Frame(DT);
    EXPECT_NEAR(explorer->Position().y, 0.2f, 0.01);

    explorer->SetPosition({-6, 3.0f, 0});  // onto the terrace, then over its edge
    for (int i = 0; i < 30; ++i) engine.Frame(DT);
    EXPECT_NEAR(explorer->Position().y, 3.0f, 0.01);
    // The terrace ends at x = -8 and the explorer is 0.25 wide to each side, so at -9 it is clear
    // of the edge and nothing holds it above the floor.
    explorer->SetPosition({-9, 3.0f, 0});
    for (int i = 0; i < 120; ++i) engine.Frame(DT);
    EXPECT_NEAR(explorer->Position().y, 0, 0.01);
}

TEST(Physics, ABodyWalkedIntoAWallStaysOnTheGround) {
    Engine engine;
    AddBox(engine, "floor", {0, -0.5f, 0}, {40, 1, 40});
    // Stands on the floor and reaches up to y = 10, far more than a step, so the body must not be
    // lifted to its top.
    AddBox(engine, "building_tower", {3, 5, 0}, {2, 10, 2});
    Object* explorer = engine.CreateObject("explorer");
    explorer->AddComponent<Rigidbody>();
    explorer->AddComponent<Collider>(ColliderDef{.center = {0, 0.5f, 0}, .size = {0.5f, 1.0f, 0.5f}});
    for (int i = 0; i < 30; ++i) engine.Frame(DT);
    explorer->SetPosition({2.5f, 0.0f, 0});  // half inside the tower's wall
    for (int i = 0; i < 60; ++i) engine.Frame(DT);
    // Checks the height alone; where the body ends up sideways is left open.
    EXPECT_NEAR(explorer->Position().y, 0, 0.01);
}

// ---- walking -----------------------------------------------------------------------------------

namespace {

// The explorer as the world window has it: a 0.5 x 1 x 0.5 box body standing on a 40 x 40 floor,
// with a small step, a terrace too high to climb, a wall and a trigger area on the way.
struct WalkingPark {
    // Owns everything the two pointers below refer to, so they are valid for as long as the park
    // is.
    Engine engine;
    Object* explorer = nullptr;
    Rigidbody* body = nullptr;

    // Runs half a second before returning, so that the explorer has settled and is grounded when a
    // test takes its first step.
    WalkingPark() {
        AddBox(engine, "floor", {0, -0.5f, 0}, {40, 1, 40});
        AddBox(engine, "step", {0, 0.1f, 4}, {4, 0.2f, 2});         // top at 0.2, from z = 3 to 5
        AddBox(engine, "terrace", {-6, 0.5f, 0}, {4, 1, 4});        // top at 1, east face at x = -4
        AddBox(engine, "building_wall", {6, 2, 0}, {2, 4, 20});     // west face at x = 5
        AddBox(engine, "trans_area", {0, 1, -4}, {6, 2, 2}, true);  // walked through
        explorer = engine.CreateObject("explorer");
        body = explorer->AddComponent<Rigidbody>();
        explorer->AddComponent<Collider>(ColliderDef{.center = {0, 0.5f, 0}, .size = {0.5f, 1.0f, 0.5f}});
        for (int i = 0; i < 30; ++i) engine.Frame(DT);
    }
    // Walks along the explorer's forward axis at `speed` for `seconds`, facing `yaw`.
    void WalkForward(float yaw, float speed, float seconds) {
        explorer->SetEulerAngles({0, yaw, 0});
        WalkToward(yaw, speed, seconds);
    }
    // Walks toward `yaw` without turning.
    void WalkToward(float yaw, float speed, float seconds) {
        // Yaw 0 gives +z, 90 gives +x, 180 gives -z and 270 gives -x. The direction comes from the
        // argument and not from the explorer's own rotation, which is what lets it walk sideways.
        const Vec3 direction = EulerToQuat({0, yaw, 0}) * VEC_FORWARD;
        // Adding 0.5 before the cast rounds to the nearest frame. A quotient just under a whole
        // number, such as 89.999 for 1.5 seconds, would otherwise lose a frame and shorten the
        // walk.
        for (int i = 0; i < static_cast<int>(seconds / DT + 0.5); ++i) {
            // Walk is given the distance for one frame, not a speed: 2 m/s makes about 0.033. It
            // is called again before each frame for the walk to go on.
            body->Walk(direction * speed * static_cast<float>(DT));
            engine.Frame(DT);
        }
    }
};

}  // namespace

TEST(PhysicsWalking, AlongTheForwardAxisAtItsSpeedThroughTriggersAndUpSmallSteps) {
    WalkingPark park;
    ASSERT_TRUE(park.body->IsGrounded());
    park.WalkForward(180, 2, 1);  // south, through the trigger area
    EXPECT_NEAR(park.explorer->Position().z, -2, 0.02);
    EXPECT_NEAR(park.explorer->Position().y, 0, 0.01);

    // Puts the explorer back at the start so that the distances below count from zero.
    park.explorer->SetPosition({0, 0, 0});
    // North, up onto the step and on along it; climbing costs at most a few centimetres.
    park.WalkForward(0, 2, 2);
    // Two seconds at 2 m/s end at z = 4, the middle of the step that runs from 3 to 5.
    EXPECT_NEAR(park.explorer->Position().z, 4, 0.06);
    EXPECT_NEAR(park.explorer->Position().y, 0.2f, 0.01);
    park.WalkForward(0, 2, 1.5f);  // off its far edge, down to the floor
    // Another 3 metres lead from 4 to 7. The explorer's rear leaves the step at z = 5.25, so there
    // is room to drop and settle before the check.
    EXPECT_NEAR(park.explorer->Position().z, 7, 0.06);
    EXPECT_NEAR(park.explorer->Position().y, 0, 0.01);
    EXPECT_TRUE(park.body->IsGrounded());
}

TEST(PhysicsWalking, WallsAndHighLedgesStopTheWalkAndItSlidesAlongThem) {
    WalkingPark park;
    park.WalkForward(90, 3, 3);  // east into the wall at x = 5
    // The walk asks for 9 metres, but the wall's face is at 5 and half the explorer's width is
    // 0.25, so its centre stops at 4.75.
    EXPECT_NEAR(park.explorer->Position().x, 5 - 0.25f, 0.02) << "stops with its side on the wall";
    EXPECT_NEAR(park.explorer->Position().y, 0, 0.01);

    // Diagonally north-east, still facing the wall: the wall takes the eastward part, the walk
    // goes on northward.
    park.WalkToward(45, 2, 1);
    EXPECT_NEAR(park.explorer->Position().x, 5 - 0.25f, 0.02);
    // Of the 2 metres walked at 45 degrees, the northward share is 2 * cos(45) = 1.414, and it
    // must survive the contact with the wall undiminished.
    EXPECT_NEAR(park.explorer->Position().z, std::sqrt(2.0f), 0.05);

    park.explorer->SetPosition({0, 0, 0});
    park.WalkForward(270, 2, 3);  // west into the terrace, 1 high
    // The terrace's face is at x = -4, so the centre stops at -3.75. At 1 high it blocks the walk,
    // whereas the 0.2 step is climbed.
    EXPECT_NEAR(park.explorer->Position().x, -4 + 0.25f, 0.02);
    EXPECT_NEAR(park.explorer->Position().y, 0, 0.01);

    // Placed on the terrace, walking off its edge falls to the floor.
    park.explorer->SetPosition({-6, 1, 0});
    for (int i = 0; i < 10; ++i) park.engine.Frame(DT);
    park.WalkForward(90, 2, 2);
    EXPECT_NEAR(park.explorer->Position().y, 0, 0.01);
    // The explorer started at x = -6, so this shows that it came down by crossing the east edge at
    // -4.
    EXPECT_GT(park.explorer->Position().x, -3.8f);
}

// Queries are mixed with changes, mostly without a frame between them, to show that a collider
// which has stood still is not answered for from its old place.
TEST(Physics, CollidersThatStoodStillAreSeenAgainOnceTheyOrTheirParentsChange) {
    Engine engine;
    PhysicsWorld& physics = engine.System<PhysicsWorld>();
    // What a ray straight down at (x, z) hits first, by object name ("" for nothing).
    auto below = [&](float x, float z, QueryTriggers triggers = QueryTriggers::Collide) -> std::string {
        // The ray starts at y = 10, well above the boxes, and points straight down, so x and z
        // alone pick the box.
        auto hit = physics.Raycast(Ray{Vec3(x, 10, z), Vec3(0, -1, 0)}, RAY_INFINITY, ALL_LAYERS, triggers);
        return hit ? hit->object->Name() : "";
    };
    Object* a = AddBox(engine, "a", Vec3(0, 0, 0));
    Object* holder = engine.CreateObject("holder");
    holder->SetPosition({2, 0, 0});
    Object* b = engine.CreateObject("b", holder);
    auto* bCollider = b->AddComponent<Collider>(ColliderDef{.size = Vec3(1.0f)});
    Object* c = AddBox(engine, "c", Vec3(4, 0, 0));
    // Lets the world take in the three colliders at rest before they are changed.
    engine.Frame(DT);
    // The joined names test three places at once; a miss adds nothing, so a missing or wrong
    // letter shows which place failed.
    EXPECT_EQ(below(0, 0) + below(2, 0) + below(4, 0), "abc");

    holder->SetPosition({2, 0, 10});  // the parent moves, the collider's own values stay
    // Moves the collider within its object, whose own position stays the same. The box is now
    // found at z = -5.
    c->GetComponent<Collider>()->center = Vec3(0, 0, -5);
    EXPECT_EQ(below(2, 0) + below(4, 0), "");
    EXPECT_EQ(below(2, 10) + below(4, -5), "bc");

    // A collider turned into a trigger is rebuilt; those after it in the walk stay right.
    a->GetComponent<Collider>()->isTrigger = true;
    // With triggers ignored "a" adds an empty string, while "b" and "c" must still be found under
    // their own names.
    EXPECT_EQ(below(0, 0, QueryTriggers::Ignore) + below(2, 10) + below(4, -5), "bc");
    EXPECT_EQ(below(0, 0), "a");

    bCollider->SetEnabled(false);
    EXPECT_EQ(below(2, 10), "");
    bCollider->SetEnabled(true);
    engine.Frame(DT);
    EXPECT_EQ(below(2, 10), "b");

    // A new collider in a destroyed one's place is seen where it is.
    engine.DestroyImmediate(c);
    engine.Frame(DT);
    AddBox(engine, "d", Vec3(6, 0, 0));
    EXPECT_EQ(below(4, -5) + below(6, 0), "d");
    // Counts "a", now a trigger, "b" and "d". The destroyed "c" must not linger in the count.
    EXPECT_EQ(physics.ColliderCount(), 3u);
}
