#pragma once
// Content: meshes and what draws them, asset packages (glTF binary files holding ready-made object
// templates), copies of objects, and the builder that writes packages from code.
//
// The package format, with the node extras that carry colliders, tags, active flags, audio
// sources, animations, animators and bodies, is documented in docs/asset-packages.md.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Result.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"

namespace engine {

// ---- Geometry (the mesh data itself is engine/render/Mesh.h) ---------------------------------

// Simple shapes, centred on the origin, one part with the given material.
Mesh MakeBoxMesh(const Vec3& size, Material material = {});
Mesh MakeSphereMesh(float radius, Material material = {}, int segments = 24, int rings = 16);
// A flat square facing up (+y) in the x-z plane.
Mesh MakePlaneMesh(const Vec2& size, Material material = {});
// A fan over a convex or star-shaped outline in the x-z plane, facing up.
Mesh MakePolygonMesh(const std::vector<Vec2>& outline, Material material = {});
// Fills in bounds, missing normals (per-vertex averages) and a single part if there is none.
void FinishMesh(Mesh& mesh);

struct MeshRendererDef {
    std::shared_ptr<const Mesh> mesh;
    Vec4 color{1.0f};  // tint, multiplied with the materials
    bool visible = true;
};

// Draws a mesh at its object's pose while the object is active and `visible` is set.
class MeshRenderer : public Component, public MeshRendererDef {
public:
    explicit MeshRenderer(MeshRendererDef def = {}) : MeshRendererDef(std::move(def)) {}
    Bounds LocalBounds() const { return mesh ? mesh->bounds : Bounds{}; }
    // The world-space box around what this renderer draws.
    Bounds WorldBounds() const;

    void Describe(nlohmann::ordered_json& out) const override;
};

// Drawing a line: what a route line through the world needs.
struct LineRendererDef {
    // The points of the line, in order: world positions, or the object's local ones when
    // useWorldSpace is false.
    std::vector<Vec3> positions;
    bool useWorldSpace = true;
    float width = 0.1f;  // world units, across the line, facing the camera
    Vec4 color{1.0f};    // tint, multiplied with the material
    // The materials of the line; it is drawn with the first. Materials are shared with whoever
    // took them (GetMaterial), so a property set there changes how this line is drawn.
    std::vector<std::shared_ptr<Material>> materials{std::make_shared<Material>()};
    bool visible = true;
};

// Draws a band of `width` through its points, turned toward each camera, while its object is
// active, `visible` is set and it has at least two points. Along the band the texture coordinate
// u runs from 0 to the material's "_ScrollXMul" (1 when unset), across it v runs from 0 to 1.
class LineRenderer : public Component, public LineRendererDef {
public:
    explicit LineRenderer(LineRendererDef def = {}) : LineRendererDef(std::move(def)) {}

    int PositionCount() const { return static_cast<int>(positions.size()); }
    // Grows (new points at the origin) or cuts the list of points.
    void SetPositionCount(int count) { positions.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
    // Logs and ignores an index outside the points.
    void SetPosition(int index, const Vec3& position);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    // The points in world space, whatever useWorldSpace says.
    std::vector<Vec3> WorldPositions() const;
    // The material at index (null past the end).
    std::shared_ptr<Material> GetMaterial(size_t index = 0) const { return index < materials.size() ? materials[index] : nullptr; }
    // The world-space box around the points (widened by the width); empty at the object's
    // position without points.
    Bounds WorldBounds() const;

    void Describe(nlohmann::ordered_json& out) const override;
};

// Which renderers a drawn-bounds query takes in.
enum class BoundsScope {
    Object,             // the renderers on the object itself
    ObjectAndChildren,  // and on every object below it
};

// The world-space box around what an object draws (its mesh and line renderers that are active,
// enabled and visible), or nothing when it draws nothing.
std::optional<Bounds> DrawnBounds(const Object& object, BoundsScope scope = BoundsScope::ObjectAndChildren);

// ---- Copies ------------------------------------------------------------------------------------

// A copy of an object and everything below it: names, active flags, local poses, layers, tags and
// the engine's content components (MeshRenderer, LineRenderer, Collider, Rigidbody, AudioSource,
// Animation, Animator, Camera) with their settings (a copied line shares its materials); their
// playing state is not copied. Components of other kinds (behaviour added by code) are not copied. The copy goes under `parent` (null: the scene
// root) with the original's local pose; an inactive original gives an inactive copy.
Object* Instantiate(const Object& original, Object* parent = nullptr);
// The same, placed at a world pose.
Object* Instantiate(const Object& original, const Vec3& position, const Quat& rotation, Object* parent = nullptr);

// ---- Asset packages ----------------------------------------------------------------------------

struct InstantiateOptions {
    Object* parent = nullptr;
    // False: the copy is made inactive (a template to copy later); its components wake when shown.
    bool active = true;
    // Finds the clip of an audio source whose clip is not inside the package (for example an app
    // sound by resource name). Without it such sources have no clip.
    std::function<std::shared_ptr<const AudioClip>(const std::string& clipName)> resolveClip;
};

// An opened package: the parsed templates with their meshes, textures, clips and sounds. The file
// is no longer needed once opened. Immutable; copies are made from it with Instantiate.
class AssetPackage {
public:
    ~AssetPackage();

