// The physics world over Bullet's collision world. Bullet is used for what it is good at: shape
// queries (ray casts, convex sweeps, exact contact tests) over a broadphase. Motion is our own and
// simple: bodies fall under gravity, are swept against the static world and rest where they land.

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <unordered_map>

#include "engine/render/Mesh.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

// Broadphase groups. Only pairs that involve a body reach the pair cache; queries see everything.
constexpr int GROUP_STATIC = 1;
constexpr int GROUP_STATIC_TRIGGER = 2;
constexpr int GROUP_BODY = 4;
constexpr int GROUP_QUERY = 8;
constexpr int MASK_ALL = -1;

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

Vec3 AbsVec(const Vec3& v) { return Vec3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); }

// The triangle data of one mesh, shared by every collider that uses it.
struct MeshShapeCache {
    std::shared_ptr<const Mesh> mesh;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

}  // namespace

struct PhysicsWorld::Impl {
    struct Entry {
        // What the walk over the colliders reads every frame comes first.
        uint64_t id = 0;
        const Collider* raw = nullptr;
        const Rigidbody* body = nullptr;  // compared only, never dereferenced
        uint64_t seenIn = 0;              // the last walk that met the collider
        // The pose the collision object was placed at: the object's pose version and the centre.
        uint64_t poseVersion = 0;
        int layer = 0;
        bool isTrigger = false;
        bool convex = false;
        // What the shape was built from; a change rebuilds it.
        ColliderShape kind = ColliderShape::Box;
        float radius = 0;
        Vec3 size{0.0f}, scale{0.0f};
        Vec3 center{0.0f};
        const Mesh* mesh = nullptr;
        Handle<Collider> collider;
        std::unique_ptr<btCollisionObject> object;
        std::unique_ptr<btCollisionShape> shape;
    };

    struct Pair {
        uint64_t idA, idB;
        Handle<Collider> a, b;
    };

