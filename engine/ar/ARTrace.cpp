/*
 * Turns AR session feeds into single-line JSON objects and back into session calls. The writers
 * begin with Start, which puts the time and type first, and convert poses, outlines and
 * projections from the engine's frame to the runtimes'. FeedTraceLine does the reverse: it parses
 * one line, picks a branch by its type, builds the feed with the checked readers and hands it to
 * the session. The readers report a bad value by throwing LineError, which FeedTraceLine turns
 * into an Error.
 */
#include "engine/ar/ARTrace.h"

#include <array>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/ar/ARConventions.h"

namespace engine::artrace {

namespace {

using json = nlohmann::ordered_json;

// These tables serve both directions, so a name changed here also changes which recorded lines can
// be read. The first entry of a table is what NameOf writes for a value the table lacks.
constexpr std::pair<TrackingState, const char*> TRACKING_NAMES[] = {
    {TrackingState::Tracking, "tracking"}, {TrackingState::Limited, "limited"}, {TrackingState::NotTracking, "not-tracking"}};
constexpr std::pair<TrackingReason, const char*> REASON_NAMES[] = {{TrackingReason::None, "none"},
                                                                   {TrackingReason::Initializing, "initializing"},
                                                                   {TrackingReason::ExcessiveMotion, "excessive-motion"},
                                                                   {TrackingReason::InsufficientFeatures, "insufficient-features"},
                                                                   {TrackingReason::InsufficientLight, "insufficient-light"},
                                                                   {TrackingReason::Relocalizing, "relocalizing"}};
constexpr std::pair<PlaneAlignment, const char*> ALIGNMENT_NAMES[] = {{PlaneAlignment::HorizontalUp, "horizontal-up"},
                                                                      {PlaneAlignment::HorizontalDown, "horizontal-down"},
                                                                      {PlaneAlignment::Vertical, "vertical"}};

template <class E, size_t N>
const char* NameOf(const std::pair<E, const char*> (&table)[N], E value) {
    for (const auto& [v, name] : table)
        if (v == value) return name;
    return table[0].second;
}

template <class E, size_t N>
std::optional<E> ValueOf(const std::pair<E, const char*> (&table)[N], const std::string& name) {
    for (const auto& [v, n] : table)
        if (name == n) return v;
    return std::nullopt;
}

json PoseJson(const Pose& pose) {
    const Vec3 p = arframe::PositionToRuntime(pose.position);
    const Vec4 q = arframe::RotationToRuntime(pose.rotation);
    // The library reads a braced list of pairs that start with a string as an object, and a list
    // of numbers as an array. The rotation is stored x, y, z, w, the order PoseOf reads back.
    return {{"position", {p.x, p.y, p.z}}, {"rotation", {q.x, q.y, q.z, q.w}}};
}

json Start(double t, const char* type) { return {{"t", t}, {"type", type}}; }

// Reading: a malformed line throws LineError, caught at the top.
struct LineError {
    std::string text;
};

// Whole numbers count as numbers too, so 1 and 1.0 both read as 1.0f.
float Float(const json& v, const char* what) {
    if (!v.is_number()) throw LineError{std::string(what) + ": expected a number"};
    return v.get<float>();
}

// Returns a reference into object, so the parsed line must outlive it. A value that is not an
// object gives the same error as a missing key.
const json& Field(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) throw LineError{std::string("missing \"") + key + "\""};
    return object.at(key);
}

// The length must match exactly: a position of two or four numbers is refused, not padded or cut.
template <size_t N>
std::array<float, N> Floats(const json& v, const char* what) {
    if (!v.is_array() || v.size() != N) throw LineError{std::string(what) + ": expected " + std::to_string(N) + " numbers"};
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = Float(v[i], what);
    return out;
}

Pose PoseOf(const json& v) {
    const auto p = Floats<3>(Field(v, "position"), "position");
    const auto q = Floats<4>(Field(v, "rotation"), "rotation");
    return Pose{arframe::PositionFromRuntime({p[0], p[1], p[2]}), arframe::RotationFromRuntime({q[0], q[1], q[2], q[3]})};
}

// The parser stores a whole number without a minus sign as unsigned, so 7 passes while -1, 7.0 and
// "7" are refused.
TrackableId IdOf(const json& v) {
    if (!v.is_number_unsigned()) throw LineError{"a plane id is a whole number"};
    return v.get<TrackableId>();
}

template <class E, size_t N>
E Named(const std::pair<E, const char*> (&table)[N], const json& v, const char* what) {
    if (!v.is_string()) throw LineError{std::string(what) + ": expected a name"};
    auto value = ValueOf(table, v.get<std::string>());
    if (!value) throw LineError{std::string(what) + ": unknown \"" + v.get<std::string>() + "\""};
    return *value;
}

}  // namespace

