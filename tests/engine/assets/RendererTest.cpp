// What renderers draw as the engine sees it: the bounds of an object's drawing, lines, material
// properties, and how cameras and lines read in the scene dump.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/core/SceneDump.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// The position is relative to the parent, or to the world when the parent is null. The box mesh is
// centred on its object, so it reaches half its size to each side.
Object* AddBox(Engine& engine, const char* name, Object* parent, Vec3 position, Vec3 size) {
    Object* o = engine.CreateObject(name, parent);
    o->SetLocalPosition(position);
    o->AddComponent<MeshRenderer>(MeshRendererDef{.mesh = std::make_shared<const Mesh>(MakeBoxMesh(size))});
    return o;
}

// The assertion leaves this helper and not the calling test, so later checks still run after a
// missing value; the label tells which call failed.
void ExpectBounds(const std::optional<Bounds>& b, Vec3 min, Vec3 max, const char* what) {
    ASSERT_TRUE(b.has_value()) << what;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b->Min()[i], min[i], 1e-4) << what << " min " << i;
        EXPECT_NEAR(b->Max()[i], max[i], 1e-4) << what << " max " << i;
    }
}

// Returns a reference into the dump, so the dump has to outlive it. An unknown name marks the test
// as failed and yields a shared null value, which is static because a reference to a local one
// would dangle.
const nlohmann::ordered_json& ObjectNamed(const nlohmann::ordered_json& dump, const std::string& name) {
    for (const auto& o : dump["objects"])
        if (o["name"] == name) return o;
    static const nlohmann::ordered_json none;
    ADD_FAILURE() << "no object " << name;
    return none;
}

}  // namespace

TEST(DrawnBounds, CoverTheObjectOrItsWholeTreeInWorldSpace) {
    Engine engine;
    // A building: a 4 x 6 x 2 body turned 90 degrees and scaled twice, with a roof on top and a
    // hidden flag that does not count.
    Object* building = AddBox(engine, "building_tower", nullptr, {10, 3, 0}, {4, 6, 2});
    // The turn makes the 4 x 6 x 2 body 2 wide and 4 deep, and the scale makes that 4 x 12 x 8.
    // Around the centre (10, 3, 0) this spans x from 8 to 12, y from -3 to 9 and z from -4 to 4.
    building->SetLocalEulerAngles({0, 90, 0});
    building->SetLocalScale(Vec3(2.0f));
    AddBox(engine, "roof", building, {0, 3.5f, 0}, {1, 1, 1});
    // If the flag counted, the top would rise to 3 + 2 * 10.5 = 24.
    AddBox(engine, "flag", building, {0, 10, 0}, {1, 1, 1})->SetActive(false);
    Object* invisible = AddBox(engine, "ghost", building, {0, -10, 0}, {1, 1, 1});
    // Unlike the flag, this object stays active and just its renderer is switched off. Counting it
    // would pull the bottom down to 3 - 2 * 10.5 = -18.
    invisible->GetComponent<MeshRenderer>()->visible = false;

    // Turned, the 4 units across become depth; scaled, everything doubles.
    ExpectBounds(DrawnBounds(*building, BoundsScope::Object), {8, -3, -4}, {12, 9, 4}, "the body alone");
    ExpectBounds(DrawnBounds(*building), {8, -3, -4}, {12, 11, 4}, "with the roof (top at 3 + 2 * 4)");

    Object* empty = engine.CreateObject("quest_marker");
    // An object without a drawing gives no value, not an empty box at its position.
    EXPECT_FALSE(DrawnBounds(*empty).has_value());
    building->SetActive(false);
    EXPECT_FALSE(DrawnBounds(*building).has_value()) << "a hidden object draws nothing";
}