    explicit Impl(Engine& e)
        : engine(e), configuration(PoolSizes()), dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        // Room for the few pairs a walk meets, so the first area entered allocates nothing either.
        for (std::vector<Pair>* pairs : {&touching, &touchingNow, &entered, &exited}) pairs->reserve(TRIGGER_PAIRS_KEPT);
        receivers.reserve(TRIGGER_RECEIVERS_KEPT);
    }
    static constexpr size_t TRIGGER_PAIRS_KEPT = 16;

    // The collision library keeps ready-made room for contacts and pair tests: 4096 of each
    // unless told, 4.4 MB taken when the world is made, where a scene of this system has a few
    // dozen touching pairs. Past the pools it allocates them one by one, so a busier scene only
    // costs an allocation per new pair.
    static constexpr int CONTACT_POOL_SIZE = 256;
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = CONTACT_POOL_SIZE;
        info.m_defaultMaxCollisionAlgorithmPoolSize = CONTACT_POOL_SIZE;
        return info;
    }
    static constexpr size_t TRIGGER_RECEIVERS_KEPT = 32;

    ~Impl() {
        for (auto& [raw, entry] : entries) world.removeCollisionObject(entry->object.get());
    }

    Engine& engine;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostCallback;
    btCollisionWorld world;

    // Declared before the entries that point into it.
    std::unordered_map<const Mesh*, MeshShapeCache> meshShapes;
    std::unordered_map<const Collider*, std::unique_ptr<Entry>> entries;
    // The pairs of colliders that touch, sorted by their ids; this frame's pairs, the pairs that
    // began and ended touching and the components that hear of it: storage kept between frames,
    // so a walk through a trigger's area allocates nothing.
    std::vector<Pair> touching;
    std::vector<Pair> touchingNow;
    std::vector<Pair> entered, exited;
    std::vector<Handle<Component>> receivers;
    // The frame's colliders, bodies and triangle meshes in use; storage kept between frames.
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<const Mesh*> usedMeshes;
    // The entries met in the last walk, by the collider's place in it, and the triggers among
    // them; storage kept between frames.
    std::vector<Entry*> lastOrder;
    bool lastOrderUsable = false;  // false once an entry went during the walk
    std::vector<Entry*> triggers;
    // The colliders under a walking body, looked through for its shape; storage kept.
    std::vector<Collider*> shapeSearch;
    uint64_t syncCount = 0;
    uint64_t nextId = 1;

    static Entry* EntryOf(const btCollisionObject* o) { return static_cast<Entry*>(o->getUserPointer()); }

    btBvhTriangleMeshShape* MeshShape(const std::shared_ptr<const Mesh>& mesh) {
        auto it = meshShapes.find(mesh.get());
        if (it != meshShapes.end()) return it->second.bvh.get();
        MeshShapeCache cache;
        cache.mesh = mesh;
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = static_cast<int>(mesh->positions.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->positions.data());
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        cache.triangles = std::make_unique<btTriangleIndexVertexArray>();
        cache.triangles->addIndexedMesh(part, PHY_INTEGER);
        cache.bvh = std::make_unique<btBvhTriangleMeshShape>(cache.triangles.get(), true);
        btBvhTriangleMeshShape* shape = cache.bvh.get();
        meshShapes.emplace(mesh.get(), std::move(cache));
        return shape;
    }

    static bool MeshUsable(const Mesh* mesh) {
        if (!mesh || mesh->indices.size() < 3 || mesh->positions.empty()) return false;
        for (uint32_t i : mesh->indices)
            if (i >= mesh->positions.size()) return false;
        return true;
    }

    // Builds the collision shape for the collider's current settings and scale, or null when the
    // collider has nothing to collide with (a mesh collider without usable geometry).
    std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, const Vec3& scale, bool convex) {
        const Vec3 s = AbsVec(scale);
        switch (c.shape) {
            case ColliderShape::Box: {
                const Vec3 half = glm::max(AbsVec(c.size) * s * 0.5f, Vec3(1e-4f));
                auto box = std::make_unique<btBoxShape>(ToBt(half));
                box->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
                return box;
            }
            case ColliderShape::Sphere: {
                const float r = std::max(std::abs(c.radius) * std::max(s.x, std::max(s.y, s.z)), 1e-4f);
                return std::make_unique<btSphereShape>(r);
            }
            case ColliderShape::Mesh: {
                if (!MeshUsable(c.mesh.get())) return nullptr;
                if (convex) {
                    auto hull = std::make_unique<btConvexHullShape>(reinterpret_cast<const btScalar*>(c.mesh->positions.data()),
                                                                    static_cast<int>(c.mesh->positions.size()), sizeof(Vec3));
                    hull->setLocalScaling(ToBt(glm::max(s, Vec3(1e-4f))));
                    return hull;
                }
                return std::make_unique<btScaledBvhTriangleMeshShape>(MeshShape(c.mesh), ToBt(glm::max(s, Vec3(1e-4f))));
            }
        }
        return nullptr;
    }

    void RemoveEntry(std::unordered_map<const Collider*, std::unique_ptr<Entry>>::iterator it) {
        world.removeCollisionObject(it->second->object.get());
        entries.erase(it);
        lastOrderUsable = false;  // it may be named further on in the last walk's order
    }

    void Sync() {
        // Most colliders stand still from frame to frame: one whose object has not moved and whose
        // settings are as they were keeps its collision object untouched, and only the moved ones
        // have their bounds brought up to date in the broadphase.
        ++syncCount;
        size_t seen = 0;
        bool meshesInUseChanged = false;
        triggers.clear();
        // Without any body in the scene no collider belongs to one, and the walk up each
        // collider's parents can be left out.
        const bool anyBody = engine.FindObjectOfType<Rigidbody>(true) != nullptr;

        engine.CollectObjectsOfType(colliders);
        lastOrderUsable = true;
        lastOrder.resize(colliders.size(), nullptr);
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider* c = colliders[i];
            Entry* entry = lastOrderUsable ? lastOrder[i] : nullptr;
            lastOrder[i] = nullptr;
            // Collected colliders are on shown objects and not being destroyed, and nothing in
            // this walk changes that: whether each is enabled is all there is left to ask.
            if (!c->IsEnabled()) continue;
            const Object& o = c->Owner();
            const Rigidbody* body = anyBody ? c->AttachedRigidbody() : nullptr;
            // A moving body's mesh and a trigger mesh act as convex hulls (concave shapes only rest).
            const bool convex = c->shape == ColliderShape::Mesh && (c->isTrigger || body != nullptr);

            // The entry of a collider is found where it was in the last walk, else by address; the
            // id it carries tells a new collider apart from a destroyed one at the same address.
            if (!entry || entry->raw != c || entry->id != c->physicsId) {
                auto it = entries.find(c);
                entry = it != entries.end() ? it->second.get() : nullptr;
                if (entry && entry->id != c->physicsId) {
                    RemoveEntry(it);  // the old collider is gone and a new one took its address
                    meshesInUseChanged = true;
                    entry = nullptr;
                }
            }
            const bool kindChanged = entry && (entry->isTrigger != c->isTrigger || (entry->body != nullptr) != (body != nullptr));
            if (kindChanged) {
                RemoveEntry(entries.find(c));
                meshesInUseChanged = true;
                entry = nullptr;
            }
            const bool poseChanged = !entry || entry->poseVersion != o.PoseVersion() || entry->center != c->center;
            const Vec3 scale = poseChanged ? o.LossyScale() : entry->scale;
            const bool shapeChanged = entry && (entry->kind != c->shape || entry->size != c->size || entry->radius != c->radius ||
                                                entry->scale != scale || entry->mesh != c->mesh.get() || entry->convex != convex);
            bool moved = poseChanged;
            if (!entry || shapeChanged) {
                auto shape = BuildShape(*c, scale, convex);
                if (!shape) {
                    if (entry) RemoveEntry(entries.find(c));
                    meshesInUseChanged = true;
                    continue;
                }
                if (!entry) {
                    auto fresh = std::make_unique<Entry>();
                    fresh->id = nextId++;
                    c->physicsId = fresh->id;
                    fresh->collider = c->HandleAs<Collider>();
                    fresh->raw = c;
                    fresh->isTrigger = c->isTrigger;
                    fresh->body = body;
                    if (c->isTrigger) {
                        fresh->object = std::make_unique<btPairCachingGhostObject>();
                        fresh->object->setCollisionFlags(
                            btCollisionObject::CF_NO_CONTACT_RESPONSE |
                            (body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
                    } else {
                        fresh->object = std::make_unique<btCollisionObject>();
                        fresh->object->setCollisionFlags(body ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                              : btCollisionObject::CF_STATIC_OBJECT);
                    }
                    fresh->object->setUserPointer(fresh.get());
                    fresh->object->setCollisionShape(shape.get());
                    fresh->shape = std::move(shape);
                    entry = fresh.get();
                    entries[c] = std::move(fresh);
                    SetTransform(*entry, *c);
                    const int group = body ? GROUP_BODY : (c->isTrigger ? GROUP_STATIC_TRIGGER : GROUP_STATIC);
                    const int mask = body ? MASK_ALL : (GROUP_BODY | GROUP_QUERY);
                    world.addCollisionObject(entry->object.get(), group, mask);
                } else {
                    // Swap the shape in place: the broadphase proxy keeps its pairs.
                    entry->object->setCollisionShape(shape.get());
                    entry->shape = std::move(shape);
                }
                if (c->shape == ColliderShape::Mesh || entry->kind == ColliderShape::Mesh) meshesInUseChanged = true;
                entry->kind = c->shape;
                entry->size = c->size;
                entry->radius = c->radius;
                entry->scale = scale;
                entry->mesh = c->mesh.get();
                entry->convex = convex;
                moved = true;
            }
            entry->body = body;
            entry->layer = o.layer;
            if (entry->seenIn != syncCount) {
                entry->seenIn = syncCount;
                ++seen;
            }
            lastOrder[i] = entry;
            if (entry->isTrigger) triggers.push_back(entry);
            if (moved) {
                SetTransform(*entry, *c);
                entry->poseVersion = o.PoseVersion();
                entry->center = c->center;
                UpdateBounds(*entry);
            }
        }

        if (seen != entries.size()) {
            for (auto it = entries.begin(); it != entries.end();) {
                if (it->second->seenIn == syncCount) {
                    ++it;
                    continue;
                }
                world.removeCollisionObject(it->second->object.get());
                it = entries.erase(it);
                meshesInUseChanged = true;
            }
        }
        // Triangle data no collider uses any more.
        if (meshesInUseChanged && !meshShapes.empty()) {
            usedMeshes.clear();
            for (auto& [raw, entry] : entries)
                if (entry->kind == ColliderShape::Mesh && !entry->convex) usedMeshes.push_back(entry->mesh);
            std::sort(usedMeshes.begin(), usedMeshes.end());
            for (auto it = meshShapes.begin(); it != meshShapes.end();)
                it = std::binary_search(usedMeshes.begin(), usedMeshes.end(), it->first) ? std::next(it) : meshShapes.erase(it);
        }
    }

    // Tells the broadphase the collision object's bounds, unless they are the ones it has: a
    // sphere that only turns, or a box turned by a whole quarter, keeps its bounds, and leaving
    // the broadphase alone then spares it the bookkeeping of a moved proxy.
    void UpdateBounds(Entry& entry) {
        btCollisionObject* object = entry.object.get();
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        btVector3 lo, hi;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
        // As the collision world widens them, by the distance at which contacts are kept.
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        lo -= threshold;
        hi += threshold;
        if (proxy && proxy->m_aabbMin == lo && proxy->m_aabbMax == hi) return;
        world.updateSingleAabb(object);
    }

    static void SetTransform(Entry& entry, const Collider& c) {
        const Object& o = c.Owner();
        btTransform t;
        t.setOrigin(ToBt(o.TransformPoint(c.center)));
        t.setRotation(ToBt(o.Rotation()));
        entry.object->setWorldTransform(t);
    }

    bool Passes(const Entry& entry, int layerMask, QueryTriggers triggers) const {
        if (entry.isTrigger && triggers == QueryTriggers::Ignore) return false;
        const int bit = (entry.layer >= 0 && entry.layer < 32) ? (1 << entry.layer) : 0;
        return (layerMask & bit) != 0;
    }

    RaycastHit MakeHit(const Entry& entry, const btVector3& point, const btVector3& normal, float distance) {
        RaycastHit hit;
        Collider* c = entry.collider.Get();
        hit.collider = c;
        hit.object = c ? c->Owner().GetHandle() : Handle<Object>();
        hit.point = FromBt(point);
        hit.normal = FromBt(normal);
        hit.distance = distance;
        return hit;
    }

    // ---- bodies ----

    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        const Rigidbody* self;
        SweepCallback(const btVector3& from, const btVector3& to, const Rigidbody* body)
            : ClosestConvexResultCallback(from, to), self(body) {
            m_collisionFilterGroup = GROUP_QUERY;
            m_collisionFilterMask = MASK_ALL;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
            const Entry* e = EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return e && !e->isTrigger && e->body != self;
        }
        // A surface the shape moves along or away from does not stop it: a body standing against
        // a wall still falls and lands, and one lying on the ground still walks off it.
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
            const btVector3 normal = normalInWorldSpace
                                         ? result.m_hitNormalLocal
                                         : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            const btVector3 direction = m_convexToWorld - m_convexFromWorld;
            if (normal.dot(direction) > -1e-4 * direction.length()) return 1;
            return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
        }
    };

    struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
        const Rigidbody* self;
        RayFilter(const btVector3& from, const btVector3& to, const Rigidbody* body) : ClosestRayResultCallback(from, to), self(body) {
            m_collisionFilterGroup = GROUP_QUERY;
            m_collisionFilterMask = MASK_ALL;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            const Entry* e = EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return e && !e->isTrigger && e->body != self;
        }
    };

    // Where the body's shape stops when moved from `from` by `move`: the fraction of the move and
    // the surface normal, or nothing when the way is free.
    struct Stop {
        float fraction;
        Vec3 normal;
    };
    std::optional<Stop> Sweep(const Entry* shapeEntry, const Rigidbody* body, const Vec3& from, const Vec3& to) {
        if (glm::length(to - from) < 1e-7f) return std::nullopt;
        if (shapeEntry && shapeEntry->shape->isConvex()) {
            btTransform a, b;
            a = shapeEntry->object->getWorldTransform();
            b = a;
            a.setOrigin(ToBt(from));
            b.setOrigin(ToBt(to));
            SweepCallback cb(a.getOrigin(), b.getOrigin(), body);
            world.convexSweepTest(static_cast<const btConvexShape*>(shapeEntry->shape.get()), a, b, cb);
            if (!cb.hasHit()) return std::nullopt;
            return Stop{static_cast<float>(cb.m_closestHitFraction), glm::normalize(FromBt(cb.m_hitNormalWorld))};
        }
        RayFilter cb(ToBt(from), ToBt(to), body);
        world.rayTest(ToBt(from), ToBt(to), cb);
        if (!cb.hasHit()) return std::nullopt;
        return Stop{static_cast<float>(cb.m_closestHitFraction), glm::normalize(FromBt(cb.m_hitNormalWorld))};
    }

    // The body's shape: its first solid collider (its own object first).
    const Entry* ShapeOf(Rigidbody& body) {
        shapeSearch.clear();
        body.Owner().GetComponentsInChildren(shapeSearch);
        for (Collider* c : shapeSearch) {
            if (c->isTrigger || c->AttachedRigidbody() != &body) continue;
            auto it = entries.find(c);
            if (it != entries.end()) return it->second.get();
        }
        return nullptr;
    }

    Vec3 ShapePosition(const Entry* shapeEntry, const Rigidbody& body) const {
        return shapeEntry ? FromBt(shapeEntry->object->getWorldTransform().getOrigin()) : body.Owner().Position();
    }

    // Moves the shape's position `at` along `move` until it meets a solid collider, then slides
    // the rest of the way along that surface once. Returns where it ends.
    Vec3 SweepAndSlide(const Entry* shapeEntry, const Rigidbody* body, Vec3 at, Vec3 move) {
        for (int pass = 0; pass < 2 && glm::length(move) > 1e-7f; ++pass) {
            auto stop = Sweep(shapeEntry, body, at, at + move);
            if (!stop) return at + move;
            at += move * stop->fraction + stop->normal * 0.001f;
            const Vec3 rest = move * (1.0f - stop->fraction);
            move = rest - stop->normal * glm::dot(rest, stop->normal);
        }
        return at;
    }

    // A walk asked for with Rigidbody::Walk: lifted by the step height (as far as there is room
    // above), swept across, then put down again onto whatever lies within the step below.
    void WalkBody(Rigidbody& body, const Vec3& up) {
        const Vec3 walk = body.pendingWalk;
        body.pendingWalk = Vec3(0.0f);
        if (glm::length(walk) < 1e-9f) return;
        Object& o = body.Owner();
        if (body.isKinematic) {
            o.SetPosition(o.Position() + walk);
            return;
        }
        const Entry* shapeEntry = ShapeOf(body);
        const Vec3 start = ShapePosition(shapeEntry, body);
        const bool onGround = body.grounded && body.useGravity;
        const Vec3 across = onGround ? walk - up * glm::dot(walk, up) : walk;
        const float step = onGround ? std::max(body.stepOffset, 0.0f) : 0.0f;
        Vec3 lifted = start;
        if (step > 0.0f) {
            auto roof = Sweep(shapeEntry, &body, start, start + up * step);
            lifted = start + up * step * (roof ? roof->fraction : 1.0f);
        }
        const Vec3 moved = SweepAndSlide(shapeEntry, &body, lifted, across);
        Vec3 end = moved;
        const float lift = glm::dot(lifted - start, up);
        if (lift > 0.0f) {
            auto ground = Sweep(shapeEntry, &body, moved, moved - up * (lift * 2.0f));
            end = ground ? moved - up * (lift * 2.0f) * ground->fraction + ground->normal * 0.001f : moved - up * lift;
        }
        o.SetPosition(o.Position() + (end - start));
        if (shapeEntry) {
            // Later sweeps of this step start from where the walk ended.
            btTransform t = shapeEntry->object->getWorldTransform();
            t.setOrigin(ToBt(end));
            shapeEntry->object->setWorldTransform(t);
        }
    }

    void StepBody(Rigidbody& body, float dt, const Vec3& gravity) {
        const Vec3 up = -glm::normalize(gravity);
        WalkBody(body, up);
        if (body.isKinematic) return;
        if (body.useGravity) body.velocity += gravity * dt;
        const Vec3 move = body.velocity * dt;
        if (glm::length(move) < 1e-9f && !body.grounded) return;

        const Entry* shapeEntry = ShapeOf(body);
        const Vec3 start = ShapePosition(shapeEntry, body);
        const float step = (body.grounded && body.useGravity) ? std::max(body.stepOffset, 0.0f) : 0.0f;

        // A grounded body is lifted by its step height and swept down past its target by the same,
        // so that it climbs small ledges and follows the ground down gentle slopes.
        const Vec3 from = start + up * step;
        const Vec3 to = start + move - up * step;
        Vec3 end = start + move;
        bool grounded = false;
        if (auto stop = Sweep(shapeEntry, &body, from, to)) {
            end = from + (to - from) * stop->fraction + stop->normal * 0.001f;
            const float into = glm::dot(body.velocity, stop->normal);
            if (into < 0) body.velocity -= stop->normal * into;
            grounded = glm::dot(stop->normal, up) > 0.7f;
        } else if (step > 0.0f) {
            // Walked off a ledge higher than a step: fall from where it stands.
            if (auto fall = Sweep(shapeEntry, &body, start, start + move)) {
                end = start + move * fall->fraction + fall->normal * 0.001f;
                grounded = glm::dot(fall->normal, up) > 0.7f;
            }
        }
        body.grounded = grounded;
        // Resting on the ground, a body keeps no speed: landing on an edge, whose surface leans,
        // would otherwise leave it drifting sideways for good.
        if (grounded) body.velocity = Vec3(0.0f);
        Object& o = body.Owner();
        o.SetPosition(o.Position() + (end - start));
    }

    // ---- triggers ----

    struct TouchCallback : btCollisionWorld::ContactResultCallback {
        bool touching = false;
        TouchCallback() {
            m_collisionFilterGroup = GROUP_QUERY;
            m_collisionFilterMask = MASK_ALL;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                                 int) override {
            if (cp.getDistance() <= 0.0f) touching = true;
            return 0;
        }
    };

    static bool Reportable(const Entry& a, const Entry& b) {
        if (!a.isTrigger && !b.isTrigger) return false;
        if (!a.body && !b.body) return false;
        if (a.body && a.body == b.body) return false;
        const Collider* ca = a.collider.Get();
        const Collider* cb = b.collider.Get();
        return ca && cb && &ca->Owner() != &cb->Owner();
    }

    // Where the pair of these ids stands or would stand in a list sorted by ids.
    static std::vector<Pair>::iterator PlaceOf(std::vector<Pair>& sorted, std::pair<uint64_t, uint64_t> key) {
        return std::lower_bound(sorted.begin(), sorted.end(), key,
                                [](const Pair& p, const std::pair<uint64_t, uint64_t>& k) { return std::make_pair(p.idA, p.idB) < k; });
    }
    static bool Holds(std::vector<Pair>& sorted, const Pair& pair) {
        auto it = PlaceOf(sorted, {pair.idA, pair.idB});
        return it != sorted.end() && it->idA == pair.idA && it->idB == pair.idB;
    }

    // This frame's touching pairs into `touchingNow`, sorted by ids.
    void FindTouching() {
        world.computeOverlappingPairs();
        touchingNow.clear();
        for (Entry* entry : triggers) {
            auto* ghost = static_cast<btPairCachingGhostObject*>(entry->object.get());
            for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
                btCollisionObject* other = ghost->getOverlappingObject(i);
                Entry* o = EntryOf(other);
                if (!o || !Reportable(*entry, *o)) continue;
                const auto key = std::minmax(entry->id, o->id);
                auto at = PlaceOf(touchingNow, key);
                if (at != touchingNow.end() && at->idA == key.first && at->idB == key.second) continue;
                TouchCallback cb;
                world.contactPairTest(ghost, other, cb);
                if (!cb.touching) continue;
                Entry* first = entry->id < o->id ? entry : o;
                Entry* second = entry->id < o->id ? o : entry;
                touchingNow.insert(at, Pair{first->id, second->id, first->collider, second->collider});
            }
        }
    }

    enum class Event { Enter, Exit };

    void Deliver(Event event, Collider& to, Collider& other) {
        // Listeners: the collider's object, and its body's object when that is another one.
        Object* listeners[2] = {&to.Owner(), nullptr};
        if (Rigidbody* body = to.AttachedRigidbody(); body && &body->Owner() != &to.Owner()) listeners[1] = &body->Owner();
        receivers.clear();
        for (Object* o : listeners)
            if (o)
                for (const auto& c : o->Components())
                    if (!c->IsPendingDestroy()) receivers.push_back(c->GetHandle());
        Handle<Collider> otherHandle = other.HandleAs<Collider>();
        for (auto& h : receivers) {
            Component* c = h.Get();
            Collider* o = otherHandle.Get();
            if (!c || !o) continue;
            try {
                if (event == Event::Enter)
                    c->OnTriggerEnter(*o);
                else
                    c->OnTriggerExit(*o);
            } catch (const std::exception& e) {
                engine.GetLog().Error(c->TypeName() + (event == Event::Enter ? ".OnTriggerEnter: " : ".OnTriggerExit: ") + e.what());
            } catch (...) {
                engine.GetLog().Error(c->TypeName() + ": unknown exception in a trigger callback");
            }
        }
    }

    // Whether the collider still has its entry (the one with this id) in the world.
    bool InWorld(const Handle<Collider>& collider, uint64_t id) const {
        const Collider* c = collider.Get();
        if (!c) return false;
        auto it = entries.find(c);
        return it != entries.end() && it->second->id == id;
    }

    void UpdateTriggers() {
        FindTouching();
        entered.clear();
        exited.clear();
        for (const Pair& pair : touchingNow)
            if (!Holds(touching, pair)) entered.push_back(pair);
        // A pair ends with an exit event only while both colliders are still in the world: one that
        // was destroyed, hidden or disabled leaves without a word.
        for (const Pair& pair : touching)
            if (!Holds(touchingNow, pair) && InWorld(pair.a, pair.idA) && InWorld(pair.b, pair.idB)) exited.push_back(pair);
        touching.swap(touchingNow);

        // Events run after the bookkeeping: a handler may move, hide or destroy anything.
        for (Pair& p : exited) {
            if (!p.a || !p.b) continue;
            Deliver(Event::Exit, *p.a, *p.b);
            if (p.a && p.b) Deliver(Event::Exit, *p.b, *p.a);
        }
        for (Pair& p : entered) {
            if (!p.a || !p.b) continue;
            Deliver(Event::Enter, *p.a, *p.b);
            if (p.a && p.b) Deliver(Event::Enter, *p.b, *p.a);
        }
    }
};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Sync() { impl->Sync(); }

