// Navigation meshes from collider sets as parks bring them: objects with box, sphere and mesh
// colliders (some triggers, some on bodies, some inactive, nested, turned, scaled and mirrored)
// under one root, built through the navigation system the way the world window builds its routes
// (on its worker, waited for), then a route and a nearest point asked of whatever was built.
//
// Input, repeated up to 48 times: one byte of flags, then the object's numbers. Flags: bits 0-1
// the shape (box, sphere, mesh, box), bit 2 trigger, bit 3 on a body, bit 4 a child of the object
// before, bit 5 numbers as raw floats (any bits: far, huge, not finite) instead of int16 × 0.05,
// bit 6 inactive. Numbers: position (3), turn (3 bytes, 1.5° steps), scale (3 signed bytes / 16),
// size or radius (3); a mesh then has a byte of triangle count (up to 16) and three points each.
// The last 24 bytes, when the records leave them, are the route's two ends (int16 × 0.05).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"

namespace {

using engine::Vec3;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Has(size_t n) const { return size - at >= n; }
    uint8_t Byte() { return Has(1) ? data[at++] : 0; }
    float Number(bool raw) {
        if (raw) {
            float f = 0;
            if (Has(4)) std::memcpy(&f, data + at, 4);
            at += Has(4) ? 4 : size - at;
            return f;
        }
        int16_t v = 0;
        if (Has(2)) std::memcpy(&v, data + at, 2);
        at += Has(2) ? 2 : size - at;
        return v * 0.05f;
    }
    Vec3 Point(bool raw) {
        const float x = Number(raw), y = Number(raw);
        return {x, y, Number(raw)};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Engine* engine = new engine::Engine();  // one scene for every input
    Reader in{data, size};
    engine::Object* root = engine->CreateObject("park");
    engine::Object* last = root;
    for (int count = 0; count < 48 && in.Has(1); ++count) {
        const uint8_t flags = in.Byte();
        const bool raw = flags & 0x20;
        engine::Object* o = engine->CreateObject("part", flags & 0x10 ? last : root);
        o->SetLocalPosition(in.Point(raw));
        o->SetLocalEulerAngles(Vec3(static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte())) * 1.5f);
        o->SetLocalScale(Vec3(static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte())) / 16.0f);
        const Vec3 size3 = in.Point(raw);
        engine::ColliderDef def{.size = size3, .radius = size3.x, .isTrigger = (flags & 0x04) != 0};
        switch (flags & 0x03) {
            case 1: def.shape = engine::ColliderShape::Sphere; break;
            case 2: {
                def.shape = engine::ColliderShape::Mesh;
                auto mesh = std::make_shared<engine::Mesh>();
                const int triangles = in.Byte() % 17;
                for (int t = 0; t < triangles * 3; ++t) {
                    mesh->positions.push_back(in.Point(raw));
                    mesh->indices.push_back(static_cast<uint32_t>(t));
                }
                def.mesh = std::move(mesh);
                break;
            }
            default: def.shape = engine::ColliderShape::Box; break;
        }
        o->AddComponent<engine::Collider>(std::move(def));
        if (flags & 0x08) o->AddComponent<engine::Rigidbody>(engine::RigidbodyDef{.useGravity = false});
        if (flags & 0x40) o->SetActive(false);
        last = o;
    }
    engine::Navigation& navigation = engine->System<engine::Navigation>();
    if (navigation.BuildFrom(*root)) navigation.WaitForBuild();
    if (const auto& mesh = navigation.CurrentNavMesh()) {
        const Vec3 from = in.Point(false), to = in.Point(false);
        (void)mesh->CalculatePath(from, to).Length();
        (void)mesh->SamplePosition(to);
    }
    navigation.SetNavMesh(nullptr);
    engine->DestroyImmediate(root);
    return 0;
}