    // Template names (the root objects of the package), in the package's order.
    const std::vector<std::string>& Templates() const;
    size_t TemplateCount() const { return Templates().size(); }
    std::optional<size_t> FindTemplate(const std::string& name) const;

    // A new object tree built from a template. Null (and logged) for an index out of range.
    Object* Instantiate(Engine& engine, size_t templateIndex, const InstantiateOptions& options = {}) const;
    Object* Instantiate(Engine& engine, const std::string& templateName, const InstantiateOptions& options = {}) const;

    // Names of the animations of the package, in order.
    std::vector<std::string> ClipNames() const;
    // Sounds stored inside the package, by name.
    std::shared_ptr<const AudioClip> FindAudioClip(const std::string& name) const;
    // What was skipped while reading (unsupported primitives, unknown extras values...).
    const std::vector<std::string>& Warnings() const;

    struct Data;
    explicit AssetPackage(std::unique_ptr<Data> data);

private:
    std::unique_ptr<Data> data;
};

// Opens a package from its bytes or its file. Bytes that are not a glTF binary, a package without
// any object, or broken contents (a bad texture, a bad embedded sound, data out of bounds) give an
// error.
Result<std::shared_ptr<const AssetPackage>> OpenAssetPackage(std::span<const uint8_t> bytes);
Result<std::shared_ptr<const AssetPackage>> OpenAssetPackage(const std::filesystem::path& path);

// ---- Building packages from code ---------------------------------------------------------------

using NodeIndex = int;
inline constexpr NodeIndex NO_NODE = -1;

struct PackageCollider {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    float radius = 0.5f;
    bool isTrigger = false;  // a mesh collider takes the node's mesh
};

struct PackageAudioSource {
    std::string clip;  // a sound of the package (AddAudioClip) or a name the app resolves
    bool loop = false;
    float volume = 1.0f;
    bool playOnAwake = true;
};

struct PackageAnimation {
    std::vector<std::string> clips;  // package clip names; they animate this node and below
    std::string defaultClip;
    bool playAutomatically = true;
};

struct PackageBody {
    bool useGravity = true;
    bool isKinematic = false;
    float mass = 1.0f;
};

// One node of a package. Poses and vectors are in the engine's space; the writer converts them.
struct PackageNode {
    std::string name;
    NodeIndex parent = NO_NODE;  // an earlier node, or none for a template
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    std::shared_ptr<const Mesh> mesh;
    bool active = true;
    std::string tag;  // empty: untagged
    int layer = 0;
    std::vector<PackageCollider> colliders;
    std::optional<PackageAudioSource> audioSource;
    std::optional<PackageAnimation> animation;
    std::optional<AnimatorDef> animator;
    std::optional<PackageBody> body;
};

// Keyframes of one node in a package clip (engine space).
struct PackageChannel {
    NodeIndex node = NO_NODE;
    std::optional<Vec3Curve> position;
    std::optional<QuatCurve> rotation;
    std::optional<Vec3Curve> scale;
};

struct PackageClip {
    std::string name;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<PackageChannel> channels;
};

// Writes asset packages. Templates are the nodes without a parent, in the order they were added.
class PackageBuilder {
public:
    NodeIndex AddNode(PackageNode node);
    PackageNode& Node(NodeIndex index) { return nodes.at(static_cast<size_t>(index)); }
    size_t NodeCount() const { return nodes.size(); }
    void AddClip(PackageClip clip);
    // Stores an MP3 inside the package under a name audio sources refer to.
    void AddAudioClip(std::string name, std::vector<uint8_t> mp3);

    Result<std::vector<uint8_t>> ToGlb() const;
    Result<void> WriteGlb(const std::filesystem::path& path) const;

private:
    std::vector<PackageNode> nodes;
    std::vector<PackageClip> clips;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> sounds;
};

}  // namespace engine