size_t PhysicsWorld::ColliderCount() const { return impl->entries.size(); }

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggers triggers) {
    auto all = RaycastAll(ray, maxDistance, layerMask, triggers);
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggers triggers) {
    impl->Sync();
    const float length = std::isfinite(maxDistance) ? std::max(maxDistance, 0.0f) : 1e6f;
    const Vec3 dir = glm::length(ray.direction) > 0 ? glm::normalize(ray.direction) : VEC_FORWARD;
    const btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);

    struct AllHits : btCollisionWorld::AllHitsRayResultCallback {
        Impl* impl;
        int layerMask;
        QueryTriggers triggers;
        AllHits(const btVector3& f, const btVector3& t, Impl* i, int mask, QueryTriggers q)
            : AllHitsRayResultCallback(f, t), impl(i), layerMask(mask), triggers(q) {
            m_collisionFilterGroup = GROUP_QUERY;
            m_collisionFilterMask = MASK_ALL;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!AllHitsRayResultCallback::needsCollision(proxy)) return false;
            const Impl::Entry* e = Impl::EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return e && impl->Passes(*e, layerMask, triggers);
        }
    } cb(from, to, impl.get(), layerMask, triggers);
    impl->world.rayTest(from, to, cb);

    // One hit per collider (a mesh may report several triangles), nearest first.
    std::map<const Impl::Entry*, RaycastHit> nearest;
    for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
        const Impl::Entry* e = Impl::EntryOf(cb.m_collisionObjects[i]);
        const float d = static_cast<float>(cb.m_hitFractions[i]) * length;
        auto it = nearest.find(e);
        if (it != nearest.end() && it->second.distance <= d) continue;
        nearest[e] = impl->MakeHit(*e, cb.m_hitPointWorld[i], cb.m_hitNormalWorld[i].normalized(), d);
    }
    std::vector<RaycastHit> hits;
    for (auto& [e, hit] : nearest)
        if (hit.collider) hits.push_back(hit);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

