/*
 * Turns a line's stored points into world points, a world box and JSON for the scene dump.
 * WorldBounds starts from WorldPositions, so both obey the same flag for local or world space.
 * DrawnBounds then merges such boxes with those of mesh renderers, over one object or its whole
 * tree, passing over renderers that are disabled, invisible or have nothing to draw.
 */
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/SceneDump.h"

namespace engine {

void LineRenderer::SetPosition(int index, const Vec3& position) {
    // A negative index must be caught before the cast to size_t, which would turn -1 into a huge
    // offset.
    if (index < 0 || index >= PositionCount()) {
        GetEngine().GetLog().Warning("LineRenderer.SetPosition: index " + std::to_string(index) + " is outside the line's " +
                                     std::to_string(PositionCount()) + " points");
        return;
    }
    positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    // A bad index is silent here, unlike in SetPosition, and its result can't be told from a point
    // at the origin.
    if (index < 0 || index >= PositionCount()) return Vec3(0.0f);
    return positions[static_cast<size_t>(index)];
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions) out.push_back(Owner().TransformPoint(p));
    return out;
}

Bounds LineRenderer::WorldBounds() const {
    const std::vector<Vec3> points = WorldPositions();
    if (points.empty()) return Bounds{Owner().Position(), Vec3(0.0f)};
    // The box starts inside out, so the first point replaces both corners.
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Half the width is added on all axes, whichever way the line runs: width 0.2 with points
    // (0,0,0) and (4,0,0) gives (-0.1,-0.1,-0.1) to (4.1,0.1,0.1). A negative width counts as
    // zero.
    const Vec3 half(std::max(width, 0.0f) * 0.5f);
    return Bounds::FromMinMax(lo - half, hi + half);
}

void LineRenderer::Describe(nlohmann::ordered_json& out) const {
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (const Vec3& p : positions) points.push_back(DumpVec(p));
    out["positionCount"] = PositionCount();
    out["positions"] = std::move(points);
    out["useWorldSpace"] = useWorldSpace;
    out["width"] = DumpNumber(width);
    out["color"] = DumpColor(color);
    out["visible"] = visible;
    nlohmann::ordered_json mats = nlohmann::ordered_json::array();
    for (const auto& m : materials) {
        if (!m) {
            // A null keeps the later materials at their own slot numbers in the dump.
            mats.push_back(nullptr);
            continue;
        }
        nlohmann::ordered_json floats = nlohmann::ordered_json::object();
        for (const auto& [name, value] : m->floats) floats[name] = DumpNumber(value);
        mats.push_back(
            {{"name", m->name},
             {"baseColor", DumpColor(m->baseColor)},
             {"texture", m->baseColorTexture ? nlohmann::ordered_json(m->baseColorTexture->name) : nlohmann::ordered_json(nullptr)},
             {"floats", std::move(floats)}});
    }
    out["materials"] = std::move(mats);
}

namespace {

void AddDrawn(const Object& object, std::optional<Bounds>& acc) {
    // The first box is taken whole, so no starting value can stretch the result.
    auto add = [&](const Bounds& b) { acc = acc ? Bounds::FromMinMax(glm::min(acc->Min(), b.Min()), glm::max(acc->Max(), b.Max())) : b; };
    for (const MeshRenderer* r : object.GetComponents<MeshRenderer>())
        if (r->IsEnabled() && r->visible && r->mesh) add(r->WorldBounds());
    for (const LineRenderer* l : object.GetComponents<LineRenderer>())
        if (l->IsEnabled() && l->visible && !l->positions.empty()) add(l->WorldBounds());
}

void AddDrawnTree(const Object& object, std::optional<Bounds>& acc) {
    // ActiveSelf is enough, because DrawnBounds has already checked the ancestors of the object it
    // starts from.
    if (object.IsPendingDestroy() || !object.ActiveSelf()) return;
    AddDrawn(object, acc);
    for (const auto& child : object.Children()) AddDrawnTree(*child, acc);
}

}  // namespace

std::optional<Bounds> DrawnBounds(const Object& object, BoundsScope scope) {
    std::optional<Bounds> out;
    if (!object.ActiveInHierarchy()) return out;
    if (scope == BoundsScope::Object)
        AddDrawn(object, out);
    else
        AddDrawnTree(object, out);
    return out;
}

}  // namespace engine
