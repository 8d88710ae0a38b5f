#pragma once
// Private to engine/assets: conversions between the engine's space and glTF's, and from JSON to
// the extras values the package writer stores.
//
// The engine is left-handed (x right, y up, z forward); glTF is right-handed with the same up and
// forward, so a package is the mirror image of the scene along x. Positions and directions negate
// x, rotations keep their angle about the mirrored axis (x, -y, -z, w), and triangles reverse their
// winding so that their front faces stay in front.

#include <tiny_gltf.h>

#include <nlohmann/json.hpp>

#include "engine/math/EngineMath.h"

namespace engine::gltf {

inline Vec3 Mirror(const Vec3& v) { return Vec3(-v.x, v.y, v.z); }
inline Quat Mirror(const Quat& q) { return Quat(q.w, q.x, -q.y, -q.z); }

inline tinygltf::Value FromJson(const nlohmann::json& j) {
    if (j.is_boolean()) return tinygltf::Value(j.get<bool>());
    if (j.is_number_integer()) return tinygltf::Value(j.get<int>());
    if (j.is_number()) return tinygltf::Value(j.get<double>());
    // A char pointer would make a bool value: always pass a std::string.
    if (j.is_string()) return tinygltf::Value(j.get<std::string>());
    if (j.is_array()) {
        tinygltf::Value::Array a;
        for (const auto& e : j) a.push_back(FromJson(e));
        return tinygltf::Value(std::move(a));
    }
    if (j.is_object()) {
        tinygltf::Value::Object o;
        for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = FromJson(it.value());
        return tinygltf::Value(std::move(o));
    }
    return tinygltf::Value();
}

}  // namespace engine::gltf
