/*
 * Converts between screen pixels, rays and world points for a camera, and builds its view and
 * projection matrices. The pixel conversions share one path: pixels to a -1..1 range across the
 * target, then to camera space with +z forward, then to the world through the owner's rotation and
 * position. Three projection cases recur: a supplied matrix (fedProjection) wins over
 * orthographic, which wins over perspective. The cases must agree across the methods, or picking
 * and drawing drift apart. The rest dumps the camera's state and picks the main camera.
 */
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneDump.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

struct ScreenSize {
    float width, height;
};

// The pixels the camera draws into: its target texture, else the screen.
ScreenSize ScreenOf(const Camera& c) {
    // Sizes are raised to at least 1, so a zero-sized window or texture can't cause a division by
    // zero in the aspect or pixel conversions.
    if (c.targetTexture)
        return {static_cast<float>(std::max(c.targetTexture->width, 1)), static_cast<float>(std::max(c.targetTexture->height, 1))};
    const Platform& p = c.GetEngine().GetPlatform();
    return {static_cast<float>(std::max(p.ScreenWidth(), 1)), static_cast<float>(std::max(p.ScreenHeight(), 1))};
}

}  // namespace

float Camera::Aspect() const {
    const ScreenSize s = ScreenOf(*this);
    return s.width / s.height;
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
    const ScreenSize s = ScreenOf(*this);
    // Pixel 0 maps to -1 and the full width to 1: at width 800, x = 600 gives 0.5. Y isn't
    // flipped, so pixel y grows upwards.
    const float ndcX = 2.0f * pixel.x / s.width - 1.0f;
    const float ndcY = 2.0f * pixel.y / s.height - 1.0f;
    const Object& o = Owner();
    const Quat rotation = o.Rotation();
    const float aspect = s.width / s.height;
    if (fedProjection) {
        const Mat4 inverse = glm::inverse(*fedProjection);
        const Vec4 nearPoint = inverse * Vec4(ndcX, ndcY, -1.0f, 1.0f);
        const Vec4 farPoint = inverse * Vec4(ndcX, ndcY, 1.0f, 1.0f);
        // Unprojecting two depths and subtracting gives the direction even for an off-centre
        // matrix; each point needs its own divide by w first.
        const Vec3 local = Vec3(farPoint) / farPoint.w - Vec3(nearPoint) / nearPoint.w;
        return Ray{o.Position(), glm::normalize(rotation * local)};
    }
    if (orthographic) {
        // Orthographic rays are parallel, so the pixel shifts the origin, not the direction.
        // orthographicSize is half the view's height.
        const Vec3 offset(ndcX * orthographicSize * aspect, ndcY * orthographicSize, 0.0f);
        return Ray{o.Position() + rotation * offset, glm::normalize(rotation * VEC_FORWARD)};
    }
    const float tanHalf = std::tan(fieldOfView * 0.5f * DEG2RAD);
    // At distance 1 the view's half-height is tanHalf. With a 90 degree field of view, aspect 2
    // and ndcX 0.5, local.x is 1.
    const Vec3 local(ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f);
    return Ray{o.Position(), glm::normalize(rotation * local)};
}

// The returned z is the distance along the camera's forward axis, not a depth-buffer value. It is
// negative behind the camera, where perspective x and y come out mirrored, so callers should check
// z before using them.
Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const ScreenSize s = ScreenOf(*this);
    const Object& o = Owner();
    const Vec3 local = glm::inverse(o.Rotation()) * (world - o.Position());
    const float aspect = s.width / s.height;
    float ndcX, ndcY;
    if (fedProjection) {
        const Vec4 clip = *fedProjection * Vec4(local, 1.0f);
        // Keeps the divisor away from zero while preserving its sign, so a point in the camera's
        // plane gives huge but finite coordinates.
        const float w = std::abs(clip.w) < 1e-6f ? (clip.w < 0 ? -1e-6f : 1e-6f) : clip.w;
        ndcX = clip.x / w;
        ndcY = clip.y / w;
    } else if (orthographic) {
        ndcX = local.x / (orthographicSize * aspect);
        ndcY = local.y / orthographicSize;
    } else {
        const float tanHalf = std::tan(fieldOfView * 0.5f * DEG2RAD);
        const float z = std::abs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
        ndcX = local.x / (z * tanHalf * aspect);
        ndcY = local.y / (z * tanHalf);
    }
    return Vec3((ndcX + 1.0f) * 0.5f * s.width, (ndcY + 1.0f) * 0.5f * s.height, local.z);
}

