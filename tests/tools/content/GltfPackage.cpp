/*
 * Loads a binary glTF package from the sample content folder into a tinygltf model and answers
 * questions about its nodes by index. Load reads the bytes, replaces a package that requires
 * extensions with the plain one its content job makes again, parses the result and then derives
 * the parent table from the child lists. Node and parent lookups are bounds-checked, so a wrong
 * index throws. Tag, active flag, colliders and animation component are all read from a node's
 * extras, converted to nlohmann json on each call, with a default where a key is absent.
 */
#include "GltfPackage.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/io/Io.h"
#include "tools/content/ContentGenerator.h"
#include "support/TestSupport.h"

namespace contenttest {

using nlohmann::json;

namespace {

// Converts recursively; null and binary values have no case of their own and come out as JSON
// null.
json ToJson(const tinygltf::Value& v) {
    switch (v.Type()) {
        case tinygltf::BOOL_TYPE: return v.Get<bool>();
        case tinygltf::INT_TYPE: return v.GetNumberAsInt();
        case tinygltf::REAL_TYPE: return v.GetNumberAsDouble();
        case tinygltf::STRING_TYPE: return v.Get<std::string>();
        case tinygltf::ARRAY_TYPE: {
            // Starting from an explicit array keeps an empty list a list; a default json is null
            // and would fail the is_array checks of the callers.
            json out = json::array();
            for (size_t i = 0; i < v.ArrayLen(); ++i) out.push_back(ToJson(v.Get(static_cast<int>(i))));
            return out;
        }
        case tinygltf::OBJECT_TYPE: {
            json out = json::object();
            for (const std::string& key : v.Keys()) out[key] = ToJson(v.Get(key));
            return out;
        }
        default: return nullptr;
    }
}

// The plain package a compressed sample package was encoded from, made again by its content job;
// the file must be exactly that package encoded as the job says. Nothing when it is not one.
std::optional<std::vector<uint8_t>> PlainOf(const std::string& relativePath, const std::vector<uint8_t>& file, std::string& error) {
    // The first job that has an encoding and lists this path decides: each way through the rest of
    // the body returns.
    for (const contentgen::ContentJob& job : contentgen::ContentJobs({})) {
        if (!job.package || std::find(job.paths.begin(), job.paths.end(), relativePath) == job.paths.end()) continue;
        testsupport::TempDir work;
        auto plain = job.make(work.Path().string(), "plain");
        if (!plain) {
            error = relativePath + ": " + plain.ErrorMessage();
            return std::nullopt;
        }
        auto encoded = contentgen::EncodePackage(plain.Value(), *job.package);
        // The comparison is byte for byte, so what the tests find in the plain package also holds
        // for the encoded file in the content folder.
        if (!encoded || encoded.Value() != file) {
            error = relativePath + ": not the encoding of its plain package";
            return std::nullopt;
        }
        return plain.Value();
    }
    error = relativePath + ": requires extensions, and no content job encodes it";
    return std::nullopt;
}

}  // namespace

std::string ContentDir() { return ORVEX_SAMPLE_CONTENT_DIR; }

std::optional<GltfPackage> GltfPackage::Load(const std::string& relativePath, std::string& error) {
    GltfPackage p;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    auto file = engine::io::ReadAllBytes(ContentDir() + "/" + relativePath);
    if (!file) {
        error = relativePath + ": " + file.ErrorMessage();
        return std::nullopt;
    }
    std::vector<uint8_t> bytes = std::move(file).Value();
    // tinygltf reads no compressed geometry: a compressed package is read as the plain package it
    // was encoded from (the engine reads the compressed file itself in the other tests).
    uint32_t jsonLength = 0;
    // A GLB has a 12-byte header, then the JSON chunk's length at byte 12, its type at 16 and its
    // text from 20. A shorter file leaves the length 0 and is left to tinygltf to judge.
    if (bytes.size() >= 20) std::memcpy(&jsonLength, bytes.data() + 12, 4);
    // The length comes from the file, so it is widened before the addition and checked against the
    // size before the text is viewed.
    if (bytes.size() >= 20 + size_t(jsonLength) &&
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + 20, jsonLength).find("\"extensionsRequired\"") !=
            std::string_view::npos) {
        auto plain = PlainOf(relativePath, bytes, error);
        if (!plain) return std::nullopt;
        bytes = std::move(*plain);
    }
    if (!loader.LoadBinaryFromMemory(&p.model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size())) || !err.empty() ||
        !warn.empty()) {
        error = relativePath + ": " + err + warn;
        return std::nullopt;
    }
    // A node that no child list names keeps -1, which marks it as a root.
    p.parents.assign(p.model.nodes.size(), -1);
    for (size_t i = 0; i < p.model.nodes.size(); ++i)
        for (int c : p.model.nodes[i].children) p.parents.at(static_cast<size_t>(c)) = static_cast<int>(i);
    return p;
}