TEST(LineRenderer, KeepsItsPointsAndSharesItsMaterialWithWhoeverTookIt) {
    Engine engine;
    Object* o = engine.CreateObject("route");
    o->SetPosition({1, 0, 0});
    auto* line = o->AddComponent<LineRenderer>(LineRendererDef{.width = 0.5f});
    line->SetPositionCount(3);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(2, {4, 0, 2});
    line->SetPosition(3, {9, 9, 9});  // outside: logged and ignored
    EXPECT_EQ(line->PositionCount(), 3);
    EXPECT_EQ(line->GetPosition(1), Vec3(0.0f)) << "new points start at the origin";
    // Points are in world space by default, so the object's x of 1 is not added. Half the width,
    // 0.25, is added around them: the largest x is 4 + 0.25.
    ExpectBounds(line->WorldBounds(), {-0.25f, -0.25f, -0.25f}, {4.25f, 0.25f, 2.25f}, "world points");
    line->useWorldSpace = false;
    // The last point (4, 0, 2) now moves with the object at (1, 0, 0) and lands at (5, 0, 2).
    EXPECT_EQ(line->WorldPositions()[2], Vec3(5, 0, 2)) << "local points move with the object";

    const std::shared_ptr<Material> taken = line->GetMaterial();
    // GetMaterial hands out the line's own material and not a copy, so a change made through the
    // held pointer shows when the line is asked again.
    taken->SetFloat("_ScrollXMul", 7.5f);
    EXPECT_FLOAT_EQ(line->GetMaterial()->GetFloat("_ScrollXMul"), 7.5f);
    // A property that was never set returns the fallback passed in. The line has one material, so
    // index 1 below gives null.
    EXPECT_FLOAT_EQ(line->GetMaterial()->GetFloat("_Other", 2.0f), 2.0f);
    EXPECT_EQ(line->GetMaterial(1), nullptr);

    // A copy of the object draws the same points with the same material.
    Object* copy = Instantiate(*o);
    auto* copied = copy->GetComponent<LineRenderer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->PositionCount(), 3);
    // Comparing pointers shows that the copy shares the material, so a later change to it affects
    // both lines.
    EXPECT_EQ(copied->GetMaterial(), taken);
}

TEST(SceneDump, DescribesCamerasLinesAndTheirMaterialsNextToTheComponentNames) {
    Engine engine;
    Object* cam = engine.CreateObject("MapCamera");
    cam->AddComponent<Camera>(CameraDef{.orthographic = true,
                                        .orthographicSize = 30,
                                        .depth = -1,
                                        .clearFlags = CameraClearFlags::SolidColor,
                                        .backgroundColor = {0, 0.5f, 1, 1},
                                        .targetTexture = render::MakeRenderTexture("MiniMap", 512, 512)});
    Object* sky = engine.CreateObject("Main Camera");
    sky->AddComponent<Camera>(CameraDef{.clearFlags = CameraClearFlags::Skybox});
    Object* route = engine.CreateObject("route");
    auto* line = route->AddComponent<LineRenderer>(LineRendererDef{.positions = {{0, 0, 0}, {1.23456f, 0, -2}}});
    line->GetMaterial()->name = "RouteArrow";
    line->GetMaterial()->SetFloat("_ScrollXMul", 12.5f);
    engine.CreateObject("plain");

    const nlohmann::ordered_json dump = DumpScene(engine);
    // Compares the whole text, so the order of the keys counts as well as their values. Colours
    // are written as red, green, blue and alpha in hex: 0.5 * 255 is 127.5, rounded to 128, or 80.
    // The field of view was not set and shows its default.
    EXPECT_EQ(ObjectNamed(dump, "MapCamera")["details"]["Camera"].dump(),
              R"({"clearFlags":"SolidColor","backgroundColor":"#0080FFFF","depth":-1,"orthographic":true,)"
              R"("fieldOfView":60.0,"orthographicSize":30.0,)"
              R"("targetTexture":{"name":"MiniMap","width":512,"height":512}})");
    const auto& skyCamera = ObjectNamed(dump, "Main Camera")["details"]["Camera"];
    EXPECT_EQ(skyCamera["clearFlags"], "Skybox");
    EXPECT_TRUE(skyCamera["sky"].contains("zenith"));
    // A camera without a target texture still has the key, with null as its value.
    EXPECT_EQ(skyCamera["targetTexture"], nullptr);
    // Coordinates are rounded to four decimals, so 1.23456 reads 1.2346. The width, colour and
    // visibility were not set and come from the defaults.
    EXPECT_EQ(ObjectNamed(dump, "route")["details"]["LineRenderer"].dump(),
              R"({"positionCount":2,"positions":[[0.0,0.0,0.0],[1.2346,0.0,-2.0]],"useWorldSpace":true,)"
              R"("width":0.1,"color":"#FFFFFFFF","visible":true,)"
              R"("materials":[{"name":"RouteArrow","baseColor":"#FFFFFFFF","texture":null,)"
              R"("floats":{"_ScrollXMul":12.5}}]})");
    EXPECT_FALSE(ObjectNamed(dump, "plain").contains("details")) << "nothing to describe, no key";
}