// Inverse of WorldToScreenPoint: screen.z is the distance along the forward axis, so in
// perspective a z of 0 gives the camera's position for every pixel.
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const ScreenSize s = ScreenOf(*this);
    const Object& o = Owner();
    const float ndcX = 2.0f * screen.x / s.width - 1.0f;
    const float ndcY = 2.0f * screen.y / s.height - 1.0f;
    const float aspect = s.width / s.height;
    Vec3 local;
    if (fedProjection) {
        // The point of the pixel's ray at depth z.
        const Mat4 inverse = glm::inverse(*fedProjection);
        const Vec4 farPoint = inverse * Vec4(ndcX, ndcY, 1.0f, 1.0f);
        const Vec3 direction = Vec3(farPoint) / farPoint.w;
        // Scales the direction until its z equals screen.z; a direction almost parallel to the
        // camera's plane can't reach that depth and falls back to the camera's position.
        local = std::abs(direction.z) < 1e-9f ? Vec3(0.0f) : direction * (screen.z / direction.z);
    } else if (orthographic) {
        local = Vec3(ndcX * orthographicSize * aspect, ndcY * orthographicSize, screen.z);
    } else {
        const float tanHalf = std::tan(fieldOfView * 0.5f * DEG2RAD);
        local = Vec3(ndcX * tanHalf * aspect * screen.z, ndcY * tanHalf * screen.z, screen.z);
    }
    return o.Position() + o.Rotation() * local;
}

Mat4 Camera::ViewMatrix() const {
    const Object& o = Owner();
    // Built from position and rotation only, so the owner's scale doesn't affect the view,
    // matching the point conversions.
    const Mat4 world = glm::translate(Mat4(1.0f), o.Position()) * glm::mat4_cast(o.Rotation());
    return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    // A supplied matrix is returned unchanged; the clip planes, field of view and aspect then have
    // no effect.
    if (fedProjection) return *fedProjection;
    const float aspect = Aspect();
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        // Left-handed with depth -1..1, which matches +z forward and the near and far depths
        // ScreenPointToRay unprojects.
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(fieldOfView * DEG2RAD, aspect, nearClipPlane, farClipPlane);
}

void Camera::Describe(nlohmann::ordered_json& out) const {
    // Indexed by the enum's value, so the order here must follow CameraClearFlags, and a new flag
    // needs a name.
    static constexpr const char* CLEAR_NAMES[] = {"Skybox", "SolidColor", "Depth"};
    out["clearFlags"] = CLEAR_NAMES[static_cast<int>(clearFlags)];
    out["backgroundColor"] = DumpColor(backgroundColor);
    if (clearFlags == CameraClearFlags::Skybox)
        out["sky"] = {
            {"zenith", DumpColor(sky.zenithColor)}, {"horizon", DumpColor(sky.horizonColor)}, {"ground", DumpColor(sky.groundColor)}};
    out["depth"] = depth;
    out["orthographic"] = orthographic;
    out["fieldOfView"] = DumpNumber(fieldOfView);
    out["orthographicSize"] = DumpNumber(orthographicSize);
    out["targetTexture"] =
        targetTexture
            ? nlohmann::ordered_json{{"name", targetTexture->name}, {"width", targetTexture->width}, {"height", targetTexture->height}}
            : nlohmann::ordered_json(nullptr);
    if (fedProjection) {
        nlohmann::ordered_json m = nlohmann::ordered_json::array();
        // glm indexes column first, so the 16 numbers are written column by column: entry 12 is
        // column 3, row 0.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m.push_back(DumpNumber((*fedProjection)[c][r]));
        out["projection"] = std::move(m);
    }
}

// An enabled camera tagged MainCamera wins, even one drawing into a texture. Otherwise an enabled
// camera that draws to the screen is taken; callers must handle null when there is neither.
Camera* Camera::Main(const Engine& engine) {
    // Asked several times a frame (rendering, ray casts, screen points): found without allocating.
    if (Camera* tagged =
            engine.FindObjectOfType<Camera>([](const Camera& c) { return c.IsActiveAndEnabled() && c.Owner().tag == "MainCamera"; }))
        return tagged;
    return engine.FindObjectOfType<Camera>([](const Camera& c) { return c.IsActiveAndEnabled() && !c.targetTexture; });
}

}  // namespace engine