std::string FrameLine(double t, const ARFrameFeed& frame) {
    json line = Start(t, "frame");
    line["timestamp"] = frame.timestamp;
    line["tracking"] = NameOf(TRACKING_NAMES, frame.tracking);
    // The reason is written for the limited state alone; in other states the line has none, and
    // reading it leaves the feed's default reason.
    if (frame.tracking == TrackingState::Limited) line["reason"] = NameOf(REASON_NAMES, frame.reason);
    line["camera"] = PoseJson(frame.camera);
    if (frame.projection) {
        const Mat4 p = arframe::ProjectionToRuntime(*frame.projection);
        json m = json::array();
        // Column by column: the element in column 3, row 2 lands at place 3 * 4 + 2 = 14, which
        // FeedTraceLine reads back with the same formula.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m.push_back(p[c][r]);
        line["projection"] = std::move(m);
    }
    line["displayRotation"] = frame.displayRotation;
    return line.dump();
}

std::string PlaneLine(double t, const ARPlaneFeed& plane) {
    json line = Start(t, "plane");
    line["id"] = plane.id;
    line["pose"] = PoseJson(plane.pose);
    line["extents"] = {plane.extents.x, plane.extents.y};
    // Made an array up front, so a plane without outline points writes an empty list and not null,
    // which the reader would refuse.
    json outline = json::array();
    for (const Vec2& p : plane.outline) {
        const Vec2 r = arframe::OutlinePointToRuntime(p);
        outline.push_back({r.x, r.y});
    }
    line["outline"] = std::move(outline);
    line["alignment"] = NameOf(ALIGNMENT_NAMES, plane.alignment);
    return line.dump();
}

std::string RemovedLine(double t, TrackableId id) {
    json line = Start(t, "removed");
    line["id"] = id;
    return line.dump();
}

std::string MergedLine(double t, TrackableId id, TrackableId into) {
    json line = Start(t, "merged");
    line["id"] = id;
    line["into"] = into;
    return line.dump();
}

std::string LightLine(double t, const ARLightEstimate& light) {
    json line = Start(t, "light");
    line["intensity"] = light.ambientIntensity;
    line["color"] = {light.colorCorrection.x, light.colorCorrection.y, light.colorCorrection.z};
    return line.dump();
}