void PhysicsWorld::OnFrame(FramePhase phase) {
    if (phase != FramePhase::AfterUpdate) return;
    impl->Sync();
    // Long frames (a hitch, a breakpoint) are taken as 0.1 s so a body does not jump far.
    const float dt = std::min(impl->engine.DeltaTime(), 0.1f);
    bool moved = false;
    if (dt > 0) {
        impl->engine.CollectObjectsOfType(impl->bodies);
        for (Rigidbody* body : impl->bodies) {
            if (!body->IsActiveAndEnabled()) continue;
            if (body->isKinematic && glm::length(body->pendingWalk) < 1e-9f) continue;
            impl->StepBody(*body, dt, gravity);
            moved = true;
        }
    }
    if (moved) impl->Sync();
    impl->UpdateTriggers();
}

void PhysicsWorld::OnSceneUnload() { impl->touching.clear(); }

// ---- components ----

Rigidbody* Collider::AttachedRigidbody() const {
    for (const Object* o = &Owner(); o; o = o->Parent())
        if (Rigidbody* body = o->GetComponent<Rigidbody>()) return body;
    return nullptr;
}

void Collider::Awake() { GetEngine().System<PhysicsWorld>(); }

void Rigidbody::Awake() { GetEngine().System<PhysicsWorld>(); }

}  // namespace engine