std::vector<int> GltfPackage::Roots() const {
    // tinygltf gives -1 when the file names no default scene; the first scene is used then.
    const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (model.scenes.empty()) return {};
    return model.scenes.at(static_cast<size_t>(scene)).nodes;
}

std::optional<int> GltfPackage::Child(int index, const std::string& name) const {
    for (int c : Children(index))
        if (Name(c) == name) return c;
    return std::nullopt;
}

std::vector<int> GltfPackage::ChildrenContaining(int index, const std::string& part) const {
    std::vector<int> out;
    for (int c : Children(index))
        if (Name(c).find(part) != std::string::npos) out.push_back(c);
    return out;
}

std::set<int> GltfPackage::Subtree(int index) const {
    // The recursion ends because glTF nodes form trees; a cycle in the child lists would not
    // terminate.
    std::set<int> out{index};
    for (int c : Children(index)) out.merge(Subtree(c));
    return out;
}

int GltfPackage::Parent(int index) const { return parents.at(static_cast<size_t>(index)); }

json GltfPackage::Extras(int index) const {
    const json e = ToJson(Node(index).extras);
    // Callers use value() with a default, which throws on anything but an object, so absent extras
    // become an empty object.
    return e.is_object() ? e : json::object();
}

std::string GltfPackage::Tag(int index) const { return Extras(index).value("tag", std::string()); }

bool GltfPackage::Active(int index) const { return Extras(index).value("active", true); }

json GltfPackage::Colliders(int index) const {
    const json e = Extras(index);
    return e.contains("colliders") && e["colliders"].is_array() ? e["colliders"] : json::array();
}

bool GltfPackage::HasTriggerCollider(int index) const {
    for (const json& c : Colliders(index))
        if (c.value("isTrigger", false)) return true;
    return false;
}

bool GltfPackage::HasSolidCollider(int index) const {
    // A collider without the flag counts as solid, so a node with both kinds answers true here and
    // in HasTriggerCollider.
    for (const json& c : Colliders(index))
        if (!c.value("isTrigger", false)) return true;
    return false;
}

json GltfPackage::Animation(int index) const {
    const json e = Extras(index);
    return e.contains("animation") && e["animation"].is_object() ? e["animation"] : json();
}

std::optional<int> GltfPackage::AnimationIndex(const std::string& name) const {
    for (size_t i = 0; i < model.animations.size(); ++i)
        if (model.animations[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

std::set<int> GltfPackage::AnimatedNodes(const std::string& name) const {
    std::set<int> out;
    // A node with several channels, such as rotation and scale, appears once; an unknown animation
    // name gives an empty set.
    if (auto a = AnimationIndex(name))
        for (const tinygltf::AnimationChannel& ch : model.animations[static_cast<size_t>(*a)].channels) out.insert(ch.target_node);
    return out;
}

std::set<std::string> GltfPackage::AudioClipNames() const {
    std::set<std::string> out;
    const json e = ToJson(model.extras);
    if (e.is_object() && e.contains("audioClips") && e["audioClips"].is_array())
        for (const json& clip : e["audioClips"]) out.insert(clip.value("name", std::string()));
    return out;
}

std::vector<double> GltfPackage::Translation(int index) const {
    const auto& t = Node(index).translation;
    // tinygltf leaves the vector empty when the node stores no translation, and that means the
    // origin.
    return t.size() == 3 ? t : std::vector<double>{0, 0, 0};
}

double GltfPackage::Yaw(int index) const {
    const auto& r = Node(index).rotation;
    if (r.size() != 4) return 0;
    // The heading of the node's forward axis (+z) after its rotation, about +y.
    const double x = r[0], y = r[1], z = r[2], w = r[3];
    // These are the x and z parts of +z turned by a unit quaternion. For a quarter turn about +y,
    // y = w = 0.7071, so fx = 1, fz = 0 and the yaw is 90.
    const double fx = 2 * (x * z + w * y), fz = 1 - 2 * (x * x + y * y);
    return std::atan2(fx, fz) * 180.0 / 3.14159265358979323846;
}

}  // namespace contenttest
