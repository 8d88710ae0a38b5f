#pragma once
// Reads a generated asset package with tinygltf directly — a reader independent of the engine's
// package loader — and answers what the content rules ask: nodes by name, children, extras
// (tag, active flag, colliders, audio source, animation component) and animations.

#include <tiny_gltf.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace contenttest {

// The sample content folder the build generated (the orvex_sample_content target).
std::string ContentDir();

class GltfPackage {
public:
    // Loads `relativePath` below the content folder; `error` says why it failed (tinygltf's
    // errors and warnings both count).
    static std::optional<GltfPackage> Load(const std::string& relativePath, std::string& error);

    const tinygltf::Model& Model() const { return model; }
    // The root nodes of the default scene: the package's templates.
    std::vector<int> Roots() const;
    const tinygltf::Node& Node(int index) const { return model.nodes.at(static_cast<size_t>(index)); }
    const std::string& Name(int index) const { return Node(index).name; }
    const std::vector<int>& Children(int index) const { return Node(index).children; }
    // The direct child named exactly `name`.
    std::optional<int> Child(int index, const std::string& name) const;
    // Direct children whose names contain `part`, in child order.
    std::vector<int> ChildrenContaining(int index, const std::string& part) const;
    // `index` and every node below it.
    std::set<int> Subtree(int index) const;
    int Parent(int index) const;  // -1 for a root

    nlohmann::json Extras(int index) const;
    std::string Tag(int index) const;
    bool Active(int index) const;               // the initial active flag (true unless the extras say false)
    nlohmann::json Colliders(int index) const;  // a list, maybe empty
    bool HasTriggerCollider(int index) const;
    bool HasSolidCollider(int index) const;
    // The animation component of a node, or null.
    nlohmann::json Animation(int index) const;

    std::optional<int> AnimationIndex(const std::string& name) const;
    // Nodes moved by the animation named `name` (the first of that name).
    std::set<int> AnimatedNodes(const std::string& name) const;
    // Names of the sounds stored in the package.
    std::set<std::string> AudioClipNames() const;

    // The node's local translation, rotation (x, y, z, w) and the yaw of that rotation in
    // degrees about the vertical axis.
    std::vector<double> Translation(int index) const;
    double Yaw(int index) const;

private:
    tinygltf::Model model;
    std::vector<int> parents;
};

}  // namespace contenttest
