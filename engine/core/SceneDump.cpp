#include "engine/core/SceneDump.h"

#include <cmath>

#include "engine/Engine.h"

namespace engine {

double DumpNumber(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double r = std::round(value * scale) / scale;
    if (r == 0.0 || !std::isfinite(r)) r = 0.0;
    return r;
}

namespace {

nlohmann::ordered_json Vec(const Vec3& v) {
    return nlohmann::ordered_json::array({DumpNumber(v.x), DumpNumber(v.y), DumpNumber(v.z)});
}

void DumpTree(const Object& object, bool persistent, nlohmann::ordered_json& out) {
    nlohmann::ordered_json o;
    o["path"] = object.Path();
    o["name"] = object.Name();
    o["activeSelf"] = object.ActiveSelf();
    o["activeInHierarchy"] = object.ActiveInHierarchy();
    o["persistent"] = persistent;
    o["layer"] = object.layer;
    o["tag"] = object.tag;
    o["position"] = Vec(object.Position());
    o["rotation"] = Vec(object.EulerAngles());
    o["localPosition"] = Vec(object.LocalPosition());
    o["localRotation"] = Vec(object.LocalEulerAngles());
    o["localScale"] = Vec(object.LocalScale());
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    nlohmann::ordered_json state = nlohmann::ordered_json::object();
    for (const auto& c : object.Components()) {
        const std::string type = c->TypeName();
        components.push_back(type);
        // The first component of a kind speaks for the object, as look-ups by type find it.
        if (state.contains(type)) continue;
        nlohmann::ordered_json one = nlohmann::ordered_json::object();
        c->DumpState(one);
        if (!one.empty()) state[type] = std::move(one);
    }
    o["components"] = std::move(components);
    if (!state.empty()) o["state"] = std::move(state);
    out.push_back(std::move(o));
    for (const auto& child : object.Children()) DumpTree(*child, persistent, out);
}

}  // namespace

nlohmann::ordered_json DumpScene(const Engine& engine) {
    nlohmann::ordered_json doc;
    doc["scene"] = engine.CurrentSceneName();
    doc["frame"] = engine.FrameCount();
    doc["time"] = DumpNumber(engine.Time());
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const Object* root : engine.SceneRoots()) DumpTree(*root, false, objects);
    for (const Object* root : engine.PersistentRoots()) DumpTree(*root, true, objects);
    doc["objects"] = std::move(objects);
    return doc;
}

}  // namespace engine
