#pragma once
// Physics and cameras: colliders, ray casts, trigger events, a body that falls under gravity, and
// the camera that turns screen points into rays.
//
// Colliders are components; the physics world (an engine system) mirrors every active collider of
// the scene in its own collision world each frame, so code may move, resize, hide and destroy
// collider objects freely. Ray casts see the scene as it is at the moment of the call.
//
// Trigger rules: a pair of colliders on different objects produces OnTriggerEnter / OnTriggerExit
// when at least one of the two is a trigger, at least one of the two belongs to a Rigidbody (on its
// object or an ancestor) and their shapes really touch (not merely their bounding boxes). Both
// objects hear about it: every component of each collider's object, and of its body's object when
// that is another one, receives the call with the other collider. A pair whose collider is
// destroyed or hidden ends silently, without an exit event.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {

struct Mesh;  // engine/render/Mesh.h: the geometry of a mesh collider

// ---- Rays and cameras ------------------------------------------------------------------------

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// What a camera puts behind the scene before it draws.
enum class CameraClearFlags {
    // A sky: a vertical gradient from the ground colour below the horizon through the horizon
    // colour to the zenith colour, following the camera's pitch.
    Skybox,
    // The background colour over the whole view.
    SolidColor,
    // Nothing: the scene is drawn over what lies behind it (the camera image of an AR scene, or
    // the cameras drawn before this one). Only depth is cleared.
    Depth,
};

// The sky of a camera that clears with CameraClearFlags::Skybox. Colours as shown on the screen.
struct CameraSky {
    Vec4 zenithColor{0.29f, 0.51f, 0.82f, 1.0f};
    Vec4 horizonColor{0.75f, 0.86f, 0.96f, 1.0f};
    Vec4 groundColor{0.42f, 0.45f, 0.40f, 1.0f};
};

struct CameraDef {
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    int depth = 0;                  // drawing order: lower first
    // Depth keeps AR scenes on the camera image; scenes of their own set a colour or a sky.
    CameraClearFlags clearFlags = CameraClearFlags::Depth;
    Vec4 backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};  // as shown on the screen
    CameraSky sky;
    // Set: the camera draws into this texture instead of the screen (a map shown by a raw image),
    // before the screen's cameras. Its pixel size replaces the screen's in every screen-point
    // conversion of the camera.
    render::RenderTexturePtr targetTexture;
};

// A view into the scene from its object's pose, looking along the object's forward axis (+z),
// over the whole screen of the engine's platform (or over its target texture).
class Camera : public Component, public CameraDef {
public:
    explicit Camera(CameraDef def = {}) : CameraDef(std::move(def)) {}

    void Describe(nlohmann::ordered_json& out) const override;

    // Width over height of the screen, or of the target texture (1 when the size is unknown).
    float Aspect() const;
    // The ray from the camera's position through a screen point (pixels, origin bottom-left, y up).
    // Distances along it are distances from the camera. An orthographic camera casts parallel rays
    // from its view plane.
    Ray ScreenPointToRay(Vec2 pixel) const;
    // x, y: the screen point in pixels; z: the depth in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The inverse: a screen point (pixels) at depth z in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

    // For the renderer: world → view (left-handed, +z forward) and view → clip (OpenGL depth).
    Mat4 ViewMatrix() const;
    // The projection of an AR runtime's camera (set by the AR session); it replaces the field of
    // view in the projection and in every screen-point conversion.
    std::optional<Mat4> fedProjection;
    Mat4 ProjectionMatrix() const;

    // The active enabled camera on an object tagged "MainCamera", else the first active enabled
    // camera in the scene that draws to the screen, else null.
    static Camera* Main(const Engine& engine);
};

// ---- Colliders and bodies ----------------------------------------------------------------------

enum class ColliderShape { Box, Sphere, Mesh };

struct ColliderDef {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0.0f};    // in the object's local space
    Vec3 size{1.0f};      // box: full extents in local units
    float radius = 0.5f;  // sphere, in local units (scaled by the largest axis scale)
    // Mesh collider geometry in local units. A trigger mesh collider, or one that belongs to a
    // moving body, acts as the convex hull of its vertices.
    std::shared_ptr<const Mesh> mesh;
    bool isTrigger = false;
};

class Rigidbody;

class Collider : public Component, public ColliderDef {
public:
    explicit Collider(ColliderDef def = {}) : ColliderDef(std::move(def)) {}

    // The object the collider belongs to, and its name and tag (what trigger handlers look at).
    Object& GetObject() const { return Owner(); }
    const std::string& Name() const { return Owner().Name(); }
    const std::string& Tag() const { return Owner().tag; }
    // The body on this object or the nearest ancestor, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;

protected:
    void Awake() override;

private:
    friend class PhysicsWorld;
    uint64_t physicsId = 0;  // the physics world's entry for this collider
};

struct RigidbodyDef {
    bool useGravity = true;
    // A kinematic body is moved only by code: gravity does not act on it.
    bool isKinematic = false;
    float mass = 1.0f;
    // A grounded body climbs onto ledges up to this height when code walks it into them, and stays
    // on the ground when walking down slopes of the same height per step.
    float stepOffset = 0.3f;
};

// A body that falls under gravity and comes to rest on non-trigger colliders. Code places it by
// setting its object's position (a start point, getting unstuck) and walks it with Walk; the
// physics step then lets it fall or keeps it on the ground. Its own colliders (on its object and
// below it) are its shape.
class Rigidbody : public Component, public RigidbodyDef {
public:
    explicit Rigidbody(RigidbodyDef def = {}) : RigidbodyDef(def) {}

    Vec3 velocity{0.0f};
    // Resting on a collider after the last physics step.
    bool IsGrounded() const { return grounded; }

    // Walks the body by `displacement` (world units) in this frame's physics step, as a figure
    // walks: the horizontal part is swept through the world, so walls and buildings stop it (it
    // slides along them), a grounded body climbs ledges up to stepOffset and follows the ground
    // down, and walking off a higher ledge lets it fall. Walks asked for in one frame add up. A
    // kinematic body is moved by the whole displacement without sweeping; a hidden or disabled
    // body does not walk.
    void Walk(const Vec3& displacement) {
        if (IsActiveAndEnabled()) pendingWalk += displacement;
    }

protected:
    void Awake() override;

private:
    friend class PhysicsWorld;
    bool grounded = false;
    Vec3 pendingWalk{0.0f};
};

// ---- Queries -----------------------------------------------------------------------------------

enum class QueryTriggers { Collide, Ignore };

// What a ray hit. The collider pointer is valid during the current call only; keep the handle.
struct RaycastHit {
    Handle<Object> object;
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;  // from the ray's origin
};

inline constexpr int ALL_LAYERS = ~0;
inline constexpr float RAY_INFINITY = std::numeric_limits<float>::infinity();

// The collision world of an engine. Created on first use (engine.System<PhysicsWorld>()); the first
// collider or body does that.
class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The nearest collider along the ray within maxDistance whose object's layer is in layerMask
    // (bit 1 << layer). Triggers are hit unless told otherwise.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = RAY_INFINITY, int layerMask = ALL_LAYERS,
                                      QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = RAY_INFINITY, int layerMask = ALL_LAYERS,
                                       QueryTriggers triggers = QueryTriggers::Collide);

    Vec3 gravity{0.0f, -9.81f, 0.0f};

    // Brings the collision world up to the scene (done before every query and every step).
    void Sync();
    size_t ColliderCount() const;

    void OnFrame(FramePhase phase) override;
    void OnSceneUnload() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