Result<void> FeedTraceLine(ARSession& session, const std::string& text, Vec2 screenSize) {
    // With exceptions switched off, broken JSON comes back as a discarded value, which the next
    // line turns into an Error.
    const json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) return Error{"AR trace: a line is one JSON object"};
    try {
        const json& typeField = Field(line, "type");
        if (!typeField.is_string()) throw LineError{"\"type\" is a name"};
        const std::string type = typeField.get<std::string>();
        if (type == "frame") {
            ARFrameFeed frame;
            // line is const, and reading a missing key of a const object with [] is undefined, so
            // optional fields are tested with contains first. A field left out keeps the default
            // of ARFrameFeed.
            if (line.contains("timestamp")) {
                if (!line["timestamp"].is_number()) throw LineError{"timestamp: expected a number"};
                frame.timestamp = line["timestamp"].get<double>();
            }
            if (line.contains("tracking")) frame.tracking = Named(TRACKING_NAMES, line["tracking"], "tracking");
            if (line.contains("reason")) frame.reason = Named(REASON_NAMES, line["reason"], "reason");
            frame.camera = PoseOf(Field(line, "camera"));
            if (line.contains("displayRotation")) {
                if (!line["displayRotation"].is_number_integer()) throw LineError{"displayRotation: a whole number"};
                frame.displayRotation = line["displayRotation"].get<int>();
            }
            // A projection wins over intrinsics when a line has both. The matrix needs only the
            // change of frame; intrinsics also need the display rotation read above and the
            // caller's screen size.
            if (line.contains("projection")) {
                const auto m = Floats<16>(line["projection"], "projection");
                Mat4 p(1.0f);
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) p[c][r] = m[c * 4 + r];
                frame.projection = arframe::ProjectionFromRuntime(p);
            } else if (line.contains("intrinsics")) {
                const json& in = line["intrinsics"];
                // The image size is read as floats and cut to whole pixels, so a width of 0.5
                // becomes 0 and fails the check below.
                const auto image = Floats<2>(Field(in, "image"), "intrinsics image");
                const arframe::CameraIntrinsics intrinsics{.fx = Float(Field(in, "fx"), "fx"),
                                                           .fy = Float(Field(in, "fy"), "fy"),
                                                           .cx = Float(Field(in, "cx"), "cx"),
                                                           .cy = Float(Field(in, "cy"), "cy"),
                                                           .imageWidth = static_cast<int>(image[0]),
                                                           .imageHeight = static_cast<int>(image[1]),
                                                           .nearClip = in.contains("near") ? Float(in["near"], "near") : 0.05f,
                                                           .farClip = in.contains("far") ? Float(in["far"], "far") : 100.0f};
                // The defaults take part in this check: a line giving near as 200 and no far is
                // refused, since far is then 100.
                if (!(intrinsics.fx > 0 && intrinsics.fy > 0 && intrinsics.imageWidth > 0 && intrinsics.imageHeight > 0 &&
                      intrinsics.nearClip > 0 && intrinsics.farClip > intrinsics.nearClip))
                    throw LineError{"intrinsics: focal lengths, image size and 0 < near < far"};
                frame.projection =
                    arframe::ProjectionFromRuntime(arframe::RuntimeProjectionFromIntrinsics(intrinsics, frame.displayRotation, screenSize));
            }
            return session.FeedFrame(frame);
        }
        if (type == "tracking") {
            // A change of the tracking state alone: the camera stays where it is.
            ARFrameFeed frame{.tracking = Named(TRACKING_NAMES, Field(line, "tracking"), "tracking"),
                              .camera = session.CameraPose(),
                              .projection = session.Projection()};
            if (line.contains("reason")) frame.reason = Named(REASON_NAMES, line["reason"], "reason");
            return session.FeedFrame(frame);
        }
        if (type == "plane") {
            ARPlaneFeed plane{.id = IdOf(Field(line, "id")), .pose = PoseOf(Field(line, "pose"))};
            const auto extents = Floats<2>(Field(line, "extents"), "extents");
            plane.extents = {extents[0], extents[1]};
            if (line.contains("outline")) {
                const json& outline = line["outline"];
                if (!outline.is_array()) throw LineError{"outline: a list of [x, z] points"};
                // Points are converted one at a time into a local feed, so a bad point anywhere in
                // the list leaves the session untouched.
                for (const json& point : outline) {
                    const auto p = Floats<2>(point, "outline point");
                    plane.outline.push_back(arframe::OutlinePointFromRuntime({p[0], p[1]}));
                }
            }
            if (line.contains("alignment")) plane.alignment = Named(ALIGNMENT_NAMES, line["alignment"], "alignment");
            return session.FeedPlane(plane);
        }
        if (type == "removed") return session.FeedPlaneRemoved(IdOf(Field(line, "id")));
        if (type == "merged") return session.FeedPlaneMerged(IdOf(Field(line, "id")), IdOf(Field(line, "into")));
        if (type == "light") {
            // A line without a color gets 1 in each channel; the intensity has no default and its
            // absence is an error.
            const auto color = line.contains("color") ? Floats<3>(line["color"], "color") : std::array<float, 3>{1, 1, 1};
            return session.FeedLight(
                {.ambientIntensity = Float(Field(line, "intensity"), "intensity"), .colorCorrection = {color[0], color[1], color[2]}});
        }
        // Thrown inside the try, so an unknown type gets the same prefix as other bad lines.
        throw LineError{"unknown type \"" + type + "\""};
    } catch (const LineError& e) {
        return Error{"AR trace: " + e.text};
    } catch (const nlohmann::json::exception& e) {
        // Library errors such as a failed conversion end here, so they come back as an Error and
        // do not leave the function.
        return Error{std::string("AR trace: ") + e.what()};
    }
}

}  // namespace engine::artrace
