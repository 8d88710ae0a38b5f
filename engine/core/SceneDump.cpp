/*
 * Turns the live scene into one ordered JSON document: scene name, frame and time, then a flat
 * array with one entry per object. DumpScene hands the scene's roots and then the persistent roots
 * to DumpTree, which appends an object before it descends into its children. Poses and the time
 * pass through DumpNumber, so tiny floating-point noise does not show up as a difference between
 * two dumps.
 */
#include "engine/core/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"

namespace engine {

double DumpNumber(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double r = std::round(value * scale) / scale;
    // -0.0 compares equal to 0.0, so the assignment drops its sign; NaN and infinity, which JSON
    // cannot express, become 0 too. With 4 decimals, -0.00001 scales to -0.1, rounds to -0.0 and
    // ends as 0.
    if (r == 0.0 || !std::isfinite(r)) r = 0.0;
    return r;
}

nlohmann::ordered_json DumpVec(const Vec3& v) { return nlohmann::ordered_json::array({DumpNumber(v.x), DumpNumber(v.y), DumpNumber(v.z)}); }

std::string DumpColor(const Vec4& color) {
    // 0.5 scales to 127.5, which lround takes to 128, printed as 80.
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    return buffer;
}

namespace {

void DumpTree(const Object& object, bool persistent, nlohmann::ordered_json& out) {
    nlohmann::ordered_json o;
    o["path"] = object.Path();
    o["name"] = object.Name();
    o["activeSelf"] = object.ActiveSelf();
    o["activeInHierarchy"] = object.ActiveInHierarchy();
    o["persistent"] = persistent;
    o["layer"] = object.layer;
    o["tag"] = object.tag;
    o["position"] = DumpVec(object.Position());
    o["rotation"] = DumpVec(object.EulerAngles());
    o["localPosition"] = DumpVec(object.LocalPosition());
    o["localRotation"] = DumpVec(object.LocalEulerAngles());
    o["localScale"] = DumpVec(object.LocalScale());
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    for (const auto& c : object.Components()) components.push_back(c->TypeName());
    o["components"] = std::move(components);
    nlohmann::ordered_json details = nlohmann::ordered_json::object();
    for (const auto& c : object.Components()) {
        nlohmann::ordered_json d = nlohmann::ordered_json::object();
        c->Describe(d);
        // Details are keyed by type name, so among several components of one type the first that
        // describes anything is kept; the components array still lists them all.
        if (!d.empty() && !details.contains(c->TypeName())) details[c->TypeName()] = std::move(d);
    }
    if (!details.empty()) o["details"] = std::move(details);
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
