#pragma once
// The runtimes' frame and the engine's. The phones' AR runtimes report poses in a right-handed
// frame, y up, with a camera looking down its -z; the engine's frame is left-handed, y up, with a
// camera looking along its +z. The two share x and y and differ in the sign of z:
//   position (x, y, z)               -> (x, y, -z)
//   rotation quaternion (x, y, z, w) -> (-x, -y, z, w)   (the same turn seen in the mirrored frame)
//   plane outline point (x, z)       -> (x, -z)           (the plane's own x-z coordinates)
//   projection P (view -> clip)      -> P * diag(1, 1, -1, 1)
// A runtime camera's -z (where it looks) becomes the engine camera's +z, its +y stays up, and a
// plane's normal (its +y) stays its +y. Every conversion is its own inverse.

#include "engine/ar/AR.h"

namespace engine::arframe {

inline Vec3 PositionFromRuntime(Vec3 p) { return {p.x, p.y, -p.z}; }
inline Vec3 PositionToRuntime(Vec3 p) { return {p.x, p.y, -p.z}; }
// q as (x, y, z, w).
inline Quat RotationFromRuntime(Vec4 q) { return Quat(q.w, -q.x, -q.y, q.z); }
inline Vec4 RotationToRuntime(const Quat& q) { return {-q.x, -q.y, q.z, q.w}; }
inline Vec2 OutlinePointFromRuntime(Vec2 p) { return {p.x, -p.y}; }
inline Vec2 OutlinePointToRuntime(Vec2 p) { return {p.x, -p.y}; }
inline Mat4 ProjectionFromRuntime(Mat4 p) {
    p[2] = -p[2];  // the third column (glm is column-major)
    return p;
}
inline Mat4 ProjectionToRuntime(const Mat4& p) { return ProjectionFromRuntime(p); }

// A camera's intrinsics as the runtimes give them: focal lengths and principal point in pixels of
// the camera image (origin top-left, y down), the image's size in its own orientation, and the
// clip distances.
struct CameraIntrinsics {
    float fx = 0, fy = 0, cx = 0, cy = 0;
    int imageWidth = 0, imageHeight = 0;
    float nearClip = 0.05f, farClip = 100.0f;
};

// The runtime-frame projection of the screen for a camera image shown turned by displayRotation
// degrees clockwise (0, 90, 180, 270) and scaled to fill a screen of screenSize pixels (the
// image's overflow cut off evenly on both sides), as the camera picture is shown.
Mat4 RuntimeProjectionFromIntrinsics(const CameraIntrinsics& intrinsics, int displayRotation, Vec2 screenSize);

}  // namespace engine::arframe
